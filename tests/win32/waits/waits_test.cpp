// The waits of the Win32 layer against a window of this process that plays a script: each change
// seen within one interval of the moment the window showed it (on this program's clock), several
// needles answered by the first that appeared, timeouts in time, a window destroyed under a wait,
// a cancel, a capture that follows its window, and the CPU time of a long wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "recognition/win32/wait_win32.hpp"
#include "tests/win32/waits/stage.hpp"

namespace {

using namespace wait_test;
using tamblin::CaptureError;
using tamblin::ImagePoint;
using tamblin::WaitCancel;
using tamblin::WaitRegion;
using tamblin::wait::ChangeRule;
using tamblin::wait::Needle;
using tamblin::wait::Outcome;
using tamblin::wait::Sighting;
using tamblin::wait::Timing;

// "Within one interval" with room for a loaded machine, yet short of two intervals.
constexpr int kInterval = 400;
constexpr int kSlack = 350;

const tamblin::ByteArray kNeedleA = needlePicture(16, 10, 1);
const tamblin::ByteArray kNeedleB = needlePicture(12, 8, 2);

WaitRegion clientOf(const Stage& stage) { return {0, 0, 0, 0, stage.window()}; }

// Checks that what the stage showed in step `step` was answered within one interval of it, and
// not before it began.
void seenInTime(Stage& stage, std::size_t step, Clock::time_point answered, int interval = kInterval) {
  const double late = msBetween(stage.shown(step), answered);
  EXPECT_GE(msBetween(stage.begun(step), answered), 0) << "answered before step " << step << " was drawn";
  EXPECT_LE(late, interval + kSlack) << "step " << step << " answered " << late << " ms after it was shown";
  std::printf("step %zu answered %.0f ms after it was shown (interval %d ms)\n", step, late, interval);
}

TEST(Waits, ANeedleSeenWithinAnIntervalOfAppearingAndOfGoing) {
  Stage stage(200, 150, 320, 200);
  stage.play({{300, [](Stage& s) { s.show(Look{{{&kNeedleA, 50, 40}}}); }},
              {1500, [](Stage& s) { s.show(Look{}); }}});
  const std::vector<Needle> needles{Needle::ofWholeImage(kNeedleB), Needle::ofImage(kNeedleA)};
  const auto appeared = tamblin::waitForNeedles(needles, false, clientOf(stage), {10000, kInterval});
  const Clock::time_point answered = Clock::now();
  ASSERT_EQ(appeared.outcome, Outcome::Happened);
  // The needle's bottom-left pixel, counted from 1 in the client area's picture.
  EXPECT_EQ(appeared.sighting, (Sighting{1, ImagePoint{51, 50}}));
  seenInTime(stage, 0, answered);

  const auto gone = tamblin::waitForNeedles(needles, true, clientOf(stage), {10000, kInterval});
  seenInTime(stage, 1, Clock::now());
  EXPECT_EQ(gone.outcome, Outcome::Happened);
  EXPECT_FALSE(gone.sighting);
}

TEST(Waits, SeveralNeedlesAnswerTheFirstThatAppeared) {
  Stage stage(200, 150, 320, 200);
  // A first, B later: the wait for B or A answers A, though B comes first in the order given.
  stage.play({{300, [](Stage& s) { s.show(Look{{{&kNeedleA, 200, 100}}}); }},
              {1200, [](Stage& s) { s.show(Look{{{&kNeedleA, 200, 100}, {&kNeedleB, 20, 20}}}); }}});
  const std::vector<Needle> needles{Needle::ofImage(kNeedleB), Needle::ofWholeImage(kNeedleA, 8),
                                    Needle::ofColour(0x00FF00FF)};
  const auto first = tamblin::waitForNeedles(needles, false, clientOf(stage), {10000, kInterval});
  seenInTime(stage, 0, Clock::now());
  EXPECT_EQ(first.sighting, (Sighting{1, ImagePoint{201, 110}}));
  stage.finish();
  // Both on the screen: the order given decides.
  const auto both = tamblin::waitForNeedles(needles, false, clientOf(stage), {10000, kInterval});
  EXPECT_EQ(both.sighting, (Sighting{0, ImagePoint{21, 28}}));

  // A colour, among images that never show.
  Stage coloured(200, 150, 320, 200);
  coloured.play({{300, [](Stage& s) {
                   Look look;
                   look.block = RECT{30, 60, 34, 64};
                   look.blockColour = RGB(0xFF, 0x00, 0xFF);
                   s.show(look);
                 }}});
  const auto colour = tamblin::waitForNeedles(needles, false, clientOf(coloured), {10000, kInterval});
  seenInTime(coloured, 0, Clock::now());
  EXPECT_EQ(colour.sighting, (Sighting{2, ImagePoint{31, 64}}));  // the block's bottom row comes first
}

// An animation: the block's colour changes every 40 ms from `from` for `frames` frames.
std::vector<Stage::Step> animation(int from, int frames) {
  std::vector<Stage::Step> steps;
  for (int i = 0; i < frames; ++i) {
    steps.push_back({from + 40 * i, [i](Stage& s) {
                       Look look;
                       look.block = RECT{100, 50, 160, 90};
                       look.blockColour = RGB(40 + 9 * i, 200 - 7 * i, 30 + 5 * i);
                       s.show(look);
                     }});
  }
  return steps;
}

TEST(Waits, AChangeAndTheEndOfAnAnimation) {
  Stage stage(200, 150, 320, 200);
  constexpr int kFrames = 20;  // 300 ms to 1060 ms
  stage.play(animation(300, kFrames));
  const Outcome changed = tamblin::waitForChange(clientOf(stage), {}, std::nullopt, {10000, kInterval});
  EXPECT_EQ(changed, Outcome::Happened);
  seenInTime(stage, 0, Clock::now());

  constexpr int kSettle = 600;
  const Outcome settled = tamblin::waitForSettled(clientOf(stage), {}, kSettle, {10000, kInterval});
  const Clock::time_point answered = Clock::now();
  EXPECT_EQ(settled, Outcome::Happened);
  // Never before the last frame has stood still for the settle time; then within an interval.
  EXPECT_GE(msBetween(stage.begun(kFrames - 1), answered), kSettle);
  EXPECT_LE(msBetween(stage.shown(kFrames - 1), answered), kSettle + kInterval + kSlack);
  std::printf("settled %.0f ms after the last frame (settle %d ms)\n", msBetween(stage.shown(kFrames - 1), answered),
              kSettle);

  // The change and then its end, in one wait (recognise wait-change --settle).
  Stage again(200, 150, 320, 200);
  again.play(animation(300, kFrames));
  EXPECT_EQ(tamblin::waitForChange(clientOf(again), {}, kSettle, {10000, kInterval}), Outcome::Happened);
  EXPECT_GE(msBetween(again.begun(kFrames - 1), Clock::now()), kSettle);
  EXPECT_LE(msBetween(again.shown(kFrames - 1), Clock::now()), kSettle + kInterval + kSlack);
}

TEST(Waits, TimeoutsEndInTime) {
  Stage stage(200, 150, 320, 200);
  struct Case {
    const char* what;
    int timeout, interval;
  };
  for (const Case c : {Case{"a second at 300 ms", 1000, 300}, Case{"one look", 0, 300},
                       Case{"shorter than an interval", 500, 2000}}) {
    SCOPED_TRACE(c.what);
    const Clock::time_point start = Clock::now();
    const auto needle = tamblin::waitForNeedles(std::vector{Needle::ofImage(kNeedleA)}, false, clientOf(stage),
                                                {c.timeout, c.interval});
    const double needleTook = msBetween(start, Clock::now());
    EXPECT_EQ(needle.outcome, Outcome::TimedOut);
    EXPECT_FALSE(needle.sighting);
    const Clock::time_point changeStart = Clock::now();
    EXPECT_EQ(tamblin::waitForChange(clientOf(stage), {}, std::nullopt, {c.timeout, c.interval}), Outcome::TimedOut);
    const double changeTook = msBetween(changeStart, Clock::now());
    for (const double took : {needleTook, changeTook}) {
      EXPECT_GE(took, c.timeout);
      EXPECT_LE(took, c.timeout + kSlack) << "the deadline has a tick of its own";
    }
  }
  // A wait for gone that times out names the needle still there.
  stage.play({{0, [](Stage& s) { s.show(Look{{{&kNeedleA, 7, 9}}}); }}});
  stage.finish();
  const auto still = tamblin::waitForNeedles(std::vector{Needle::ofImage(kNeedleA)}, true, clientOf(stage), {300, 100});
  EXPECT_EQ(still.outcome, Outcome::TimedOut);
  EXPECT_EQ(still.sighting, (Sighting{0, ImagePoint{8, 19}}));
}

TEST(Waits, AWindowDestroyedDuringTheWaitEndsItWithAnError) {
  Stage stage(200, 150, 320, 200);
  stage.play({{400, [](Stage& s) { s.destroy(); }}});
  const Clock::time_point start = Clock::now();
  EXPECT_THROW(tamblin::waitForNeedles(std::vector{Needle::ofImage(kNeedleA)}, false, clientOf(stage),
                                       {20000, kInterval}),
               CaptureError);
  EXPECT_LE(msBetween(start, Clock::now()), 400 + kInterval + kSlack) << "not a hang until the timeout";
  try {
    tamblin::waitForChange(clientOf(stage), {}, std::nullopt, {20000, kInterval});
    ADD_FAILURE() << "a wait on a window that is gone began";
  } catch (const CaptureError& error) {
    EXPECT_NE(std::string(error.what()).find("is gone"), std::string::npos) << error.what();
  }
}

TEST(Waits, ACancelEndsTheWaitAtOnce) {
  Stage stage(200, 150, 320, 200);
  WaitCancel cancel;
  const Clock::time_point start = Clock::now();
  std::thread canceller([&] {
    std::this_thread::sleep_for(Ms(500));
    cancel.cancel();
  });
  const auto cancelled = tamblin::waitForNeedles(std::vector{Needle::ofImage(kNeedleA)}, false, clientOf(stage),
                                                 {60000, 5000}, &cancel);
  const double took = msBetween(start, Clock::now());
  canceller.join();
  EXPECT_EQ(cancelled.outcome, Outcome::Cancelled);
  EXPECT_GE(took, 450);
  EXPECT_LE(took, 500 + kSlack) << "the cancel woke the sleep; the interval was 5000 ms";
  // Set before the wait: no wait at all.
  EXPECT_EQ(tamblin::waitForSettled(clientOf(stage), {}, 100, {60000, 100}, &cancel), Outcome::Cancelled);
}

TEST(Waits, TheCaptureFollowsItsWindowAndItsSize) {
  Stage stage(200, 150, 320, 200);
  stage.play({{300, [](Stage& s) { s.moveTo(900, 600); }},
              {600, [](Stage& s) { s.resize(500, 300); }},
              // Only inside the grown client area, which the region (to its edges) takes in.
              {900, [](Stage& s) { s.show(Look{{{&kNeedleA, 420, 260}}}); }}});
  const auto seen =
      tamblin::waitForNeedles(std::vector{Needle::ofWholeImage(kNeedleA)}, false, clientOf(stage), {10000, kInterval});
  seenInTime(stage, 2, Clock::now());
  EXPECT_EQ(seen.sighting, (Sighting{0, ImagePoint{421, 270}}));
  // The screen there, in screen terms.
  const auto onScreen = tamblin::waitForNeedles(std::vector{Needle::ofWholeImage(kNeedleA)}, false,
                                                WaitRegion{1200, 800, 300, 200}, {0, kInterval});
  EXPECT_EQ(onScreen.sighting, (Sighting{0, ImagePoint{121, 70}}));
}

TEST(Waits, ArgumentsNoWaitCanUse) {
  Stage stage(200, 150, 320, 200);
  const std::vector<Needle> none;
  EXPECT_THROW(tamblin::waitForNeedles(none, false, clientOf(stage), {1000, 100}), std::invalid_argument);
  EXPECT_THROW(tamblin::waitForNeedles(std::vector{Needle::ofImage({})}, false, clientOf(stage), {1000, 100}),
               std::invalid_argument);
  EXPECT_THROW(tamblin::waitForChange(clientOf(stage), {0, 1.5}, std::nullopt, {1000, 100}), std::invalid_argument);
  EXPECT_THROW(tamblin::waitForSettled(clientOf(stage), {}, 100, {1000, 0}), std::invalid_argument);
  EXPECT_THROW(tamblin::waitForChange(WaitRegion{0, 0, -5, 10}, {}, std::nullopt, {1000, 100}), CaptureError);
}

TEST(Waits, CpuTimeWhileWaiting) {
  Stage stage(200, 150, 320, 200);
  const auto cpu = [] {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto value = [](const FILETIME& t) {
      return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0;  // ms
    };
    return value(kernel) + value(user);
  };
  const double cpuBefore = cpu();
  const Clock::time_point start = Clock::now();
  const auto waited =
      tamblin::waitForNeedles(std::vector{Needle::ofImage(kNeedleA), Needle::ofColour(0x00FF00FF)}, false,
                              clientOf(stage), {5000, 100});
  const double wall = msBetween(start, Clock::now());
  const double used = cpu() - cpuBefore;
  EXPECT_EQ(waited.outcome, Outcome::TimedOut);
  std::printf("CPU time while waiting %.0f ms at a 100 ms interval (a 320x200 region): %.0f ms, %.1f%% of a core\n",
              wall, used, 100 * used / wall);
  EXPECT_LT(used, 0.2 * wall) << "a wait sleeps between its ticks";
}

}  // namespace
