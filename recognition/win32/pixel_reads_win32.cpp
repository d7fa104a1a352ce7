#include <cstdint>

#include "owners/gdi.hpp"
#include "recognition/core/bitmap_image.hpp"
#include "recognition/win32/recognition_object.hpp"

namespace tamblin {

std::int32_t 识图1类::getScreenPixel(std::int32_t x, std::int32_t y, HWND window, std::int32_t clientCoordinates) {
  POINT offset{0, 0};
  if (clientCoordinates != 0) ClientToScreen(window, &offset);
  gdi::WindowDc screen(nullptr);
  // CLR_INVALID for a point GetPixel cannot read comes back as -1.
  return static_cast<std::int32_t>(
      GetPixel(screen.get(), static_cast<int>(x + static_cast<std::int64_t>(offset.x)),
               static_cast<int>(y + static_cast<std::int64_t>(offset.y))));
}

std::int32_t 识图1类::getWindowPixel(HWND window, std::int32_t x, std::int32_t y) {
  const ByteArray capture = this->captureWindow(window);
  // The capture carries the display's depth: 3 bytes per pixel on a 24-bit display, not 4.
  const std::int64_t bytesPerPixel = headerBitCount(capture) / 8;
  if (bytesPerPixel != 3 && bytesPerPixel != 4) return -1;
  return getImagePixelAt(capture, bytesPerPixel, x, y);
}

}  // namespace tamblin
