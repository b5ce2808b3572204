// Shared helpers for tests: a manual clock installed on the host for the scope of a test, a fresh scene
// tree driven by it, and a tap on the screen.
#pragma once

#include "engine/core/host.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"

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

// A left press and release at a screen point, with the pointer moved there first as a real one would be.
inline void tap(SceneTree& tree, Vector2 at) {
    Viewport::main().set_mouse_position(at);
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
    tree.push_input(down);
    InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
    tree.push_input(up);
}

} // namespace vordane::test
