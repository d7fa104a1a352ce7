// The whole-image search over bitmap images in memory (an extension beside the class's searches).
#include <tamblin/recognition.h>

#include <optional>

#include "recognition/c_api/boundary.hpp"
#include "recognition/core/whole_image_search.hpp"

using namespace tamblin::c_api;
using tamblin::ImagePoint;
using tamblin::kNotFound;

extern "C" {

int32_t TAMBLIN_API tamblin_find_image_whole(const uint8_t* big_image, size_t big_size, const uint8_t* small_image,
                                             size_t small_size, int32_t tolerance, int32_t transparent,
                                             int32_t has_transparent, int32_t start_x, int32_t start_y, int32_t* ax,
                                             int32_t* ay) {
  return searchAnswer(ax, ay, [&] {
    const auto big = viewOf(big_image, big_size);
    const auto small = viewOf(small_image, small_size);
    if (!big || !small) return kNotFound;
    return tamblin::findImageWhole(*big, *small, tolerance,
                                   has_transparent != 0 ? std::optional<int32_t>(transparent) : std::nullopt,
                                   ImagePoint{start_x, start_y});
  });
}

}  // extern "C"
