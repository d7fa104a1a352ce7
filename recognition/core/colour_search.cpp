/*
 * Finds the first pixel of a given colour in a bitmap held as bytes, starting from a given point.
 * findColour passes the active kernel to findColourWith, which builds a PixelScanJob for that
 * kernel's table and falls back to findColourReference when the kernel has no table. The reference
 * path reads the image's figures and turns the start point into a byte offset. It then runs a
 * per-pixel tolerance scan when tolerance is above 0, or else a byte-sequence search whose hits
 * are kept only where they begin a picture pixel. Every path turns the chosen byte offset back
 * into a point, or answers kNotFound.
 */
#include "recognition/core/colour_search.hpp"

#include <array>
#include <optional>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_range.hpp"
#include "recognition/core/byte_search.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/kernels/kernel_table.hpp"

namespace tamblin {

namespace {

// Bytes sit in blue, green, red order, so red is compared at at + 2 and blue at at.
ImagePoint scanTolerant(const ImageFigures& image, Colour colour, std::int32_t tolerance, std::int64_t from) {
  const auto red = static_cast<std::uint8_t>(redOf(colour));
  const auto green = static_cast<std::uint8_t>(greenOf(colour));
  const auto blue = static_cast<std::uint8_t>(blueOf(colour));
  const auto blockSize = static_cast<std::int64_t>(image.pixels.size());
  // Begin with the first pixel at or after from: its row, then the first column whose start is not
  // before from (a column past W moves on to the next row).
  std::int64_t row = from / image.stride;
  // Example: stride 12, 3 bytes per pixel, from 13 gives row 1 and column (1 + 2) / 3 = 1, which
  // is offset 15, the first pixel starting at or after 13.
  std::int64_t column = (from % image.stride + image.bytesPerPixel - 1) / image.bytesPerPixel;
  for (; row < image.height; ++row, column = 0) {
    for (; column < image.width; ++column) {
      const std::int64_t offset = row * image.stride + column * image.bytesPerPixel;
      // Offsets only grow, so once one pixel runs past the block, no later pixel can fit either.
      if (offset + image.bytesPerPixel > blockSize) return kNotFound;
      const auto at = static_cast<std::size_t>(offset);
      if (withinTolerance(image.pixels[at + 2], red, tolerance) && withinTolerance(image.pixels[at + 1], green, tolerance) &&
          withinTolerance(image.pixels[at], blue, tolerance)) {
        return image.pointAt(offset);
      }
    }
  }
  return kNotFound;
}

ImagePoint searchExact(const ImageFigures& image, Colour colour, std::int64_t from) {
  // The sequence is blue, green, red to match the stored byte order of a pixel.
  const std::array<std::uint8_t, 3> sequence{static_cast<std::uint8_t>(blueOf(colour)),
                                             static_cast<std::uint8_t>(greenOf(colour)),
                                             static_cast<std::uint8_t>(redOf(colour))};
  while (true) {
    const std::int64_t hit = findBytesExactReference(image.pixels, sequence, from);
    // A hit past the header's rows is outside the picture, even if the array holds more bytes.
    if (hit < 0 || hit >= image.claimedBlockSize()) return kNotFound;
    // A hit straddling two pixels, or starting in padding, is no pixel of this colour.
    if (image.beginsPicturePixel(hit)) return image.pointAt(hit);
    // Resuming one byte later, not three, keeps a pixel-aligned hit that overlaps a rejected one.
    from = hit + 1;
  }
}

}  // namespace

ImagePoint findColourReference(ByteView image, Colour colour, std::int32_t tolerance, ImagePoint start) {
  const std::optional<ImageFigures> figures = imageFigures(image);
  if (!figures) return kNotFound;
  const std::int64_t from = figures->startOffset(start);
  // A tolerance of 0 or below takes the exact search.
  return tolerance > 0 ? scanTolerant(*figures, colour, tolerance, from) : searchExact(*figures, colour, from);
}

// The pixels' scan on the kernel's table. An exact hit of the colour's three bytes counts only
// where it begins a pixel, which is the tolerant scan's answer for tolerance 0.
ImagePoint findColourWith(kernels::Kernel kernel, ByteView image, Colour colour, std::int32_t tolerance,
                          ImagePoint start) {
  // A null table means this kernel cannot run here, so the reference scan answers instead.
  const kernels::KernelTable* table = kernels::kernelTable(kernel);
  if (!table) return findColourReference(image, colour, tolerance, start);
  const std::optional<ImageFigures> figures = imageFigures(image);
  if (!figures) return kNotFound;
  const std::int64_t from = figures->startOffset(start);
  // No pixel can begin at or past the block's end, so the job is never built.
  if (from >= static_cast<std::int64_t>(figures->pixels.size())) return kNotFound;
  const std::uint8_t t = imageTolerance(tolerance);
  kernels::PixelScanJob job;
  job.block = figures->pixels.data();
  job.length = figures->pixels.size();
  job.stride = static_cast<std::size_t>(figures->stride);
  job.width = static_cast<std::size_t>(figures->width);
  job.rows = static_cast<std::size_t>(figures->height);
  job.bytesPerPixel = static_cast<std::size_t>(figures->bytesPerPixel);
  job.from = static_cast<std::size_t>(from);
  // For t 0 the kernel is told to use an exact match.
  job.exact = t == 0;
  const ByteRange ranges[3] = {toleranceRange(static_cast<std::uint8_t>(blueOf(colour)), t),
                               toleranceRange(static_cast<std::uint8_t>(greenOf(colour)), t),
                               toleranceRange(static_cast<std::uint8_t>(redOf(colour)), t)};
  // Spreads the three channel ranges over kPatternLength bytes, pixel after pixel, into job.low
  // and job.span.
  repeatPixelRanges(ranges, job.bytesPerPixel, job.low, job.span, kernels::PixelScanJob::kPatternLength);
  const std::size_t hit = table->findPixel(job);
  return hit == kernels::kNoMatch ? kNotFound : figures->pointAt(static_cast<std::int64_t>(hit));
}

ImagePoint findColour(ByteView image, Colour colour, std::int32_t tolerance, ImagePoint start) {
  return findColourWith(kernels::activeKernel(), image, colour, tolerance, start);
}

}  // namespace tamblin
