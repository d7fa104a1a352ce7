/*
 * Replaces the global operator new so that each call adds one to a process-wide atomic counter,
 * which allocationsSoFar reads. Both forms of delete hand the memory back to free.
 */
#include "tests/core/support/counting_allocator.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // A request for zero bytes asks malloc for one, so that it still gets its own non-null pointer.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the replaced pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tamblin::test {

long allocationsSoFar() { return allocations.load(); }

}  // namespace tamblin::test
