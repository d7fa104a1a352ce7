// Near matches (whole_image_search.hpp): the plain reference on answers worked out by hand, shares
// turned into misses, the misses counted at a point, then every kernel of the fast search, forced
// in turn, against the reference over seeded random images with changed pixels, short arrays and
// headers claiming far more than their arrays hold.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_search.hpp"
#include "tests/core/support/built_screens.hpp"
#include "tests/core/support/each_kernel.hpp"
#include "tests/core/support/test_images.hpp"

namespace tamblin {
namespace {

using kernels::Kernel;
using test::Picture;

// The reference's answer, checked against the public search on the way.
ImagePoint near(const ByteArray& big, const ByteArray& small, std::int64_t misses, std::int32_t tolerance = 0,
                std::optional<Colour> transparent = std::nullopt, ImagePoint start = {}) {
  const ImagePoint answer = findImageNearReference(big, small, misses, tolerance, transparent, start);
  EXPECT_EQ(findImageNear(big, small, misses, tolerance, transparent, start), answer);
  return answer;
}

class NearAtDepths : public testing::TestWithParam<std::tuple<int, int>> {
 protected:
  ByteArray big(const Picture& p) const { return test::imageOf(p, std::get<0>(GetParam()), 0x11, 0x22); }
  ByteArray small(const Picture& p) const { return test::imageOf(p, std::get<1>(GetParam()), 0x99, 0x77); }
};

// A 3 x 3 needle cut from a picture of distinct colours at (5, 10), found at (5, 12), with pixels
// changed: each changed pixel is one miss, and nothing else is found anywhere until every pixel may
// miss.
TEST_P(NearAtDepths, EachChangedPixelIsOneMiss) {
  const Picture picture = test::distinctPicture(13, 15);
  const ByteArray bigImage = big(picture);
  Picture needle = test::cut(picture, 5, 10, 3, 3);
  const ImagePoint place{5, 12};
  struct Case {
    std::vector<std::pair<int, int>> changed;
    std::int64_t misses;
    ImagePoint answer;
  };
  const std::vector<Case> cases = {
      {{}, 0, place},
      {{{2, 2}}, 0, kNotFound},
      {{{2, 2}}, 1, place},
      {{{1, 1}, {3, 3}}, 1, kNotFound},
      {{{1, 1}, {3, 3}}, 2, place},
      {{{1, 1}, {3, 3}, {2, 1}, {1, 3}}, 3, kNotFound},
      {{{1, 1}, {3, 3}, {2, 1}, {1, 3}}, 4, place},
      // Nine misses allowed: every candidate, the first one first.
      {{{1, 1}, {2, 2}, {3, 3}}, 9, ImagePoint{1, 15}},
      {{{1, 1}, {2, 2}, {3, 3}}, std::numeric_limits<std::int64_t>::max(), ImagePoint{1, 15}},
      // Below 0: as 0.
      {{{2, 2}}, -5, kNotFound},
      {{}, INT64_MIN, place},
  };
  for (const Case& c : cases) {
    Picture changed = needle;
    for (const auto& [x, y] : c.changed) changed.at(x, y) = 0x00ABCDEF;
    EXPECT_EQ(near(bigImage, small(changed), c.misses), c.answer)
        << c.changed.size() << " changed, misses " << c.misses;
    const std::optional<std::int64_t> counted = countMisses(bigImage, small(changed), place);
    EXPECT_EQ(counted, static_cast<std::int64_t>(c.changed.size()));
  }
  // Eight of nine pixels may miss: any candidate with one pixel in common matches, here only
  // where the needle's own pixels lie.
  Picture lone(3, 3, 0x00ABCDEF);
  lone.at(3, 1) = picture.at(7, 10);
  EXPECT_EQ(near(bigImage, small(lone), 8), place);
  EXPECT_EQ(near(bigImage, small(lone), 8, 0, std::nullopt, place), kNotFound);
  EXPECT_EQ(near(bigImage, small(lone), 7), kNotFound);
}

TEST_P(NearAtDepths, TransparencyToleranceAndStartPoints) {
  // Two places of a 2 x 2 needle in a flat picture, each with one pixel of its own.
  Picture picture(9, 6, 0x00101010);
  const Picture needle(2, 2, 0x00C0FFEE);
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{6, 4}}) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) picture.at(x + dx, y + dy) = 0x00C0FFEE;
    }
  }
  picture.at(3, 2) = 0x00C2FDEE;  // within 2 of the needle's colour
  picture.at(7, 5) = 0x00000000;
  const ByteArray bigImage = big(picture), smallImage = small(needle);
  EXPECT_EQ(near(bigImage, smallImage, 0), kNotFound);
  EXPECT_EQ(near(bigImage, smallImage, 0, 2), (ImagePoint{2, 3}));
  EXPECT_EQ(near(bigImage, smallImage, 1), (ImagePoint{6, 5}));  // bottom row first
  EXPECT_EQ(near(bigImage, smallImage, 1, 0, std::nullopt, {6, 5}), (ImagePoint{2, 3}));
  EXPECT_EQ(near(bigImage, smallImage, 1, 0, std::nullopt, {2, 3}), kNotFound);
  EXPECT_EQ(findAllImagesNear(bigImage, smallImage, 1), (std::vector<ImagePoint>{{6, 5}, {2, 3}}));
  EXPECT_EQ(findAllImagesNear(bigImage, smallImage, 1, 0, std::nullopt, {}, 1), (std::vector<ImagePoint>{{6, 5}}));
  // Two misses: half a place is enough, first beside the lower one.
  EXPECT_EQ(near(bigImage, smallImage, 2), (ImagePoint{5, 5}));
  // A transparent pixel takes no part, in the search and in the count.
  Picture holed = needle;
  holed.at(2, 2) = 0x00123456;
  EXPECT_EQ(near(bigImage, small(holed), 0, 0, 0x00123456), (ImagePoint{6, 5}));
  EXPECT_EQ(near(bigImage, small(holed), 1, 0, 0x00123456), (ImagePoint{6, 5}));
  EXPECT_EQ(countMisses(bigImage, small(holed), {6, 5}, 0, 0x00123456), 0);
  EXPECT_EQ(countMisses(bigImage, small(holed), {6, 5}), 1);
  EXPECT_EQ(countMisses(bigImage, small(holed), {1, 6}, 0, 0x00123456), 3);
  EXPECT_EQ(countMisses(bigImage, smallImage, {2, 3}), 1);
  EXPECT_EQ(countMisses(bigImage, smallImage, {2, 3}, 2), 0);
  // Every pixel transparent: every candidate, with no miss.
  const ByteArray clear = small(Picture(2, 2, 0x00123456));
  EXPECT_EQ(near(bigImage, clear, 0, 0, 0x00123456, {8, 6}), (ImagePoint{1, 5}));
  EXPECT_EQ(near(bigImage, clear, 3, 0, 0x00123456, {8, 6}), (ImagePoint{1, 5}));
  EXPECT_EQ(countMisses(bigImage, clear, {8, 2}, 0, 0x00123456), 0);
}

