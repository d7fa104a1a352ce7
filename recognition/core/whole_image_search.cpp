#include "recognition/core/whole_image_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_range.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/kernels/whole_image_probes.hpp"
#include "recognition/core/whole_image_rules.hpp"

namespace tamblin {

using whole_image::Cell;
using whole_image::Place;

namespace {

// Bytes a small image's pixels need: every stored row but the last one whole, and the last one's pixels.
std::int64_t pixelBytesNeeded(const ImageFigures& f) { return f.stride * (f.height - 1) + f.width * f.bytesPerPixel; }

// What the definition compares: two images, a tolerance (0 or more), a transparent colour.
struct Comparison {
  ImageFigures big, small;
  std::int32_t tolerance = 0;
  std::optional<Colour> transparent;

  // Whether the small pixel takes no part, or lies within tolerance of the big pixel under it when
  // the small image's bottom-left pixel lies on the candidate.
  bool pixelMatches(Place candidate, Place smallPixel) const {
    const std::uint8_t* s = whole_image::pixelAt(small, smallPixel);
    if (whole_image::isTransparentPixel(s, transparent)) return true;
    const std::uint8_t* b = whole_image::pixelAt(big, whole_image::placeUnder(candidate, small.height, smallPixel));
    if (b == nullptr) return false;
    for (int k = 0; k < 3; ++k) {
      if (!withinTolerance(b[k], s[k], tolerance)) return false;
    }
    return true;
  }

  bool matchesAt(Place candidate) const {
    for (std::int64_t y = 1; y <= small.height; ++y) {
      for (std::int64_t x = 1; x <= small.width; ++x) {
        if (!pixelMatches(candidate, {x, y})) return false;
      }
    }
    return true;
  }

  // matchesAt for a candidate as a cell, row by row in the order of the pixel blocks (the bottom
  // row first): the fast search's test of its first, plain candidates, at a few instructions a pixel.
  bool matchesAtCell(Cell cell) const {
    const std::int64_t base = whole_image::offsetOf(cell, big.stride, big.bytesPerPixel);
    const auto length = static_cast<std::int64_t>(big.pixels.size());
    for (std::int64_t row = 0; row < small.height; ++row) {
      const std::uint8_t* s =
          small.pixels.data() + whole_image::offsetOf(Cell{row, 0}, small.stride, small.bytesPerPixel);
      std::int64_t at = base + whole_image::offsetOf(Cell{row, 0}, big.stride, big.bytesPerPixel);
      for (std::int64_t x = 0; x < small.width; ++x, s += small.bytesPerPixel, at += big.bytesPerPixel) {
        if (whole_image::isTransparentPixel(s, transparent)) continue;
        if (at + big.bytesPerPixel > length) return false;
        const std::uint8_t* b = big.pixels.data() + at;
        if (!withinTolerance(b[0], s[0], tolerance) || !withinTolerance(b[1], s[1], tolerance) ||
            !withinTolerance(b[2], s[2], tolerance)) {
          return false;
        }
      }
    }
    return true;
  }

  // How many small pixels fail at the candidate, counted until `enough` of them have.
  std::int64_t failures(Place candidate, std::int64_t enough) const {
    std::int64_t n = 0;
    for (std::int64_t y = 1; y <= small.height; ++y) {
      for (std::int64_t x = 1; x <= small.width; ++x) {
        if (!pixelMatches(candidate, {x, y}) && ++n >= enough) return n;
      }
    }
    return n;
  }
  bool nearlyMatchesAt(Place candidate, std::int64_t misses) const {
    const std::int64_t enough = misses < std::numeric_limits<std::int64_t>::max() ? misses + 1 : misses;
    return failures(candidate, enough) <= misses;
  }

