#pragma once
// Which kernel the searches run: chosen once at run time from what the CPU and the operating
// system support, or forced (for tests and benchmarks).
#include <optional>

namespace tamblin::kernels {

enum class Kernel {
  Scalar,    // the searches' *Reference functions: plain loops, the yardstick of every other kernel
  Portable,  // the vector algorithm over plain C++ primitives (kernels_portable.cpp): any CPU
  Sse2,      // every x86 CPU that runs the program
  Avx2,
  Avx512,    // AVX-512 F + BW + VL
};

inline constexpr Kernel kAllKernels[] = {Kernel::Scalar, Kernel::Portable, Kernel::Sse2, Kernel::Avx2,
                                         Kernel::Avx512};

const char* kernelName(Kernel kernel);
// Whether this CPU and its operating system can run the kernel; Scalar and Portable always.
bool kernelAvailable(Kernel kernel);
// The fastest available kernel, found once: AVX-512, else AVX2, else SSE2; Portable elsewhere.
Kernel bestKernel();

// The kernel the searches use: the forced one if set, else bestKernel(). Forcing a kernel the CPU
// lacks is refused (returns false). Not meant to change while searches run on other threads.
bool setForcedKernel(std::optional<Kernel> kernel);
Kernel activeKernel();

}  // namespace tamblin::kernels
