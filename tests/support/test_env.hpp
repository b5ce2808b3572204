// Shared helpers for tests: a manual clock installed on the host for the scope of a test, and a fresh
// scene tree driven by it.
#pragma once

#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"

#include <memory>

namespace vordane::test {

// Installs a manual clock and resets host overrides on exit.
class ManualTime {
  public:
    ManualTime() { Host::get().set_clock(&clock); }
    ~ManualTime() { Host::get().reset_overrides(); }
    ManualClock clock;
};

// A scene tree whose frames advance the manual clock by `step` seconds.
class TreeHarness {
  public:
    TreeHarness() : tree(std::make_unique<SceneTree>()) {}
    void advance(double seconds, double step = 1.0 / 60.0) {
        while (seconds > 1e-12) {
            double d = seconds < step ? seconds : step;
            time.clock.advance_seconds(d);
            tree->process_frame(d);
            seconds -= d;
        }
    }
    ManualTime time;
    std::unique_ptr<SceneTree> tree;
};

} // namespace vordane::test
