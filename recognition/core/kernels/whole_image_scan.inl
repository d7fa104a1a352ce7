// The whole-image scan (WholeScanJob in kernel_table.hpp), written once over the primitives of one
// instruction set. Each kernel file includes it after search_driver.inl, whose helpers it uses
// (kW, Mask, kAll, check, lowestBit, inRange, ScanOutcome), under the same rules: everything lands
// in the kernel file's anonymous namespace, and no standard-library template is used.
//
// A vector loaded at a candidate's base + an offset holds that offset's byte for kW / B neighbouring
// candidates of a row (B bytes per pixel), the i-th one's at byte i x B, so bit i x B of a Mask
// stands for the i-th candidate. Along each row, blocks of four vectors of candidates are tested on
// the screen's bytes and passed over whole where no candidate passes; in a block that passes, the
// vectors' candidates are tested on the screen's pixels (a pixel passes where its bytes i x B,
// i x B + 1 and i x B + 2 all pass), and those left are compared in full. Where a vector would
// reach past the array, the candidates are taken one at a time.

#if defined(_MSC_VER) && !defined(__clang__)
#define TAMBLIN_OUT_OF_LINE __declspec(noinline)
#else
#define TAMBLIN_OUT_OF_LINE __attribute__((noinline))
#endif

namespace {

template <std::size_t B>
constexpr Mask candidateBits(std::size_t count) {
  Mask bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= Mask{1} << (i * B);
  return bits;
}

// The scan of candidates of B bytes a pixel, testing the first `Bytes` of the screen's bytes.
template <std::size_t B, bool Exact, int Bytes>
class WholeScanner {
 public:
  static constexpr std::size_t kLanes = kW / B;  // candidates in a vector
  static constexpr std::size_t kStep = kLanes * B;  // bytes from a vector's first candidate to the next one's
  static constexpr std::size_t kUnroll = 4;      // vectors in a block
  static constexpr Mask kLaneBits = candidateBits<B>(kLanes);

  WholeScanner(const WholeImageJob& image, const WholeImageScreen& screen) : job_(image), screen_(screen) {
    std::size_t farthest = 0;
    for (int k = 0; k < Bytes; ++k) farthest = screen.bytes[k].offset > farthest ? screen.bytes[k].offset : farthest;
    for (int k = 0; k < screen.pixelCount && k < WholeImageScreen::kMaxPixels; ++k) {
      farthest = screen.pixels[k].offset > farthest ? screen.pixels[k].offset : farthest;
    }
    reach_ = farthest + kW;
    rowVectors_ = (job_.rowBytes + kW - 1) / kW * kW;  // within the pitch, a multiple of 64
  }

  // The candidates from the one whose base is `from` on: the first that matches, or where to go on
  // with two screen bytes because one let too many through.
  ScanOutcome run(std::size_t from) const {
    const std::size_t stride = job_.stride;
    const std::size_t lastRow = job_.last / stride;
    std::size_t row = from / stride;
    std::size_t column = from % stride / B;
    for (;; ++row, column = 0) {
      const std::size_t rowBase = row * stride;
      const std::size_t columnEnd = (row == lastRow ? (job_.last - rowBase) / B : job_.lastColumn) + 1;
      // A vector of candidates from column c reads the bytes up to rowBase + c x B + reach_.
      const std::size_t vectorEnd =
          job_.length >= rowBase + reach_ ? (job_.length - rowBase - reach_) / B + 1 : 0;
      // Blocks need their fourth vector in the array and every lane a candidate.
      const std::size_t blockEnd = min(columnEnd, vectorEnd + kLanes - 1);
      std::size_t blocks = 0, passed = 0;  // blocks looked at, and those that passed the screen's bytes
      while (column + kUnroll * kLanes <= blockEnd) {
        const Passed block = screenBlocks(rowBase, column, blockEnd);
        blocks += (block.column - column) / (kUnroll * kLanes);
        passed += block.passedBytes;
        column = block.column;
        if (column + kUnroll * kLanes > blockEnd) break;
        ++blocks;
        for (std::size_t u = 0; u < kUnroll; ++u) {
          const std::size_t hit = compareEach(rowBase + column * B + u * kStep, block.masks[u]);
          if (hit != kNoMatch) return {hit, kNoMatch};
        }
        column += kUnroll * kLanes;
      }
      // Single vectors, the last perhaps with fewer candidates.
      for (; column < vectorEnd && column < columnEnd; column += kLanes) {
        const std::size_t left = columnEnd - column;
        const std::size_t base = rowBase + column * B;
        const Mask lanes = left < kLanes ? candidateBits<B>(left) : kLaneBits;
        const std::size_t hit = compareEach(base, screenVector(base, lanes));
        if (hit != kNoMatch) return {hit, kNoMatch};
      }
      for (; column < columnEnd; ++column) {
        const std::size_t base = rowBase + column * B;
        if (passesScreen(base) && matches(base)) return {base, kNoMatch};
      }
      if (row == lastRow) return {kNoMatch, kNoMatch};
      // One byte lets too many through here: go on with two.
      if (Bytes == 1 && screen_.byteCount > 1 && blocks >= 4 && 8 * passed > blocks) {
        return {kNoMatch, rowBase + stride};
      }
    }
  }