  bool isCandidate(Place place) const {
    return place.x >= 1 && place.x <= big.width - small.width + 1 && place.y >= small.height && place.y <= big.height;
  }
};

// The comparison of two arrays, or nullopt when either holds no image or the small one lacks bytes.
std::optional<Comparison> comparisonOf(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                       std::optional<Colour> transparent) {
  const std::optional<ImageFigures> big = imageFigures(bigImage);
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!big || !small) return std::nullopt;
  if (static_cast<std::int64_t>(small->pixels.size()) < pixelBytesNeeded(*small)) return std::nullopt;
  return Comparison{*big, *small, tolerance > 0 ? tolerance : 0, transparent};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The definition, plainly.

ImagePoint findImageWholeReference(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                   std::optional<Colour> transparent, ImagePoint start) {
  const std::optional<Comparison> c = comparisonOf(bigImage, smallImage, tolerance, transparent);
  if (!c) return kNotFound;
  for (std::int64_t Y = c->big.height; Y >= c->small.height; --Y) {
    for (std::int64_t X = 1; X <= c->big.width - c->small.width + 1; ++X) {
      if (whole_image::comesAfter({X, Y}, start) && c->matchesAt({X, Y})) {
        return {static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y)};
      }
    }
  }
  return kNotFound;
}

ImagePoint findImageNearReference(ByteView bigImage, ByteView smallImage, std::int64_t misses,
                                  std::int32_t tolerance, std::optional<Colour> transparent, ImagePoint start) {
  const std::optional<Comparison> c = comparisonOf(bigImage, smallImage, tolerance, transparent);
  if (!c) return kNotFound;
  const std::int64_t m = misses > 0 ? misses : 0;
  for (std::int64_t Y = c->big.height; Y >= c->small.height; --Y) {
    for (std::int64_t X = 1; X <= c->big.width - c->small.width + 1; ++X) {
      if (whole_image::comesAfter({X, Y}, start) && c->nearlyMatchesAt({X, Y}, m)) {
        return {static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y)};
      }
    }
  }
  return kNotFound;
}

std::optional<std::int64_t> countMisses(ByteView bigImage, ByteView smallImage, ImagePoint at, std::int32_t tolerance,
                                        std::optional<Colour> transparent) {
  const std::optional<Comparison> c = comparisonOf(bigImage, smallImage, tolerance, transparent);
  if (!c || !c->isCandidate({at.x, at.y})) return std::nullopt;
  return c->failures({at.x, at.y}, std::numeric_limits<std::int64_t>::max());
}

std::optional<std::int64_t> comparedPixels(ByteView smallImage, std::optional<Colour> transparent) {
  const std::optional<ImageFigures> small = imageFigures(smallImage);
  if (!small || static_cast<std::int64_t>(small->pixels.size()) < pixelBytesNeeded(*small)) return std::nullopt;
  std::int64_t n = 0;
  for (std::int64_t y = 1; y <= small->height; ++y) {
    for (std::int64_t x = 1; x <= small->width; ++x) {
      n += whole_image::isTransparentPixel(whole_image::pixelAt(*small, {x, y}), transparent) ? 0 : 1;
    }
  }
  return n;
}

std::optional<std::int64_t> missesForShare(double share, std::int64_t compared) {
  if (!(share > 0.0 && share <= 1.0) || compared < 0) return std::nullopt;
  // The small addend keeps a share that is exact in decimals (0.95 of 20 pixels: 1 miss) from
  // losing a pixel to binary rounding.
  return static_cast<std::int64_t>(std::floor((1.0 - share) * static_cast<double>(compared) + 0.0000001));
}

std::optional<std::int64_t> missesForShare(ByteView smallImage, std::optional<Colour> transparent, double share) {
  const std::optional<std::int64_t> compared = comparedPixels(smallImage, transparent);
  if (!compared) return std::nullopt;
  return missesForShare(share, *compared);
}

// ---------------------------------------------------------------------------------------------
// The fast search: the first candidates plainly, then the kernel's scan (WholeScanJob in
// kernels/kernel_table.hpp) over the small image turned into byte ranges, screened on bytes and
// pixels chosen on samples of the big image.

namespace {

// Candidates compared plainly before the scan is planned: a match among them is found before any
// range or screen is made.
constexpr int kPlainCandidates = 256;
// Beyond this many bytes of ranges (each of low and span) the small image is compared plainly at
// every candidate instead: a big image that holds it has few candidates.
constexpr std::int64_t kMostRangeBytes = std::int64_t{32} << 20;

}  // namespace

struct WholeImageSearch::State {
  ByteView bigImage, smallImage;  // as given, for the reference
  std::int32_t tolerance = 0;
  std::optional<Colour> transparent;
  std::int64_t misses = 0;  // 0 or more; below the number of compared pixels unless none are
  std::optional<kernels::Kernel> kernel;  // nullopt: the active one at each search

