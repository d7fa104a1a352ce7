#pragma once
// A byte within a tolerance of another, and the range of bytes that makes: the one home of the rule
// every search compares by.
//
// The definitions say it plainly: byte b lies within tolerance t of v when |b - v| <= t, and the
// references test exactly that. The fast searches turn each v into a range of bytes, low to
// low + span, and test (b - low) mod 256 <= span: a subtraction and a comparison, which vector
// instructions do 16 to 64 bytes at a time. The tests check the two agree for every b, v and t.
//
// The kernels built for wider instruction sets include this too, so the functions have internal
// linkage: no copy compiled there can become the one the rest of the program calls (see
// kernels/kernel_table.hpp).
#include <cstddef>
#include <cstdint>

namespace tamblin {

// The bytes low, low + 1, ..., low + span (never past 255).
struct ByteRange {
  std::uint8_t low;
  std::uint8_t span;
};

namespace {

// |b - v| <= t; nothing is within a tolerance below 0.
constexpr bool withinTolerance(std::uint8_t b, std::uint8_t v, std::int32_t t) {
  return (b > v ? b - v : v - b) <= t;
}

// The bytes within t of v (t from 0 to 255): low = max(v - t, 0), span = min(v + t, 255) - low.
// Worked in bytes, so that a loop over a whole needle becomes vector code.
constexpr ByteRange toleranceRange(std::uint8_t v, std::uint8_t t) {
  const auto low = static_cast<std::uint8_t>(v - (v < t ? v : t));
  const auto headroom = static_cast<std::uint8_t>(255 - t);
  const auto high = static_cast<std::uint8_t>((v < headroom ? v : headroom) + t);
  return {low, static_cast<std::uint8_t>(high - low)};
}

constexpr bool inRange(std::uint8_t b, std::uint8_t low, std::uint8_t span) {
  return static_cast<std::uint8_t>(b - low) <= span;
}
constexpr bool inRange(std::uint8_t b, ByteRange range) { return inRange(b, range.low, range.span); }

// A pixel's blue, green and red ranges repeated pixel after pixel over length bytes (fourth bytes
// of 4-byte pixels: any), as a vector loaded at a pixel's first byte meets them.
inline void repeatPixelRanges(const ByteRange (&colour)[3], std::size_t bytesPerPixel, std::uint8_t* low,
                              std::uint8_t* span, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t channel = i % bytesPerPixel;
    low[i] = channel < 3 ? colour[channel].low : 0;
    span[i] = channel < 3 ? colour[channel].span : 255;
  }
}

// The image and colour searches' tolerance as a byte: 0 or below compares exactly, and 255 already
// lets every byte through. (The byte searches find nothing with a tolerance below 0.)
constexpr std::uint8_t imageTolerance(std::int32_t tolerance) {
  return static_cast<std::uint8_t>(tolerance <= 0 ? 0 : tolerance >= 255 ? 255 : tolerance);
}

}  // namespace

}  // namespace tamblin
