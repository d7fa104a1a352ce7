// findImageWhole over arbitrary big and small arrays: every kernel gives one answer, the
// reference's wherever the header claims few enough candidates for the reference to visit them all,
// inside the picture, and walking on from it moves forward; nothing reads outside either array.
// Headers may claim 65535 x 65535 pixels over a few bytes: the search still ends with the array.
#include <cstdint>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/whole_image_input.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamblin;
  fuzz::Input input(data, size);
  const auto [tolerance, start, transparent] = fuzz::takeWholeImageQuery(input);
  const ByteView small = input.takeBytes(input.take<std::uint16_t>());
  const ByteView big = input.rest();

  const ImagePoint answer = findImageWholeWith(kernels::Kernel::Portable, big, small, tolerance, transparent, start);
  for (const kernels::Kernel kernel : kernels::kAllKernels) {
    if (kernel == kernels::Kernel::Scalar || !kernels::kernelAvailable(kernel)) continue;
    FUZZ_CHECK(findImageWholeWith(kernel, big, small, tolerance, transparent, start) == answer);
  }
  const fuzz::Candidates candidates(big, small);
  if (candidates.referenceCanVisitAll(std::int64_t{1} << 18)) {
    FUZZ_CHECK(answer == findImageWholeReference(big, small, tolerance, transparent, start));
  }
  if (answer != kNotFound) {
    FUZZ_CHECK(candidates.holds(answer));
    FUZZ_CHECK(fuzz::movesOn(answer, findImageWhole(big, small, tolerance, transparent, answer)));
  }
  return 0;
}
