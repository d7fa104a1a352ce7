// The ticker: timer identifiers, the point of a tick, and what one tick draws from the controls.
#include <gtest/gtest.h>
#include <windows.h>

#include "../text_drawing/import_spy.hpp"
#include "../text_drawing/pixels.hpp"
#include "app/colour_chooser.hpp"
#include "app_support.hpp"

namespace tamblin {
namespace {

using test::Call;
using test::MainWindowTest;
using test::runLoopFor;
using test::PlatformSpy;

// The face name the tick's font must carry, compared byte for byte with the face name in the last
// font the spy recorded.
constexpr char kSimSun[] = "\xCB\xCE\xCC\xE5";  // 宋体

// The screens this test is registered on; any other screen (a native Windows run) by halving.
app::CrosshairPoint expectedCentre() {
  // Each known screen size paired with the centre the tick must draw at; the fallback below must
  // give the same numbers for these sizes.
  struct Case {
    int width, height;
    app::CrosshairPoint centre;
  } const cases[] = {{1920, 1080, {960, 540}}, {1366, 768, {683, 384}}, {1365, 768, {682, 384}}};
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  for (const Case& c : cases) {
    if (c.width == width && c.height == height) return c.centre;
  }
  // Integer division truncates toward zero, so an odd width loses its half pixel: 1365 gives 682.
  return {width / 2, height / 2};
}

// The odd and negative cases pin the rounding: -3 / 2 must give -1 (toward zero), not -2 (toward
// minus infinity).
TEST(CrosshairPoint, HalvesTheScreenTruncatingTowardZero) {
  struct Case {
    int width, height;
    app::CrosshairPoint point;
  } const cases[] = {{1920, 1080, {960, 540}}, {1366, 768, {683, 384}}, {1365, 767, {682, 383}},
                     {1, 1, {0, 0}},          {0, 0, {0, 0}},          {-3, -5, {-1, -2}}};
  for (const Case& c : cases) EXPECT_EQ(app::crosshairPoint(c.width, c.height), c.point) << c.width << "x" << c.height;
}

TEST(StartTimer, CountsIdentifiersFrom1001) {
  // A message-only window, so the timers have a window to belong to without anything appearing on
  // the screen.
  HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // nextTimerId returns a reference to the shared counter; resetting it makes the identifiers
  // below predictable and must precede the calls.
  app::nextTimerId() = 0;
  // A timer of a window keeps the identifier it is given, which shows what was passed.
  EXPECT_EQ(app::startTimer(window, 60000, nullptr), 1001u);
  EXPECT_EQ(app::startTimer(window, 60000, nullptr), 1002u);
  // The counter holds the identifier last handed out (1002 after two starts), not the next one.
  EXPECT_EQ(app::nextTimerId(), 1002);
  DestroyWindow(window);
}

// A TIMERPROC is __stdcall on i686, which a lambda does not convert to: a named callback.
int ticks = 0;
// Counts calls only; the test reads the count after the loop has run.
void CALLBACK countTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks; }

TEST(StartTimer, StartsAThreadTimerWhoseCallbackRunsFromTheLoop) {
  ticks = 0;
  // A null window makes a thread timer: the system picks its identifier and returns it, and the
  // loop's dispatch runs the callback.
  const UINT_PTR timer = app::startTimer(nullptr, 1, countTick);
  ASSERT_NE(timer, 0u);
  runLoopFor(nullptr, 200);
  // Stopped before the check so no further tick can run while the count is read.
  KillTimer(nullptr, timer);
  // Periods below 10 ms are raised to 10 ms: about 12 to 20 ticks in 200 ms.
  EXPECT_GE(ticks, 5);
}

// One control state and what a tick must then draw: prepare changes the controls first (null keeps
// the initial state), text is the bytes expected in TextOutA and colour the text colour expected.
struct TickCase {
  const char* name;
  void (*prepare)(const app::MainWindow&);
  std::string text;
  Colour colour;
};

// Lets the test runner print a case by its name instead of its raw bytes.
void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }

