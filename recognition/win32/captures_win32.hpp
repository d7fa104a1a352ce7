#pragma once
// The class's two captures, saying why when they give no picture. The class's own slots answer
// their failure values instead (the bare prefix, an empty array); the tool, the C interface and
// the waits tell their callers why.
#include <windows.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "recognition/core/types.hpp"
#include "recognition/win32/capture_error.hpp"

namespace tamblin {

class 识图1类;

// The screen rectangle a region capture reads, in screen terms.
struct ScreenRectangle {
  std::int64_t left, top, width, height;
};

// The rectangle captureRegion reads for these arguments: in screen terms without a window, else
// in the client terms of the window (a handle that names no window leaves them screen terms). A
// width or height of 0 reaches the right or bottom edge of the screen, or of the client area.
// `answered`, when given, tells whether the window answered both questions (it may be gone even
// since IsWindow).
ScreenRectangle regionRectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                std::optional<HWND> window, bool* answered = nullptr);

// "region X,Y WxH [of window 0x...]", the size as the capture works it out.
std::string regionSubject(std::int32_t x, std::int32_t y, const ScreenRectangle& region, std::optional<HWND> window);
// "window 0x..."
std::string windowSubject(HWND window);

// Whether a coordinate the platform's GDI calls take as int holds one.
bool fitsInt(std::int64_t value);

// The picture of a capture's finished bitmap, out of every DC: its rows read into a bitmap image.
// `problem(why, kind)` makes the CaptureError thrown when the system gives none (system) or the
// process cannot hold it (memory).
template <typename Problem>
ByteArray pictureOf(HDC dc, HBITMAP bitmap, Problem problem);

// Why the rectangle cannot be a bitmap image (empty, larger than one can be, or placed beyond the
// platform's coordinates), or null when it can.
const char* uncapturable(const ScreenRectangle& region);

// Whether all of `region`, or any of it, lies on the virtual screen.
bool wholeOnScreen(const ScreenRectangle& region);
bool partlyOnScreen(const ScreenRectangle& region);

// Copies the part of `region` that lies on the virtual screen from `screen` into `target` at the
// same offsets; the rest is left as it is.
enum class ScreenCopy { copied, offScreen, failed };
ScreenCopy copyScreenPart(HDC target, HDC screen, const ScreenRectangle& region);

// captureRegion, throwing CaptureError where the class answers the bare prefix.
ByteArray captureRegionOrThrow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                               std::optional<HWND> window);

// captureWindow of `recognition` (its colour depth is asked through it), throwing CaptureError
// where the class answers an empty array.
ByteArray captureWindowOrThrow(识图1类& recognition, HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, std::int32_t windowCoordinates);

}  // namespace tamblin

#include "recognition/win32/bitmap_assembly_win32.hpp"

template <typename Problem>
tamblin::ByteArray tamblin::pictureOf(HDC dc, HBITMAP bitmap, Problem problem) {
  BITMAP described{};
  GetObjectA(bitmap, sizeof(described), &described);
  std::optional<ByteArray> image;
  try {
    image = readBitmapImage(dc, bitmap, described.bmHeight);
  } catch (const std::bad_alloc&) {
    throw problem("out of memory for its picture", CaptureError::Kind::memory);
  }
  if (!image) throw problem("the system gave no picture of it", CaptureError::Kind::system);
  return std::move(*image);
}
