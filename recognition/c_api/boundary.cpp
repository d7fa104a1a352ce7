#include "recognition/c_api/boundary.hpp"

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

}  // namespace tamblin::c_api
