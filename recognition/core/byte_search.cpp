/*
 * Byte-sequence searches at three levels: plain reference scans, ByteScan driving a kernel table,
 * and wrappers that pick the active kernel or a named one. ByteScan plans on its first next call.
 * It writes each needle byte's tolerance range, tries the first 256 candidates with end probes
 * only, then plans full probes. Later calls reuse that job with only the start offset moved. The
 * 1-based 32-bit searches turn start into a 0-based offset, run the 64-bit search, and turn the
 * result back.
 */
#include "recognition/core/byte_search.hpp"

#include <algorithm>
#include <limits>

#include "recognition/core/byte_range.hpp"
#include "recognition/core/byte_scan.hpp"
#include "recognition/core/kernels/probe_plan.hpp"

namespace tamblin {

// ---------------------------------------------------------------------------------------------
// The references

std::int32_t findBytesTolerantReference(ByteView haystack, ByteView needle, std::int32_t start,
                                        std::int32_t tolerance) {
  if (start < 1) start = 1;
  // Example: start 5 searches from offset 4, and a match at offset 4 is reported as 5. An offset
  // of INT32_MAX or more is refused, because adding 1 would not fit.
  const std::int64_t offset = findBytesTolerantFromReference(haystack, needle, std::int64_t{start} - 1, tolerance);
  if (offset < 0 || offset >= std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(offset + 1);
}

std::int64_t findBytesTolerantFromReference(ByteView haystack, ByteView needle, std::int64_t from,
                                            std::int32_t tolerance) {
  const auto n = static_cast<std::int64_t>(needle.size());
  const auto h = static_cast<std::int64_t>(haystack.size());
  if (from < 0) from = 0;
  // Every candidate restarts at the needle's first byte and gives up at its first mismatch.
  for (std::int64_t p = from; p <= h - n; ++p) {
    for (std::int64_t k = 0; k < n; ++k) {
      if (!withinTolerance(haystack[static_cast<std::size_t>(p + k)], needle[static_cast<std::size_t>(k)], tolerance)) break;
      if (k == n - 1) return p;
    }
  }
  return -1;
}

std::int64_t findBytesExactReference(ByteView haystack, ByteView needle, std::int64_t from) {
  const auto n = static_cast<std::int64_t>(needle.size());
  const auto h = static_cast<std::int64_t>(haystack.size());
  if (n == 0) return -1;
  if (from < 0) from = 0;
  for (std::int64_t p = from; p <= h - n; ++p) {
    std::int64_t k = 0;
    while (k < n && haystack[static_cast<std::size_t>(p + k)] == needle[static_cast<std::size_t>(k)]) ++k;
    if (k == n) return p;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// The dispatch

ByteScan::ByteScan(const kernels::KernelTable& table, ByteView haystack, ByteView needle, std::int32_t tolerance)
    : table_(table), haystack_(haystack), needle_(needle), tolerance_(tolerance) {}

std::int64_t ByteScan::next(std::int64_t from) {
  const auto n = static_cast<std::int64_t>(needle_.size());
  const auto h = static_cast<std::int64_t>(haystack_.size());
  // These early returns give the same results as the reference on an empty needle and a negative
  // tolerance.
  if (n == 0 || tolerance_ < 0) return -1;
  if (from < 0) from = 0;
  if (n > h || from > h - n) return -1;
  // Every candidate matches, so the answer is the first one, with no planning.
  if (tolerance_ >= 255) return from;  // every byte is within 255 of every other
  auto toOffset = [](std::size_t offset) {
    return offset == kernels::kNoMatch ? std::int64_t{-1} : static_cast<std::int64_t>(offset);
  };
  if (!planned_) {
    // Each needle byte's range, in this object or (for a long needle) allocated once.
    const auto length = static_cast<std::size_t>(n);
    std::uint8_t* ranges = inlineRanges_;
    // The ranges hold all lows first, then all spans, in one buffer of 2 x length bytes. job_
    // points into it, which is why ByteScan cannot be copied.
    if (length > kInline) {
      ranges_.resize(2 * length);
      ranges = ranges_.data();
    }
    const auto t = static_cast<std::uint8_t>(tolerance_);  // 0 to 254 here
    const std::uint8_t* needle = needle_.data();
    for (std::size_t k = 0; k < length; ++k) {
      const ByteRange range = toleranceRange(needle[k], t);
      ranges[k] = range.low;
      ranges[length + k] = range.span;
    }
    job_.hay = haystack_.data();
    job_.hayLength = haystack_.size();
    job_.low = ranges;
    job_.span = ranges + length;
    job_.needleLength = length;
    // The exact flag lets a kernel compare bytes directly when the tolerance is 0.
    job_.exact = tolerance_ == 0;
    job_.from = static_cast<std::size_t>(from);
    // A match in the first few candidates is found before the probes are planned, which costs
    // about as much as comparing a few hundred candidates in full.
    constexpr std::int64_t kNear = 256;
    kernels::setEndProbes(job_.probes, length);
    const std::size_t near = table_.findBytesNear(job_, kNear);
    if (near != kernels::kNoMatch) return toOffset(near);
    // After the 256 near candidates, none remain when from + 256 passes the last candidate h - n.
    if (from > h - n - kNear) return -1;
    from += kNear;
    job_.from = static_cast<std::size_t>(from);
    job_.probes = kernels::planProbes(job_, table_.passMask);
    // Later calls skip straight to the full search with these probes.
    planned_ = true;
  }
  job_.from = static_cast<std::size_t>(from);
  return toOffset(table_.findBytes(job_));
}

std::int64_t findBytesTolerantFromWith(kernels::Kernel kernel, ByteView haystack, ByteView needle, std::int64_t from,
                                       std::int32_t tolerance) {
  const kernels::KernelTable* table = kernels::kernelTable(kernel);
  // No table means Scalar or a kernel this CPU cannot run, so the reference answers.
  if (!table) return findBytesTolerantFromReference(haystack, needle, from, tolerance);
  return ByteScan(*table, haystack, needle, tolerance).next(from);
}

std::int32_t findBytesTolerantWith(kernels::Kernel kernel, ByteView haystack, ByteView needle, std::int32_t start,
                                   std::int32_t tolerance) {
  // Checked before the 1-based conversion so that the reference does its own conversion.
  if (!kernels::kernelTable(kernel)) return findBytesTolerantReference(haystack, needle, start, tolerance);
  if (start < 1) start = 1;
  const std::int64_t offset = findBytesTolerantFromWith(kernel, haystack, needle, std::int64_t{start} - 1, tolerance);
  if (offset < 0 || offset >= std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(offset + 1);
}

std::int64_t findBytesExactWith(kernels::Kernel kernel, ByteView haystack, ByteView needle, std::int64_t from) {
  const kernels::KernelTable* table = kernels::kernelTable(kernel);
  if (!table) return findBytesExactReference(haystack, needle, from);
  // Tolerance 0 sets the job's exact flag, and an empty needle gives -1 as in the reference.
  return ByteScan(*table, haystack, needle, 0).next(from);
}

std::int32_t findBytesTolerant(ByteView haystack, ByteView needle, std::int32_t start, std::int32_t tolerance) {
  // activeKernel is asked on every call, so each search uses whatever kernel it names at that
  // moment.
  return findBytesTolerantWith(kernels::activeKernel(), haystack, needle, start, tolerance);
}

std::int64_t findBytesTolerantFrom(ByteView haystack, ByteView needle, std::int64_t from, std::int32_t tolerance) {
  return findBytesTolerantFromWith(kernels::activeKernel(), haystack, needle, from, tolerance);
}

std::int64_t findBytesExact(ByteView haystack, ByteView needle, std::int64_t from) {
  return findBytesExactWith(kernels::activeKernel(), haystack, needle, from);
}

}  // namespace tamblin