class TickTest : public MainWindowTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, DrawsTheListTextInTheChosenColourAtTheCentre) {
  const TickCase& c = GetParam();
  // Runs on the window the fixture made, before the spy starts, so the preparation's own calls are
  // not recorded.
  if (c.prepare != nullptr) c.prepare(main_);
  const app::CrosshairPoint centre = expectedCentre();
  std::vector<Call> calls;
  {
    // The spy records platform calls only while it is alive, so the tick and the copy of its calls
    // both happen inside this block.
    PlatformSpy spy;
    // Called directly with the arguments a timer would pass, so one tick runs without waiting for
    // the loop.
    app::onCrosshairTick(nullptr, WM_TIMER, 0, 0);
    calls = PlatformSpy::calls();
  }
  // A tick makes exactly 11 platform calls; the indices used below (0 for the screen DC, 4 for the
  // colour, 5 for the text) rely on this count and order.
  ASSERT_EQ(calls.size(), 11u) << ::testing::PrintToString(calls);
  // Argument 0 asks for the DC of the whole screen; the result is copied from the record, so any
  // handle matches.
  EXPECT_EQ(calls[0], (Call{"GetDC", {0}, calls[0].result})) << "the whole screen";
  EXPECT_EQ(PlatformSpy::lastFont().lfHeight, 20);
  EXPECT_STREQ(PlatformSpy::lastFont().lfFaceName, kSimSun);
  // The colour goes through std::uint32_t first so it is zero-extended like the recorded argument,
  // including for kTransparentColour.
  EXPECT_EQ(calls[4].args.at(1), static_cast<std::uintptr_t>(static_cast<std::uint32_t>(c.colour)));
  const std::uintptr_t dc = calls[0].result;
  // The text starts at the centre on the DC from call 0, and the count is the text's byte length,
  // so the emptied list gives 0.
  EXPECT_EQ(calls[5], (Call{"TextOutA",
                            {dc, static_cast<std::uintptr_t>(centre.x), static_cast<std::uintptr_t>(centre.y),
                             c.text.size()},
                            calls[5].result}));
  EXPECT_EQ(PlatformSpy::lastText(), c.text);
}

