// A number box for touch and mouse: a "−" button, the value, a "+" button. Each press moves the value by
// one step; the wheel over the box does the same. Values snap to the step counted from the minimum and
// stay inside the range, and a button that cannot move the value any further is disabled.
#pragma once

#include "engine/core/ui/containers.hpp"

#include <string>

namespace vordane {

class Button;
class Label;

class SpinBox : public HBoxContainer {
  public:
    explicit SpinBox(std::string name = "");

    void set_min(double v);
    void set_max(double v);
    // 0 or less: no snapping, and the buttons move by 1.
    void set_step(double v);
    double get_min() const { return _min; }
    double get_max() const { return _max; }
    double get_step() const { return _step; }
    // Snaps and clamps; emits value_changed when the stored value changes.
    void set_value(double v);
    double get_value() const { return _value; }
    void increment() { set_value(_value + step_size()); }
    void decrement() { set_value(_value - step_size()); }

    Button* get_down_button() const { return _down; }
    Button* get_up_button() const { return _up; }
    Label* get_value_label() const { return _label; }

    Signal<double> value_changed;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    double snapped(double v) const;
    double step_size() const { return _step > 0.0 ? _step : 1.0; }
    void show_value();

    double _min = 0.0, _max = 100.0, _step = 1.0, _value = 0.0;
    Button* _down = nullptr;
    Label* _label = nullptr;
    Button* _up = nullptr;
};

} // namespace vordane
