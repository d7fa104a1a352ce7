#pragma once
// The dispatch of the byte searches: a search set up once for a kernel table (the needle's byte
// ranges, then its probes) and resumed at later offsets, so that the image search passes over hits
// in row padding without planning again. Used by byte_search.cpp and image_search.cpp.
#include <cstdint>
#include <vector>

#include "recognition/core/kernels/kernel_table.hpp"
#include "recognition/core/types.hpp"

namespace tamblin {

class ByteScan {
 public:
  // A negative tolerance finds nothing; 0 is an exact search.
  ByteScan(const kernels::KernelTable& table, ByteView haystack, ByteView needle, std::int32_t tolerance);
  ByteScan(const ByteScan&) = delete;
  ByteScan& operator=(const ByteScan&) = delete;

  // First offset at or after from (negative counts as 0) where the needle matches, or -1.
  std::int64_t next(std::int64_t from);

 private:
  static constexpr std::size_t kInline = 256;  // needles up to this long need no allocation

  const kernels::KernelTable& table_;
  ByteView haystack_, needle_;
  std::int32_t tolerance_;
  bool planned_ = false;
  kernels::ByteSearchJob job_;
  std::uint8_t inlineRanges_[2 * kInline];
  std::vector<std::uint8_t> ranges_;
};

}  // namespace tamblin
