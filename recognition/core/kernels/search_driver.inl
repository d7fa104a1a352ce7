// The kernels' algorithms, written once over the primitives of one instruction set: the byte search
// and the pixel scan here, the whole-image scan in whole_image_scan.inl.
//
// Each kernel file (kernels_portable.cpp, kernels_sse2.cpp, kernels_avx2.cpp, kernels_avx512.cpp)
// defines `struct Isa` in an anonymous namespace, includes this file and whole_image_scan.inl, and
// puts the entry points at its end into its KernelTable. Everything here lands in that file's
// anonymous namespace as well, so the copies built for different instruction sets never meet at
// link time; for the same reason no standard-library template is used here. kernels_portable.cpp implements the primitives in
// plain C++: stepping through it in a debugger shows the algorithm itself.
//
// Isa provides:
//   kWidth             bytes per vector: 8, 16, 32 or 64
//   Mask               an unsigned integer of at least kWidth bits; bit i stands for byte i
//   Range              a byte range for each of kWidth positions (see kernel_table.hpp)
//   Verdict            which of kWidth positions are still alive after the checks so far
//   range(low, span)        the same range at every position
//   rangeOf(low, span)      position i's range from low[i] and span[i] (kWidth bytes each)
//   start(mask)             the positions in mask alive
//   within(v, at, r)        v, keeping position i alive only if at[i] lies in r's range at i
//   equal(v, at, r)         the same when r's spans are all 0: at[i] equals r's low at i
//   eitherVerdict(a, b)     the positions alive in a or in b (both started from the same positions)
//   passing(v)              the positions alive, as a Mask
// and, where screening whole groups of four positions beats a Mask per vector (optional):
//   Quads                   which groups of four positions (0-3, 4-7, ...) passed whole
//   quadsWithin(at, r)      those whose four bytes at[i] all lie in r's range at i
//   either(a, b)            the groups passing in a or in b
//   anyQuad(q)              whether any group passed
// and the same for runs of three positions (optional):
//   Triples                 which positions i begin three (i, i + 1, i + 2 < kWidth) that passed
//   triplesWithin(at, r)    those whose bytes at[i], at[i + 1], at[i + 2] all lie in r's ranges
//   eitherTriple(a, b)      the positions beginning such three in a or in b
//   triplesPassing(t)       the positions, as a Mask
// No vector value is kept in an array on the stack (the README's section on building for Windows
// says why).

namespace {

using Mask = Isa::Mask;
using Range = Isa::Range;
using Verdict = Isa::Verdict;
constexpr std::size_t kW = Isa::kWidth;

constexpr Mask lowBits(std::size_t count) {
  return count >= 8 * sizeof(Mask) ? static_cast<Mask>(~Mask{0}) : static_cast<Mask>((Mask{1} << count) - 1);
}
constexpr Mask kAll = lowBits(kW);

inline int lowestBit(std::uint64_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long index;
#if defined(_M_X64)
  _BitScanForward64(&index, mask);
#else
  if (static_cast<std::uint32_t>(mask) != 0) {
    _BitScanForward(&index, static_cast<std::uint32_t>(mask));
  } else {
    _BitScanForward(&index, static_cast<std::uint32_t>(mask >> 32));
    index += 32;
  }
#endif
  return static_cast<int>(index);
#else
  return __builtin_ctzll(mask);
#endif
}

inline int popCount(std::uint64_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  int count = 0;
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
#else
  return __builtin_popcountll(mask);
#endif
}

template <bool Exact>
inline Verdict check(Verdict alive, const std::uint8_t* at, const Range& range) {
  if constexpr (Exact) {
    return Isa::equal(alive, at, range);
  } else {
    return Isa::within(alive, at, range);
  }
}

// Bit i set when at[i] lies in the range of (low, span), for i from 0 to 63.
std::uint64_t passMask64(const std::uint8_t* at, std::uint8_t low, std::uint8_t span) {
  const Range range = Isa::range(low, span);
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < 64; i += kW) {
    mask |= static_cast<std::uint64_t>(Isa::passing(Isa::within(Isa::start(kAll), at + i, range))) << i;
  }
  return mask;
}

