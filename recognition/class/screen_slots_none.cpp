// The screen slots where there is no screen: each answers its failure value, as the Win32 layer
// does when nothing can be captured or read.
#include "recognition/class/recognition_class.hpp"
#include "recognition/core/bitmap_layout.hpp"

namespace tamblin {

void 识图1类::drawText(WindowHandle, std::int32_t, std::int32_t, std::string_view, std::optional<Colour>,
                     std::optional<std::int32_t>, std::optional<std::string_view>, std::int32_t, std::int32_t,
                     std::int32_t) {}

std::int32_t 识图1类::getColourDepth() { return 0; }

ByteArray 识图1类::captureRegion(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::optional<WindowHandle>) {
  ByteArray prefix(kPrefixSize, 0);
  prefix[0] = 'B';
  prefix[1] = 'M';
  return prefix;
}

std::int32_t 识图1类::getScreenPixel(std::int32_t, std::int32_t, WindowHandle, std::int32_t) { return -1; }

std::int32_t 识图1类::prepareWindow(WindowHandle, std::int32_t) { return 0; }

ByteArray 识图1类::captureWindow(WindowHandle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  return {};
}

std::int32_t 识图1类::getWindowPixel(WindowHandle, std::int32_t, std::int32_t) { return -1; }

}  // namespace tamblin
