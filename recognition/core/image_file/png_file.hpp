#pragma once
// Reading PNG files (8 and 16 bits; grey, RGB and palette, with or without alpha) into this
// system's bitmap image layout, through stb_image (Debian's libstb-dev) compiled in.
#include <cstdint>
#include <string>

#include "recognition/core/types.hpp"

namespace tamblin::image_file {

bool isPng(ByteView file);

struct PngImage {
  bool ok = false;
  bool tooManyPixels = false;  // refused for maxPixels alone
  // 24 bits per pixel when every pixel is opaque; otherwise 32, the fourth byte the alpha (alpha 0:
  // a pixel left out of whole-image searches).
  ByteArray image;
  bool alpha = false;
  std::string error;  // one line, when not ok
};

// Refuses before allocating anything an image whose header claims more than 65535 pixels a side,
// more than maxPixels pixels, more than its compressed data could hold (deflate packs at most 1032
// bytes into one), or a bitmap image beyond 2 GiB; decoding never takes more memory than the
// claimed image needs. Palette indices past the palette read as opaque black.
PngImage pngToSystemLayout(ByteView file, std::uint64_t maxPixels);

}  // namespace tamblin::image_file