  std::optional<Comparison> comparison;
  std::int64_t lastColumn = -1;
  // The last candidate worth visiting: past it more compared pixels than the misses would leave the
  // big array, so none matches. When every candidate matches, the last candidate.
  std::optional<Cell> last;
  // The small image's stored rows (0 its bottom one) with a compared pixel; none when every
  // candidate matches (no compared pixel, or no more of them than the misses).
  std::vector<std::size_t> rows;
  // The first compared small pixel of the lowest of them, tested first at the plain candidates:
  // where it lies from a candidate's base, and its ranges.
  Place firstCompared;
  std::int64_t firstOffset = 0;
  ByteRange firstRanges[3] = {};

  // The scan, planned at the first search that gets past the plain candidates.
  bool planned = false;
  bool scannable = false;  // the ranges fit
  std::vector<std::uint8_t> ranges;
  kernels::WholeScanJob job;
  // A near search's: its kernel's candidates end at the last whose compared pixels all lie in the
  // array (none: no such candidate); those after it, up to last, are compared plainly.
  std::optional<Cell> lastWhole;
  NearScreen nearScreen = NearScreen::Chosen;
  kernels::NearGroups groups;
  kernels::NearGrams grams;
  kernels::NearScanJob nearJob;

  ImagePoint answer(Cell cell) const {
    const Place place = whole_image::placeOf(cell, comparison->big.height);
    return {static_cast<std::int32_t>(place.x), static_cast<std::int32_t>(place.y)};
  }
  bool plainlyMatches(Cell cell) const {
    const Place candidate = whole_image::placeOf(cell, comparison->big.height);
    if (misses > 0) return comparison->nearlyMatchesAt(candidate, misses);
    const ImageFigures& big = comparison->big;
    const std::int64_t at = whole_image::offsetOf(cell, big.stride, big.bytesPerPixel) + firstOffset;
    if (at + big.bytesPerPixel > static_cast<std::int64_t>(big.pixels.size())) return false;
    const std::uint8_t* pixel = big.pixels.data() + at;
    if (!inRange(pixel[0], firstRanges[0]) || !inRange(pixel[1], firstRanges[1]) || !inRange(pixel[2], firstRanges[2])) {
      return false;
    }
    return comparison->matchesAtCell(cell);
  }
  // Up to `count` candidates from cell on, plainly: Found with cell the match, Ended, or Left
  // with cell the one to go on from.
  enum class Plainly { Found, Ended, Left };
  Plainly compare(Cell& cell, std::int64_t count) const {
    for (std::int64_t n = 0; n < count; ++n) {
      if (plainlyMatches(cell)) return Plainly::Found;
      if (cell == *last) return Plainly::Ended;
      cell = whole_image::nextCell(cell, lastColumn);
    }
    return Plainly::Left;
  }
  void plan();
  ImagePoint scanNear(const kernels::KernelTable& table, Cell cell);
};

namespace {

// The small image's k-th compared pixel (from 1) in the order of its bytes: stored rows upwards,
// each left to right.
Cell kthCompared(const Comparison& c, std::int64_t k) {
  if (!c.transparent) return {(k - 1) / c.small.width, (k - 1) % c.small.width};
  for (std::int64_t row = 0;; ++row) {
    for (std::int64_t x = 1; x <= c.small.width; ++x) {
      if (!whole_image::isTransparentPixel(whole_image::pixelAt(c.small, {x, c.small.height - row}), c.transparent) &&
          --k == 0) {
        return {row, x - 1};
      }
    }
  }
}

// The last candidate at which no more than `misses` compared pixels lie past the big array, the
// candidates having columns 0 to lastColumn and rows 0 to lastRow, 1 <= compared - misses.
// Candidates come in order of their bases, and the pixels past the array are the last ones in the
// order of their bytes: the (compared - misses)-th must lie in it.
std::optional<Cell> lastInArray(const Comparison& c, std::int64_t compared, std::int64_t misses, std::int64_t lastRow,
                                std::int64_t lastColumn) {
  const std::int64_t B = c.big.bytesPerPixel;
  const std::int64_t reach = whole_image::offsetOf(kthCompared(c, compared - misses), c.big.stride, B) + B;
  const auto length = static_cast<std::int64_t>(c.big.pixels.size());
  if (length < reach) return std::nullopt;
  const Cell at = whole_image::cellAt(length - reach, c.big.stride, B);
  if (at.row > lastRow) return Cell{lastRow, lastColumn};
  return Cell{at.row, std::min(at.column, lastColumn)};
}

}  // namespace

