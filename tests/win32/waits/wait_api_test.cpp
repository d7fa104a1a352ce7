// The waits through the DLL's C interface: the return values that tell found, timed out,
// cancelled and failed apart, the answers written out, the objects handed out and refused.
#include <gtest/gtest.h>
#include <tamblin/recognition.h>

#include <string>
#include <thread>

#include "tests/win32/waits/stage.hpp"

namespace {

using namespace wait_test;

// How often the waits look, in ms; a find must come within one interval plus kSlack of the step
// being shown.
constexpr int kInterval = 300;
constexpr int kSlack = 350;

const tamblin::ByteArray kNeedleA = needlePicture(16, 10, 1);
const tamblin::ByteArray kNeedleB = needlePicture(12, 8, 2);

// A list of needles that frees itself.
struct Needles {
  // Owns one list from tamblin_needles_new for the test's scope; whether it is null is checked by
  // the test, not here.
  Needles() : list(tamblin_needles_new()) {}
  ~Needles() { tamblin_needles_free(list); }
  void* list;
};

std::string lastError() { return tamblin_last_error(); }

TEST(WaitApi, FoundTimedOutAndGone) {
  Stage stage(200, 150, 320, 200);
  Needles needles;
  ASSERT_NE(needles.list, nullptr);
  // Each add returns the needle's index in the list, counted from 0: the colour is 0, B is 1, A is
  // 2.
  EXPECT_EQ(tamblin_needles_add_colour(needles.list, 0x00FF00FF, 0), 0);
  EXPECT_EQ(tamblin_needles_add_image(needles.list, kNeedleB.data(), kNeedleB.size(), 0, 0, 0, 0), 1);
  EXPECT_EQ(tamblin_needles_add_image(needles.list, kNeedleA.data(), kNeedleA.size(), 4, 1, 0x00FFFFFF, 1), 2);

  // Set to 7 so the checks below see that a timeout overwrites each answer with -1.
  int32_t index = 7, x = 7, y = 7;
  // Nothing yet: a timeout.
  EXPECT_EQ(tamblin_wait_needles(needles.list, 0, 0, 0, 0, 0, stage.window(), 400, 100, nullptr, &index, &x, &y),
            TAMBLIN_NOT_FOUND);
  // A timeout is no failure: it leaves the error code at none.
  EXPECT_EQ(tamblin_last_error_code(), TAMBLIN_ERROR_NONE);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);

  // A appears at 300 ms and goes at 1200 ms, so the first wait finds it and the second sees it
  // leave.
  stage.play({{300, [](Stage& s) { s.show(Look{{{&kNeedleA, 60, 30}}}); }},
              {1200, [](Stage& s) { s.show(Look{}); }}});
  EXPECT_EQ(tamblin_wait_needles(needles.list, 0, 0, 0, 0, 0, stage.window(), 10000, kInterval, nullptr, &index, &x,
                                 &y),
            TAMBLIN_FOUND);
  EXPECT_LE(msBetween(stage.shown(0), Clock::now()), kInterval + kSlack);
  // A is 16 x 10 at client (60, 30); the answer is its bottom-left pixel counted from 1: x = 60 +
  // 1, y = 30 + 10.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(x, 61);
  EXPECT_EQ(y, 40);
  // Gone, the answers left out.
  EXPECT_EQ(tamblin_wait_needles(needles.list, 1, 0, 0, 0, 0, stage.window(), 10000, kInterval, nullptr, nullptr,
                                 nullptr, nullptr),
            TAMBLIN_FOUND);
  // Null answer pointers are allowed; the gone wait returns within an interval plus slack of the
  // second step.
  EXPECT_LE(msBetween(stage.shown(1), Clock::now()), kInterval + kSlack);

  // In screen terms: the stage's client area is at (200, 150).
  Stage shown(200, 150, 320, 200, Look{{{&kNeedleB, 5, 6}}});
  // The constructor returns only after the window has settled, so a timeout of 0 finds B at once;
  // answers count from the region's corner: B is 12 x 8 at (5, 6), giving 6 and 6 + 8.
  EXPECT_EQ(tamblin_wait_needles(needles.list, 0, 200, 150, 320, 200, nullptr, 0, 100, nullptr, &index, &x, &y),
            TAMBLIN_FOUND);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 14);
}

TEST(WaitApi, ChangeAndSettled) {
  Stage stage(200, 150, 320, 200);
  // A still window shows no change within 300 ms, and counts as settled after its first 200.
  EXPECT_EQ(tamblin_wait_change(0, 0, 0, 0, stage.window(), 0, 0.0, -1, 300, 100, nullptr), TAMBLIN_NOT_FOUND);
  EXPECT_EQ(tamblin_wait_settled(0, 0, 0, 0, stage.window(), 0, 0.0, 200, 5000, 100, nullptr), TAMBLIN_FOUND);
  // A block of 10 x 10 of the 320 x 200 pixels: more than 0.001 of them, not more than 0.002.
  Look look;
  look.block = RECT{10, 10, 20, 20};
  look.blockColour = RGB(200, 0, 0);
  // The red block covers 100 of 64000 pixels, a share of 0.0015625.
  stage.play({{200, [look](Stage& s) { s.show(look); }}});
  EXPECT_EQ(tamblin_wait_change(0, 0, 0, 0, stage.window(), 0, 0.002, -1, 1000, 100, nullptr), TAMBLIN_NOT_FOUND);
  look.blockColour = RGB(0, 200, 0);
  // A second play replaces the first; red to green changes the same 100 pixels, which clears a
  // share of 0.001.
  stage.play({{200, [look](Stage& s) { s.show(look); }}});
  EXPECT_EQ(tamblin_wait_change(0, 0, 0, 0, stage.window(), 0, 0.001, 400, 10000, 100, nullptr), TAMBLIN_FOUND);
  // begun(0) is no later than the change appearing, so a 400 ms settle ends at least 400 ms after
  // it.
  EXPECT_GE(msBetween(stage.begun(0), Clock::now()), 400) << "then settled for 400 ms";
}

