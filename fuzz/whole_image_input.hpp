#pragma once
// What the whole-image and near search fuzzers share: the fields their inputs begin with, and the
// checks on an answer that hold for both searches.
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_input.hpp"
#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/types.hpp"

namespace tamblin::fuzz {

struct WholeImageQuery {
  std::int32_t tolerance = 0;
  ImagePoint start;
  std::optional<Colour> transparent;
};

// Tolerance, start point, then a flag byte and a colour: transparent when the flag's low bit is
// set. The committed seeds are laid out so: keep the order.
inline WholeImageQuery takeWholeImageQuery(Input& input) {
  WholeImageQuery query;
  query.tolerance = static_cast<std::int32_t>(input.take<std::int16_t>());
  query.start = ImagePoint{input.take<std::int16_t>(), input.take<std::int16_t>()};
  const bool clear = (input.take<std::uint8_t>() & 1) != 0;
  const auto colour = input.take<std::int32_t>();
  if (clear) query.transparent = colour;
  return query;
}

// The candidate columns and rows the headers claim: where the small image's bottom-left pixel may lie.
struct Candidates {
  ImageInfo big, small;
  std::int64_t columns = 0, rows = 0;
  explicit Candidates(ByteView bigImage, ByteView smallImage)
      : big(getImageInfo(bigImage)), small(getImageInfo(smallImage)),
        columns(std::int64_t{big.width} - small.width + 1), rows(std::int64_t{big.height} - small.height + 1) {}

  // Whether the reference, which visits every candidate, compares at most `pixels` pixels in all.
  bool referenceCanVisitAll(std::int64_t pixels) const {
    return columns > 0 && rows > 0 && columns * rows * small.width * small.height <= pixels;
  }
  bool holds(ImagePoint answer) const {
    return answer.x >= 1 && answer.x <= columns && answer.y >= small.height && answer.y <= big.height;
  }
};

// Walking on from an answer finds nothing or one later in search order (bottom row first).
inline bool movesOn(ImagePoint answer, ImagePoint next) {
  return next == kNotFound || next.y < answer.y || (next.y == answer.y && next.x > answer.x);
}

}  // namespace tamblin::fuzz
