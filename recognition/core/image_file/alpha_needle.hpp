#pragma once
// Needles read from files with an alpha channel (a PNG with pixels that are not opaque): the
// pixels of alpha 0 take no part in a whole-image search.
#include <cstddef>
#include <optional>

#include "recognition/core/types.hpp"

namespace tamblin {

// A small image with an alpha channel (4 bytes per pixel, the fourth the alpha, as the PNG reader
// gives it) turned into one the whole-image search takes: every pixel of alpha 0 is painted in a
// transparent colour, which is transparent when given, else a colour that no pixel of other alpha
// has. Pixels of other alpha keep their colour and count as opaque. transparentColour is the colour
// to search with: transparent as given when no pixel had alpha 0; nullopt when that is nothing
// either. Images that are not 4 bytes per pixel are returned as they are.
struct AlphaNeedle {
  ByteArray image;
  std::optional<Colour> transparentColour;
  std::size_t transparentPixels = 0;
};
AlphaNeedle applyAlpha(ByteView smallImage, std::optional<Colour> transparent);

}  // namespace tamblin
