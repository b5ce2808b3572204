// A vertical scroll bar over a range: the grabber's length shows the page (the visible share of the
// content) and its place the value, from the minimum to max - page. Dragging the grabber moves the value
// with the pointer, a press on the track beside it moves one page towards the press, and the wheel moves
// a tenth of a page. Another control's scrolling is mirrored by copying its range into the bar
// (set_range) and connecting value_changed back to it. Looks: "scroll" (the track), "grabber",
// "grabber_highlight" (hovered) and "grabber_pressed" (dragged) style boxes.
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

class VScrollBar : public Control {
  public:
    explicit VScrollBar(std::string name = "");
    std::string get_theme_type() const override { return "VScrollBar"; }

    // Sets minimum, maximum and page at once and clamps the value into the new range, without a signal.
    void set_range(double min, double max, double page);
    double get_min() const { return _min; }
    double get_max() const { return _max; }
    double get_page() const { return _page; }
    // Clamped to min .. max - page; emits value_changed when the stored value changes.
    void set_value(double v);
    void set_value_no_signal(double v);
    double get_value() const { return _value; }

    // The grabber's rectangle in the bar's frame (the whole track when everything fits on one page).
    Rect2 get_grabber_rect() const;
    bool is_dragging() const { return _dragging; }

    Signal<double> value_changed;

  protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(InputEvent& event) override;
    void _on_hover_changed() override { queue_redraw(); }
    void _draw() override;

  private:
    double clamped(double v) const;
    // Value per pixel of grabber travel; 0 when the grabber cannot move.
    double value_per_pixel() const;

    double _min = 0.0, _max = 0.0, _page = 0.0, _value = 0.0;
    bool _dragging = false;
    float _drag_start_y = 0.0f;
    double _drag_start_value = 0.0;
};

} // namespace vordane
