// The number box: taps on its two buttons and the wheel step the value inside its range, values snap to
// the step from the minimum, and a button that cannot move the value further is disabled.
#include "engine/core/canvas_layer.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/spin_box.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vordane;

namespace {

// Covers the number box first as a bare value holder, then inside a tree with real pointer events.
// The first test sets limits, step and value directly and reads back the stored number. The second
// taps the box's own buttons and turns the wheel over its label, recording value_changed to see
// which inputs had an effect.
TEST(SpinBoxValues, SnapToTheStepFromTheMinimumAndStayInRange) {
    struct Case {
        double min, max, step, wanted, expected;
    };
    // 100 lies 2.33 steps above 30, so it goes to two steps, 90; 2600 is 2.6 steps of 1000 and
    // goes up to 3000. Values outside the range end at its limits, and NaN becomes the minimum.
    const Case cases[] = {
        {30, 300, 30, 120, 120}, {30, 300, 30, 100, 90},       {30, 300, 30, 400, 300},
        {30, 300, 30, 0, 30},    {0, 50000, 1000, 2600, 3000}, {1, 8, 1, NAN, 1},
    };
    for (const Case& c : cases) {
        SpinBox box;
        box.set_min(c.min);
        box.set_max(c.max);
        box.set_step(c.step);
        box.set_value(c.wanted);
        EXPECT_DOUBLE_EQ(box.get_value(), c.expected) << c.wanted << " in " << c.min << ".." << c.max;
    }
}

TEST(SpinBoxInput, TapsAndTheWheelStepTheValueAndTheEndsDisableTheirButton) {
    test::TreeHarness h;
    auto* layer = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Layer", 1));
    auto* box = layer->add_child_as(std::make_unique<SpinBox>("Lance"));
    box->set_max(8);
    box->set_min(1);
    box->set_value(7);
    box->set_position({50, 50});
    box->set_size({200, 40});
    std::vector<double> changes;
    // Connected after the starting value is set, so only changes made by input are recorded.
    box->value_changed.connect([&](double v) { changes.push_back(v); });
    auto tap = [&](Control* c) {
        // A frame runs first so that the button's rectangle is read after layout.
        h.advance(1.0 / 60.0);
        const Vector2 at = c->get_global_rect().center();
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
    };
    tap(box->get_up_button());
    EXPECT_EQ(box->get_value_label()->get_text(), "8");
    EXPECT_TRUE(box->get_up_button()->is_disabled());
    // The up button is disabled at 8, so this tap must add no entry to the changes.
    tap(box->get_up_button());
    // Stepping down to 7 leaves room above again, which enables the up button.
    tap(box->get_down_button());
    EXPECT_FALSE(box->get_up_button()->is_disabled());
    InputEvent wheel = InputEvent::mouse_button(MouseButton::WHEEL_DOWN,
                                                box->get_value_label()->get_global_rect().center(), true);
    h.tree->push_input(wheel);
    EXPECT_TRUE(wheel.handled);
    // No step was set, so the default of 1 shows in each change: up to 8, down to 7, and the wheel
    // to 6.
    EXPECT_EQ(changes, (std::vector<double>{8, 7, 6}));
}

} // namespace
