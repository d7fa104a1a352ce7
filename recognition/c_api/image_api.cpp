// Over bitmap images in memory: their figures, a pixel, the image and colour searches.
#include <tamblin/recognition.h>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/operations.hpp"

using namespace tamblin::c_api;
using tamblin::ImageInfo;
using tamblin::ImagePoint;
using tamblin::kNotFound;

extern "C" {

void TAMBLIN_API tamblin_get_image_info(const uint8_t* image, size_t image_size, int32_t info[5]) {
  // Without info there is nowhere to write the figures, so the image is not even looked at.
  if (info == nullptr) return;
  // A NULL image with a non-zero size, or a throw, leaves all five slots at the values of a
  // default ImageInfo.
  const ImageInfo answer = guarded(ImageInfo{}, [&] {
    const auto view = viewOf(image, image_size);
    return view ? operations().getImageInfo(*view) : ImageInfo{};
  });
  info[0] = answer.width;
  info[1] = answer.height;
  info[2] = answer.bitsPerPixel;
  info[3] = answer.size;
  info[4] = answer.bytesPerPixel;
}

int32_t TAMBLIN_API tamblin_get_image_pixel(const uint8_t* image, size_t image_size, int32_t x, int32_t y) {
  return guarded(-1, [&] {
    const auto view = viewOf(image, image_size);
    // -1 covers both a NULL image with a non-zero size and a throw from getImagePixel.
    return view ? operations().getImagePixel(*view, x, y) : -1;
  });
}

int32_t TAMBLIN_API tamblin_find_image(const uint8_t* big_image, size_t big_size, const uint8_t* small_image,
                                       size_t small_size, int32_t tolerance, int32_t start_x, int32_t start_y,
                                       int32_t* ax, int32_t* ay) {
  // searchAnswer runs this only when both ax and ay are given; otherwise it writes (-1, -1) to
  // whichever one is there and returns 0 without searching.
  return searchAnswer(ax, ay, [&] {
    const auto big = viewOf(big_image, big_size);
    const auto small = viewOf(small_image, small_size);
    // Returning kNotFound for a bad array makes searchAnswer answer 0 with (-1, -1), just as for a
    // miss.
    if (!big || !small) return kNotFound;
    return operations().findImage(*big, *small, tolerance, ImagePoint{start_x, start_y});
  });
}

int32_t TAMBLIN_API tamblin_find_colour(const uint8_t* image, size_t image_size, int32_t colour, int32_t tolerance,
                                        int32_t start_x, int32_t start_y, int32_t* ax, int32_t* ay) {
  return searchAnswer(ax, ay, [&] {
    const auto view = viewOf(image, image_size);
    if (!view) return kNotFound;
    return operations().findColour(*view, colour, tolerance, ImagePoint{start_x, start_y});
  });
}

}  // extern "C"