// =============================================================================================
// Byte search
//
// Candidates are filtered a vector at a time on the probes of job.probes (first level at every
// vector, second level where the first leaves candidates), and those left are compared in full.
// While it scans, the search keeps a few of the candidates the first level let through; when
// comparisons are wasted (or the first level lets through too many) it chooses its second-level
// probes anew from them: the needle positions that would have rejected most of them.

// Needle bytes k .. k + kW - 1 against hay[k ...]: bit i set when hay[k + i] lies in needle byte
// k + i's range.
template <bool Exact>
inline Mask needleBytesMatching(const ByteSearchJob& job, const std::uint8_t* hay, std::size_t k) {
  return Isa::passing(check<Exact>(Isa::start(kAll), hay + k, Isa::rangeOf(job.low + k, job.span + k)));
}

// The first needle position at which the candidate beginning at hay fails, or needleLength.
template <bool Exact>
std::size_t firstMismatch(const ByteSearchJob& job, const std::uint8_t* hay) {
  const std::size_t n = job.needleLength;
  if (n < kW) {
    for (std::size_t k = 0; k < n; ++k) {
      if (!inRange(hay[k], job.low[k], job.span[k])) return k;
    }
    return n;
  }
  std::size_t k = 0;
  for (; k + kW <= n; k += kW) {
    const Mask fine = needleBytesMatching<Exact>(job, hay, k);
    if (fine != kAll) return k + static_cast<std::size_t>(lowestBit(~fine & kAll));
  }
  if (k == n) return n;
  // The last vector overlaps bytes already found matching, so its first miss lies past them.
  const Mask fine = needleBytesMatching<Exact>(job, hay, n - kW);
  return fine == kAll ? n : n - kW + static_cast<std::size_t>(lowestBit(~fine & kAll));
}

using Learning = ByteSearchLearning;

inline void noteCandidate(Learning& learning, std::size_t candidate) {
  learning.kept[learning.noted++ % Learning::kKept] = candidate;
}

// More than one vector in eight has had candidates passing the first level since `since`.
inline bool firstLevelCrowded(const Learning& learning, std::size_t at) {
  return learning.judged * kW * 8 > at - learning.since;
}

// Whether the probes are worth choosing again at candidate p: at least 128 wasted comparisons (a
// choice costs about as much) and more than one per 256 candidates since the probes were chosen;
// or, while the first level has room, more than one vector in eight passing it. (On a photo's dark
// areas, where look-alikes fail in many different places, choosing more often was measured to
// cost more than the comparisons it saved.)
inline bool worthRelearning(const Learning& learning, const ProbePlan& plan, std::size_t p) {
  constexpr int kMostRelearnt = 16;  // then the probes stay as they are, whatever happens
  constexpr std::size_t kFewestFailures = 128;
  if (learning.relearnt >= kMostRelearnt || learning.noted < Learning::kKept / 2) return false;
  if (learning.failures >= kFewestFailures && learning.failures * 256 > p - learning.since) return true;
  return plan.firstLevel < ProbePlan::kMaxFirstLevel && learning.judged >= 64 && firstLevelCrowded(learning, p);
}

// The scan's answer: a hit (or kNoMatch), or where to resume after choosing the probes anew.
struct ScanOutcome {
  std::size_t hit;
  std::size_t relearnAt;  // kNoMatch: no stop to relearn
};

template <bool Exact>
class ByteScanner {
 public:
  // Candidates from .. last of the job with its probes; learning (may be null) takes note.
  ByteScanner(const ByteSearchJob& job, std::size_t from, std::size_t last, Learning* learning)
      : job_(job), plan_(job.probes), from_(from), last_(last), learning_(learning) {}