  // Every candidate from `from` on compared in full, without a screen.
  std::size_t compareEvery(std::size_t from) const {
    for (std::size_t base = from;;) {
      if (matches(base)) return base;
      if (base == job_.last) return kNoMatch;
      const std::size_t rowBase = base - base % job_.stride;
      base = (base - rowBase) / B < job_.lastColumn ? base + B : rowBase + job_.stride;
    }
  }

 private:
  static constexpr std::size_t min(std::size_t a, std::size_t b) { return a < b ? a : b; }

  // A block whose candidates in masks (vector u's in masks[u]) passed the whole screen, at column;
  // or none, column where the blocks ran out. On the way, passedBytes blocks passed the screen's
  // bytes (the one that stopped it included).
  struct Passed {
    std::size_t column;
    std::size_t passedBytes;
    Mask masks[kUnroll];
  };

  // The screen's bytes for a vector of candidates: the first at at0, the second at at1.
  static Verdict bytes(const std::uint8_t* at0, const Range& r0, const std::uint8_t* at1, const Range& r1) {
    Verdict v = check<Exact>(Isa::start(kAll), at0, r0);
    if (Bytes > 1) v = check<Exact>(v, at1, r1);
    return v;
  }
  // The candidates in mask (of the vector at `at`) that pass a pixel's range r at offset.
  static Mask narrow(Mask mask, const std::uint8_t* at, std::size_t offset, const Range& r) {
    if (mask == 0) return mask;
    const Mask fine = Isa::passing(check<Exact>(Isa::start(kAll), at + offset, r));
    return static_cast<Mask>(mask & fine & (fine >> 1) & (fine >> 2));
  }