// Puts text straight into the glyph list's field without selecting an item.
void setListText(HWND list, const char* text) { SendMessageA(list, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

// Each case is named after its name field, so names must stay unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Controls, TickTest,
    ::testing::Values(
        TickCase{"Initial", nullptr, "\xA1\xD1", 255},
        TickCase{"PickedItem", [](const app::MainWindow& m) { SendMessageA(m.组合框1, CB_SETCURSEL, 5, 0); },
                 "\xA1\xF0", 255},
        TickCase{"TypedPlus", [](const app::MainWindow& m) { setListText(m.组合框1, "+"); }, "+", 255},
        TickCase{"TypedLonger", [](const app::MainWindow& m) { setListText(m.组合框1, "[ + ]"); }, "[ + ]", 255},
        TickCase{"Emptied", [](const app::MainWindow& m) { setListText(m.组合框1, ""); }, "", 255},
        TickCase{"Transparent",
                 [](const app::MainWindow& m) { app::setColourChooserColour(m.颜色选择器1, kTransparentColour); },
                 "\xA1\xD1", kTransparentColour},
        TickCase{"OtherColour", [](const app::MainWindow& m) { app::setColourChooserColour(m.颜色选择器1, 0x123456); },
                 "\xA1\xD1", 0x123456}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads real screen pixels: the tick draws straight onto the screen DC, not into the window.
TEST_F(MainWindowTest, TickPaintsRedJustBelowAndRightOfTheCentre) {
  // The window opens over the centre; move it out of the way so only the tick paints there.
  SetWindowPos(main_.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Lets the window repaint at its new place before the centre is whitened.
  runLoopFor(main_.window, 50);
  const app::CrosshairPoint centre = expectedCentre();
  // A 50 by 50 square from 10 pixels above and left of the centre, so stray pixels on any side
  // would be seen.
  const RECT area{centre.x - 10, centre.y - 10, centre.x + 40, centre.y + 40};
  HDC screen = GetDC(nullptr);
  // White first, so every red pixel found afterward comes from the tick.
  FillRect(screen, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SendMessageA(main_.组合框1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xA1\xF6"));  // ■
  app::onCrosshairTick(nullptr, WM_TIMER, 0, 0);
  const test::Pixels::Found drawn = test::Pixels(screen, area).find(RGB(255, 0, 0));
  ReleaseDC(nullptr, screen);
  // More than 50 red pixels shows a filled glyph was drawn, not a few stray dots.
  EXPECT_GT(drawn.count, 50);
  // The text is drawn with its top-left at the centre, so the red lies below and to the right,
  // within about the 20-pixel font height.
  EXPECT_GE(drawn.box.left, centre.x);
  EXPECT_GE(drawn.box.top, centre.y);
  EXPECT_LE(drawn.box.right, centre.x + 21);
  EXPECT_LE(drawn.box.bottom, centre.y + 21);
}

// Keeps only the recorded SetTimer calls, in their order.
std::vector<Call> timersStarted(const std::vector<Call>& calls) {
  std::vector<Call> started;
  for (const Call& call : calls) {
    if (call.name == "SetTimer") started.push_back(call);
  }
  return started;
}

TEST_F(MainWindowTest, EachClickStartsOneMoreOneMillisecondThreadTimer) {
  // Reset so the two clicks ask for identifiers 1001 and 1002.
  app::nextTimerId() = 0;
  std::vector<Call> started;
  {
    PlatformSpy spy;
    SendMessageA(main_.按钮1, BM_CLICK, 0, 0);
    SendMessageA(main_.按钮1, BM_CLICK, 0, 0);
    started = timersStarted(PlatformSpy::calls());
  }
  // The callback's address as an integer, to compare with the fourth recorded argument of
  // SetTimer.
  const auto tick = reinterpret_cast<std::uintptr_t>(&app::onCrosshairTick);
  ASSERT_EQ(started.size(), 2u);
  // Each click asks for a thread timer: null window, the next counter identifier, a 1 ms period
  // and the tick callback.
  EXPECT_EQ(started[0], (Call{"SetTimer", {0, 1001, 1, tick}, started[0].result}));
  EXPECT_EQ(started[1], (Call{"SetTimer", {0, 1002, 1, tick}, started[1].result}));
  EXPECT_NE(started[0].result, 0u);
  // A thread timer's real identifier is the one the system returns, different for each start even
  // though the requested ones differ too.
  EXPECT_NE(started[1].result, started[0].result);
  // Thread timers are killed by the returned identifier, not by the one asked for.
  for (const Call& timer : started) KillTimer(nullptr, timer.result);
}

TEST_F(MainWindowTest, AClickStartsTicksThatDraw) {
  std::size_t drawn = 0;
  std::vector<Call> started;
  {
    PlatformSpy spy;
    SendMessageA(main_.按钮1, BM_CLICK, 0, 0);
    // The loop dispatches the ticks while the spy is alive, so their TextOutA calls are recorded.
    runLoopFor(main_.window, 200);
    // A bool adds as 0 or 1, counting the TextOutA calls.
    for (const Call& call : PlatformSpy::calls()) drawn += call.name == "TextOutA";
    started = timersStarted(PlatformSpy::calls());
  }
  // Killed before the assertions so a failing ASSERT does not leave the timer running into later
  // tests.
  for (const Call& timer : started) KillTimer(nullptr, timer.result);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_GE(drawn, 5u);
}

}  // namespace
}  // namespace tamblin
