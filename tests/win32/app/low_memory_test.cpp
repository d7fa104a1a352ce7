// The program's callbacks short of memory. A window procedure or timer callback runs inside the
// system's frames, which the 32-bit build's unwinder cannot pass: an exception leaving one ends
// the process there (the 64-bit build's is caught or carried on by the system). Each callback
// keeps its failures inside: a tick draws nothing, the colour chooser is not created.
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <string>

#include "../text_drawing/pixels.hpp"
#include "app/colour_chooser.hpp"
#include "app_support.hpp"
#include "tests/win32/support/refusing_allocator.hpp"

namespace tamblin {
namespace {

using test::MainWindowTest;
using test::runLoopFor;

using Refusing = test::RefuseAllocationsAbove;

int redPixelsAtTheCentre() {
  const app::CrosshairPoint centre =
      app::crosshairPoint(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const RECT area{centre.x - 10, centre.y - 10, centre.x + 40, centre.y + 40};
  HDC screen = GetDC(nullptr);
  const int red = test::Pixels(screen, area).find(RGB(255, 0, 0)).count;
  ReleaseDC(nullptr, screen);
  return red;
}

void whitenTheCentre() {
  const app::CrosshairPoint centre =
      app::crosshairPoint(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const RECT area{centre.x - 10, centre.y - 10, centre.x + 40, centre.y + 40};
  HDC screen = GetDC(nullptr);
  FillRect(screen, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(nullptr, screen);
}

TEST_F(MainWindowTest, TicksWithoutMemoryForTheTextDrawNothingAndTheProgramGoesOn) {
  SetWindowPos(main_.window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // A text the tick cannot copy while allocations above 1000 bytes fail.
  const std::string longText(3000, '+');
  SendMessageA(main_.组合框1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longText.c_str()));
  runLoopFor(main_.window, 50);
  whitenTheCentre();
  app::nextTimerId() = 0;
  {
    const Refusing refusing(1000);
    // A click starts the ticks; the loop dispatches them, as the program's does.
    SendMessageA(main_.按钮1, BM_CLICK, 0, 0);
    runLoopFor(main_.window, 200);
  }
  KillTimer(nullptr, 1001);
  EXPECT_TRUE(IsWindow(main_.window));
  EXPECT_EQ(redPixelsAtTheCentre(), 0) << "a tick drew without its text";
  // With memory back, a tick draws again.
  SendMessageA(main_.组合框1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xA1\xF6"));  // ■
  app::onCrosshairTick(nullptr, WM_TIMER, 0, 0);
  EXPECT_GT(redPixelsAtTheCentre(), 50);
}

TEST_F(MainWindowTest, AColourChooserWithoutMemoryIsNotCreated) {
  HWND chooser = nullptr;
  {
    const Refusing refusing(0);
    chooser = app::createColourChooser(main_.window, 999, 0, 0, 80, 20, 0x0000FF);
  }
  EXPECT_EQ(chooser, nullptr);
  // With memory back it is.
  chooser = app::createColourChooser(main_.window, 999, 0, 0, 80, 20, 0x0000FF);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(app::colourChooserColour(chooser), 0x0000FF);
  DestroyWindow(chooser);
}

}  // namespace
}  // namespace tamblin
