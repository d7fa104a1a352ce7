#pragma once
// The loop every wait runs: a tick at once (one capture and its verdict), then one every interval
// until the verdict comes, the time is up or the wait is cancelled. The clock and the sleep between
// ticks come from a Pause, so that the platform sleeps on its own objects and tests drive time.
#include <cstdint>
#include <optional>

namespace tamblin::wait {

// Milliseconds on a monotonic clock.
using Millis = std::int64_t;

struct Timing {
  Millis timeout = -1;  // below 0: no limit
  Millis interval = 100;
};

// What the doors check before they wait; the reason in one line, or nullptr when the timing is fine.
const char* timingProblem(const Timing& timing);

// The clock a wait reads and the sleep between its ticks, which a cancel cuts short.
class Pause {
 public:
  virtual ~Pause() = default;
  virtual Millis now() = 0;
  // Sleeps until `until` (not at all when it has passed); false when the wait is cancelled, before
  // or during the sleep.
  virtual bool sleepUntil(Millis until) = 0;
};

enum class Outcome { Happened, TimedOut, Cancelled };

// When each tick begins. Ticks follow the one before by an interval from its beginning, so the
// capture's own time does not stretch the period; one that overran is followed at once, never by
// a burst that catches up. A moment a verdict may come (a settle's end) gets a tick of its own, and
// so does the deadline: what happens by then is still seen.
class Schedule {
 public:
  Schedule(const Timing& timing, Millis start);
  // After a tick that began at `began` and saw nothing: when the next one begins, or nullopt when
  // the time is up (that tick began at the deadline or after it).
  std::optional<Millis> next(Millis began, Millis now, std::optional<Millis> due = std::nullopt) const;
  std::optional<Millis> deadline() const { return deadline_; }

 private:
  Millis interval_;
  std::optional<Millis> deadline_;
};

// A tick's verdict, and the moment it may come when that is sooner than the next interval.
struct Verdict {
  bool happened = false;
  std::optional<Millis> due;
};

// tick(began) -> Verdict, where began is the tick's moment on pause's clock. A tick that throws
// ends the wait with its exception.
template <typename Tick>
Outcome run(Pause& pause, const Timing& timing, Tick&& tick) {
  const Millis start = pause.now();
  const Schedule schedule(timing, start);
  // Cancelled before it began: not even one capture.
  if (!pause.sleepUntil(start)) return Outcome::Cancelled;
  while (true) {
    const Millis began = pause.now();
    const Verdict verdict = tick(began);
    if (verdict.happened) return Outcome::Happened;
    const std::optional<Millis> next = schedule.next(began, pause.now(), verdict.due);
    if (!next) return Outcome::TimedOut;
    if (!pause.sleepUntil(*next)) return Outcome::Cancelled;
  }
}

}  // namespace tamblin::wait
