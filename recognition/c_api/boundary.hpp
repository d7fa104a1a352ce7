#pragma once
// What every function of the C interface does at the boundary, and nothing else: byte arrays and
// answer pointers checked for NULL, answers written out, buffers handed over, no exception let out.
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include <tamblin/recognition.h>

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

// ---------------------------------------------------------------------------------------------
// The extensions tell a failure from a miss: the reason is kept per thread for
// tamblin_last_error_code / tamblin_last_error.

// A failure an extension reports, thrown inside its body.
struct Failure {
  std::int32_t code;
  std::string message;
};

void clearLastError() noexcept;
void setLastError(std::int32_t code, const char* message) noexcept;
std::int32_t lastErrorCode() noexcept;
const char* lastErrorMessage() noexcept;

// body()'s result, or failure after the reason is kept (a Failure's, or out of memory).
template <typename Result, typename Body>
Result reporting(Result failure, Body body) noexcept {
  clearLastError();
  try {
    return body();
  } catch (const Failure& f) {
    setLastError(f.code, f.message.c_str());
  } catch (const std::bad_alloc&) {
    setLastError(TAMBLIN_ERROR_MEMORY, "out of memory");
  } catch (...) {
    setLastError(TAMBLIN_ERROR_MEMORY, "out of memory or another failure inside the library");
  }
  return failure;
}

// The view of (data, size), or a Failure naming the argument.
ByteView viewOrFail(const std::uint8_t* data, std::size_t size, const char* name);
// A pointer the caller must give, or a Failure naming it.
template <typename T>
T& required(T* pointer, const char* name) {
  if (pointer == nullptr) throw Failure{TAMBLIN_ERROR_ARGUMENT, std::string(name) + " is NULL"};
  return *pointer;
}

// An extension search's answer: found (1) with search()'s point in *x, *y; not found (0) or failed
// (-1) with (-1, -1) in whichever of them is there.
template <typename Search>
std::int32_t extensionAnswer(std::int32_t* x, std::int32_t* y, Search search) noexcept {
  const ImagePoint point = reporting(kNotFound, [&] {
    required(x, "the answer's x pointer");
    required(y, "the answer's y pointer");
    return search();
  });
  const std::int32_t status = point != kNotFound ? 1 : (lastErrorCode() != 0 ? -1 : 0);
  if (x != nullptr) *x = point.x;
  if (y != nullptr) *y = point.y;
  return status;
}

}  // namespace tamblin::c_api
