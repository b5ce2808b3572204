// A clickable box with a caption. A press and release inside it (or ui_accept while focused) emits
// `pressed`; in toggle mode it also flips `button_pressed` and emits `toggled`. A disabled button
// still stops the pointer but does nothing. Looks: "normal", "hover", "pressed", "disabled" style boxes.
// It acts on mouse events (the platform turns taps into them); raw touch events are only stopped.
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

class Button : public Control {
  public:
    explicit Button(std::string name = "", std::string text = "");
    std::string get_theme_type() const override { return "Button"; }

    void set_text(std::string text);
    const std::string& get_text() const { return _text; }
    void set_disabled(bool disabled);
    bool is_disabled() const { return _disabled; }
    void set_toggle_mode(bool toggle) { _toggle_mode = toggle; }
    bool is_toggle_mode() const { return _toggle_mode; }
    // Sets the toggled state; emits `toggled` when it changes.
    void set_pressed(bool pressed);
    // Sets the toggled state without any signal.
    void set_pressed_no_signal(bool pressed);
    bool is_pressed() const { return _toggled; }
    // Held down right now by the pointer.
    bool is_held() const { return _held; }
    void set_text_alignment(HorizontalAlignment a) {
        _align = a;
        queue_redraw();
    }
    // Emits the press as a click would (not when disabled).
    void press();
    // Shrink-to-fit: the text no longer sets a minimum size, and its font shrinks (never below 6) until
    // every line fits inside the button's margins.
    void set_text_fit(bool fit) {
        if (fit != _fit_text) queue_layout();
        _fit_text = fit;
        queue_redraw();
    }
    bool is_text_fit() const { return _fit_text; }
    // The font size the text is drawn at (the theme's, or less when fitting).
    int get_draw_font_size() const;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

  protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;
    // The style box name for the current state.
    std::string current_style() const;

  private:
    std::string _text;
    HorizontalAlignment _align = HorizontalAlignment::CENTER;
    bool _disabled = false;
    bool _toggle_mode = false;
    bool _toggled = false;
    bool _held = false;
    bool _fit_text = false;
};

} // namespace vordane
