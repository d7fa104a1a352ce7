// The whole-image search and its near matches in a fresh capture of the screen or of a window.
#include <tamblin/recognition.h>

#include <optional>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/capture_failure_win32.hpp"
#include "recognition/c_api/operations.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/whole_image_search.hpp"
#include "recognition/win32/captures_win32.hpp"

using namespace tamblin::c_api;
using tamblin::ByteArray;
using tamblin::ImagePoint;
using tamblin::kNotFound;

namespace {

std::optional<tamblin::Colour> transparentOf(int32_t transparent, int32_t has_transparent) {
  // has_transparent 0 gives nullopt; any other value names transparent, so colour 0 can be named
  // too.
  return has_transparent != 0 ? std::optional<tamblin::Colour>(transparent) : std::nullopt;
}

// The array and misses are checked before the capture, so bad arguments cost no screen capture.
int32_t inRegion(const uint8_t* small_image, size_t small_size, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t misses, int32_t start_x,
                 int32_t start_y, HWND window, int32_t* ax, int32_t* ay) {
  return extensionAnswer(ax, ay, [&] {
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    // The check is repeated here because misses goes straight to findImageNear, not through a
    // shared helper.
    if (misses < 0) throw Failure{TAMBLIN_ERROR_ARGUMENT, "misses is below 0"};
    // The window is always handed on, as the class's find-in-region searches do.
    const ByteArray capture =
        capturedOrFail([&] { return tamblin::captureRegionOrThrow(x, y, width, height, std::optional<HWND>(window)); });
    // The fresh capture is the big image; misses and the transparent colour behave as in the
    // in-memory near search.
    return tamblin::findImageNear(capture, small, misses, tolerance, transparentOf(transparent, has_transparent),
                                  ImagePoint{start_x, start_y});
  });
}

// Captures through the object operations() returns, then searches the capture as inRegion does.
int32_t inWindow(HWND window, const uint8_t* small_image, size_t small_size, int32_t x, int32_t y, int32_t width,
                 int32_t height, int32_t tolerance, int32_t transparent, int32_t has_transparent, int32_t misses,
                 int32_t start_x, int32_t start_y, int32_t* ax, int32_t* ay) {
  return extensionAnswer(ax, ay, [&] {
    const tamblin::ByteView small = viewOrFail(small_image, small_size, "small_image");
    if (misses < 0) throw Failure{TAMBLIN_ERROR_ARGUMENT, "misses is below 0"};
    const ByteArray capture =
        capturedOrFail([&] { return tamblin::captureWindowOrThrow(operations(), window, x, y, width, height, 0); });
    // A capture that failed has already raised its failure through capturedOrFail, so the search
    // only sees a real capture.
    return tamblin::findImageNear(capture, small, misses, tolerance, transparentOf(transparent, has_transparent),
                                  ImagePoint{start_x, start_y});
  });
}

}  // namespace

extern "C" {

int32_t TAMBLIN_API tamblin_find_image_whole_in_region(const uint8_t* small_image, size_t small_size, int32_t x,
                                                       int32_t y, int32_t width, int32_t height, int32_t tolerance,
                                                       int32_t transparent, int32_t has_transparent, int32_t start_x,
                                                       int32_t start_y, HWND window, int32_t* ax, int32_t* ay) {
  // misses 0: the whole-image search is the near search allowing no missed pixel.
  return inRegion(small_image, small_size, x, y, width, height, tolerance, transparent, has_transparent, 0, start_x,
                  start_y, window, ax, ay);
}

int32_t TAMBLIN_API tamblin_find_image_whole_in_window(HWND window, const uint8_t* small_image, size_t small_size,
                                                       int32_t x, int32_t y, int32_t width, int32_t height,
                                                       int32_t tolerance, int32_t transparent,
                                                       int32_t has_transparent, int32_t start_x, int32_t start_y,
                                                       int32_t* ax, int32_t* ay) {
  // misses 0 again, over a window capture instead of a screen region.
  return inWindow(window, small_image, small_size, x, y, width, height, tolerance, transparent, has_transparent, 0,
                  start_x, start_y, ax, ay);
}

int32_t TAMBLIN_API tamblin_find_image_near_in_region(const uint8_t* small_image, size_t small_size, int32_t x,
                                                      int32_t y, int32_t width, int32_t height, int32_t tolerance,
                                                      int32_t transparent, int32_t has_transparent, int32_t misses,
                                                      int32_t start_x, int32_t start_y, HWND window, int32_t* ax,
                                                      int32_t* ay) {
  // misses is checked for a negative value inside inRegion.
  return inRegion(small_image, small_size, x, y, width, height, tolerance, transparent, has_transparent, misses,
                  start_x, start_y, window, ax, ay);
}

int32_t TAMBLIN_API tamblin_find_image_near_in_window(HWND window, const uint8_t* small_image, size_t small_size,
                                                      int32_t x, int32_t y, int32_t width, int32_t height,
                                                      int32_t tolerance, int32_t transparent, int32_t has_transparent,
                                                      int32_t misses, int32_t start_x, int32_t start_y, int32_t* ax,
                                                      int32_t* ay) {
  // misses is checked for a negative value inside inWindow.
  return inWindow(window, small_image, small_size, x, y, width, height, tolerance, transparent, has_transparent,
                  misses, start_x, start_y, ax, ay);
}

}  // extern "C"
