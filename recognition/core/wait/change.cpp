/*
 * Compares two bitmap pictures under a ChangeRule, and keeps the picture each watch compares
 * against. picturesDiffer parses both arrays and counts any mismatch of size or layout as a
 * difference. Rows missing from either array count as differing pixels; the rest are checked pixel
 * by pixel until the count passes the allowed number. ChangeWatch holds its first picture,
 * SettleWatch the last one that differed.
 */
#include "recognition/core/wait/change.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "recognition/core/bitmap_image.hpp"

namespace tamblin::wait {

const char* changeRuleProblem(const ChangeRule& rule) {
  // Written as a negation so that a NaN share, which fails every comparison, is refused too.
  if (!(rule.share >= 0 && rule.share < 1)) return "the share of pixels must be at least 0 and below 1";
  return nullptr;
}

namespace {

bool pixelDiffers(const std::uint8_t* a, const std::uint8_t* b, std::int32_t tolerance) {
  for (int k = 0; k < 3; ++k) {
    if (std::abs(int{a[k]} - int{b[k]}) > tolerance) return true;
  }
  return false;
}

}  // namespace

bool picturesDiffer(ByteView before, ByteView after, const ChangeRule& rule) {
  const std::optional<ImageFigures> a = imageFigures(before);
  const std::optional<ImageFigures> b = imageFigures(after);
  if (!a || !b || a->width != b->width || a->height != b->height || a->bytesPerPixel != b->bytesPerPixel) return true;
  // Short arrays: only the rows both hold whole are compared, and a row one of them lacks differs.
  const std::int64_t rowBytes = a->width * a->bytesPerPixel;
  const auto rowsHeld = [&](const ImageFigures& f) {
    const auto length = static_cast<std::int64_t>(f.pixels.size());
    // Rows that fit in the array: with rowBytes 300, stride 304 and 1208 bytes, (1208 - 300) / 304
    // + 1 gives 3, capped at the height.
    return length < rowBytes ? 0 : std::min(f.height, (length - rowBytes) / f.stride + 1);
  };
  const std::int64_t rows = std::min(rowsHeld(*a), rowsHeld(*b));
  const std::int64_t total = a->width * a->height;
  // Share 0.01 of 1000 pixels allows 10 differing pixels; share 0 allows none.
  const auto allowed = static_cast<std::int64_t>(std::floor(rule.share * static_cast<double>(total)));
  std::int64_t differing = (a->height - rows) * a->width;
  if (differing > allowed) return true;
  // No colour byte can be more than 255 away, so only missing rows could differ.
  if (rule.tolerance >= 255) return false;
  const std::int32_t tolerance = rule.tolerance > 0 ? rule.tolerance : 0;
  const std::int64_t B = a->bytesPerPixel;
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::uint8_t* p = a->pixels.data() + row * a->stride;
    const std::uint8_t* q = b->pixels.data() + row * b->stride;
    // A screen that waits mostly stands still: whole rows compare at memcmp's pace.
    if (std::memcmp(p, q, static_cast<std::size_t>(rowBytes)) == 0) continue;
    for (std::int64_t x = 0; x < a->width; ++x) {
      if (pixelDiffers(p + x * B, q + x * B, tolerance) && ++differing > allowed) return true;
    }
  }
  return false;
}

bool ChangeWatch::changed(ByteView picture) {
  if (!seen_) {
    first_.assign(picture.begin(), picture.end());
    seen_ = true;
    return false;
  }
  return picturesDiffer(first_, picture, rule_);
}

bool SettleWatch::settled(ByteView picture, Millis at) {
  if (!seen_ || picturesDiffer(kept_, picture, rule_)) {
    kept_.assign(picture.begin(), picture.end());
    seen_ = true;
    quietSince_ = at;
  }
  // The quiet time runs from the last kept picture, so the first picture answers true only when
  // settle_ is 0 or less.
  return at - quietSince_ >= settle_;
}

}  // namespace tamblin::wait
