#pragma once
// Whether a region changed: between its first picture and a later one (waiting for a change), and
// from tick to tick (waiting for it to settle). Pictures are bitmap images in the class's layout;
// only the three colour bytes of each pixel count, never a fourth byte or row padding.
#include <cstdint>

#include "recognition/core/types.hpp"
#include "recognition/core/wait/wait_loop.hpp"

namespace tamblin::wait {

// Two pictures differ when more than `share` of their pixels differ (0: any one pixel), a pixel
// differing when one of its colour bytes is more than `tolerance` away from the other picture's.
// Pictures of different sizes, or arrays that hold no picture, always differ.
struct ChangeRule {
  std::int32_t tolerance = 0;
  double share = 0;
};

// What the doors check before they wait; the reason in one line, or nullptr when the rule is fine.
const char* changeRuleProblem(const ChangeRule& rule);

bool picturesDiffer(ByteView before, ByteView after, const ChangeRule& rule);

// The region against its first picture.
class ChangeWatch {
 public:
  explicit ChangeWatch(const ChangeRule& rule) : rule_(rule) {}
  // Whether `picture` differs from the first one this watch was given. The first is kept (a copy,
  // made once) and answers false.
  bool changed(ByteView picture);

 private:
  ChangeRule rule_;
  bool seen_ = false;
  ByteArray first_;
};

// The region from tick to tick: settled once it has not changed for `settle` ms. Each picture is
// held against the one kept at the last change, so that a slow drift, each step within the rule,
// still counts once it adds up.
class SettleWatch {
 public:
  SettleWatch(const ChangeRule& rule, Millis settle) : rule_(rule), settle_(settle) {}
  // The picture of a tick that began at `at`. The first one starts the quiet time; a picture that
  // differs from the kept one starts it again (and is kept: a copy into the same memory).
  bool settled(ByteView picture, Millis at);
  // When settled() may first answer true if nothing changes until then.
  Millis due() const { return quietSince_ + settle_; }

 private:
  ChangeRule rule_;
  Millis settle_;
  bool seen_ = false;
  Millis quietSince_ = 0;
  ByteArray kept_;
};

}  // namespace tamblin::wait
