#pragma once
// The bitmap image layout as this system writes it: a 14-byte file header, a 44-byte info block
// (a 40-byte BITMAPINFOHEADER and one zero RGBQUAD), then the pixel block, rows bottom-up. The one
// home of the layout's arithmetic: the prefix, row strides, the sizes that fit, header fields, and
// where a pixel lies.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "recognition/core/types.hpp"

namespace tamblin {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoBlockSize = 44;
inline constexpr std::size_t kPrefixSize = kFileHeaderSize + kInfoBlockSize;  // 58

// Header fields the readers take: 16 bits each, little-endian.
inline constexpr std::size_t kWidthField = 18;
inline constexpr std::size_t kHeightField = 22;
inline constexpr std::size_t kBitCountField = 28;

// The readers take width and height from 16 bits: a wider or higher image would be misread.
inline constexpr std::int64_t kLargestSide = 65535;
// bfSize, the whole image's length, is 32 bits.
inline constexpr std::int64_t kLargestImageSize = std::numeric_limits<std::uint32_t>::max();

// Bytes per stored row at bitCount bits per pixel: whole 32-bit words, as GDI lays rows out.
constexpr std::int64_t rowStrideOfBits(std::int64_t width, std::int64_t bitCount) {
  return (width * bitCount + 31) / 32 * 4;
}
// Bytes per stored row: width x bytesPerPixel rounded up to a multiple of 4, in 64 bits.
constexpr std::int64_t rowStride(std::int64_t width, std::int64_t bytesPerPixel) {
  return rowStrideOfBits(width, 8 * bytesPerPixel);
}

// Whether `rows` rows of `stride` bytes behind the 58-byte prefix keep the length within bfSize.
constexpr bool pixelBlockFits(std::int64_t stride, std::int64_t rows) {
  return rows <= 0 || stride <= (kLargestImageSize - static_cast<std::int64_t>(kPrefixSize)) / rows;
}

// Whether an image of width x height at bytesPerPixel keeps each side within the 16 bits the
// readers take and its length within the 32-bit bfSize.
constexpr bool imageSizeFits(std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel) {
  if (width < 0 || height < 0 || width > kLargestSide || height > kLargestSide) return false;
  return pixelBlockFits(rowStride(width, bytesPerPixel), height);
}

// Little-endian values at `at`; 0 when the bytes are not all there.
std::uint32_t read16(ByteView bytes, std::size_t at);
std::uint32_t read32(ByteView bytes, std::size_t at);

// Header fields as the readers see them (0 when the array is too short to hold them).
std::int32_t headerWidth(ByteView image);     // bytes 18-19
std::int32_t headerHeight(ByteView image);    // bytes 22-23
std::int32_t headerBitCount(ByteView image);  // bytes 28-29

// Offset in the image of pixel (x, y), counted from 1 at the top-left, of a picture width x height
// at bytesPerPixel: 58 + stride x (height - y) + bytesPerPixel x (x - 1); -1 for a point outside it.
constexpr std::int64_t pixelOffset(std::int64_t width, std::int64_t height, std::int64_t bytesPerPixel,
                                   std::int64_t x, std::int64_t y) {
  if (x < 1 || y < 1 || x > width || y > height) return -1;
  return static_cast<std::int64_t>(kPrefixSize) + rowStride(width, bytesPerPixel) * (height - y) +
         bytesPerPixel * (x - 1);
}

// "BM", bfSize = 14 + infoSize + sizeImage, reserved 0, bfOffBits = 14 + infoSize.
void writeFileHeader(std::span<std::uint8_t, kFileHeaderSize> out, std::uint32_t infoSize,
                     std::uint32_t sizeImage);

// File header + the given info block + the pixel block, in that order.
ByteArray assembleBitmapImage(std::span<const std::uint8_t, kInfoBlockSize> infoBlock, ByteView pixelBlock);

// The info block of an uncompressed bottom-up image: biSize 44, planes 1, biSizeImage = stride x height.
void writeInfoBlock(std::span<std::uint8_t, kInfoBlockSize> out, std::int32_t width, std::int32_t height,
                    std::uint16_t bitCount);

// A whole bitmap image of width x height pixels at 24 or 32 bits from a pixel block laid out as
// stored (bottom-up, padded rows); the block's length becomes biSizeImage.
ByteArray makeBitmapImage(std::int32_t width, std::int32_t height, std::uint16_t bitCount, ByteView pixelBlock);

}  // namespace tamblin
