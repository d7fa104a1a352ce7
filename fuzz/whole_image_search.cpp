// findImageWhole over arbitrary big and small arrays: every kernel gives one answer, the
// reference's wherever the header claims few enough candidates for the reference to visit them all,
// inside the picture, and walking on from it moves forward; nothing reads outside either array.
// Headers may claim 65535 x 65535 pixels over a few bytes: the search still ends with the array.
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_input.hpp"
#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamblin;
  fuzz::Input input(data, size);
  const auto tolerance = static_cast<std::int32_t>(input.take<std::int16_t>());
  const ImagePoint start{input.take<std::int16_t>(), input.take<std::int16_t>()};
  const bool clear = (input.take<std::uint8_t>() & 1) != 0;
  const auto colour = input.take<std::int32_t>();
  const std::optional<Colour> transparent = clear ? std::optional<Colour>(colour) : std::nullopt;
  const ByteView small = input.takeBytes(input.take<std::uint16_t>());
  const ByteView big = input.rest();

  const ImagePoint answer = findImageWholeWith(kernels::Kernel::Portable, big, small, tolerance, transparent, start);
  for (const kernels::Kernel kernel : kernels::kAllKernels) {
    if (kernel == kernels::Kernel::Scalar || !kernels::kernelAvailable(kernel)) continue;
    FUZZ_CHECK(findImageWholeWith(kernel, big, small, tolerance, transparent, start) == answer);
  }
  const ImageInfo b = getImageInfo(big), s = getImageInfo(small);
  const std::int64_t columns = std::int64_t{b.width} - s.width + 1, rows = std::int64_t{b.height} - s.height + 1;
  if (columns > 0 && rows > 0 && columns * rows * s.width * s.height <= (std::int64_t{1} << 18)) {
    FUZZ_CHECK(answer == findImageWholeReference(big, small, tolerance, transparent, start));
  }
  if (answer != kNotFound) {
    FUZZ_CHECK(answer.x >= 1 && answer.x <= columns && answer.y >= s.height && answer.y <= b.height);
    const ImagePoint next = findImageWhole(big, small, tolerance, transparent, answer);
    FUZZ_CHECK(next == kNotFound || next.y < answer.y || (next.y == answer.y && next.x > answer.x));
  }
  return 0;
}
