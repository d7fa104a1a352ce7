/*
 * Implements a colour chooser window that wraps an owner-drawn drop-down combo box of colour
 * swatches, plus a row that opens the system colour dialog. Each chooser owns a State, made on
 * WM_NCCREATE, kept in GWLP_USERDATA and freed on WM_NCDESTROY. createColourChooser passes the
 * initial colour through lpCreateParams. WM_CREATE then builds the combo, fills it and selects
 * that colour. The entry vector and the combo's rows are kept index-aligned, so every insertion
 * touches both. Callers read and set the colour through two private messages.
 */
#include "app/colour_chooser.hpp"

#include "app/combo_box.hpp"
#include "owners/gdi.hpp"
#include "owners/module.hpp"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tamblin::app {

namespace {

// colour and transparent rows carry a fixed colour. custom holds the last colour that matched no
// fixed row. more carries no usable colour and opens the dialog.
enum class EntryKind { colour, transparent, custom, more };

struct Entry {
  EntryKind kind;
  Colour colour;
  const char* label;
};

// Labels are GBK.
const Entry kStandardEntries[] = {
    {EntryKind::colour, 0x0000FF, "\xBA\xEC"},                   // 红
    {EntryKind::colour, 0x00FF00, "\xC2\xCC"},                   // 绿
    {EntryKind::colour, 0xFF0000, "\xC0\xB6"},                   // 蓝
    {EntryKind::colour, 0x00FFFF, "\xBB\xC6"},                   // 黄
    {EntryKind::colour, 0xFFFF00, "\xC7\xE0"},                   // 青
    {EntryKind::colour, 0xFF00FF, "\xC6\xB7\xBA\xEC"},           // 品红
    {EntryKind::colour, 0x0080FF, "\xB3\xC8"},                   // 橙
    {EntryKind::colour, 0xFFFFFF, "\xB0\xD7"},                   // 白
    {EntryKind::colour, 0x000000, "\xBA\xDA"},                   // 黑
    {EntryKind::transparent, kTransparentColour, "\xCD\xB8\xC3\xF7"},  // 透明
};
constexpr char kCustomLabel[] = "\xD7\xD4\xB6\xA8\xD2\xE5";           // 自定义
constexpr char kMoreLabel[] = "\xB8\xFC\xB6\xE0\xD1\xD5\xC9\xAB\xA1\xAD";  // 更多颜色…

constexpr int kListId = 1;
constexpr int kItemHeight = 18;

struct State {
  HWND list = nullptr;
  std::vector<Entry> entries;
  Colour colour = 0;
  // Set while the colour dialog is open, so that combo notifications arriving meanwhile, and a
  // second request to open it, are ignored.
  bool picking = false;
  // Handed to the dialog as lpCustColors, so the custom slots the user fills last from one opening
  // to the next for this chooser.
  std::array<COLORREF, 16> customColours{};
};

// Null before WM_NCCREATE stores the state and after WM_NCDESTROY clears it, which is why the
// handlers test for null.
State* stateOf(HWND chooser) { return reinterpret_cast<State*>(GetWindowLongPtrA(chooser, GWLP_USERDATA)); }

// Rows are added in entry order, so row i always shows entries[i]; drawItem relies on this.
void fillList(State& state) {
  SendMessageA(state.list, CB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < state.entries.size(); ++i) {
    SendMessageA(state.list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.entries[i].label));
  }
}

// Returns the first index of that kind, or -1. The more entry is pushed last in WM_NCCREATE, so it
// is always found.
int indexOfKind(const State& state, EntryKind kind) {
  for (std::size_t i = 0; i < state.entries.size(); ++i) {
    if (state.entries[i].kind == kind) return static_cast<int>(i);
  }
  return -1;
}

