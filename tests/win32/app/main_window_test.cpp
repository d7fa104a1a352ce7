// The main window and its controls as the program creates them: place, frame, texts, initial
// values, and the keyboard (Esc closes from anywhere, Tab moves between the controls).
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "../text_drawing/pixels.hpp"
#include "app/colour_chooser.hpp"
#include "app_support.hpp"

namespace tamblin {
namespace {

using test::MainWindowTest;
using test::pressKey;
using test::runLoopFor;
using test::text;

// ﹢ ¤ · ⊙ ◎ ○
const std::vector<std::string> kGlyphs{"\xA9\x80", "\xA1\xE8", "\xA1\xA4", "\xA1\xD1", "\xA1\xF2", "\xA1\xF0"};

// A screen size and the outer top-left the main window must take on it.
struct ScreenCase {
  int width, height;
  POINT windowTopLeft;
};
// The screens this test is registered on.
const ScreenCase kScreens[] = {
    {1920, 1080, {869, 494}},
    {1366, 768, {592, 338}},
    {1365, 768, {591, 338}},
};

// The expectations for the screen this runs on: from the table, or for any other screen (a
// native Windows run) centred with the halves truncated toward zero.
ScreenCase thisScreen() {
  // Compares against the real primary screen, the same size the program centres on.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  for (const ScreenCase& screen : kScreens) {
    if (screen.width == width && screen.height == height) return screen;
  }
  // Centres the fixed 182 by 91 outer size; the cast truncates toward zero, so a 100 by 50 screen
  // gives (100 - 182) / 2.0 = -41 and (50 - 91) / 2.0 = -20.5 becomes -20.
  return {width, height, {static_cast<LONG>((width - 182) / 2.0), static_cast<LONG>((height - 91) / 2.0)}};
}

// Gives a control's place in its parent's client coordinates: the screen rectangle is mapped as
// its two corner points.
RECT clientRectOf(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // A RECT is two POINTs in a row, so both corners are mapped in one call.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Class names longer than 63 characters would come back cut short.
std::string className(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The edit field inside a drop-down combo box, the window that takes the keyboard focus and typed
// text; the zeroed structure gives null if the query fails.
HWND editOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  return info.hwndItem;
}

// 1365 by 767 exercises truncation on both axes: (1365 - 182) / 2 = 591.5 becomes 591 and (767 -
// 91) / 2 = 338.
TEST(MainWindowPosition, CentresWithHalvesTruncatedTowardZero) {
  struct Case {
    int width, height;
    LONG left, top;
  } const cases[] = {{1920, 1080, 869, 494}, {1366, 768, 592, 338}, {1365, 767, 591, 338}, {100, 50, -41, -20}};
  for (const Case& c : cases) {
    const POINT at = app::mainWindowPosition(c.width, c.height);
    EXPECT_EQ(at.x, c.left) << c.width << "x" << c.height;
    EXPECT_EQ(at.y, c.top) << c.width << "x" << c.height;
  }
}

TEST_F(MainWindowTest, HasItsTitleFrameAndPlace) {
  const ScreenCase screen = thisScreen();
  // The title is compared byte for byte, spacing included.
  EXPECT_EQ(text(main_.window), "Orvane  Tamblin");

  RECT outer{};
  GetWindowRect(main_.window, &outer);
  EXPECT_EQ(outer.left, screen.windowTopLeft.x);
  EXPECT_EQ(outer.top, screen.windowTopLeft.y);
  // The outer size, frame included, is fixed at 182 by 91 on every screen.
  EXPECT_EQ(outer.right - outer.left, 182);
  EXPECT_EQ(outer.bottom - outer.top, 91);

  const auto style = static_cast<DWORD>(GetWindowLongPtrA(main_.window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrA(main_.window, GWL_EXSTYLE));
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_TRUE(style & WS_SYSMENU);
  // No sizing frame, no minimise or maximise box, and a top-level overlapped window rather than a
  // child or popup.
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD | WS_POPUP));
  // The window must stay an ordinary taskbar window, neither always on top nor hidden from the
  // taskbar.
  EXPECT_FALSE(exStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) << "on top or kept out of the taskbar";
  EXPECT_EQ(GetWindow(main_.window, GW_OWNER), nullptr) << "an owned window has no taskbar button";

  // Movable by its title bar; its edges are a border, not a sizing frame.
  const int middle = (outer.left + outer.right) / 2;
  // A point halfway down the caption bar, just below the fixed frame at the top.
  const int captionY = outer.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  EXPECT_EQ(SendMessageA(main_.window, WM_NCHITTEST, 0, MAKELPARAM(middle - 20, captionY)), HTCAPTION);
  // The middle of the left edge answers HTBORDER, not HTLEFT, showing the edge cannot be dragged
  // to resize.
  EXPECT_EQ(SendMessageA(main_.window, WM_NCHITTEST, 0, MAKELPARAM(outer.left, (outer.top + outer.bottom) / 2)),
            HTBORDER);
  // The bottom-right corner pixel answers HTBORDER rather than HTBOTTOMRIGHT, for the same reason.
  EXPECT_EQ(SendMessageA(main_.window, WM_NCHITTEST, 0, MAKELPARAM(outer.right - 1, outer.bottom - 1)), HTBORDER);
}

TEST_F(MainWindowTest, UsesTheButtonFaceAndTheExecutablesIcon) {
  // A class background given as a system colour index plus one, as Win32 expects for such brushes.
  EXPECT_EQ(GetClassLongPtrA(main_.window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  const auto icon = reinterpret_cast<HICON>(GetClassLongPtrA(main_.window, GCLP_HICON));
  ASSERT_NE(icon, nullptr);
  // LoadIcon hands back a shared handle for the same resource, so the class icon must be this very
  // handle.
  EXPECT_EQ(icon, LoadIconA(GetModuleHandleA(nullptr), "DEFAULT_ICON"));

  // A spot of the client area that no control covers.
  HDC dc = GetDC(main_.window);
  // The point (88, 5) lies between the glyph list (ending at x 80) and the button (starting at x
  // 96) and above the button's top at y 16.
  const COLORREF empty = test::Pixels(dc, RECT{84, 2, 92, 10}).at(88, 5);
  ReleaseDC(main_.window, dc);
  EXPECT_EQ(empty, GetSysColor(COLOR_BTNFACE));
}

TEST_F(MainWindowTest, ControlsSitWhereTheyShould) {
  struct Expected {
    HWND control;
    const char* className;
    RECT place;
  } const controls[] = {
      {main_.组合框1, "ComboBox", {0, 0, 80, 24}},
      {main_.颜色选择器1, app::kColourChooserClass, {0, 40, 80, 64}},
      {main_.按钮1, "Button", {96, 16, 176, 40}},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.className);
    ASSERT_NE(e.control, nullptr);
    EXPECT_EQ(GetParent(e.control), main_.window);
    EXPECT_EQ(className(e.control), e.className);
    const RECT place = clientRectOf(e.control);
    EXPECT_EQ(place.left, e.place.left);
    EXPECT_EQ(place.top, e.place.top);
    EXPECT_EQ(place.right, e.place.right);
    EXPECT_EQ(place.bottom, e.place.bottom);
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(e.control, GWL_STYLE));
    EXPECT_TRUE(style & WS_VISIBLE);
    // WS_TABSTOP on each control is what lets the Tab test below reach it.
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_TRUE(IsWindowEnabled(e.control));
  }
}

TEST_F(MainWindowTest, GlyphListStartsWithItsItemsAndTextButNoSelection) {
  HWND list = main_.组合框1;
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(list, GWL_STYLE));
  // The low two style bits hold the combo type, so masking them tells a drop-down with an edit
  // field from a simple box or a drop-down list.
  EXPECT_EQ(style & 3u, static_cast<DWORD>(CBS_DROPDOWN));
  // Unsorted, so the items keep the order they were added in, matching kGlyphs.
  EXPECT_FALSE(style & CBS_SORT);

  ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 6);
  for (int i = 0; i < 6; ++i) {
    // 16 bytes are ample for items of two bytes and a terminator.
    char item[16] = {};
    SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(item, kGlyphs[static_cast<std::size_t>(i)]) << "item " << i;
  }
  // The field shows a glyph, yet no item is selected: the text was set directly, not picked.
  EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(text(list), "\xA1\xD1");
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
}

