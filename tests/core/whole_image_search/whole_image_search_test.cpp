// The whole-image search (whole_image_search.hpp): the plain reference on answers worked out by
// hand, the rules it shares with the fast search, then every kernel of the fast search, forced in
// turn, against the reference over seeded random and adversarial images, and on arrays far
// shorter than their headers claim.
#include "recognition/core/whole_image_search.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/kernel.hpp"
#include "recognition/core/whole_image_rules.hpp"
#include "tests/core/support/built_screens.hpp"
#include "tests/core/support/each_kernel.hpp"
#include "tests/core/support/test_images.hpp"

namespace tamblin {
namespace {

using test::Picture;
using kernels::Kernel;

ImagePoint reference(const ByteArray& big, const ByteArray& small, std::int32_t tolerance = 0,
                     std::optional<Colour> transparent = std::nullopt, ImagePoint start = {}) {
  return findImageWholeReference(big, small, tolerance, transparent, start);
}

// The reference's answer, checked against the public search on the way.
ImagePoint find(const ByteArray& big, const ByteArray& small, std::int32_t tolerance = 0,
                std::optional<Colour> transparent = std::nullopt, ImagePoint start = {}) {
  const ImagePoint answer = reference(big, small, tolerance, transparent, start);
  EXPECT_EQ(findImageWhole(big, small, tolerance, transparent, start), answer);
  return answer;
}

class ReferenceAtDepths : public testing::TestWithParam<std::tuple<int, int>> {
 protected:
  int bigDepth() const { return std::get<0>(GetParam()); }
  int smallDepth() const { return std::get<1>(GetParam()); }
};

TEST_P(ReferenceAtDepths, WhereTheWholeSmallImageLies) {
  const Picture big = test::distinctPicture(13, 15);
  const ByteArray bigImage = test::imageOf(big, bigDepth(), 0x11, 0x22);
  const auto of = [&](const Picture& p) { return test::imageOf(p, smallDepth(), 0x99, 0x77); };
  EXPECT_EQ(find(bigImage, of(big)), (ImagePoint{1, 15}));
  EXPECT_EQ(find(bigImage, of(test::cut(big, 5, 10, 3, 3))), (ImagePoint{5, 12}));
  EXPECT_EQ(find(bigImage, of(test::cut(big, 13, 1, 1, 1))), (ImagePoint{13, 1}));
  EXPECT_EQ(find(bigImage, of(test::cut(big, 1, 1, 13, 1))), (ImagePoint{1, 1}));
  EXPECT_EQ(find(bigImage, of(Picture(2, 1, 0x00FFFFFF))), kNotFound);

  // Unlike findImage, every row counts: a changed pixel above the bottom row is not found.
  Picture other = test::cut(big, 5, 10, 3, 3);
  other.at(3, 1) = 0x00ABCDEF;
  EXPECT_EQ(find(bigImage, of(other)), kNotFound);
  // ... unless it is of the transparent colour, or within the tolerance.
  EXPECT_EQ(find(bigImage, of(other), 0, 0x00ABCDEF), (ImagePoint{5, 12}));
  other.at(3, 1) = big.at(7, 10) + 3;
  EXPECT_EQ(find(bigImage, of(other), 2), kNotFound);
  EXPECT_EQ(find(bigImage, of(other), 3), (ImagePoint{5, 12}));

  // Wider or taller than the big image: no candidate.
  EXPECT_EQ(find(bigImage, of(Picture(14, 1, big.at(1, 1)))), kNotFound);
  EXPECT_EQ(find(bigImage, of(Picture(1, 16, big.at(1, 1)))), kNotFound);
  // Nothing to compare: the first candidate, or the first after the start point.
  const Picture clear(3, 4, 0x00123456);
  EXPECT_EQ(find(bigImage, of(clear), 0, 0x00123456), (ImagePoint{1, 15}));
  EXPECT_EQ(find(bigImage, of(clear), 0, 0x00123456, {11, 15}), (ImagePoint{1, 14}));
  EXPECT_EQ(find(bigImage, of(clear), 0, 0x00123456, {10, 4}), (ImagePoint{11, 4}));
  EXPECT_EQ(find(bigImage, of(clear), 0, 0x00123456, {11, 4}), kNotFound);
  EXPECT_EQ(find(bigImage, of(clear), 0, static_cast<Colour>(0xFF123456)), (ImagePoint{1, 15}));  // colour bytes only
  EXPECT_EQ(find(bigImage, of(big), 0, big.at(1, 1)), (ImagePoint{1, 15}));
}

TEST_P(ReferenceAtDepths, OrderStartPointsAndTolerance) {
  Picture big(9, 6, 0x00101010);
  const Picture needle(2, 2, 0x00C0FFEE);
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{7, 2}, std::pair{3, 5}, std::pair{8, 5}}) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) big.at(x + dx, y + dy) = 0x00C0FFEE;
    }
  }
  const ByteArray bigImage = test::imageOf(big, bigDepth(), 0xC0);
  const ByteArray small = test::imageOf(needle, smallDepth());
  EXPECT_EQ(find(bigImage, small), (ImagePoint{3, 6}));  // bottom row first
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {3, 6}), (ImagePoint{8, 6}));
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {8, 6}), (ImagePoint{2, 3}));
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {2, 3}), (ImagePoint{7, 3}));
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {7, 3}), kNotFound);
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {0, 3}), (ImagePoint{3, 6}));    // a field below 1: no start
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {100, 100}), (ImagePoint{3, 6}));  // below the picture
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {INT32_MAX, 6}), (ImagePoint{2, 3}));
  EXPECT_EQ(find(bigImage, small, 0, std::nullopt, {1, 1}), kNotFound);
  EXPECT_EQ(findAllImagesWhole(bigImage, small),
            (std::vector<ImagePoint>{{3, 6}, {8, 6}, {2, 3}, {7, 3}}));
  EXPECT_EQ(findAllImagesWhole(bigImage, small, 0, std::nullopt, {}, 2), (std::vector<ImagePoint>{{3, 6}, {8, 6}}));

  const ByteArray near = test::imageOf(Picture(2, 2, 0x00C2FDEE), smallDepth());
  for (const std::int32_t t : {INT32_MIN, -1, 0, 1}) EXPECT_EQ(find(bigImage, near, t), kNotFound) << t;
  EXPECT_EQ(find(bigImage, near, 2), (ImagePoint{3, 6}));
  for (const std::int32_t t : {255, INT32_MAX}) EXPECT_EQ(find(bigImage, near, t), (ImagePoint{1, 6})) << t;
  // Tolerance 255 passes every colour.
  EXPECT_EQ(find(bigImage, test::imageOf(Picture(9, 6, 0x00FFFFFF), smallDepth()), 255), (ImagePoint{1, 6}));
}

