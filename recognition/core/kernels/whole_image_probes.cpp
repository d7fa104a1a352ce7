// Choosing the prefilter and the probes of a whole-image search on samples of the big image.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "recognition/core/whole_image/whole_plan.hpp"

namespace tamblin::whole {

namespace {

using Bits = std::array<std::uint64_t, 4>;  // one bit per sample, 256 samples

struct PixelRef {
  std::int32_t dx = 0, dy = 0;  // column, and stored row of the small image (0: its bottom row)
  const std::uint8_t* colour = nullptr;
};

inline void prefetch(const std::uint8_t* at) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(at);
#else
  (void)at;
#endif
}

int popCount(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The bytes that pass for colour byte c within tolerance: (a - low) mod 256 <= width.
void byteRange(std::uint8_t c, std::int32_t tolerance, std::uint8_t& low, std::uint8_t& width) {
  const int lowest = std::max(0, int{c} - tolerance);
  const int highest = std::min(255, int{c} + tolerance);
  low = static_cast<std::uint8_t>(lowest);
  width = static_cast<std::uint8_t>(highest - lowest);
}

}  // namespace

Probe probeAt(const Plan& p, std::int64_t dx, std::int64_t dy) {
  const std::uint8_t* pixel = p.small + dy * p.s + dx * p.b;
  Probe probe;
  probe.offset = dy * p.S + dx * p.B;
  for (int k = 0; k < 3; ++k) {
    probe.colour[k] = pixel[k];
    byteRange(pixel[k], p.tolerance, probe.low[k], probe.width[k]);
  }
  return probe;
}

namespace {

Probe probeOf(const Plan& p, const PixelRef& ref) {
  Probe probe;
  probe.offset = std::int64_t{ref.dy} * p.S + std::int64_t{ref.dx} * p.B;
  for (int k = 0; k < 3; ++k) {
    probe.colour[k] = ref.colour[k];
    byteRange(ref.colour[k], p.tolerance, probe.low[k], probe.width[k]);
  }
  return probe;
}

// How many sampled big pixels have each value in each colour byte: 8 stretches of up to 256
// pixels on rows spread over the picture. A byte's rate does not depend on where it lies in the
// small image, so this tells how rare every colour byte of the small image is.
struct ByteRates {
  std::uint32_t prefix[3][257] = {};
  std::uint32_t total = 0;
  // Sampled pixels whose byte c lies within tolerance of v.
  std::uint32_t count(int c, std::uint8_t v, std::int32_t tolerance) const {
    const int low = std::max(0, int{v} - tolerance), high = std::min(255, int{v} + tolerance);
    return prefix[c][high + 1] - prefix[c][low];
  }
};

void sampleRates(const Plan& p, ByteRates& rates) {
  // Two sets of counts, alternating, so that runs of one value do not wait on themselves.
  std::uint32_t counts[2][3][256] = {};
  constexpr int kStretches = 8;
  const std::int64_t length = std::min<std::int64_t>(256, p.W);
  for (int g = 0; g < kStretches; ++g) {
    const std::int64_t row = (p.H - 1) * (2 * g + 1) / (2 * kStretches);
    const std::int64_t column = (p.W - length) * g / (kStretches - 1 > 0 ? kStretches - 1 : 1);
    const std::int64_t from = row * p.S + column * p.B;
    if (from + p.B > p.bigSize) continue;
    const std::int64_t n = std::min<std::int64_t>(length, (p.bigSize - from - p.B) / p.B + 1);
    const std::uint8_t* at = p.big + from;
    for (std::int64_t i = 0; i < n; ++i, at += p.B) {
      auto& set = counts[i & 1];
      ++set[0][at[0]];
      ++set[1][at[1]];
      ++set[2][at[2]];
    }
    rates.total += static_cast<std::uint32_t>(n);
  }
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) rates.prefix[c][v + 1] = rates.prefix[c][v] + counts[0][c][v] + counts[1][c][v];
  }
}

struct ByteRef {
  std::int32_t dx = 0, dy = 0, channel = 0;
  std::uint32_t count = 0;
};

// The prefilter, and the probes, chosen on samples.
//
// The prefilter's first byte is the colour byte of the small image that fewest sampled big pixels
// pass (over every compared pixel, or a spread of 2048 of them); its second, the rarest byte near it
// (the same small row, within 64 bytes: the same cache lines), which the scan adds where one byte
// lets too many candidates through.
//
// The probes are small pixels tried on 8 runs of 32 neighbouring candidates on rows spread over
// the candidate rows, so that pixels which pass together show: each time the one that fewest samples
// pass together with the prefilter and the probes before it (ties: fewest alone, then farthest from
// those chosen), from the pixels whose bytes are rarest and a 3 x 3 grid over the small image.
}  // namespace

