#include "recognition/core/wait/wait_loop.hpp"

#include <algorithm>

namespace tamblin::wait {

const char* timingProblem(const Timing& timing) {
  // No interval means captures back to back: a core kept busy for as long as the wait lasts.
  if (timing.interval < 1) return "the interval must be at least 1 ms";
  return nullptr;
}

Schedule::Schedule(const Timing& timing, Millis start)
    : interval_(std::max<Millis>(timing.interval, 1)),
      deadline_(timing.timeout >= 0 ? std::optional<Millis>(start + timing.timeout) : std::nullopt) {}

std::optional<Millis> Schedule::next(Millis began, Millis now, std::optional<Millis> due) const {
  if (deadline_ && began >= *deadline_) return std::nullopt;
  Millis at = began + interval_;
  if (due) at = std::min(at, *due);
  if (deadline_) at = std::min(at, *deadline_);
  return std::max(at, now);
}

}  // namespace tamblin::wait