TEST_P(ReferenceAtDepths, ShortArrays) {
  const Picture big = test::distinctPicture(6, 5);
  ByteArray bigImage = test::imageOf(big, bigDepth());
  const ByteArray top = test::imageOf(test::cut(big, 2, 1, 3, 2), smallDepth());
  EXPECT_EQ(find(bigImage, top), (ImagePoint{2, 2}));
  // Without the last pixel of the top row no compared pixel lies on it; a transparent one may.
  const std::int64_t stride = rowStride(6, bigDepth());
  ByteArray cutShort(bigImage.begin(), bigImage.end() - (stride - 3 * bigDepth()));
  if (!declaredBytesPerPixel(cutShort)) test::setBitCount(cutShort, 0);
  if (getImageInfo(cutShort).bytesPerPixel == bigDepth()) {
    EXPECT_EQ(find(cutShort, top), kNotFound);
    Picture holey = test::cut(big, 2, 1, 3, 2);
    holey.at(3, 1) = 0x00ABCDEF;
    EXPECT_EQ(find(cutShort, test::imageOf(holey, smallDepth()), 0, 0x00ABCDEF), (ImagePoint{2, 2}));
    EXPECT_EQ(find(cutShort, test::imageOf(holey, smallDepth()), 0, 0x00ABCDEE), kNotFound);
  }
  // A small image without all its bytes is found nowhere.
  ByteArray smallShort = test::imageOf(test::cut(big, 2, 4, 2, 2), smallDepth());
  smallShort.pop_back();
  if (getImageInfo(smallShort).bytesPerPixel == smallDepth()) {
    EXPECT_EQ(find(bigImage, smallShort), kNotFound);
  }
  EXPECT_EQ(find(ByteArray(58, 0), top), kNotFound);
  EXPECT_EQ(find(bigImage, ByteArray{}), kNotFound);
}