void WholeImageSearch::State::plan() {
  planned = true;
  const Comparison& c = *comparison;
  const std::int64_t B = c.big.bytesPerPixel;
  const std::int64_t rowBytes = c.small.width * B;
  const std::int64_t pitch = (rowBytes + 63) / 64 * 64;
  const std::int64_t h = c.small.height;
  if (h * pitch > kMostRangeBytes) return;
  scannable = true;

  // Every byte takes any value but the colour bytes of compared pixels. (The near scan reads up to
  // 64 bytes past the last row.)
  const auto size = static_cast<std::size_t>(h * pitch);
  ranges.assign(2 * (size + 64), 0);
  std::uint8_t* low = ranges.data();
  std::uint8_t* span = ranges.data() + size + 64;
  std::fill(span, span + size, std::uint8_t{255});
  const std::uint8_t t = imageTolerance(tolerance);
  std::uint8_t lowOf[256], spanOf[256];
  for (int v = 0; v < 256; ++v) {
    const ByteRange range = toleranceRange(static_cast<std::uint8_t>(v), t);
    lowOf[v] = range.low;
    spanOf[v] = range.span;
  }
  for (const std::size_t r : rows) {
    const auto row = static_cast<std::int64_t>(r);
    const std::uint8_t* source =
        c.small.pixels.data() + whole_image::offsetOf(Cell{row, 0}, c.small.stride, c.small.bytesPerPixel);
    if (!transparent && c.small.bytesPerPixel == B) {
      // The common case byte by byte, each value's range looked up; fourth bytes again take any
      // value after.
      for (std::int64_t j = 0; j < rowBytes; ++j) {
        low[row * pitch + j] = lowOf[source[j]];
        span[row * pitch + j] = spanOf[source[j]];
      }
      for (std::int64_t j = 3; B == 4 && j < rowBytes; j += 4) {
        low[row * pitch + j] = 0;
        span[row * pitch + j] = 255;
      }
      continue;
    }
    for (std::int64_t x = 0; x < c.small.width; ++x) {
      const std::uint8_t* pixel = source + x * c.small.bytesPerPixel;
      if (whole_image::isTransparentPixel(pixel, transparent)) continue;
      const std::int64_t at = row * pitch + x * B;
      for (int k = 0; k < 3; ++k) {
        const ByteRange range = toleranceRange(pixel[k], t);
        low[at + k] = range.low;
        span[at + k] = range.span;
      }
    }
  }

  kernels::WholeImageJob& image = job.image;
  image.big = c.big.pixels.data();
  image.length = c.big.pixels.size();
  image.stride = static_cast<std::size_t>(c.big.stride);
  image.bytesPerPixel = static_cast<std::size_t>(B);
  image.lastColumn = static_cast<std::size_t>(lastColumn);
  image.from = 0;
  image.last = static_cast<std::size_t>(whole_image::offsetOf(*last, c.big.stride, B));
  image.low = low;
  image.span = span;
  image.pitch = static_cast<std::size_t>(pitch);
  image.rowBytes = static_cast<std::size_t>(rowBytes);
  image.rows = rows.data();
  image.rowCount = rows.size();
  image.exact = t == 0;
  if (misses == 0) {
    kernels::chooseWholeImageScreen(job, {c.big, c.small, transparent, t});
    return;
  }
  if (!lastWhole) return;
  kernels::chooseNearGroups(groups, {c.big, c.small, transparent, t}, static_cast<std::size_t>(misses));
  nearJob.image = image;
  nearJob.image.last = static_cast<std::size_t>(whole_image::offsetOf(*lastWhole, c.big.stride, B));
  nearJob.misses = static_cast<std::size_t>(misses);
  nearJob.pixels = groups.pixels.data();
  nearJob.groupEnd = groups.groupEnd.data();
  nearJob.groupCount = groups.groupEnd.size();
  nearJob.firstBytes = groups.firstBytes.empty() ? nullptr : groups.firstBytes.data();
  if (t != 0 || nearScreen == NearScreen::Groups ||
      !kernels::chooseNearGrams(grams, {c.big, c.small, transparent, t}, static_cast<std::size_t>(misses),
                                static_cast<std::size_t>(pitch))) {
    return;
  }
  // Work per candidate, roughly: a vector test of each group for every vector of 16 to 21
  // candidates, against a probe for every probeStep of them, and a count for each gram it meets
  // (a gram met is mostly a run met: a plain area meets the needle's plain runs everywhere).
  const double groupsCost = 0.35 * static_cast<double>(misses + 1);
  const double gramsCost = (8.0 + 200.0 * grams.perProbe) / static_cast<double>(grams.probeStep);
  if (nearScreen == NearScreen::Chosen && gramsCost >= groupsCost) return;
  nearJob.gramCount = grams.grams.size();
  nearJob.grams = grams.grams.data();
  nearJob.bucket = grams.bucket.data();
  nearJob.hashed = grams.hashed.data();
  nearJob.hashBits = grams.hashBits;
  nearJob.gramMask = grams.mask;
  nearJob.runPixels = grams.runPixels;
  nearJob.probeStep = grams.probeStep;
  nearJob.runOffsets = grams.runOffsets.data();
  nearJob.runRanges = grams.runRanges.data();
  nearJob.mostRowsUp = grams.mostRowsUp;
}