  // The scan with the first K probes checked at every vector of candidates.
  template <int K>
  ScanOutcome run() {
    const std::size_t last = last_;
    std::size_t p = from_;
    for (;;) {
      const Candidates found = nextCandidates<K>(p);
      if (found.mask == 0) break;
      if (judge(found.at, found.mask)) return outcome_;
      p = found.at + kW;
    }
    // A vector of candidates p .. p + kW - 1 needs p + kW - 1 <= last (see nextCandidates).
    for (; p <= last && last - p >= kW - 1; p += kW) {
      const Mask mask = firstLevel<K>(p);
      if (mask != 0 && judge(p, mask)) return outcome_;
    }
    if (p > last) return outcome_;
    if (last + 1 - from_ >= kW) {
      // Fewer than kW candidates left: one more vector that ends at the last candidate,
      // overlapping candidates already rejected.
      const std::size_t q = last + 1 - kW;
      const Mask mask = static_cast<Mask>(firstLevel<K>(q) & (kAll << (p - q)));
      if (mask != 0) judge(q, mask);
      return outcome_;
    }
    // A search range shorter than a vector: candidate by candidate.
    for (; p <= last; ++p) {
      if (firstMismatch<Exact>(job_, job_.hay + p) == job_.needleLength) {
        outcome_.hit = p;
        return outcome_;
      }
    }
    return outcome_;
  }

 private:
  struct Candidates {
    std::size_t at;
    Mask mask;  // 0: none up to where whole pairs of vectors end
  };

  // One bit per candidate p .. p + kW - 1 that passes the first K probes.
  template <int K>
  Mask firstLevel(std::size_t p) const {
    Verdict alive = Isa::start(kAll);
    for (int j = 0; j < K; ++j) {
      const std::size_t k = plan_.offset[j];
      alive = check<Exact>(alive, job_.hay + k + p, Isa::range(job_.low[k], job_.span[k]));
    }
    return Isa::passing(alive);
  }

  // The hot loop: from candidate p on, two vectors at a time, up to the first vector with
  // candidates passing the first level. It calls nothing, so the probes' ranges stay in registers
  // (kept across a call they would be spilled to the stack).
  template <int K>
  Candidates nextCandidates(std::size_t& p) const {
    const std::size_t last = last_;
    const std::uint8_t* hay = job_.hay;
    auto rangeOfProbe = [&](int j) {
      const std::size_t k = plan_.offset[j < K ? j : 0];
      return Isa::range(job_.low[k], job_.span[k]);
    };
    const Range r0 = rangeOfProbe(0), r1 = rangeOfProbe(1), r2 = rangeOfProbe(2), r3 = rangeOfProbe(3);
    const std::uint8_t* at0 = hay + plan_.offset[0];
    const std::uint8_t* at1 = hay + plan_.offset[K > 1 ? 1 : 0];
    const std::uint8_t* at2 = hay + plan_.offset[K > 2 ? 2 : 0];
    const std::uint8_t* at3 = hay + plan_.offset[K > 3 ? 3 : 0];
    auto passing = [&](std::size_t q) {
      Verdict alive = check<Exact>(Isa::start(kAll), at0 + q, r0);
      if (K > 1) alive = check<Exact>(alive, at1 + q, r1);
      if (K > 2) alive = check<Exact>(alive, at2 + q, r2);
      if (K > 3) alive = check<Exact>(alive, at3 + q, r3);
      return Isa::passing(alive);
    };
    // A vector of candidates p .. p + kW - 1 reads haystack bytes up to p + kW - 1 + (n - 1),
    // which stays inside the haystack while p + kW - 1 <= last.
    while (p <= last && last - p >= 2 * kW - 1) {
      const Mask m0 = passing(p);
      const Mask m1 = passing(p + kW);
      if ((m0 | m1) != 0) return m0 != 0 ? Candidates{p, m0} : Candidates{p + kW, m1};
      p += 2 * kW;
    }
    return {p, 0};
  }

