// owners::Descriptor: a descriptor is closed once, by whichever owner holds it last; a failed
// open owns nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "owners/descriptor.hpp"

namespace {

using tamblin::owners::Descriptor;

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

TEST(DescriptorOwner, ClosedOnceByWhicheverOwnerHoldsItLast) {
  const int made = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(made, 0);
  {
    Descriptor first(made);
    Descriptor second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), made);
    Descriptor third;
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.get(), made);
    first.reset();
    second.reset();
    EXPECT_TRUE(isOpen(made)) << "a moved-from owner closed the descriptor";
  }
  EXPECT_FALSE(isOpen(made)) << "the descriptor outlived its last owner";

  // A move onto an owner closes what it held; reset() closes now.
  const int replaced = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(replaced, 0);
  ASSERT_GE(kept, 0);
  Descriptor target(replaced);
  target = Descriptor(kept);
  EXPECT_FALSE(isOpen(replaced));
  EXPECT_TRUE(isOpen(kept));
  target.reset();
  EXPECT_FALSE(isOpen(kept));
  EXPECT_FALSE(target);
}

TEST(DescriptorOwner, AFailedOpenOwnsNothing) {
  Descriptor missing(::open("/no-such-folder-tamblin/file", O_RDONLY | O_CLOEXEC));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.get(), -1);
  missing.reset();
  EXPECT_FALSE(missing);
}

}  // namespace
