// Choosing the screen of a whole-image scan on samples of the big image.
//
// The screen's first byte is the colour byte of the small image that fewest sampled big pixels
// pass (over every compared pixel, or a spread of 2048 of them); its second, the rarest byte near
// it (the same small row, within 64 bytes: the same cache lines), which the scan takes on where one
// byte lets too many candidates through.
//
// Its pixels are small pixels tried on 8 runs of 32 neighbouring candidates on rows spread over
// the candidate rows, so that pixels which pass together show: each time the one that fewest
// samples pass together with the bytes and the pixels before it (ties: fewest alone, then farthest
// from those chosen), from the pixels whose bytes are rarest and a 3 x 3 grid over the small image.
#include "recognition/core/kernels/whole_image_probes.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdlib>
#include <vector>

#include "recognition/core/byte_range.hpp"
#include "recognition/core/whole_image_rules.hpp"

namespace tamblin::kernels {

namespace {

using whole_image::Cell;
using whole_image::offsetOf;

using Bits = std::array<std::uint64_t, 4>;  // one bit per sample, 256 samples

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

// A small pixel by its column and stored row (0 the bottom one).
struct PixelRef {
  std::int32_t dx = 0, dy = 0;
  const std::uint8_t* colour = nullptr;
};

// A small pixel as a screen pixel: where it lies from a candidate's base, its three ranges.
struct Probe {
  std::int64_t offset = 0;
  ByteRange range[3];
};

// How many sampled big pixels have each value in each colour byte: 8 stretches of up to 256
// pixels on rows spread over the picture. A byte's rate does not depend on where it lies in the
// small image, so this tells how rare every colour byte of the small image is.
struct ByteRates {
  std::uint32_t prefix[3][257] = {};
  std::uint32_t total = 0;
  // Sampled pixels whose byte c lies in range.
  std::uint32_t count(int c, ByteRange range) const { return prefix[c][range.low + range.span + 1] - prefix[c][range.low]; }
};

void sampleRates(const ImageFigures& big, ByteRates& rates) {
  const std::int64_t W = big.width, H = big.height, B = big.bytesPerPixel;
  const auto size = static_cast<std::int64_t>(big.pixels.size());
  // Two sets of counts, alternating, so that runs of one value do not wait on themselves.
  std::uint32_t counts[2][3][256] = {};
  constexpr int kStretches = 8;
  const std::int64_t length = std::min<std::int64_t>(256, W);
  for (int g = 0; g < kStretches; ++g) {
    const std::int64_t row = (H - 1) * (2 * g + 1) / (2 * kStretches);
    const std::int64_t column = (W - length) * g / (kStretches - 1);
    const std::int64_t from = offsetOf(Cell{row, column}, big.stride, B);
    if (from + B > size) continue;
    const std::int64_t n = std::min<std::int64_t>(length, (size - from - B) / B + 1);
    const std::uint8_t* at = big.pixels.data() + from;
    for (std::int64_t i = 0; i < n; ++i, at += B) {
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

}  // namespace

void chooseWholeImageScreen(WholeScanJob& job, const WholeImagePair& images) {
  const ImageFigures& big = images.big;
  const ImageFigures& small = images.small;
  const std::int64_t S = big.stride, B = big.bytesPerPixel;
  const std::int64_t w = small.width, h = small.height;
  const auto bigSize = static_cast<std::int64_t>(big.pixels.size());
  const std::uint8_t* bigPixels = big.pixels.data();
  const std::uint8_t t = images.tolerance;
  ByteRates rates;
  sampleRates(big, rates);

  const auto pixelAt = [&](std::int64_t dx, std::int64_t dy) {
    return small.pixels.data() + offsetOf(Cell{dy, dx}, small.stride, small.bytesPerPixel);
  };
  const auto transparent = [&](const std::uint8_t* pixel) {
    return whole_image::isTransparentPixel(pixel, images.transparent);
  };
  ByteRef first;
  first.count = ~std::uint32_t{0};
  std::uint32_t table[3][256];
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) table[c][v] = rates.count(c, toleranceRange(static_cast<std::uint8_t>(v), t));
  }
  constexpr std::size_t kRare = 16;
  struct Rare {
    std::uint64_t rate;
    std::int32_t dx, dy;
  };
  std::vector<Rare> rare;  // the rarest pixels by the product of their bytes' counts, rarest first
  rare.reserve(kRare + 1);
  const std::int64_t pixels = w * h;
  const std::int64_t step = std::max<std::int64_t>(1, pixels / 2048);
  for (std::int64_t i = 0; i < pixels; i += step) {
    const std::int64_t dy = i / w, dx = i % w;
    const std::uint8_t* pixel = pixelAt(dx, dy);
    if (transparent(pixel)) continue;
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

  WholeImageScreen& screen = job.screen;
  const auto screenByte = [&](const ByteRef& ref) {
    WholeImageScreen::Byte& byte = screen.bytes[screen.byteCount++];
    byte.offset = static_cast<std::size_t>(offsetOf(Cell{ref.dy, ref.dx}, S, B) + ref.channel);
    const ByteRange range = toleranceRange(pixelAt(ref.dx, ref.dy)[ref.channel], t);
    std::fill(std::begin(byte.low), std::end(byte.low), range.low);
    std::fill(std::begin(byte.span), std::end(byte.span), range.span);
  };
  screen.byteCount = 0;
  screen.bytesTested = 1;
  screenByte(first);
  {
    ByteRef second;
    second.count = ~std::uint32_t{0};
    const std::int64_t firstAt = std::int64_t{first.dx} * B + first.channel;
    const std::int64_t lowest = std::max<std::int64_t>(0, first.dx - 64 / B);
    const std::int64_t highest = std::min<std::int64_t>(w - 1, first.dx + 64 / B);
    for (std::int64_t dx = lowest; dx <= highest; ++dx) {
      const std::uint8_t* pixel = pixelAt(dx, first.dy);
      if (transparent(pixel)) continue;
      for (int c = 0; c < 3; ++c) {
        const std::int64_t at = dx * B + c;
        if (at == firstAt || std::abs(at - firstAt) >= 64) continue;
        const std::uint32_t n = table[c][pixel[c]];
        if (n < second.count) second = {static_cast<std::int32_t>(dx), first.dy, c, n};
      }
    }
    if (second.count != ~std::uint32_t{0}) screenByte(second);
  }

  // The pixels to choose from.
  std::vector<PixelRef> refs;
  const auto add = [&](std::int64_t dx, std::int64_t dy) {
    const std::uint8_t* pixel = pixelAt(dx, dy);
    if (transparent(pixel)) return;
    for (const PixelRef& r : refs) {
      if (r.dx == dx && r.dy == dy) return;
    }
    refs.push_back({static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), pixel});
  };
  for (const Rare& r : rare) add(r.dx, r.dy);
  for (int gy = 0; gy < 3; ++gy) {
    for (int gx = 0; gx < 3; ++gx) add((w - 1) * gx / 2, (h - 1) * gy / 2);
  }

  // 8 runs of 32 neighbouring candidates (sample i of run g is bit 32 g + i).
  const WholeImageJob& image = job.image;
  const auto lastRow = static_cast<std::int64_t>(image.last / image.stride);
  const auto lastColumn = static_cast<std::int64_t>(image.lastColumn);
  constexpr int kGroups = 8, kRun = 32;
  const std::int64_t run = std::min<std::int64_t>(kRun, lastColumn + 1);
  std::int64_t runStart[kGroups];
  std::uint32_t seed = 12345u;
  for (int g = 0; g < kGroups; ++g) {
    const std::int64_t row = lastRow * (2 * g + 1) / (2 * kGroups);
    seed = seed * 1664525u + 1013904223u;
    const std::int64_t spread = lastColumn + 1 - run;
    const std::int64_t column = spread > 0 ? static_cast<std::int64_t>(seed >> 8) % (spread + 1) : 0;
    runStart[g] = offsetOf(Cell{row, column}, S, B);
  }
  std::vector<Probe> probes(refs.size());
  for (std::size_t j = 0; j < refs.size(); ++j) {
    probes[j].offset = offsetOf(Cell{refs[j].dy, refs[j].dx}, S, B);
    for (int c = 0; c < 3; ++c) probes[j].range[c] = toleranceRange(refs[j].colour[c], t);
  }
  // Asking for every line first lets the memory system fetch them side by side.
  for (int g = 0; g < kGroups; ++g) {
    for (const Probe& probe : probes) {
      const std::int64_t from = runStart[g] + probe.offset;
      const std::int64_t to = std::min(from + run * B, bigSize);
      for (std::int64_t at = from; at < to; at += 64) prefetch(bigPixels + at);
    }
  }
  // Samples in the array for an offset, in each run.
  const auto inArray = [&](int g, std::int64_t offset) {
    const std::int64_t from = runStart[g] + offset;
    return from + B > bigSize ? std::int64_t{0} : std::min<std::int64_t>(run, (bigSize - from - B) / B + 1);
  };
  Bits current{};
  for (int g = 0; g < kGroups; ++g) {
    std::uint64_t bits = 0;
    for (std::int64_t i = 0; i < run; ++i) {
      bool pass = true;
      for (int k = 0; k < screen.byteCount; ++k) {
        const std::int64_t at = runStart[g] + i * B + static_cast<std::int64_t>(screen.bytes[k].offset);
        pass = pass && at < bigSize && inRange(bigPixels[at], screen.bytes[k].low[0], screen.bytes[k].span[0]);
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
      const std::uint8_t* at = bigPixels + runStart[g] + probe.offset;
      std::uint64_t bits = 0;
      for (std::int64_t i = 0; i < n; ++i, at += B) {
        const bool pass = inRange(at[0], probe.range[0]) && inRange(at[1], probe.range[1]) && inRange(at[2], probe.range[2]);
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
  screen.pixelCount = 0;
  while (screen.pixelCount < WholeImageScreen::kMaxPixels) {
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
    WholeImageScreen::Pixel& pixel = screen.pixels[screen.pixelCount++];
    pixel.offset = static_cast<std::size_t>(probes[best].offset);
    repeatPixelRanges(probes[best].range, static_cast<std::size_t>(B), pixel.low, pixel.span, kPixelPatternLength);
  }
}

void chooseNearGroups(NearGroups& groups, const WholeImagePair& images, std::size_t misses) {
  const ImageFigures& big = images.big;
  const ImageFigures& small = images.small;
  const std::int64_t S = big.stride, B = big.bytesPerPixel;
  ByteRates rates;
  sampleRates(big, rates);
  std::uint32_t table[3][256];
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) table[c][v] = rates.count(c, toleranceRange(static_cast<std::uint8_t>(v), images.tolerance));
  }
  // Every compared pixel by how many sampled pixels pass its three bytes one by one.
  struct Rated {
    std::uint64_t rate;
    std::int64_t dx, dy;
  };
  std::vector<Rated> rated;
  for (std::int64_t dy = 0; dy < small.height; ++dy) {
    for (std::int64_t dx = 0; dx < small.width; ++dx) {
      const std::uint8_t* pixel = small.pixels.data() + offsetOf(Cell{dy, dx}, small.stride, small.bytesPerPixel);
      if (whole_image::isTransparentPixel(pixel, images.transparent)) continue;
      rated.push_back({std::uint64_t{table[0][pixel[0]] + 1} * (table[1][pixel[1]] + 1) * (table[2][pixel[2]] + 1), dx, dy});
    }
  }
  std::stable_sort(rated.begin(), rated.end(), [](const Rated& a, const Rated& b) { return a.rate < b.rate; });
  const std::size_t count = misses + 1;
  const std::size_t each = std::min(kNearGroupPixels, rated.size() / count);
  groups.pixels.clear();
  groups.groupEnd.clear();
  groups.firstBytes.clear();
  groups.pixels.reserve(count * each);
  groups.firstBytes.reserve(count);
  std::uint64_t passedBytes = 0;
  for (std::size_t g = 0; g < count; ++g) {
    for (std::size_t k = 0; k < each; ++k) {
      const Rated& r = rated[k * count + g];
      const std::uint8_t* pixel = small.pixels.data() + offsetOf(Cell{r.dy, r.dx}, small.stride, small.bytesPerPixel);
      const ByteRange range[3] = {toleranceRange(pixel[0], images.tolerance), toleranceRange(pixel[1], images.tolerance),
                                  toleranceRange(pixel[2], images.tolerance)};
      WholeImageScreen::Pixel& probe = groups.pixels.emplace_back();
      probe.offset = static_cast<std::size_t>(offsetOf(Cell{r.dy, r.dx}, S, B));
      repeatPixelRanges(range, static_cast<std::size_t>(B), probe.low, probe.span, kPixelPatternLength);
      if (k > 0) continue;
      // The group is tested first on the byte of its first pixel that fewest samples pass.
      int channel = 0;
      for (int c = 1; c < 3; ++c) {
        if (table[c][pixel[c]] < table[channel][pixel[channel]]) channel = c;
      }
      passedBytes += table[channel][pixel[channel]];
      WholeImageScreen::Byte& byte = groups.firstBytes.emplace_back();
      byte.offset = probe.offset + static_cast<std::size_t>(channel);
      std::fill(std::begin(byte.low), std::end(byte.low), range[channel].low);
      std::fill(std::begin(byte.span), std::end(byte.span), range[channel].span);
    }
    groups.groupEnd.push_back(groups.pixels.size());
  }
  // Bytes that let through more than one sampled pixel in 16 on average cost more than they save.
  if (rates.total == 0 || 16 * passedBytes > std::uint64_t{rates.total} * count) groups.firstBytes.clear();
}

bool chooseNearGrams(NearGrams& out, const WholeImagePair& images, std::size_t misses, std::size_t pitch) {
  const ImageFigures& big = images.big;
  const ImageFigures& small = images.small;
  const std::int64_t S = big.stride, B = big.bytesPerPixel;
  const std::int64_t w = small.width, h = small.height;
  // A probe reads 8 bytes: with 3 bytes a pixel they reach into its third pixel, with 4 its second.
  const std::int64_t gramPixels = B == 3 ? 3 : 2;
  const std::uint64_t mask = B == 3 ? ~std::uint64_t{0} : 0x00FFFFFF00FFFFFFull;
  const auto colourAt = [&](std::int64_t dx, std::int64_t dy) {
    return small.pixels.data() + offsetOf(Cell{dy, dx}, small.stride, small.bytesPerPixel);
  };
  // The 8 bytes a probe reads from pixel (dx, dy) on, in the big image's layout.
  const auto gramAt = [&](std::int64_t dx, std::int64_t dy) {
    std::uint64_t bytes = 0;
    for (std::int64_t k = 0; k < 8; ++k) {
      const std::uint8_t* pixel = colourAt(dx + k / B, dy);
      const std::int64_t channel = k % B;
      bytes |= static_cast<std::uint64_t>(channel < 3 ? pixel[channel] : 0) << (8 * k);
    }
    return bytes & mask;
  };
  // Stretches of compared pixels side by side, by row.
  struct Stretch {
    std::int64_t dy, from, length;
  };
  std::vector<Stretch> stretches;
  for (std::int64_t dy = 0; dy < h; ++dy) {
    for (std::int64_t dx = 0; dx < w;) {
      std::int64_t end = dx;
      while (end < w && !whole_image::isTransparentPixel(colourAt(end, dy), images.transparent)) ++end;
      if (end > dx) stretches.push_back({dy, dx, end - dx});
      dx = end + 1;
    }
  }
  const std::size_t count = misses + 1;
  std::int64_t L = 12;
  for (; L >= gramPixels; --L) {
    std::size_t runs = 0;
    for (const Stretch& s : stretches) runs += static_cast<std::size_t>(s.length / L);
    if (runs >= count) break;
  }
  if (L < gramPixels) return false;
  const std::int64_t step = L - gramPixels + 1;

  struct Run {
    std::int64_t dx, dy;
    std::uint64_t met = 0;
  };
  // Every gram of every run, each once, in a table of twice as many places (open addressing).
  std::vector<Run> runs;
  for (const Stretch& s : stretches) {
    for (std::int64_t k = 0; k + L <= s.length; k += L) runs.push_back({s.from + k, s.dy});
  }
  struct Place {
    std::uint64_t bytes;
    std::uint32_t met;
    bool used;
  };
  unsigned bits = 4;
  while ((std::size_t{1} << bits) < 2 * runs.size() * static_cast<std::size_t>(step)) ++bits;
  std::vector<Place> table(std::size_t{1} << bits, Place{0, 0, false});
  const auto placeOf = [&](std::uint64_t bytes) -> Place& {
    std::size_t k = static_cast<std::size_t>((bytes * kGramMultiplier) >> (64 - bits));
    while (table[k].used && table[k].bytes != bytes) k = (k + 1) & (table.size() - 1);
    return table[k];
  };
  for (const Run& r : runs) {
    for (std::int64_t j = 0; j < step; ++j) {
      Place& place = placeOf(gramAt(r.dx + j, r.dy));
      place.bytes = gramAt(r.dx + j, r.dy);
      place.used = true;
    }
  }
  // Probes on 32 rows spread over the big image, up to 512 a row.
  const auto size = static_cast<std::int64_t>(big.pixels.size());
  const std::int64_t apart = std::max<std::int64_t>(1, big.width / 512);
  std::int64_t probes = 0;
  for (int g = 0; g < 32; ++g) {
    const std::int64_t row = (big.height - 1) * (2 * g + 1) / 64;
    for (std::int64_t x = 0; x < big.width; x += apart) {
      const std::int64_t at = offsetOf(Cell{row, x}, S, B);
      if (at + 8 > size) break;
      std::uint64_t bytes = 0;
      for (int k = 0; k < 8; ++k) bytes |= static_cast<std::uint64_t>(big.pixels[static_cast<std::size_t>(at + k)]) << (8 * k);
      Place& place = placeOf(bytes & mask);
      if (place.used) ++place.met;
      ++probes;
    }
  }
  if (probes == 0) return false;
  for (Run& r : runs) {
    for (std::int64_t j = 0; j < step; ++j) r.met += placeOf(gramAt(r.dx + j, r.dy)).met;
  }
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.met < b.met; });
  runs.resize(count);

  out = NearGrams{};
  out.mask = mask;
  out.runPixels = static_cast<std::size_t>(L);
  out.probeStep = static_cast<std::size_t>(step);
  std::uint64_t metInAll = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    out.runOffsets.push_back(static_cast<std::size_t>(offsetOf(Cell{run.dy, run.dx}, S, B)));
    out.runRanges.push_back(static_cast<std::size_t>(run.dy * static_cast<std::int64_t>(pitch) + run.dx * B));
    out.mostRowsUp = std::max(out.mostRowsUp, static_cast<std::size_t>(run.dy));
    metInAll += run.met;
    for (std::int64_t j = 0; j < step; ++j) {
      out.grams.push_back({gramAt(run.dx + j, run.dy), r, static_cast<std::size_t>(offsetOf(Cell{run.dy, run.dx + j}, S, B)),
                           static_cast<std::size_t>(run.dx + j), static_cast<std::size_t>(run.dy)});
    }
  }
  out.perProbe = static_cast<double>(metInAll) / static_cast<double>(probes);
  // A table of about 16 bits for each gram, so that few probes meet a hash of none.
  out.hashBits = 10;
  while (out.hashBits < 22 && (std::size_t{1} << out.hashBits) < 16 * out.grams.size()) ++out.hashBits;
  const unsigned shift = 64 - out.hashBits;
  const std::size_t buckets = std::size_t{1} << out.hashBits;
  const auto hashOf = [&](const NearGram& g) { return static_cast<std::size_t>((g.bytes * kGramMultiplier) >> shift); };
  std::stable_sort(out.grams.begin(), out.grams.end(), [&](const NearGram& a, const NearGram& b) { return hashOf(a) < hashOf(b); });
  out.bucket.assign(buckets + 1, 0);
  out.hashed.assign((buckets + 63) / 64, 0);
  for (const NearGram& g : out.grams) {
    ++out.bucket[hashOf(g) + 1];
    out.hashed[hashOf(g) >> 6] |= std::uint64_t{1} << (hashOf(g) & 63);
  }
  for (std::size_t k = 0; k < buckets; ++k) out.bucket[k + 1] += out.bucket[k];
  return true;
}

}  // namespace tamblin::kernels
