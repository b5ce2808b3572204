// One or more lines of text in the theme's "font_color" and "font_size", aligned in its rectangle,
// optionally wrapped to its width, outlined ("outline_size", "font_outline_color") and shadowed
// ("font_shadow_color", "shadow_offset_x/y"; no shadow while its colour is transparent). With clipping
// on, nothing is drawn outside the rectangle. It lets the pointer through by default.
#pragma once

#include "engine/core/ui/control.hpp"

namespace vordane {

enum class VerticalAlignment { TOP, CENTER, BOTTOM };

class Label : public Control {
  public:
    explicit Label(std::string name = "", std::string text = "");
    std::string get_theme_type() const override { return "Label"; }

    void set_text(std::string text);
    const std::string& get_text() const { return _text; }
    void set_horizontal_alignment(HorizontalAlignment a) {
        _h_align = a;
        queue_redraw();
    }
    void set_vertical_alignment(VerticalAlignment a) {
        _v_align = a;
        queue_redraw();
    }
    // Wrapped lines break at spaces to fit the width; the minimum width is then the custom one only.
    void set_autowrap(bool wrap) {
        if (wrap != _autowrap) queue_layout();
        _autowrap = wrap;
        queue_redraw();
    }
    bool get_autowrap() const { return _autowrap; }
    // Shrink-to-fit: the text sets no minimum size, and its font shrinks (never below 6) until the text
    // fits the label's width and height; with autowrap, until the lines it wraps into fit the height.
    void set_text_fit(bool fit) {
        if (fit != _fit_text) queue_layout();
        _fit_text = fit;
        queue_redraw();
    }
    bool is_text_fit() const { return _fit_text; }
    // The font size the text is drawn at (the theme's, or less when fitting).
    int get_draw_font_size() const;
    // The lines as drawn at the current width.
    std::vector<std::string> get_lines() const;
    int get_font_size() const { return get_theme_font_size("font_size"); }

  protected:
    Vector2 _get_minimum_size() const override;
    void _draw() override;

  private:
    std::string _text;
    HorizontalAlignment _h_align = HorizontalAlignment::LEFT;
    VerticalAlignment _v_align = VerticalAlignment::TOP;
    bool _autowrap = false;
    bool _fit_text = false;
};

} // namespace vordane
