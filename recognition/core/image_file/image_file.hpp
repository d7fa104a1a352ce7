#pragma once
// Image files read into the class's bitmap layout: the one reader under `recognise`, the C
// interface (tamblin_load_image) and the Python package (tamblin.load_image).
//
// A file in the class's own layout ("BM" with a 44-byte info block) is taken as it is; a standard
// BMP (24 or 32 bits, uncompressed, bottom-up or top-down) and a PNG (any colour type and depth,
// interlaced or not) are converted. A PNG with pixels that are not opaque comes out at 32 bits,
// the fourth byte its alpha (see alpha_needle.hpp for what a needle makes of alpha 0); any other
// at 24. A palette index past the PNG's palette reads as opaque black.
//
// PNG files inflate: a small file may claim a huge picture. One whose width x height is above
// maxPixels is refused before anything is allocated. BMP files hold their pixels, so the file's
// own length is their bound.
#include <cstdint>
#include <string>

#include "recognition/core/types.hpp"

namespace tamblin {

// 8192 x 8192: four 4K screens side by side and more.
inline constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{1} << 26;

enum class ImageFileStatus {
  Read,           // image holds it
  KeptAsItIs,     // already the class's layout: image is empty, the file's bytes are the image
  NotAnImage,     // neither BMP nor PNG
  Unsupported,    // a BMP or PNG this reader cannot take (other depths, compression, lying sizes)
  TooManyPixels,  // a PNG above maxPixels
  OutOfMemory,
};

struct ImageFileResult {
  ImageFileStatus status = ImageFileStatus::NotAnImage;
  ByteArray image;
  bool alpha = false;  // a PNG with pixels that are not opaque: 32 bits, the fourth byte the alpha
  std::string error;   // one line, when neither Read nor KeptAsItIs

  bool ok() const { return status == ImageFileStatus::Read || status == ImageFileStatus::KeptAsItIs; }
};

// Never throws: running out of memory is a status like the others.
ImageFileResult readImageFile(ByteView file, std::uint64_t maxPixels = kDefaultMaxPixels);

}  // namespace tamblin
