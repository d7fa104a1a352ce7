#pragma once
// The waits over the live screen, for every door (the C interface, recognise, and C++ callers):
// each tick one capture of a region (kept_capture.hpp), then every needle searched in it, or the
// picture held against the first one or the last change. The loop itself is portable
// (recognition/core/wait); here are its clock, its sleep and its captures.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "recognition/core/wait/change.hpp"
#include "recognition/core/wait/needles.hpp"
#include "recognition/core/wait/wait_loop.hpp"
#include "recognition/win32/kept_capture.hpp"

namespace tamblin {

// A rectangle of the screen, or of a window's client area (KeptCapture's terms).
struct WaitRegion {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  HWND window = nullptr;
};

// A cancel that another thread sets: the waits sleep on its event, so a cancel ends one at once,
// not after the interval. Once set it stays set; any number of waits may share it.
class WaitCancel {
 public:
  WaitCancel();  // std::bad_alloc when the system makes no event
  ~WaitCancel() { CloseHandle(event_); }
  WaitCancel(const WaitCancel&) = delete;
  WaitCancel& operator=(const WaitCancel&) = delete;
  void cancel() noexcept { SetEvent(event_); }
  bool cancelled() const noexcept { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }
  HANDLE event() const noexcept { return event_; }

 private:
  HANDLE event_;  // a manual-reset event
};

// The pause between ticks: QueryPerformanceCounter's clock, and a sleep on the cancel's event.
class WaitPause final : public wait::Pause {
 public:
  explicit WaitPause(const WaitCancel* cancel);
  wait::Millis now() override;
  bool sleepUntil(wait::Millis until) override;

 private:
  const WaitCancel* cancel_;
  LARGE_INTEGER frequency_;
};

// Every wait checks its arguments first and throws std::invalid_argument for ones it cannot wait
// with (an interval below 1 ms, a share out of range, a needle that is no image); a failed capture
// or a window gone ends it with CaptureError; memory the system refuses is std::bad_alloc.

// Until one of the needles is seen (gone: until none is): the first in the order given, and where.
// On a timeout of a wait for gone, the needle still seen at the last tick.
struct NeedleWait {
  wait::Outcome outcome;
  std::optional<wait::Sighting> sighting;
};
NeedleWait waitForNeedles(std::span<const wait::Needle> needles, bool gone, const WaitRegion& region,
                          const wait::Timing& timing, const WaitCancel* cancel = nullptr);

// Until the region differs from its first picture by the rule; with settle, then until it has not
// changed for that long as well (an animation that began has ended).
wait::Outcome waitForChange(const WaitRegion& region, const wait::ChangeRule& rule, std::optional<wait::Millis> settle,
                            const wait::Timing& timing, const WaitCancel* cancel = nullptr);

// Until the region has not changed for `settle` ms, counted from the first tick.
wait::Outcome waitForSettled(const WaitRegion& region, const wait::ChangeRule& rule, wait::Millis settle,
                             const wait::Timing& timing, const WaitCancel* cancel = nullptr);

}  // namespace tamblin