  // Candidates p .. p + kW - 1 in mask passed the first level. True when the scan should stop:
  // a hit, or time to choose the probes anew.
  bool judge(std::size_t p, Mask mask) {
    const std::size_t n = job_.needleLength;
    if (learning_) {
      ++learning_->judged;
      noteCandidate(*learning_, p + static_cast<std::size_t>(lowestBit(mask)));
    }
    for (int j = plan_.firstLevel; j < plan_.count && mask != 0; ++j) {
      const std::size_t k = plan_.offset[j];
      mask = Isa::passing(check<Exact>(Isa::start(mask), job_.hay + k + p, Isa::range(job_.low[k], job_.span[k])));
    }
    if (mask == 0) return stopToRelearn(p + kW);
    if (static_cast<std::size_t>(plan_.count) == n) {
      // Every needle position is a probe: they decide alone.
      outcome_.hit = p + static_cast<std::size_t>(lowestBit(mask));
      return true;
    }
    if (popCount(mask) > 1) {
      // The first candidate alone first: a match there needs no pass over the whole needle.
      const std::size_t first = p + static_cast<std::size_t>(lowestBit(mask));
      if (firstMismatch<Exact>(job_, job_.hay + first) == n) {
        outcome_.hit = first;
        return true;
      }
      failed(1);
      mask = compareTogether(p, mask & (mask - 1));
      if (mask != 0) {
        outcome_.hit = p + static_cast<std::size_t>(lowestBit(mask));
        return true;
      }
      return stopToRelearn(p + kW);
    }
    const std::size_t candidate = p + static_cast<std::size_t>(lowestBit(mask));
    if (firstMismatch<Exact>(job_, job_.hay + candidate) == n) {
      outcome_.hit = candidate;
      return true;
    }
    failed(1);
    return stopToRelearn(p + kW);
  }

  void failed(std::size_t count) {
    if (learning_) learning_->failures += count;
  }

  bool stopToRelearn(std::size_t resumeAt) {
    if (!learning_ || !worthRelearning(*learning_, plan_, resumeAt)) return false;
    outcome_.relearnAt = resumeAt;
    return true;
  }

  // Candidates p .. p + kW - 1 in mask compared all at once, needle byte by needle byte, until
  // none is left or the needle ends: the survivors match. Where many candidates crowd one vector
  // (an area much like the needle) this is cheaper than comparing them one by one.
  Mask compareTogether(std::size_t p, Mask mask) {
    const std::uint8_t* at = job_.hay + p;
    const std::size_t n = job_.needleLength;
    if (stride_ == 0) {
      // The needle is compared in a stride through it: neighbouring bytes of a picture agree or
      // disagree together, bytes far apart less so. The stride shares no factor with n, so every
      // byte comes once.
      stride_ = n / 5 | 1;
      for (;;) {
        std::size_t a = stride_, b = n;
        while (b != 0) {
          const std::size_t r = a % b;
          a = b;
          b = r;
        }
        if (a == 1) break;
        stride_ += 2;
      }
    }
    for (std::size_t i = 0, k = 0; i < n; ++i, k = k + stride_ < n ? k + stride_ : k + stride_ - n) {
      const Mask left = Isa::passing(check<Exact>(Isa::start(mask), at + k, Isa::range(job_.low[k], job_.span[k])));
      if (left != mask) {
        failed(static_cast<std::size_t>(popCount(mask & ~left)));
        mask = left;
        if (mask == 0) return 0;
      }
    }
    return mask;
  }

  const ByteSearchJob& job_;
  const ProbePlan& plan_;
  std::size_t from_, last_;
  Learning* learning_;
  std::size_t stride_ = 0;  // found on the first crowd
  ScanOutcome outcome_ = {kNoMatch, kNoMatch};
};

