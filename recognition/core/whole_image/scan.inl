// The whole-image scan over vectors, included by each vector kernel's file after it defines its
// instruction set as a struct V:
//   Vec; Mask (one bit per byte); Pass (bytes that pass a test, in whatever form is cheapest);
//   kBytes; load(p); splat(byte); fromBytes(64 bytes);
//   bytePass<Exact>(a, low, width): the bytes of a with (a - low) mod 256 <= width (Exact: a == low);
//   both(x, y), either(x, y): bytes passing both tests, or either; passMask(x): as a Mask;
//   caredDiffer<Exact>(a, pattern, care, tolerance): whether a byte under care is not within it.
//
// A candidate's lane in a vector loaded from (the candidate's first byte + an offset) is byte
// i x B for the i-th candidate, so one bit per candidate is bit i x B of a byte mask. For each
// candidate row, blocks of U vectors of candidates are tested on the prefilter (one or two colour
// bytes of the small image: a load and a compare per vector) and skipped whole when no candidate
// passes; in a block that passes, each vector's candidates are tested on the probes (whole pixels:
// all three bytes pass, m & m >> 1 & m >> 2), and those that pass everything are verified whole.
// Where a vector would reach past the array the portable code takes over.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "recognition/core/whole_image/whole_plan.hpp"

#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
// 32-bit Windows may call with a stack aligned to 4 bytes only: realign on entry.
#define TAMBLIN_WHOLE_ENTRY __attribute__((force_align_arg_pointer))
#else
#define TAMBLIN_WHOLE_ENTRY
#endif

namespace tamblin::whole {
namespace {

using Vec = V::Vec;
using Mask = V::Mask;
using Pass = V::Pass;

constexpr int kUnroll = 4;

template <int B>
constexpr Mask laneBits(int lanes) {
  Mask mask = 0;
  for (int i = 0; i < lanes; ++i) mask |= Mask{1} << (i * B);
  return mask;
}

// The prefilter and probes as vectors.
template <int B>
struct Tests {
  int probeCount = 0;
  std::int64_t prefilterOffset[kMaxBytePrefilter] = {};
  Vec prefilterLow[kMaxBytePrefilter], prefilterWidth[kMaxBytePrefilter];
  std::int64_t probeOffset[kMaxProbes] = {};
  Vec probeLow[kMaxProbes], probeWidth[kMaxProbes];
  Vec tolerance;

