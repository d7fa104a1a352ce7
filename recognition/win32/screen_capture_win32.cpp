#include <cstdint>
#include <new>

#include "owners/gdi.hpp"
#include "recognition/win32/captures_win32.hpp"
#include "recognition/win32/recognition_object.hpp"

namespace tamblin {

ByteArray captureRegionOrThrow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                               std::optional<HWND> window) {
  const ScreenRectangle region = regionRectangle(x, y, width, height, window);
  // Said only on a failure: a capture that works allocates nothing but its picture.
  const auto problem = [&](const char* why, CaptureError::Kind kind) {
    return CaptureError("cannot capture " + regionSubject(x, y, region, window) + ": " + why, kind);
  };
  const auto failed = [&](const char* why) { return problem(why, CaptureError::Kind::system); };
  if (const char* why = uncapturable(region)) throw problem(why, CaptureError::Kind::arguments);

  gdi::WindowDc screen(nullptr);
  gdi::MemoryDc memory(screen.get());
  // A section is made without a context too, but nothing could be copied into it.
  if (memory.get() == nullptr) throw failed("the system made no memory device context");
  BITMAPINFO sectionInfo{};
  sectionInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  sectionInfo.bmiHeader.biWidth = static_cast<LONG>(region.width);
  sectionInfo.bmiHeader.biHeight = static_cast<LONG>(region.height);
  sectionInfo.bmiHeader.biPlanes = 1;
  sectionInfo.bmiHeader.biBitCount = 24;
  sectionInfo.bmiHeader.biCompression = BI_RGB;
  gdi::Bitmap section(CreateDIBSection(memory.get(), &sectionInfo, DIB_RGB_COLORS, nullptr, nullptr, 0));
  if (section.get() == nullptr) throw failed("the system made no bitmap of its size");
  gdi::Selection selected(memory.get(), section.get());
  // The section starts zeroed, so what lies off the screen is black.
  if (copyScreenPart(memory.get(), screen.get(), region) == ScreenCopy::failed) {
    throw failed("the system copied nothing from the screen");
  }
  selected.restore();

  // Released in reverse: section, memory context, screen context.
  return pictureOf(memory.get(), section.get(), problem);
}

ByteArray 识图1类::captureRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                              std::optional<HWND> window) {
  try {
    return captureRegionOrThrow(x, y, width, height, window);
  } catch (const CaptureError&) {
    return barePrefixImage();
  } catch (const std::bad_alloc&) {
    return barePrefixImage();
  }
}

}  // namespace tamblin