template <bool Exact>
ScanOutcome scanBytes(const ByteSearchJob& job, std::size_t from, std::size_t last, Learning* learning) {
  ByteScanner<Exact> scanner(job, from, last, learning);
  switch (job.probes.firstLevel) {
    case 1: return scanner.template run<1>();
    case 2: return scanner.template run<2>();
    case 3: return scanner.template run<3>();
    default: return scanner.template run<4>();
  }
}

bool planIsSound(const ProbePlan& plan, std::size_t needleLength) {
  if (plan.firstLevel < 1 || plan.firstLevel > ProbePlan::kMaxFirstLevel) return false;
  if (plan.count < plan.firstLevel || plan.count > ProbePlan::kMaxProbes) return false;
  for (int j = 0; j < plan.count; ++j) {
    if (plan.offset[j] >= needleLength) return false;
  }
  return true;
}

std::size_t findBytes(ByteSearchJob& job) {
  const std::size_t n = job.needleLength;
  if (n == 0 || n > job.hayLength || job.from > job.hayLength - n) return kNoMatch;
  const std::size_t last = job.hayLength - n;
  if (!planIsSound(job.probes, n)) {
    // The first needle byte alone is a sound plan.
    job.probes.count = job.probes.firstLevel = 1;
    job.probes.offset[0] = 0;
  }
  Learning& learning = job.learning;
  learning.noted = learning.failures = learning.judged = 0;
  learning.since = job.from;
  for (std::size_t from = job.from;;) {
    const ScanOutcome outcome =
        job.exact ? scanBytes<true>(job, from, last, &learning) : scanBytes<false>(job, from, last, &learning);
#ifdef TAMBLIN_TRACE
    if (getenv("TAMBLIN_TRACE")) {
      fprintf(stderr, "[n=%zu from=%zu plan %d/%d:", n, from, job.probes.firstLevel, job.probes.count);
      for (int j = 0; j < job.probes.count; ++j) fprintf(stderr, " %zu", job.probes.offset[j]);
      fprintf(stderr, "] judged %zu failures %zu noted %zu -> %s at %zu\n", learning.judged, learning.failures,
              learning.noted, outcome.relearnAt != kNoMatch ? "relearn" : "end",
              outcome.relearnAt != kNoMatch ? outcome.relearnAt : outcome.hit);
    }
#endif
    if (outcome.relearnAt == kNoMatch) return outcome.hit;
    from = outcome.relearnAt;
    relearnProbes(job, firstLevelCrowded(learning, from));
    learning.noted = learning.failures = learning.judged = 0;
    learning.since = from;
    ++learning.relearnt;
    if (from > last) return kNoMatch;
  }
}

std::size_t findBytesNear(const ByteSearchJob& job, std::size_t count) {
  const std::size_t n = job.needleLength;
  if (n == 0 || count == 0 || n > job.hayLength || job.from > job.hayLength - n) return kNoMatch;
  if (!planIsSound(job.probes, n)) return kNoMatch;
  std::size_t last = job.hayLength - n;
  // The first few candidates in full, before anything is set up.
  for (std::size_t p = job.from; p <= last && p - job.from < 4 && p - job.from < count; ++p) {
    const bool found = job.exact ? firstMismatch<true>(job, job.hay + p) == n : firstMismatch<false>(job, job.hay + p) == n;
    if (found) return p;
  }
  if (last - job.from >= count) last = job.from + count - 1;
  return (job.exact ? scanBytes<true>(job, job.from, last, nullptr) : scanBytes<false>(job, job.from, last, nullptr)).hit;
}

// =============================================================================================
// Pixel scan
//
// A vector loaded at a pixel's start holds kW / B whole pixels (B bytes each); its bytes are
// checked against the colour's ranges repeated pixel after pixel, and a pixel matches where its
// first three bytes all pass.

// The one test of a single pixel.
inline bool pixelMatches(const PixelScanJob& job, const std::uint8_t* px) {
  return inRange(px[0], job.low[0], job.span[0]) && inRange(px[1], job.low[1], job.span[1]) &&
         inRange(px[2], job.low[2], job.span[2]);
}

