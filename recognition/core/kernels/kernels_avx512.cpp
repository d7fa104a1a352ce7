// AVX-512 kernels (F + BW + VL), built with -mavx512f -mavx512bw -mavx512vl -mbmi -mbmi2 -mpopcnt
// (or /arch:AVX512) for this file alone; reached only through kernelTable() after the CPU and the
// operating system were seen to support them (opmask and ZMM state included). Checks narrow an
// opmask of 64 positions directly: one compare per probe for an exact search, a subtraction and a
// compare for a tolerant one.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "recognition/core/byte_range.hpp"
#include "recognition/core/kernels/kernel_entry.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/kernels/probe_plan.hpp"

namespace tamblin::kernels {
namespace {

struct Isa {
  static constexpr std::size_t kWidth = 64;
  using Mask = std::uint64_t;
  struct Range {
    __m512i low, span;
  };
  using Verdict = __mmask64;

  static __m512i load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
  static Range range(std::uint8_t low, std::uint8_t span) {
    return {_mm512_set1_epi8(static_cast<char>(low)), _mm512_set1_epi8(static_cast<char>(span))};
  }
  static Range rangeOf(const std::uint8_t* low, const std::uint8_t* span) { return {load(low), load(span)}; }
  static Verdict start(Mask mask) { return _cvtu64_mask64(mask); }
  static Verdict within(Verdict alive, const std::uint8_t* at, const Range& r) {
    return _mm512_mask_cmple_epu8_mask(alive, _mm512_sub_epi8(load(at), r.low), r.span);
  }
  static Verdict equal(Verdict alive, const std::uint8_t* at, const Range& r) {
    return _mm512_mask_cmpeq_epi8_mask(alive, load(at), r.low);
  }
  static Verdict eitherVerdict(Verdict a, Verdict b) { return a | b; }
  static Mask passing(Verdict alive) {
    Mask mask = _cvtmask64_u64(alive);
#if defined(__GNUC__)
    // Once into a general register: GCC would otherwise move the opmask again for every use.
    __asm__("" : "+r"(mask));
#endif
    return mask;
  }
  // A group passed where its 32-bit lane of misses is 0; the least of two lanes is 0 where either is.
  using Quads = __m512i;
  static Quads quadsWithin(const std::uint8_t* at, const Range& r) {
    return _mm512_subs_epu8(_mm512_sub_epi8(load(at), r.low), r.span);
  }
  // (Zero-masked with every lane kept: GCC 12's _mm512_min_epu32 warns of its undefined source.)
  static Quads either(Quads a, Quads b) { return _mm512_maskz_min_epu32(static_cast<__mmask16>(0xFFFF), a, b); }
  static bool anyQuad(Quads q) { return _mm512_testn_epi32_mask(q, q) != 0; }
};

}  // namespace

#include "recognition/core/kernels/search_driver.inl"
#include "recognition/core/kernels/whole_image_scan.inl"
#include "recognition/core/kernels/near_scan.inl"

namespace {
TAMBLIN_KERNEL_ENTRY std::size_t findBytesAvx512(ByteSearchJob& job) { return findBytes(job); }
TAMBLIN_KERNEL_ENTRY std::size_t findBytesNearAvx512(const ByteSearchJob& job, std::size_t count) {
  return findBytesNear(job, count);
}
TAMBLIN_KERNEL_ENTRY std::uint64_t passMaskAvx512(const std::uint8_t* at, std::uint8_t low, std::uint8_t span) {
  return passMask64(at, low, span);
}
TAMBLIN_KERNEL_ENTRY std::size_t findPixelAvx512(const PixelScanJob& job) { return findPixel(job); }
TAMBLIN_KERNEL_ENTRY std::size_t scanWholeAvx512(WholeScanJob& job) { return scanWhole(job); }
TAMBLIN_KERNEL_ENTRY std::size_t scanNearAvx512(const NearScanJob& job) { return scanNear(job); }
}  // namespace

const KernelTable kAvx512Kernels = {Kernel::Avx512, &findBytesAvx512, &findBytesNearAvx512, &passMaskAvx512,
                                    &findPixelAvx512, &scanWholeAvx512, &scanNearAvx512};

}  // namespace tamblin::kernels
