// The whole-image search and its near matches over bitmap images in memory (extensions beside the
// class's searches).
#include <tamblin/recognition.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "recognition/c_api/boundary.hpp"
#include "recognition/core/whole_image_search.hpp"

using namespace tamblin::c_api;
using tamblin::ImagePoint;
using tamblin::kNotFound;

namespace {

std::optional<tamblin::Colour> transparentOf(int32_t transparent, int32_t has_transparent) {
  // The flag lets colour 0 itself be named as transparent: has_transparent 0 gives nullopt, any
  // other value passes transparent.
  return has_transparent != 0 ? std::optional<tamblin::Colour>(transparent) : std::nullopt;
}

std::int64_t missesOrFail(int32_t misses) {
  // Negative misses are refused; the value is widened to the 64-bit count the core takes.
  if (misses < 0) throw Failure{TAMBLIN_ERROR_ARGUMENT, "misses is below 0"};
  return misses;
}

int32_t clamped(std::int64_t count) {
  // Counts above the int32_t range are cut to its maximum, e.g. 3000000000 returns 2147483647.
  return count > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(count);
}

// Shared by the whole-image and near searches; the whole-image entry points pass misses 0.
int32_t findOne(const uint8_t* big_image, size_t big_size, const uint8_t* small_image, size_t small_size,
                int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t misses, int32_t start_x,
                int32_t start_y, int32_t* ax, int32_t* ay) {
  return extensionAnswer(ax, ay, [&] {
    const tamblin::ByteView big = viewOrFail(big_image, big_size, "big_image");
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    // Both arrays are checked in the statements above, so a bad array is reported before negative
    // misses.
    return tamblin::findImageNear(big, small, missesOrFail(misses), tolerance,
                                  transparentOf(transparent, has_transparent), ImagePoint{start_x, start_y});
  });
}

// Writes at most capacity matches into points as x, y pairs, so points needs room for 2 * capacity
// values; returns how many were written.
int32_t findAll(const uint8_t* big_image, size_t big_size, const uint8_t* small_image, size_t small_size,
                int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t misses, int32_t start_x,
                int32_t start_y, int32_t* points, int32_t capacity) {
  return reporting(TAMBLIN_FAILED, [&] {
    const tamblin::ByteView big = viewOrFail(big_image, big_size, "big_image");
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    // capacity 0 is allowed with a null points and returns 0, but the arrays and misses are still
    // checked.
    if (capacity < 0) throw Failure{TAMBLIN_ERROR_ARGUMENT, "capacity is negative"};
    if (capacity > 0) required(points, "points");
    // One search object is built once and reused for every find below.
    tamblin::WholeImageSearch search(big, small, tolerance, transparentOf(transparent, has_transparent),
                                     missesOrFail(misses));
    ImagePoint at{start_x, start_y};
    int32_t count = 0;
    while (count < capacity) {
      // Each find is given the previous answer as its start point.
      at = search.find(at);
      // kNotFound ends the loop before capacity is reached; count then holds the matches written.
      if (at == kNotFound) break;
      points[2 * count] = at.x;
      points[2 * count + 1] = at.y;
      ++count;
    }
    return count;
  });
}

}  // namespace

extern "C" {

int32_t TAMBLIN_API tamblin_find_image_whole(const uint8_t* big_image, size_t big_size, const uint8_t* small_image,
                                             size_t small_size, int32_t tolerance, int32_t transparent,
                                             int32_t has_transparent, int32_t start_x, int32_t start_y, int32_t* ax,
                                             int32_t* ay) {
  // misses 0 asks for a match with no missed pixel.
  return findOne(big_image, big_size, small_image, small_size, tolerance, transparent, has_transparent, 0, start_x,
                 start_y, ax, ay);
}

int32_t TAMBLIN_API tamblin_find_all_images_whole(const uint8_t* big_image, size_t big_size,
                                                  const uint8_t* small_image, size_t small_size, int32_t tolerance,
                                                  int32_t transparent, int32_t has_transparent, int32_t start_x,
                                                  int32_t start_y, int32_t* points, int32_t capacity) {
  return findAll(big_image, big_size, small_image, small_size, tolerance, transparent, has_transparent, 0, start_x,
                 start_y, points, capacity);
}

int32_t TAMBLIN_API tamblin_find_image_near(const uint8_t* big_image, size_t big_size, const uint8_t* small_image,
                                            size_t small_size, int32_t tolerance, int32_t transparent,
                                            int32_t has_transparent, int32_t misses, int32_t start_x, int32_t start_y,
                                            int32_t* ax, int32_t* ay) {
  return findOne(big_image, big_size, small_image, small_size, tolerance, transparent, has_transparent, misses,
                 start_x, start_y, ax, ay);
}

int32_t TAMBLIN_API tamblin_find_all_images_near(const uint8_t* big_image, size_t big_size,
                                                 const uint8_t* small_image, size_t small_size, int32_t tolerance,
                                                 int32_t transparent, int32_t has_transparent, int32_t misses,
                                                 int32_t start_x, int32_t start_y, int32_t* points, int32_t capacity) {
  return findAll(big_image, big_size, small_image, small_size, tolerance, transparent, has_transparent, misses,
                 start_x, start_y, points, capacity);
}

int32_t TAMBLIN_API tamblin_misses_for_share(const uint8_t* small_image, size_t small_size, int32_t transparent,
                                             int32_t has_transparent, double share) {
  return reporting(TAMBLIN_FAILED, [&] {
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    // The test is written negated so that NaN is refused too: share 0 and NaN fail, 1 passes.
    if (!(share > 0.0 && share <= 1.0)) throw Failure{TAMBLIN_ERROR_ARGUMENT, "share must be above 0 and at most 1"};
    const std::optional<std::int64_t> misses =
        tamblin::missesForShare(small, transparentOf(transparent, has_transparent), share);
    // An empty answer from missesForShare becomes an argument failure rather than a count.
    if (!misses) throw Failure{TAMBLIN_ERROR_ARGUMENT, "small_image holds no image, or not all of its pixels"};
    // The count of misses is returned clamped to int32_t.
    return clamped(*misses);
  });
}

int32_t TAMBLIN_API tamblin_count_misses(const uint8_t* big_image, size_t big_size, const uint8_t* small_image,
                                         size_t small_size, int32_t x, int32_t y, int32_t tolerance,
                                         int32_t transparent, int32_t has_transparent) {
  return reporting(TAMBLIN_FAILED, [&] {
    const tamblin::ByteView big = viewOrFail(big_image, big_size, "big_image");
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    // The count is taken with small_image's bottom-left pixel placed at (x, y) in big_image, as
    // the failure text says.
    const std::optional<std::int64_t> count = tamblin::countMisses(
        big, small, ImagePoint{x, y}, tolerance, transparentOf(transparent, has_transparent));
    if (!count) {
      throw Failure{TAMBLIN_ERROR_ARGUMENT,
                    "(x, y) is no place for small_image's bottom-left pixel in big_image, or an array holds no image"};
    }
    return clamped(*count);
  });
}

}  // extern "C"
