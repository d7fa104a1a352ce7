// The near scan (NearScanJob in kernel_table.hpp), written once over the primitives of one
// instruction set. Each kernel file includes it after whole_image_scan.inl, whose helpers it uses
// (candidateBits), under the same rules: everything lands in the kernel
// file's anonymous namespace, and no standard-library template is used.
//
// The pigeonhole: the job's groups are misses + 1 disjoint sets of compared pixels, so a candidate
// at which no more than the misses fail has a group whose pixels all pass. Along each row, blocks
// of four vectors of candidates (lanes as in the whole scan: bit i x B for the i-th) are tested on
// every group's first pixel (first on one of its bytes, where bytes alone are rare enough), and on
// the group's other pixels only where that passes; blocks
// where no group passes whole are passed over, and the candidates left are counted in full, a
// vector of a small row at a time, until more pixels fail than the misses allow. Where a vector
// would reach past the array, the candidates are counted one at a time.

#if defined(_MSC_VER) && !defined(__clang__)
#define TAMBLIN_OUT_OF_LINE __declspec(noinline)
#else
#define TAMBLIN_OUT_OF_LINE __attribute__((noinline))
#endif

namespace {

// Counting a candidate's failing pixels, which both screens leave to the end.
template <std::size_t B>
class NearCounter {
 public:
  static constexpr std::size_t kLanes = kW / B;     // candidates in a vector
  static constexpr std::size_t kStep = kLanes * B;  // bytes from a vector's first candidate to the next one's
  static constexpr Mask kLaneBits = candidateBits<B>(kLanes);

  explicit NearCounter(const NearScanJob& job) : job_(job), image_(job.image) {
    // A small row is counted kStep bytes (kLanes whole pixels) at a time; the last piece may hold fewer.
    wholePieces_ = image_.rowBytes / kStep;
    lastPiece_ = candidateBits<B>(image_.rowBytes % kStep / B);
    countedBytes_ = (wholePieces_ + (lastPiece_ != 0 ? 1 : 0)) * kStep - kStep + kW;
  }

  // Whether no more compared pixels than the misses fail at the candidate at base: each small row a
  // vector at a time where the array holds the vectors, else pixel by pixel up to the array's end
  // (the compared pixels of the job's candidates all lie in it).
  bool matches(std::size_t base) const {
    std::size_t failing = 0;
    for (std::size_t i = 0; i < image_.rowCount; ++i) {
      const std::size_t r = image_.rows[i];
      const std::size_t start = base + r * image_.stride;
      const std::uint8_t* at = image_.big + start;
      const std::uint8_t* low = image_.low + r * image_.pitch;
      const std::uint8_t* span = image_.span + r * image_.pitch;
      if (start + countedBytes_ <= image_.length) {
        std::size_t k = 0;
        for (std::size_t piece = 0; piece < wholePieces_; ++piece, k += kStep) {
          failing += failingPixels(at + k, low + k, span + k, kLaneBits);
        }
        if (lastPiece_ != 0) failing += failingPixels(at + k, low + k, span + k, lastPiece_);
      } else {
        const std::size_t n = start >= image_.length ? 0 : (image_.length - start < image_.rowBytes ? image_.length - start : image_.rowBytes);
        for (std::size_t k = 0; k + B <= n; k += B) {
          failing += inRange(at[k], low[k], span[k]) && inRange(at[k + 1], low[k + 1], span[k + 1]) &&
                             inRange(at[k + 2], low[k + 2], span[k + 2])
                         ? 0
                         : 1;
        }
      }
      if (failing > job_.misses) return false;
    }
    return true;
  }

 protected:
  const NearScanJob& job_;
  const WholeImageJob& image_;

 private:
  // The pixels beginning at the bits of starts that fail their ranges, of the vector at `at`.
  static std::size_t failingPixels(const std::uint8_t* at, const std::uint8_t* low, const std::uint8_t* span,
                                   Mask starts) {
    const Mask fine = Isa::passing(Isa::within(Isa::start(kAll), at, Isa::rangeOf(low, span)));
    return static_cast<std::size_t>(popCount(starts & ~(fine & (fine >> 1) & (fine >> 2))));
  }

