// Needles kept across ticks: over one picture whose contents change from tick to tick, the kept
// searches answer as the plain searches do on each picture, the first needle in the order given
// wins, and a tick allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/wait/needles.hpp"
#include "recognition/core/whole_image_search.hpp"
#include "tests/core/support/counting_allocator.hpp"
#include "tests/core/support/test_images.hpp"

namespace tamblin::wait {
namespace {

using test::randomInt;

constexpr int kWidth = 160, kHeight = 90;

// A picture of few colours, so that near misses abound.
void scribble(std::mt19937& rng, ByteArray& picture) {
  for (std::size_t i = kPrefixSize; i < picture.size(); ++i) picture[i] = test::randomByte(rng, 3);
}

// A w x h cut of the picture as an image of its own.
ByteArray cut(const ByteArray& picture, int left, int top, int w, int h) {
  test::Picture part(w, h);
  for (int y = 1; y <= h; ++y)
    for (int x = 1; x <= w; ++x) part.at(x, y) = getImagePixel(picture, left + x - 1, top + y - 1);
  return test::imageOf(part, 3);
}

// Pastes an image (3 bytes per pixel) into the picture with its top-left pixel at (left, top).
void paste(ByteArray& picture, const ByteArray& image, int left, int top) {
  const ImageInfo info = getImageInfo(image);
  for (int y = 1; y <= info.height; ++y)
    for (int x = 1; x <= info.width; ++x) {
      const std::int64_t to = pixelOffset(kWidth, kHeight, 3, left + x - 1, top + y - 1);
      const std::int64_t from = pixelOffset(info.width, info.height, 3, x, y);
      for (int k = 0; k < 3; ++k) picture[to + k] = image[from + k];
    }
}

// What the plain searches answer for each needle in turn on the picture as it is.
std::optional<Sighting> plainFirst(const std::vector<Needle>& needles, ByteView picture) {
  for (std::size_t i = 0; i < needles.size(); ++i) {
    const Needle& n = needles[i];
    ImagePoint point = kNotFound;
    switch (n.kind) {
      case Needle::Kind::Image: point = findImageReference(picture, n.image, n.tolerance); break;
      case Needle::Kind::WholeImage:
        point = findImageWholeReference(picture, n.image, n.tolerance, n.transparent);
        break;
      case Needle::Kind::Colour: point = findColourReference(picture, n.colour, n.tolerance); break;
    }
    if (point != kNotFound) return Sighting{i, point};
  }
  return std::nullopt;
}

// Needles of every kind, most of them cut from the picture or pasted into it later.
std::vector<Needle> someNeedles(std::mt19937& rng, const ByteArray& picture) {
  std::vector<Needle> needles;
  ByteArray wide = cut(picture, 10, 20, 100, 2);  // a bottom row of 300 bytes: past the scan's inline ranges
  needles.push_back(Needle::ofImage(std::move(wide), randomInt(rng, 0, 1) * 3));
  needles.push_back(Needle::ofImage(cut(picture, randomInt(rng, 1, 150), randomInt(rng, 1, 80), 6, 3)));
  ByteArray holes = cut(picture, randomInt(rng, 1, 150), randomInt(rng, 1, 80), 5, 4);
  holes[kPrefixSize] = 0x11;  // its bottom-left pixel transparent
  holes[kPrefixSize + 1] = 0x22;
  holes[kPrefixSize + 2] = 0x33;
  needles.push_back(Needle::ofWholeImage(holes, 3, 0x00332211));
  needles.push_back(Needle::ofWholeImage(cut(picture, randomInt(rng, 1, 150), randomInt(rng, 1, 80), 7, 5)));
  // Colours the picture's bytes (0, 3 and 6) never make, until a tick puts them in.
  needles.push_back(Needle::ofColour(0x00131313, 1));
  needles.push_back(Needle::ofColour(0x00050505));
  return needles;
}

TEST(NeedleSearches, AnswerAsThePlainSearchesTickAfterTick) {
  for (const kernels::Kernel kernel : kernels::kAllKernels) {
    if (!kernels::kernelAvailable(kernel)) continue;
    SCOPED_TRACE(kernels::kernelName(kernel));
    ASSERT_TRUE(kernels::setForcedKernel(kernel));
    std::mt19937 rng(20260613);
    std::vector<int> seen(7, 0);  // ticks answered by each needle, and (last) by none
    for (int round = 0; round < 16; ++round) {
      ByteArray picture = test::randomBlockImage(rng, kWidth, kHeight, 3, 3);
      const std::vector<Needle> needles = someNeedles(rng, picture);
      NeedleSearches searches(needles, picture);
      for (int tick = 0; tick < 8; ++tick) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", tick " << tick);
        // The picture stays where it is; its contents change: noise, and needles pasted anywhere.
        if (tick % 3 == 1) scribble(rng, picture);
        for (int k = randomInt(rng, 0, 2); k > 0; --k) {
          const int which = randomInt(rng, 0, 5);
          if (which >= 4) {
            const std::int64_t at = pixelOffset(kWidth, kHeight, 3, randomInt(rng, 1, kWidth), randomInt(rng, 1, kHeight));
            picture[at] = picture[at + 1] = picture[at + 2] = which == 4 ? 20 : 5;
            continue;
          }
          const Needle& needle = needles[which];
          const ImageInfo info = getImageInfo(needle.image);
          paste(picture, needle.image, randomInt(rng, 1, kWidth - info.width + 1),
                randomInt(rng, 1, kHeight - info.height + 1));
        }
        const std::optional<Sighting> sighting = searches.first();
        ASSERT_EQ(sighting, plainFirst(needles, picture));
        ++seen[sighting ? sighting->index : 6];
      }
    }
    // Every kind answered some tick, and some ticks saw nothing.
    for (std::size_t index = 0; index < seen.size(); ++index) EXPECT_GT(seen[index], 0) << index;
  }
  kernels::setForcedKernel(std::nullopt);
}

