#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "owners/gdi.hpp"
#include "recognition/win32/bitmap_assembly_win32.hpp"
#include "recognition/win32/captures_win32.hpp"
#include "recognition/win32/recognition_object.hpp"

namespace tamblin {

namespace {

// A memory context holding a compatible bitmap; members release in reverse: the selection is put
// back, the bitmap deleted, then the context.
struct MemoryBitmap {
  MemoryBitmap(HDC screen, int width, int height)
      : dc(screen), bitmap(CreateCompatibleBitmap(screen, width, height)), selected(dc.get(), bitmap.get()) {}
  gdi::MemoryDc dc;
  gdi::Bitmap bitmap;
  gdi::Selection selected;
};

}  // namespace

ByteArray captureWindowOrThrow(识图1类& recognition, HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, std::int32_t windowCoordinates) {
  // Said only on a failure: a capture that works allocates nothing but its picture.
  const auto problem = [&](const std::string& why, CaptureError::Kind kind) {
    return CaptureError("cannot capture " + windowSubject(window) + ": " + why, kind);
  };
  const auto refused = [&](const std::string& why) { return problem(why, CaptureError::Kind::arguments); };
  const auto failed = [&](const char* why) { return problem(why, CaptureError::Kind::system); };
  if (IsWindow(window) == 0) throw refused("not a window");
  if ((IsWindowVisible(window) & 1) == 0) throw refused("it is hidden");
  const std::int32_t depth = recognition.getColourDepth();
  if (depth < 24) {
    throw refused("the display has " + std::to_string(depth) + " bits per pixel, a window capture needs 24 or 32");
  }

  RECT outer{0, 0, 0, 0};
  GetWindowRect(window, &outer);

  std::int64_t cutX = x;
  std::int64_t cutY = y;
  std::int64_t cutW = width;
  std::int64_t cutH = height;
  if (windowCoordinates == 0) {
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    cutX = static_cast<std::int64_t>(origin.x) - outer.left + x;
    cutY = static_cast<std::int64_t>(origin.y) - outer.top + y;
    cutW = width >= 1 ? width : client.right;
    cutH = height >= 1 ? height : client.bottom;
  }
  // Below 1 x 1 (or too large to hold) there is no picture to return.
  if (cutW < 1 || cutH < 1) {
    throw refused(IsIconic(window) != 0 ? "it is minimised"
                                        : "the part to capture is empty, " + std::to_string(cutW) + "x" +
                                              std::to_string(cutH));
  }
  if (!fitsInt(cutX) || !fitsInt(cutY) || !imageSizeFits(cutW, cutH, 4)) {
    throw refused("its part of " + std::to_string(cutW) + "x" + std::to_string(cutH) +
                  " is larger than a bitmap image can be");
  }

  // The window is rendered only as far to the right and down as the cut-out reaches: a window of
  // 20000 x 20000 pixels would otherwise take 1.6 GB for a cut-out of a few pixels.
  const auto rendered = [](std::int64_t outerSize, std::int64_t cutEnd) {
    return static_cast<int>(std::clamp<std::int64_t>(cutEnd, 1, std::max<std::int64_t>(outerSize, 1)));
  };
  gdi::WindowDc screen(nullptr);
  std::optional<MemoryBitmap> whole(std::in_place, screen.get(), rendered(outer.right - outer.left, cutX + cutW),
                                    rendered(outer.bottom - outer.top, cutY + cutH));
  // Without a context and bitmap of its own, PrintWindow still succeeds, painting into the
  // context's 1 x 1 monochrome default bitmap, and the capture would come back blank.
  if (whole->dc.get() == nullptr || whole->bitmap.get() == nullptr) throw failed("the system made no bitmap of it");
  if ((PrintWindow(window, whole->dc.get(), 0) & 1) == 0) throw failed("it did not paint itself (PrintWindow)");

  gdi::MemoryDc cutDc(screen.get());
  if (cutDc.get() == nullptr) throw failed("the system made no memory device context");
  gdi::Bitmap cutBitmap(CreateCompatibleBitmap(screen.get(), static_cast<int>(cutW), static_cast<int>(cutH)));
  if (cutBitmap.get() == nullptr) throw failed("the system made no bitmap of its part");
  gdi::Selection cutSelected(cutDc.get(), cutBitmap.get());
  if (BitBlt(cutDc.get(), 0, 0, static_cast<int>(cutW), static_cast<int>(cutH), whole->dc.get(),
             static_cast<int>(cutX), static_cast<int>(cutY), SRCCOPY) == 0)
    throw failed("the system copied nothing from its picture");
  // The whole-window picture is done with before any row is fetched.
  whole.reset();
  // GetDIBits wants the bitmap out of every DC.
  cutSelected.restore();

  // Released in reverse: cut-out bitmap, cut-out context, screen context.
  return pictureOf(cutDc.get(), cutBitmap.get(), problem);
}

ByteArray 识图1类::captureWindow(HWND window, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t windowCoordinates) {
  try {
    return captureWindowOrThrow(*this, window, x, y, width, height, windowCoordinates);
  } catch (const CaptureError&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace tamblin
