// The rectangle rules the region captures share: the class's captureRegion, the waits' kept
// capture and what the tool and the C interface say about them.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "recognition/core/bitmap_layout.hpp"
#include "recognition/win32/captures_win32.hpp"

namespace tamblin {

bool fitsInt(std::int64_t value) {
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

namespace {
std::string sizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}
}  // namespace

ScreenRectangle regionRectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                std::optional<HWND> window, bool* answered) {
  // Worked in 64 bits: an edge minus an extreme x must not wrap into a plausible size.
  if (!window) {
    return {x, y, width != 0 ? width : GetSystemMetrics(SM_CXSCREEN) - std::int64_t{x},
            height != 0 ? height : GetSystemMetrics(SM_CYSCREEN) - std::int64_t{y}};
  }
  // A handle that names no window leaves both zeroed: the rectangle is then in screen terms.
  POINT origin{0, 0};
  RECT client{0, 0, 0, 0};
  const bool both = ClientToScreen(*window, &origin) != 0 && GetClientRect(*window, &client) != 0;
  if (answered != nullptr) *answered = both;
  return {x + std::int64_t{origin.x}, y + std::int64_t{origin.y},
          width != 0 ? width : client.right - std::int64_t{x}, height != 0 ? height : client.bottom - std::int64_t{y}};
}

std::string windowSubject(HWND window) {
  char text[48];
  std::snprintf(text, sizeof text, "window 0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(window));
  return text;
}

std::string regionSubject(std::int32_t x, std::int32_t y, const ScreenRectangle& region, std::optional<HWND> window) {
  return "region " + std::to_string(x) + "," + std::to_string(y) + " " + sizeText(region.width, region.height) +
         (window && *window != nullptr ? " of " + windowSubject(*window) : "");
}

const char* uncapturable(const ScreenRectangle& region) {
  // A negative height would make a top-down section, which no reader can interpret.
  if (region.width <= 0 || region.height <= 0) return "it is empty";
  if (!fitsInt(region.left) || !fitsInt(region.top) || !imageSizeFits(region.width, region.height, 3)) {
    return "it is larger than a bitmap image can be";
  }
  return nullptr;
}

namespace {
// The part of r on the virtual screen, as [fromX, toX) x [fromY, toY); empty when from >= to.
struct OnScreen {
  std::int64_t fromX, fromY, toX, toY;
  bool any() const { return fromX < toX && fromY < toY; }
};
OnScreen onScreen(const ScreenRectangle& r) {
  const std::int64_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const std::int64_t screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {std::max(r.left, screenLeft), std::max(r.top, screenTop),
          std::min(r.left + r.width, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN)),
          std::min(r.top + r.height, screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN))};
}
}  // namespace

bool wholeOnScreen(const ScreenRectangle& r) {
  const OnScreen part = onScreen(r);
  return part.fromX == r.left && part.fromY == r.top && part.toX == r.left + r.width && part.toY == r.top + r.height;
}

bool partlyOnScreen(const ScreenRectangle& r) { return onScreen(r).any(); }

ScreenCopy copyScreenPart(HDC target, HDC screen, const ScreenRectangle& r) {
  // Only the part on the screen is copied: Wine on X copies through a pixmap of the whole source
  // rectangle and loses its X connection, and with it the process, for a side above 32767.
  const OnScreen part = onScreen(r);
  if (!part.any()) return ScreenCopy::offScreen;
  return BitBlt(target, static_cast<int>(part.fromX - r.left), static_cast<int>(part.fromY - r.top),
                static_cast<int>(part.toX - part.fromX), static_cast<int>(part.toY - part.fromY), screen,
                static_cast<int>(part.fromX), static_cast<int>(part.fromY), SRCCOPY) != 0
             ? ScreenCopy::copied
             : ScreenCopy::failed;
}

}  // namespace tamblin
