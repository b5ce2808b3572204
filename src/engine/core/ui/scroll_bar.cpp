/*
 * Maps a value in a range to a grabber along a track, and turns clicks, drags and wheel notches
 * back into values. Each change of the value passes through clamped(), which keeps it between the
 * minimum and the maximum less one page. The grabber's rectangle is worked out from the range on
 * demand, and drawing, hit testing and dragging share it.
 */
#include "engine/core/ui/scroll_bar.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {
// A grabber never shrinks below this many pixels, so a long content still gives something to hold.
constexpr float MIN_GRABBER = 12.0f;
} // namespace

VScrollBar::VScrollBar(std::string name) : Control(std::move(name)) {}

double VScrollBar::clamped(double v) const {
    if (!std::isfinite(v)) v = _min;
    // With 0 to 100 and a page of 30 the top value is 70. If the page exceeds the range, the inner
    // max keeps the upper bound from falling below the lower one, which std::clamp requires.
    return std::clamp(v, _min, std::max(_min, _max - _page));
}

void VScrollBar::set_range(double min, double max, double page) {
    _min = std::isfinite(min) ? min : 0.0;
    _max = std::isfinite(max) ? std::max(max, _min) : _min;
    _page = std::isfinite(page) ? std::max(0.0, page) : 0.0;
    // The value is limited to the new range without emitting value_changed.
    _value = clamped(_value);
    queue_redraw();
}

void VScrollBar::set_value(double v) {
    double c = clamped(v);
    if (c == _value) return;
    _value = c;
    queue_redraw();
    value_changed.emit(_value);
}

void VScrollBar::set_value_no_signal(double v) {
    _value = clamped(v);
    queue_redraw();
}

// A range of 0 to 1000 with page 100 on a 200 pixel track gives a length of 20; value 450, half of
// the travel of 900, puts the top at 90.
Rect2 VScrollBar::get_grabber_rect() const {
    Vector2 size = get_size();
    double span = _max - _min;
    // Also keeps travel above zero for the division below.
    if (span <= 0.0 || _page >= span) return {{0, 0}, size};
    float length = std::max(MIN_GRABBER, static_cast<float>(size.y * _page / span));
    length = std::min(length, size.y);
    double travel = span - _page;
    float top = static_cast<float>((size.y - length) * ((_value - _min) / travel));
    return {{0, top}, {size.x, length}};
}

double VScrollBar::value_per_pixel() const {
    Rect2 g = get_grabber_rect();
    float free = get_size().y - g.size.y;
    if (free <= 0.0f) return 0.0;
    return (_max - _min - _page) / free;
}

Vector2 VScrollBar::_get_minimum_size() const {
    return {8.0f, MIN_GRABBER};
}

void VScrollBar::_gui_input(InputEvent& event) {
    double step = _page > 0.0 ? _page : (_max - _min) / 10.0;
    if (event.is_mouse_button(MouseButton::LEFT)) {
        accept_event();
        if (!event.pressed) {
            _dragging = false;
            queue_redraw();
            return;
        }
        Rect2 g = get_grabber_rect();
        if (event.position.y < g.position.y) {
            set_value(_value - step);
        } else if (event.position.y > g.end().y) {
            set_value(_value + step);
        } else {
            _dragging = true;
            _drag_start_y = event.position.y;
            _drag_start_value = _value;
            queue_redraw();
        }
    } else if (event.type == InputEvent::Type::MOUSE_MOTION && _dragging) {
        accept_event();
        // Measured from where the drag began, not from the last event, so pulling past an end and
        // back keeps the grabber under the pointer.
        set_value(_drag_start_value + (event.position.y - _drag_start_y) * value_per_pixel());
    } else if ((event.is_mouse_button(MouseButton::WHEEL_UP) ||
                event.is_mouse_button(MouseButton::WHEEL_DOWN)) &&
               event.pressed) {
        accept_event();
        // A tenth of a step but at least 1: page 100 gives 10, page 5 gives 1.
        double notch = step / 10.0 > 0.0 ? std::max(step / 10.0, 1.0) : 1.0;
        set_value(_value + (event.is_mouse_button(MouseButton::WHEEL_DOWN) ? notch : -notch));
    }
}

void VScrollBar::_draw() {
    Vector2 size = get_size();
    if (auto track = get_theme_stylebox("scroll")) track->draw(*this, {{0, 0}, size});
    const char* look = _dragging ? "grabber_pressed" : is_hovered() ? "grabber_highlight" : "grabber";
    if (auto grabber = get_theme_stylebox(look)) grabber->draw(*this, get_grabber_rect());
}

} // namespace vordane
