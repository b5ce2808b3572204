/*
 * Keeps a snapped, clamped number in step with a label and two buttons. The buttons and the wheel
 * call increment and decrement, which go through set_value; that stores the value, lets show_value
 * refresh the text and the disabled states, and emits last, so listeners find the display up to
 * date.
 */
#include "engine/core/ui/spin_box.hpp"

#include "engine/core/input_event.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vordane {

SpinBox::SpinBox(std::string name) : HBoxContainer(std::move(name)) {
    set_mouse_filter(MouseFilter::STOP);
    _down = add_child_as(std::make_unique<Button>("Down", "\u2212"));
    _label = add_child_as(std::make_unique<Label>("Value", "0"));
    _up = add_child_as(std::make_unique<Button>("Up", "+"));
    for (Button* b : {_down, _up})
        b->set_custom_minimum_size({40.0f, 36.0f});
    _label->set_h_size_flags(SIZE_EXPAND_FILL);
    _label->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _label->set_vertical_alignment(VerticalAlignment::CENTER);
    _down->pressed.connect([this] { decrement(); }, this);
    _up->pressed.connect([this] { increment(); }, this);
    // Needs the label and both buttons to exist, so it comes after the children are added.
    show_value();
}

void SpinBox::set_min(double v) {
    _min = v;
    set_value(_value);
    // set_value returns early when the value stays, yet the limits decide which button is
    // disabled: with the value at 5, set_min(5) must still switch off the down button.
    show_value();
}

void SpinBox::set_max(double v) {
    _max = v;
    set_value(_value);
    show_value();
}

void SpinBox::set_step(double v) {
    _step = v;
    set_value(_value);
}

double SpinBox::snapped(double v) const {
    if (!std::isfinite(v)) v = _min;
    if (_step > 0.0) v = _min + std::round((v - _min) / _step) * _step;
    return _max >= _min ? std::clamp(v, _min, _max) : _min;
}

void SpinBox::set_value(double v) {
    const double s = snapped(v);
    if (s == _value) return;
    _value = s;
    show_value();
    value_changed.emit(_value);
}

void SpinBox::show_value() {
    char text[32];
    // Whole numbers are printed in full, others with six significant digits, so 0.1 + 0.2 shows as
    // 0.3. The 1e15 bound keeps the full form well inside the buffer.
    if (_value == std::floor(_value) && std::fabs(_value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", _value);
    else
        std::snprintf(text, sizeof text, "%g", _value);
    _label->set_text(text);
    _down->set_disabled(_value <= _min);
    _up->set_disabled(_value >= _max);
}

void SpinBox::_gui_input(InputEvent& event) {
    if (!event.pressed) return;
    if (event.is_mouse_button(MouseButton::WHEEL_UP)) {
        increment();
        accept_event();
    } else if (event.is_mouse_button(MouseButton::WHEEL_DOWN)) {
        decrement();
        accept_event();
    }
}

} // namespace vordane