TEST(WaitApi, ACancelFromAnotherThread) {
  Stage stage(200, 150, 320, 200);
  Needles needles;
  tamblin_needles_add_colour(needles.list, 0x00FF00FF, 0);
  void* cancel = tamblin_wait_cancel_new();
  ASSERT_NE(cancel, nullptr);
  const Clock::time_point start = Clock::now();
  // Cancels from another thread after 400 ms, while the wait below has no timeout (-1).
  std::thread canceller([cancel] {
    std::this_thread::sleep_for(Ms(400));
    tamblin_wait_cancel(cancel);
  });
  EXPECT_EQ(tamblin_wait_needles(needles.list, 0, 0, 0, 0, 0, stage.window(), -1, 10000, cancel, nullptr, nullptr,
                                 nullptr),
            TAMBLIN_WAIT_CANCELLED);
  canceller.join();
  // With a 10 s interval, returning near 400 ms shows the cancel ends the pause between looks.
  EXPECT_LE(msBetween(start, Clock::now()), 400 + kSlack);
  // The cancel stays in effect: a fresh wait with it returns cancelled though it has no timeout.
  EXPECT_EQ(tamblin_wait_change(0, 0, 0, 0, stage.window(), 0, 0.0, -1, -1, 100, cancel), TAMBLIN_WAIT_CANCELLED);
  tamblin_wait_cancel_free(cancel);
  // Null cancel objects are accepted by both calls.
  tamblin_wait_cancel(nullptr);
  tamblin_wait_cancel_free(nullptr);
}

TEST(WaitApi, FailuresToldApart) {
  Needles needles;
  tamblin_needles_add_colour(needles.list, 0x00FF00FF, 0);
  int32_t index = 7;
  {
    Stage stage(200, 150, 320, 200);
    // The window is destroyed at 300 ms during a 20 s wait; the failure is a capture error and
    // still resets the index to -1.
    stage.play({{300, [](Stage& s) { s.destroy(); }}});
    EXPECT_EQ(tamblin_wait_needles(needles.list, 0, 0, 0, 0, 0, stage.window(), 20000, kInterval, nullptr, &index,
                                   nullptr, nullptr),
              TAMBLIN_FAILED);
    EXPECT_EQ(tamblin_last_error_code(), TAMBLIN_ERROR_CAPTURE);
    EXPECT_NE(lastError().find("is gone"), std::string::npos) << lastError();
    EXPECT_EQ(index, -1);
  }
  // The calls run in order as the array is built, so the code checked after the loop is that of
  // the last, no list to add to.
  const struct {
    const char* what;
    int32_t status;
  } arguments[] = {
      {"interval 0", tamblin_wait_needles(needles.list, 0, 0, 0, 10, 10, nullptr, 100, 0, nullptr, nullptr, nullptr,
                                          nullptr)},
      {"no list", tamblin_wait_needles(nullptr, 0, 0, 0, 10, 10, nullptr, 100, 10, nullptr, nullptr, nullptr, nullptr)},
      {"a cancel for a list", tamblin_wait_needles(tamblin_wait_cancel_new(), 0, 0, 0, 10, 10, nullptr, 100, 10,
                                                   nullptr, nullptr, nullptr, nullptr)},
      {"a share of 1", tamblin_wait_change(0, 0, 10, 10, nullptr, 0, 1.0, -1, 100, 10, nullptr)},
      {"a negative settle", tamblin_wait_settled(0, 0, 10, 10, nullptr, 0, 0.0, -1, 100, 10, nullptr)},
      {"no image", tamblin_needles_add_image(needles.list, kNeedleA.data(), 58, 0, 0, 0, 0)},
      {"NULL with a size", tamblin_needles_add_image(needles.list, nullptr, 100, 0, 0, 0, 0)},
      {"no list to add to", tamblin_needles_add_colour(nullptr, 0, 0)},
  };
  for (const auto& a : arguments) {
    EXPECT_EQ(a.status, TAMBLIN_FAILED) << a.what;
  }
  // Each call keeps its own reason; the last one's:
  EXPECT_EQ(tamblin_last_error_code(), TAMBLIN_ERROR_ARGUMENT);
  // An empty list is refused as an argument error.
  Needles empty;
  EXPECT_EQ(tamblin_wait_needles(empty.list, 0, 0, 0, 10, 10, nullptr, 100, 10, nullptr, nullptr, nullptr, nullptr),
            TAMBLIN_FAILED);
  EXPECT_EQ(tamblin_last_error_code(), TAMBLIN_ERROR_ARGUMENT);
  // A negative width fails as a capture error, not an argument error.
  EXPECT_EQ(tamblin_wait_change(0, 0, -5, 10, nullptr, 0, 0.0, -1, 100, 10, nullptr), TAMBLIN_FAILED)
      << "an empty region";
  EXPECT_EQ(tamblin_last_error_code(), TAMBLIN_ERROR_CAPTURE);
}

}  // namespace
