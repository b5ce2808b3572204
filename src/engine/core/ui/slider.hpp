// A horizontal slider: a value between a minimum and a maximum, snapped to a step, set by pressing or
// dragging along the track (mouse or finger) or by the Left and Right keys while focused.
// `value_changed` fires only when the value really changes.
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

class HSlider : public Control {
  public:
    explicit HSlider(std::string name = "");
    std::string get_theme_type() const override { return "HSlider"; }

    void set_min(double v);
    void set_max(double v);
    void set_step(double v);
    double get_min() const { return _min; }
    double get_max() const { return _max; }
    double get_step() const { return _step; }
    // Clamped to the range and snapped to the step; emits value_changed when the value changes.
    void set_value(double v);
    void set_value_no_signal(double v);
    double get_value() const { return _value; }
    // The value under a point of the control's own frame.
    double value_at(float local_x) const;

    Signal<double> value_changed;

  protected:
    Vector2 _get_minimum_size() const override { return {80.0f, 24.0f}; }
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    double _snapped(double v) const;
    double _min = 0.0;
    double _max = 100.0;
    double _step = 1.0;
    double _value = 0.0;
    bool _dragging = false;
};

} // namespace vordane
