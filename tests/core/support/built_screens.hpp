#pragma once
// Small copies of the benchmarks' built screens, on which the bytes of a needle occur everywhere:
// the worst cases of the fast searches.
#include <cstdint>

#include "tests/core/support/test_images.hpp"

namespace tamblin::test {

// One light colour, or a checkerboard of it and a dark one.
inline Picture flatOrChecker(std::int32_t width, std::int32_t height, bool checker) {
  Picture screen(width, height);
  for (std::int32_t y = 1; y <= height; ++y) {
    for (std::int32_t x = 1; x <= width; ++x) screen.at(x, y) = checker && (x + y) % 2 ? 0x001E1E1E : 0x00F0F0F0;
  }
  return screen;
}

// A w x h cut at (30, 30) with its right half taken one pixel further right: on the checkerboard
// every pixel and row pattern of it occurs everywhere, the whole nowhere.
inline Picture slippedCut(const Picture& screen, std::int32_t w, std::int32_t h) {
  Picture slipped = cut(screen, 30, 30, w, h);
  for (std::int32_t y = 1; y <= h; ++y) {
    for (std::int32_t x = w / 2 + 1; x <= w; ++x) slipped.at(x, y) = screen.at(x + 31, y + 29);
  }
  return slipped;
}

}  // namespace tamblin::test