INSTANTIATE_TEST_SUITE_P(Depths, ReferenceAtDepths,
                         testing::Combine(testing::Values(3, 4), testing::Values(3, 4)),
                         [](const auto& info) {
                           return "big" + std::to_string(std::get<0>(info.param) * 8) + "_small" +
                                  std::to_string(std::get<1>(info.param) * 8);
                         });

TEST(WholeImageSearch, AnchorsAndTheClassSearchUnchanged) {
  EXPECT_EQ(anchorPoint({5, 20}, 4, 3, Anchor::BottomLeft), (ImagePoint{5, 20}));
  EXPECT_EQ(anchorPoint({5, 20}, 4, 3, Anchor::TopLeft), (ImagePoint{5, 18}));
  EXPECT_EQ(anchorPoint({5, 20}, 4, 3, Anchor::Centre), (ImagePoint{6, 19}));
  EXPECT_EQ(anchorPoint({5, 20}, 1, 1, Anchor::Centre), (ImagePoint{5, 20}));
  EXPECT_EQ(anchorPoint(kNotFound, 4, 3, Anchor::Centre), kNotFound);

  // A needle whose bottom row is a border line: findImage stops at the first line, the whole search
  // goes on to the real place.
  Picture big(20, 10, 0x00FFFFFF);
  for (int x = 1; x <= 20; ++x) big.at(x, 9) = 0;
  Picture needle(4, 3, 0);
  needle.at(2, 1) = needle.at(3, 2) = 0x000000FF;
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 4; ++x) big.at(10 + x, 2 + y) = needle.at(x, y);
  }
  const ByteArray bigImage = test::imageOf(big, 3), small = test::imageOf(needle, 3);
  EXPECT_EQ(findImage(bigImage, small), (ImagePoint{1, 9}));
  EXPECT_EQ(find(bigImage, small), (ImagePoint{11, 5}));
}

// ---------------------------------------------------------------------------------------------
// The rules the reference and the fast search share (whole_image_rules.hpp).

// The fast search walks cells from firstCellAfter; the reference walks places and asks comesAfter.
// From every start point around a grid of candidates, the two walks must be one list.
TEST(WholeImageRules, CellsComeInTheDefinitionsOrder) {
  using namespace whole_image;
  const std::int64_t W = 5, H = 6, w = 2, h = 3, lastColumn = W - w, lastRow = H - h;
  std::vector<ImagePoint> starts = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 4}, {2, INT32_MAX}, {INT32_MAX, INT32_MAX}};
  for (std::int32_t y = -1; y <= H + 1; ++y) {
    for (std::int32_t x = -1; x <= W + 1; ++x) starts.push_back({x, y});
  }
  for (const ImagePoint start : starts) {
    std::vector<Place> expected, walked;
    for (std::int64_t Y = H; Y >= h; --Y) {
      for (std::int64_t X = 1; X <= W - w + 1; ++X) {
        if (comesAfter({X, Y}, start)) expected.push_back({X, Y});
      }
    }
    for (Cell c = firstCellAfter(start, H, lastColumn); c.row <= lastRow; c = nextCell(c, lastColumn)) {
      walked.push_back(placeOf(c, H));
      EXPECT_EQ(cellAt(offsetOf(c, 24, 4), 24, 4), c);
    }
    EXPECT_EQ(walked, expected) << "start " << start;
  }
}