TEST_P(NearAtDepths, PointsThatAreNoCandidatesAndArraysThatHoldNoImage) {
  const Picture picture = test::distinctPicture(6, 5);
  const ByteArray bigImage = big(picture), smallImage = small(test::cut(picture, 2, 2, 3, 2));
  EXPECT_EQ(countMisses(bigImage, smallImage, {2, 3}), 0);
  EXPECT_EQ(countMisses(bigImage, smallImage, {4, 2}), 6);
  for (const ImagePoint at : {ImagePoint{0, 3}, ImagePoint{5, 3}, ImagePoint{2, 1}, ImagePoint{2, 6},
                              ImagePoint{INT32_MIN, INT32_MAX}, kNotFound}) {
    EXPECT_EQ(countMisses(bigImage, smallImage, at), std::nullopt) << at;
  }
  EXPECT_EQ(countMisses(ByteArray(58, 0), smallImage, {1, 1}), std::nullopt);
  EXPECT_EQ(countMisses(bigImage, ByteArray{}, {1, 1}), std::nullopt);
  EXPECT_EQ(near(bigImage, ByteArray{}, 3), kNotFound);
  EXPECT_EQ(near(ByteArray(58, 0), smallImage, 3), kNotFound);
  // A small image without all its bytes is found nowhere, whatever the misses.
  ByteArray smallShort = smallImage;
  smallShort.pop_back();
  if (getImageInfo(smallShort).bytesPerPixel == std::get<1>(GetParam())) {
    EXPECT_EQ(near(bigImage, smallShort, 100), kNotFound);
    EXPECT_EQ(comparedPixels(smallShort, std::nullopt), std::nullopt);
    EXPECT_EQ(countMisses(bigImage, smallShort, {2, 3}), std::nullopt);
  }
  // Wider than the big image: no candidate.
  EXPECT_EQ(near(bigImage, small(Picture(7, 1)), 7), kNotFound);
}

