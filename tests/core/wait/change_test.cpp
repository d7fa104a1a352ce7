// Change and settle bookkeeping over small pictures.
#include <gtest/gtest.h>

#include "recognition/core/wait/change.hpp"
#include "tests/core/support/test_images.hpp"

namespace tamblin::wait {
namespace {

using test::imageOf;
using test::Picture;

Picture tenByTen(Colour fill = 0x00203040) { return Picture(10, 10, fill); }

// The picture with its first `count` pixels (row by row from the top-left) moved by `step` in red.
Picture withChanged(int count, int step) {
  Picture picture = tenByTen();
  for (int i = 0; i < count; ++i) picture.at(1 + i % 10, 1 + i / 10) += step;
  return picture;
}

TEST(PicturesDiffer, ByToleranceAndShare) {
  struct Case {
    const char* what;
    Picture after;
    ChangeRule rule;
    bool differ;
  };
  const Case cases[] = {
      {"the same", tenByTen(), {0, 0}, false},
      {"one pixel", withChanged(1, 1), {0, 0}, true},
      {"one pixel within the tolerance", withChanged(1, 5), {5, 0}, false},
      {"one pixel beyond it", withChanged(1, 6), {5, 0}, true},
      {"10 of 100 pixels: not more than a share of 0.1", withChanged(10, 9), {0, 0.1}, false},
      {"11 of 100 pixels: more", withChanged(11, 9), {0, 0.1}, true},
      {"11 pixels, each within the tolerance", withChanged(11, 9), {9, 0.1}, false},
      {"every pixel, tolerance 255", withChanged(100, 200), {255, 0}, false},
      {"another size", Picture(10, 9, 0x00203040), {255, 0.5}, true},
  };
  const ByteArray before = imageOf(tenByTen(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(picturesDiffer(before, imageOf(c.after, 3), c.rule), c.differ);
    EXPECT_EQ(picturesDiffer(imageOf(tenByTen(), 4), imageOf(c.after, 4), c.rule), c.differ) << "4 bytes per pixel";
  }
}

TEST(PicturesDiffer, OnlyColourBytesCount) {
  // Fourth bytes and row padding (a width of 10 at 3 bytes pads each row by 2) are no pixels' colours.
  EXPECT_FALSE(picturesDiffer(imageOf(tenByTen(), 4, 0x00), imageOf(tenByTen(), 4, 0xFF), {}));
  EXPECT_FALSE(picturesDiffer(imageOf(tenByTen(), 3, 0, 0x00), imageOf(tenByTen(), 3, 0, 0x77), {}));
  // Nothing to compare is a difference: a wait must not take it for a still screen.
  const ByteArray image = imageOf(tenByTen(), 3);
  EXPECT_TRUE(picturesDiffer(ByteArray(58, 0), image, {}));
  ByteArray cut = image;
  cut.resize(cut.size() - 32);  // its top row gone (a stride of 32)
  EXPECT_TRUE(picturesDiffer(image, cut, {}));
  EXPECT_FALSE(picturesDiffer(image, cut, {0, 0.1}));  // 10 pixels of 100 missing: not more than 0.1
}

TEST(ChangeWatch, HoldsEveryPictureAgainstTheFirst) {
  ChangeWatch watch({4, 0});
  EXPECT_FALSE(watch.changed(imageOf(tenByTen(), 3)));
  EXPECT_FALSE(watch.changed(imageOf(withChanged(3, 4), 3)));
  EXPECT_TRUE(watch.changed(imageOf(withChanged(3, 5), 3)));
  EXPECT_FALSE(watch.changed(imageOf(tenByTen(), 3)));  // back as it was
}

TEST(SettleWatch, SettledOnceNothingChangedForTheSettleTime) {
  SettleWatch watch({0, 0}, 300);
  const ByteArray a = imageOf(tenByTen(), 3);
  const ByteArray b = imageOf(withChanged(1, 1), 3);
  EXPECT_FALSE(watch.settled(a, 0));
  EXPECT_EQ(watch.due(), 300);
  EXPECT_FALSE(watch.settled(a, 100));
  EXPECT_FALSE(watch.settled(b, 200));  // a change starts the quiet time again
  EXPECT_EQ(watch.due(), 500);
  EXPECT_FALSE(watch.settled(b, 499));
  EXPECT_TRUE(watch.settled(b, 500));
}

TEST(SettleWatch, ADriftWithinTheRuleStillAddsUp) {
  // Each step moves one pixel by 2, within a tolerance of 4; the third one is 6 from the kept picture.
  SettleWatch watch({4, 0}, 1000);
  EXPECT_FALSE(watch.settled(imageOf(withChanged(1, 0), 3), 0));
  EXPECT_FALSE(watch.settled(imageOf(withChanged(1, 2), 3), 100));
  EXPECT_FALSE(watch.settled(imageOf(withChanged(1, 4), 3), 200));
  EXPECT_EQ(watch.due(), 1000) << "within the tolerance of the kept picture";
  EXPECT_FALSE(watch.settled(imageOf(withChanged(1, 6), 3), 300));
  EXPECT_EQ(watch.due(), 1300);
}

TEST(ChangeRule, RulesTheDoorsRefuse) {
  EXPECT_EQ(changeRuleProblem({0, 0}), nullptr);
  EXPECT_EQ(changeRuleProblem({10, 0.5}), nullptr);
  EXPECT_NE(changeRuleProblem({0, -0.1}), nullptr);
  EXPECT_NE(changeRuleProblem({0, 1}), nullptr);  // more than every pixel never happens
}

}  // namespace
}  // namespace tamblin::wait
