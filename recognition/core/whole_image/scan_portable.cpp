// The whole-image scan on plain integers: the kernel of CPUs without vector kernels, and the
// verifier every kernel falls back on where its vectors would reach past the array.
#include <cstdlib>

#include "recognition/core/whole_image/whole_plan.hpp"

namespace tamblin::whole {

namespace {

bool within(std::uint8_t a, std::uint8_t b, std::int32_t tolerance) {
  return std::abs(int{a} - int{b}) <= tolerance;
}

// One stored row r of the small image against the big bytes from offset on, pixel by pixel from the
// small image itself, every big pixel checked to be in the array.
bool rowMatchesByPixel(const Plan& p, std::int64_t r, std::int64_t offset) {
  const std::uint8_t* smallRow = p.small + r * p.s;
  for (std::int64_t x = 0; x < p.w; ++x) {
    const std::uint8_t* sp = smallRow + x * p.b;
    if (p.hasTransparent && sp[0] == p.transparent[0] && sp[1] == p.transparent[1] && sp[2] == p.transparent[2]) {
      continue;
    }
    const std::int64_t at = offset + x * p.B;
    if (at + p.B > p.bigSize) return false;
    const std::uint8_t* bp = p.big + at;
    if (!within(bp[0], sp[0], p.tolerance) || !within(bp[1], sp[1], p.tolerance) ||
        !within(bp[2], sp[2], p.tolerance)) {
      return false;
    }
  }
  return true;
}

// The same from the prepared pattern, when the row's bytes are all in the array.
bool rowMatchesByPattern(const Plan& p, std::int64_t r, std::int64_t offset) {
  const std::uint8_t* a = p.big + offset;
  const std::uint8_t* pattern = p.pattern.data() + r * p.pitch;
  const std::uint8_t* care = p.care.data() + r * p.pitch;
  if (p.tolerance == 0) {
    for (std::int64_t j = 0; j < p.rowBytes; ++j) {
      if ((a[j] ^ pattern[j]) & care[j]) return false;
    }
    return true;
  }
  for (std::int64_t j = 0; j < p.rowBytes; ++j) {
    if (care[j] && !within(a[j], pattern[j], p.tolerance)) return false;
  }
  return true;
}

}  // namespace

bool passesProbe(const Plan& p, const Probe& probe, std::int64_t candidateOffset) {
  const std::int64_t at = candidateOffset + probe.offset;
  if (at + p.B > p.bigSize) return false;
  const std::uint8_t* bp = p.big + at;
  return within(bp[0], probe.colour[0], p.tolerance) && within(bp[1], probe.colour[1], p.tolerance) &&
         within(bp[2], probe.colour[2], p.tolerance);
}

bool passesAll(const Plan& p, std::int64_t candidateOffset) {
  for (int k = 0; k < p.prefilterCount; ++k) {
    const ByteProbe& probe = p.prefilter[k];
    const std::int64_t at = candidateOffset + probe.offset;
    if (at >= p.bigSize || static_cast<std::uint8_t>(p.big[at] - probe.low) > probe.width) return false;
  }
  for (int k = 0; k < p.probeCount; ++k) {
    if (!passesProbe(p, p.probes[k], candidateOffset)) return false;
  }
  return true;
}

bool matchesAt(const Plan& p, std::int64_t rb, std::int64_t cx) {
  const std::int64_t base = rb * p.S + cx * p.B;
  for (const std::int32_t r : p.rows) {
    const std::int64_t offset = base + r * p.S;
    const bool whole = !p.pattern.empty() && offset + p.rowBytes <= p.bigSize;
    if (!(whole ? rowMatchesByPattern(p, r, offset) : rowMatchesByPixel(p, r, offset))) return false;
  }
  return true;
}

ScanResult scanPortable(const Plan& p, Cell from, int, Cell& found) {
  for (std::int64_t rb = from.rb; rb <= p.lastRb; ++rb) {
    for (std::int64_t cx = rb == from.rb ? from.cx : 0; cx <= p.lastCx; ++cx) {
      if (passesAll(p, rb * p.S + cx * p.B) && matchesAt(p, rb, cx)) {
        found = {rb, cx};
        return ScanResult::Found;
      }
    }
  }
  return ScanResult::None;
}

}  // namespace tamblin::whole
