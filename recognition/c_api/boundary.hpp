#pragma once
// What every function of the C interface does at the boundary, and nothing else: byte arrays and
// answer pointers checked for NULL, answers written out, buffers handed over, no exception let out.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "recognition/core/types.hpp"

namespace tamblin::c_api {

// The view of (data, size); nullopt for NULL with a non-zero size. (NULL, 0) is an empty array.
inline std::optional<ByteView> viewOf(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) {
    if (size != 0) return std::nullopt;
    return ByteView();
  }
  return ByteView(data, size);
}


// A capture handed to the caller: a copy in memory that tamblin_free releases, its length in
// *size. NULL and 0 for an empty array, or when the copy cannot be made.
std::uint8_t* handOver(const ByteArray& bytes, std::size_t* size);

// body(), or failure when it throws: nothing crosses the C boundary.
template <typename Result, typename Body>
Result guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}
template <typename Body>
void guarded(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// A search's answer: search()'s point to *x, *y and 1 when found; (-1, -1) and 0 when not, when it
// throws, or when an answer pointer is NULL (then to whichever one is there).
template <typename Search>
std::int32_t searchAnswer(std::int32_t* x, std::int32_t* y, Search search) noexcept {
  const ImagePoint point = x != nullptr && y != nullptr ? guarded(kNotFound, search) : kNotFound;
  if (x != nullptr) *x = point.x;
  if (y != nullptr) *y = point.y;
  return point == kNotFound ? 0 : 1;
}

}  // namespace tamblin::c_api