// Selects the entry holding colour, adding or replacing the custom entry when none does.
void selectColour(State& state, Colour colour) {
  // Fixed rows are searched before any custom row, so a colour equal to a standard one selects
  // that row. The more row is skipped because its colour field is only a placeholder.
  int index = -1;
  for (std::size_t i = 0; i < state.entries.size(); ++i) {
    const Entry& entry = state.entries[i];
    if (entry.kind != EntryKind::more && entry.colour == colour) {
      index = static_cast<int>(i);
      break;
    }
  }
  // With no match, an existing custom row is reused. Otherwise one is inserted just before more,
  // in the vector and the combo alike. Example: with ten standard rows and more at 10, custom goes
  // in at 10 and more moves to 11.
  if (index < 0) {
    index = indexOfKind(state, EntryKind::custom);
    if (index < 0) {
      index = indexOfKind(state, EntryKind::more);
      state.entries.insert(state.entries.begin() + index, Entry{EntryKind::custom, colour, kCustomLabel});
      SendMessageA(state.list, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(kCustomLabel));
    }
    state.entries[static_cast<std::size_t>(index)].colour = colour;
  }
  state.colour = colour;
  SendMessageA(state.list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  InvalidateRect(state.list, nullptr, TRUE);
}

// comdlg32 is loaded only when the dialog is wanted, so the program imports nothing beyond
// USER32 and GDI32.
void pickMoreColours(HWND chooser, State& state) {
  // Guards against a second dialog while one is already open.
  if (state.picking) return;
  state.picking = true;
  Colour chosen = state.colour;
  bool accepted = false;
  {  // comdlg32 is held while its dialog is open, and freed before the list is updated.
    const owners::Module dialogs("comdlg32.dll");
    using ChooseColourFunction = BOOL(WINAPI*)(LPCHOOSECOLORA);
    // If the library or its export cannot be found, accepted stays false and the list falls back
    // to the current colour.
    if (const auto chooseColour = dialogs.function<ChooseColourFunction>("ChooseColorA")) {
      CHOOSECOLORA dialog{};
      dialog.lStructSize = sizeof dialog;
      dialog.hwndOwner = GetAncestor(chooser, GA_ROOT);
      // The dialog cannot show transparency, so it opens on black when transparent is current.
      dialog.rgbResult = state.colour == kTransparentColour ? 0 : static_cast<COLORREF>(state.colour);
      dialog.lpCustColors = state.customColours.data();
      dialog.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
      if (chooseColour(&dialog)) {
        accepted = true;
        // The mask keeps only the three colour bytes of the result.
        chosen = static_cast<Colour>(dialog.rgbResult & 0x00FFFFFF);
      }
    }
  }
  // Cancelled: the list shows the colour that was chosen before.
  selectColour(state, accepted ? chosen : state.colour);
  state.picking = false;
}

// A colour row takes effect as soon as it is selected. The more row opens the dialog only on a
// final choice (CBN_SELENDOK), or on a keyboard change while the list is closed.
void onListCommand(HWND chooser, State& state, WORD code) {
  if (state.picking) return;
  const auto selected = static_cast<int>(SendMessageA(state.list, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when nothing is selected; that case and any stale index are ignored.
  if (selected < 0 || selected >= static_cast<int>(state.entries.size())) return;
  // A copy: the colour dialog may insert the custom entry into state.entries, which would leave a
  // reference into the vector dangling.
  const Entry entry = state.entries[static_cast<std::size_t>(selected)];
  const bool more = entry.kind == EntryKind::more;
  switch (code) {
    case CBN_SELCHANGE:
      if (!more) {
        state.colour = entry.colour;
      } else if (SendMessageA(state.list, CB_GETDROPPEDSTATE, 0, 0) == 0) {
        pickMoreColours(chooser, state);  // a key press while the list is shut
      }
      break;
    case CBN_SELENDOK:
      // The user chose the entry; an open list merely pointing at it (the pointer resting
      // there while the list is cancelled or the window closes) opens nothing.
      if (more) pickMoreColours(chooser, state);
      break;
    case CBN_SELENDCANCEL:
      if (more) {
        // The list was dismissed while resting on more, so the row of the colour in force is
        // selected again.
        selectColour(state, state.colour);
      } else {
        // Otherwise colour follows the ordinary row the list was left on.
        state.colour = entry.colour;
      }
      break;
    default:
      break;
  }
}

// Fills the swatch with the entry's colour, or with a chequerboard for the transparent kind, then
// frames it in black.
void fillSwatch(HDC dc, RECT swatch, const Entry& entry) {
  if (entry.kind == EntryKind::transparent) {
    // A chequerboard, as image editors show transparency.
    const gdi::Brush light(CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF)));
    const gdi::Brush dark(CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0)));
    constexpr int kCell = 4;
    for (int y = swatch.top; y < swatch.bottom; y += kCell) {
      for (int x = swatch.left; x < swatch.right; x += kCell) {
        // Edge cells are clipped to the swatch. A 22-pixel-wide swatch gets five full 4-pixel
        // columns and one 2-pixel column.
        const RECT cell{x, y, std::min<LONG>(x + kCell, swatch.right), std::min<LONG>(y + kCell, swatch.bottom)};
        // Cells alternate by the parity of column index plus row index. Cell (0,0) is light; cells
        // (1,0) and (0,1) are dark.
        const bool darkCell = ((x - swatch.left) / kCell + (y - swatch.top) / kCell) % 2 != 0;
        FillRect(dc, &cell, (darkCell ? dark : light).get());
      }
    }
  } else {
    const gdi::Brush brush(CreateSolidBrush(static_cast<COLORREF>(entry.colour)));
    FillRect(dc, &swatch, brush.get());
  }
  FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void drawItem(const State& state, const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Rejects any itemID past the entries, including the -1 an empty combo reports, which reads as
  // huge when unsigned.
  if (item.itemID >= state.entries.size()) return;
  const Entry& entry = state.entries[item.itemID];

  RECT text = item.rcItem;
  text.left += 3;
  if (entry.kind != EntryKind::more) {
    // The swatch is inset 2 pixels. With 18-pixel rows it is 22 wide and 14 tall, and the text
    // starts 28 pixels from the row's left edge.
    const RECT swatch{item.rcItem.left + 2, item.rcItem.top + 2, item.rcItem.left + 24, item.rcItem.bottom - 2};
    fillSwatch(dc, swatch, entry);
    text.left = swatch.right + 4;
  }
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextA(dc, entry.label, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  // The focus rectangle appears only in the closed combo's selection field, never on rows of the
  // open list.
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_COMBOBOXEDIT) != 0) DrawFocusRect(dc, &item.rcItem);
}