namespace {

bool comesLater(Cell a, Cell b) { return a.row > b.row || (a.row == b.row && a.column > b.column); }

}  // namespace

// The kernel's candidates from cell on, then those it leaves (with compared pixels past the array)
// plainly.
ImagePoint WholeImageSearch::State::scanNear(const kernels::KernelTable& table, Cell cell) {
  const ImageFigures& big = comparison->big;
  if (lastWhole && !comesLater(cell, *lastWhole)) {
    nearJob.image.from = static_cast<std::size_t>(whole_image::offsetOf(cell, big.stride, big.bytesPerPixel));
    const std::size_t hit = table.scanNear(nearJob);
    if (hit != kernels::kNoMatch) return answer(whole_image::cellAt(static_cast<std::int64_t>(hit), big.stride, big.bytesPerPixel));
    if (*lastWhole == *last) return kNotFound;
    cell = whole_image::nextCell(*lastWhole, lastColumn);
  }
  return compare(cell, std::numeric_limits<std::int64_t>::max()) == Plainly::Found ? answer(cell) : kNotFound;
}

WholeImageSearch::WholeImageSearch(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                   std::optional<Colour> transparent, std::int64_t misses)
    : state_(std::make_unique<State>()) {
  State& st = *state_;
  st.bigImage = bigImage;
  st.smallImage = smallImage;
  st.tolerance = tolerance;
  st.transparent = transparent;
  st.misses = misses > 0 ? misses : 0;
  st.comparison = comparisonOf(bigImage, smallImage, tolerance, transparent);
  if (!st.comparison) return;
  const Comparison& c = *st.comparison;
  if (c.small.width > c.big.width || c.small.height > c.big.height) return;  // no candidates
  const std::int64_t lastRow = c.big.height - c.small.height;
  st.lastColumn = c.big.width - c.small.width;
  std::int64_t compared = 0;
  if (!transparent) {
    // Every pixel is compared.
    compared = c.small.width * c.small.height;
    st.firstCompared = {1, c.small.height};
    for (std::int64_t r = 0; r < c.small.height; ++r) st.rows.push_back(static_cast<std::size_t>(r));
  }
  for (std::int64_t r = 0; transparent && r < c.small.height; ++r) {
    bool counted = false;
    for (std::int64_t x = 1; x <= c.small.width; ++x) {
      const Place pixel{x, c.small.height - r};
      if (whole_image::isTransparentPixel(whole_image::pixelAt(c.small, pixel), transparent)) continue;
      if (st.rows.empty()) st.firstCompared = pixel;
      if (!counted) st.rows.push_back(static_cast<std::size_t>(r));
      counted = true;
      ++compared;
    }
  }
  if (st.misses >= compared) st.rows.clear();
  if (!st.rows.empty()) {
    const Cell first = whole_image::cellOf(st.firstCompared, c.small.height);
    st.firstOffset = whole_image::offsetOf(first, c.big.stride, c.big.bytesPerPixel);
    const std::uint8_t* pixel = whole_image::pixelAt(c.small, st.firstCompared);
    for (int k = 0; k < 3; ++k) st.firstRanges[k] = toleranceRange(pixel[k], imageTolerance(tolerance));
  }
  st.last = st.rows.empty() ? std::optional<Cell>(Cell{lastRow, st.lastColumn})
                            : lastInArray(c, compared, st.misses, lastRow, st.lastColumn);
  if (st.misses > 0 && !st.rows.empty()) st.lastWhole = lastInArray(c, compared, 0, lastRow, st.lastColumn);
}

WholeImageSearch::~WholeImageSearch() = default;
void WholeImageSearch::useKernel(std::optional<kernels::Kernel> kernel) { state_->kernel = kernel; }
void WholeImageSearch::useNearScreen(NearScreen screen) { state_->nearScreen = screen; }
WholeImageSearch::WholeImageSearch(WholeImageSearch&&) noexcept = default;
WholeImageSearch& WholeImageSearch::operator=(WholeImageSearch&&) noexcept = default;