TEST(NeedleSearches, TheFirstNeedleInTheOrderGivenWins) {
  test::Picture picture(20, 10, 0x00101010);
  picture.at(15, 10) = 0x000000FF;  // red, in the bottom row: found before the green
  picture.at(3, 2) = 0x0000FF00;
  const ByteArray image = test::imageOf(picture, 3);
  const std::vector<Needle> needles{Needle::ofColour(0x00FF0000), Needle::ofColour(0x0000FF00),
                                    Needle::ofColour(0x000000FF)};
  NeedleSearches searches(needles, image);
  EXPECT_EQ(searches.first(), (Sighting{1, {3, 2}}));
}

TEST(NeedleSearches, ATickAllocatesNothing) {
  std::mt19937 rng(7);
  ByteArray picture = test::randomBlockImage(rng, kWidth, kHeight, 3, 3);
  const std::vector<Needle> needles = someNeedles(rng, picture);
  // The first picture holds none of them, so that every search makes its plan at the first tick.
  scribble(rng, picture);
  NeedleSearches searches(needles, picture);
  searches.first();
  // The count is live (an allocation it cannot see would make the check below pass for nothing).
  static void* volatile escaped = nullptr;
  const long probe = tamblin::test::allocationsSoFar();
  escaped = ::operator new(16);
  ::operator delete(escaped);
  ASSERT_EQ(tamblin::test::allocationsSoFar() - probe, 1);
  const long before = tamblin::test::allocationsSoFar();
  for (int tick = 0; tick < 20; ++tick) {
    scribble(rng, picture);
    if (tick % 2 == 0) paste(picture, needles[tick % 4].image, 1 + tick, 1 + tick);
    searches.first();
  }
  EXPECT_EQ(tamblin::test::allocationsSoFar() - before, 0);
}

TEST(Needle, AnImageArrayThatHoldsNoImageCanNeverBeFound) {
  EXPECT_EQ(needleProblem(Needle::ofColour(0)), nullptr);
  EXPECT_EQ(needleProblem(Needle::ofImage(test::imageOf(test::Picture(2, 2), 3))), nullptr);
  EXPECT_NE(needleProblem(Needle::ofImage(ByteArray(58, 0))), nullptr);
  EXPECT_NE(needleProblem(Needle::ofWholeImage(ByteArray{'B', 'M'})), nullptr);
}

}  // namespace
}  // namespace tamblin::wait
