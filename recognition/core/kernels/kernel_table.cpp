// Which kernel table runs: the CPU's best, or the one forced.
#include "recognition/core/kernels/kernel_table.hpp"

#include <atomic>

#include "recognition/core/kernels/cpu_features.hpp"

namespace tamblin::kernels {

namespace {

constexpr int kNotForced = -1;
// The forced kernel as its enum value, or -1 for none; relaxed order is enough, since it is not
// changed while searches run.
std::atomic<int> forcedKernel{kNotForced};

}  // namespace

// Scalar has no table, so callers given nullptr run the reference scan; each x86 table is handed
// out only when cpuFeatures() shows the CPU and system support it.
const KernelTable* kernelTable(Kernel kernel) {
  switch (kernel) {
    case Kernel::Scalar: return nullptr;
    case Kernel::Portable: return &kPortableKernels;
#if TAMBLIN_X86_KERNELS
    case Kernel::Sse2: return cpuFeatures().sse2 ? &kSse2Kernels : nullptr;
    case Kernel::Avx2: return cpuFeatures().avx2 ? &kAvx2Kernels : nullptr;
    case Kernel::Avx512: return cpuFeatures().avx512 ? &kAvx512Kernels : nullptr;
#else
    default: return nullptr;
#endif
  }
  return nullptr;
}

const char* kernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::Scalar: return "scalar";
    case Kernel::Portable: return "portable";
    case Kernel::Sse2: return "sse2";
    case Kernel::Avx2: return "avx2";
    case Kernel::Avx512: return "avx512";
  }
  // Reached only for a value outside the enum.
  return "?";
}

bool kernelAvailable(Kernel kernel) { return kernel == Kernel::Scalar || kernelTable(kernel) != nullptr; }

Kernel bestKernel() {
  // Chosen on the first call and kept; the order tries the widest vectors first.
  static const Kernel best = kernelAvailable(Kernel::Avx512) ? Kernel::Avx512
                             : kernelAvailable(Kernel::Avx2) ? Kernel::Avx2
                             : kernelAvailable(Kernel::Sse2) ? Kernel::Sse2
                                                             : Kernel::Portable;
  return best;
}

bool setForcedKernel(std::optional<Kernel> kernel) {
  // nullopt clears the forced kernel; an unavailable kernel is refused and leaves the earlier
  // setting in place.
  if (kernel && !kernelAvailable(*kernel)) return false;
  forcedKernel.store(kernel ? static_cast<int>(*kernel) : kNotForced, std::memory_order_relaxed);
  return true;
}

Kernel activeKernel() {
  const int forced = forcedKernel.load(std::memory_order_relaxed);
  // Turns the stored int back into the kernel that setForcedKernel stored.
  return forced == kNotForced ? bestKernel() : static_cast<Kernel>(forced);
}

}  // namespace tamblin::kernels