  explicit Tests(const Plan& p) : probeCount(p.probeCount) {
    for (int k = 0; k < p.prefilterCount; ++k) {
      prefilterOffset[k] = p.prefilter[k].offset;
      prefilterLow[k] = V::splat(p.prefilter[k].low);
      prefilterWidth[k] = V::splat(p.prefilter[k].width);
    }
    for (int k = 0; k < p.probeCount; ++k) {
      alignas(64) std::uint8_t low[64] = {}, width[64] = {};
      for (int j = 0; j < V::kBytes; ++j) {
        // Fourth bytes of 4-byte pixels: anything passes (their bits are never read).
        low[j] = j % B < 3 ? p.probes[k].low[j % B] : 0;
        width[j] = j % B < 3 ? p.probes[k].width[j % B] : 255;
      }
      probeOffset[k] = p.probes[k].offset;
      probeLow[k] = V::fromBytes(low);
      probeWidth[k] = V::fromBytes(width);
    }
    tolerance = V::splat(static_cast<std::uint8_t>(p.tolerance));
  }
};

template <int B, bool Exact, int Prefilters>
inline Pass prefilterPass(const Tests<B>& t, const std::uint8_t* base) {
  Pass pass = V::template bytePass<Exact>(V::load(base + t.prefilterOffset[0]), t.prefilterLow[0], t.prefilterWidth[0]);
  if (Prefilters > 1) {
    pass = V::both(pass, V::template bytePass<Exact>(V::load(base + t.prefilterOffset[1]), t.prefilterLow[1],
                                                      t.prefilterWidth[1]));
  }
  return pass;
}

template <int B, bool Exact>
inline Mask probeMask(const Tests<B>& t, int k, const std::uint8_t* base) {
  const Mask bytes =
      V::passMask(V::template bytePass<Exact>(V::load(base + t.probeOffset[k]), t.probeLow[k], t.probeWidth[k]));
  return bytes & (bytes >> 1) & (bytes >> 2);
}

template <int B, bool Exact>
bool verify(const Plan& p, std::int64_t rb, std::int64_t cx, Vec tolerance) {
  if (p.pattern.empty()) return matchesAt(p, rb, cx);
  const std::int64_t base = rb * p.S + cx * B;
  const std::int64_t chunks = (p.rowBytes + V::kBytes - 1) / V::kBytes;
  if (base + p.topRow * p.S + chunks * V::kBytes > p.bigSize) return matchesAt(p, rb, cx);
  for (const std::int32_t r : p.rows) {
    const std::uint8_t* a = p.big + base + r * p.S;
    const std::uint8_t* pattern = p.pattern.data() + r * p.pitch;
    const std::uint8_t* care = p.care.data() + r * p.pitch;
    for (std::int64_t k = 0; k < chunks * V::kBytes; k += V::kBytes) {
      if (V::template caredDiffer<Exact>(V::load(a + k), V::load(pattern + k), V::load(care + k), tolerance)) {
        return false;
      }
    }
  }
  return true;
}

// The candidates cx, cx + 1, ... of row rb in lanes (bits i x B): those that pass the prefilter
// and the probes are verified; true with found set at the first that matches.
template <int B, bool Exact, int Prefilters>
inline bool tryLanes(const Plan& p, const Tests<B>& t, std::int64_t rb, std::int64_t cx, const std::uint8_t* base,
                     Mask m, Cell& found) {
  m &= V::passMask(prefilterPass<B, Exact, Prefilters>(t, base));
  for (int k = 0; m != 0 && k < t.probeCount; ++k) m &= probeMask<B, Exact>(t, k, base);
  while (m != 0) {
    const std::int64_t candidate = cx + std::countr_zero(m) / B;
    if (verify<B, Exact>(p, rb, candidate, t.tolerance)) {
      found = {rb, candidate};
      return true;
    }
    m &= m - 1;
  }
  return false;
}

template <int B, bool Exact, int Prefilters>
ScanResult scanWith(const Plan& p, Cell from, Cell& found) {
  constexpr int lanes = V::kBytes / B;
  constexpr Mask allLanes = laneBits<B>(lanes);
  constexpr std::int64_t blockStep = std::int64_t{lanes} * B;
  const Tests<B> t(p);

  for (std::int64_t rb = from.rb; rb <= p.lastRb; ++rb) {
    std::int64_t cx = rb == from.rb ? from.cx : 0;
    const std::int64_t rowBase = rb * p.S;
    const std::uint8_t* row = p.big + rowBase;
    // A vector of candidates from cx is in the array while cx x B <= room.
    const std::int64_t room = p.bigSize - V::kBytes - p.reach - rowBase;
    const std::int64_t vectorEnd = room < 0 ? -1 : (room / B < p.lastCx ? room / B : p.lastCx);
    // Whole blocks of U vectors, every lane a candidate.
    const std::int64_t blockEnd = std::min(vectorEnd - (kUnroll - 1) * lanes, p.lastCx - (kUnroll * lanes - 1));
    std::int64_t blocks = 0, passed = 0;
    for (; cx <= blockEnd; cx += kUnroll * lanes) {
      const std::uint8_t* base = row + cx * B;
      ++blocks;
      static_assert(kUnroll == 4);
      const Pass any = V::either(V::either(prefilterPass<B, Exact, Prefilters>(t, base),
                                           prefilterPass<B, Exact, Prefilters>(t, base + blockStep)),
                                 V::either(prefilterPass<B, Exact, Prefilters>(t, base + 2 * blockStep),
                                           prefilterPass<B, Exact, Prefilters>(t, base + 3 * blockStep)));
      if ((V::passMask(any) & allLanes) == 0) continue;
      ++passed;
      for (int u = 0; u < kUnroll; ++u) {
        if (tryLanes<B, Exact, Prefilters>(p, t, rb, cx + u * lanes, base + u * blockStep, allLanes, found)) {
          return ScanResult::Found;
        }
      }
    }
    // Single vectors, the last one perhaps with fewer candidates.
    for (; cx <= vectorEnd; cx += lanes) {
      const std::int64_t left = p.lastCx - cx + 1;
      const Mask m = left < lanes ? laneBits<B>(static_cast<int>(left)) : allLanes;
      if (tryLanes<B, Exact, Prefilters>(p, t, rb, cx, row + cx * B, m, found)) return ScanResult::Found;
    }
    for (; cx <= p.lastCx; ++cx) {
      if (passesAll(p, rowBase + cx * B) && matchesAt(p, rb, cx)) {
        found = {rb, cx};
        return ScanResult::Found;
      }
    }
    // One byte lets too many through here: go on with two.
    if (Prefilters == 1 && p.prefilterCount > 1 && blocks >= 4 && 8 * passed > blocks && rb < p.lastRb) {
      found = {rb + 1, 0};
      return ScanResult::Escalate;
    }
  }
  return ScanResult::None;
}

template <int B>
ScanResult scanDepth(const Plan& p, Cell from, int prefilters, Cell& out) {
  const bool two = prefilters > 1 && p.prefilterCount > 1;
  if (p.tolerance == 0) return two ? scanWith<B, true, 2>(p, from, out) : scanWith<B, true, 1>(p, from, out);
  return two ? scanWith<B, false, 2>(p, from, out) : scanWith<B, false, 1>(p, from, out);
}

ScanResult scanVector(const Plan& p, Cell from, int prefilters, Cell& out) {
  return p.B == 3 ? scanDepth<3>(p, from, prefilters, out) : scanDepth<4>(p, from, prefilters, out);
}

}  // namespace
}  // namespace tamblin::whole
