// owners::File: the stream is closed once, by whichever owner holds it last, and a close that
// writes what is buffered can be asked for and checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "owners/file.hpp"

namespace {

using tamblin::owners::File;

std::string temporaryPath(const char* name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "tamblin_" + test->name() + "_" + name;
}

std::string contents(const std::string& path) {
  File file(path.c_str(), "rb");
  if (!file) return "<missing>";
  std::string text;
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  return text;
}

TEST(FileOwner, ClosesOnDestructionSoThatBufferedBytesReachTheFile) {
  const std::string path = temporaryPath("written");
  {
    File file(path.c_str(), "wb");
    ASSERT_TRUE(file);
    // A few bytes stay in the stream's buffer until it is closed.
    ASSERT_GE(std::fputs("held", file.get()), 0);
  }
  EXPECT_EQ(contents(path), "held");
  std::remove(path.c_str());
}

TEST(FileOwner, MovesHandTheStreamOnAndCloseReportsItsResult) {
  const std::string path = temporaryPath("moved");
  File first(path.c_str(), "wb");
  ASSERT_TRUE(first);
  std::FILE* const stream = first.get();
  File second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), stream);
  File third;
  third = std::move(second);
  EXPECT_FALSE(second);
  ASSERT_EQ(third.get(), stream);
  ASSERT_GE(std::fputs("moved", third.get()), 0);
  EXPECT_TRUE(third.close());
  EXPECT_FALSE(third);
  EXPECT_TRUE(third.close()) << "closing nothing succeeds";
  EXPECT_TRUE(first.close());
  EXPECT_EQ(contents(path), "moved");

  // Moving onto an owner closes what it held.
  const std::string other = temporaryPath("replaced");
  File target(other.c_str(), "wb");
  ASSERT_TRUE(target);
  ASSERT_GE(std::fputs("replaced", target.get()), 0);
  target = File(path.c_str(), "rb");
  EXPECT_EQ(contents(other), "replaced");
  EXPECT_TRUE(target.close());
  std::remove(path.c_str());
  std::remove(other.c_str());
}

TEST(FileOwner, AFileThatCannotBeOpenedOwnsNothing) {
  File missing((temporaryPath("no-such-folder") + "/file").c_str(), "rb");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.get(), nullptr);
  EXPECT_TRUE(missing.close());
}

}  // namespace
