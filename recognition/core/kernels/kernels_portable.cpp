// The kernels' primitives in plain C++, eight positions at a time: the algorithms of
// search_driver.inl, whole_image_scan.inl and near_scan.inl as they are, for any CPU, and to step
// through in a debugger. The kernel tests run them beside the vector ones.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recognition/core/byte_range.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/kernels/probe_plan.hpp"

namespace tamblin::kernels {
namespace {

struct Isa {
  static constexpr std::size_t kWidth = 8;
  using Mask = std::uint32_t;
  struct Range {
    std::uint8_t low[kWidth];
    std::uint8_t span[kWidth];
  };
  using Verdict = Mask;

  static Range range(std::uint8_t low, std::uint8_t span) {
    Range r;
    for (std::size_t i = 0; i < kWidth; ++i) r.low[i] = low, r.span[i] = span;
    return r;
  }
  static Range rangeOf(const std::uint8_t* low, const std::uint8_t* span) {
    Range r;
    for (std::size_t i = 0; i < kWidth; ++i) r.low[i] = low[i], r.span[i] = span[i];
    return r;
  }
  static Verdict start(Mask mask) { return mask; }
  static Verdict within(Verdict alive, const std::uint8_t* at, const Range& r) {
    for (std::size_t i = 0; i < kWidth; ++i) {
      if (static_cast<std::uint8_t>(at[i] - r.low[i]) > r.span[i]) alive &= ~(Mask{1} << i);
    }
    return alive;
  }
  static Verdict equal(Verdict alive, const std::uint8_t* at, const Range& r) {
    for (std::size_t i = 0; i < kWidth; ++i) {
      if (at[i] != r.low[i]) alive &= ~(Mask{1} << i);
    }
    return alive;
  }
  static Verdict eitherVerdict(Verdict a, Verdict b) { return a | b; }
  static Mask passing(Verdict alive) { return alive; }
  using Quads = Mask;  // bit 4k set when positions 4k .. 4k + 3 all passed
  static Quads quadsWithin(const std::uint8_t* at, const Range& r) {
    const Mask alive = within((Mask{1} << kWidth) - 1, at, r);
    return alive & alive >> 1 & alive >> 2 & alive >> 3 & 0x11;
  }
  static Quads either(Quads a, Quads b) { return a | b; }
  static bool anyQuad(Quads q) { return q != 0; }
  using Triples = Mask;
  static Triples triplesWithin(const std::uint8_t* at, const Range& r) {
    const Mask alive = within((Mask{1} << kWidth) - 1, at, r);
    return alive & alive >> 1 & alive >> 2;
  }
  static Triples eitherTriple(Triples a, Triples b) { return a | b; }
  static Mask triplesPassing(Triples t) { return t; }
};

}  // namespace

#include "recognition/core/kernels/search_driver.inl"
#include "recognition/core/kernels/whole_image_scan.inl"
#include "recognition/core/kernels/near_scan.inl"

const KernelTable kPortableKernels = {Kernel::Portable, &findBytes, &findBytesNear, &passMask64, &findPixel,
                                      &scanWhole, &scanNear};

}  // namespace tamblin::kernels
