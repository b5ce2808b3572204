// Bytes allocated through operator new while a probe is alive: how a test sees that a step builds
// nothing it does not need (a line that is not logged, say) without timing it. The binary's operator
// new counts only while a probe is alive, and costs a relaxed load otherwise.
#pragma once

#include <cstddef>

namespace vordane::test {

class AllocationProbe {
  public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    size_t bytes() const;
};

} // namespace vordane::test
