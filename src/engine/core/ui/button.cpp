/*
 * Runs a push button from input to signals and draws it. Pointer events set or clear _held, and a
 * release inside the rectangle, or the accept action, goes through press(), which flips the toggle
 * state if enabled and then emits. Drawing derives style box, text colour and font size from those
 * same flags on each call. Setters that can change the minimum size queue a layout besides the
 * redraw.
 */
#include "engine/core/ui/button.hpp"

#include "engine/core/resource_cache.hpp"
#include "engine/core/ui/gui_input.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vordane {

Button::Button(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_focus_mode(FocusMode::ALL);
}

void Button::set_text(std::string text) {
    if (text != _text) queue_layout();
    _text = std::move(text);
    queue_redraw();
}

void Button::set_disabled(bool disabled) {
    if (_disabled == disabled) return;
    _disabled = disabled;
    // Dropping the hold means a release arriving later emits neither button_up nor a press, even
    // if the button has been enabled again by then.
    _held = false;
    queue_redraw();
}

void Button::set_pressed(bool pressed) {
    if (_toggled == pressed) return;
    // The state is stored before the signal goes out, so handlers read the new value, and a
    // handler setting the same value again returns at the check above.
    _toggled = pressed;
    queue_redraw();
    toggled.emit(pressed);
}

void Button::set_pressed_no_signal(bool pressed) {
    _toggled = pressed;
    queue_redraw();
}

void Button::press() {
    if (_disabled) return;
    // In toggle mode toggled is emitted before pressed, so a pressed handler already sees the new
    // state.
    if (_toggle_mode) set_pressed(!_toggled);
    pressed.emit();
}

namespace {
// Keeps empty pieces: "a\n" gives "a" and "", and an empty text gives one empty line, so the
// result has at least one entry.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}
} // namespace

int Button::get_draw_font_size() const {
    int size = get_theme_font_size("font_size");
    if (!_fit_text) return size;
    ResourceCache& cache = ResourceCache::get();
    Vector2 margins;
    if (auto box = get_theme_stylebox("normal")) margins = box->get_minimum_size();
    Vector2 room = get_size() - margins;
    // Tries one size smaller at a time and stops at the first that fits, or at 6 even if the text
    // is still too large. A theme size of 6 or less is returned as it is.
    for (; size > 6; --size) {
        Vector2 need = cache.get_string_size(get_theme_font(), _text, size);
        need.y = std::max(need.y, cache.get_font_metrics(get_theme_font(), size).height);
        if (need.x <= room.x && need.y <= room.y) break;
    }
    return size;
}

Vector2 Button::_get_minimum_size() const {
    ResourceCache& cache = ResourceCache::get();
    if (_fit_text) {
        // Only the margins count when fitting. The fitted font size depends on the button's size,
        // so the minimum size must not depend on the text in turn.
        if (auto box = get_theme_stylebox("normal")) return box->get_minimum_size();
        return {};
    }
    int size = get_theme_font_size("font_size");
    Vector2 text = cache.get_string_size(get_theme_font(), _text, size);
    text.y = std::max(text.y, cache.get_font_metrics(get_theme_font(), size).height);
    Vector2 margins;
    if (auto box = get_theme_stylebox("normal")) margins = box->get_minimum_size();
    return {std::ceil(text.x + margins.x), std::ceil(text.y + margins.y)};
}

void Button::_gui_input(InputEvent& event) {
    if (event.is_mouse_button(MouseButton::LEFT)) {
        // Accepted before the disabled check, so a disabled button still consumes the click.
        accept_event();
        if (_disabled) return;
        if (event.pressed) {
            _held = true;
            queue_redraw();
            button_down.emit();
        } else if (_held) {
            // Cleared before the signals, so handlers of button_up and pressed find the button no
            // longer held. button_up is emitted wherever the release lands, and before pressed.
            _held = false;
            queue_redraw();
            button_up.emit();
            // A release outside the button cancels the click.
            if (Rect2{Vector2{}, get_size()}.has_point(event.position)) press();
        }
    } else if (event.type == InputEvent::Type::KEY && event.is_action_pressed("ui_accept") && has_focus()) {
        accept_event();
        press();
    }
}

// The order sets the priority: disabled hides a toggled state, and held or toggled wins over
// hover.
std::string Button::current_style() const {
    if (_disabled) return "disabled";
    if (_held || _toggled) return "pressed";
    if (is_hovered()) return "hover";
    return "normal";
}

void Button::_draw() {
    Rect2 r{Vector2{}, get_size()};
    StyleBoxHandle box = get_theme_stylebox(current_style());
    if (!box) box = get_theme_stylebox("normal");
    if (box) box->draw(*this, r);
    // A press gives focus too; the frame shows only where the keyboard put it, so Tab can be followed.
    if (has_focus() && gui::is_focus_from_keyboard())
        if (auto focus = get_theme_stylebox("focus")) focus->draw(*this, r);
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = get_theme_font();
    int size = get_draw_font_size();
    FontMetrics m = cache.get_font_metrics(font, size);
    float left = box ? box->get_margin(0) : 0.0f;
    float right = box ? box->get_margin(2) : 0.0f;
    // Lines split at "\n", the block centred vertically.
    std::vector<std::string> lines = split_lines(_text);
    float block = m.height * static_cast<float>(lines.size());
    // With height 40, two lines of height 16 and ascent 12, the block is 32, so the baselines fall
    // at 4 + 12 = 16 and then 32. Flooring keeps the block's top on a whole pixel.
    float baseline = std::floor((r.size.y - block) * 0.5f) + m.ascent;
    Color color = _disabled ? get_theme_color("font_disabled_color") : get_theme_color("font_color");
    // Hover and pressed text colours only where a theme or an override names them.
    const char* state_color = nullptr;
    if (!_disabled && (_held || _toggled))
        state_color = "font_pressed_color";
    else if (!_disabled && is_hovered())
        state_color = "font_hover_color";
    if (state_color && has_theme_color(state_color)) color = get_theme_color(state_color);
    for (const std::string& line : lines) {
        draw_string(font, {left, baseline}, line, _align, r.size.x - left - right, size, color);
        baseline += m.height;
    }
}

} // namespace vordane
