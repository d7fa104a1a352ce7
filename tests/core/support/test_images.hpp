#pragma once
// Building bitmap images for tests: from pictures of colour values, or from random bytes.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/types.hpp"

namespace tamblin::test {

// Colour values by column and row, both from 1 at the top-left.
struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Colour> colours;

  Picture(std::int32_t w, std::int32_t h, Colour fill = 0)
      : width(w), height(h), colours(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  Colour& at(std::int32_t x, std::int32_t y) {
    return colours[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x - 1)];
  }
  Colour at(std::int32_t x, std::int32_t y) const { return const_cast<Picture&>(*this).at(x, y); }
};

// Offset, within the pixel block, of pixel (x, y).
inline std::int64_t blockOffset(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel, std::int32_t x,
                                std::int32_t y) {
  return rowStride(width, bytesPerPixel) * (height - y) + std::int64_t{bytesPerPixel} * (x - 1);
}

// The bitmap image of a picture at 3 or 4 bytes per pixel, as a capture lays it out. fourth fills
// the fourth byte of 4-byte pixels, padding the row padding.
inline ByteArray imageOf(const Picture& picture, std::int32_t bytesPerPixel, std::uint8_t fourth = 0,
                         std::uint8_t padding = 0) {
  const std::int64_t stride = rowStride(picture.width, bytesPerPixel);
  ByteArray block(static_cast<std::size_t>(stride * picture.height), padding);
  for (std::int32_t y = 1; y <= picture.height; ++y) {
    for (std::int32_t x = 1; x <= picture.width; ++x) {
      const auto at = static_cast<std::size_t>(blockOffset(picture.width, picture.height, bytesPerPixel, x, y));
      const Colour colour = picture.at(x, y);
      block[at] = static_cast<std::uint8_t>(blueOf(colour));
      block[at + 1] = static_cast<std::uint8_t>(greenOf(colour));
      block[at + 2] = static_cast<std::uint8_t>(redOf(colour));
      if (bytesPerPixel == 4) block[at + 3] = fourth;
    }
  }
  return makeBitmapImage(picture.width, picture.height, static_cast<std::uint16_t>(bytesPerPixel * 8), block);
}

inline ByteView pixelBlock(const ByteArray& image) { return ByteView(image).subspan(kPrefixSize); }

// The width x height part of a picture whose top-left is (left, top).
inline Picture cut(const Picture& from, std::int32_t left, std::int32_t top, std::int32_t width,
                   std::int32_t height) {
  Picture part(width, height);
  for (std::int32_t y = 1; y <= height; ++y) {
    for (std::int32_t x = 1; x <= width; ++x) part.at(x, y) = from.at(left + x - 1, top + y - 1);
  }
  return part;
}

// Every pixel of its own colour, neighbours 16 apart, so that a match in the wrong place shows
// even under a small tolerance.
inline Picture distinctPicture(std::int32_t width, std::int32_t height) {
  Picture picture(width, height);
  for (std::int32_t y = 1; y <= height; ++y) {
    for (std::int32_t x = 1; x <= width; ++x) picture.at(x, y) = makeColour(16 * x, 16 * y, 0x40);
  }
  return picture;
}

// A copy that is an allocation of exactly its length: a read past its end trips ASan.
inline ByteArray exact(const ByteArray& bytes) { return ByteArray(bytes.begin(), bytes.end()); }

// Overwrites biBitCount, e.g. with 0 so that readers fall back on the length rule.
inline void setBitCount(ByteArray& image, std::uint16_t bitCount) {
  image[28] = static_cast<std::uint8_t>(bitCount);
  image[29] = static_cast<std::uint8_t>(bitCount >> 8);
}
inline void setWidthHeight(ByteArray& image, std::uint16_t width, std::uint16_t height) {
  image[18] = static_cast<std::uint8_t>(width);
  image[19] = static_cast<std::uint8_t>(width >> 8);
  image[22] = static_cast<std::uint8_t>(height);
  image[23] = static_cast<std::uint8_t>(height >> 8);
}

// Random bytes drawn from few values, so that random needles do occur.
inline std::uint8_t randomByte(std::mt19937& rng, int distinctValues) {
  return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, distinctValues - 1)(rng) * 3);
}

inline ByteArray randomBlockImage(std::mt19937& rng, std::int32_t width, std::int32_t height,
                                  std::int32_t bytesPerPixel, int distinctValues) {
  ByteArray block(static_cast<std::size_t>(rowStride(width, bytesPerPixel) * height));
  for (std::uint8_t& byte : block) byte = randomByte(rng, distinctValues);
  return makeBitmapImage(width, height, static_cast<std::uint16_t>(bytesPerPixel * 8), block);
}

inline int randomInt(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// An exact-length image of the picture with random bytes in the fourth bytes and the padding,
// which must never count.
inline ByteArray noisyImage(std::mt19937& rng, const Picture& picture, int depth) {
  return exact(imageOf(picture, depth, static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())));
}

// "WxHxBITS in which wxhxbits": a big and a small image's sizes and depths, for failure messages.
inline std::string imagesText(int W, int H, int B, int w, int h, int b) {
  return std::to_string(W) + "x" + std::to_string(H) + "x" + std::to_string(B * 8) + " in which " +
         std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(b * 8);
}

}  // namespace tamblin::test