template <std::size_t B>
constexpr Mask pixelStarts() {
  Mask bits = 0;
  for (std::size_t i = 0; i + B <= kW; i += B) bits |= Mask{1} << i;
  return bits;
}

template <class I>
concept ScreensQuads = requires(const std::uint8_t* at, const typename I::Range& r) {
  I::anyQuad(I::either(I::quadsWithin(at, r), I::quadsWithin(at, r)));
};

template <class I>
concept ScreensTriples = requires(const std::uint8_t* at, const typename I::Range& r) {
  I::triplesPassing(I::eitherTriple(I::triplesWithin(at, r), I::triplesWithin(at, r)));
};

template <std::size_t, class T>
struct DependOn {
  using type = T;
};

// Pixels of B bytes beginning at o, o + B, ... before end, all of whose bytes lie in the block.
// The offset of the first that matches, or kNoMatch.
template <bool Exact, std::size_t B>
std::size_t scanRun(const PixelScanJob& job, std::size_t o, std::size_t end) {
  constexpr std::size_t step = kW / B * B;  // bytes of the whole pixels in a vector
  constexpr Mask starts = pixelStarts<B>();
  const std::uint8_t* block = job.block;
  const Range colour = Isa::rangeOf(job.low, job.span);
  auto matches = [&](std::size_t at) {
    const Mask fine = Isa::passing(check<Exact>(Isa::start(kAll), block + at, colour));
    return static_cast<Mask>(fine & (fine >> 1) & (fine >> 2) & starts);
  };
  using I = typename DependOn<B, Isa>::type;  // only a kernel with Quads compiles the screen
  if constexpr (B == 4 && ScreensQuads<I>) {
    // Where the fourth byte takes any value (so the tolerant check serves exact searches too), a
    // pixel matches exactly where its four bytes pass: four vectors are screened with one test,
    // and the loop below finds the pixel in the four that pass it.
    if (job.span[3] == 0xFF) {
      auto whole = [&](std::size_t at) { return I::quadsWithin(block + at, colour); };
      const std::size_t limit = end < job.length ? end : job.length;
      while (o + 4 * kW <= limit) {
        if (I::anyQuad(I::either(I::either(whole(o), whole(o + kW)), I::either(whole(o + 2 * kW), whole(o + 3 * kW))))) break;
        o += 4 * kW;
      }
    }
  }
  if constexpr (B == 3 && ScreensTriples<I>) {
    // A pixel matches where the three bytes from its start pass: four vectors are screened with
    // one test, and the loop below finds the pixel in the four that pass it.
    auto triples = [&](std::size_t at) { return I::triplesWithin(block + at, colour); };
    while (o + 4 * step <= end && o + 3 * step + kW <= job.length) {
      const auto t = I::eitherTriple(I::eitherTriple(triples(o), triples(o + step)),
                                     I::eitherTriple(triples(o + 2 * step), triples(o + 3 * step)));
      if ((I::triplesPassing(t) & starts) != 0) break;
      o += 4 * step;
    }
  }
  // A vector reads kW bytes from o: the block must hold them even past the run's end.
  while (o + 2 * step <= end && o + step + kW <= job.length) {
    const Mask m0 = matches(o), m1 = matches(o + step);
    if ((m0 | m1) != 0) return m0 != 0 ? o + static_cast<std::size_t>(lowestBit(m0)) : o + step + static_cast<std::size_t>(lowestBit(m1));
    o += 2 * step;
  }
  while (o + step <= end && o + kW <= job.length) {
    const Mask m = matches(o);
    if (m != 0) return o + static_cast<std::size_t>(lowestBit(m));
    o += step;
  }
  // The tail: fewer pixels than a vector holds, or too near the block's end to load one.
  for (; o < end; o += B) {
    if (pixelMatches(job, block + o)) return o;
  }
  return kNoMatch;
}

