// Small builders the battle HUD's widgets share: a label with the look most of their texts take, and the
// placing of a control on a rectangle.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/ui/label.hpp"

#include <memory>
#include <string>

namespace vordane {

struct HudLabelLook {
    int font_size = 14;
    Color color = colors::WHITE;
    HorizontalAlignment align = HorizontalAlignment::LEFT;
    VerticalAlignment valign = VerticalAlignment::TOP;
    int outline_size = 0;
    Color outline_color = colors::BLACK;
    // The font shrinks until the text fits the label's rectangle (one line).
    bool fit = false;
};

inline std::unique_ptr<Label> make_hud_label(const std::string& name, const std::string& text,
                                             const HudLabelLook& look) {
    auto label = std::make_unique<Label>(name, text);
    label->add_theme_font_size_override("font_size", look.font_size);
    label->add_theme_color_override("font_color", look.color);
    label->set_horizontal_alignment(look.align);
    label->set_vertical_alignment(look.valign);
    if (look.outline_size > 0) {
        label->add_theme_constant_override("outline_size", look.outline_size);
        label->add_theme_color_override("font_outline_color", look.outline_color);
    }
    label->set_text_fit(look.fit);
    return label;
}

inline void place_control(Control& c, const Rect2& r) {
    c.set_position(r.position);
    c.set_size(r.size);
}

} // namespace vordane
