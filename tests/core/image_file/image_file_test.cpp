// Reading image files into the class's layout: needles from an alpha channel.
#include "recognition/core/image_file/alpha_needle.hpp"

#include <gtest/gtest.h>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/whole_image_search.hpp"
#include "tests/core/support/test_images.hpp"

namespace tamblin {
namespace {

using test::distinctPicture;
using test::Picture;

ImagePoint find(const ByteArray& big, const ByteArray& small, std::optional<Colour> transparent) {
  const ImagePoint answer = findImageWholeReference(big, small, 0, transparent);
  EXPECT_EQ(findImageWhole(big, small, 0, transparent), answer);
  return answer;
}

TEST(AlphaNeedle, AlphaZeroBecomesATransparentColour) {
  Picture needle(3, 2, 0x00FF00FF);  // magenta taken: another colour must be chosen
  needle.at(2, 2) = 0x00000000;
  ByteArray small = test::imageOf(needle, 4, 0xFF);
  // Alpha 0 on pixel (1, 1) and (3, 2).
  small[kPrefixSize + static_cast<std::size_t>(test::blockOffset(3, 2, 4, 1, 1)) + 3] = 0;
  small[kPrefixSize + static_cast<std::size_t>(test::blockOffset(3, 2, 4, 3, 2)) + 3] = 0;
  const AlphaNeedle chosen = applyAlpha(small, std::nullopt);
  ASSERT_TRUE(chosen.transparentColour);
  EXPECT_EQ(chosen.transparentPixels, 2u);
  EXPECT_EQ(*chosen.transparentColour, 0x00000001);  // 0 is taken too
  EXPECT_EQ(getImagePixel(chosen.image, 1, 1), 0x00000001);
  EXPECT_EQ(getImagePixel(chosen.image, 3, 2), 0x00000001);
  EXPECT_EQ(getImagePixel(chosen.image, 2, 2), 0);
  const AlphaNeedle given = applyAlpha(small, 0x00123456);
  EXPECT_EQ(given.transparentColour, std::optional<Colour>(0x00123456));
  EXPECT_EQ(getImagePixel(given.image, 1, 1), 0x00123456);
  // No alpha 0: unchanged, the given colour (or none) kept.
  const ByteArray opaque = test::imageOf(needle, 4, 0xFF);
  EXPECT_EQ(applyAlpha(opaque, std::nullopt).image, opaque);
  EXPECT_FALSE(applyAlpha(opaque, std::nullopt).transparentColour);
  EXPECT_EQ(applyAlpha(test::imageOf(needle, 3), 7).image, test::imageOf(needle, 3));
  // Found through its transparent pixels.
  Picture big = distinctPicture(10, 8);
  for (int y = 1; y <= 2; ++y) {
    for (int x = 1; x <= 3; ++x) big.at(4 + x, 3 + y) = needle.at(x, y);
  }
  EXPECT_EQ(find(test::imageOf(big, 4), chosen.image, chosen.transparentColour), (ImagePoint{5, 5}));
}

}  // namespace
}  // namespace tamblin