  std::size_t wholePieces_;   // pieces of kLanes pixels in a small row
  Mask lastPiece_;            // the pixels of the piece after them, if any
  std::size_t countedBytes_;  // bytes of a small row read when it is counted a vector at a time
};

// The pigeonhole screen over vectors of candidates.
template <std::size_t B, bool Exact>
class NearScanner : NearCounter<B> {
  using Counter = NearCounter<B>;
  using Counter::image_;
  using Counter::job_;
  using Counter::kLaneBits;
  using Counter::kLanes;
  using Counter::kStep;
  using Counter::matches;

 public:
  static constexpr std::size_t kUnroll = 4;  // vectors in a block

  explicit NearScanner(const NearScanJob& job) : Counter(job) {
    std::size_t farthest = 0;
    const std::size_t pixels = job.groupCount == 0 ? 0 : job.groupEnd[job.groupCount - 1];
    for (std::size_t k = 0; k < pixels; ++k) farthest = job.pixels[k].offset > farthest ? job.pixels[k].offset : farthest;
    for (std::size_t g = 0; g < job.groupCount && job.firstBytes != nullptr; ++g) {
      farthest = job.firstBytes[g].offset > farthest ? job.firstBytes[g].offset : farthest;
    }
    reach_ = farthest + kW;
  }

  // The first candidate from the one whose base is `from` on that matches, or kNoMatch.
  std::size_t run(std::size_t from) const {
    const std::size_t stride = image_.stride;
    const std::size_t lastRow = image_.last / stride;
    std::size_t row = from / stride;
    std::size_t column = from % stride / B;
    for (;; ++row, column = 0) {
      const std::size_t rowBase = row * stride;
      const std::size_t columnEnd = (row == lastRow ? (image_.last - rowBase) / B : image_.lastColumn) + 1;
      const std::size_t vectorEnd =
          image_.length >= rowBase + reach_ ? (image_.length - rowBase - reach_) / B + 1 : 0;
      const std::size_t blockEnd = min(columnEnd, vectorEnd + kLanes - 1);
      while (column + kUnroll * kLanes <= blockEnd) {
        const Passed block = screenBlocks(rowBase, column, blockEnd);
        column = block.column;
        if (column + kUnroll * kLanes > blockEnd) break;
        for (std::size_t u = 0; u < kUnroll; ++u) {
          const std::size_t hit = countEach(rowBase + column * B + u * kStep, block.masks[u]);
          if (hit != kNoMatch) return hit;
        }
        column += kUnroll * kLanes;
      }
      for (; column < vectorEnd && column < columnEnd; column += kLanes) {
        const std::size_t left = columnEnd - column;
        const std::size_t base = rowBase + column * B;
        const std::size_t hit = countEach(base, screenVector(base, left < kLanes ? candidateBits<B>(left) : kLaneBits));
        if (hit != kNoMatch) return hit;
      }
      for (; column < columnEnd; ++column) {
        const std::size_t base = rowBase + column * B;
        if (matches(base)) return base;
      }
      if (row == lastRow) return kNoMatch;
    }
  }

 private:
  static constexpr std::size_t min(std::size_t a, std::size_t b) { return a < b ? a : b; }

  struct Passed {
    std::size_t column;
    Mask masks[kUnroll];
  };

  std::size_t groupBegin(std::size_t g) const { return g == 0 ? 0 : job_.groupEnd[g - 1]; }

  // The candidates in mask (of the vector at `at`) at which the pixel passes.
  static Mask narrow(Mask mask, const std::uint8_t* at, const WholeImageScreen::Pixel& pixel) {
    if (mask == 0) return mask;
    const Mask fine = Isa::passing(check<Exact>(Isa::start(kAll), at + pixel.offset, Isa::rangeOf(pixel.low, pixel.span)));
    return static_cast<Mask>(mask & fine & (fine >> 1) & (fine >> 2));
  }

