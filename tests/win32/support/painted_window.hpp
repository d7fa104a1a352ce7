#pragma once
// What the test windows that paint a picture of their own share: the pixels put on a DC in one
// go, and the window procedure that hands painting to the window's owner.
#include <windows.h>

#include <cstdint>

namespace painted_window {

// w x h pixels of 0x00RRGGBB, top row first, at the DC's (0, 0): one DIB copied in one go, as
// painting pixel by pixel is too slow.
inline void putPixels(HDC dc, int w, int h, const std::uint32_t* pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, pixels, &info, DIB_RGB_COLORS);
}

// The procedure of a window created with its Owner* as the creation parameter. The owner's
// `paint(HDC) const` answers WM_PAINT and WM_PRINTCLIENT (what PrintWindow leads to), so the screen
// and a print see the same; the background is never erased. An owner with a static
// `bool handle(HWND, UINT, WPARAM, LPARAM, LRESULT&)` sees every other message first.
template <typename Owner>
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  const auto* owner = reinterpret_cast<const Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (owner != nullptr) owner->paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (owner != nullptr) owner->paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    default:
      if constexpr (requires(HWND w, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) { Owner::handle(w, m, wp, lp, r); }) {
        LRESULT result = 0;
        if (Owner::handle(window, message, wParam, lParam, result)) return result;
      }
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace painted_window
