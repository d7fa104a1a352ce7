// AVX2 kernels, built with -mavx2 -mpopcnt (or /arch:AVX2) for this file alone; reached only through
// kernelTable() after the CPU and the operating system were seen to support them.
#include <immintrin.h>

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
  static constexpr std::size_t kWidth = 32;
  using Mask = std::uint32_t;
  struct Range {
    __m256i low, span;
  };
  // Bytes that failed a check are non-zero in miss; alive holds the positions taken on at the start.
  struct Verdict {
    __m256i miss;
    Mask alive;
  };

  static __m256i load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Range range(std::uint8_t low, std::uint8_t span) {
    return {_mm256_set1_epi8(static_cast<char>(low)), _mm256_set1_epi8(static_cast<char>(span))};
  }
  static Range rangeOf(const std::uint8_t* low, const std::uint8_t* span) { return {load(low), load(span)}; }
  static Verdict start(Mask mask) { return {_mm256_setzero_si256(), mask}; }
  static Verdict within(Verdict v, const std::uint8_t* at, const Range& r) {
    return {_mm256_or_si256(v.miss, _mm256_subs_epu8(_mm256_sub_epi8(load(at), r.low), r.span)), v.alive};
  }
  static Verdict equal(Verdict v, const std::uint8_t* at, const Range& r) {
    return {_mm256_or_si256(v.miss, _mm256_xor_si256(load(at), r.low)), v.alive};
  }
  static Verdict eitherVerdict(Verdict a, Verdict b) { return {_mm256_min_epu8(a.miss, b.miss), a.alive | b.alive}; }
  static Mask passing(Verdict v) {
    return v.alive & static_cast<Mask>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v.miss, _mm256_setzero_si256())));
  }
  // A group passed where its 32-bit lane of misses is 0; the least of two lanes is 0 where either is.
  using Quads = __m256i;
  static Quads quadsWithin(const std::uint8_t* at, const Range& r) {
    return _mm256_subs_epu8(_mm256_sub_epi8(load(at), r.low), r.span);
  }
  static Quads either(Quads a, Quads b) { return _mm256_min_epu32(a, b); }
  static bool anyQuad(Quads q) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(q, _mm256_setzero_si256())) != 0; }
  // Misses again, each position's taking in the next two's; the high half's first bytes come
  // across to the low half.
  using Triples = __m256i;
  static Triples triplesWithin(const std::uint8_t* at, const Range& r) {
    const __m256i miss = _mm256_subs_epu8(_mm256_sub_epi8(load(at), r.low), r.span);
    const __m256i next = _mm256_permute2x128_si256(miss, miss, 0x81);
    return _mm256_or_si256(miss, _mm256_or_si256(_mm256_alignr_epi8(next, miss, 1), _mm256_alignr_epi8(next, miss, 2)));
  }
  static Triples eitherTriple(Triples a, Triples b) { return _mm256_min_epu8(a, b); }
  static Mask triplesPassing(Triples t) {
    return static_cast<Mask>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(t, _mm256_setzero_si256())));
  }
};

}  // namespace

#include "recognition/core/kernels/search_driver.inl"
#include "recognition/core/kernels/whole_image_scan.inl"
#include "recognition/core/kernels/near_scan.inl"

namespace {
TAMBLIN_KERNEL_ENTRY std::size_t findBytesAvx2(ByteSearchJob& job) { return findBytes(job); }
TAMBLIN_KERNEL_ENTRY std::size_t findBytesNearAvx2(const ByteSearchJob& job, std::size_t count) {
  return findBytesNear(job, count);
}
TAMBLIN_KERNEL_ENTRY std::uint64_t passMaskAvx2(const std::uint8_t* at, std::uint8_t low, std::uint8_t span) {
  return passMask64(at, low, span);
}
TAMBLIN_KERNEL_ENTRY std::size_t findPixelAvx2(const PixelScanJob& job) { return findPixel(job); }
TAMBLIN_KERNEL_ENTRY std::size_t scanWholeAvx2(WholeScanJob& job) { return scanWhole(job); }
TAMBLIN_KERNEL_ENTRY std::size_t scanNearAvx2(const NearScanJob& job) { return scanNear(job); }
}  // namespace

const KernelTable kAvx2Kernels = {Kernel::Avx2, &findBytesAvx2, &findBytesNearAvx2, &passMaskAvx2, &findPixelAvx2,
                                  &scanWholeAvx2, &scanNearAvx2};

}  // namespace tamblin::kernels
