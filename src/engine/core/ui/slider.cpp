/*
 * Turns pointer, wheel and key input into a value, and the value back into a grabber position.
 * Every change goes through snapped; set_value then stores the result, asks for a redraw and
 * emits, while set_value_no_signal leaves out the signal. value_at and get_grabber_x map in
 * opposite directions over the same track_inset, so a change to one needs the matching change in
 * the other.
 */
#include "engine/core/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

HSlider::HSlider(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
}

void HSlider::set_min(double v) {
    _min = v;
    set_value(_value);
    queue_redraw();
}

// The limits clamp the stored value at once, so a value meant for a wider range has to be set
// after them. The redraw is needed even when the value stays: 50 sits halfway along 0..100 but a
// quarter along 0..200.
void HSlider::set_max(double v) {
    _max = v;
    set_value(_value);
    queue_redraw();
}

void HSlider::set_step(double v) {
    _step = v;
    set_value(_value);
}

double HSlider::snapped(double v) const {
    // NaN never equals itself, so if it were stored, set_value would emit on every later call with
    // it.
    if (!std::isfinite(v)) v = _min;
    // Rounding comes before the clamp, so the maximum can be reached off the grid: over 0..10 with
    // step 3, 8 becomes 9, while 12 stays 12 and is clamped to 10.
    if (_step > 0.0) v = _min + std::round((v - _min) / _step) * _step;
    return _max >= _min ? std::clamp(v, _min, _max) : _min;
}

void HSlider::set_value(double v) {
    double s = snapped(v);
    // An unchanged value ends here, which also stops the loop when a listener writes the same
    // value back.
    if (s == _value) return;
    _value = s;
    queue_redraw();
    value_changed.emit(_value);
}

void HSlider::set_value_no_signal(double v) {
    _value = snapped(v);
    queue_redraw();
}

double HSlider::get_ratio() const {
    if (!(_max > _min)) return 0.0;
    return std::clamp((_value - _min) / (_max - _min), 0.0, 1.0);
}

float HSlider::track_inset() const {
    // The grabber's centre runs from one radius inside the left end to one inside the right end.
    return std::min(static_cast<float>(get_theme_constant("grabber_radius")), get_size().x * 0.5f);
}

double HSlider::value_at(float local_x) const {
    float inset = track_inset();
    float usable = get_size().x - 2.0f * inset;
    if (usable <= 0.0f || !(_max > _min)) return snapped(_min);
    // With width 218, radius 9 and range 0..100, x = 59 gives (59 - 9) / 200 = 0.25, so 25;
    // get_grabber_x returns 59 for it.
    double t = std::clamp((local_x - inset) / usable, 0.0f, 1.0f);
    return snapped(_min + t * (_max - _min));
}

float HSlider::get_grabber_x() const {
    float inset = track_inset();
    return inset + static_cast<float>(get_ratio()) * std::max(0.0f, get_size().x - 2.0f * inset);
}

Vector2 HSlider::_get_minimum_size() const {
    float d = 2.0f * static_cast<float>(get_theme_constant("grabber_radius"));
    return {d, d};
}

void HSlider::_gui_input(InputEvent& event) {
    if (event.is_mouse_button(MouseButton::LEFT)) {
        accept_event();
        if (event.pressed) {
            _dragging = true;
            set_value(value_at(event.position.x));
        } else if (_dragging) {
            _dragging = false;
            drag_ended.emit(_value);
        }
    } else if (event.type == InputEvent::Type::MOUSE_MOTION && _dragging) {
        accept_event();
        set_value(value_at(event.position.x));
    } else if (event.is_mouse_button(MouseButton::WHEEL_UP) && event.pressed) {
        accept_event();
        // Without a step, one notch moves a twentieth of the range: 0.05 for 0..1.
        set_value(_value + (_step > 0 ? _step : (_max - _min) / 20.0));
    } else if (event.is_mouse_button(MouseButton::WHEEL_DOWN) && event.pressed) {
        accept_event();
        set_value(_value - (_step > 0 ? _step : (_max - _min) / 20.0));
    } else if (event.type == InputEvent::Type::KEY && event.pressed && has_focus() &&
               (event.keycode == keys::LEFT || event.keycode == keys::RIGHT)) {
        accept_event();
        double step = _step > 0 ? _step : (_max - _min) / 20.0;
        set_value(_value + (event.keycode == keys::RIGHT ? step : -step));
    }
}

void HSlider::_draw() {
    Vector2 size = get_size();
    float track_h = std::max(2.0f, std::floor(size.y * 0.25f));
    Rect2 track{{0, std::floor((size.y - track_h) * 0.5f)}, {size.x, track_h}};
    if (auto box = get_theme_stylebox("slider")) box->draw(*this, track);
    float gx = get_grabber_x();
    if (auto area = get_theme_stylebox("grabber_area"); area && gx > 0.0f)
        area->draw(*this, {track.position, {gx, track.size.y}});
    float radius = static_cast<float>(get_theme_constant("grabber_radius"));
    radius = std::min(radius, size.y * 0.5f);
    if (radius > 0.0f) {
        Color c = get_theme_color(has_focus() || _dragging ? "grabber_highlight_color" : "grabber_color");
        draw_circle({gx, size.y * 0.5f}, radius, c, true, -1.0f, true);
    }
}

} // namespace vordane
