// The wait loop on a clock the test drives: when ticks begin, when the time is up, what a cancel
// and a tick that overruns do.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "recognition/core/wait/wait_loop.hpp"

namespace tamblin::wait {
namespace {

// Time moves only when the loop sleeps or a tick takes its time; a cancel may come at a moment.
class TestPause final : public Pause {
 public:
  Millis now() override { return now_; }
  bool sleepUntil(Millis until) override {
    sleeps.push_back(until);
    if (cancelAt && *cancelAt <= std::max(until, now_)) {
      now_ = std::max(now_, *cancelAt);
      return false;
    }
    now_ = std::max(now_, until);
    return true;
  }
  void spend(Millis ms) { now_ += ms; }

  Millis now_ = 1000;  // not 0: nothing may take the clock's zero for the start
  std::optional<Millis> cancelAt;
  std::vector<Millis> sleeps;
};

struct Outcomes {
  Outcome outcome;
  std::vector<Millis> ticks;  // when each began, from the start
  Millis ended;               // from the start
};

// Ticks that each take `cost` ms and see it happen from `happensAt` on (ms from the start).
Outcomes runWith(TestPause& pause, Timing timing, Millis cost, std::optional<Millis> happensAt,
            std::optional<Millis> due = std::nullopt) {
  const Millis start = pause.now();
  Outcomes run{};
  run.outcome = tamblin::wait::run(pause, timing, [&](Millis began) {
    run.ticks.push_back(began - start);
    pause.spend(cost);
    Verdict verdict;
    verdict.happened = happensAt && began - start >= *happensAt;
    if (due) verdict.due = start + *due;
    return verdict;
  });
  run.ended = pause.now() - start;
  return run;
}

TEST(WaitLoop, TicksAtEachIntervalFromTheBeginningOfTheOneBefore) {
  struct Case {
    const char* what;
    Timing timing;
    Millis cost;
    std::optional<Millis> happensAt;
    Outcome outcome;
    std::vector<Millis> ticks;
    Millis ended;
  };
  const Case cases[] = {
      {"seen at once", {5000, 100}, 30, 0, Outcome::Happened, {0}, 30},
      {"seen at the third tick", {5000, 100}, 30, 150, Outcome::Happened, {0, 100, 200}, 230},
      // The deadline gets a tick of its own: what happens by then is seen, and the answer comes
      // one capture after it, not an interval late.
      {"time up between ticks", {250, 100}, 30, std::nullopt, Outcome::TimedOut, {0, 100, 200, 250}, 280},
      {"seen at the deadline", {250, 100}, 30, 250, Outcome::Happened, {0, 100, 200, 250}, 280},
      {"time up on a tick", {200, 100}, 30, std::nullopt, Outcome::TimedOut, {0, 100, 200}, 230},
      {"timeout 0: one look", {0, 100}, 30, std::nullopt, Outcome::TimedOut, {0}, 30},
      // A capture slower than the interval: the next follows at once, and no burst catches up.
      {"ticks that overrun", {500, 100}, 150, std::nullopt, Outcome::TimedOut, {0, 150, 300, 450, 600}, 750},
      {"no limit", {-1, 1000}, 10, 100000, Outcome::Happened, {}, 100010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPause pause;
    const Outcomes run = runWith(pause, c.timing, c.cost, c.happensAt);
    EXPECT_EQ(run.outcome, c.outcome);
    if (!c.ticks.empty()) {
      EXPECT_EQ(run.ticks, c.ticks);
    }
    EXPECT_EQ(run.ended, c.ended);
  }
}

TEST(WaitLoop, AMomentDueGetsATickOfItsOwn) {
  TestPause pause;
  const Outcomes run = runWith(pause, {1000, 100}, 10, 130, 130);
  EXPECT_EQ(run.outcome, Outcome::Happened);
  EXPECT_EQ(run.ticks, (std::vector<Millis>{0, 100, 130}));
}

TEST(WaitLoop, ACancelEndsTheSleepAtOnce) {
  TestPause pause;
  const Millis start = pause.now();
  pause.cancelAt = start + 150;
  const Outcomes run = runWith(pause, {10000, 1000}, 10, std::nullopt);
  EXPECT_EQ(run.outcome, Outcome::Cancelled);
  EXPECT_EQ(run.ticks, std::vector<Millis>{0});
  EXPECT_EQ(run.ended, 150);  // not at the next tick, 1000
}

TEST(WaitLoop, CancelledBeforeItBeginsItCapturesNothing) {
  TestPause pause;
  pause.cancelAt = pause.now();
  const Outcomes run = runWith(pause, {10000, 100}, 10, 0);
  EXPECT_EQ(run.outcome, Outcome::Cancelled);
  EXPECT_TRUE(run.ticks.empty());
}

TEST(WaitLoop, ATickThatThrowsEndsTheWaitWithItsError) {
  TestPause pause;
  int ticks = 0;
  EXPECT_THROW(run(pause, {10000, 100},
                   [&](Millis) -> Verdict {
                     if (++ticks == 3) throw std::runtime_error("the window is gone");
                     return {};
                   }),
               std::runtime_error);
  EXPECT_EQ(ticks, 3);
}

TEST(WaitLoop, TimingsTheDoorsRefuse) {
  EXPECT_EQ(timingProblem({1000, 1}), nullptr);
  EXPECT_EQ(timingProblem({-1, 50}), nullptr);
  EXPECT_NE(timingProblem({1000, 0}), nullptr);
  EXPECT_NE(timingProblem({1000, -5}), nullptr);
}

}  // namespace
}  // namespace tamblin::wait
