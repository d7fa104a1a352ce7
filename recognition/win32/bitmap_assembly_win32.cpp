#include "recognition/win32/bitmap_assembly_win32.hpp"

#include <cstdint>
#include <cstring>
#include <new>
#include <span>

#include "recognition/core/bitmap_layout.hpp"

namespace tamblin {

namespace {

// The BITMAPINFO handed to GDI: a standard 40-byte header, with room behind it for the colour
// table GDI writes for depths below 16 or the masks it reports for 32 bits, so that a stray one
// lands here, not on the stack. The image's own info block (biSize 44, one zero colour entry) is
// written from it, never handed to GDI.
struct InfoBuffer {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};
static_assert(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) == kInfoBlockSize);

// File header, then the header GDI filled with biSize 44 and sizeImage, then one zero colour entry.
void writeHeaderAndInfo(ByteArray& image, const BITMAPINFOHEADER& gdiHeader, std::uint32_t sizeImage) {
  writeFileHeader(std::span<std::uint8_t, kFileHeaderSize>(image.data(), kFileHeaderSize),
                  static_cast<std::uint32_t>(kInfoBlockSize), sizeImage);
  BITMAPINFOHEADER header = gdiHeader;
  header.biSize = kInfoBlockSize;
  header.biSizeImage = sizeImage;
  std::memcpy(image.data() + kFileHeaderSize, &header, sizeof header);
  std::memset(image.data() + kFileHeaderSize + sizeof header, 0, kInfoBlockSize - sizeof header);
}

}  // namespace

ByteArray barePrefixImage() {
  ByteArray image(kPrefixSize);
  writeHeaderAndInfo(image, BITMAPINFOHEADER{}, 0);
  return image;
}

std::optional<ByteArray> readBitmapImage(HDC dc, HBITMAP bitmap, std::int32_t lines) {
  InfoBuffer info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(&info);
  // Bit count 0 and no buffer: GDI describes the bitmap in its own format.
  if (GetDIBits(dc, bitmap, 0, 0, nullptr, bitmapInfo, DIB_RGB_COLORS) == 0) return std::nullopt;

  BITMAPINFOHEADER& header = info.header;
  header.biSize = sizeof(BITMAPINFOHEADER);
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biBitCount == 0) return std::nullopt;
  // A top-down source is asked for bottom-up rows, the only order the readers know.
  if (header.biHeight < 0) header.biHeight = -header.biHeight;
  const std::int64_t stride = rowStrideOfBits(header.biWidth, header.biBitCount);
  const std::int64_t rows = header.biHeight;
  if (!pixelBlockFits(stride, rows)) return std::nullopt;
  // The layout needs biSizeImage = stride x height; GDI may leave it 0 for uncompressed bitmaps.
  const auto sizeImage = static_cast<std::uint32_t>(stride * rows);
  header.biSizeImage = sizeImage;
  // The query may report bit fields for 32 bits; plain BGRx rows carry no masks.
  header.biCompression = BI_RGB;

  ByteArray image(kPrefixSize + static_cast<std::size_t>(sizeImage));
  const UINT lineCount = lines < 0 ? 0u : static_cast<UINT>(lines < rows ? lines : rows);
  // Every row must arrive: rows left out would be a blank picture reported as a capture.
  const int copied = GetDIBits(dc, bitmap, 0, lineCount, image.data() + kPrefixSize, bitmapInfo, DIB_RGB_COLORS);
  if (copied < rows) return std::nullopt;
  // Whatever GDI wrote back, the image describes the block it actually carries.
  writeHeaderAndInfo(image, header, sizeImage);
  return image;
}

}  // namespace tamblin