// The search's pixel addressing against the readers' own, in either depth, on arrays cut short.
TEST(WholeImageRules, PixelsLieWhereTheReadersFindThem) {
  const Picture picture = test::distinctPicture(5, 4);
  for (const int depth : {3, 4}) {
    const ByteArray image = test::imageOf(picture, depth);
    for (std::size_t cut = 0; cut <= 2 * static_cast<std::size_t>(rowStride(5, depth)); ++cut) {
      const ByteArray shorter(image.begin(), image.end() - static_cast<std::ptrdiff_t>(cut));
      const std::optional<ImageFigures> figures = imageFigures(shorter);
      ASSERT_TRUE(figures);
      for (std::int32_t y = 1; y <= 4; ++y) {
        for (std::int32_t x = 1; x <= 5; ++x) {
          const std::uint8_t* p = whole_image::pixelAt(*figures, {x, y});
          const std::int32_t colour = p ? makeColour(p[2], p[1], p[0]) : -1;
          EXPECT_EQ(colour, getImagePixelAt(shorter, figures->bytesPerPixel, x, y)) << x << "," << y << " cut " << cut;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Every kernel against the reference.

class KernelTest : public test::EachKernel {
 protected:
  void expectAgrees(const ByteArray& big, const ByteArray& small, std::int32_t tolerance,
                    std::optional<Colour> transparent, ImagePoint start, const std::string& what) {
    const ImagePoint expected = reference(big, small, tolerance, transparent, start);
    const ImagePoint got = findImageWholeWith(kernel(), big, small, tolerance, transparent, start);
    ++checks_;
    if (expected != kNotFound) ++found_;
    ASSERT_EQ(got, expected) << what << " tolerance " << tolerance << " transparent "
                             << (transparent ? std::to_string(*transparent) : "none") << " start " << start;
  }
  // A whole walk of answers, on one prepared search, against the reference's walk.
  void expectWalkAgrees(const ByteArray& big, const ByteArray& small, std::int32_t tolerance,
                        std::optional<Colour> transparent, const std::string& what) {
    WholeImageSearch search(big, small, tolerance, transparent);
    search.useKernel(kernel());
    ImagePoint start{};
    for (int n = 0; n < 40; ++n) {
      const ImagePoint expected = reference(big, small, tolerance, transparent, start);
      ASSERT_EQ(search.find(start), expected) << what << " walk step " << n << " from " << start;
      if (expected == kNotFound) break;
      start = expected;
    }
  }
  int checks_ = 0, found_ = 0;
};

TEST_P(KernelTest, RandomImagesAgainstTheReference) {
  std::mt19937 rng(20261212u);
  const std::vector<std::int32_t> tolerances = {INT32_MIN, -3, 0, 0, 0, 1, 2, 6, 40, 254, 255, INT32_MAX};
  for (int round = 0; round < 700; ++round) {
    const int W = test::randomInt(rng, 1, 150), H = test::randomInt(rng, 1, 40);
    const int B = test::randomInt(rng, 3, 4), b = test::randomInt(rng, 3, 4);
    const int w = test::randomInt(rng, 1, std::min(W + 2, round % 5 == 0 ? 40 : 9));
    const int h = test::randomInt(rng, 1, std::min(H + 2, round % 5 == 0 ? 12 : 5));
    const int values = test::randomInt(rng, 1, 4);
    const auto component = [&] { return test::randomInt(rng, 0, values - 1) * 40; };
    const auto colour = [&] { return makeColour(component(), component(), component()); };
    Picture big(W, H);
    const bool checker = round % 7 == 3;
    for (int y = 1; y <= H; ++y) {
      for (int x = 1; x <= W; ++x) big.at(x, y) = checker ? ((x + y) % 2 ? 0x00202020 : 0x00E0E0E0) : colour();
    }
    Picture needle(w, h);
    const bool fits = w <= W && h <= H;
    if (fits && round % 4 != 0) {
      needle = test::cut(big, test::randomInt(rng, 1, W - w + 1), test::randomInt(rng, 1, H - h + 1), w, h);
      if (round % 3 == 0) needle.at(test::randomInt(rng, 1, w), test::randomInt(rng, 1, h)) += 2;  // within 2
      if (round % 11 == 0) needle.at(test::randomInt(rng, 1, w), test::randomInt(rng, 1, h)) = 0x00ABCDEF;
    } else {
      for (int y = 1; y <= h; ++y) {
        for (int x = 1; x <= w; ++x) needle.at(x, y) = colour();
      }
    }
    std::optional<Colour> transparent;
    if (round % 3 == 1) {
      transparent = makeColour(1, 2, 3);
      const int holes = test::randomInt(rng, 1, w * h);
      for (int k = 0; k < holes; ++k) needle.at(test::randomInt(rng, 1, w), test::randomInt(rng, 1, h)) = *transparent;
    } else if (round % 3 == 2) {
      transparent = colour();  // a colour of the needle, or not
    }
    const ByteArray bigImage = test::noisyImage(rng, big, B), smallImage = test::noisyImage(rng, needle, b);
    const std::string what = test::imagesText(W, H, B, w, h, b);
    const std::int32_t tolerance = tolerances[static_cast<std::size_t>(round) % tolerances.size()];
    expectAgrees(bigImage, smallImage, tolerance, transparent, {}, what);
    for (int k = 0; k < 3; ++k) {
      const ImagePoint start{test::randomInt(rng, -1, W + 1), test::randomInt(rng, -1, H + 1)};
      expectAgrees(bigImage, smallImage, tolerance, transparent, start, what);
    }
    for (const ImagePoint start : {ImagePoint{INT32_MAX, INT32_MAX}, ImagePoint{INT32_MIN, 5},
                                   ImagePoint{INT32_MAX, H}, ImagePoint{1, INT32_MAX}}) {
      expectAgrees(bigImage, smallImage, tolerance, transparent, start, what);
    }
    if (round % 10 == 0) expectWalkAgrees(bigImage, smallImage, tolerance, transparent, what);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(found_, checks_ / 5) << "too few of the random cases are found to mean much";
}

// Images whose arrays hold less (or more) than their headers claim, and images with the 4th byte
// guessed from the length.
TEST_P(KernelTest, ArraysOfOtherLengths) {
  std::mt19937 rng(77u);
  for (int round = 0; round < 300; ++round) {
    const int W = test::randomInt(rng, 20, 90), H = test::randomInt(rng, 5, 25);
    const int B = test::randomInt(rng, 3, 4), b = test::randomInt(rng, 3, 4);
    const int w = test::randomInt(rng, 1, 6), h = test::randomInt(rng, 1, 4);
    Picture big(W, H);
    for (auto& c : big.colours) c = test::randomInt(rng, 0, 1) ? 0x00102030 : 0x00405060;
    const Picture needle = test::cut(big, test::randomInt(rng, 1, W - w + 1), test::randomInt(rng, 1, 3), w, h);
    ByteArray bigImage = test::imageOf(big, B);
    const int drop = test::randomInt(rng, -40, static_cast<int>(rowStride(W, B)) * 2);
    if (drop > 0) {
      bigImage.resize(bigImage.size() - static_cast<std::size_t>(drop));
    } else {
      bigImage.resize(bigImage.size() + static_cast<std::size_t>(-drop), 0x40);
    }
    if (round % 2) test::setBitCount(bigImage, 0);
    const std::optional<Colour> transparent = round % 3 ? std::optional<Colour>(0x00102030) : std::nullopt;
    expectAgrees(test::exact(bigImage), test::exact(test::imageOf(needle, b)), round % 4 ? 0 : 16, transparent, {},
                 test::imagesText(W, H, B, w, h, b) + " drop " + std::to_string(drop));
    if (HasFatalFailure()) return;
  }
}

// The screens the benchmark calls adversarial, small: one colour with the needle's bottom row
// everywhere, and a checkerboard, with the needle near the top, absent, or slipped.
TEST_P(KernelTest, AdversarialScreens) {
  std::mt19937 rng(5u);
  for (const int B : {3, 4}) {
    for (const int b : {3, 4}) {
      for (const bool checker : {false, true}) {
        const int W = 260, H = 60;
        Picture big = test::flatOrChecker(W, H, checker);
        // A patch of strong colours near the top-right.
        for (int y = 3; y <= 12; ++y) {
          for (int x = 200; x <= 240; ++x) big.at(x, y) = makeColour(test::randomInt(rng, 0, 1) * 200, 30, 160);
        }
        const ByteArray bigImage = test::noisyImage(rng, big, B);
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{8, 6}, std::pair{24, 8}}) {
          // Its bottom row is the screen's own pattern, everything above it from the patch.
          Picture needle = test::cut(big, 205, 4, w, h);
          for (int x = 1; x <= w; ++x) needle.at(x, h) = big.at(10 + x, 40);
          Picture absent = needle;
          absent.at((w + 1) / 2, (h + 1) / 2) = 0x005AD25A;
          Picture slipped = test::slippedCut(big, w, h);
          for (const std::int32_t tolerance : {0, 8, 40}) {
            for (const Picture* p : {&needle, &absent, &slipped}) {
              const std::string what = test::imagesText(W, H, B, w, h, b) + (checker ? " checker" : " flat");
              expectAgrees(bigImage, test::noisyImage(rng, *p, b), tolerance, std::nullopt, {}, what);
              expectAgrees(bigImage, test::noisyImage(rng, *p, b), tolerance, 0x00F0F0F0, {}, what);
              expectAgrees(bigImage, test::noisyImage(rng, *p, b), tolerance, std::nullopt, {100, 40}, what);
              if (HasFatalFailure()) return;
            }
          }
          expectWalkAgrees(bigImage, test::noisyImage(rng, Picture(w, 1, 0x00F0F0F0), b), 0, std::nullopt, "flat walk");
        }
      }
    }
  }
}

// Big arrays cut byte by byte around where the last candidates' compared pixels end, needles cut
// from the top-right (the last candidate) with the right end of their top row, or all of it,
// transparent: the fast search must stop visiting candidates exactly where they stop matching.
// (Cuts of a 4-byte image beyond 4 bytes read it as 3 bytes a pixel, which is compared too.)
TEST_P(KernelTest, ArraysCutAtEveryByteNearTheEnd) {
  constexpr std::int32_t W = 60, H = 12;  // more candidates than the search compares plainly
  Picture big(W, H);
  for (std::int32_t y = 1; y <= H; ++y) {
    for (std::int32_t x = 1; x <= W; ++x) big.at(x, y) = makeColour(x, y, 0x40);
  }
  constexpr Colour kClear = 0x00FF00FF;
  for (const int B : {3, 4}) {
    const ByteArray whole = test::imageOf(big, B);
    for (const int b : {3, 4}) {
      for (const auto& [w, h] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{5, 3}}) {
        Picture corner = test::cut(big, W - w + 1, 1, w, h);
        Picture ragged = corner, hollow = corner;
        for (std::int32_t x = w / 2 + 1; x <= w; ++x) ragged.at(x, 1) = kClear;
        for (std::int32_t x = 1; x <= w; ++x) hollow.at(x, 1) = kClear;
        for (const Picture* needle : {&corner, &ragged, &hollow}) {
          const ByteArray small = test::imageOf(*needle, b);
          for (std::size_t cut = 0; cut <= 2 * static_cast<std::size_t>(rowStride(W, B)) + 8; ++cut) {
            const ByteArray shorter =
                test::exact(ByteArray(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut)));
            const std::string what = test::imagesText(W, H, B, w, h, b) + " cut " + std::to_string(cut);
            for (const ImagePoint start : {ImagePoint{}, ImagePoint{W - w - 9, h}, ImagePoint{W, h + 1}}) {
              expectAgrees(shorter, small, cut % 2 ? 0 : 5, kClear, start, what);
            }
            if (HasFatalFailure()) return;
          }
          expectWalkAgrees(test::exact(whole), small, 0, kClear, "uncut");
        }
      }
    }
  }
}

// A header may claim 65535 x 65535 pixels over an array of a thousand bytes: the four billion
// candidates whose compared pixels would lie past the array are never visited, so each search
// here ends at once. (The reference visits them all: these answers are worked out by hand.)
TEST_P(KernelTest, HeadersClaimingFarMoreThanTheArrayHolds) {
  if (kernel() == Kernel::Scalar) GTEST_SKIP() << "the reference visits every candidate the header claims";
  // The bottom row's first 333 pixels and one byte: 1,058 bytes in all, read as 3 bytes a pixel.
  Picture row(333, 1);
  for (std::int32_t x = 1; x <= 333; ++x) row.at(x, 1) = makeColour(x % 16 * 16, x / 16 % 16 * 16, 0x40 + x / 256 * 32);
  ByteArray bigImage = test::imageOf(row, 3);
  ASSERT_EQ(bigImage.size(), 1058u);
  test::setWidthHeight(bigImage, 65535, 65535);
  const ByteArray big = test::exact(bigImage);
  constexpr std::int32_t kBottom = 65535;
  constexpr Colour kClear = 0x00FF00FF;
  std::deque<ByteArray> needles;  // a prepared search keeps views of its images
  const auto search = [&](const Picture& needle, int b, std::int32_t tolerance, std::optional<Colour> transparent) {
    needles.push_back(test::exact(test::imageOf(needle, b)));
    WholeImageSearch prepared(big, needles.back(), tolerance, transparent);
    prepared.useKernel(kernel());
    return prepared;
  };
  for (const int b : {3, 4}) {
    for (const std::int32_t tolerance : {0, 8}) {
      SCOPED_TRACE("small " + std::to_string(8 * b) + " tolerance " + std::to_string(tolerance));
      // Two rows: the second would lie past the array everywhere.
      EXPECT_EQ(search(test::cut(row, 5, 1, 2, 1), b, tolerance, std::nullopt).find(), (ImagePoint{5, kBottom}));
      Picture twoRows(2, 2);
      twoRows.at(1, 2) = row.at(5, 1);
      twoRows.at(2, 2) = row.at(6, 1);
      EXPECT_EQ(search(twoRows, b, tolerance, std::nullopt).find(), kNotFound);
      // ... unless the upper one is transparent.
      twoRows.at(1, 1) = twoRows.at(2, 1) = kClear;
      WholeImageSearch clearTop = search(twoRows, b, tolerance, kClear);
      EXPECT_EQ(clearTop.find(), (ImagePoint{5, kBottom}));
      EXPECT_EQ(clearTop.find({5, kBottom}), kNotFound);
      // The last pixels wholly in the array, and a walk on from them.
      WholeImageSearch last = search(test::cut(row, 331, 1, 3, 1), b, tolerance, std::nullopt);
      EXPECT_EQ(last.find(), (ImagePoint{331, kBottom}));
      EXPECT_EQ(last.find({331, kBottom}), kNotFound);
      EXPECT_EQ(search(Picture(1, 1, 0x00ABCDEF), b, tolerance, std::nullopt).find(), kNotFound);
    }
    // Tolerance 255 passes every colour: a match at every candidate whose pixels are in the array,
    // the last one at column 332 for a needle two pixels wide.
    WholeImageSearch any = search(Picture(2, 1, 0x00123456), b, 255, std::nullopt);
    std::vector<ImagePoint> answers;
    for (ImagePoint start{}; (start = any.find(start)) != kNotFound && answers.size() < 400;) answers.push_back(start);
    ASSERT_EQ(answers.size(), 332u);
    EXPECT_EQ(answers.front(), (ImagePoint{1, kBottom}));
    EXPECT_EQ(answers.back(), (ImagePoint{332, kBottom}));
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, testing::ValuesIn(kernels::kAllKernels), test::kernelParamName);

}  // namespace
}  // namespace tamblin
