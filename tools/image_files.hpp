#pragma once
// Image files as the commands take them: this system's bitmap layout as it is, a standard BMP or a
// PNG converted, any other file as bytes (--raw: every file as it is).
#include <string>

#include "recognition/core/types.hpp"

namespace tamblin::tool {

struct ImageFile {
  ByteArray bytes;
  // A PNG with pixels that are not opaque: 32 bits per pixel, the fourth byte the alpha.
  bool alpha = false;
};

// Fails (cli::UsageError, one line naming the file) on an unreadable file, an unsupported BMP or a
// PNG that cannot be read.
ImageFile loadImage(const std::string& path, bool raw);

}  // namespace tamblin::tool