  // The hot loop: blocks of four vectors from column on, while a whole block fits before end, up to
  // the first with candidates that pass the whole screen. It calls nothing, and nothing calls it
  // with vectors of its own in registers: no vector waits on the stack (see search_driver.inl).
  TAMBLIN_OUT_OF_LINE Passed screenBlocks(std::size_t rowBase, std::size_t column, std::size_t end) const {
    constexpr std::size_t kBlock = kUnroll * kStep;  // bytes from a block's first candidate to the next one's
    const WholeImageScreen& screen = screen_;
    const std::size_t offset0 = screen.bytes[0].offset, offset1 = screen.bytes[Bytes > 1 ? 1 : 0].offset;
    const Range r0 = Isa::rangeOf(screen.bytes[0].low, screen.bytes[0].span);
    const Range r1 = Isa::rangeOf(screen.bytes[Bytes > 1 ? 1 : 0].low, screen.bytes[Bytes > 1 ? 1 : 0].span);
    const std::uint8_t* row = job_.big + rowBase;
    const std::size_t blocks = column + kUnroll * kLanes <= end ? (end - column) / (kUnroll * kLanes) : 0;
    // The screen's bytes of each block's first candidate, block after block.
    const std::uint8_t* at0 = row + column * B + offset0;
    const std::uint8_t* at1 = row + column * B + offset1;
    const std::uint8_t* const stop = at0 + blocks * kBlock;
    std::size_t passed = 0;
    for (; at0 != stop; at0 += kBlock, at1 += kBlock) {
      const Verdict v0 = bytes(at0, r0, at1, r1), v1 = bytes(at0 + kStep, r0, at1 + kStep, r1);
      const Verdict v2 = bytes(at0 + 2 * kStep, r0, at1 + 2 * kStep, r1);
      const Verdict v3 = bytes(at0 + 3 * kStep, r0, at1 + 3 * kStep, r1);
      if ((Isa::passing(Isa::eitherVerdict(Isa::eitherVerdict(v0, v1), Isa::eitherVerdict(v2, v3))) & kLaneBits) == 0) {
        continue;
      }
      ++passed;
      // Each vector's verdict again, from addresses the compiler cannot see are the same: kept from
      // above, all four would be held through the test above, which costs register copies (SSE2) or
      // moves (AVX-512) on every block.
      const std::uint8_t* again0 = at0;
      const std::uint8_t* again1 = at1;
#if defined(__GNUC__)
      __asm__("" : "+r"(again0), "+r"(again1));
#endif
      Mask m0 = Isa::passing(bytes(again0, r0, again1, r1)) & kLaneBits;
      Mask m1 = Isa::passing(bytes(again0 + kStep, r0, again1 + kStep, r1)) & kLaneBits;
      Mask m2 = Isa::passing(bytes(again0 + 2 * kStep, r0, again1 + 2 * kStep, r1)) & kLaneBits;
      Mask m3 = Isa::passing(bytes(again0 + 3 * kStep, r0, again1 + 3 * kStep, r1)) & kLaneBits;
      const std::uint8_t* at = at0 - offset0;  // the block's first candidate
      for (int k = 0; k < screen.pixelCount && (m0 | m1 | m2 | m3) != 0; ++k) {
        const std::size_t offset = screen.pixels[k].offset;
        const Range r = Isa::rangeOf(screen.pixels[k].low, screen.pixels[k].span);
        m0 = narrow(m0, at, offset, r);
        m1 = narrow(m1, at + kStep, offset, r);
        m2 = narrow(m2, at + 2 * kStep, offset, r);
        m3 = narrow(m3, at + 3 * kStep, offset, r);
      }
      if ((m0 | m1 | m2 | m3) != 0) return {static_cast<std::size_t>(at - row) / B, passed, {m0, m1, m2, m3}};
    }
    return {column + blocks * kUnroll * kLanes, passed, {0, 0, 0, 0}};
  }

  // The candidates of the vector at base in lanes that pass the whole screen.
  TAMBLIN_OUT_OF_LINE Mask screenVector(std::size_t base, Mask lanes) const {
    const std::uint8_t* at = job_.big + base;
    const WholeImageScreen& screen = screen_;
    Verdict v = Isa::start(lanes);
    for (int k = 0; k < Bytes; ++k) {
      const WholeImageScreen::Byte& byte = screen.bytes[k];
      v = check<Exact>(v, at + byte.offset, Isa::rangeOf(byte.low, byte.span));
    }
    Mask mask = Isa::passing(v);
    for (int k = 0; k < screen.pixelCount && mask != 0; ++k) {
      const WholeImageScreen::Pixel& pixel = screen.pixels[k];
      const Range r = Isa::rangeOf(pixel.low, pixel.span);
      const Mask fine = Isa::passing(check<Exact>(Isa::start(kAll), at + pixel.offset, r));
      mask &= fine & (fine >> 1) & (fine >> 2);
    }
    return mask;
  }

