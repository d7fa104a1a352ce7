#include "recognition/core/whole_image_search.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/whole_image/whole_plan.hpp"

namespace tamblin {

namespace {

std::int32_t clampTolerance(std::int32_t tolerance) { return tolerance <= 0 ? 0 : std::min(tolerance, 255); }

// Bytes a small image's pixels need: every stored row but the last one whole, and the last one's pixels.
std::int64_t pixelBytesNeeded(const ImageFigures& f) { return f.stride * (f.height - 1) + f.width * f.bytesPerPixel; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The definition, plainly.

ImagePoint findImageWholeReference(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                   std::optional<Colour> transparent, ImagePoint start) {
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!big || !small) return kNotFound;
  if (static_cast<std::int64_t>(small->pixels.size()) < pixelBytesNeeded(*small)) return kNotFound;
  const std::int32_t limit = tolerance > 0 ? tolerance : 0;
  const bool startGiven = start.x >= 1 && start.y >= 1;

  // Pixel (x, y) of an image, counted from 1 at the top-left: its first byte, or nullptr when its
  // bytes are not all in the array.
  const auto pixelOf = [](const ImageFigures& f, std::int64_t x, std::int64_t y) -> const std::uint8_t* {
    const std::int64_t offset = f.stride * (f.height - y) + f.bytesPerPixel * (x - 1);
    if (offset + f.bytesPerPixel > static_cast<std::int64_t>(f.pixels.size())) return nullptr;
    return f.pixels.data() + offset;
  };
  const auto isTransparent = [&](const std::uint8_t* p) {
    return transparent && p[0] == blueOf(*transparent) && p[1] == greenOf(*transparent) && p[2] == redOf(*transparent);
  };

  for (std::int64_t Y = big->height; Y >= small->height; --Y) {
    for (std::int64_t X = 1; X <= big->width - small->width + 1; ++X) {
      if (startGiven && !(Y < start.y || (Y == start.y && X > start.x))) continue;
      bool matches = true;
      for (std::int64_t y = 1; y <= small->height && matches; ++y) {
        for (std::int64_t x = 1; x <= small->width && matches; ++x) {
          const std::uint8_t* s = pixelOf(*small, x, y);
          if (isTransparent(s)) continue;
          const std::uint8_t* b = pixelOf(*big, X + x - 1, Y - small->height + y);
          matches = b != nullptr;
          for (int k = 0; k < 3 && matches; ++k) matches = std::abs(int{b[k]} - int{s[k]}) <= limit;
        }
      }
      if (matches) return {static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y)};
    }
  }
  return kNotFound;
}

// ---------------------------------------------------------------------------------------------
// The fast search: a plan, a short plain scan, probes chosen on samples, the kernel's scan.

namespace whole {

namespace {

using Bits = std::array<std::uint64_t, 4>;  // one bit per sample, 256 samples

constexpr std::int64_t kPrescanCandidates = 256;
constexpr std::int64_t kMaxPatternBytes = 32 << 20;

// Kernel as the scanFunction index.
int indexOf(Kernel kernel) { return static_cast<int>(kernel); }

std::optional<Kernel>& forcedKernel() {
  static std::optional<Kernel> forced;
  return forced;
}

bool isTransparentPixel(const Plan& p, const std::uint8_t* pixel) {
  return p.hasTransparent && pixel[0] == p.transparent[0] && pixel[1] == p.transparent[1] &&
         pixel[2] == p.transparent[2];
}

// Everything but the probes; false when either array holds no image or the small one lacks bytes.
bool buildPlan(Plan& p, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
               std::optional<Colour> transparent) {
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!big || !small) return false;
  if (static_cast<std::int64_t>(small->pixels.size()) < pixelBytesNeeded(*small)) return false;
  p.big = big->pixels.data();
  p.bigSize = static_cast<std::int64_t>(big->pixels.size());
  p.W = big->width;
  p.H = big->height;
  p.B = big->bytesPerPixel;
  p.S = big->stride;
  p.small = small->pixels.data();
  p.w = small->width;
  p.h = small->height;
  p.b = small->bytesPerPixel;
  p.s = small->stride;
  p.hasTransparent = transparent.has_value();
  if (transparent) {
    p.transparent[0] = static_cast<std::uint8_t>(blueOf(*transparent));
    p.transparent[1] = static_cast<std::uint8_t>(greenOf(*transparent));
    p.transparent[2] = static_cast<std::uint8_t>(redOf(*transparent));
  }
  p.tolerance = clampTolerance(tolerance);
  if (p.w > p.W || p.h > p.H) return true;  // no candidates
  p.lastRb = p.H - p.h;
  p.lastCx = p.W - p.w;

