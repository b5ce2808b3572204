// Bounded real-time pumping for the network tests: poll until a condition holds or a deadline passes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vordane::test {

// Runs `poll` until `done` is true or `seconds` have passed; true when `done` became true.
inline bool pump_until(const std::function<void()>& poll, const std::function<bool()>& done,
                       double seconds = 3.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace vordane::test
