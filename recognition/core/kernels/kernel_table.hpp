#pragma once
// What the kernels work on, and the table of one instruction set's kernels.
//
// Jobs hold raw pointers and sizes only, so that the files built with wider instruction sets share
// no inline code or template with the rest of the program (a shared inline function compiled there
// could be the copy the linker keeps, and then run on a CPU without them). The searches above
// (byte_search.cpp, image_search.cpp, colour_search.cpp, whole_image_search.cpp) turn their
// arguments into jobs; nothing here knows of them.
#include <cstddef>
#include <cstdint>

#include "recognition/core/kernels/kernel.hpp"

namespace tamblin::kernels {

inline constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// A colour's ranges repeated pixel after pixel, as a vector loaded at a pixel sees them: the widest
// vector and more, in whole 12 bytes (four 3-byte or three 4-byte pixels).
inline constexpr std::size_t kPixelPatternLength = 72;

// A byte b lies in the range of (low, span) when b - low, taken modulo 256, is at most span: the
// bytes low to low + span. Equal to v: low = v, span = 0; within a tolerance of v: see
// recognition/core/byte_range.hpp.

// A few needle positions checked for every candidate before the whole needle is compared: the
// probes. The first `firstLevel` are checked at every candidate; the others only for vectors of
// candidates that passed those, so that a flood of candidates costs a few more instructions each,
// not a comparison.
struct ProbePlan {
  static constexpr int kMaxProbes = 12;
  static constexpr int kMaxFirstLevel = 4;
  int count = 0;
  int firstLevel = 0;
  std::size_t offset[kMaxProbes] = {};  // positions in the needle, all different
};

// What a byte search learns while it scans (see search_driver.inl). It lives in the job, so that
// the kernels keep no aggregate on their own stack, and a search resumed later goes on from it.
struct ByteSearchLearning {
  static constexpr std::size_t kKept = 64;
  std::size_t kept[kKept];    // candidates that passed the first level, the latest kKept of them
  std::size_t noted = 0;      // how many were noted in all
  std::size_t failures = 0;   // full comparisons that failed
  std::size_t judged = 0;     // vectors in which some candidate passed the first level
  std::size_t since = 0;      // where the probes were last chosen
  int relearnt = 0;           // how often they were chosen anew
};

// First offset p with from <= p <= hayLength - needleLength where hay[p + k] lies in needle byte
// k's range for every k, or kNoMatch. needleLength >= 1; low and span hold needleLength bytes each
// (for an exact search low is the needle and span all zero); the probes lie inside the needle.
struct ByteSearchJob {
  const std::uint8_t* hay = nullptr;
  std::size_t hayLength = 0;
  const std::uint8_t* low = nullptr;
  const std::uint8_t* span = nullptr;
  std::size_t needleLength = 0;
  bool exact = false;  // every span is 0
  std::size_t from = 0;
  ProbePlan probes;
  ByteSearchLearning learning;
};

// Pixels visited in stored order from the first one that begins at or after from. A pixel is
// bytesPerPixel bytes at offset row x stride + column x bytesPerPixel, for row < rows and column <
// width, and counts only when all its bytes lie inside length. It matches when its first three
// bytes (blue, green, red) lie in their ranges. Result: its offset, or kNoMatch.
// width x bytesPerPixel <= stride; bytesPerPixel 3, or 4 with stride = 4 x width (no padding).
struct PixelScanJob {
  static constexpr std::size_t kPatternLength = kPixelPatternLength;
  const std::uint8_t* block = nullptr;
  std::size_t length = 0;
  std::size_t stride = 0;
  std::size_t width = 0;
  std::size_t rows = 0;
  std::size_t bytesPerPixel = 3;
  std::size_t from = 0;
  bool exact = false;  // every span is 0
  // The ranges of blue, green and red, repeated pixel after pixel (the fourth byte of 4-byte pixels
  // has low 0 and span 255: any byte). Filled by the caller.
  std::uint8_t low[kPatternLength];
  std::uint8_t span[kPatternLength];
};

// ---------------------------------------------------------------------------------------------
// The whole-image search (recognition/core/whole_image_search.hpp)

// What every scan of a whole-image search compares, whatever screens its candidates.
//
// The big image's pixel block: rows of `stride` bytes, `bytesPerPixel` (3 or 4) bytes a pixel,
// `length` bytes of it in the array. A candidate is a cell: the stored row under the small image's
// bottom row and the column under its left one, both from 0. Its base, row x stride + column x
// bytesPerPixel, is where the small image's first byte lies; the small image's stored row r (0 its
// bottom one) lies r x stride further on.
//
// The small image as byte ranges in the big image's layout: its stored row r is the rowBytes
// (width x bytesPerPixel) bytes from r x pitch in low and span, and after them pitch - rowBytes
// bytes that take any byte (low 0, span 255), as fourth bytes and transparent pixels do. pitch is a
// multiple of 64, so that rows compare in whole vectors of any width. A candidate matches when each
// byte of each row in `rows` lies in its range.
//
// Candidates are visited in the search's order (stored rows upwards, each from column 0 to
// lastColumn) from the one whose base is `from` to the one whose base is `last`, both included.
// The planner ends them where a compared pixel would leave the array, so every compared byte of
// every candidate lies in it; the bytes past the array take any value.
struct WholeImageJob {
  const std::uint8_t* big = nullptr;
  std::size_t length = 0;
  std::size_t stride = 0;
  std::size_t bytesPerPixel = 3;
  std::size_t lastColumn = 0;
  std::size_t from = 0;
  std::size_t last = 0;
  const std::uint8_t* low = nullptr;
  const std::uint8_t* span = nullptr;
  std::size_t pitch = 0;
  std::size_t rowBytes = 0;
  const std::size_t* rows = nullptr;  // the small image's stored rows with a compared pixel
  std::size_t rowCount = 0;
  bool exact = false;  // every compared byte's span is 0
};

// The screen of the exact whole-image scan: one or two colour bytes of the small image tested at
// every candidate (a load and a compare for a vector of candidates), then, where they pass, up to
// four of its pixels, all chosen on samples of the big image as ones that few candidates pass
// (whole_image_probes.cpp). Only candidates that pass everything are compared in full. All belong
// to compared pixels, so they lie in the array for every candidate.
struct WholeImageScreen {
  static constexpr int kMaxBytes = 2;
  static constexpr int kMaxPixels = 4;
  // Ranges are repeated over a vector's length, so that a vector of candidates loads them.
  struct Byte {
    std::size_t offset;  // from a candidate's base
    std::uint8_t low[kPixelPatternLength];
    std::uint8_t span[kPixelPatternLength];
  };
  struct Pixel {
    std::size_t offset;  // from a candidate's base
    // Its blue, green and red ranges pixel after pixel (fourth bytes: any).
    std::uint8_t low[kPixelPatternLength];
    std::uint8_t span[kPixelPatternLength];
  };
  int byteCount = 0;    // 1 or 2
  int bytesTested = 1;  // of them: 1, and 2 from where one let too many candidates through
  Byte bytes[kMaxBytes] = {};
  int pixelCount = 0;
  Pixel pixels[kMaxPixels] = {};
};

// A scan that let a few compared pixels fail would take the same WholeImageJob beside a screen of
// its own.
struct WholeScanJob {
  WholeImageJob image;
  WholeImageScreen screen;
};

// The near scan (whole_image_search.hpp's near matches): the image job's candidates, each matching
// where no more than `misses` of the small image's compared pixels fail. The planner ends them
// where a compared pixel would leave the array (candidates further on, with some of their pixels
// missing, are not the kernel's), so every compared byte of every candidate lies in it; low and
// span hold 64 bytes more after their last row, which any value may fill.
//
// The screen is a pigeonhole: misses + 1 disjoint groups of compared pixels (groupCount of them,
// group g's in pixels from groupEnd[g - 1], or 0, up to groupEnd[g]). A candidate at which no
// more than the misses fail has a group whose pixels all pass; only candidates some group passes
// whole are counted in full.
//
// Exact searches may screen with runs instead (gramCount above 0): the groups are then runs of
// runPixels compared pixels side by side in a small row, and the big image is probed every
// probeStep pixels of each row, close enough that a probe lies inside any run wherever it occurs
// far enough from the run's end for the 8 bytes it reads to lie in it. A probe's bytes (their
// colour bytes, gramMask) are looked up among the runs' grams by a hash (the top hashBits bits of
// the bytes times kGramMultiplier): a gram met there names a run that may lie around it, and the
// candidate under it, whose run is compared whole before the candidate is counted.
struct NearGram {
  std::uint64_t bytes;    // the 8 bytes a probe reads inside the run, masked
  std::size_t run;        // which run
  std::size_t back;       // bytes from the candidate's base to the probe
  std::size_t column;     // columns from the candidate's to the probe's
  std::size_t rowsUp;     // stored rows from the candidate's to the probe's
};
inline constexpr std::uint64_t kGramMultiplier = 0x9E3779B97F4A7C15ull;

struct NearScanJob {
  WholeImageJob image;
  std::size_t misses = 0;
  const WholeImageScreen::Pixel* pixels = nullptr;
  const std::size_t* groupEnd = nullptr;
  std::size_t groupCount = 0;
  // A byte of each group's first pixel, tested before the group's pixels; none: the pixels at once.
  const WholeImageScreen::Byte* firstBytes = nullptr;

