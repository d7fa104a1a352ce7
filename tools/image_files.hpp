#pragma once
// Image files as the commands take them: this system's bitmap layout as it is, a standard BMP or a
// PNG converted, any other file as bytes (--raw: every file as it is).
#include <string>

#include "recognition/core/types.hpp"
#include "tools/file_bytes.hpp"

namespace tamblin::tool {

// A file's bytes as the operations take them: unchanged with raw, or when already in this
// system's layout or no BMP at all (then mapped, not copied: see file_bytes.hpp); a standard BMP
// or a PNG converted (alpha, when given, tells whether the PNG had pixels that are not opaque); an
// unsupported BMP or an unreadable PNG an error, as is a PNG of more pixels than the reader's
// limit (kDefaultMaxPixels, or TAMBLIN_MAX_PIXELS from the environment).
cli::FileBytes loadImageFile(const std::string& path, bool raw, bool* alpha = nullptr);

struct ImageFile {
  ByteArray bytes;
  // A PNG with pixels that are not opaque: 32 bits per pixel, the fourth byte the alpha.
  bool alpha = false;
};

// Fails (cli::UsageError, one line naming the file) on an unreadable file, an unsupported BMP or a
// PNG that cannot be read.
ImageFile loadImage(const std::string& path, bool raw);

}  // namespace tamblin::tool
