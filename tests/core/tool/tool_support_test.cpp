/*
 * Checks the tool layer around the core: how BMP files written by other programs are loaded into
 * the system layout, how other bytes pass through and how unsupported files are refused; how file
 * bytes are held, either mapped or owned; and how command-line numbers, colours, points and
 * arguments are parsed. StandardBmp writes input files whose pixels come from sampleColour.
 * expectSamplePicture reads a converted image back pixel by pixel against the same function, so a
 * wrong row order, channel order or pixel offset shows up as a mismatched pixel. The /proc checks
 * run only on Linux.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "recognition/core/bitmap_image.hpp"
#include "tests/core/support/test_images.hpp"
#include "recognition/core/image_file/bmp_file.hpp"
#include "tools/arguments.hpp"
#include "tools/file_bytes.hpp"
#include "tools/files.hpp"
#include "tools/image_files.hpp"
#include "tools/status.hpp"

namespace tamblin {
namespace {

using image_file::FileKind;
using image_file::toSystemLayout;

// Little-endian, as BMP fields are: the low byte goes first. put32 writes its two halves, low half
// first.
void put16(ByteArray& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void put32(ByteArray& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, value);
  put16(bytes, at + 2, value >> 16);
}

// At the sizes built here (at most 7 wide and 4 high), each column and each row changes the
// colour. A pixel read from the wrong place then fails its check.
Colour sampleColour(std::int32_t x, std::int32_t y) { return makeColour(30 * x, 40 * y, 0x55); }

// A BMP file as other programs write it: 14-byte file header, info header of infoSize bytes,
// gap bytes (a colour table, say), then the rows, bottom-up unless the height is negative.
struct StandardBmp {
  // The defaults describe a 3 x 2, 24-bit, uncompressed file with a 40-byte info header.
  std::int32_t width = 3;
  std::int32_t height = 2;  // negative: top-down
  std::uint16_t bitCount = 24;
  std::uint32_t infoSize = 40;
  std::uint32_t compression = 0;
  // Extra bytes between the headers and the pixels. The pixel offset skips them, so their content
  // never matters.
  std::uint32_t gap = 0;
  // Fills the row padding and every byte the pixel loop leaves alone, so that a converter copying
  // it through would be seen.
  std::uint8_t padding = 0xCC;
  std::uint8_t fourth = 0xFF;

  ByteArray bytes() const {
    const std::int32_t rows = height < 0 ? -height : height;
    const std::int64_t stride = rowStride(width, bitCount / 8);
    // For example, 14 + 40 + 0 = 54 by default, 14 + 124 = 138 for the v5 header, and 14 + 40 + 12
    // = 66 for bit fields after a 40-byte header.
    const std::uint32_t offset = 14 + infoSize + gap;
    // The whole file starts as padding, then the header part is zeroed, so that only the fields
    // written below are non-zero.
    ByteArray file(offset + static_cast<std::size_t>(stride * rows), padding);
    std::fill(file.begin(), file.begin() + offset, std::uint8_t{0});
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, static_cast<std::uint32_t>(file.size()));
    put32(file, 10, offset);
    put32(file, 14, infoSize);
    put32(file, 18, static_cast<std::uint32_t>(width));
    // A negative height is stored in two's complement, which readers take as a top-down file.
    put32(file, 22, static_cast<std::uint32_t>(height));
    put16(file, 26, 1);
    put16(file, 28, bitCount);
    put32(file, 30, compression);
    // The red, green and blue masks sit at 54 to 65. They are written only when the headers and
    // the gap reach 66 bytes, which happens for the 124-byte header and for a 40-byte header
    // followed by a 12-byte gap.
    if (compression == 3 && offset >= 66) {
      put32(file, 54, 0x00FF0000);
      put32(file, 58, 0x0000FF00);
      put32(file, 62, 0x000000FF);
    }
    // Other depths keep their filler bytes: they are refused before any pixel is read.
    for (std::int32_t y = 1; y <= rows && bitCount >= 24; ++y) {
      // A bottom-up file stores picture row y at file row rows - y, a top-down one at y - 1. With
      // 2 rows, picture row 1 is file row 1 in the first case and file row 0 in the second.
      const std::int64_t fileRow = height < 0 ? y - 1 : rows - y;
      for (std::int32_t x = 1; x <= width; ++x) {
        const auto at = static_cast<std::size_t>(offset + fileRow * stride + (x - 1) * (bitCount / 8));
        const Colour colour = sampleColour(x, y);
        file[at] = static_cast<std::uint8_t>(blueOf(colour));
        file[at + 1] = static_cast<std::uint8_t>(greenOf(colour));
        file[at + 2] = static_cast<std::uint8_t>(redOf(colour));
        if (bitCount == 32) file[at + 3] = fourth;
      }
    }
    return file;
  }
};

// The converted image must carry the sample picture at the same size and depth, behind a 58-byte
// prefix. Its pixel offset (byte 10) must be 58 and the byte at 14, where a BMP keeps its info
// header size, must be 44.
void expectSamplePicture(const ByteArray& image, std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
  const ImageInfo info = getImageInfo(image);
  ASSERT_EQ(info, (ImageInfo{width, height, 8 * bytesPerPixel, static_cast<std::int32_t>(image.size()), bytesPerPixel}));
  EXPECT_EQ(image.size(), 58 + static_cast<std::size_t>(rowStride(width, bytesPerPixel) * height));
  EXPECT_EQ(image[10], 58);
  EXPECT_EQ(image[14], 44);
  for (std::int32_t y = 1; y <= height; ++y) {
    for (std::int32_t x = 1; x <= width; ++x) ASSERT_EQ(getImagePixel(image, x, y), sampleColour(x, y)) << x << ',' << y;
  }
}

// Every shape that should load: both row orders, a colour table skipped by the offset, 32 bits,
// standard bit-field masks in a v5 header or right after a 40-byte one, and a v4 header.
TEST(BmpFile, StandardFilesAreConverted) {
  struct Case {
    const char* what;
    StandardBmp bmp;
  };
  const Case cases[] = {
      {"24-bit bottom-up", {}},
      {"24-bit top-down", {.height = -2}},
      {"24-bit 2 wide", {.width = 2, .height = 3}},
      {"24-bit with a colour table", {.width = 5, .height = 4, .gap = 1024}},
      {"32-bit", {.width = 4, .height = 3, .bitCount = 32}},
      {"32-bit top-down", {.width = 4, .height = -3, .bitCount = 32}},
      {"32-bit v5 header with bit fields", {.width = 2, .height = 2, .bitCount = 32, .infoSize = 124, .compression = 3}},
      {"32-bit bit fields after a 40-byte header", {.width = 2, .height = 2, .bitCount = 32, .compression = 3, .gap = 12}},
      {"24-bit v4 header", {.width = 7, .height = 1, .infoSize = 108}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const image_file::LoadedFile loaded = toSystemLayout(c.bmp.bytes());
    ASSERT_EQ(loaded.kind, FileKind::Converted) << loaded.error;
    // The expected picture has the absolute height, since the converted image is checked through
    // getImagePixel by picture row.
    const std::int32_t height = c.bmp.height < 0 ? -c.bmp.height : c.bmp.height;
    expectSamplePicture(loaded.bytes, c.bmp.width, height, c.bmp.bitCount / 8);
  }
}

// Width 5 at 3 bytes gives 15 pixel bytes per row, so 58 + 15 and 58 + 31 are the padding bytes of
// the two stored rows. They were 0xCC in the source, so zeros there show that the converter writes
// its own padding.
TEST(BmpFile, ConvertedRowPaddingIsZero) {
  const image_file::LoadedFile loaded = toSystemLayout(StandardBmp{.width = 5, .height = 2}.bytes());
  ASSERT_EQ(loaded.kind, FileKind::Converted);
  EXPECT_EQ(loaded.bytes[58 + 15], 0);
  EXPECT_EQ(loaded.bytes[58 + 31], 0);
}

// Nothing here is a standard BMP, so nothing is converted. An image already in the system layout
// is recognised as such, and the rest is plain other bytes, returned unchanged.
TEST(BmpFile, OtherFilesPassUnchanged) {
  const ByteArray system = test::imageOf(test::Picture(3, 3, 0x123456), 3);
  const ByteArray notBmp{'h', 'e', 'l', 'l', 'o'};
  ByteArray shortBm{'B', 'M', 1, 2, 3};
  ByteArray oddInfoSize = StandardBmp{}.bytes();
  // 41 is no info header size, so the file is treated as other bytes rather than refused.
  put32(oddInfoSize, 14, 41);
  for (const auto& [bytes, kind] : {std::pair{system, FileKind::SystemLayout}, {notBmp, FileKind::OtherBytes},
                                    {shortBm, FileKind::OtherBytes}, {oddInfoSize, FileKind::OtherBytes},
                                    {ByteArray{}, FileKind::OtherBytes}}) {
    const image_file::LoadedFile loaded = toSystemLayout(bytes);
    EXPECT_EQ(loaded.kind, kind);
    EXPECT_EQ(loaded.bytes, bytes);
    EXPECT_EQ(image_file::keptAsItIs(bytes), kind);
  }
  // nullopt marks a file that would need converting.
  EXPECT_EQ(image_file::keptAsItIs(StandardBmp{}.bytes()), std::nullopt);
}

// Regular files are mapped, not copied; anything else is read; the bytes are the same either way.
TEST(FileBytes, MapsRegularFilesAndReadsTheRest) {
  const std::string path = ::testing::TempDir() + "tamblin-file-bytes.bin";
  const ByteArray content = test::imageOf(test::Picture(7, 5, 0x123456), 3);
  cli::writeFile(path, content);
  {
    const cli::FileBytes file = cli::FileBytes::open(path);
    EXPECT_TRUE(file.mapped());
    EXPECT_TRUE(std::equal(file.view().begin(), file.view().end(), content.begin(), content.end()));
    // Moving a FileBytes keeps the same data pointer, so the bytes are not copied. The source is
    // left with an empty view.
    cli::FileBytes moved = cli::FileBytes::open(path);
    const ByteView before = moved.view();
    cli::FileBytes taken(std::move(moved));
    EXPECT_EQ(taken.view().data(), before.data());
    EXPECT_TRUE(moved.view().empty());
    // The loader hands back the mapping itself when no conversion is needed.
    const cli::FileBytes loaded = tool::loadImageFile(path, false);
    EXPECT_TRUE(loaded.mapped()) << "a file in the system's layout is used as it is";
  }
  // An empty file is read, not mapped, and gives an empty view.
  cli::writeFile(path, {});
  EXPECT_FALSE(cli::FileBytes::open(path).mapped());
  EXPECT_TRUE(cli::FileBytes::open(path).view().empty());
  // With the file gone, open throws a UsageError whose message names the file.
  std::remove(path.c_str());
  try {
    cli::FileBytes::open(path);
    FAIL() << "a missing file was opened";
  } catch (const cli::UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("tamblin-file-bytes.bin"), std::string::npos) << error.what();
  }
  // Bytes given to the constructor are owned by the FileBytes, never mapped.
  const cli::FileBytes owned(ByteArray{1, 2, 3});
  EXPECT_FALSE(owned.mapped());
  EXPECT_EQ(owned.size(), 3u);
}

#if defined(__linux__)
// What the process holds, as the kernel lists it: open descriptors, and mappings of path.
std::size_t openDescriptors() {
  std::size_t count = 0;
  // The directory iterator's own descriptor is listed too. Each count includes it, so the counts
  // still compare.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}
std::size_t mappingsOf(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::size_t count = 0;
  for (std::string line; std::getline(maps, line);) count += line.find(path) != std::string::npos ? 1 : 0;
  return count;
}

// The file's descriptor is closed once it is mapped, and the mapping goes with its last owner,
// a move-assignment's target included.
TEST(FileBytes, LeavesNoDescriptorOrMappingBehind) {
  // Absolute, because /proc/self/maps lists mappings by absolute path.
  const std::string path = std::filesystem::absolute(::testing::TempDir() + "tamblin-file-bytes-owners.bin").string();
  cli::writeFile(path, test::imageOf(test::Picture(7, 5, 0x654321), 3));
  // The count before any FileBytes exists. Each later count must equal it.
  const std::size_t descriptors = openDescriptors();
  {
    cli::FileBytes file = cli::FileBytes::open(path);
    ASSERT_TRUE(file.mapped());
    EXPECT_EQ(mappingsOf(path), 1u);
    // The mapping stays while the descriptor that made it is already closed.
    EXPECT_EQ(openDescriptors(), descriptors);
    cli::FileBytes taken(std::move(file));
    EXPECT_EQ(mappingsOf(path), 1u);
    // Assigning an owned buffer over a mapped FileBytes must unmap the file.
    taken = cli::FileBytes(ByteArray{1, 2});
    EXPECT_EQ(mappingsOf(path), 0u);
    taken = cli::FileBytes::open(path);
    EXPECT_EQ(mappingsOf(path), 1u);
  }
  EXPECT_EQ(mappingsOf(path), 0u);
  EXPECT_EQ(openDescriptors(), descriptors);
  std::remove(path.c_str());
}
#endif

// Each case must come back as Unsupported with a non-empty error on one line.
TEST(BmpFile, UnsupportedOrHostileFilesAreRefused) {
  struct Case {
    const char* what;
    ByteArray bytes;
  };
  StandardBmp base;
  ByteArray truncated = base.bytes();
  // One byte short of the last row.
  truncated.pop_back();
  ByteArray offsetInHeader = base.bytes();
  // Offset 20 lies inside the 54 bytes of headers.
  put32(offsetInHeader, 10, 20);
  ByteArray hugeOffset = base.bytes();
  // An offset far past the end of a file of a few dozen bytes.
  put32(hugeOffset, 10, 0xFFFFFFF0u);
  ByteArray oddMasks = StandardBmp{.bitCount = 32, .infoSize = 124, .compression = 3}.bytes();
  // The red mask no longer holds the standard value, so the masks are not the layout the converter
  // handles.
  put32(oddMasks, 54, 0x000000FF);
  ByteArray minHeight = base.bytes();
  // INT32_MIN has no positive int32, so it cannot be taken as a top-down height.
  put32(minHeight, 22, 0x80000000u);
  ByteArray hugeClaim = base.bytes();
  // A 65535 x 65535 size claimed by a file that holds only a 3 x 2 picture.
  put32(hugeClaim, 18, 65535);
  put32(hugeClaim, 22, 65535);
  // Twelve is the size of the OS/2 core header, which is not supported.
  ByteArray os2(30, 0);
  os2[0] = 'B', os2[1] = 'M', os2[14] = 12;
  ByteArray cutHeader = base.bytes();
  // Cut inside the 40-byte info header, which runs from 14 to 54.
  cutHeader.resize(40);
  const Case cases[] = {
      {"8 bits", StandardBmp{.bitCount = 8}.bytes()},
      {"16 bits", StandardBmp{.bitCount = 16}.bytes()},
      {"RLE", StandardBmp{.compression = 1}.bytes()},
      {"bit fields at 24 bits", StandardBmp{.compression = 3, .gap = 12}.bytes()},
      {"other colour masks", oddMasks},
      {"width 0", StandardBmp{.width = 0}.bytes()},
      {"width 65536", StandardBmp{.width = 65536, .height = 1}.bytes()},
      {"height 0", StandardBmp{.height = 0}.bytes()},
      {"height INT32_MIN", minHeight},
      {"65535 x 65535 claimed", hugeClaim},
      {"pixel data cut short", truncated},
      {"pixel offset inside the header", offsetInHeader},
      {"pixel offset past the end", hugeOffset},
      {"OS/2 header", os2},
      {"header cut short", cutHeader},
  };
  for (const Case& c : cases) {
    const image_file::LoadedFile loaded = toSystemLayout(c.bytes);
    EXPECT_EQ(loaded.kind, FileKind::Unsupported) << c.what;
    EXPECT_FALSE(loaded.error.empty()) << c.what;
    EXPECT_EQ(loaded.error.find('\n'), std::string::npos) << c.what;
  }
}

TEST(Cli, Numbers) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Decimal must fit an int32, while hex may use all 32 bits, read as the int32 with those bits
  // (0xFFFFFFFF is -1). A leading minus works for both, and leading zeros stay decimal (007 is 7).
  const Case good[] = {
      {"0", 0}, {"17", 17}, {"-1", -1}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"0x10", 16}, {"0XfF", 255}, {"0xFF000000", static_cast<std::int32_t>(0xFF000000u)},
      {"0xFFFFFFFF", -1}, {"-0x10", -16}, {"-0x80000000", INT32_MIN}, {"007", 7},
  };
  for (const Case& c : good) EXPECT_EQ(cli::parseNumber(c.text, "N"), c.value) << c.text;
  // Refused: no digits, a plus sign, spaces, fractions, stray letters, and any value beyond those
  // ranges.
  for (const char* bad : {"", "-", "0x", "-0x", "12a", "1.5", "+1", " 1", "1 ", "0x1G", "2147483648", "-2147483649",
                          "0x100000000", "-0x80000001", "99999999999999999999999"}) {
    EXPECT_THROW(cli::parseNumber(bad, "N"), cli::UsageError) << '"' << bad << '"';
  }
  EXPECT_EQ(cli::parsePoint("3,4", "P"), (ImagePoint{3, 4}));
  EXPECT_EQ(cli::parsePoint("-1,0x10", "P"), (ImagePoint{-1, 16}));
  // A point is exactly two numbers around one comma.
  for (const char* bad : {"3", "3,", ",4", "3;4", "3,4,5"}) EXPECT_THROW(cli::parsePoint(bad, "P"), cli::UsageError) << bad;
  // The message names both the option and the text it could not read.
  try {
    cli::parseNumber("12x", "--tolerance");
    FAIL();
  } catch (const cli::UsageError& error) {
    EXPECT_NE(std::string(error.what()).find("--tolerance"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("12x"), std::string::npos);
  }
}

TEST(Cli, ColoursTakeAny32BitValue) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  // Unlike parseNumber, decimal reaches 4294967295. Negative values give the same 32 bits, so -1
  // and 4294967295 are both 0xFFFFFFFF.
  const Case good[] = {
      {"0", 0},
      {"255", 0xFFu},
      {"2147483647", 0x7FFFFFFFu},
      {"2147483648", 0x80000000u},
      {"4278190080", 0xFF000000u},
      {"4281558681", 0xFF336699u},
      {"4294967295", 0xFFFFFFFFu},
      {"-1", 0xFFFFFFFFu},
      {"-2147483648", 0x80000000u},
      {"0xFF336699", 0xFF336699u},
      {"0xffffffff", 0xFFFFFFFFu},
      {"-0x80000000", 0x80000000u},
  };
  for (const Case& c : good) EXPECT_EQ(static_cast<std::uint32_t>(cli::parseColour(c.text, "C")), c.value) << c.text;
  for (const char* bad : {"", "-", "0x", "red", "4294967296", "-2147483649", "0x100000000", "-0x80000001", "+1",
                          "99999999999999999999999"}) {
    EXPECT_THROW(cli::parseColour(bad, "C"), cli::UsageError) << '"' << bad << '"';
  }
}

TEST(Cli, Arguments) {
  // One value option given as a separate word and one given after "="; "-1" counts as positional,
  // and everything after "--" does too.
  std::array<std::string, 9> texts{"big.bmp", "--tolerance", "5", "-1", "--all", "--start=3,4", "--", "--raw", "x"};
  std::array<char*, 9> args{};
  // args mimics argv: pointers into the strings of texts.
  for (std::size_t i = 0; i < texts.size(); ++i) args[i] = texts[i].data();
  const cli::Arguments arguments(args, {"--tolerance", "--start"}, {"--all", "--raw"});
  EXPECT_EQ(arguments.positional(), (std::vector<std::string_view>{"big.bmp", "-1", "--raw", "x"}));
  EXPECT_EQ(arguments.number("--tolerance", 0), 5);
  EXPECT_EQ(arguments.point("--start", {}), (ImagePoint{3, 4}));
  EXPECT_TRUE(arguments.flag("--all"));
  EXPECT_FALSE(arguments.flag("--raw"));  // after "--" it is a file name
  EXPECT_EQ(arguments.number("--other", 9), 9);
  // Four positionals pass the bounds (4, 4) and fail the bounds (1, 3).
  EXPECT_NO_THROW(arguments.expectPositional(4, 4, "x"));
  EXPECT_THROW(arguments.expectPositional(1, 3, "x"), cli::UsageError);

  // Refused: a value option with no value after it, an unknown option, a flag given "=1", and an
  // unknown option with a value after a positional.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--tolerance"}, {"--bogus"}, {"--all=1"}, {"-x", "--nope=3"}}) {
    std::vector<char*> pointers;
    for (std::string& text : bad) pointers.push_back(text.data());
    EXPECT_THROW(cli::Arguments(pointers, {"--tolerance"}, {"--all"}), cli::UsageError) << bad[0];
  }
}

}  // namespace
}  // namespace tamblin
