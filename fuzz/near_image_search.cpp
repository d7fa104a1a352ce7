// findImageNear over arbitrary big and small arrays and misses: every kernel and screen gives one
// answer, the reference's wherever the header claims few enough candidates for the reference to
// visit them all; misses 0 is findImageWhole's answer, more misses never a later one; the answer fails at no
// more pixels than the misses; walking on moves forward; nothing reads outside either array.
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/whole_image_input.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_search.hpp"

namespace {

bool notLater(tamblin::ImagePoint a, tamblin::ImagePoint b) {
  if (b == tamblin::kNotFound) return true;
  return a != tamblin::kNotFound && (a.y > b.y || (a.y == b.y && a.x <= b.x));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamblin;
  fuzz::Input input(data, size);
  const auto [tolerance, start, transparent] = fuzz::takeWholeImageQuery(input);
  const auto misses = static_cast<std::int64_t>(input.take<std::int16_t>());
  const ByteView small = input.takeBytes(input.take<std::uint16_t>());
  const ByteView big = input.rest();

  const ImagePoint answer = findImageNearWith(kernels::Kernel::Portable, big, small, misses, tolerance, transparent, start);
  for (const kernels::Kernel kernel : kernels::kAllKernels) {
    if (kernel == kernels::Kernel::Scalar || !kernels::kernelAvailable(kernel)) continue;
    for (const NearScreen screen : {NearScreen::Groups, NearScreen::Runs}) {
      FUZZ_CHECK(findImageNearWith(kernel, big, small, misses, tolerance, transparent, start, screen) == answer);
    }
  }
  const fuzz::Candidates candidates(big, small);
  if (candidates.referenceCanVisitAll(std::int64_t{1} << 22)) {
    FUZZ_CHECK(answer == findImageNearReference(big, small, misses, tolerance, transparent, start));
  }
  if (misses <= 0) {
    FUZZ_CHECK(answer == findImageWhole(big, small, tolerance, transparent, start));
  } else {
    FUZZ_CHECK(notLater(answer, findImageNear(big, small, misses - 1, tolerance, transparent, start)));
  }
  if (answer != kNotFound) {
    FUZZ_CHECK(candidates.holds(answer));
    const std::optional<std::int64_t> failing = countMisses(big, small, answer, tolerance, transparent);
    FUZZ_CHECK(failing && *failing <= (misses > 0 ? misses : 0));
    FUZZ_CHECK(fuzz::movesOn(answer, findImageNear(big, small, misses, tolerance, transparent, answer)));
  }
  return 0;
}