  // The candidates in mask of the vector at base (bit i: base + i) compared in full: the first that
  // matches, or kNoMatch.
  std::size_t compareEach(std::size_t base, Mask mask) const {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t candidate = base + static_cast<std::size_t>(lowestBit(mask));
      if (matches(candidate)) return candidate;
    }
    return kNoMatch;
  }

  // The screen for one candidate, byte by byte.
  bool passesScreen(std::size_t base) const {
    const std::uint8_t* at = job_.big + base;
    for (int k = 0; k < Bytes; ++k) {
      if (!inRange(at[screen_.bytes[k].offset], screen_.bytes[k].low[0], screen_.bytes[k].span[0])) return false;
    }
    for (int k = 0; k < screen_.pixelCount; ++k) {
      const WholeImageScreen::Pixel& pixel = screen_.pixels[k];
      for (std::size_t c = 0; c < 3; ++c) {
        if (!inRange(at[pixel.offset + c], pixel.low[c], pixel.span[c])) return false;
      }
    }
    return true;
  }

  // Whether the candidate at base matches: every row, a vector at a time where the array holds the
  // vectors, else byte by byte up to the array's end (no compared byte lies past it).
  TAMBLIN_OUT_OF_LINE bool matches(std::size_t base) const {
    for (std::size_t i = 0; i < job_.rowCount; ++i) {
      const std::size_t r = job_.rows[i];
      const std::size_t start = base + r * job_.stride;
      const std::uint8_t* at = job_.big + start;
      const std::uint8_t* low = job_.low + r * job_.pitch;
      const std::uint8_t* span = job_.span + r * job_.pitch;
      if (start + rowVectors_ <= job_.length) {
        for (std::size_t k = 0; k < rowVectors_; k += kW) {
          if (Isa::passing(Isa::within(Isa::start(kAll), at + k, Isa::rangeOf(low + k, span + k))) != kAll) return false;
        }
        continue;
      }
      const std::size_t n = start >= job_.length ? 0 : min(job_.rowBytes, job_.length - start);
      for (std::size_t k = 0; k < n; ++k) {
        if (!inRange(at[k], low[k], span[k])) return false;
      }
    }
    return true;
  }

  const WholeImageJob& job_;
  const WholeImageScreen& screen_;
  std::size_t reach_;       // bytes a vector of candidates reads from its first one's base
  std::size_t rowVectors_;  // bytes of a small row compared in whole vectors
};

template <std::size_t B, bool Exact>
std::size_t scanWholeWith(WholeScanJob& job) {
  WholeImageScreen& screen = job.screen;
  const bool screened = screen.byteCount >= 1 && screen.byteCount <= WholeImageScreen::kMaxBytes &&
                        screen.pixelCount >= 0 && screen.pixelCount <= WholeImageScreen::kMaxPixels;
  if (!screened) return WholeScanner<B, Exact, 1>(job.image, screen).compareEvery(job.image.from);
  std::size_t from = job.image.from;
  if (screen.bytesTested < 2 || screen.byteCount < 2) {
    const ScanOutcome outcome = WholeScanner<B, Exact, 1>(job.image, screen).run(from);
    if (outcome.relearnAt == kNoMatch) return outcome.hit;
    screen.bytesTested = 2;
    from = outcome.relearnAt;
  }
  return WholeScanner<B, Exact, 2>(job.image, screen).run(from).hit;
}

std::size_t scanWhole(WholeScanJob& job) {
  const WholeImageJob& image = job.image;
  if (image.bytesPerPixel != 3 && image.bytesPerPixel != 4) return kNoMatch;
  if (image.stride < image.bytesPerPixel * (image.lastColumn + 1) || image.from > image.last) return kNoMatch;
  if (image.pitch < image.rowBytes || image.pitch % 64 != 0) return kNoMatch;
  if (image.bytesPerPixel == 3) return image.exact ? scanWholeWith<3, true>(job) : scanWholeWith<3, false>(job);
  return image.exact ? scanWholeWith<4, true>(job) : scanWholeWith<4, false>(job);
}

}  // namespace

#undef TAMBLIN_OUT_OF_LINE
