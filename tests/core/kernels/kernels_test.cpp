// Every search kernel, forced one at a time, against the reference searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/whole_image_input.hpp"
#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/byte_range.hpp"
#include "recognition/core/byte_search.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/kernels/probe_plan.hpp"
#include "recognition/core/whole_image_search.hpp"
#include "tests/core/support/each_kernel.hpp"

namespace tamblin::kernels {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every array below is its own allocation of exactly its length, so that a kernel reading one byte
// past its end trips AddressSanitizer.
Bytes randomBytes(std::mt19937& rng, std::size_t length, int alphabet) {
  Bytes bytes(length);
  std::uniform_int_distribution<int> pick(0, alphabet - 1);
  // Each byte is pick times 255 when the alphabet is 2 or less (so only 0 or 255), otherwise pick
  // times 7 modulo 256: alphabet 5 gives 0, 7, 14, 21, 28, while alphabet 256 reaches every byte
  // value because 7 is odd, e.g. pick 37 gives 259 % 256 = 3.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(pick(rng) * (alphabet <= 2 ? 255 : 7) % 256);
  return bytes;
}

// Both ends are inclusive; std::uniform_int_distribution needs low not above high, so callers must
// keep that order.
int pickInt(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

template <typename T>
T pickFrom(std::mt19937& rng, const std::vector<T>& values) {
  // The vector must not be empty, or the range becomes 0 to -1.
  return values[static_cast<std::size_t>(pickInt(rng, 0, static_cast<int>(values.size()) - 1))];
}

// Covers negatives, values past 255 and one far past it; 0 appears three times so exact searches
// are drawn more often than any other tolerance.
const std::vector<std::int32_t> kTolerances = {-7, -1, 0, 0, 0, 1, 2, 7, 40, 128, 254, 255, 256, 100000};

// Lengths around the widths of the vectors and of their unrolled loops.
const std::vector<int> kAwkwardLengths = {0,  1,  2,  3,  4,  5,  14, 15, 16, 17, 29, 30, 31, 32,
                                          33, 47, 48, 49, 63, 64, 65, 66, 95, 96, 97, 127, 128, 129, 200};

// Each TEST_P below runs once per kernel in kAllKernels (instantiated at the end of the file) and
// reads that kernel through kernel().
class KernelTest : public test::EachKernel {};

// A byte search's job over hay for a needle, with the needle's ranges at this tolerance; the job
// points into the hay and into these ranges, so both must outlive it.
struct RangedJob {
  // One low byte and one span per needle byte, in needle order, as toleranceRange gives them.
  Bytes low, span;
  ByteSearchJob job;
  // The vectors are sized to the needle before the loop writes into them by index.
  RangedJob(const Bytes& hay, const Bytes& needle, int tolerance) : low(needle.size()), span(needle.size()) {
    for (std::size_t k = 0; k < needle.size(); ++k) {
      // The tolerance is narrowed to a byte here, so callers pass only 0 to 255.
      const ByteRange range = toleranceRange(needle[k], static_cast<std::uint8_t>(tolerance));
      low[k] = range.low;
      span[k] = range.span;
    }
    job.hay = hay.data();
    job.hayLength = hay.size();
    job.low = low.data();
    job.span = span.data();
    job.needleLength = needle.size();
    // Only tolerance 0 marks the job exact; any other value goes through the ranges.
    job.exact = tolerance == 0;
  }
  // The job holds raw pointers into this object's own low and span vectors, so a copy would point
  // into the original's storage; copying is therefore refused.
  RangedJob(const RangedJob&) = delete;
  RangedJob& operator=(const RangedJob&) = delete;
};

// Prints at most 80 bytes, then the total length, so failure messages stay readable for the
// 200-byte and 6000-byte arrays.
std::string describe(const Bytes& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < 80; ++i) out += std::to_string(bytes[i]) + " ";
  if (bytes.size() > 80) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// Checks three entry points against their references on the same input: the tolerant search from a
// 64-bit offset, the exact search (which takes no tolerance) and the tolerant search from a 32-bit
// start.
void expectBytesAgree(Kernel kernel, const Bytes& hay, const Bytes& needle, std::int64_t from, std::int32_t tolerance) {
  SCOPED_TRACE("hay: " + describe(hay) + "\nneedle: " + describe(needle) + "\nfrom " + std::to_string(from) +
               " tolerance " + std::to_string(tolerance));
  EXPECT_EQ(findBytesTolerantFromWith(kernel, hay, needle, from, tolerance),
            findBytesTolerantFromReference(hay, needle, from, tolerance));
  EXPECT_EQ(findBytesExactWith(kernel, hay, needle, from), findBytesExactReference(hay, needle, from));
  // The 32-bit search takes its start shifted by one from the offset; the clamp keeps the
  // INT64_MAX and INT64_MIN offsets inside int32, so INT64_MAX becomes 2^30 + 1 and -7 becomes -3.
  const auto start = static_cast<std::int32_t>(std::clamp<std::int64_t>(from, -4, 1 << 30) + 1);
  EXPECT_EQ(findBytesTolerantWith(kernel, hay, needle, start, tolerance),
            findBytesTolerantReference(hay, needle, start, tolerance));
}

TEST_P(KernelTest, ByteSearchKnownAnswers) {
  // The start and the expected answer count positions from 1, and -1 means no match, as the cases
  // show: needle {3} in {1, 2, 3} is at 3.
  struct Case {
    Bytes hay, needle;
    std::int32_t start, tolerance, expected;
  };
  // {21, 29} lies within 1 of {20, 30} at position 2 but not exactly; start 2 still finds the
  // overlapping {5, 5} at 2 while start 3 leaves too few bytes; an empty needle, an over-long
  // needle even at 255, and 255 against 0 at tolerance 254 all fail to match there.
  const std::vector<Case> cases = {
      {{10, 20, 30, 40, 50}, {21, 29}, 0, 1, 2},
      {{10, 20, 30, 40, 50}, {21, 29}, 0, 0, -1},
      {{5, 5, 5}, {5, 5}, 0, 0, 1},
      {{5, 5, 5}, {5, 5}, 2, 0, 2},
      {{5, 5, 5}, {5, 5}, 3, 0, -1},
      {{1, 2, 3}, {3}, 0, 0, 3},
      {{1, 2, 3}, {3}, -7, 0, 3},
      {{1, 2, 3}, {1, 2, 3, 4}, 0, 255, -1},
      {{1, 2, 3}, {}, 0, 0, -1},
      {{1, 2, 3}, {9}, 0, -1, -1},
      {{1, 2, 3}, {200}, 2, 255, 2},
      {{0, 255}, {255}, 0, 254, 2},
  };
  // Each fixed case runs against the kernel under test alone, not the reference.
  for (const Case& c : cases) {
    EXPECT_EQ(findBytesTolerantWith(kernel(), c.hay, c.needle, c.start, c.tolerance), c.expected)
        << describe(c.hay) << "/ " << describe(c.needle) << "start " << c.start << " tolerance " << c.tolerance;
  }
}

TEST_P(KernelTest, ByteSearchRandomAgainstReference) {
  // The kernel's value is added to the seed so each kernel sees its own random inputs.
  std::mt19937 rng(20240611u + static_cast<unsigned>(kernel()));
  for (int round = 0; round < 6000; ++round) {
    // Small alphabets make runs of equal bytes and many near misses; 256 gives mostly unique
    // bytes.
    const int alphabet = pickFrom(rng, std::vector<int>{2, 3, 5, 40, 256});
    // The fast searches compare the first 256 candidates in full before they plan probes, so the
    // lengths that matter to the vector loops lie that far on as well.
    const int reach = pickInt(rng, 0, 1) ? 0 : 256 + pickInt(rng, 0, 80);
    // Every third round takes one of the awkward lengths; the rest take 0 to 300 bytes.
    const auto hayLength =
        static_cast<std::size_t>(reach + (round % 3 == 0 ? pickFrom(rng, kAwkwardLengths) : pickInt(rng, 0, 300)));
    const Bytes hay = randomBytes(rng, hayLength, alphabet);
    Bytes needle;
    // One needle in four has an awkward length, which may be 0 or up to 200, longer than many
    // haystacks.
    const int needleLength = pickInt(rng, 0, 3) == 0 ? pickFrom(rng, kAwkwardLengths) : pickInt(rng, 0, 12);
    if (hayLength > 0 && pickInt(rng, 0, 2) != 0) {
      // Cut from the haystack, often near its end, then sometimes nudged by a byte or two.
      const auto length = std::min<std::size_t>(static_cast<std::size_t>(needleLength), hayLength);
      // Half the cut needles end exactly at the haystack's last byte, where a vector loop's tail
      // handling matters.
      const std::size_t at = pickInt(rng, 0, 1) ? hayLength - length
                                                : static_cast<std::size_t>(pickInt(rng, 0, static_cast<int>(hayLength - length)));
      needle.assign(hay.begin() + static_cast<std::ptrdiff_t>(at), hay.begin() + static_cast<std::ptrdiff_t>(at + length));
      if (!needle.empty() && pickInt(rng, 0, 2) == 0) {
        // The nudge adds 1 to 3 and wraps modulo 256, so 255 plus 1 becomes 0.
        needle[static_cast<std::size_t>(pickInt(rng, 0, static_cast<int>(needle.size()) - 1))] += static_cast<std::uint8_t>(pickInt(rng, 1, 3));
      }
    } else {
      needle = randomBytes(rng, static_cast<std::size_t>(needleLength), alphabet);
    }
    // A quarter of the offsets lie between -3 and 3, a tenth of the rest are extreme (INT64_MAX,
    // INT64_MIN, 2^40), and the others fall from 2 past the haystack's end to 340 before it.
    const std::int64_t from = pickInt(rng, 0, 3) == 0 ? pickInt(rng, -3, 3)
                              : pickInt(rng, 0, 9) == 0 ? pickFrom(rng, std::vector<std::int64_t>{INT64_MAX, INT64_MIN, 1LL << 40})
                                                        : static_cast<std::int64_t>(hayLength) - pickInt(rng, -2, 340);
    expectBytesAgree(kernel(), hay, needle, from, pickFrom(rng, kTolerances));
    // One failing round stops the test, rather than thousands of repeated failures.
    if (HasFailure()) return;
  }
}

// Screens are mostly flat: a needle that differs from a uniform run in one byte, or that slips the
// phase of a repeating pattern, passes a first- or last-byte filter nearly everywhere.
TEST_P(KernelTest, ByteSearchFlatAndPeriodicHaystacks) {
  std::mt19937 rng(77u);
  for (int round = 0; round < 400; ++round) {
    // Periods of 1 to 7 bytes cover a flat run (1), 3- and 4-byte pixels, and periods that match
    // neither.
    const std::size_t period = static_cast<std::size_t>(pickInt(rng, 1, 7));
    const Bytes unit = randomBytes(rng, period, 256);
    Bytes hay(static_cast<std::size_t>(pickInt(rng, 100, 6000)));
    for (std::size_t i = 0; i < hay.size(); ++i) hay[i] = unit[i % period];
    const auto needleLength = static_cast<std::size_t>(pickInt(rng, 1, 200));
    Bytes needle(needleLength);
    // The phase may exceed the period; the modulo below folds it back into the unit.
    const std::size_t phase = static_cast<std::size_t>(pickInt(rng, 0, 6));
    for (std::size_t i = 0; i < needleLength; ++i) needle[i] = unit[(i + phase) % period];
    const std::int32_t tolerance = pickFrom(rng, std::vector<std::int32_t>{0, 0, 1, 3, 40});
    // round % 4 cycles through the four needle shapes in turn.
    switch (round % 4) {
      case 0: break;  // occurs at once
      case 1: needle[needleLength / 2] ^= 0x5A; break;  // one foreign byte: absent
      case 2: {  // a phase slip in the middle: every byte common, the whole absent
        const Bytes copy = needle;
        // Shifts the second half right by one, duplicating the middle byte: a 6-byte needle c0 to
        // c5 becomes c0 c1 c2 c3 c3 c4.
        for (std::size_t i = needleLength / 2; i + 1 < needleLength; ++i) needle[i + 1] = copy[i];
        break;
      }
      case 3: {  // the slipped needle planted once, near the end
        const Bytes copy = needle;
        for (std::size_t i = needleLength / 2; i + 1 < needleLength; ++i) needle[i + 1] = copy[i];
        // The planted copy ends either at the haystack's last byte or one byte before it, and is
        // planted only when the needle is shorter than the haystack.
        if (needleLength < hay.size()) {
          std::copy(needle.begin(), needle.end(), hay.end() - static_cast<std::ptrdiff_t>(needleLength) - pickInt(rng, 0, 1));
        }
        break;
      }
    }
    // The search starts at offset 0 in half the rounds, else at 0 to 100.
    expectBytesAgree(kernel(), hay, needle, pickInt(rng, 0, 1) ? 0 : pickInt(rng, 0, 100), tolerance);
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------------
// Bitmap images

struct ImageShape {
  // The real layout of the block: makeImage builds its rows with these bytes per pixel, whatever
  // the header says.
  int width, height, bytesPerPixel;
  std::uint16_t bitCount;  // as written in the header; 0 leaves the depth to the length rule
  int extraBytes;          // negative: the block is cut short of the header's rows
};

// Builds a block of whole padded rows, trimmed or extended by extraBytes, under a header with the
// shape's width, height and bit count.
Bytes makeImage(std::mt19937& rng, const ImageShape& shape, int alphabet) {
  const std::int64_t stride = rowStride(shape.width, shape.bytesPerPixel);
  // A cut deeper than the block leaves an empty block rather than a negative size; e.g. 5 x 3 at 3
  // bytes per pixel is 48 bytes, and -40 leaves 8.
  const std::int64_t size = std::max<std::int64_t>(0, stride * shape.height + shape.extraBytes);
  const Bytes block = randomBytes(rng, static_cast<std::size_t>(size), alphabet);
  return makeBitmapImage(shape.width, shape.height, shape.bitCount, block);
}

ImageShape randomShape(std::mt19937& rng) {
  ImageShape shape{};
  // One width in four is 1 to 4, where a 24-bit padded row can be as long as a 32-bit one.
  shape.width = pickInt(rng, 0, 3) == 0 ? pickInt(rng, 1, 4) : pickInt(rng, 1, 45);
  shape.height = pickInt(rng, 1, 6);
  shape.bytesPerPixel = pickInt(rng, 3, 4);
  const int depthRule = pickInt(rng, 0, 5);
  // One shape in six declares bit count 0, one in six the other depth (56 - 8 x bpp: 3 gives 32, 4
  // gives 24), and four in six the true depth.
  shape.bitCount = static_cast<std::uint16_t>(depthRule == 0 ? 0 : depthRule == 1 ? 56 - 8 * shape.bytesPerPixel
                                                                                   : 8 * shape.bytesPerPixel);
  const int sizeRule = pickInt(rng, 0, 5);
  // One shape in six is cut short by 1 to 40 bytes, one in six runs 1 to 40 bytes long, and the
  // rest are exact.
  shape.extraBytes = sizeRule == 0 ? -pickInt(rng, 1, 40) : sizeRule == 1 ? pickInt(rng, 1, 40) : 0;
  return shape;
}

ImagePoint randomStart(std::mt19937& rng, const ImageShape& shape) {
  // Five kinds of start: the origin, points around zero including negatives, points up to 3
  // columns and 2 rows past the picture, the last column of some row, and some column of row
  // `height`, the bottom row, which is stored first.
  switch (pickInt(rng, 0, 4)) {
    case 0: return {0, 0};
    case 1: return {pickInt(rng, -2, 2), pickInt(rng, -2, 2)};
    case 2: return {pickInt(rng, 1, shape.width + 3), pickInt(rng, 1, shape.height + 2)};
    case 3: return {shape.width, pickInt(rng, 1, shape.height)};
    default: return {pickInt(rng, 1, shape.width), shape.height};
  }
}

// Reads the three bytes at offset in stored order, blue first, as a colour.
Colour colourAt(const Bytes& image, std::size_t offset) {
  // Returns 0 when fewer than three bytes remain, as when the drawn offset equals the image's
  // size.
  if (offset + 3 > image.size()) return 0;
  return makeColour(image[offset + 2], image[offset + 1], image[offset]);
}

std::string describeShape(const ImageShape& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + " B" + std::to_string(s.bytesPerPixel) +
         " bitCount " + std::to_string(s.bitCount) + " extra " + std::to_string(s.extraBytes);
}

TEST_P(KernelTest, ColourSearchRandomAgainstReference) {
  std::mt19937 rng(4242u);
  for (int round = 0; round < 8000; ++round) {
    const ImageShape shape = randomShape(rng);
    const Bytes image = makeImage(rng, shape, pickFrom(rng, std::vector<int>{2, 3, 4, 256}));
    // Mostly colours that occur, read at random offsets (inside a pixel or not), sometimes any.
    Colour colour = pickInt(rng, 0, 3) == 0 ? pickInt(rng, 0, 0xFFFFFF)
                                            : colourAt(image, static_cast<std::size_t>(pickInt(rng, 58, static_cast<int>(image.size()))));
    // One colour in ten has its top byte set, so both searches meet bits above the three colour
    // bytes.
    if (pickInt(rng, 0, 9) == 0) colour |= static_cast<Colour>(0xFF000000u);
    const std::int32_t tolerance = pickFrom(rng, kTolerances);
    const ImagePoint start = randomStart(rng, shape);
    ASSERT_EQ(findColourWith(kernel(), image, colour, tolerance, start),
              findColourReference(image, colour, tolerance, start))
        << describeShape(shape) << " colour " << colour << " tolerance " << tolerance << " start " << start;
  }
}

TEST_P(KernelTest, ColourSearchWholeScreens) {
  // Screen-sized pictures, flat with one odd pixel, so that the scans cross their unrolled loops,
  // long runs and the end of the block.
  std::mt19937 rng(99u);
  // 1023 and 1366 at 3 bytes per pixel give padded rows (1366 x 3 = 4098, stride 4100); width 8
  // keeps a tiny case, 3 rows high.
  for (const int width : {1920, 1366, 1023, 8}) {
    for (const int bytesPerPixel : {3, 4}) {
      const int height = width == 8 ? 3 : 40;
      const std::int64_t stride = rowStride(width, bytesPerPixel);
      Bytes block(static_cast<std::size_t>(stride * height), 0x80);
      const Colour odd = makeColour(0x81, 0x7F, 0x80);
      // The last pixel of the last stored row, which is the top-right pixel; e.g. width 8, 3
      // bytes, 3 rows: stride 24, offset 48 + 21 = 69.
      const std::size_t oddAt = static_cast<std::size_t>(stride * (height - 1) + (width - 1) * bytesPerPixel);
      // Written blue, green, red, matching odd; it differs from the 0x80 grey by 1 in red and
      // green, so at tolerance 0 it is found only at the block's end, while at tolerance 1 or more
      // the grey matches from the start.
      block[oddAt] = 0x80, block[oddAt + 1] = 0x7F, block[oddAt + 2] = 0x81;
      const Bytes image = makeBitmapImage(width, height, static_cast<std::uint16_t>(8 * bytesPerPixel), block);
      for (const std::int32_t tolerance : {0, 1, 2, 40}) {
        for (const Colour colour : {odd, makeColour(0x80, 0x80, 0x80), makeColour(1, 2, 3)}) {
          // The origin, the bottom-right corner, and one column before the end of the top row.
          for (const ImagePoint start : {ImagePoint{0, 0}, ImagePoint{width, height}, ImagePoint{width - 1, 1}}) {
            ASSERT_EQ(findColourWith(kernel(), image, colour, tolerance, start),
                      findColourReference(image, colour, tolerance, start))
                << width << "x" << height << " B" << bytesPerPixel << " colour " << colour << " tolerance "
                << tolerance << " start " << start;
          }
        }
      }
    }
  }
}

TEST_P(KernelTest, ImageSearchRandomAgainstReference) {
  std::mt19937 rng(8080u);
  for (int round = 0; round < 6000; ++round) {
    const ImageShape bigShape = randomShape(rng);
    const int alphabet = pickFrom(rng, std::vector<int>{2, 3, 256});
    const Bytes big = makeImage(rng, bigShape, alphabet);
    ImageShape smallShape = randomShape(rng);
    // The small image may be up to two pixels wider than the big one, so patterns longer than a
    // row occur.
    smallShape.width = pickInt(rng, 1, std::max(1, bigShape.width + 2));
    smallShape.height = pickInt(rng, 1, 3);
    // Two small images in three share the big image's depth; the rest may differ.
    if (pickInt(rng, 0, 2) != 0) smallShape.bytesPerPixel = bigShape.bytesPerPixel;
    Bytes small = makeImage(rng, smallShape, alphabet);
    // Often the small image's bottom row is copied from somewhere in the large block.
    const std::size_t rowLength = static_cast<std::size_t>(smallShape.width * smallShape.bytesPerPixel);
    // Both arrays must hold a whole row past the 58-byte prefix; the source offset ignores pixel
    // and row boundaries, so copies often straddle them.
    if (pickInt(rng, 0, 2) != 0 && big.size() > 58 + rowLength && small.size() >= 58 + rowLength) {
      const auto from = static_cast<std::size_t>(pickInt(rng, 58, static_cast<int>(big.size() - rowLength)));
      std::copy(big.begin() + static_cast<std::ptrdiff_t>(from), big.begin() + static_cast<std::ptrdiff_t>(from + rowLength),
                small.begin() + 58);
    }
    const std::int32_t tolerance = pickFrom(rng, kTolerances);
    const ImagePoint start = randomStart(rng, bigShape);
    ASSERT_EQ(findImageWith(kernel(), big, small, tolerance, start), findImageReference(big, small, tolerance, start))
        << "big " << describeShape(bigShape) << " small " << describeShape(smallShape) << " tolerance " << tolerance
        << " start " << start;
  }
}

TEST_P(KernelTest, ImageSearchWalksEveryOccurrence) {
  // A flat screen with row padding, sprinkled with copies of a 3-pixel row; walking on from each
  // answer must visit the same places in the same order as the reference, padding passed over.
  std::mt19937 rng(5u);
  const int width = 101, height = 30;
  for (const int bytesPerPixel : {3, 4}) {
    const std::int64_t stride = rowStride(width, bytesPerPixel);
    Bytes block(static_cast<std::size_t>(stride * height), 200);
    // At 3 bytes per pixel only the first nine bytes are used; at 4, all twelve.
    const Bytes sprite = {9, 8, 7, 9, 8, 7, 1, 2, 3, 4, 5, 6};
    for (int copy = 0; copy < 25; ++copy) {
      // Copies land at any byte, so many are off the pixel grid or across the one padding byte of
      // a 303-byte row.
      const auto at = static_cast<std::size_t>(pickInt(rng, 0, static_cast<int>(block.size()) - 3 * bytesPerPixel));
      std::copy(sprite.begin(), sprite.begin() + 3 * bytesPerPixel, block.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const Bytes big = makeBitmapImage(width, height, static_cast<std::uint16_t>(8 * bytesPerPixel), block);
    // A single padded row whose padding stays 0.
    Bytes smallBlock(static_cast<std::size_t>(rowStride(3, bytesPerPixel)), 0);
    std::copy(sprite.begin(), sprite.begin() + 3 * bytesPerPixel, smallBlock.begin());
    const Bytes small = makeBitmapImage(3, 1, static_cast<std::uint16_t>(8 * bytesPerPixel), smallBlock);
    for (const std::int32_t tolerance : {0, 1, 6}) {
      // {0, 0} starts each walk at the beginning; every later call starts at the previous answer.
      ImagePoint fast{0, 0}, reference{0, 0};
      int steps = 0;
      do {
        fast = findImageWith(kernel(), big, small, tolerance, fast);
        reference = findImageReference(big, small, tolerance, reference);
        ASSERT_EQ(fast, reference) << "step " << steps << " B" << bytesPerPixel << " tolerance " << tolerance;
        ++steps;
      } while (reference != kNotFound && steps < 200);
      // More than one step means the first call found something.
      EXPECT_GT(steps, 1);
    }
  }
}

// The byte search straight from its table, with probes planned or drawn at random (any set of
// needle positions is a sound plan), against the reference over the same bytes.
TEST_P(KernelTest, ByteKernelsWithAnyProbes) {
  const KernelTable* table = kernelTable(kernel());
  // A null table marks the scalar kernel.
  if (!table) GTEST_SKIP() << "the scalar kernel is the reference itself";
  std::mt19937 rng(31337u);
  for (int round = 0; round < 20000; ++round) {
    const int alphabet = pickFrom(rng, std::vector<int>{2, 3, 256});
    const Bytes hay = randomBytes(rng, static_cast<std::size_t>(pickInt(rng, 0, 1) ? pickFrom(rng, kAwkwardLengths) : pickInt(rng, 1, 400)), alphabet);
    Bytes needle = randomBytes(rng, static_cast<std::size_t>(pickInt(rng, 0, 1) ? pickInt(rng, 1, 12) : pickInt(rng, 1, 70)), alphabet);
    // Needles are never empty here; a needle longer than the haystack leaves no candidate.
    if (needle.empty() || needle.size() > hay.size()) continue;
    if (pickInt(rng, 0, 1)) {
      const auto at = static_cast<std::size_t>(pickInt(rng, 0, static_cast<int>(hay.size() - needle.size())));
      std::copy(hay.begin() + static_cast<std::ptrdiff_t>(at), hay.begin() + static_cast<std::ptrdiff_t>(at + needle.size()), needle.begin());
    }
    const int tolerance = pickFrom(rng, std::vector<int>{0, 0, 1, 7, 8, 100, 254});
    RangedJob ranged(hay, needle, tolerance);
    ByteSearchJob& job = ranged.job;
    // A 0-based offset at which a whole needle still fits.
    job.from = static_cast<std::size_t>(pickInt(rng, 0, static_cast<int>(hay.size() - needle.size())));
    job.probes = planProbes(job, table->passMask);
    if (pickInt(rng, 0, 1)) {
      // Random distinct positions, in both levels.
      ProbePlan plan;
      std::vector<std::size_t> positions(needle.size());
      for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
      std::shuffle(positions.begin(), positions.end(), rng);
      // The count is capped by the needle's length and kMaxProbes, and the first level by the
      // count and kMaxFirstLevel.
      plan.count = std::min<int>(static_cast<int>(positions.size()), pickInt(rng, 1, ProbePlan::kMaxProbes));
      plan.firstLevel = std::min(plan.count, pickInt(rng, 1, ProbePlan::kMaxFirstLevel));
      for (int j = 0; j < plan.count; ++j) plan.offset[j] = positions[static_cast<std::size_t>(j)];
      job.probes = plan;
    }
    // The reference's answer over the first `length` bytes of the haystack, as a kernel gives it.
    auto expected = [&](std::size_t length) {
      const std::int64_t hit = findBytesTolerantFromReference(ByteView(hay).first(length), needle,
                                                              static_cast<std::int64_t>(job.from), tolerance);
      // The kernel answers with a 0-based offset or kNoMatch, not -1.
      return hit < 0 ? kNoMatch : static_cast<std::size_t>(hit);
    };
    ASSERT_EQ(table->findBytes(job), expected(hay.size()))
        << "hay " << describe(hay) << "\nneedle " << describe(needle) << "\nfrom " << job.from << " tolerance "
        << tolerance << " probes " << job.probes.count << "/" << job.probes.firstLevel;
    const std::size_t near = static_cast<std::size_t>(pickInt(rng, 0, 40));
    // Trims the haystack so exactly `near` candidates remain: from 5, near 3 and a 4-byte needle
    // keep 11 bytes, leaving candidates 5, 6 and 7; near 0 leaves none, so kNoMatch.
    const std::size_t nearLength = std::min(hay.size(), job.from + near + needle.size() - 1);
    ASSERT_EQ(table->findBytesNear(job, near), near == 0 ? kNoMatch : expected(nearLength)) << "near " << near;
  }
}

// The fuzzers' seed inputs (hostile headers, truncated blocks, far starts), read the way each
// fuzzer reads them, with every array copied into an allocation of its own exact size.
std::vector<Bytes> seeds(const std::string& target) {
  std::vector<Bytes> inputs;
  // TAMBLIN_SOURCE_DIR is a macro naming the source tree; a missing directory gives no inputs.
  const std::filesystem::path dir = std::filesystem::path(TAMBLIN_SOURCE_DIR) / "fuzz" / "corpus" / target;
  if (!std::filesystem::is_directory(dir)) return inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    // Each file is read whole, as raw bytes, into its own vector.
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

TEST_P(KernelTest, FuzzSeedsAgainstReference) {
  int inputs = 0;
  for (const Bytes& seed : seeds("byte_search")) {
    fuzz::Input input(seed.data(), seed.size());
    // The byte-search layout: an int16 tolerance, an int32 start, a one-byte needle length, the
    // needle, then the haystack as the rest.
    const auto tolerance = static_cast<std::int32_t>(input.take<std::int16_t>());
    const auto start = input.take<std::int32_t>();
    const ByteView needleView = input.takeBytes(input.take<std::uint8_t>());
    const Bytes needle(needleView.begin(), needleView.end());
    const Bytes hay(input.rest().begin(), input.rest().end());
    expectBytesAgree(kernel(), hay, needle, start, tolerance);
    ++inputs;
  }
  for (const Bytes& seed : seeds("image_search")) {
    fuzz::Input input(seed.data(), seed.size());
    const auto tolerance = static_cast<std::int32_t>(input.take<std::int16_t>());
    // A braced list evaluates its elements left to right, so x is taken before y.
    const ImagePoint start{input.take<std::int16_t>(), input.take<std::int16_t>()};
    const ByteView smallView = input.takeBytes(input.take<std::uint16_t>());
    const Bytes small(smallView.begin(), smallView.end());
    const Bytes big(input.rest().begin(), input.rest().end());
    EXPECT_EQ(findImageWith(kernel(), big, small, tolerance, start), findImageReference(big, small, tolerance, start));
    ++inputs;
  }
  for (const Bytes& seed : seeds("whole_image_search")) {
    fuzz::Input input(seed.data(), seed.size());
    const auto [tolerance, start, transparent] = fuzz::takeWholeImageQuery(input);
    const ByteView smallView = input.takeBytes(input.take<std::uint16_t>());
    const Bytes small(smallView.begin(), smallView.end());
    const Bytes big(input.rest().begin(), input.rest().end());
    // Headers claiming 65535 x 65535 pixels keep the reference busy for hours: the kernels agree there.
    const bool huge = getImageInfo(big).width > 1000 && getImageInfo(big).height > 1000;
    // On huge headers the portable kernel stands in for the reference's answer.
    const ImagePoint expected = huge ? findImageWholeWith(Kernel::Portable, big, small, tolerance, transparent, start)
                                     : findImageWholeReference(big, small, tolerance, transparent, start);
    if (!(huge && kernel() == Kernel::Scalar)) {
      EXPECT_EQ(findImageWholeWith(kernel(), big, small, tolerance, transparent, start), expected);
    }
    ++inputs;
  }
  for (const Bytes& seed : seeds("colour_search")) {
    fuzz::Input input(seed.data(), seed.size());
    const auto tolerance = static_cast<std::int32_t>(input.take<std::int16_t>());
    const ImagePoint start{input.take<std::int16_t>(), input.take<std::int16_t>()};
    const auto colour = input.take<std::int32_t>();
    const Bytes image(input.rest().begin(), input.rest().end());
    // Each colour seed is also tried at the edge tolerances 0, 1, 254, 255 and -1.
    for (const std::int32_t t : {tolerance, 0, 1, 254, 255, -1}) {
      EXPECT_EQ(findColourWith(kernel(), image, colour, t, start), findColourReference(image, colour, t, start));
    }
    ++inputs;
  }
  // Skipped only when none of the four directories held a file.
  if (inputs == 0) GTEST_SKIP() << "no fuzz seeds under " << TAMBLIN_SOURCE_DIR << "/fuzz/corpus";
}

// Names each instance through test::kernelParamName.
INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, ::testing::ValuesIn(kAllKernels), test::kernelParamName);

// ---------------------------------------------------------------------------------------------

// The rule every search compares by, in the definitions' words and as the kernels' ranges: the same
// bytes for every value and tolerance, and every byte at 255.
TEST(ByteRanges, ToleranceRangesHoldExactlyTheBytesWithinTolerance) {
  // Every tolerance, value and byte: 256^3 comparisons.
  for (int t = 0; t <= 255; ++t) {
    for (int v = 0; v <= 255; ++v) {
      const ByteRange range = toleranceRange(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(t));
      // The range never wraps past 255, so a kernel can test a byte by one subtraction and one
      // unsigned compare.
      ASSERT_LE(range.low + range.span, 255) << v << " within " << t;
      for (int b = 0; b <= 255; ++b) {
        const auto byte = static_cast<std::uint8_t>(b), value = static_cast<std::uint8_t>(v);
        if (inRange(byte, range) != withinTolerance(byte, value, t)) {
          // FAIL returns at the first mismatch, ending the 16 million checks.
          FAIL() << b << " against " << v << " within " << t << ": in range " << inRange(byte, range);
        }
      }
    }
  }
  // imageTolerance clamps any int32 into 0 to 255.
  EXPECT_EQ(imageTolerance(INT32_MIN), 0);
  EXPECT_EQ(imageTolerance(0), 0);
  EXPECT_EQ(imageTolerance(254), 254);
  EXPECT_EQ(imageTolerance(INT32_MAX), 255);
  // A negative tolerance matches nothing, not even equal bytes.
  EXPECT_FALSE(withinTolerance(7, 7, -1));
}

TEST(KernelDispatch, ForcingChoosesTheKernelAndRefusesMissingOnes) {
  EXPECT_TRUE(kernelAvailable(Kernel::Scalar));
  EXPECT_TRUE(kernelAvailable(bestKernel()));
  for (const Kernel kernel : kAllKernels) {
    const bool available = kernelAvailable(kernel);
    // Forcing succeeds exactly when the kernel is available on this machine.
    EXPECT_EQ(setForcedKernel(kernel), available);
    if (available) {
      EXPECT_EQ(activeKernel(), kernel);
    }
    const Bytes hay = {1, 2, 3, 4, 5};
    const Bytes needle = {4, 6};
    // {4, 6} matches {4, 5} at position 4 within tolerance 1.
    EXPECT_EQ(findBytesTolerant(hay, needle, 0, 1), 4);
    // 3 x 1 at 24 bits: nine pixel bytes and three of padding; the needle's pixel 7, 8, 9 is the
    // third.
    const Bytes big = makeBitmapImage(3, 1, 24, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0});
    const Bytes small = makeBitmapImage(1, 1, 24, Bytes{7, 8, 9, 0});
    EXPECT_EQ(findImageWhole(big, small), (ImagePoint{3, 1}));
  }
  // Clearing the forced kernel restores the best one, so later tests do not inherit a forced
  // choice.
  EXPECT_TRUE(setForcedKernel(std::nullopt));
  EXPECT_EQ(activeKernel(), bestKernel());
}

TEST(KernelProbes, RareBytesAreProbedNotTheEnds) {
  // A white page with one dark byte in the needle: the dark byte must be among the probes, or every
  // position of the page would pass them.
  Bytes hay(100000, 0xFF);
  // One dark byte every 997 bytes, so the needle's dark byte has places to meet.
  for (std::size_t i = 0; i < hay.size(); i += 997) hay[i] = 0x20;
  Bytes needle(48, 0xFF);
  needle[29] = 0x20;
  for (const int tolerance : {0, 8}) {
    const RangedJob ranged(hay, needle, tolerance);
    const ProbePlan plan = planProbes(ranged.job, kPortableKernels.passMask);
    ASSERT_GE(plan.count, 1);
    // The rare byte, at offset 29, must come first, at both tolerances.
    EXPECT_EQ(plan.offset[0], 29u) << "tolerance " << tolerance;
  }
}

}  // namespace
}  // namespace tamblin::kernels
