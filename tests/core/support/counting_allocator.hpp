#pragma once
// Every allocation of the program that links counting_allocator.cpp is counted (it replaces the
// global operator new), so that a loop can be shown to allocate nothing.

namespace tamblin::test {

long allocationsSoFar();

}  // namespace tamblin::test
