/*
 * Resolves a --window argument to an HWND: text shaped like a hex handle is read as one and, for
 * MustBeWindow, checked with IsWindow; anything else is looked up with FindWindowA as an exact
 * top-level window title.
 */
#include "tools/window_argument_win32.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "tools/status.hpp"

namespace tamblin::tool {

namespace {
// 0x and up to 16 hex digits; anything else is a title.
std::optional<std::uintptr_t> handleNumber(std::string_view text) {
  // At most 18 characters, "0x" plus 16 digits, fits a 64-bit value; "0x" alone, a longer text or
  // any non-hex digit falls back to a title, so "0x1A" is a handle but "0xZ" is searched as a
  // title.
  if (text.size() <= 2 || text.size() > 18 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text.substr(2)) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return static_cast<std::uintptr_t>(value);
}
}  // namespace

HWND parseWindow(std::string_view text, Handles handles) {
  if (const std::optional<std::uintptr_t> number = handleNumber(text)) {
    const auto window = reinterpret_cast<HWND>(*number);
    // With AsGiven, a handle that names no window is returned unchecked.
    if (handles == Handles::MustBeWindow && IsWindow(window) == 0) cli::fail(std::string(text) + " is not a window");
    return window;
  }
  const std::string title(text);
  HWND window = FindWindowA(nullptr, title.c_str());
  if (window == nullptr) cli::fail("no top-level window is titled '" + title + "'");
  return window;
}

}  // namespace tamblin::tool
