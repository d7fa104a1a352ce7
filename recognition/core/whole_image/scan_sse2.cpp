// The whole-image scan on SSE2 (16-byte vectors): every x86 CPU that runs the program has it.
#include <emmintrin.h>

#include <cstdint>

namespace {

// The SSE2 operations that scan.inl's scanVector is built on. A Pass byte is 0 where the byte
// passes, so both takes the bytewise maximum and either the minimum.
struct V {
  using Vec = __m128i;
  using Mask = std::uint32_t;
  using Pass = __m128i;  // 0 where a byte passes
  static constexpr int kBytes = 16;
  static Vec load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static Vec fromBytes(const std::uint8_t* p) { return load(p); }
  static Vec splat(std::uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
  template <bool Exact>
  static Pass bytePass(Vec a, Vec low, Vec width) {
    const Vec d = _mm_sub_epi8(a, low);
    // The saturating subtract gives 0 just when (a - low) mod 256 <= width: with low 10 and width
    // 5, a = 14 gives 4 - 5, which saturates to 0 and passes; a = 17 gives 2 and fails.
    return Exact ? d : _mm_subs_epu8(d, width);
  }
  static Pass both(Pass x, Pass y) { return _mm_max_epu8(x, y); }
  static Pass either(Pass x, Pass y) { return _mm_min_epu8(x, y); }
  static Mask passMask(Pass x) {
    return static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
  }
  template <bool Exact>
  static bool caredDiffer(Vec a, Vec pattern, Vec care, Vec t) {
    // The two saturating subtractions ORed give |a - pattern|, and taking t away leaves a nonzero
    // byte only beyond tolerance.
    const Vec d = Exact ? _mm_xor_si128(a, pattern)
                        : _mm_subs_epu8(_mm_or_si128(_mm_subs_epu8(a, pattern), _mm_subs_epu8(pattern, a)), t);
    // All 16 mask bits set means every cared byte is zero, so any other mask means a cared byte
    // differs.
    return passMask(_mm_and_si128(d, care)) != 0xFFFFu;
  }
};

}  // namespace

#include "recognition/core/whole_image/scan.inl"

namespace tamblin::whole {
TAMBLIN_WHOLE_ENTRY ScanResult scanSse2(const Plan& p, Cell from, int prefilters, Cell& out) {
  return scanVector(p, from, prefilters, out);
}
}  // namespace tamblin::whole
