// Over the screen: drawing text, the colour depth, region captures, screen
// pixels and the searches in a captured region.
#include <tamblin/recognition.h>

#include <optional>
#include <string_view>

#include "recognition/c_api/boundary.hpp"
#include "recognition/c_api/capture_failure_win32.hpp"
#include "recognition/c_api/operations.hpp"
#include "recognition/win32/bitmap_assembly_win32.hpp"
#include "recognition/win32/captures_win32.hpp"

using namespace tamblin::c_api;
using tamblin::ByteArray;
using tamblin::ImagePoint;
using tamblin::kNotFound;

extern "C" {

// Each optional argument comes with a has_ flag: a non-zero flag hands the value on, zero hands on
// nullopt so drawText uses its own default. The face name is left out by passing a null pointer
// instead.
void TAMBLIN_API tamblin_draw_text(HWND window, int32_t x, int32_t y, const char* text, int32_t colour,
                                   int32_t has_colour, int32_t font_size, int32_t has_font_size, const char* face_name,
                                   int32_t bold, int32_t italic, int32_t underline) {
  // A null text returns before any work, because a std::string_view cannot be built from a null
  // pointer.
  if (text == nullptr) return;
  guarded([&] {
    operations().drawText(window, x, y, std::string_view(text),
                          has_colour != 0 ? std::optional<int32_t>(colour) : std::nullopt,
                          has_font_size != 0 ? std::optional<int32_t>(font_size) : std::nullopt,
                          face_name != nullptr ? std::optional<std::string_view>(face_name) : std::nullopt, bold,
                          italic, underline);
  });
}

int32_t TAMBLIN_API tamblin_get_colour_depth(void) {
  // The depth is asked of the object operations() returns; 0 is the value guarded is given beside
  // the call.
  return guarded(0, [] { return operations().getColourDepth(); });
}

// When has_window is non-zero the window is handed on even if it is null, and the class treats any
// given window as window mode.
uint8_t* TAMBLIN_API tamblin_capture_region(int32_t x, int32_t y, int32_t width, int32_t height, HWND window,
                                            int32_t has_window, size_t* size) {
  // A null size pointer leaves no room to report a length, so the call returns before reporting is
  // entered. Zeroing *size first means it reads 0 unless handOver writes it.
  if (size == nullptr) return nullptr;
  *size = 0;
  return reporting<uint8_t*>(nullptr, [&] {
    // barePrefixImage is the first argument here, while tamblin_capture_window passes an empty
    // array; the two match the failure results the class declares for captureRegion and
    // captureWindow.
    const ByteArray image = keepingWhy(tamblin::barePrefixImage, [&] {
      return tamblin::captureRegionOrThrow(x, y, width, height,
                                           has_window != 0 ? std::optional<HWND>(window) : std::nullopt);
    });
    return handOver(image, size);
  });
}

int32_t TAMBLIN_API tamblin_get_screen_pixel(int32_t x, int32_t y, HWND window, int32_t client_coordinates) {
  // client_coordinates non-zero reads (x, y) as a point in the window's client area rather than on
  // the screen.
  return guarded(-1, [&] { return operations().getScreenPixel(x, y, window, client_coordinates); });
}

int32_t TAMBLIN_API tamblin_find_image_in_region(const uint8_t* small_image, size_t small_size, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, int32_t tolerance, int32_t start_x,
                                                 int32_t start_y, HWND window, int32_t* ax, int32_t* ay) {
  return searchAnswer(ax, ay, [&] {
    const auto small = viewOf(small_image, small_size);
    // An image array viewOf refuses gives kNotFound straight away, so no capture is taken.
    if (!small) return kNotFound;
    // The window goes on as given; findImageInRegion wraps even a null handle in an optional, so
    // the capture is always in window mode.
    return operations().findImageInRegion(*small, x, y, width, height, tolerance, ImagePoint{start_x, start_y},
                                          window);
  });
}

int32_t TAMBLIN_API tamblin_find_colour_in_region(int32_t colour, int32_t x, int32_t y, int32_t width, int32_t height,
                                                  int32_t tolerance, int32_t start_x, int32_t start_y, HWND window,
                                                  int32_t* ax, int32_t* ay) {
  return searchAnswer(ax, ay, [&] {
    // The same path as the image search: a region capture, then findColour over it from the start
    // point.
    return operations().findColourInRegion(colour, x, y, width, height, tolerance, ImagePoint{start_x, start_y},
                                           window);
  });
}

}  // extern "C"
