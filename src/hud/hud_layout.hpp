// The battle HUD's geometry, computed once from the visible viewport: the scale f, the margin m = 10 f
// and the rectangle of every fixed widget. A size N of the 720-pixel layout is int(N * f), truncated.
//
// f is the viewport's shorter side over 720: on a portrait screen (the layout's own shape) that is its
// width, exactly as the layout was drawn; on a landscape screen the height, so a 1280 x 720 window gets
// the 720 layout's sizes instead of ones 1.8 times as tall as the screen has room for.
#pragma once

#include "engine/core/math_types.hpp"

namespace vordane {

struct HudLayout {
    // The active-unit banner that slides in at the top centre, in plain pixels (not scaled), at rest.
    static constexpr float BANNER_WIDTH = 300.0f;
    static constexpr float BANNER_HEIGHT = 50.0f;
    static constexpr float BANNER_REST_Y = 20.0f;
    // The map-overlay menu at scale 1: its title and five toggles of 38.
    static constexpr Vector2 OVERLAY_MENU_BASE_SIZE{180.0f, 35.0f + 5 * 38.0f + 10.0f};

    float width = 720.0f;   // W
    float height = 1280.0f; // H
    float f = 1.0f;
    float m = 10.0f;

    static HudLayout from_viewport(Vector2 size);

    // int(n * f)
    float s(float n) const { return static_cast<float>(static_cast<int>(n * f)); }

    // --- Top bar ---
    Vector2 turn_label_position() const { return {m + 8 * f, m + 4 * f}; }
    Vector2 phase_label_position() const { return {m + 8 * f, m + 30 * f}; }
    Rect2 end_turn_button() const { return {{m + 8 * f, m + 52 * f}, {s(100), s(38)}}; }
    Rect2 menu_button() const { return {{width - m - 34 * f, m}, {s(34), s(34)}}; }
    // Under the END button; the layout's m + 85 f would put its first line across END's lower edge.
    Rect2 help_label() const;
    // Top centre like the banner, so it sits just under the banner's resting place instead of under it.
    Rect2 cancel_movement_button() const {
        return {{(width - s(120)) / 2, banner_bottom() + m}, {s(120), s(35)}};
    }

    // Turn, phase, END and the help text.
    Rect2 top_left_column() const {
        Rect2 help = help_label();
        return {{m, m}, help.end() - Vector2{m, m}};
    }

    // --- Active-unit banner ---
    // Centred, but moved left where the centred bar would run into the unit panel (a narrow portrait
    // screen), so both can show at once.
    Rect2 active_unit_banner() const;
    float banner_bottom() const { return BANNER_REST_Y + BANNER_HEIGHT; }

    // --- Unit panel ---
    // bw = 0.28 W clamped to 120..300, bh = 0.18 H, right-aligned just under the menu button.
    Rect2 unit_panel() const;
    struct UnitPanel {
        float p = 0, cw = 0, ch = 0;
        Rect2 eye_button;
        float mp_column_width = 0;
        float dot_size = 0; // before fitting the visible dots into the column
        Rect2 mp_column;    // from the top inner margin down to the heat row
        Rect2 doll;
        Rect2 name_label;
        int name_font = 0;
        float heat_row = 0; // hs
        Rect2 heat_icon;
        Rect2 heat_bar;
        Rect2 heat_label;
        int heat_font = 0;
    };
    // In the unit panel's own frame.
    UnitPanel unit_panel_inside() const;
    // The size of each of `visible` dots so that they fit the column: the layout's size, smaller only
    // when that many would run into the heat row.
    float fitted_dot_size(int visible) const;

    // --- Below and around ---
    Rect2 overlay_menu(float menu_width) const;
    Vector2 overlay_menu_size() const { return {s(OVERLAY_MENU_BASE_SIZE.x), s(OVERLAY_MENU_BASE_SIZE.y)}; }
    // The unit panel and the overlay menu opened under it: the column the dialogs keep clear of.
    Rect2 right_column() const;
    Rect2 combat_log() const { return {{m, height - 0.26f * height - m}, {0.95f * width, 0.26f * height}}; }

    // --- Dialogs ---
    // The movement and physical-attack dialogs keep clear of the top bar, the banner, the right column
    // and the combat log, which all show with them: narrowed beside the column (landscape) or moved
    // below it (portrait), whichever leaves the larger dialog; never larger than the layout's size.
    Rect2 movement_dialog() const;
    Rect2 physical_attack_dialog() const;
    Rect2 confirmation_dialog() const;
    Rect2 pause_menu() const;
    Vector2 facing_selector_size() const { return {s(300), s(300)}; }
    // The band the facing dial is kept inside vertically: under the banner, above the combat log.
    float facing_selector_top() const { return banner_bottom() + m; }
    float facing_selector_bottom() const { return combat_log().position.y - m; }

    // --- The map ---
    // Where the map shows through the fixed panels: under the top bar and the banner, above the combat
    // log, beside the right column (landscape) or below it (portrait), whichever is larger. A hex the
    // player is asked to tap belongs here.
    Rect2 open_map() const;

  private:
    Rect2 fit_dialog(Vector2 size, float lift) const;
};

} // namespace vordane
