// Which vector kernels this CPU and its operating system can run: CPUID for the instructions,
// XGETBV for the register state the system saves.
#include "recognition/core/kernels/cpu_features.hpp"

#include <cstring>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tamblin::kernels {

namespace {

struct Registers {
  unsigned a = 0, b = 0, c = 0, d = 0;
};

#if defined(_MSC_VER) && !defined(__clang__)
// Asks first for the highest leaf in the same range as the one wanted (basic below 0x80000000,
// extended above) and returns false when the leaf lies past it, leaving out untouched, so a CPU
// never answers a leaf it lacks.
bool cpuid(unsigned leaf, unsigned subleaf, Registers& out) {
  int r[4];
  __cpuid(r, static_cast<int>(leaf & 0x80000000u));
  if (static_cast<unsigned>(r[0]) < leaf) return false;
  __cpuidex(r, static_cast<int>(leaf), static_cast<int>(subleaf));
  out = {static_cast<unsigned>(r[0]), static_cast<unsigned>(r[1]), static_cast<unsigned>(r[2]),
         static_cast<unsigned>(r[3])};
  return true;
}
// Reads XCR0, the register-state mask; detect asks for it only after the OSXSAVE bit says the
// instruction may run.
unsigned long long enabledStateMask() { return _xgetbv(0); }
#define TAMBLIN_HAS_CPUID 1
#elif defined(__i386__) || defined(__x86_64__)
bool cpuid(unsigned leaf, unsigned subleaf, Registers& out) {
  // The same range check through __get_cpuid_max, then the leaf and subleaf into the four
  // registers.
  if (static_cast<unsigned>(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf) return false;
  __cpuid_count(leaf, subleaf, out.a, out.b, out.c, out.d);
  return true;
}
unsigned long long enabledStateMask() {
  unsigned low = 0, high = 0;
  // xgetbv by its encoding: the assembler needs no -mxsave for it.
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<unsigned long long>(high) << 32) | low;
}
#define TAMBLIN_HAS_CPUID 1
#else
#define TAMBLIN_HAS_CPUID 0
#endif

bool bit(unsigned value, int index) { return ((value >> index) & 1u) != 0; }

// Each feature stays false from the first step that fails, so a missing leaf or unsaved state
// leaves only what was already found.
CpuFeatures detect() {
  CpuFeatures features;
#if TAMBLIN_HAS_CPUID
  Registers basic;
  if (!cpuid(1, 0, basic)) return features;
  features.sse2 = bit(basic.d, 26);
  const bool osSavesVectorState = bit(basic.c, 27);  // OSXSAVE: XGETBV may be asked
  if (!osSavesVectorState) return features;
  const bool avx = bit(basic.c, 28);
  const bool popcnt = bit(basic.c, 23);
  Registers extended;
  if (!cpuid(7, 0, extended)) return features;
  // XCR0: bit 1 SSE state, 2 AVX state, 5 opmask registers, 6 upper halves of ZMM0-15, 7 ZMM16-31.
  const unsigned long long state = enabledStateMask();
  // 0x6 is bits 1 and 2 (SSE and AVX state); 0xE6 adds bits 5, 6 and 7 (opmask and both ZMM
  // parts).
  const bool avxState = (state & 0x6u) == 0x6u;
  const bool zmmState = (state & 0xE6u) == 0xE6u;
  // Leaf 7 EBX bit 5 is AVX2.
  features.avx2 = avx && popcnt && avxState && bit(extended.b, 5);
  // EBX bits 3 and 8: BMI1 and BMI2.
  const bool bmi = bit(extended.b, 3) && bit(extended.b, 8);
  const bool avx512 = bit(extended.b, 16) && bit(extended.b, 30) && bit(extended.b, 31);  // F, BW, VL
  // Requiring avx2 first brings in POPCNT and the AVX state as well.
  features.avx512 = features.avx2 && bmi && avx512 && zmmState;
#endif
  return features;
}

}  // namespace

// A function-local static, so detection runs once, on the first call, and concurrent first calls
// wait for it.
const CpuFeatures& cpuFeatures() {
  static const CpuFeatures features = detect();
  return features;
}

std::string cpuModel() {
#if TAMBLIN_HAS_CPUID
  // 48 bytes from leaves 0x80000002 to 0x80000004, plus one zero that ends the string.
  char brand[49] = {};
  for (unsigned i = 0; i < 3; ++i) {
    Registers r;
    if (!cpuid(0x80000002u + i, 0, r)) return "unknown CPU";
    const unsigned words[4] = {r.a, r.b, r.c, r.d};
    // Each leaf gives 16 bytes in register order a, b, c, d.
    std::memcpy(brand + 16 * i, words, 16);
  }
  std::string model(brand);
  const auto first = model.find_first_not_of(' ');
  const auto last = model.find_last_not_of(' ');
  // An empty or all-space brand string gives "unknown CPU"; otherwise leading and trailing spaces
  // are cut, so "  X  " gives "X".
  if (first == std::string::npos) return "unknown CPU";
  return model.substr(first, last - first + 1);
#else
  return "unknown CPU";
#endif
}

}  // namespace tamblin::kernels
