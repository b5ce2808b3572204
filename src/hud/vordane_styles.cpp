/*
 * Makes the style boxes of the HUD's panels, buttons, bars and switches. Each create method starts
 * a Box with a background colour, chains the border, corner, shadow and skew settings it wants,
 * and returns the finished shared handle. A new style box is made on every call, so a change to
 * one result does not reach another, and a changed scale_factor shows only in boxes created
 * afterwards. Hover variants take the normal box and replace its background. Sizes passed through
 * scaled() follow scale_factor; plain numbers stay fixed.
 */
#include "hud/vordane_styles.hpp"

namespace vordane {

namespace {

// Shared by the main, weapon info and confirmation panels, so a change here recolours all three.
// HEADER_BORDER is the same blue at 0.8 opacity.
constexpr Color PANEL_BORDER{0.3f, 0.7f, 1.0f, 1.0f};
constexpr Color QUIET_BORDER{0.2f, 0.4f, 0.6f, 0.8f};
constexpr Color HEADER_BORDER{0.3f, 0.7f, 1.0f, 0.8f};

// A small builder around one style box. Each setter returns the Box itself, so calls can be
// chained on a temporary within a return statement.
struct Box {
    // The handle shares ownership, so the style box outlives the Box that configured it. Copying a
    // Box would not copy the style: both would change the same one.
    StyleBoxHandle box = std::make_shared<StyleBoxFlat>();

