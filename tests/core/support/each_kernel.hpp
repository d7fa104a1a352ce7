#pragma once
// A test fixture run once per search kernel, forced in turn.
#include <gtest/gtest.h>

#include <string>

#include "recognition/core/kernels/kernel.hpp"

namespace tamblin::test {

// A kernel this CPU lacks is skipped rather than failed: the same tests run on every machine.
class EachKernel : public testing::TestWithParam<kernels::Kernel> {
 protected:
  void SetUp() override {
    if (!kernels::kernelAvailable(GetParam())) {
      GTEST_SKIP() << kernels::kernelName(GetParam()) << " is not available on this CPU";
    }
  }
  kernels::Kernel kernel() const { return GetParam(); }
};

// Names each instantiation after its kernel, as in Kernels/KernelTest.Case/avx2.
inline std::string kernelParamName(const testing::TestParamInfo<kernels::Kernel>& info) {
  return kernels::kernelName(info.param);
}

}  // namespace tamblin::test
