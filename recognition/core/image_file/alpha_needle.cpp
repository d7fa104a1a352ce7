/*
 * Turns a 32-bit image with alpha into one the whole-image search takes, on a copy of the input.
 * The first pass sorts pixel offsets into those with alpha 0 and the colours of all others. A fill
 * colour is then chosen: the given one if there is one, else magenta when no opaque pixel has it,
 * else the lowest packed value that none has. The alpha-0 pixels of the copy are painted in that
 * colour.
 */
#include "recognition/core/image_file/alpha_needle.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"

namespace tamblin {

AlphaNeedle applyAlpha(ByteView smallImage, std::optional<Colour> transparent) {
  AlphaNeedle out;
  out.image.assign(smallImage.begin(), smallImage.end());
  out.transparentColour = transparent;
  const std::optional<ImageFigures> f = imageFigures(smallImage);
  if (!f || f->bytesPerPixel != 4) return out;
  const auto blockSize = static_cast<std::int64_t>(f->pixels.size());
  std::vector<std::uint32_t> opaqueColours;
  std::vector<std::int64_t> clear;
  for (std::int64_t r = 0; r < f->height; ++r) {
    for (std::int64_t x = 0; x < f->width; ++x) {
      const std::int64_t at = r * f->stride + 4 * x;
      // Stops a row whose pixels run past the array's end.
      if (at + 4 > blockSize) break;
      const std::uint8_t* pixel = f->pixels.data() + at;
      if (pixel[3] == 0) {
        clear.push_back(at);
      } else {
        // Packs red in the low byte and blue in bits 16 to 23, the packing that the magenta check
        // and the candidate search below rely on.
        opaqueColours.push_back(pixel[2] | static_cast<std::uint32_t>(pixel[1]) << 8 | static_cast<std::uint32_t>(pixel[0]) << 16);
      }
    }
  }
  out.transparentPixels = clear.size();
  if (clear.empty()) return out;
  Colour colour = 0;
  if (transparent) {
    colour = *transparent & 0x00FFFFFF;
  } else {
    std::sort(opaqueColours.begin(), opaqueColours.end());
    opaqueColours.erase(std::unique(opaqueColours.begin(), opaqueColours.end()), opaqueColours.end());
    // Magenta by custom, else the lowest colour value no opaque pixel has.
    constexpr std::uint32_t kMagenta = 0x00FF00FF;
    if (!std::binary_search(opaqueColours.begin(), opaqueColours.end(), kMagenta)) {
      colour = static_cast<Colour>(kMagenta);
    } else {
      // The list is sorted and has no duplicates, so candidate climbs while it equals each entry.
      // Example: {0, 1, 3} gives 2.
      std::uint32_t candidate = 0;
      for (const std::uint32_t used : opaqueColours) {
        if (used != candidate) break;
        ++candidate;
      }
      // This is reached only when all 2^24 values are taken.
      if (candidate > 0x00FFFFFF) {
        out.transparentPixels = 0;  // every colour is taken: nothing can be left out
        return out;
      }
      colour = static_cast<Colour>(candidate);
    }
  }
  for (const std::int64_t at : clear) {
    // The offsets count from the pixel block, so kPrefixSize moves past the header in the copy.
    std::uint8_t* pixel = out.image.data() + kPrefixSize + at;
    pixel[0] = static_cast<std::uint8_t>(blueOf(colour));
    pixel[1] = static_cast<std::uint8_t>(greenOf(colour));
    pixel[2] = static_cast<std::uint8_t>(redOf(colour));
  }
  out.transparentColour = colour;
  return out;
}

}  // namespace tamblin
