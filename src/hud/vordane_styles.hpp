// The battle HUD's one look: factories of fresh flat style boxes (translucent dark blue-grey panels with
// light-blue borders, slanted main panels with a glow, green and red buttons, a gold-framed game-over
// box) and the fixed text colours. Border widths, radii and shadows of the larger boxes scale with the
// HUD factor f (int(n * f), truncated) so the look keeps its proportions from the 720-pixel layout;
// the small fixed-size boxes, shadow offsets and skews never scale. Each call makes a new box the caller
// owns and may change.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/ui/style_box_flat.hpp"

namespace vordane {

class VordaneStyles {
  public:
    explicit VordaneStyles(float scale_factor = 1.0f) : scale_factor(scale_factor) {}

    // Fixed at construction; two kits with the same factor make identical boxes.
    float scale_factor = 1.0f;

    // int(n * scale_factor), truncated toward zero.
    int scaled(float n) const;

    StyleBoxHandle create_main_panel_style(float opacity = 0.5f) const;
    StyleBoxHandle create_secondary_panel_style(float opacity = 0.7f) const;
    StyleBoxHandle create_info_panel_style() const;
    StyleBoxHandle create_log_panel_style() const;
    StyleBoxHandle create_weapon_info_panel_style() const;
    StyleBoxHandle create_positive_button_style() const;
    StyleBoxHandle create_positive_button_hover_style() const;
    StyleBoxHandle create_negative_button_style() const;
    StyleBoxHandle create_negative_button_hover_style() const;
    StyleBoxHandle create_close_button_style() const;
    StyleBoxHandle create_close_button_hover_style() const;
    StyleBoxHandle create_collapse_button_style() const;
    StyleBoxHandle create_collapse_button_hover_style() const;
    StyleBoxHandle create_confirm_tick_button_style() const;
    StyleBoxHandle create_cancel_cross_button_style() const;
    StyleBoxHandle create_text_input_style() const;
    StyleBoxHandle create_scrollbar_grabber_style() const;
    StyleBoxHandle create_scrollbar_background_style() const;
    StyleBoxHandle create_combat_log_text_style() const;
    StyleBoxHandle create_header_style() const;
    StyleBoxHandle create_confirmation_panel_style() const;
    StyleBoxHandle create_end_turn_button_style() const;
    StyleBoxHandle create_end_turn_button_hover_style() const;
    StyleBoxHandle create_eye_button_style() const;
    StyleBoxHandle create_eye_button_hover_style() const;
    StyleBoxHandle create_cancel_movement_button_style() const;
    StyleBoxHandle create_cancel_movement_button_hover_style() const;
    StyleBoxHandle create_heat_bar_background_style() const;
    StyleBoxHandle create_heat_bar_fill_style() const;
    StyleBoxHandle create_weapon_info_header_style() const;
    StyleBoxHandle create_game_over_panel_style() const;
    StyleBoxHandle create_mech_inspector_panel_style() const;
    StyleBoxHandle create_paper_doll_modal_style() const;
    StyleBoxHandle create_overlay_menu_style() const;
    StyleBoxHandle create_toggle_button_style(bool is_active) const;
    StyleBoxHandle create_switch_background_style(bool enabled = true) const;
    StyleBoxHandle create_switch_slider_style(bool enabled = true) const;

    // Titles and headings.
    static Color get_cyan_text_color() { return {0.7f, 0.9f, 1.0f, 1.0f}; }
    // Default text of the combat log.
    static Color get_white_text_color() { return {0.85f, 0.92f, 1.0f, 1.0f}; }
    // Outline of title texts.
    static Color get_outline_color() { return {0.0f, 0.1f, 0.2f, 1.0f}; }
    // The confirmation's tick and cross glyphs (the borders of their boxes).
    static Color get_positive_color() { return {0.1f, 0.9f, 0.1f, 1.0f}; }
    static Color get_negative_color() { return {0.95f, 0.15f, 0.15f, 1.0f}; }
    static Color get_weapon_energy_color() { return {0.5f, 0.8f, 0.5f, 1.0f}; }
    static Color get_weapon_ballistic_color() { return {0.8f, 0.7f, 0.5f, 1.0f}; }
    static Color get_weapon_missile_color() { return {0.5f, 0.5f, 0.8f, 1.0f}; }
};

} // namespace vordane
