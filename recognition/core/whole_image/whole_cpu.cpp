// Which vector kernels of the whole-image scan this CPU and its operating system can run.
#include "recognition/core/whole_image/whole_plan.hpp"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tamblin::whole {

namespace {

struct Registers {
  unsigned a = 0, b = 0, c = 0, d = 0;
};

#if defined(_MSC_VER) && !defined(__clang__)
bool cpuid(unsigned leaf, unsigned subleaf, Registers& out) {
  int r[4];
  __cpuid(r, 0);
  if (static_cast<unsigned>(r[0]) < leaf) return false;
  __cpuidex(r, static_cast<int>(leaf), static_cast<int>(subleaf));
  out = {static_cast<unsigned>(r[0]), static_cast<unsigned>(r[1]), static_cast<unsigned>(r[2]),
         static_cast<unsigned>(r[3])};
  return true;
}
unsigned long long enabledStateMask() { return _xgetbv(0); }
#define TAMBLIN_WHOLE_HAVE_CPUID 1
#elif defined(__i386__) || defined(__x86_64__)
bool cpuid(unsigned leaf, unsigned subleaf, Registers& out) {
  if (static_cast<unsigned>(__get_cpuid_max(0, nullptr)) < leaf) return false;
  __cpuid_count(leaf, subleaf, out.a, out.b, out.c, out.d);
  return true;
}
unsigned long long enabledStateMask() {
  unsigned low = 0, high = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));  // xgetbv
  return (static_cast<unsigned long long>(high) << 32) | low;
}
#define TAMBLIN_WHOLE_HAVE_CPUID 1
#endif

Features detect() {
  Features features;
#if defined(TAMBLIN_WHOLE_HAVE_CPUID) && TAMBLIN_WHOLE_X86
  Registers basic;
  if (!cpuid(1, 0, basic)) return features;
  features.sse2 = (basic.d >> 26) & 1u;
  const bool osxsave = (basic.c >> 27) & 1u;
  const bool avx = (basic.c >> 28) & 1u;
  const bool popcnt = (basic.c >> 23) & 1u;
  if (!osxsave || !avx || !popcnt) return features;
  const unsigned long long state = enabledStateMask();
  Registers extended;
  if (!cpuid(7, 0, extended)) return features;
  const bool bmi1 = (extended.b >> 3) & 1u;
  // AVX registers need the system to save the SSE and AVX state; AVX-512 also the mask and upper
  // ZMM state.
  if ((state & 0x6u) == 0x6u && bmi1) features.avx2 = (extended.b >> 5) & 1u;
  const bool avx512f = (extended.b >> 16) & 1u;
  const bool avx512bw = (extended.b >> 30) & 1u;
  if (features.avx2 && (state & 0xE6u) == 0xE6u) features.avx512bw = avx512f && avx512bw;
#endif
  return features;
}

}  // namespace

const Features& cpuFeatures() {
  static const Features features = detect();
  return features;
}

ScanFunction scanFunction(int kernel) {
  switch (kernel) {
    case 0:
      return &scanPortable;
#if TAMBLIN_WHOLE_X86
    case 1:
      return cpuFeatures().sse2 ? &scanSse2 : nullptr;
    case 2:
      return cpuFeatures().avx2 ? &scanAvx2 : nullptr;
    case 3:
      return cpuFeatures().avx512bw ? &scanAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

}  // namespace tamblin::whole