LRESULT chooserMessage(HWND chooser, UINT message, WPARAM wParam, LPARAM lParam) {
  State* state = stateOf(chooser);
  switch (message) {
    // The state must exist before WM_CREATE runs. Breaking out returns DefWindowProc's answer, so
    // creation goes on.
    case WM_NCCREATE: {
      auto fresh = std::make_unique<State>();
      fresh->entries.assign(std::begin(kStandardEntries), std::end(kStandardEntries));
      fresh->entries.push_back(Entry{EntryKind::more, 0, kMoreLabel});
      SetWindowLongPtrA(chooser, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fresh.release()));
      break;
    }
    case WM_CREATE: {
      const auto& create = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // The drop-down height has room for every entry, one spare row for a custom entry added
      // later, and 4 pixels more. With 11 entries that is 18 × 12 + 4 = 220 pixels below the
      // chooser's own height.
      const int listHeight = kItemHeight * static_cast<int>(state->entries.size() + 1) + 4;
      state->list = CreateWindowExA(0, "COMBOBOX", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST |
                                        CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                    0, 0, create.cx, create.cy + listHeight, chooser,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), create.hInstance, nullptr);
      // Returning -1 from WM_CREATE makes CreateWindowEx answer null.
      if (state->list == nullptr) return -1;
      SendMessageA(state->list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      fillList(*state);
      fitComboHeight(state->list, create.cy);
      // Unpacks the colour that createColourChooser packed into lpCreateParams.
      selectColour(*state, static_cast<Colour>(reinterpret_cast<INT_PTR>(create.lpCreateParams)));
      return 0;
    }
    case WM_NCDESTROY: {
      // The window's last message: the state it held is taken back and released first.
      std::unique_ptr<State> owned(state);
      // The user data is cleared before the state is deleted, so stateOf never yields a freed
      // pointer.
      SetWindowLongPtrA(chooser, GWLP_USERDATA, 0);
      owned.reset();
      return DefWindowProcA(chooser, message, wParam, lParam);
    }
    case WM_MEASUREITEM: {
      auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Every row of the fixed-height owner-drawn combo is kItemHeight tall.
      measure.itemHeight = kItemHeight;
      return TRUE;
    }
    case WM_DRAWITEM:
      // Draw requests that arrive before the state exists are answered TRUE but draw nothing.
      if (state != nullptr) drawItem(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Only notifications from the combo (control id kListId) are handled.
      if (state != nullptr && LOWORD(wParam) == kListId) onListCommand(chooser, *state, HIWORD(wParam));
      return 0;
    case WM_SETFOCUS:
      // Focus given to the chooser passes on to its combo.
      if (state != nullptr && state->list != nullptr) SetFocus(state->list);
      return 0;
    case WM_ENABLE:
      // Enabling or disabling the chooser does the same to its combo.
      if (state != nullptr && state->list != nullptr) EnableWindow(state->list, static_cast<BOOL>(wParam));
      return 0;
    case kColourChooserGetColour:
      // The colour passes through uint32 here, and colourChooserColour undoes the same conversion.
      return state != nullptr ? static_cast<LRESULT>(static_cast<std::uint32_t>(state->colour)) : 0;
    case kColourChooserSetColour:
      if (state != nullptr) selectColour(*state, static_cast<Colour>(static_cast<std::uint32_t>(wParam)));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(chooser, message, wParam, lParam);
}

// No exception may leave a window procedure into the system's frames: a 32-bit build cannot
// unwind through them and ends the process. Short of memory the chooser is not created
// (CreateWindowEx answers null), and any other message does nothing.
LRESULT CALLBACK chooserProc(HWND chooser, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return chooserMessage(chooser, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    // FALSE from WM_NCCREATE and -1 from WM_CREATE both make CreateWindowEx answer null; any other
    // message answers 0.
    return message == WM_NCCREATE ? FALSE : (message == WM_CREATE ? -1 : 0);
  }
}

}  // namespace

void registerColourChooserClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // Registration happens once for each module instance; later calls find the class and return
  // early.
  if (GetClassInfoExA(instance, kColourChooserClass, &existing)) return;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = chooserProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // System colour plus one is the form the class background field takes for a system colour.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kColourChooserClass;
  RegisterClassExA(&windowClass);
}

HWND createColourChooser(HWND parent, int id, int left, int top, int width, int height, Colour initialColour) {
  // The class is registered and the chooser created in the parent's module instance.
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  registerColourChooserClass(instance);
  // The initial colour is packed into lpCreateParams through uint32 and INT_PTR, then read back in
  // WM_CREATE.
  return CreateWindowExA(0, kColourChooserClass, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, left, top, width,
                         height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                         reinterpret_cast<void*>(static_cast<INT_PTR>(static_cast<std::uint32_t>(initialColour))));
}

Colour colourChooserColour(HWND chooser) {
  return static_cast<Colour>(static_cast<std::uint32_t>(SendMessageA(chooser, kColourChooserGetColour, 0, 0)));
}

void setColourChooserColour(HWND chooser, Colour colour) {
  SendMessageA(chooser, kColourChooserSetColour, static_cast<WPARAM>(static_cast<std::uint32_t>(colour)), 0);
}

// Null when the window holds no state, as before WM_NCCREATE or after WM_NCDESTROY.
HWND colourChooserList(HWND chooser) {
  const State* state = stateOf(chooser);
  return state != nullptr ? state->list : nullptr;
}

}  // namespace tamblin::app
