// The small drawing controls: a styled panel, a plain colour rectangle, a texture in a rectangle and a
// progress bar. Each draws itself and holds no children of its own.
#pragma once

#include "engine/core/texture_2d.hpp"
#include "engine/core/ui/control.hpp"

namespace vordane {

// Draws the "panel" style box over its whole rectangle; stops the pointer.
class Panel : public Control {
  public:
    explicit Panel(std::string name = "") : Control(std::move(name)) {}
    std::string get_theme_type() const override { return "Panel"; }

  protected:
    void _draw() override;
};

class ColorRect : public Control {
  public:
    explicit ColorRect(std::string name = "", Color color = colors::WHITE)
        : Control(std::move(name)), _color(color) {}
    void set_color(const Color& c) {
        _color = c;
        queue_redraw();
    }
    const Color& get_color() const { return _color; }

  protected:
    void _draw() override;

  private:
    Color _color;
};

class TextureRect : public Control {
  public:
    enum class StretchMode { SCALE, TILE, KEEP, KEEP_CENTERED, KEEP_ASPECT, KEEP_ASPECT_CENTERED };
    explicit TextureRect(std::string name = "");
    void set_texture(TextureHandle t) {
        if (t != _texture) queue_layout();
        _texture = std::move(t);
        queue_redraw();
    }
    const TextureHandle& get_texture() const { return _texture; }
    void set_stretch_mode(StretchMode m) {
        _stretch = m;
        queue_redraw();
    }
    // When set, the texture's size is not a minimum size (it scales into whatever room it gets).
    void set_ignore_texture_size(bool ignore) {
        if (ignore != _ignore_size) queue_layout();
        _ignore_size = ignore;
    }
    // Where the texture is drawn inside the rectangle for the stretch mode.
    Rect2 get_draw_rect() const;

  protected:
    Vector2 _get_minimum_size() const override;
    void _draw() override;

  private:
    TextureHandle _texture;
    StretchMode _stretch = StretchMode::SCALE;
    bool _ignore_size = false;
};

// A bar filled by (value - min) / (max - min), with the percentage written over it when asked.
class ProgressBar : public Control {
  public:
    explicit ProgressBar(std::string name = "");
    std::string get_theme_type() const override { return "ProgressBar"; }
    void set_min(double v);
    void set_max(double v);
    void set_value(double v);
    double get_value() const { return _value; }
    double get_min() const { return _min; }
    double get_max() const { return _max; }
    // 0..1; 0 for an empty range.
    double get_ratio() const;
    void set_show_percentage(bool show) {
        if (show != _show_percentage) queue_layout();
        _show_percentage = show;
        queue_redraw();
    }
    Signal<double> value_changed;

  protected:
    Vector2 _get_minimum_size() const override;
    void _draw() override;

  private:
    double _min = 0, _max = 100, _value = 0;
    bool _show_percentage = true;
};

} // namespace vordane