  // Blocks of four vectors from column on, while a whole block fits before end, up to the first in
  // which some group passes whole. It calls nothing: no vector waits on the stack.
  TAMBLIN_OUT_OF_LINE Passed screenBlocks(std::size_t rowBase, std::size_t column, std::size_t end) const {
    const WholeImageScreen::Pixel* pixels = job_.pixels;
    const std::size_t groups = job_.groupCount;
    for (; column + kUnroll * kLanes <= end; column += kUnroll * kLanes) {
      const std::uint8_t* at = image_.big + rowBase + column * B;
      Mask m0 = 0, m1 = 0, m2 = 0, m3 = 0;
      for (std::size_t g = 0; g < groups; ++g) {
        Mask t0 = kLaneBits, t1 = kLaneBits, t2 = kLaneBits, t3 = kLaneBits;
        if (job_.firstBytes != nullptr) {
          const WholeImageScreen::Byte& byte = job_.firstBytes[g];
          const Range r = Isa::rangeOf(byte.low, byte.span);
          t0 = Isa::passing(check<Exact>(Isa::start(kLaneBits), at + byte.offset, r));
          t1 = Isa::passing(check<Exact>(Isa::start(kLaneBits), at + kStep + byte.offset, r));
          t2 = Isa::passing(check<Exact>(Isa::start(kLaneBits), at + 2 * kStep + byte.offset, r));
          t3 = Isa::passing(check<Exact>(Isa::start(kLaneBits), at + 3 * kStep + byte.offset, r));
          if ((t0 | t1 | t2 | t3) == 0) continue;
        }
        for (std::size_t k = groupBegin(g), last = job_.groupEnd[g]; k < last && (t0 | t1 | t2 | t3) != 0; ++k) {
          t0 = narrow(t0, at, pixels[k]);
          t1 = narrow(t1, at + kStep, pixels[k]);
          t2 = narrow(t2, at + 2 * kStep, pixels[k]);
          t3 = narrow(t3, at + 3 * kStep, pixels[k]);
        }
        m0 |= t0;
        m1 |= t1;
        m2 |= t2;
        m3 |= t3;
      }
      if ((m0 | m1 | m2 | m3) != 0) return {column, {m0, m1, m2, m3}};
    }
    return {column, {0, 0, 0, 0}};
  }

  // The candidates of the vector at base in lanes that some group passes whole.
  TAMBLIN_OUT_OF_LINE Mask screenVector(std::size_t base, Mask lanes) const {
    const std::uint8_t* at = image_.big + base;
    Mask passed = 0;
    for (std::size_t g = 0; g < job_.groupCount && passed != lanes; ++g) {
      Mask mask = lanes & ~passed;
      if (job_.firstBytes != nullptr) {
        const WholeImageScreen::Byte& byte = job_.firstBytes[g];
        mask = Isa::passing(check<Exact>(Isa::start(mask), at + byte.offset, Isa::rangeOf(byte.low, byte.span)));
      }
      for (std::size_t k = groupBegin(g); k < job_.groupEnd[g] && mask != 0; ++k) mask = narrow(mask, at, job_.pixels[k]);
      passed |= mask;
    }
    return passed;
  }

  // The candidates in mask of the vector at base (bit i: base + i) counted in full: the first that
  // matches, or kNoMatch.
  std::size_t countEach(std::size_t base, Mask mask) const {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t candidate = base + static_cast<std::size_t>(lowestBit(mask));
      if (matches(candidate)) return candidate;
    }
    return kNoMatch;
  }

  std::size_t reach_;  // bytes a vector of candidates reads from its first one's base
};

// The run screen of exact searches: probes along each row of the big image, from the first
// candidate's row up to the last candidate's highest run. A candidate a probe names is counted
// when its run matches whole, once (a near match names itself at every run); the first of them
// that matches is the answer once every candidate before it has been named by all its probes.
template <std::size_t B>
class NearGramScanner : NearCounter<B> {
  using Counter = NearCounter<B>;
  using Counter::image_;
  using Counter::job_;
  using Counter::matches;