// The first kEarlyPixels pixels from o (each B bytes on, before end and wholly inside the block)
// one by one: a match there is found before any vector is set up. Their match; kNoMatch - 1 when
// the pixels ran out before; kNoMatch when none of them matched.
constexpr std::size_t kEarlyPixels = 32;
inline std::size_t earlyPixels(const PixelScanJob& job, std::size_t o, std::size_t end, std::size_t b) {
  for (std::size_t i = 0; i < kEarlyPixels; ++i, o += b) {
    if (o >= end || o + b > job.length) return kNoMatch - 1;
    if (pixelMatches(job, job.block + o)) return o;
  }
  return kNoMatch;
}

// Four bytes per pixel: rows are 4 x width bytes without padding, so the pixels from a row on form
// one run.
template <bool Exact>
std::size_t findPixel4(const PixelScanJob& job, std::size_t rows) {
  std::size_t o = (job.from + 3) & ~std::size_t{3};
  std::size_t end = rows * job.stride;  // fits: rows is bounded by the block
  const std::size_t whole = job.length & ~std::size_t{3};
  if (end > whole) end = whole;
  if (o >= end) return kNoMatch;
  const std::size_t early = earlyPixels(job, o, end, 4);
  if (early != kNoMatch) return early == kNoMatch - 1 ? kNoMatch : early;
  return scanRun<Exact, 4>(job, o + 4 * kEarlyPixels, end);
}

// Three bytes per pixel, rows padded to a multiple of four bytes.
template <bool Exact>
std::size_t findPixel3(const PixelScanJob& job, std::size_t rows) {
  const std::size_t rowBytes = job.width * 3;
  std::size_t row = job.from == 0 ? 0 : job.from / job.stride;
  std::size_t column = job.from == 0 ? 0 : (job.from % job.stride + 2) / 3;
  if (column >= job.width) {
    ++row;
    column = 0;
  }
  if (row >= rows) return kNoMatch;
  {
    const std::size_t start = row * job.stride + column * 3;
    // (When the row ends within them, the scan below looks at them again.)
    const std::size_t early = earlyPixels(job, start, row * job.stride + rowBytes, 3);
    if (early < kNoMatch - 1) return early;
  }
  // A pixel counts only when its three bytes are inside the block.
  auto clampEnd = [&](std::size_t start, std::size_t end) {
    if (job.length < start + 3) return start;
    const std::size_t limit = start + (job.length - start) / 3 * 3;
    return end < limit ? end : limit;
  };
  if (job.stride == rowBytes) {
    // No row padding: the rows from here on are one run of pixels.
    const std::size_t start = row * job.stride + column * 3;
    return scanRun<Exact, 3>(job, start, clampEnd(start, rows * job.stride));
  }
  for (; row < rows; ++row, column = 0) {
    const std::size_t start = row * job.stride + column * 3;
    const std::size_t end = clampEnd(start, row * job.stride + rowBytes);
    if (end <= start) return kNoMatch;
    const std::size_t hit = scanRun<Exact, 3>(job, start, end);
    if (hit != kNoMatch) return hit;
  }
  return kNoMatch;
}

std::size_t findPixel(const PixelScanJob& job) {
  if (job.stride == 0 || job.width == 0 || job.rows == 0) return kNoMatch;
  if (job.width * job.bytesPerPixel > job.stride) return kNoMatch;
  // Rows wholly past the block hold no pixel; leaving them out keeps rows x stride inside size_t.
  std::size_t rows = job.rows;
  const std::size_t limit = job.length + job.stride;  // the block and a row, as rows x stride may reach
  if (limit < job.length || rows > limit / job.stride) rows = job.length / job.stride + 1;
  if (job.bytesPerPixel == 4) return job.exact ? findPixel4<true>(job, rows) : findPixel4<false>(job, rows);
  return job.exact ? findPixel3<true>(job, rows) : findPixel3<false>(job, rows);
}

}  // namespace