  p.rowBytes = p.w * p.B;
  p.pitch = (p.rowBytes + 63) / 64 * 64;
  // The rows with a compared pixel; without a transparent colour, all of them.
  p.rows.reserve(static_cast<std::size_t>(p.h));
  for (std::int64_t r = 0; r < p.h; ++r) {
    bool any = !p.hasTransparent;
    for (std::int64_t x = 0; x < p.w && !any; ++x) any = !isTransparentPixel(p, p.small + r * p.s + x * p.b);
    if (any) {
      p.rows.push_back(static_cast<std::int32_t>(r));
      p.topRow = r;
    }
  }
  p.opaque = !p.rows.empty();
  return true;
}

// The small image in the big one's layout, for the vector comparisons; left empty when too large.
void buildPattern(Plan& p) {
  if (p.h * p.pitch > kMaxPatternBytes) return;
  p.pattern.assign(static_cast<std::size_t>(p.h * p.pitch), 0);
  p.care.assign(static_cast<std::size_t>(p.h * p.pitch), 0);
  for (const std::int32_t r : p.rows) {
    const std::uint8_t* row = p.small + r * p.s;
    std::uint8_t* pattern = p.pattern.data() + r * p.pitch;
    std::uint8_t* care = p.care.data() + r * p.pitch;
    if (!p.hasTransparent && p.b == p.B) {
      // The common case: the row as it is, every colour byte compared.
      std::copy(row, row + p.rowBytes, pattern);
      if (p.B == 3) {
        std::fill(care, care + p.rowBytes, std::uint8_t{0xFF});
      } else {
        for (std::int64_t x = 0; x < p.w; ++x) {
          care[4 * x] = care[4 * x + 1] = care[4 * x + 2] = 0xFF;
          pattern[4 * x + 3] = 0;
        }
      }
      continue;
    }
    for (std::int64_t x = 0; x < p.w; ++x) {
      const std::uint8_t* pixel = row + x * p.b;
      if (isTransparentPixel(p, pixel)) continue;
      for (std::int64_t k = 0; k < 3; ++k) {
        pattern[x * p.B + k] = pixel[k];
        care[x * p.B + k] = 0xFF;
      }
    }
  }
}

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

bool advance(const Plan& p, Cell& cell) {
  if (++cell.cx > p.lastCx) {
    cell.cx = 0;
    ++cell.rb;
  }
  return cell.rb <= p.lastRb;
}

Kernel resolve(std::optional<Kernel> kernel) {
  if (kernel && scanFunction(indexOf(*kernel)) != nullptr) return *kernel;
  return activeKernel();
}

}  // namespace

}  // namespace whole

struct WholeImageSearch::State {
  whole::Plan plan;
  bool valid = false;
  bool probesChosen = false;
  std::optional<whole::Kernel> kernel;  // nullopt: the active one at each search
  whole::Probe quick;                   // the first compared small pixel, for the first candidates
};

