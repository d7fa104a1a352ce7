#pragma once
// The window a command names: its exact title, or its handle in 0x-hex.
#include <windows.h>

#include <string_view>

namespace tamblin::tool {

// A title must name a top-level window. A handle is taken as given where the class's operations
// answer for one that names no window (AsGiven), and refused where the command cannot go on
// without one (MustBeWindow).
enum class Handles { AsGiven, MustBeWindow };
HWND parseWindow(std::string_view text, Handles handles);

}  // namespace tamblin::tool
