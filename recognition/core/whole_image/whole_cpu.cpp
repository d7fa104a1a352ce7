// Which vector kernels of the whole-image scan this CPU and its operating system can run: the
// class's searches have already asked, so their answer is taken as it is.
#include "recognition/core/kernels/cpu_features.hpp"
#include "recognition/core/whole_image/whole_plan.hpp"

namespace tamblin::whole {

const Features& cpuFeatures() {
  static const Features features = [] {
    const kernels::CpuFeatures& cpu = kernels::cpuFeatures();
    return Features{cpu.sse2, cpu.avx2, cpu.avx512};
  }();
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
