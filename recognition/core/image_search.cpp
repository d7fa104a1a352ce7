#include "recognition/core/image_search.hpp"

#include <optional>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_range.hpp"
#include "recognition/core/byte_scan.hpp"
#include "recognition/core/byte_search.hpp"

namespace tamblin {

ImagePoint findImageReference(ByteView bigImage, ByteView smallImage, std::int32_t tolerance, ImagePoint start) {
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  if (!big) return kNotFound;
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!small) return kNotFound;

  const std::optional<ByteView> bottomRow = small->bottomRow();
  if (!bottomRow) return kNotFound;
  const ByteView pattern = *bottomRow;
  const ByteView data = big->pixels;

  std::int64_t from = big->startOffset(start);
  while (true) {
    const std::int64_t hit = tolerance > 0 ? findBytesTolerantFromReference(data, pattern, from, tolerance)
                                           : findBytesExactReference(data, pattern, from);
    if (hit < 0 || hit >= big->claimedBlockSize()) return kNotFound;
    if (big->inPicturePixel(hit)) return big->pointAt(hit);
    from = hit + 1;
  }
}

// The bottom row as a byte search over the whole pixel block, on the kernel's table; hits that
// belong to no pixel are passed over without planning the search again.
ImagePoint findImageWith(kernels::Kernel kernel, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                         ImagePoint start) {
  const kernels::KernelTable* table = kernels::kernelTable(kernel);
  if (!table) return findImageReference(bigImage, smallImage, tolerance, start);
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  if (!big) return kNotFound;
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!small) return kNotFound;
  const std::optional<ByteView> bottomRow = small->bottomRow();
  if (!bottomRow) return kNotFound;
  const ByteView pattern = *bottomRow;
  const auto patternLength = static_cast<std::int64_t>(pattern.size());
  std::int64_t from = big->startOffset(start);
  const std::int32_t allowed = tolerance > 0 ? tolerance : 0;
  if (from + patternLength <= static_cast<std::int64_t>(big->pixels.size())) {
    // The start point itself first, without setting up a search: it ends at the first byte that
    // differs, as the reference does there.
    const std::uint8_t* at = big->pixels.data() + from;
    std::int64_t k = 0;
    while (k < patternLength && withinTolerance(at[k], pattern[static_cast<std::size_t>(k)], allowed)) ++k;
    if (k == patternLength && from < big->claimedBlockSize() && big->inPicturePixel(from)) return big->pointAt(from);
  }
  ByteScan scan(*table, big->pixels, pattern, allowed);
  while (true) {
    const std::int64_t hit = scan.next(from);
    if (hit < 0 || hit >= big->claimedBlockSize()) return kNotFound;
    if (big->inPicturePixel(hit)) return big->pointAt(hit);
    from = hit + 1;  // a hit in row padding belongs to no pixel
  }
}

ImagePoint findImage(ByteView bigImage, ByteView smallImage, std::int32_t tolerance, ImagePoint start) {
  return findImageWith(kernels::activeKernel(), bigImage, smallImage, tolerance, start);
}

}  // namespace tamblin
