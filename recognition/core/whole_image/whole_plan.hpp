#pragma once
// The prepared form of a whole-image search (whole_image_search.hpp) that the scan kernels work on.
// Internal to the core.
#include <cstdint>
#include <vector>

namespace tamblin::whole {

// A candidate as stored rows and columns, both from 0: rb = H - Y (the big image's stored row under
// the small image's bottom row), cx = X - 1.
struct Cell {
  std::int64_t rb = 0;
  std::int64_t cx = 0;
};

// A small-image pixel the scan tests for every candidate that passes the prefilter, chosen because
// few candidates pass it (and few pass it together with the tests before it).
struct Probe {
  std::int64_t offset = 0;             // from the candidate's first byte: dy x S + dx x B
  std::uint8_t colour[3] = {0, 0, 0};  // blue, green, red
  // Each byte a passes when (a - low) mod 256 <= width: low = max(0, colour - t), width =
  // min(255, colour + t) - low.
  std::uint8_t low[3] = {0, 0, 0};
  std::uint8_t width[3] = {0, 0, 0};
};

// One colour byte of a small-image pixel, the cheapest test: the scan reads it for every candidate.
struct ByteProbe {
  std::int64_t offset = 0;  // probe offset + channel
  std::uint8_t low = 0, width = 0;
};

inline constexpr int kMaxProbes = 4;
inline constexpr int kMaxBytePrefilter = 2;

struct Plan {
  // The big image.
  const std::uint8_t* big = nullptr;
  std::int64_t bigSize = 0;  // bytes of the pixel block in the array
  std::int64_t W = 0, H = 0, B = 0, S = 0;
  // The small image as it lies in the array.
  const std::uint8_t* small = nullptr;
  std::int64_t w = 0, h = 0, b = 0, s = 0;
  bool hasTransparent = false;
  std::uint8_t transparent[3] = {0, 0, 0};  // blue, green, red
  // 0 to 255; 0 compares exactly.
  std::int32_t tolerance = 0;

  std::int64_t lastRb = -1, lastCx = -1;  // the last candidate row and column; -1: no candidates
  bool opaque = false;                    // some small pixel is compared

  // The small image in the big image's layout, one row of pitch bytes per stored row (pitch a
  // multiple of 64, at least w x B): colour bytes in pattern, 0xFF in care where a byte is
  // compared (colour bytes of compared pixels), 0 elsewhere (fourth bytes, transparent pixels, the
  // rest of the pitch). Empty when the small image is too large to copy; then the kernels compare
  // from the small image itself.
  std::int64_t rowBytes = 0, pitch = 0;
  std::vector<std::uint8_t> pattern, care;
  // Stored rows of the small image holding a compared pixel, in the order they are checked.
  std::vector<std::int32_t> rows;
  std::int64_t topRow = 0;  // the highest of them

  // The prefilter (one or two bytes, close together), then the probes (whole pixels).
  int prefilterCount = 0;
  ByteProbe prefilter[kMaxBytePrefilter];
  int probeCount = 0;
  Probe probes[kMaxProbes];
  std::int64_t reach = 0;  // beyond the largest offset of all of them, the last byte they read + 1
};

inline bool isTransparentPixel(const Plan& p, const std::uint8_t* pixel) {
  return p.hasTransparent && pixel[0] == p.transparent[0] && pixel[1] == p.transparent[1] &&
         pixel[2] == p.transparent[2];
}

// The small image's pixel (dx, dy) (dy a stored row, 0 its bottom one) as a probe.
Probe probeAt(const Plan& plan, std::int64_t dx, std::int64_t dy);
// The prefilter and the probes, chosen on samples of the big image (probe_choice.cpp); the plan
// is complete but for them.
void chooseProbes(Plan& plan);

// Whether every compared small pixel lies within tolerance of the big pixel under it at candidate
// (rb, cx), with every bounds check: the portable verifier the kernels fall back on.
bool matchesAt(const Plan& plan, std::int64_t rb, std::int64_t cx);
// Whether the big pixel at offset passes probe (all three bytes in the array and within tolerance).
bool passesProbe(const Plan& plan, const Probe& probe, std::int64_t candidateOffset);

// Whether the candidate at offset passes the prefilter and the probes (every byte in the array).
bool passesAll(const Plan& plan, std::int64_t candidateOffset);

// The first matching candidate at or after from (in search order) up to and including the last one,
// into out (Found), or None. The vector scans test the first `prefilters` bytes of the prefilter
// (1 or 2, at most plan.prefilterCount); with one, when a candidate row has passed it in more than a
// eighth of its blocks, they stop with Escalate and out the cell to go on from with two. The
// portable scan tests everything always. plan.prefilterCount >= 1 and plan.opaque.
enum class ScanResult { None, Found, Escalate };
ScanResult scanPortable(const Plan& plan, Cell from, int prefilters, Cell& out);
ScanResult scanSse2(const Plan& plan, Cell from, int prefilters, Cell& out);
ScanResult scanAvx2(const Plan& plan, Cell from, int prefilters, Cell& out);
ScanResult scanAvx512(const Plan& plan, Cell from, int prefilters, Cell& out);

struct Features {
  bool sse2 = false, avx2 = false, avx512bw = false;
};
const Features& cpuFeatures();

// The scan of kernel 0 (portable), 1 (SSE2), 2 (AVX2) or 3 (AVX-512 BW); nullptr when this build or
// this CPU lacks it.
using ScanFunction = ScanResult (*)(const Plan&, Cell, int, Cell&);
ScanFunction scanFunction(int kernel);

}  // namespace tamblin::whole
