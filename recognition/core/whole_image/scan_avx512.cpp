// The whole-image scan on AVX-512 BW (64-byte vectors, byte compares into mask registers), built
// for this file alone and reached only after the CPU and the system were seen to support it.
#include <immintrin.h>

#include <cstdint>

namespace {

struct V {
  using Vec = __m512i;
  using Mask = std::uint64_t;
  using Pass = std::uint64_t;  // a bit for each byte that passes
  static constexpr int kBytes = 64;
  static Vec load(const std::uint8_t* p) { return _mm512_loadu_si512(reinterpret_cast<const void*>(p)); }
  static Vec fromBytes(const std::uint8_t* p) { return load(p); }
  static Vec splat(std::uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
  template <bool Exact>
  static Pass bytePass(Vec a, Vec low, Vec width) {
    if (Exact) return static_cast<Pass>(_mm512_cmpeq_epi8_mask(a, low));
    return static_cast<Pass>(_mm512_cmple_epu8_mask(_mm512_sub_epi8(a, low), width));
  }
  static Pass both(Pass x, Pass y) { return x & y; }
  static Pass either(Pass x, Pass y) { return x | y; }
  static Mask passMask(Pass x) { return x; }
  template <bool Exact>
  static bool caredDiffer(Vec a, Vec pattern, Vec care, Vec t) {
    const Vec d = Exact ? _mm512_xor_si512(a, pattern)
                        : _mm512_subs_epu8(_mm512_or_si512(_mm512_subs_epu8(a, pattern), _mm512_subs_epu8(pattern, a)), t);
    return _mm512_test_epi8_mask(d, care) != 0;
  }
};

}  // namespace

#include "recognition/core/whole_image/scan.inl"

namespace tamblin::whole {
TAMBLIN_WHOLE_ENTRY ScanResult scanAvx512(const Plan& p, Cell from, int prefilters, Cell& out) {
  return scanVector(p, from, prefilters, out);
}
}  // namespace tamblin::whole