TEST_F(MainWindowTest, GlyphListDropsTo160PixelsWithItemsOnePixelTaller) {
  HWND list = main_.组合框1;
  RECT control{};
  GetWindowRect(list, &control);
  // With more items than fit, the open list takes its full reach.
  for (int i = 0; i < 20; ++i) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(list, &info);
  RECT dropped{};
  GetWindowRect(info.hwndList, &dropped);
  SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
  // The list opens directly under the control's bottom edge.
  EXPECT_EQ(dropped.top, control.bottom);
  // From the control's top to the open list's bottom is the 160 pixels given as the combo box's
  // height.
  EXPECT_EQ(dropped.bottom - control.top, 160);

  // What the platform gives the same list without the extra pixel.
  HWND plain = CreateWindowExA(0, "COMBOBOX", nullptr, WS_CHILD | CBS_DROPDOWN, 0, 0, 80, 160, main_.window, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  // The same font as the glyph list, since the item height depends on it.
  SendMessageA(plain, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  const LRESULT defaultHeight = SendMessageA(plain, CB_GETITEMHEIGHT, 0, 0);
  DestroyWindow(plain);
  // The glyph list's items are exactly one pixel taller than the plain box's.
  EXPECT_EQ(SendMessageA(list, CB_GETITEMHEIGHT, 0, 0), defaultHeight + 1);
}

TEST_F(MainWindowTest, GlyphListTakesTypedTextOfAnyLength) {
  HWND edit = editOf(main_.组合框1);
  ASSERT_NE(edit, nullptr);
  // Beyond the edit field's default limit of 30,000; typed text is inserted as a replacement
  // of the selection, which honours the limit.
  const std::string typed(40000, 'x');
  // Selects everything so the replacement below becomes the whole text.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
  EXPECT_EQ(text(main_.组合框1).size(), typed.size());
  // The field's limit must have been raised far beyond the default for the 40,000 bytes to fit.
  EXPECT_GE(static_cast<DWORD>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
}

TEST_F(MainWindowTest, GlyphListFieldIsBlackOnWhite) {
  HWND edit = editOf(main_.组合框1);
  SendMessageA(main_.组合框1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\xA1\xF6\xA1\xF6"));  // ■■
  // Collapses the selection so the text is painted unselected, black on white rather than
  // highlighted.
  SendMessageA(edit, EM_SETSEL, 0, 0);
  // Forces the pending paint now, before the pixels are read.
  UpdateWindow(edit);
  RECT field{};
  GetClientRect(edit, &field);
  HDC dc = GetDC(edit);
  const test::Pixels pixels(dc, field);
  ReleaseDC(edit, dc);
  EXPECT_GT(pixels.find(RGB(0, 0, 0)).count, 20);
  // Two pixels in from the right edge, past the text, the field is plain white.
  EXPECT_EQ(pixels.at(field.right - 2, field.bottom / 2), RGB(255, 255, 255));
}

TEST_F(MainWindowTest, StartButtonIsAnOrdinaryPushButton) {
  EXPECT_EQ(text(main_.按钮1), "\xB5\xE3\xBB\xF7\xCF\xD4\xCA\xBE\xD7\xBC\xD0\xC7");  // 点击显示准星
  const auto style = static_cast<DWORD>(GetWindowLongPtrA(main_.按钮1, GWL_STYLE));
  // The type bits must say a plain push button; a default push button would take Enter.
  EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << "not the default button";
  EXPECT_EQ(style & BS_CENTER, static_cast<DWORD>(BS_CENTER));
  EXPECT_EQ(style & BS_VCENTER, static_cast<DWORD>(BS_VCENTER));
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(main_.按钮1, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
}

TEST_F(MainWindowTest, TabMovesThroughTheControls) {
  // Focusing a drop-down combo box hands the focus to its edit field.
  focus(main_.组合框1);
  EXPECT_EQ(GetFocus(), editOf(main_.组合框1));
  // Tab goes list, chooser, button and then wraps back to the list's edit field.
  const HWND order[] = {app::colourChooserList(main_.颜色选择器1), main_.按钮1, editOf(main_.组合框1)};
  for (HWND expected : order) {
    pressKey(VK_TAB);
    // The Tab key is handled through the loop, so it must run before the focus is checked.
    runLoopFor(main_.window, 30);
    EXPECT_EQ(GetFocus(), expected);
  }
}

// Esc closes the window whichever control has the keyboard focus, open list or not, and ends
// the loop. (The window itself passes the focus on to a control.)
struct EscCase {
  // The window to focus, and the combo box to drop open first, or null to leave every list closed.
  const char* name;
  HWND (*focusOf)(const app::MainWindow&);
  HWND (*dropOf)(const app::MainWindow&);
};

// The glyph list takes focus through its edit field but is dropped open through the combo box
// itself.
HWND glyphEdit(const app::MainWindow& m) { return editOf(m.组合框1); }
HWND glyphList(const app::MainWindow& m) { return m.组合框1; }
HWND chooserList(const app::MainWindow& m) { return app::colourChooserList(m.颜色选择器1); }
HWND startButton(const app::MainWindow& m) { return m.按钮1; }

void PrintTo(const EscCase& c, std::ostream* out) { *out << c.name; }

class EscTest : public MainWindowTest, public ::testing::WithParamInterface<EscCase> {};

// A TIMERPROC is __stdcall on i686, which a lambda does not convert to: a named callback.
bool escTimedOut = false;
// Posts exit code 99 so a loop ended by the guard is told from one ended by closing the window,
// which must give 0.
void CALLBACK endEscLoop(HWND, UINT, UINT_PTR, DWORD) {
  escTimedOut = true;
  PostQuitMessage(99);
}

TEST_P(EscTest, ClosesTheWindowAndEndsTheLoop) {
  const EscCase& c = GetParam();
  HWND target = c.focusOf(main_);
  focus(target);
  ASSERT_EQ(GetFocus(), target);
  if (c.dropOf != nullptr) {
    // The list is opened and checked open before Esc, so the key arrives while it is dropped.
    SendMessageA(c.dropOf(main_), CB_SHOWDROPDOWN, TRUE, 0);
    runLoopFor(main_.window, 30);
    ASSERT_TRUE(SendMessageA(c.dropOf(main_), CB_GETDROPPEDSTATE, 0, 0));
  }
  // Should the key go astray, a timer ends the loop after a while and the test fails.
  escTimedOut = false;
  // A thread timer (null window) whose callback the loop below dispatches; it ends the loop if Esc
  // never does.
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, endEscLoop);
  pressKey(VK_ESCAPE);
  // Blocks until the loop ends and returns its exit code.
  const int exitCode = app::runMessageLoop(main_.window);
  KillTimer(nullptr, guard);
  EXPECT_FALSE(escTimedOut);
  EXPECT_EQ(exitCode, 0);
  // Esc must have destroyed the window, not only ended the loop.
  EXPECT_FALSE(IsWindow(main_.window));
}

// One case per control, and for each combo box a second case with its list dropped open.
INSTANTIATE_TEST_SUITE_P(EveryControl, EscTest,
                         ::testing::Values(EscCase{"GlyphList", glyphEdit, nullptr},
                                           EscCase{"GlyphListDropped", glyphEdit, glyphList},
                                           EscCase{"ColourChooser", chooserList, nullptr},
                                           EscCase{"ColourChooserDropped", chooserList, chooserList},
                                           EscCase{"StartButton", startButton, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, RunsPerMonitorDpiAware) {
  // The thread the test runs on must be per-monitor aware, as the program's setup makes it.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
}  // namespace tamblin
