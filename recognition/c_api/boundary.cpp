#include "recognition/c_api/boundary.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tamblin::c_api {

std::uint8_t* handOver(const ByteArray& bytes, std::size_t* size) {
  *size = 0;
  if (bytes.empty()) return nullptr;
  // malloc, so that tamblin_free can be free whatever C++ runtime the caller has.
  auto* copy = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, bytes.data(), bytes.size());
  *size = bytes.size();
  return copy;
}

namespace {

// Plain arrays: nothing to destroy when a thread ends, whichever runtime runs the DLL.
thread_local std::int32_t errorCode = 0;
thread_local char errorMessage[256] = "";

}  // namespace

void clearLastError() noexcept {
  errorCode = 0;
  errorMessage[0] = '\0';
}

void setLastError(std::int32_t code, const char* message) noexcept {
  errorCode = code;
  std::snprintf(errorMessage, sizeof errorMessage, "%s", message);
}

std::int32_t lastErrorCode() noexcept { return errorCode; }
const char* lastErrorMessage() noexcept { return errorMessage; }

ByteView viewOrFail(const std::uint8_t* data, std::size_t size, const char* name) {
  const std::optional<ByteView> view = viewOf(data, size);
  if (!view) throw Failure{TAMBLIN_ERROR_ARGUMENT, std::string(name) + " is NULL with a size of " + std::to_string(size)};
  return *view;
}

}  // namespace tamblin::c_api
