#pragma once
// Memory that refuses large blocks, for tests of what an operation does when it cannot have them.
// A test program that includes this links refusing_allocator.cpp, which replaces operator new for
// the whole program; outside a RefuseAllocationsAbove every allocation is served as usual.
#include <cstddef>

namespace tamblin::test {

// Allocations above `bytes` throw std::bad_alloc for this object's lifetime.
class RefuseAllocationsAbove {
 public:
  explicit RefuseAllocationsAbove(std::size_t bytes);
  ~RefuseAllocationsAbove();
  RefuseAllocationsAbove(const RefuseAllocationsAbove&) = delete;
  RefuseAllocationsAbove& operator=(const RefuseAllocationsAbove&) = delete;
};

}  // namespace tamblin::test
