// SSE2 kernels: the baseline of every x86 CPU that runs the program. Built with -msse2 where the
// target's default lacks it (i686); reached only through kernelTable() after a CPU check.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recognition/core/byte_range.hpp"
#include "recognition/core/kernels/kernel_entry.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/kernels/probe_plan.hpp"

namespace tamblin::kernels {
namespace {

struct Isa {
  static constexpr std::size_t kWidth = 16;
  using Mask = std::uint32_t;
  struct Range {
    __m128i low, span;
  };
  // Bytes that failed a check are non-zero in miss; alive holds the positions taken on at the start.
  struct Verdict {
    __m128i miss;
    Mask alive;
  };

  static __m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Range range(std::uint8_t low, std::uint8_t span) {
    return {_mm_set1_epi8(static_cast<char>(low)), _mm_set1_epi8(static_cast<char>(span))};
  }
  static Range rangeOf(const std::uint8_t* low, const std::uint8_t* span) { return {load(low), load(span)}; }
  static Verdict start(Mask mask) { return {_mm_setzero_si128(), mask}; }
  static Verdict within(Verdict v, const std::uint8_t* at, const Range& r) {
    return {_mm_or_si128(v.miss, _mm_subs_epu8(_mm_sub_epi8(load(at), r.low), r.span)), v.alive};
  }
  static Verdict equal(Verdict v, const std::uint8_t* at, const Range& r) {
    return {_mm_or_si128(v.miss, _mm_xor_si128(load(at), r.low)), v.alive};
  }
  static Verdict eitherVerdict(Verdict a, Verdict b) { return {_mm_min_epu8(a.miss, b.miss), a.alive | b.alive}; }
  static Mask passing(Verdict v) {
    return v.alive & static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(v.miss, _mm_setzero_si128())));
  }
  // All ones in the 32-bit lane of a group that passed (SSE2 has no unsigned 32-bit minimum to keep
  // the misses instead).
  using Quads = __m128i;
  static Quads quadsWithin(const std::uint8_t* at, const Range& r) {
    return _mm_cmpeq_epi32(_mm_subs_epu8(_mm_sub_epi8(load(at), r.low), r.span), _mm_setzero_si128());
  }
  static Quads either(Quads a, Quads b) { return _mm_or_si128(a, b); }
  static bool anyQuad(Quads q) { return _mm_movemask_epi8(q) != 0; }
  // Misses again, each position's taking in the next two's.
  using Triples = __m128i;
  static Triples triplesWithin(const std::uint8_t* at, const Range& r) {
    const __m128i miss = _mm_subs_epu8(_mm_sub_epi8(load(at), r.low), r.span);
    return _mm_or_si128(miss, _mm_or_si128(_mm_srli_si128(miss, 1), _mm_srli_si128(miss, 2)));
  }
  static Triples eitherTriple(Triples a, Triples b) { return _mm_min_epu8(a, b); }
  static Mask triplesPassing(Triples t) {
    return static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(t, _mm_setzero_si128())));
  }
};

}  // namespace

#include "recognition/core/kernels/search_driver.inl"
#include "recognition/core/kernels/whole_image_scan.inl"
#include "recognition/core/kernels/near_scan.inl"

namespace {
TAMBLIN_KERNEL_ENTRY std::size_t findBytesSse2(ByteSearchJob& job) { return findBytes(job); }
TAMBLIN_KERNEL_ENTRY std::size_t findBytesNearSse2(const ByteSearchJob& job, std::size_t count) {
  return findBytesNear(job, count);
}
TAMBLIN_KERNEL_ENTRY std::uint64_t passMaskSse2(const std::uint8_t* at, std::uint8_t low, std::uint8_t span) {
  return passMask64(at, low, span);
}
TAMBLIN_KERNEL_ENTRY std::size_t findPixelSse2(const PixelScanJob& job) { return findPixel(job); }
TAMBLIN_KERNEL_ENTRY std::size_t scanWholeSse2(WholeScanJob& job) { return scanWhole(job); }
TAMBLIN_KERNEL_ENTRY std::size_t scanNearSse2(const NearScanJob& job) { return scanNear(job); }
}  // namespace

const KernelTable kSse2Kernels = {Kernel::Sse2, &findBytesSse2, &findBytesNearSse2, &passMaskSse2, &findPixelSse2,
                                  &scanWholeSse2, &scanNearSse2};

}  // namespace tamblin::kernels