WholeImageSearch::WholeImageSearch(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                   std::optional<Colour> transparent)
    : state_(std::make_unique<State>()) {
  state_->valid = whole::buildPlan(state_->plan, bigImage, smallImage, tolerance, transparent);
  const whole::Plan& p = state_->plan;
  if (state_->valid && p.opaque) {
    const std::int64_t r = p.rows.front();
    for (std::int64_t x = 0; x < p.w; ++x) {
      const std::uint8_t* pixel = p.small + r * p.s + x * p.b;
      if (whole::isTransparentPixel(p, pixel)) continue;
      state_->quick = whole::probeOf(p, {static_cast<std::int32_t>(x), static_cast<std::int32_t>(r), pixel});
      break;
    }
  }
}

WholeImageSearch::~WholeImageSearch() = default;
void WholeImageSearch::useKernel(std::optional<whole::Kernel> kernel) { state_->kernel = kernel; }
WholeImageSearch::WholeImageSearch(WholeImageSearch&&) noexcept = default;
WholeImageSearch& WholeImageSearch::operator=(WholeImageSearch&&) noexcept = default;

ImagePoint WholeImageSearch::find(ImagePoint start) {
  State& st = *state_;
  whole::Plan& p = st.plan;
  if (!st.valid || p.lastRb < 0 || p.lastCx < 0) return kNotFound;
  whole::Cell cell;
  if (start.x >= 1 && start.y >= 1 && start.y <= p.H) {
    cell.rb = p.H - start.y;
    cell.cx = start.x;
    if (cell.cx > p.lastCx) {
      cell.cx = 0;
      ++cell.rb;
    }
  }
  if (cell.rb > p.lastRb) return kNotFound;
  const auto answer = [&](const whole::Cell& c) {
    return ImagePoint{static_cast<std::int32_t>(c.cx + 1), static_cast<std::int32_t>(p.H - c.rb)};
  };
  if (!p.opaque) return answer(cell);

  // The first candidates plainly: a match among them is found before any probe is chosen.
  for (std::int64_t n = 0; n < whole::kPrescanCandidates; ++n) {
    if (whole::passesProbe(p, st.quick, cell.rb * p.S + cell.cx * p.B) && whole::matchesAt(p, cell.rb, cell.cx)) {
      return answer(cell);
    }
    if (!whole::advance(p, cell)) return kNotFound;
  }
  if (!st.probesChosen) {
    whole::buildPattern(p);
    whole::chooseProbes(p);
    st.probesChosen = true;
  }
  const whole::ScanFunction scan = whole::scanFunction(static_cast<int>(whole::resolve(st.kernel)));
  for (int prefilters = 1;; prefilters = 2) {
    whole::Cell out;
    const whole::ScanResult result = scan(p, cell, prefilters, out);
    if (result == whole::ScanResult::Found) return answer(out);
    if (result == whole::ScanResult::None || prefilters == 2) return kNotFound;
    cell = out;
  }
}

ImagePoint findImageWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                          std::optional<Colour> transparent, ImagePoint start) {
  return WholeImageSearch(bigImage, smallImage, tolerance, transparent).find(start);
}

std::vector<ImagePoint> findAllImagesWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                           std::optional<Colour> transparent, ImagePoint start, std::size_t limit) {
  std::vector<ImagePoint> answers;
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent);
  while (answers.size() < limit) {
    const ImagePoint answer = search.find(start);
    if (answer == kNotFound) break;
    answers.push_back(answer);
    start = answer;
  }
  return answers;
}

ImagePoint anchorPoint(ImagePoint answer, std::int32_t smallWidth, std::int32_t smallHeight, Anchor anchor) {
  if (answer == kNotFound) return answer;
  const std::int64_t x = answer.x, y = answer.y;
  switch (anchor) {
    case Anchor::TopLeft:
      return {answer.x, static_cast<std::int32_t>(y - smallHeight + 1)};
    case Anchor::Centre:
      return {static_cast<std::int32_t>(x + (std::int64_t{smallWidth} - 1) / 2),
              static_cast<std::int32_t>(y - (std::int64_t{smallHeight} - 1) / 2)};
    case Anchor::BottomLeft:
      break;
  }
  return answer;
}