ImagePoint WholeImageSearch::find(ImagePoint start) {
  State& st = *state_;
  const kernels::Kernel kernel =
      st.kernel && kernels::kernelAvailable(*st.kernel) ? *st.kernel : kernels::activeKernel();
  const kernels::KernelTable* table = kernels::kernelTable(kernel);
  if (!table) return findImageNearReference(st.bigImage, st.smallImage, st.misses, st.tolerance, st.transparent, start);
  if (!st.last) return kNotFound;
  Cell cell = whole_image::firstCellAfter(start, st.comparison->big.height, st.lastColumn);
  if (cell.row > st.last->row || (cell.row == st.last->row && cell.column > st.last->column)) return kNotFound;
  if (st.rows.empty()) return st.answer(cell);

  State::Plainly plainly = st.compare(cell, kPlainCandidates);
  if (plainly == State::Plainly::Left) {
    if (!st.planned) st.plan();
    if (!st.scannable) plainly = st.compare(cell, std::numeric_limits<std::int64_t>::max());
  }
  if (plainly != State::Plainly::Left) return plainly == State::Plainly::Found ? st.answer(cell) : kNotFound;
  if (st.misses > 0) return st.scanNear(*table, cell);
  const ImageFigures& big = st.comparison->big;
  st.job.image.from = static_cast<std::size_t>(whole_image::offsetOf(cell, big.stride, big.bytesPerPixel));
  const std::size_t hit = table->scanWhole(st.job);
  if (hit == kernels::kNoMatch) return kNotFound;
  return st.answer(whole_image::cellAt(static_cast<std::int64_t>(hit), big.stride, big.bytesPerPixel));
}

ImagePoint findImageWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                          std::optional<Colour> transparent, ImagePoint start) {
  return WholeImageSearch(bigImage, smallImage, tolerance, transparent).find(start);
}

ImagePoint findImageWholeWith(kernels::Kernel kernel, ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                              std::optional<Colour> transparent, ImagePoint start) {
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent);
  search.useKernel(kernel);
  return search.find(start);
}

ImagePoint findImageNear(ByteView bigImage, ByteView smallImage, std::int64_t misses, std::int32_t tolerance,
                         std::optional<Colour> transparent, ImagePoint start) {
  return WholeImageSearch(bigImage, smallImage, tolerance, transparent, misses).find(start);
}

ImagePoint findImageNearWith(kernels::Kernel kernel, ByteView bigImage, ByteView smallImage, std::int64_t misses,
                             std::int32_t tolerance, std::optional<Colour> transparent, ImagePoint start,
                             NearScreen screen) {
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent, misses);
  search.useKernel(kernel);
  search.useNearScreen(screen);
  return search.find(start);
}

std::vector<ImagePoint> findAllImagesNear(ByteView bigImage, ByteView smallImage, std::int64_t misses,
                                          std::int32_t tolerance, std::optional<Colour> transparent, ImagePoint start,
                                          std::size_t limit) {
  std::vector<ImagePoint> answers;
  WholeImageSearch search(bigImage, smallImage, tolerance, transparent, misses);
  while (answers.size() < limit) {
    const ImagePoint answer = search.find(start);
    if (answer == kNotFound) break;
    answers.push_back(answer);
    start = answer;
  }
  return answers;
}

std::vector<ImagePoint> findAllImagesWhole(ByteView bigImage, ByteView smallImage, std::int32_t tolerance,
                                           std::optional<Colour> transparent, ImagePoint start, std::size_t limit) {
  return findAllImagesNear(bigImage, smallImage, 0, tolerance, transparent, start, limit);
}

ImagePoint anchorPoint(ImagePoint answer, std::int32_t smallWidth, std::int32_t smallHeight, Anchor anchor) {
  if (answer == kNotFound || anchor == Anchor::BottomLeft) return answer;
  // The small pixel that names the anchor: its top-left one, or its middle one.
  const std::int64_t w = smallWidth, h = smallHeight;
  const Place pixel = anchor == Anchor::TopLeft ? Place{1, 1} : Place{1 + (w - 1) / 2, h - (h - 1) / 2};
  const Place at = whole_image::placeUnder({answer.x, answer.y}, h, pixel);
  return {static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y)};
}

}  // namespace tamblin
