/*
 * Replaces global operator new and the plain deletes program-wide: each allocation checks one
 * atomic limit, the largest size_t until a RefuseAllocationsAbove sets it and, when destroyed,
 * resets it to no limit.
 */
#include "tests/win32/support/refusing_allocator.hpp"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> refuseAbove{kNoLimit};
}  // namespace

void* operator new(std::size_t size) {
  // A size equal to the limit is still served: a limit of 1000 refuses 1001.
  if (size > refuseAbove.load()) throw std::bad_alloc();
  // A request of 0 asks malloc for 1 byte, so it still gets a block of its own.
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
// GCC takes the replaced pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace tamblin::test {

RefuseAllocationsAbove::RefuseAllocationsAbove(std::size_t bytes) { refuseAbove = bytes; }
RefuseAllocationsAbove::~RefuseAllocationsAbove() { refuseAbove = kNoLimit; }

}  // namespace tamblin::test
