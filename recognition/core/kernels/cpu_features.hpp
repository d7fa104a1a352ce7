#pragma once
// What this CPU and its operating system can run, found once.
#include <string>

namespace tamblin::kernels {

struct CpuFeatures {
  bool sse2 = false;
  // AVX2 with POPCNT, and the operating system keeps the AVX registers across task switches.
  bool avx2 = false;
  // AVX-512 F, BW and VL with BMI1, BMI2 and POPCNT, and the operating system keeps the opmask
  // registers and the whole ZMM state across task switches.
  bool avx512 = false;
};

const CpuFeatures& cpuFeatures();

// The processor's brand string ("AMD EPYC 9R14 ..."), or "unknown CPU".
std::string cpuModel();

}  // namespace tamblin::kernels
