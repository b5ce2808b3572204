// The test binary's replacement of the plain operator new and delete (the array, sized and no-throw
// forms of the library route to these), counting while a probe is alive.
#include "allocation_probe.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> counted{0};

} // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vordane::test {

AllocationProbe::AllocationProbe() {
    counted.store(0);
    counting.store(true);
}

AllocationProbe::~AllocationProbe() {
    counting.store(false);
}

size_t AllocationProbe::bytes() const {
    return counted.load();
}

} // namespace vordane::test