// A big array cut short: its missing pixels fail, and a candidate over them may still match.
TEST_P(NearAtDepths, PixelsMissingFromTheBigArrayFail) {
  const Picture picture = test::distinctPicture(6, 5);
  const ByteArray bigImage = big(picture);
  const ByteArray top = small(test::cut(picture, 4, 1, 3, 2));  // the top-right corner: the last candidate
  const std::int64_t B = std::get<0>(GetParam());
  const std::int64_t padding = rowStride(6, static_cast<std::int32_t>(B)) - 6 * B;
  for (const std::int64_t dropped : {1, 2, 3}) {
    ByteArray shorter(bigImage.begin(), bigImage.end() - static_cast<std::ptrdiff_t>(padding + B * (dropped - 1) + 1));
    if (getImageInfo(shorter).bytesPerPixel != B) continue;
    const ByteArray cutShort = test::exact(shorter);
    EXPECT_EQ(countMisses(cutShort, top, {4, 2}), dropped);
    EXPECT_EQ(near(cutShort, top, dropped - 1), kNotFound) << dropped;
    EXPECT_EQ(near(cutShort, top, dropped), (ImagePoint{4, 2})) << dropped;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, NearAtDepths, testing::Combine(testing::Values(3, 4), testing::Values(3, 4)),
                         [](const auto& info) {
                           return "big" + std::to_string(std::get<0>(info.param) * 8) + "_small" +
                                  std::to_string(std::get<1>(info.param) * 8);
                         });

TEST(NearShares, TheRuleOfTheDefinition) {
  struct Case {
    double share;
    std::int64_t compared;
    std::optional<std::int64_t> misses;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {1.0, 256, 0},        {0.95, 256, 12},  {0.95, 2048, 102}, {0.9, 2048, 204}, {0.5, 9, 4},
      {0.5, 10, 5},         {1e-6, 100, 99},  {1e-300, 7, 7},     {0.95, 0, 0},     {0.5, 0, 0},
      // Shares exact in decimals whose binary forms fall just short.
      {0.95, 20, 1},        {0.9, 10, 1},     {0.7, 10, 3},       {0.3, 10, 7},     {0.99, 100, 1},
      {0.0, 10, std::nullopt}, {-0.1, 10, std::nullopt}, {1.0000001, 10, std::nullopt},
      {nan, 10, std::nullopt}, {std::numeric_limits<double>::infinity(), 10, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(missesForShare(c.share, c.compared), c.misses) << "share " << c.share << " of " << c.compared;
  }
  // Of an image: its compared pixels, the transparent ones left out.
  Picture needle(4, 5, 0x00102030);
  for (int x = 1; x <= 4; ++x) needle.at(x, 2) = 0x00ABCDEF;
  for (const int depth : {3, 4}) {
    const ByteArray image = test::imageOf(needle, depth);
    EXPECT_EQ(comparedPixels(image, std::nullopt), 20);
    EXPECT_EQ(comparedPixels(image, 0x00ABCDEF), 16);
    EXPECT_EQ(comparedPixels(image, static_cast<Colour>(0xFFABCDEF)), 16);  // colour bytes only
    EXPECT_EQ(missesForShare(image, 0x00ABCDEF, 0.9), 1);
    EXPECT_EQ(missesForShare(image, std::nullopt, 0.9), 2);
    EXPECT_EQ(missesForShare(image, std::nullopt, 1.5), std::nullopt);
  }
  EXPECT_EQ(missesForShare(ByteArray(10, 0), std::nullopt, 0.9), std::nullopt);
}

// With no misses the near search is the whole-image search, reference and fast search alike.
TEST(NearShares, NoMissesIsTheWholeImageSearch) {
  std::mt19937 rng(41u);
  for (int round = 0; round < 200; ++round) {
    const int W = test::randomInt(rng, 1, 30), H = test::randomInt(rng, 1, 12);
    const int w = test::randomInt(rng, 1, 4), h = test::randomInt(rng, 1, 3);
    Picture big(W, H), small(w, h);
    for (Colour& c : big.colours) c = test::randomInt(rng, 0, 1) * 0x00404040;
    for (Colour& c : small.colours) c = test::randomInt(rng, 0, 1) * 0x00404040;
    const ByteArray bigImage = test::imageOf(big, 3), smallImage = test::imageOf(small, 4);
    const std::optional<Colour> transparent = round % 3 ? std::nullopt : std::optional<Colour>(0);
    const ImagePoint start{test::randomInt(rng, -1, W), test::randomInt(rng, -1, H)};
    const ImagePoint whole = findImageWholeReference(bigImage, smallImage, round % 2, transparent, start);
    ASSERT_EQ(findImageNearReference(bigImage, smallImage, 0, round % 2, transparent, start), whole);
    ASSERT_EQ(findImageNear(bigImage, smallImage, 0, round % 2, transparent, start), whole);
    ASSERT_EQ(findAllImagesNear(bigImage, smallImage, 0, round % 2, transparent),
              findAllImagesWhole(bigImage, smallImage, round % 2, transparent));
  }
}

// ---------------------------------------------------------------------------------------------
// Every kernel against the reference.

class NearKernelTest : public test::EachKernel {
 protected:
  // Both screens of the near search (runs only where the search is exact).
  static constexpr NearScreen kScreens[] = {NearScreen::Groups, NearScreen::Runs};
  static const char* screenName(NearScreen screen) { return screen == NearScreen::Runs ? "runs" : "groups"; }

  void expectAgrees(const ByteArray& big, const ByteArray& small, std::int64_t misses, std::int32_t tolerance,
                    std::optional<Colour> transparent, ImagePoint start, const std::string& what) {
    const ImagePoint expected = findImageNearReference(big, small, misses, tolerance, transparent, start);
    ++checks_;
    if (expected != kNotFound) ++found_;
    for (const NearScreen screen : kScreens) {
      const ImagePoint got = findImageNearWith(kernel(), big, small, misses, tolerance, transparent, start, screen);
      ASSERT_EQ(got, expected) << what << " misses " << misses << " tolerance " << tolerance << " transparent "
                               << (transparent ? std::to_string(*transparent) : "none") << " start " << start
                               << " screened by " << screenName(screen);
    }
  }
  // A whole walk of answers, on one prepared search, against the reference's walk.
  void expectWalkAgrees(const ByteArray& big, const ByteArray& small, std::int64_t misses, std::int32_t tolerance,
                        std::optional<Colour> transparent, const std::string& what) {
    for (const NearScreen screen : kScreens) {
      WholeImageSearch search(big, small, tolerance, transparent, misses);
      search.useKernel(kernel());
      search.useNearScreen(screen);
      ImagePoint start{};
      for (int n = 0; n < 30; ++n) {
        const ImagePoint expected = findImageNearReference(big, small, misses, tolerance, transparent, start);
        ASSERT_EQ(search.find(start), expected)
            << what << " misses " << misses << " walk step " << n << " from " << start << " screened by " << screenName(screen);
        if (expected == kNotFound) break;
        start = expected;
      }
    }
  }
  int checks_ = 0, found_ = 0;
};

// Needles cut from random pictures with some of their pixels changed, searched with misses from
// none to all of them, and shares that make them.
TEST_P(NearKernelTest, RandomImagesWithChangedPixels) {
  std::mt19937 rng(20270101u);
  const std::vector<std::int32_t> tolerances = {0, 0, 0, 1, 8, 40, 255, -2};
  const std::vector<double> shares = {1.0, 0.95, 0.9, 0.75, 0.5, 1e-6};
  for (int round = 0; round < 500; ++round) {
    const int W = test::randomInt(rng, 1, 160), H = test::randomInt(rng, 1, 40);
    const int B = test::randomInt(rng, 3, 4), b = test::randomInt(rng, 3, 4);
    const int w = test::randomInt(rng, 1, std::min(W + 1, round % 4 == 0 ? 40 : 10));
    const int h = test::randomInt(rng, 1, std::min(H + 1, round % 4 == 0 ? 16 : 6));
    const int values = test::randomInt(rng, 2, 6);
    const auto colour = [&] {
      return makeColour(test::randomInt(rng, 0, values - 1) * 40, test::randomInt(rng, 0, values - 1) * 40,
                        test::randomInt(rng, 0, 1) * 40);
    };
    Picture big(W, H);
    const bool flat = round % 6 == 5;
    for (Colour& c : big.colours) c = flat ? 0x00F0F0F0 : colour();
    Picture needle(w, h);
    if (w <= W && h <= H && round % 5 != 0) {
      needle = test::cut(big, test::randomInt(rng, 1, W - w + 1), test::randomInt(rng, 1, H - h + 1), w, h);
    } else {
      for (Colour& c : needle.colours) c = colour();
    }
    const int changes = test::randomInt(rng, 0, std::max(1, w * h / 6));
    for (int k = 0; k < changes; ++k) {
      needle.at(test::randomInt(rng, 1, w), test::randomInt(rng, 1, h)) = round % 2 ? 0x00ABCDEF : colour();
    }
    std::optional<Colour> transparent;
    if (round % 3 == 1) {
      transparent = makeColour(1, 2, 3);
      for (int k = test::randomInt(rng, 0, w * h); k > 0; --k) {
        needle.at(test::randomInt(rng, 1, w), test::randomInt(rng, 1, h)) = *transparent;
      }
    }
    const ByteArray bigImage = test::noisyImage(rng, big, B), smallImage = test::noisyImage(rng, needle, b);
    const std::string what = test::imagesText(W, H, B, w, h, b) + " with " + std::to_string(changes) + " changed";
    const std::int32_t tolerance = tolerances[static_cast<std::size_t>(round) % tolerances.size()];
    const std::int64_t compared = comparedPixels(smallImage, transparent).value_or(0);
    std::vector<std::int64_t> missesTried = {test::randomInt(rng, 0, changes + 1), 1, compared, compared - 1};
    for (const double share : shares) missesTried.push_back(missesForShare(share, compared).value_or(0));
    for (const std::int64_t misses : missesTried) {
      expectAgrees(bigImage, smallImage, misses, tolerance, transparent, {}, what);
      const ImagePoint start{test::randomInt(rng, -1, W + 1), test::randomInt(rng, -1, H + 1)};
      expectAgrees(bigImage, smallImage, misses, tolerance, transparent, start, what);
      if (HasFatalFailure()) return;
    }
    if (round % 10 == 0) expectWalkAgrees(bigImage, smallImage, missesTried[0], tolerance, transparent, what);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(found_, checks_ / 4) << "too few of the random cases are found to mean much";
}

// Screens like the benchmark's: one colour, or a checkerboard, with a patch of strong colours; the
// needle from the patch with pixels changed, and one slipped in phase.
TEST_P(NearKernelTest, FlatAndCheckeredScreens) {
  std::mt19937 rng(9u);
  for (const int B : {3, 4}) {
    for (const bool checker : {false, true}) {
      const int W = 230, H = 50;
      Picture big = test::flatOrChecker(W, H, checker);
      for (int y = 3; y <= 14; ++y) {
        for (int x = 180; x <= 220; ++x) big.at(x, y) = makeColour(test::randomInt(rng, 0, 2) * 100, 30, 160);
      }
      const ByteArray bigImage = test::noisyImage(rng, big, B);
      for (const auto& [w, h] : {std::pair{8, 6}, std::pair{24, 8}}) {
        Picture needle = test::cut(big, 185, 4, w, h);
        for (int k = 0; k < 3; ++k) needle.at(test::randomInt(rng, 1, w), test::randomInt(rng, 1, h)) = 0x005AD25A;
        Picture slipped = test::slippedCut(big, w, h);
        for (const Picture* p : {&needle, &slipped}) {
          const ByteArray small = test::noisyImage(rng, *p, test::randomInt(rng, 3, 4));
          const std::int64_t compared = w * h;
          for (const std::int64_t misses : {std::int64_t{1}, std::int64_t{3}, *missesForShare(0.95, compared),
                                            *missesForShare(0.9, compared), *missesForShare(0.6, compared)}) {
            for (const std::int32_t tolerance : {0, 8}) {
              const std::string what = test::imagesText(W, H, B, w, h, 0) + (checker ? " checker" : " flat");
              expectAgrees(bigImage, small, misses, tolerance, std::nullopt, {}, what);
              expectAgrees(bigImage, small, misses, tolerance, 0x00F0F0F0, {100, 40}, what);
              if (HasFatalFailure()) return;
            }
          }
        }
      }
    }
  }
}

// Big arrays cut byte by byte near their end, needles cut from the top-right (the last candidate):
// the fast search must visit candidates exactly as far as some of them may still match with the
// pixels past the array failing.
TEST_P(NearKernelTest, ArraysCutAtEveryByteNearTheEnd) {
  constexpr std::int32_t W = 60, H = 12;
  const Picture big = test::distinctPicture(W, H);
  constexpr Colour kClear = 0x00FF00FF;
  for (const int B : {3, 4}) {
    const ByteArray whole = test::imageOf(big, B);
    for (const int b : {3, 4}) {
      for (const auto& [w, h] : {std::pair{3, 2}, std::pair{5, 3}}) {
        Picture corner = test::cut(big, W - w + 1, 1, w, h);
        Picture ragged = corner;
        for (std::int32_t x = w / 2 + 1; x <= w; ++x) ragged.at(x, 1) = kClear;
        for (const Picture* needle : {&corner, &ragged}) {
          const ByteArray small = test::imageOf(*needle, b);
          for (std::size_t cut = 0; cut <= 2 * static_cast<std::size_t>(rowStride(W, B)) + 8; ++cut) {
            const ByteArray shorter =
                test::exact(ByteArray(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut)));
            const std::string what = test::imagesText(W, H, B, w, h, b) + " cut " + std::to_string(cut);
            for (const std::int64_t misses : {1, 3}) {
              expectAgrees(shorter, small, misses, cut % 2 ? 0 : 5, kClear, {}, what);
              expectAgrees(shorter, small, misses, 0, std::nullopt, {W - w - 9, h}, what);
            }
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// A header claiming 65535 x 65535 pixels over about a thousand bytes: only the candidates with no
// more compared pixels past the array than the misses are visited, so each search ends at once.
// (The reference visits every candidate: these answers are worked out by hand.)
TEST_P(NearKernelTest, HeadersClaimingFarMoreThanTheArrayHolds) {
  if (kernel() == Kernel::Scalar) GTEST_SKIP() << "the reference visits every candidate the header claims";
  Picture row(333, 1);
  for (std::int32_t x = 1; x <= 333; ++x) row.at(x, 1) = makeColour(x % 16 * 16, x / 16 % 16 * 16, 0x40 + x / 256 * 32);
  ByteArray bigImage = test::imageOf(row, 3);
  test::setWidthHeight(bigImage, 65535, 65535);
  const ByteArray big = test::exact(bigImage);
  constexpr std::int32_t kBottom = 65535;
  std::deque<ByteArray> needles;  // a prepared search keeps views of its images
  const auto search = [&](const Picture& needle, int b, std::int64_t misses) {
    needles.push_back(test::exact(test::imageOf(needle, b)));
    WholeImageSearch prepared(big, needles.back(), 0, std::nullopt, misses);
    prepared.useKernel(kernel());
    return prepared;
  };
  for (const int b : {3, 4}) {
    // Two rows, the upper one past the array everywhere: two misses let it fail.
    Picture twoRows(2, 2);
    twoRows.at(1, 2) = row.at(5, 1);
    twoRows.at(2, 2) = row.at(6, 1);
    EXPECT_EQ(search(twoRows, b, 1).find(), kNotFound);
    WholeImageSearch both = search(twoRows, b, 2);
    EXPECT_EQ(both.find(), (ImagePoint{5, kBottom}));
    EXPECT_EQ(both.find({5, kBottom}), kNotFound);
    // Three misses: one pixel in common on the bottom row, even where the other lies past the array.
    const auto walk = [](WholeImageSearch prepared) {
      std::vector<ImagePoint> answers;
      for (ImagePoint at{}; (at = prepared.find(at)) != kNotFound && answers.size() < 400;) answers.push_back(at);
      return answers;
    };
    Picture apart = twoRows;
    apart.at(2, 2) = row.at(9, 1);
    EXPECT_EQ(walk(search(apart, b, 3)), (std::vector<ImagePoint>{{5, kBottom}, {8, kBottom}}));
    Picture edge = twoRows;
    edge.at(1, 2) = row.at(333, 1);
    edge.at(2, 2) = row.at(1, 1);
    EXPECT_EQ(walk(search(edge, b, 3)), (std::vector<ImagePoint>{{333, kBottom}}));
    // Four of four: every candidate, however many the header claims.
    EXPECT_EQ(search(twoRows, b, 4).find({100, 3}), (ImagePoint{101, 3}));
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, NearKernelTest, testing::ValuesIn(kernels::kAllKernels), test::kernelParamName);

}  // namespace
}  // namespace tamblin
