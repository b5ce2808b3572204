/*
 * Stores looks in one map per kind and builds the default theme that is used as the last fallback.
 * The setters replace an entry under its type and name; the getters all look it up through find_in
 * and report a missing entry as an empty optional, or as a null handle for style boxes. Names are
 * plain strings, so a misspelt one compiles and simply finds nothing.
 */
#include "engine/core/ui/theme.hpp"

namespace vordane {

namespace {
// The key holds the type first and the name second, the reverse of the argument order in the
// public methods. An empty optional keeps a missing entry apart from a stored 0, such as the
// default "margin_left".
template <class M>
auto find_in(const M& map, const std::string& type, const std::string& name)
    -> std::optional<typename M::mapped_type> {
    auto it = map.find({type, name});
    if (it == map.end()) return std::nullopt;
    return it->second;
}

ThemeHandle build_default_theme() {
    auto t = std::make_shared<Theme>();
    const Color text{0.92f, 0.92f, 0.92f, 1.0f};
    const Color disabled_text{0.55f, 0.55f, 0.55f, 1.0f};
    for (const char* type : {"Label", "Button", "LineEdit", "RichTextLabel", "OptionButton", "ProgressBar"}) {
        t->set_color("font_color", type, text);
        t->set_color("font_disabled_color", type, disabled_text);
        t->set_font_size("font_size", type, 16);
    }
    t->set_color("font_outline_color", "Label", colors::BLACK);
    t->set_color("font_shadow_color", "Label", colors::TRANSPARENT);
    t->set_constant("shadow_offset_x", "Label", 1);
    t->set_constant("shadow_offset_y", "Label", 1);
    t->set_color("default_color", "RichTextLabel", text);
    t->set_color("font_placeholder_color", "LineEdit", Color{0.6f, 0.6f, 0.6f, 0.7f});
    t->set_color("caret_color", "LineEdit", text);

    // All four types hold the same box, so changing it through one of them changes the others too;
    // take a copy() first to alter just one.
    auto panel = make_style_box({0.13f, 0.14f, 0.17f, 0.95f}, 6, 1, {0.35f, 0.37f, 0.42f, 1});
    panel->set_content_margin_all(8);
    t->set_stylebox("panel", "Panel", panel);
    t->set_stylebox("panel", "PanelContainer", panel);
    t->set_stylebox("panel", "PopupPanel", panel);
    t->set_stylebox("panel", "AcceptDialog", panel);

    // Each call makes a new box, so the states of the two button types can be changed one by one.
    // The margins give a minimum size of 20 by 10 before any text.
    auto button = [](Color bg) {
        auto b = make_style_box(bg, 4, 1, {0.45f, 0.5f, 0.58f, 1});
        b->content_margin[0] = b->content_margin[2] = 10;
        b->content_margin[1] = b->content_margin[3] = 5;
        return b;
    };
    for (const char* type : {"Button", "OptionButton"}) {
        t->set_stylebox("normal", type, button({0.22f, 0.26f, 0.32f, 1}));
        t->set_stylebox("hover", type, button({0.29f, 0.34f, 0.42f, 1}));
        t->set_stylebox("pressed", type, button({0.16f, 0.36f, 0.55f, 1}));
        t->set_stylebox("disabled", type, button({0.18f, 0.19f, 0.21f, 1}));
    }
    auto edit = make_style_box({0.08f, 0.09f, 0.11f, 1}, 3, 1, {0.4f, 0.42f, 0.48f, 1});
    edit->content_margin[0] = edit->content_margin[2] = 6;
    edit->content_margin[1] = edit->content_margin[3] = 4;
    t->set_stylebox("normal", "LineEdit", edit);
    auto focus = make_style_box({0, 0, 0, 0}, 3, 2, {0.35f, 0.6f, 0.95f, 1});
    // Leaves out the fill, so only the two-pixel border is drawn and the control beneath stays
    // visible. LineEdit and Button share this box.
    focus->draw_center = false;
    t->set_stylebox("focus", "LineEdit", focus);
    t->set_stylebox("focus", "Button", focus);
    // With a transparent background and no border or shadow this box draws nothing, and its
    // margins are 0.
    t->set_stylebox("normal", "RichTextLabel", make_style_box({0, 0, 0, 0}));
    t->set_stylebox("background", "ProgressBar", make_style_box({0.1f, 0.1f, 0.12f, 1}, 3));
    t->set_stylebox("fill", "ProgressBar", make_style_box({0.2f, 0.6f, 0.3f, 1}, 3));

    t->set_stylebox("slider", "HSlider",
                    make_style_box({0.1f, 0.1f, 0.12f, 1}, 3, 1, {0.35f, 0.37f, 0.42f, 1}));
    t->set_stylebox("grabber_area", "HSlider", make_style_box({0.2f, 0.45f, 0.7f, 1}, 3));
    t->set_color("grabber_color", "HSlider", Color{0.85f, 0.88f, 0.92f, 1});
    t->set_color("grabber_highlight_color", "HSlider", colors::WHITE);
    // HSlider takes its minimum size from this: 18 by 18. At that height its track is floor(18 *
    // 0.25) = 4 pixels high, so rounded_rect limits the track's corner radius of 3 to 2.
    t->set_constant("grabber_radius", "HSlider", 9);

    t->set_stylebox("scroll", "VScrollBar", make_style_box({0.1f, 0.1f, 0.12f, 1}, 3));
    t->set_stylebox("grabber", "VScrollBar", make_style_box({0.35f, 0.37f, 0.42f, 1}, 3));
    t->set_stylebox("grabber_highlight", "VScrollBar", make_style_box({0.45f, 0.48f, 0.55f, 1}, 3));
    t->set_stylebox("grabber_pressed", "VScrollBar", make_style_box({0.55f, 0.6f, 0.7f, 1}, 3));

    t->set_constant("separation", "VBoxContainer", 4);
    t->set_constant("separation", "HBoxContainer", 4);
    t->set_constant("h_separation", "GridContainer", 4);
    t->set_constant("v_separation", "GridContainer", 4);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t->set_constant(side, "MarginContainer", 0);
    t->set_constant("outline_size", "Label", 0);
    t->set_constant("line_separation", "RichTextLabel", 2);
    return t;
}
} // namespace

void Theme::set_color(const std::string& name, const std::string& type, const Color& c) {
    _colors[{type, name}] = c;
}
void Theme::set_font_size(const std::string& name, const std::string& type, int size) {
    _font_sizes[{type, name}] = size;
}
void Theme::set_constant(const std::string& name, const std::string& type, int value) {
    _constants[{type, name}] = value;
}
// Stores the handle, not a copy of the box, so later changes the caller makes to the box show up
// in the theme.
void Theme::set_stylebox(const std::string& name, const std::string& type, StyleBoxHandle box) {
    _styleboxes[{type, name}] = std::move(box);
}

std::optional<Color> Theme::get_color(const std::string& name, const std::string& type) const {
    return find_in(_colors, type, name);
}
std::optional<int> Theme::get_font_size(const std::string& name, const std::string& type) const {
    return find_in(_font_sizes, type, name);
}
std::optional<int> Theme::get_constant(const std::string& name, const std::string& type) const {
    return find_in(_constants, type, name);
}
// A stored null handle and a missing entry look the same to the caller, who has to test the result
// before drawing with it.
StyleBoxHandle Theme::get_stylebox(const std::string& name, const std::string& type) const {
    return find_in(_styleboxes, type, name).value_or(nullptr);
}

const ThemeHandle& Theme::get_default() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The theme behind the handle is not const: a change made through it reaches every user
    // of the default look.
    static const ThemeHandle theme = build_default_theme();
    return theme;
}

} // namespace vordane
