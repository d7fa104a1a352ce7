// Over one window: preparing it, capturing it, its pixels and the searches in it.
#include <tamblin/recognition.h>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/capture_failure_win32.hpp"
#include "recognition/c_api/operations.hpp"
#include "recognition/win32/captures_win32.hpp"

using namespace tamblin::c_api;
using tamblin::ByteArray;
using tamblin::ImagePoint;
using tamblin::kNotFound;

extern "C" {

int32_t TAMBLIN_API tamblin_prepare_window(HWND window, int32_t restore) {
  // restore non-zero asks for the window to be put back rather than prepared; 0 is the value
  // guarded is given.
  return guarded(0, [&] { return operations().prepareWindow(window, restore); });
}

uint8_t* TAMBLIN_API tamblin_capture_window(HWND window, int32_t x, int32_t y, int32_t width, int32_t height,
                                            int32_t window_coordinates, size_t* size) {
  // Without a size pointer no length can be reported, so nothing is captured; *size then stays 0
  // unless handOver writes it.
  if (size == nullptr) return nullptr;
  *size = 0;
  return reporting<uint8_t*>(nullptr, [&] {
    // The empty-array maker pairs with captureWindow's empty result on failure.
    const ByteArray image = keepingWhy([] { return ByteArray(); }, [&] {
      // window_coordinates is forwarded as given, choosing how the rectangle is read.
      return tamblin::captureWindowOrThrow(operations(), window, x, y, width, height, window_coordinates);
    });
    return handOver(image, size);
  });
}

int32_t TAMBLIN_API tamblin_get_window_pixel(HWND window, int32_t x, int32_t y) {
  // x and y count from 1, as the class declares for getWindowPixel.
  return guarded(-1, [&] { return operations().getWindowPixel(window, x, y); });
}

int32_t TAMBLIN_API tamblin_find_image_in_window(HWND window, const uint8_t* small_image, size_t small_size, int32_t x,
                                                 int32_t y, int32_t width, int32_t height, int32_t tolerance,
                                                 int32_t start_x, int32_t start_y, int32_t* ax, int32_t* ay) {
  return searchAnswer(ax, ay, [&] {
    const auto small = viewOf(small_image, small_size);
    // An array viewOf refuses answers kNotFound before any window capture.
    if (!small) return kNotFound;
    return operations().findImageInWindow(window, *small, x, y, width, height, tolerance,
                                          ImagePoint{start_x, start_y});
  });
}

int32_t TAMBLIN_API tamblin_find_colour_in_window(HWND window, int32_t colour, int32_t x, int32_t y, int32_t width,
                                                  int32_t height, int32_t tolerance, int32_t start_x, int32_t start_y,
                                                  int32_t* ax, int32_t* ay) {
  return searchAnswer(ax, ay, [&] {
    // The class captures the window in client mode, then runs findColour from the start point.
    return operations().findColourInWindow(window, colour, x, y, width, height, tolerance,
                                           ImagePoint{start_x, start_y});
  });
}

}  // extern "C"