 public:
  explicit NearGramScanner(const NearScanJob& job) : Counter(job) {}

  std::size_t run(std::size_t from) const {
    const std::size_t stride = image_.stride;
    const std::size_t lastColumn = image_.lastColumn;
    const std::size_t columns = lastColumn + image_.rowBytes / B;  // the big image's width
    const std::size_t lastRow = image_.last / stride + job_.mostRowsUp;
    const unsigned shift = 64 - job_.hashBits;
    // Candidates counted lately, by their column: a near match is named by each of its runs.
    constexpr std::size_t kCounted = 64;
    std::size_t counted[kCounted];
    for (std::size_t& c : counted) c = kNoMatch;
    std::size_t best = kNoMatch;
    for (std::size_t row = from / stride; row <= lastRow; ++row) {
      const std::size_t rowBase = row * stride;
      for (std::size_t x = 0; x < columns; x += job_.probeStep) {
        const std::size_t at = rowBase + x * B;
        if (at + 8 > image_.length) return best;
        const std::uint64_t bytes = eightBytes(image_.big + at) & job_.gramMask;
        const std::uint64_t hash = (bytes * kGramMultiplier) >> shift;
        if (((job_.hashed[hash >> 6] >> (hash & 63)) & 1) == 0) continue;
        for (std::uint32_t k = job_.bucket[hash]; k < job_.bucket[hash + 1]; ++k) {
          const NearGram& gram = job_.grams[k];
          if (gram.bytes != bytes || x < gram.column || row < gram.rowsUp || x - gram.column > lastColumn) continue;
          const std::size_t candidate = at - gram.back;
          if (candidate < from || candidate > image_.last || candidate >= best) continue;
          if (!runMatches(candidate, gram.run)) continue;
          std::size_t& slot = counted[(candidate / B) % kCounted];
          if (slot == candidate) continue;
          slot = candidate;
          if (matches(candidate)) best = candidate;
        }
      }
      if (best != kNoMatch && row >= best / stride + job_.mostRowsUp) return best;
    }
    return best;
  }

 private:
  // (Little-endian, as every target of the kernels is.)
  static std::uint64_t eightBytes(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }

  bool runMatches(std::size_t candidate, std::size_t run) const {
    const std::uint8_t* at = image_.big + candidate + job_.runOffsets[run];
    const std::uint8_t* low = image_.low + job_.runRanges[run];
    const std::uint8_t* span = image_.span + job_.runRanges[run];
    for (std::size_t k = 0; k < job_.runPixels * B; ++k) {
      if (!inRange(at[k], low[k], span[k])) return false;
    }
    return true;
  }
};

std::size_t scanNear(const NearScanJob& job) {
  const WholeImageJob& image = job.image;
  if (image.bytesPerPixel != 3 && image.bytesPerPixel != 4) return kNoMatch;
  if (image.stride < image.bytesPerPixel * (image.lastColumn + 1) || image.from > image.last) return kNoMatch;
  if (image.pitch < image.rowBytes || image.pitch % 64 != 0) return kNoMatch;
  if (job.gramCount > 0) {
    if (job.probeStep == 0 || job.hashBits == 0 || job.hashBits > 32) return kNoMatch;
    return image.bytesPerPixel == 3 ? NearGramScanner<3>(job).run(image.from) : NearGramScanner<4>(job).run(image.from);
  }
  if (job.groupCount == 0) return kNoMatch;
  if (image.bytesPerPixel == 3) {
    return image.exact ? NearScanner<3, true>(job).run(image.from) : NearScanner<3, false>(job).run(image.from);
  }
  return image.exact ? NearScanner<4, true>(job).run(image.from) : NearScanner<4, false>(job).run(image.from);
}

}  // namespace

#undef TAMBLIN_OUT_OF_LINE
