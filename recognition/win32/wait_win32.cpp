/*
 * Implements the live-screen waits. Each wait checks its arguments before making its KeptCapture,
 * then hands wait::run a per-tick callback that captures the region and either searches the
 * needles or feeds the picture to change and settle watches, returning a verdict. WaitPause
 * supplies the run's clock and its sleep, and sleeps on the WaitCancel's manual-reset event when
 * there is one, so a cancel set from another thread ends the sleep at once.
 */
#include "recognition/win32/wait_win32.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace tamblin {

namespace {

void check(const char* problem) {
  if (problem != nullptr) throw std::invalid_argument(problem);
}

void checkNeedles(std::span<const wait::Needle> needles) {
  if (needles.empty()) throw std::invalid_argument("there is no needle to wait for");
  for (std::size_t i = 0; i < needles.size(); ++i) {
    if (const char* problem = wait::needleProblem(needles[i])) {
      throw std::invalid_argument("needle " + std::to_string(i) + ": " + problem);
    }
  }
}

}  // namespace

WaitCancel::WaitCancel() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // A failed CreateEventW is reported as refused memory, like the waits' other allocation
  // failures.
  if (event_ == nullptr) throw std::bad_alloc();
}

WaitPause::WaitPause(const WaitCancel* cancel) : cancel_(cancel) { QueryPerformanceFrequency(&frequency_); }

wait::Millis WaitPause::now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const std::int64_t f = frequency_.QuadPart;
  // Split into whole seconds and remainder so counter * 1000 cannot overflow 64 bits. With f =
  // 10,000,000 and counter = 25,000,000: 2 * 1000 + 5,000,000 * 1000 / 10,000,000 = 2500 ms.
  return counter.QuadPart / f * 1000 + counter.QuadPart % f * 1000 / f;
}

bool WaitPause::sleepUntil(wait::Millis until) {
  while (true) {
    const wait::Millis left = until - now();
    // A past deadline gives 0, which only polls the event, and a far one stops at INFINITE - 1 so
    // the sleep never becomes endless; the loop then sleeps again for what is left.
    const auto ms = static_cast<DWORD>(std::clamp<wait::Millis>(left, 0, INFINITE - 1));
    // On the cancel's event: a cancel wakes the sleep at once.
    if (cancel_ != nullptr) {
      if (WaitForSingleObject(cancel_->event(), ms) == WAIT_OBJECT_0) return false;
    } else if (ms > 0) {
      Sleep(ms);
    }
    // A sleep may end a little early; the time is made up before the tick.
    if (left <= 0) return true;
  }
}

NeedleWait waitForNeedles(std::span<const wait::Needle> needles, bool gone, const WaitRegion& region,
                          const wait::Timing& timing, const WaitCancel* cancel) {
  check(wait::timingProblem(timing));
  checkNeedles(needles);
  KeptCapture capture(region.x, region.y, region.width, region.height, region.window);
  std::optional<wait::NeedleSearches> searches;
  std::optional<wait::Sighting> seen;
  WaitPause pause(cancel);
  const wait::Outcome outcome = wait::run(pause, timing, [&](wait::Millis) {
    const ByteView picture = capture.capture();
    // Prepared once for the kept picture; again only when the region's size changed.
    if (capture.remade()) searches.emplace(needles, picture);
    seen = searches->first();
    return wait::Verdict{gone ? !seen : seen.has_value(), std::nullopt};
  });
  // The sighting is kept only when a wait for appearing happened, or when a wait for gone ran out
  // with a needle still seen.
  if (outcome == wait::Outcome::Happened && gone) seen.reset();
  if (outcome != wait::Outcome::Happened && !gone) seen.reset();
  return {outcome, seen};
}

wait::Outcome waitForChange(const WaitRegion& region, const wait::ChangeRule& rule, std::optional<wait::Millis> settle,
                            const wait::Timing& timing, const WaitCancel* cancel) {
  check(wait::timingProblem(timing));
  check(wait::changeRuleProblem(rule));
  if (settle && *settle < 0) throw std::invalid_argument("the settle time must not be negative");
  KeptCapture capture(region.x, region.y, region.width, region.height, region.window);
  wait::ChangeWatch change(rule);
  std::optional<wait::SettleWatch> settling;
  WaitPause pause(cancel);
  return wait::run(pause, timing, [&](wait::Millis began) {
    const ByteView picture = capture.capture();
    if (!settling) {
      // Before any change there is no due time to report, so the run keeps its own interval.
      if (!change.changed(picture)) return wait::Verdict{};
      if (!settle) return wait::Verdict{true, std::nullopt};
      // The quiet time counts from the picture that showed the change.
      settling.emplace(rule, *settle);
    }
    const bool settled = settling->settled(picture, began);
    return wait::Verdict{settled, settling->due()};
  });
}

wait::Outcome waitForSettled(const WaitRegion& region, const wait::ChangeRule& rule, wait::Millis settle,
                             const wait::Timing& timing, const WaitCancel* cancel) {
  check(wait::timingProblem(timing));
  check(wait::changeRuleProblem(rule));
  if (settle < 0) throw std::invalid_argument("the settle time must not be negative");
  KeptCapture capture(region.x, region.y, region.width, region.height, region.window);
  wait::SettleWatch settling(rule, settle);
  WaitPause pause(cancel);
  return wait::run(pause, timing, [&](wait::Millis began) {
    const bool settled = settling.settled(capture.capture(), began);
    return wait::Verdict{settled, settling.due()};
  });
}

}  // namespace tamblin