AlphaNeedle applyAlpha(ByteView smallImage, std::optional<Colour> transparent) {
  AlphaNeedle out;
  out.image.assign(smallImage.begin(), smallImage.end());
  out.transparentColour = transparent;
  const std::optional<ImageFigures> f = imageFigures(smallImage);
  if (!f || f->bytesPerPixel != 4) return out;
  const auto blockSize = static_cast<std::int64_t>(f->pixels.size());
  std::vector<std::uint32_t> opaqueColours;
  std::vector<std::int64_t> clear;
  for (std::int64_t r = 0; r < f->height; ++r) {
    for (std::int64_t x = 0; x < f->width; ++x) {
      const std::int64_t at = r * f->stride + 4 * x;
      if (at + 4 > blockSize) break;
      const std::uint8_t* pixel = f->pixels.data() + at;
      if (pixel[3] == 0) {
        clear.push_back(at);
      } else {
        opaqueColours.push_back(pixel[2] | static_cast<std::uint32_t>(pixel[1]) << 8 | static_cast<std::uint32_t>(pixel[0]) << 16);
      }
    }
  }
  out.transparentPixels = clear.size();
  if (clear.empty()) return out;
  Colour colour = 0;
  if (transparent) {
    colour = *transparent & 0x00FFFFFF;
  } else {
    std::sort(opaqueColours.begin(), opaqueColours.end());
    opaqueColours.erase(std::unique(opaqueColours.begin(), opaqueColours.end()), opaqueColours.end());
    // Magenta by custom, else the lowest colour value no opaque pixel has.
    constexpr std::uint32_t kMagenta = 0x00FF00FF;
    if (!std::binary_search(opaqueColours.begin(), opaqueColours.end(), kMagenta)) {
      colour = static_cast<Colour>(kMagenta);
    } else {
      std::uint32_t candidate = 0;
      for (const std::uint32_t used : opaqueColours) {
        if (used != candidate) break;
        ++candidate;
      }
      if (candidate > 0x00FFFFFF) {
        out.transparentPixels = 0;  // every colour is taken: nothing can be left out
        return out;
      }
      colour = static_cast<Colour>(candidate);
    }
  }
  for (const std::int64_t at : clear) {
    std::uint8_t* pixel = out.image.data() + kPrefixSize + at;
    pixel[0] = static_cast<std::uint8_t>(blueOf(colour));
    pixel[1] = static_cast<std::uint8_t>(greenOf(colour));
    pixel[2] = static_cast<std::uint8_t>(redOf(colour));
  }
  out.transparentColour = colour;
  return out;
}

namespace whole {

const char* kernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::Portable:
      return "portable";
    case Kernel::Sse2:
      return "sse2";
    case Kernel::Avx2:
      return "avx2";
    case Kernel::Avx512:
      return "avx512";
  }
  return "?";
}

bool kernelAvailable(Kernel kernel) { return scanFunction(indexOf(kernel)) != nullptr; }

Kernel bestKernel() {
  for (const Kernel kernel : {Kernel::Avx512, Kernel::Avx2, Kernel::Sse2}) {
    if (kernelAvailable(kernel)) return kernel;
  }
  return Kernel::Portable;
}

bool setForcedKernel(std::optional<Kernel> kernel) {
  if (kernel && !kernelAvailable(*kernel)) return false;
  forcedKernel() = kernel;
  return true;
}

Kernel activeKernel() {
  const std::optional<Kernel> forced = forcedKernel();
  return forced ? *forced : bestKernel();
}

ImagePoint findImageWholeWith(Kernel kernel, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                              std::optional<Colour> transparent, ImagePoint start) {
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent);
  search.useKernel(kernel);
  return search.find(start);
}

}  // namespace whole

}  // namespace tamblin