    explicit Box(Color bg) {
        box->bg_color = bg;
        // Border and shadow start out transparent, so a style that never sets them shows neither.
        box->border_color = colors::TRANSPARENT;
        box->shadow_color = colors::TRANSPARENT;
    }
    Box& border(float width, Color c) {
        box->set_border_width_all(width);
        box->border_color = c;
        return *this;
    }
    // Widths are given as left, top, right, bottom, and one colour serves all four sides. It
    // replaces whatever border() set before.
    Box& borders(float left, float top, float right, float bottom, Color c) {
        box->border_width[0] = left;
        box->border_width[1] = top;
        box->border_width[2] = right;
        box->border_width[3] = bottom;
        box->border_color = c;
        return *this;
    }
    Box& radius(float r) {
        box->set_corner_radius_all(r);
        return *this;
    }
    // Stored in the order tl, tr, br, bl; the log panel's 4, 8, 8, 4 therefore rounds tr and br
    // more strongly.
    Box& radii(float tl, float tr, float br, float bl) {
        box->corner_radius[0] = tl;
        box->corner_radius[1] = tr;
        box->corner_radius[2] = br;
        box->corner_radius[3] = bl;
        return *this;
    }
    Box& shadow(Color c, float size, Vector2 offset) {
        box->shadow_color = c;
        box->shadow_size = size;
        box->shadow_offset = offset;
        return *this;
    }
    // Slants along x only; the y part stays 0.
    Box& skew(float x) {
        box->skew = {x, 0.0f};
        return *this;
    }
    Box& blend() {
        box->border_blend = true;
        return *this;
    }
    Box& aa() {
        box->anti_aliased = true;
        return *this;
    }
    // Lets a whole chain be returned directly as a handle, before the temporary Box is gone.
    operator StyleBoxHandle() const { return box; }
};

// A hover box: the base box with only its background replaced.
StyleBoxHandle with_bg(StyleBoxHandle base, Color bg) {
    // Writes into the box it was given and does not copy it. That works because every caller
    // passes one it has just created; a handle already in use would change its look everywhere it
    // is shared.
    base->bg_color = bg;
    return base;
}

} // namespace

// Drops the fraction to get whole pixels: 3 at a factor of 1.5 gives 4, not 4.5. A product below 1
// becomes 0, so a thin border disappears at a small enough factor.
int VordaneStyles::scaled(float n) const {
    return static_cast<int>(n * scale_factor);
}

StyleBoxHandle VordaneStyles::create_main_panel_style(float opacity) const {
    // The opacity parameter reaches only the background; border and shadow keep their own alpha
    // values.
    return Box({0.08f, 0.12f, 0.18f, opacity})
        .border(scaled(3), PANEL_BORDER)
        .radius(scaled(12))
        .shadow({0.3f, 0.7f, 1.0f, 0.6f}, scaled(10), {0, 3})
        .skew(0.05f)
        .blend()
        .aa();
}

StyleBoxHandle VordaneStyles::create_secondary_panel_style(float opacity) const {
    return Box({0.08f, 0.12f, 0.18f, opacity}).border(scaled(2), QUIET_BORDER).radius(scaled(8));
}

StyleBoxHandle VordaneStyles::create_info_panel_style() const {
    // With a zero offset the shadow surrounds the panel evenly instead of falling to one side.
    return Box({0.05f, 0.08f, 0.12f, 0.85f})
        .border(scaled(2), QUIET_BORDER)
        .radius(scaled(8))
        .shadow({0, 0, 0, 0.5f}, scaled(5), {0, 0});
}

StyleBoxHandle VordaneStyles::create_log_panel_style() const {
    return Box({0.05f, 0.08f, 0.12f, 0.75f})
        .border(scaled(2), QUIET_BORDER)
        .radii(scaled(4), scaled(8), scaled(8), scaled(4))
        .skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_weapon_info_panel_style() const {
    // The radii alternate between 4 and 12, so diagonally opposite corners match.
    return Box({0.04f, 0.06f, 0.1f, 0.98f})
        .border(scaled(3), PANEL_BORDER)
        .radii(scaled(4), scaled(12), scaled(4), scaled(12))
        .shadow({0.2f, 0.5f, 0.8f, 0.5f}, scaled(8), {0, 0})
        .skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_positive_button_style() const {
    return Box({0.15f, 0.35f, 0.15f, 0.9f})
        .border(scaled(2), {0.3f, 0.8f, 0.3f, 1})
        .radius(scaled(6))
        .skew(0.05f);
}

StyleBoxHandle VordaneStyles::create_positive_button_hover_style() const {
    // Border, radius and skew come from the normal style, so the button keeps its shape under the
    // pointer and edits to the normal style carry over.
    return with_bg(create_positive_button_style(), {0.2f, 0.45f, 0.2f, 0.95f});
}

StyleBoxHandle VordaneStyles::create_negative_button_style() const {
    return Box({0.35f, 0.15f, 0.15f, 0.9f})
        .border(scaled(2), {0.8f, 0.3f, 0.3f, 1})
        .radius(scaled(6))
        .skew(0.05f);
}

StyleBoxHandle VordaneStyles::create_negative_button_hover_style() const {
    return with_bg(create_negative_button_style(), {0.45f, 0.2f, 0.2f, 0.95f});
}

StyleBoxHandle VordaneStyles::create_close_button_style() const {
    return Box({0.4f, 0.15f, 0.15f, 0.8f})
        .border(scaled(2), {0.8f, 0.3f, 0.3f, 0.8f})
        .radius(scaled(4))
        .skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_close_button_hover_style() const {
    return with_bg(create_close_button_style(), {0.6f, 0.2f, 0.2f, 0.9f});
}

StyleBoxHandle VordaneStyles::create_collapse_button_style() const {
    // Border and radius are fixed here and do not grow with scale_factor, unlike those of the
    // close button.
    return Box({0.1f, 0.15f, 0.2f, 0.8f}).border(1, {0.3f, 0.5f, 0.7f, 0.8f}).radius(4);
}

StyleBoxHandle VordaneStyles::create_collapse_button_hover_style() const {
    return with_bg(create_collapse_button_style(), {0.15f, 0.2f, 0.28f, 0.9f});
}

StyleBoxHandle VordaneStyles::create_confirm_tick_button_style() const {
    // The border colour is fetched from get_positive_color(), so it follows that colour, while the
    // background is set here on its own.
    return Box({0.05f, 0.3f, 0.05f, 0.8f}).border(2, get_positive_color()).radius(4);
}

StyleBoxHandle VordaneStyles::create_cancel_cross_button_style() const {
    return Box({0.3f, 0.05f, 0.05f, 0.8f}).border(2, get_negative_color()).radius(4);
}

StyleBoxHandle VordaneStyles::create_text_input_style() const {
    return Box({0.05f, 0.08f, 0.12f, 0.9f}).border(1, QUIET_BORDER).radius(4);
}

StyleBoxHandle VordaneStyles::create_scrollbar_grabber_style() const {
    // Sets no border, so the transparent one from the Box constructor stays. The background below
    // uses the same radius and skew, which keeps the two shapes alike.
    return Box({0.3f, 0.5f, 0.7f, 0.9f}).radius(6).skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_scrollbar_background_style() const {
    return Box({0.08f, 0.12f, 0.18f, 0.7f}).radius(6).skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_combat_log_text_style() const {
    return Box({0.03f, 0.05f, 0.08f, 0.5f}).border(1, {0.15f, 0.3f, 0.45f, 0.5f}).radius(4);
}

StyleBoxHandle VordaneStyles::create_header_style() const {
    // Only the bottom side has a width, which draws a line under the header.
    // create_weapon_info_header_style() repeats these values on its own, so a change to one must
    // be made in both to keep them alike.
    return Box({0.08f, 0.15f, 0.25f, 0.95f}).borders(0, 0, 0, scaled(2), HEADER_BORDER).skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_confirmation_panel_style() const {
    // Has the main panel's border, shadow and skew, but a smaller radius and a fixed background
    // opacity of 0.5.
    return Box({0.08f, 0.12f, 0.18f, 0.5f})
        .border(scaled(3), PANEL_BORDER)
        .radius(scaled(8))
        .shadow({0.3f, 0.7f, 1.0f, 0.6f}, scaled(10), {0, 3})
        .skew(0.05f)
        .blend()
        .aa();
}

StyleBoxHandle VordaneStyles::create_end_turn_button_style() const {
    // The top border is 1 wide and the other sides 2; the cancel-movement button uses the same
    // widths and radius.
    return Box({0.15f, 0.35f, 0.2f, 0.9f}).borders(2, 1, 2, 2, {0.3f, 0.7f, 0.4f, 1}).radius(4);
}

StyleBoxHandle VordaneStyles::create_end_turn_button_hover_style() const {
    return with_bg(create_end_turn_button_style(), {0.2f, 0.45f, 0.25f, 1});
}

StyleBoxHandle VordaneStyles::create_eye_button_style() const {
    return Box({0.1f, 0.15f, 0.22f, 0.9f}).border(2, {0.3f, 0.6f, 0.9f, 0.9f}).radius(6);
}

StyleBoxHandle VordaneStyles::create_eye_button_hover_style() const {
    return with_bg(create_eye_button_style(), {0.15f, 0.22f, 0.32f, 0.95f});
}

StyleBoxHandle VordaneStyles::create_cancel_movement_button_style() const {
    return Box({0.35f, 0.1f, 0.1f, 0.9f}).borders(2, 1, 2, 2, {0.8f, 0.2f, 0.2f, 1}).radius(4);
}

StyleBoxHandle VordaneStyles::create_cancel_movement_button_hover_style() const {
    return with_bg(create_cancel_movement_button_style(), {0.5f, 0.15f, 0.15f, 1});
}

StyleBoxHandle VordaneStyles::create_heat_bar_background_style() const {
    return Box({0.1f, 0.1f, 0.1f, 0.8f}).border(1, {0.3f, 0.3f, 0.3f, 1}).radius(2);
}

StyleBoxHandle VordaneStyles::create_heat_bar_fill_style() const {
    // The radius is one less than the 2 of the background, whose border is 1 wide. The colour is
    // constant and does not depend on the heat.
    return Box({0.2f, 0.7f, 0.3f, 1}).radius(1);
}

StyleBoxHandle VordaneStyles::create_weapon_info_header_style() const {
    return Box({0.08f, 0.15f, 0.25f, 0.95f}).borders(0, 0, 0, scaled(2), HEADER_BORDER).skew(0.03f);
}

StyleBoxHandle VordaneStyles::create_game_over_panel_style() const {
    return Box({0.1f, 0.1f, 0.1f, 0.95f}).border(4, {1.0f, 0.843f, 0.0f, 1});
}

StyleBoxHandle VordaneStyles::create_mech_inspector_panel_style() const {
    return Box({0.15f, 0.15f, 0.2f, 0.95f}).border(3, colors::CYAN);
}

StyleBoxHandle VordaneStyles::create_paper_doll_modal_style() const {
    return Box({0.06f, 0.09f, 0.13f, 0.95f})
        .borders(3, 2, 3, 3, {0.2f, 0.55f, 0.85f, 0.95f})
        .radius(10)
        .shadow({0.15f, 0.35f, 0.55f, 0.5f}, 8, {0, 3});
}

StyleBoxHandle VordaneStyles::create_overlay_menu_style() const {
    return Box({0.08f, 0.12f, 0.18f, 0.95f}).border(2, {0.3f, 0.6f, 0.9f, 0.9f}).radius(8);
}

StyleBoxHandle VordaneStyles::create_toggle_button_style(bool is_active) const {
    // The state changes colours only. Widths and radius are the same for both, so switching does
    // not alter the button's shape.
    Color bg = is_active ? Color{0.12f, 0.18f, 0.25f, 0.8f} : Color{0.08f, 0.1f, 0.14f, 0.6f};
    Color edge = is_active ? Color{0.3f, 0.7f, 0.5f, 0.8f} : Color{0.2f, 0.3f, 0.4f, 0.5f};
    return Box(bg).borders(2, 1, 2, 1, edge).radius(4);
}

StyleBoxHandle VordaneStyles::create_switch_background_style(bool enabled) const {
    Color bg = enabled ? Color{0.2f, 0.2f, 0.25f, 0.8f} : Color{0.15f, 0.15f, 0.15f, 0.5f};
    Color edge = enabled ? Color{0.3f, 0.5f, 0.7f, 0.9f} : Color{0.2f, 0.2f, 0.2f, 0.5f};
    return Box(bg).border(2, edge).radius(10).aa();
}

StyleBoxHandle VordaneStyles::create_switch_slider_style(bool enabled) const {
    // The knob is a named Box and not a single chain because its shadow is added only when
    // enabled; when disabled the shadow stays transparent.
    Box knob(enabled ? Color{0.6f, 0.6f, 0.7f, 1} : Color{0.4f, 0.4f, 0.4f, 0.6f});
    knob.radius(8).aa();
    if (enabled) knob.shadow({0.3f, 0.5f, 0.7f, 0.5f}, 3, {0, 1});
    return knob;
}

} // namespace vordane
