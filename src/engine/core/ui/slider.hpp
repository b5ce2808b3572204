// A horizontal slider over a range: a press on it puts the value under the pointer and dragging moves
// it; the wheel and the Left / Right keys (while focused) move it by one step. Values snap to the step
// counted from the minimum and stay inside the range. Looks: the "slider" style box for the track, the
// "grabber_area" box for the part left of the grabber, the "grabber_color" disc of "grabber_radius".
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

class HSlider : public Control {
  public:
    explicit HSlider(std::string name = "");
    std::string get_theme_type() const override { return "HSlider"; }

    void set_min(double v);
    void set_max(double v);
    // 0 or less: no snapping.
    void set_step(double v);
    double get_min() const { return _min; }
    double get_max() const { return _max; }
    double get_step() const { return _step; }
    // Snaps and clamps; emits value_changed when the stored value changes.
    void set_value(double v);
    void set_value_no_signal(double v);
    double get_value() const { return _value; }
    // 0..1 along the track; 0 for an empty range.
    double get_ratio() const;

    // The value a press at local x would set (snapped and clamped).
    double value_at(float local_x) const;
    // Local x of the grabber's centre for the current value.
    float get_grabber_x() const;
    bool is_dragging() const { return _dragging; }

    Signal<double> value_changed;
    // A drag ended (also a single press without motion), with the value then.
    Signal<double> drag_ended;

  protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    double snapped(double v) const;
    float track_inset() const;

    double _min = 0.0, _max = 100.0, _step = 1.0, _value = 0.0;
    bool _dragging = false;
};

} // namespace vordane