  std::size_t gramCount = 0;
  const NearGram* grams = nullptr;      // by hash
  const std::uint32_t* bucket = nullptr;  // hash k's grams: bucket[k] up to bucket[k + 1]
  const std::uint64_t* hashed = nullptr;  // bit k: some gram has hash k
  unsigned hashBits = 0;
  std::uint64_t gramMask = 0;
  std::size_t runPixels = 0, probeStep = 0;
  const std::size_t* runOffsets = nullptr;    // run r's first byte from a candidate's base
  const std::size_t* runRanges = nullptr;     // and in low and span
  std::size_t mostRowsUp = 0;                 // the greatest rowsUp of a gram
};

struct KernelTable {
  Kernel kernel;
  // The job's search. Chooses its second-level probes anew as it learns where candidates fail,
  // leaving what it learnt in job.probes and job.learning.
  std::size_t (*findBytes)(ByteSearchJob& job);
  // The job's search over its first `count` candidates only, with the probes as they are and
  // learning nothing: for a match right at the start, found before any planning.
  std::size_t (*findBytesNear)(const ByteSearchJob& job, std::size_t count);
  // Bit i set when at[i] lies in the range of (low, span), for i from 0 to 63: the planner's sample.
  std::uint64_t (*passMask)(const std::uint8_t* at, std::uint8_t low, std::uint8_t span);
  std::size_t (*findPixel)(const PixelScanJob& job);
  // The first of the job's candidates that matches, by its base, or kNoMatch. Leaves
  // job.screen.bytesTested at 2 once it took the second byte on.
  std::size_t (*scanWhole)(WholeScanJob& job);
  // The first of the job's candidates that matches, by its base, or kNoMatch.
  std::size_t (*scanNear)(const NearScanJob& job);
};

// The kernels of one instruction set, each defined in its own file built for it; call the vector
// ones only where the CPU has them.
// (kernelTable below hands out only those.)
extern const KernelTable kPortableKernels;
extern const KernelTable kSse2Kernels;
extern const KernelTable kAvx2Kernels;
extern const KernelTable kAvx512Kernels;

// The table of a kernel this CPU can run, or nullptr (Scalar has none: it is the reference).
const KernelTable* kernelTable(Kernel kernel);

}  // namespace tamblin::kernels
