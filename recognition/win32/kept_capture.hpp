#pragma once
// A capture kept across the ticks of a wait: one memory DC and one DIB section made for the
// region and used again on every tick while the region's size stays the same. The section's bits
// lie in a file mapping just behind the 58-byte prefix of the class's layout, so a tick's picture
// is a bitmap image as it stands, nothing copied: a tick costs one BitBlt and allocates nothing.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "recognition/core/types.hpp"
#include "recognition/win32/capture_error.hpp"
#include "recognition/win32/captures_win32.hpp"

namespace tamblin {

class KeptCapture {
 public:
  // A rectangle of the screen (window null), or of a window's client area, followed wherever the
  // window moves. A width or height of 0 reaches the right or bottom edge of the screen, or of the
  // client area, as captureRegion has it. Nothing is captured yet.
  KeptCapture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, HWND window = nullptr);
  ~KeptCapture();
  KeptCapture(KeptCapture&&) noexcept;
  KeptCapture& operator=(KeptCapture&&) noexcept;
  KeptCapture(const KeptCapture&) = delete;
  KeptCapture& operator=(const KeptCapture&) = delete;

  // The region as the screen shows it now: a 24-bit bitmap image in the class's layout, valid until
  // the next capture. Throws CaptureError when the window is gone (checked on every tick), the
  // region is empty or too large, or nothing could be copied; std::bad_alloc when the system
  // refuses the memory.
  ByteView capture();
  // Whether the last capture had to make its bitmap (the first one, or the region's size changed):
  // the picture then lies elsewhere, and what was prepared for the old one must be made again.
  bool remade() const { return remade_; }

 private:
  ScreenRectangle rectangle() const;
  CaptureError failed(const char* why) const;
  void make(std::int64_t width, std::int64_t height);

  std::int32_t x_, y_, width_, height_;
  HWND window_;
  std::int64_t madeWidth_ = 0, madeHeight_ = 0;
  bool remade_ = false;
  ByteView image_;
  // The mapping, its view, the DC and the section selected into it (owners/, kept out of this
  // header, which callers of the waits include).
  struct Memory;
  std::unique_ptr<Memory> memory_;
};

}  // namespace tamblin
