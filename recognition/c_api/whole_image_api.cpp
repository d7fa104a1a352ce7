// The whole-image search over bitmap images in memory (an extension beside the class's searches).
#include <tamblin/recognition.h>

#include <optional>

#include "recognition/c_api/boundary.hpp"
#include "recognition/core/whole_image_search.hpp"

using namespace tamblin::c_api;
using tamblin::ImagePoint;
using tamblin::kNotFound;

namespace {

std::optional<tamblin::Colour> transparentOf(int32_t transparent, int32_t has_transparent) {
  return has_transparent != 0 ? std::optional<tamblin::Colour>(transparent) : std::nullopt;
}

}  // namespace

extern "C" {

int32_t TAMBLIN_API tamblin_find_image_whole(const uint8_t* big_image, size_t big_size, const uint8_t* small_image,
                                             size_t small_size, int32_t tolerance, int32_t transparent,
                                             int32_t has_transparent, int32_t start_x, int32_t start_y, int32_t* ax,
                                             int32_t* ay) {
  return extensionAnswer(ax, ay, [&] {
    const tamblin::ByteView big = viewOrFail(big_image, big_size, "big_image");
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    return tamblin::findImageWhole(big, small, tolerance, transparentOf(transparent, has_transparent),
                                   ImagePoint{start_x, start_y});
  });
}

int32_t TAMBLIN_API tamblin_find_all_images_whole(const uint8_t* big_image, size_t big_size,
                                                  const uint8_t* small_image, size_t small_size, int32_t tolerance,
                                                  int32_t transparent, int32_t has_transparent, int32_t start_x,
                                                  int32_t start_y, int32_t* points, int32_t capacity) {
  return reporting(TAMBLIN_FAILED, [&] {
    const tamblin::ByteView big = viewOrFail(big_image, big_size, "big_image");
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    if (capacity < 0) throw Failure{TAMBLIN_ERROR_ARGUMENT, "capacity is negative"};
    if (capacity > 0) required(points, "points");
    tamblin::WholeImageSearch search(big, small, tolerance, transparentOf(transparent, has_transparent));
    ImagePoint at{start_x, start_y};
    int32_t count = 0;
    while (count < capacity) {
      at = search.find(at);
      if (at == kNotFound) break;
      points[2 * count] = at.x;
      points[2 * count + 1] = at.y;
      ++count;
    }
    return count;
  });
}

}  // extern "C"
