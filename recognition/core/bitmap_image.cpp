/*
 * Reads bitmap images in the bitmap_layout.hpp layout: their width, height, depth and length,
 * single pixel values, and the ImageFigures that the searches walk. declaredBytesPerPixel trusts
 * biBitCount only when the array's length is exactly that of such an image. Otherwise getImageInfo
 * and getImagePixel guess the depth from the length against 4 x W x H + 54. getImageInfo counts
 * that exact length as 4 bytes per pixel, while getImagePixel counts it as 3. imageFigures builds
 * on getImageInfo, and the ImageFigures methods turn offsets in the pixel block into picture
 * points and back.
 */
#include "recognition/core/bitmap_image.hpp"

#include <limits>

namespace tamblin {

namespace {

std::int64_t length(ByteView image) { return static_cast<std::int64_t>(image.size()); }

// The threshold of the length rule, 4 x W x H + 54.
std::int64_t fourBytePixelThreshold(std::int64_t width, std::int64_t height) { return 4 * width * height + 54; }

}  // namespace

std::optional<std::int32_t> declaredBytesPerPixel(ByteView image) {
  const std::int32_t bitCount = headerBitCount(image);
  if (bitCount != 24 && bitCount != 32) return std::nullopt;
  const std::int64_t bytesPerPixel = bitCount / 8;
  // Example: width 3 at 24 bits gives a stride of (72 + 31) / 32 x 4 = 12, so height 2 declares 3
  // bytes per pixel only at a length of 58 + 24 = 82.
  const std::int64_t expected =
      static_cast<std::int64_t>(kPrefixSize) + rowStride(headerWidth(image), bytesPerPixel) * headerHeight(image);
  if (length(image) != expected) return std::nullopt;
  return static_cast<std::int32_t>(bytesPerPixel);
}

ImageInfo getImageInfo(ByteView image) {
  ImageInfo info;
  // The early returns leave every field 0, and imageFigures takes bitsPerPixel 0 as the sign of no
  // image.
  if (image.size() <= kPrefixSize) return info;
  const std::int32_t width = headerWidth(image);
  const std::int32_t height = headerHeight(image);
  if (width < 1 || height < 1) return info;
  info.width = width;
  info.height = height;
  // Arrays past 2 GiB cannot occur in a 32-bit process; the field saturates rather than wraps.
  info.size = length(image) > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                                         : static_cast<std::int32_t>(image.size());
  const std::optional<std::int32_t> declared = declaredBytesPerPixel(image);
  if (declared) {
    info.bytesPerPixel = *declared;
  } else {
    // Example: a 2 x 2 image gives a threshold of 70, so a length of 70 or more reads as 4 bytes
    // per pixel.
    info.bytesPerPixel = length(image) >= fourBytePixelThreshold(width, height) ? 4 : 3;
  }
  info.bitsPerPixel = info.bytesPerPixel * 8;
  return info;
}

std::int32_t getImagePixel(ByteView image, std::int32_t x, std::int32_t y) {
  if (image.size() < kPrefixSize) return -1;
  const std::int64_t width = headerWidth(image);
  const std::int64_t height = headerHeight(image);
  const std::optional<std::int32_t> declared = declaredBytesPerPixel(image);
  const std::int64_t bytesPerPixel =
      declared ? *declared : (length(image) > fourBytePixelThreshold(width, height) ? 4 : 3);
  return getImagePixelAt(image, bytesPerPixel, x, y);
}

std::int32_t getImagePixelAt(ByteView image, std::int64_t bytesPerPixel, std::int32_t x, std::int32_t y) {
  if (image.size() < kPrefixSize) return -1;
  const std::int64_t offset = pixelOffset(headerWidth(image), headerHeight(image), bytesPerPixel, x, y);
  // pixelOffset gives -1 outside the picture, and the second test keeps every byte of the pixel
  // inside the array.
  if (offset < 0 || offset + bytesPerPixel > length(image)) return -1;
  const auto at = static_cast<std::size_t>(offset);
  // The third stored byte becomes the low byte and the first the high byte: stored 0x10, 0x20,
  // 0x30 give 0x302010.
  return image[at + 2] + 256 * image[at + 1] + 65536 * image[at];
}

std::int64_t ImageFigures::startOffset(const ImagePoint& start) const {
  if (start.x < 1 || start.y < 1) return 0;
  // Pixel (x, y) begins at S x (H - y) + B x (x - 1), so this is the next pixel. Example: S 12, B
  // 3, H 5, start (2, 3) gives 30, the start of pixel (3, 3).
  const std::int64_t offset = stride * (height - start.y) + bytesPerPixel * start.x;
  return offset < 0 ? 0 : offset;
}

bool ImageFigures::inPicturePixel(std::int64_t offset) const {
  if (offset < 0 || offset >= claimedBlockSize()) return false;
  const std::int64_t inRow = offset % stride;
  // Bytes from W x B up to the stride are row padding.
  if (inRow >= width * bytesPerPixel) return false;
  const std::int64_t pixelStart = offset - inRow % bytesPerPixel;
  // The block may be shorter than the header claims, so the whole pixel must still be in it.
  return pixelStart + bytesPerPixel <= static_cast<std::int64_t>(pixels.size());
}

bool ImageFigures::beginsPicturePixel(std::int64_t offset) const {
  return inPicturePixel(offset) && offset % stride % bytesPerPixel == 0;
}

ImagePoint ImageFigures::pointAt(std::int64_t offset) const {
  // Example: S 12, B 3, H 5, offset 30 gives column 6 / 3 + 1 = 3 and row 5 - 2 = 3.
  return {static_cast<std::int32_t>(offset % stride / bytesPerPixel + 1),
          static_cast<std::int32_t>(height - offset / stride)};
}

std::optional<ImageFigures> imageFigures(ByteView image) {
  const ImageInfo info = getImageInfo(image);
  if (info.bitsPerPixel == 0) return std::nullopt;
  ImageFigures figures;
  figures.width = info.width;
  figures.height = info.height;
  figures.bytesPerPixel = info.bytesPerPixel;
  figures.stride = rowStride(info.width, info.bytesPerPixel);
  // getImageInfo has already required more than 58 bytes, so this subspan is never empty.
  figures.pixels = image.subspan(kPrefixSize);
  return figures;
}

}  // namespace tamblin
