#pragma once
// What a wait looks for in each picture: images (the class's one-row search or the whole-image
// search) and colours, in the order given. Each needle's search is prepared once for a picture
// whose bytes stay at one place while their contents change from tick to tick (a kept capture),
// so that a tick allocates nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/types.hpp"

namespace tamblin::wait {

struct Needle {
  enum class Kind { Image, WholeImage, Colour };
  Kind kind = Kind::Colour;
  ByteArray image;  // an image in the class's layout (Image, WholeImage)
  Colour colour = 0;
  std::int32_t tolerance = 0;
  std::optional<Colour> transparent;  // WholeImage: small pixels of exactly this colour take no part

  // findImage's search: the needle's bottom row, every byte within tolerance.
  static Needle ofImage(ByteArray image, std::int32_t tolerance = 0);
  // findImageWhole's search: every pixel.
  static Needle ofWholeImage(ByteArray image, std::int32_t tolerance = 0,
                           std::optional<Colour> transparent = std::nullopt);
  // findColour's search.
  static Needle ofColour(Colour colour, std::int32_t tolerance = 0);
};

// Why a needle can never be found (an image array that holds no image), or nullptr.
const char* needleProblem(const Needle& needle);

// A needle seen: its index in the order given, and the answer of its search (a point of the
// picture, counted from 1, as the search answers it).
struct Sighting {
  std::size_t index = 0;
  ImagePoint point;
  friend bool operator==(const Sighting&, const Sighting&) = default;
};

class NeedleSearches {
 public:
  // Each needle prepared for `picture`. The needles and the picture's bytes must outlive this; the
  // picture's contents may change between calls, its length and place may not.
  NeedleSearches(std::span<const Needle> needles, ByteView picture);
  ~NeedleSearches();
  NeedleSearches(NeedleSearches&&) noexcept;
  NeedleSearches& operator=(NeedleSearches&&) noexcept;

  // The first needle, in the order given, that the picture holds now. Of several needles, a picture
  // that has not changed since the last call is answered as it was then, without a search: a
  // waiting screen mostly stands still, and one pass over it costs less than two searches.
  std::optional<Sighting> first();
  ByteView picture() const { return picture_; }

  struct Prepared;

 private:
  // Brings the copy up to the picture; whether anything differed.
  bool pictureChanged();
  std::optional<Sighting> search();

  ByteView picture_;
  std::vector<std::unique_ptr<Prepared>> prepared_;
  bool remember_ = false;
  bool searched_ = false;
  ByteArray seen_;  // with remember_: the picture as it was last searched
  std::optional<Sighting> answer_;
};

}  // namespace tamblin::wait