void chooseProbes(Plan& p) {
  ByteRates rates;
  sampleRates(p, rates);

  const auto pixelAt = [&](std::int64_t dx, std::int64_t dy) { return p.small + dy * p.s + dx * p.b; };
  ByteRef first;
  first.count = ~std::uint32_t{0};
  std::uint32_t table[3][256];
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) table[c][v] = rates.count(c, static_cast<std::uint8_t>(v), p.tolerance);
  }
  constexpr std::size_t kRare = 16;
  struct Rare {
    std::uint64_t rate;
    std::int32_t dx, dy;
  };
  std::vector<Rare> rare;  // the rarest pixels by the product of their bytes' counts, rarest first
  rare.reserve(kRare + 1);
  const std::int64_t pixels = p.w * p.h;
  const std::int64_t step = std::max<std::int64_t>(1, pixels / 2048);
  for (std::int64_t i = 0; i < pixels; i += step) {
    const std::int64_t dy = i / p.w, dx = i % p.w;
    const std::uint8_t* pixel = pixelAt(dx, dy);
    if (isTransparentPixel(p, pixel)) continue;
    const std::uint32_t n0 = table[0][pixel[0]], n1 = table[1][pixel[1]], n2 = table[2][pixel[2]];
    const std::uint32_t least = std::min(n0, std::min(n1, n2));
    if (least < first.count) {
      first = {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), least == n0 ? 0 : (least == n1 ? 1 : 2), least};
    }
    const std::uint64_t rate = std::uint64_t{n0 + 1} * (n1 + 1) * (n2 + 1);
    if (rare.size() == kRare && rate >= rare.back().rate) continue;
    bool same = false;
    for (const Rare& r : rare) {
      const std::uint8_t* other = pixelAt(r.dx, r.dy);
      same = same || (other[0] == pixel[0] && other[1] == pixel[1] && other[2] == pixel[2]);
    }
    if (same) continue;
    if (rare.size() == kRare) rare.pop_back();
    rare.push_back({rate, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)});
    for (std::size_t k = rare.size() - 1; k > 0 && rare[k].rate < rare[k - 1].rate; --k) std::swap(rare[k], rare[k - 1]);
  }

  const auto byteProbe = [&](const ByteRef& ref) {
    ByteProbe b;
    b.offset = std::int64_t{ref.dy} * p.S + std::int64_t{ref.dx} * p.B + ref.channel;
    byteRange(pixelAt(ref.dx, ref.dy)[ref.channel], p.tolerance, b.low, b.width);
    return b;
  };
  p.prefilterCount = 0;
  p.prefilter[p.prefilterCount++] = byteProbe(first);
  {
    ByteRef second;
    second.count = ~std::uint32_t{0};
    const std::int64_t firstAt = std::int64_t{first.dx} * p.B + first.channel;
    const std::int64_t lowest = std::max<std::int64_t>(0, first.dx - 64 / p.B), highest = std::min<std::int64_t>(p.w - 1, first.dx + 64 / p.B);
    for (std::int64_t dx = lowest; dx <= highest; ++dx) {
      const std::uint8_t* pixel = pixelAt(dx, first.dy);
      if (isTransparentPixel(p, pixel)) continue;
      for (int c = 0; c < 3; ++c) {
        const std::int64_t at = dx * p.B + c;
        if (at == firstAt || std::abs(at - firstAt) >= 64) continue;
        const std::uint32_t n = table[c][pixel[c]];
        if (n < second.count) second = {static_cast<std::int32_t>(dx), first.dy, c, n};
      }
    }
    if (second.count != ~std::uint32_t{0}) p.prefilter[p.prefilterCount++] = byteProbe(second);
  }

  // The probes' candidates.
  std::vector<PixelRef> refs;
  const auto add = [&](std::int64_t dx, std::int64_t dy) {
    const std::uint8_t* pixel = pixelAt(dx, dy);
    if (isTransparentPixel(p, pixel)) return;
    for (const PixelRef& r : refs) {
      if (r.dx == dx && r.dy == dy) return;
    }
    refs.push_back({static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), pixel});
  };
  for (const Rare& r : rare) add(r.dx, r.dy);
  for (int gy = 0; gy < 3; ++gy) {
    for (int gx = 0; gx < 3; ++gx) add((p.w - 1) * gx / 2, (p.h - 1) * gy / 2);
  }

  // 8 runs of 32 neighbouring candidates (sample i of run g is bit 32 g + i).
  constexpr int kGroups = 8, kRun = 32;
  const std::int64_t run = std::min<std::int64_t>(kRun, p.lastCx + 1);
  std::int64_t runStart[kGroups];
  std::uint32_t seed = 12345u;
  for (int g = 0; g < kGroups; ++g) {
    const std::int64_t rb = p.lastRb * (2 * g + 1) / (2 * kGroups);
    seed = seed * 1664525u + 1013904223u;
    const std::int64_t span = p.lastCx + 1 - run;
    const std::int64_t column = span > 0 ? static_cast<std::int64_t>(seed >> 8) % (span + 1) : 0;
    runStart[g] = rb * p.S + column * p.B;
  }
  // Asking for every line first lets the memory system fetch them side by side.
  std::vector<Probe> probes(refs.size());
  for (std::size_t j = 0; j < refs.size(); ++j) probes[j] = probeOf(p, refs[j]);
  for (int g = 0; g < kGroups; ++g) {
    for (const Probe& probe : probes) {
      const std::int64_t from = runStart[g] + probe.offset;
      const std::int64_t to = std::min(from + run * p.B, p.bigSize);
      for (std::int64_t at = from; at < to; at += 64) prefetch(p.big + at);
    }
  }
  // Samples in the array for an offset, in each run.
  const auto inArray = [&](int g, std::int64_t offset) {
    const std::int64_t from = runStart[g] + offset;
    return from + p.B > p.bigSize ? std::int64_t{0} : std::min<std::int64_t>(run, (p.bigSize - from - p.B) / p.B + 1);
  };
  Bits current{};
  for (int g = 0; g < kGroups; ++g) {
    std::uint64_t bits = 0;
    for (std::int64_t i = 0; i < run; ++i) {
      bool pass = true;
      for (int k = 0; k < p.prefilterCount; ++k) {
        const std::int64_t at = runStart[g] + i * p.B + p.prefilter[k].offset;
        pass = pass && at < p.bigSize && static_cast<std::uint8_t>(p.big[at] - p.prefilter[k].low) <= p.prefilter[k].width;
      }
      bits |= std::uint64_t{pass} << i;
    }
    current[static_cast<std::size_t>(g / 2)] |= bits << (32 * (g % 2));
  }
  std::vector<Bits> passes(refs.size(), Bits{});
  for (std::size_t j = 0; j < refs.size(); ++j) {
    const Probe& probe = probes[j];
    for (int g = 0; g < kGroups; ++g) {
      const std::int64_t n = inArray(g, probe.offset);
      const std::uint8_t* at = p.big + runStart[g] + probe.offset;
      std::uint64_t bits = 0;
      for (std::int64_t i = 0; i < n; ++i, at += p.B) {
        const bool pass = static_cast<std::uint8_t>(at[0] - probe.low[0]) <= probe.width[0] &&
                          static_cast<std::uint8_t>(at[1] - probe.low[1]) <= probe.width[1] &&
                          static_cast<std::uint8_t>(at[2] - probe.low[2]) <= probe.width[2];
        bits |= std::uint64_t{pass} << i;
      }
      passes[j][static_cast<std::size_t>(g / 2)] |= bits << (32 * (g % 2));
    }
  }
  const auto count = [](const Bits& bits) {
    int n = 0;
    for (const std::uint64_t word : bits) n += popCount(word);
    return n;
  };
  const auto joint = [](const Bits& a, const Bits& b) {
    Bits both;
    for (std::size_t k = 0; k < both.size(); ++k) both[k] = a[k] & b[k];
    return both;
  };

  std::vector<bool> taken(refs.size(), false);
  std::vector<std::size_t> chosen;
  p.probeCount = 0;
  while (p.probeCount < kMaxProbes) {
    std::size_t best = refs.size();
    int bestJoint = 0, bestAlone = 0;
    std::int64_t bestSpread = 0;
    for (std::size_t j = 0; j < refs.size(); ++j) {
      if (taken[j]) continue;
      const int together = count(joint(current, passes[j]));
      const int alone = count(passes[j]);
      std::int64_t spread = std::max(std::abs(refs[j].dx - first.dx), std::abs(refs[j].dy - first.dy));
      for (const std::size_t c : chosen) {
        spread = std::min<std::int64_t>(spread, std::max(std::abs(refs[j].dx - refs[c].dx), std::abs(refs[j].dy - refs[c].dy)));
      }
      const bool better = best == refs.size() || together < bestJoint ||
                          (together == bestJoint && (alone < bestAlone || (alone == bestAlone && spread > bestSpread)));
      if (better) {
        best = j;
        bestJoint = together;
        bestAlone = alone;
        bestSpread = spread;
      }
    }
    if (best == refs.size()) break;
    taken[best] = true;
    chosen.push_back(best);
    current = joint(current, passes[best]);
    p.probes[p.probeCount++] = probes[best];
  }

  std::int64_t farthest = 0;
  for (int k = 0; k < p.prefilterCount; ++k) farthest = std::max(farthest, p.prefilter[k].offset);
  for (int k = 0; k < p.probeCount; ++k) farthest = std::max(farthest, p.probes[k].offset);
  p.reach = farthest + 1;
}

}  // namespace tamblin::whole
