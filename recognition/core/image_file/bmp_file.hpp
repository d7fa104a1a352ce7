#pragma once
// Turning BMP files as other programs write them into this system's bitmap image layout, so that a
// needle saved by a paint program can be searched for in a capture.
#include <optional>
#include <string>

#include "recognition/core/types.hpp"

namespace tamblin::image_file {

enum class FileKind {
  SystemLayout,  // "BM" with biSize 44: already this system's layout, left as it is
  Converted,     // a standard BMP (40-byte or longer info header, 24 or 32 bits, uncompressed)
  OtherBytes,    // not a BMP at all: left as it is, for byte searches and for readers to reject
  Unsupported,   // a BMP this system cannot take (other depths, compression, sizes); see error
};

struct LoadedFile {
  FileKind kind = FileKind::OtherBytes;
  ByteArray bytes;    // what the operations get
  std::string error;  // one line, for Unsupported
};

// Never reads outside file and never allocates more than the file's own pixel data; the header's
// claims are checked against the file's length first.
LoadedFile toSystemLayout(ByteView file);

// The kind of a file that toSystemLayout leaves as it is (SystemLayout or OtherBytes), so that a
// caller can keep the bytes it has instead of a copy; nullopt for a file it converts or refuses.
std::optional<FileKind> keptAsItIs(ByteView file);

}  // namespace tamblin::image_file
