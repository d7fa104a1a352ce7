/*
 * Reads and writes the little-endian fields of the bitmap layout and assembles whole images: a
 * file header, a 44-byte info block, then the pixel block. The readers give 0 rather than read
 * past the array. makeBitmapImage fills an info block, then passes it to assembleBitmapImage,
 * which writes the file header in front of it.
 */
#include "recognition/core/bitmap_layout.hpp"

#include <algorithm>

namespace tamblin {

namespace {
void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value);
  put16(at + 2, value >> 16);
}
}  // namespace

std::uint32_t read16(ByteView bytes, std::size_t at) {
  // The size test comes first so that bytes.size() - 2 cannot wrap for arrays under 2 bytes.
  if (bytes.size() < 2 || at > bytes.size() - 2) return 0;
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t read32(ByteView bytes, std::size_t at) {
  if (bytes.size() < 4 || at > bytes.size() - 4) return 0;
  // Built from two 16-bit reads. The low one is checked again, but the test above already covers
  // both.
  return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

std::int32_t headerWidth(ByteView image) { return static_cast<std::int32_t>(read16(image, kWidthField)); }
std::int32_t headerHeight(ByteView image) { return static_cast<std::int32_t>(read16(image, kHeightField)); }
std::int32_t headerBitCount(ByteView image) { return static_cast<std::int32_t>(read16(image, kBitCountField)); }

void writeFileHeader(std::span<std::uint8_t, kFileHeaderSize> out, std::uint32_t infoSize,
                     std::uint32_t sizeImage) {
  // With the 44-byte info block this is 58, so the pixels start right after the prefix.
  const std::uint32_t offBits = static_cast<std::uint32_t>(kFileHeaderSize) + infoSize;
  out[0] = 'B';
  out[1] = 'M';
  put32(&out[2], offBits + sizeImage);
  put32(&out[6], 0);
  put32(&out[10], offBits);
}

ByteArray assembleBitmapImage(std::span<const std::uint8_t, kInfoBlockSize> infoBlock, ByteView pixelBlock) {
  // The image is sized to prefix plus block, and the three parts are copied in layout order.
  ByteArray image(kPrefixSize + pixelBlock.size());
  writeFileHeader(std::span<std::uint8_t, kFileHeaderSize>(image.data(), kFileHeaderSize),
                  static_cast<std::uint32_t>(kInfoBlockSize), static_cast<std::uint32_t>(pixelBlock.size()));
  std::copy(infoBlock.begin(), infoBlock.end(), image.begin() + kFileHeaderSize);
  std::copy(pixelBlock.begin(), pixelBlock.end(), image.begin() + kPrefixSize);
  return image;
}

void writeInfoBlock(std::span<std::uint8_t, kInfoBlockSize> out, std::int32_t width, std::int32_t height,
                    std::uint16_t bitCount) {
  // Zeroing leaves compression, resolutions, colour counts and the trailing RGBQUAD at 0.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  put32(&out[0], static_cast<std::uint32_t>(kInfoBlockSize));
  put32(&out[4], static_cast<std::uint32_t>(width));
  put32(&out[8], static_cast<std::uint32_t>(height));
  put16(&out[12], 1);
  put16(&out[14], bitCount);
  // A negative (top-down) height counts by its magnitude and a negative width as 0. Example: 3 x 2
  // at 24 bits gives 12 x 2 = 24.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  put32(&out[20], static_cast<std::uint32_t>(rowStride(width < 0 ? 0 : width, bitCount / 8) * rows));
}

ByteArray makeBitmapImage(std::int32_t width, std::int32_t height, std::uint16_t bitCount, ByteView pixelBlock) {
  std::uint8_t info[kInfoBlockSize];
  writeInfoBlock(std::span<std::uint8_t, kInfoBlockSize>(info), width, height, bitCount);
  // biSizeImage is replaced by the block's actual length, so the header matches the block even
  // when that is not stride x height.
  put32(&info[20], static_cast<std::uint32_t>(pixelBlock.size()));
  return assembleBitmapImage(std::span<const std::uint8_t, kInfoBlockSize>(info), pixelBlock);
}

}  // namespace tamblin
