// The whole-image scan on AVX2 (32-byte vectors), built for this file alone and reached only after
// the CPU and the system were seen to support it.
#include <immintrin.h>

#include <cstdint>

namespace {

struct V {
  using Vec = __m256i;
  using Mask = std::uint32_t;
  using Pass = __m256i;  // 0 where a byte passes
  static constexpr int kBytes = 32;
  static Vec load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static Vec fromBytes(const std::uint8_t* p) { return load(p); }
  static Vec splat(std::uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
  template <bool Exact>
  static Pass bytePass(Vec a, Vec low, Vec width) {
    const Vec d = _mm256_sub_epi8(a, low);
    return Exact ? d : _mm256_subs_epu8(d, width);
  }
  static Pass both(Pass x, Pass y) { return _mm256_max_epu8(x, y); }
  static Pass either(Pass x, Pass y) { return _mm256_min_epu8(x, y); }
  static Mask passMask(Pass x) {
    return static_cast<Mask>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())));
  }
  template <bool Exact>
  static bool caredDiffer(Vec a, Vec pattern, Vec care, Vec t) {
    const Vec d = Exact ? _mm256_xor_si256(a, pattern)
                        : _mm256_subs_epu8(_mm256_or_si256(_mm256_subs_epu8(a, pattern), _mm256_subs_epu8(pattern, a)), t);
    return !_mm256_testz_si256(d, care);
  }
};

}  // namespace

#include "recognition/core/whole_image/scan.inl"

namespace tamblin::whole {
TAMBLIN_WHOLE_ENTRY ScanResult scanAvx2(const Plan& p, Cell from, int prefilters, Cell& out) {
  return scanVector(p, from, prefilters, out);
}
}  // namespace tamblin::whole
