#include "engine/core/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {
constexpr float GRABBER_RADIUS = 9.0f;
}

HSlider::HSlider(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
}

void HSlider::set_min(double v) {
    _min = v;
    set_value_no_signal(_value);
}

void HSlider::set_max(double v) {
    _max = v;
    set_value_no_signal(_value);
}

void HSlider::set_step(double v) {
    _step = v > 0.0 ? v : 0.0;
    set_value_no_signal(_value);
}

double HSlider::_snapped(double v) const {
    const double lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_step > 0.0) v = std::clamp(lo + std::round((v - lo) / _step) * _step, lo, hi);
    return v;
}

void HSlider::set_value_no_signal(double v) {
    _value = _snapped(v);
    queue_redraw();
}

void HSlider::set_value(double v) {
    const double before = _value;
    set_value_no_signal(v);
    if (std::fabs(_value - before) > 1e-12) value_changed.emit(_value);
}

double HSlider::value_at(float local_x) const {
    const float usable = std::max(1.0f, get_size().x - 2.0f * GRABBER_RADIUS);
    const double ratio = std::clamp((local_x - GRABBER_RADIUS) / usable, 0.0f, 1.0f);
    return _min + ratio * (_max - _min);
}

void HSlider::_gui_input(InputEvent& event) {
    if (event.is_mouse_button(MouseButton::LEFT)) {
        accept_event();
        _dragging = event.pressed;
        if (event.pressed) set_value(value_at(event.position.x));
    } else if (event.type == InputEvent::Type::MOUSE_MOTION && _dragging) {
        accept_event();
        set_value(value_at(event.position.x));
    } else if (event.type == InputEvent::Type::KEY && event.pressed && has_focus()) {
        const double step = _step > 0.0 ? _step : (_max - _min) / 20.0;
        if (event.keycode == keys::LEFT) {
            accept_event();
            set_value(_value - step);
        } else if (event.keycode == keys::RIGHT) {
            accept_event();
            set_value(_value + step);
        }
    }
}

void HSlider::_draw() {
    const Vector2 size = get_size();
    const float mid = std::floor(size.y * 0.5f);
    const float left = GRABBER_RADIUS, right = size.x - GRABBER_RADIUS;
    const double range = _max - _min;
    const float ratio = range != 0.0 ? static_cast<float>((_value - _min) / range) : 0.0f;
    const float x = left + (right - left) * ratio;
    draw_rect({{left, mid - 3}, {right - left, 6}}, Color{0.1f, 0.1f, 0.12f, 1});
    draw_rect({{left, mid - 3}, {x - left, 6}}, Color{0.2f, 0.55f, 0.85f, 1});
    draw_circle({x, mid}, GRABBER_RADIUS, has_focus() ? Color{1, 1, 1, 1} : Color{0.85f, 0.87f, 0.9f, 1});
}

} // namespace vordane
