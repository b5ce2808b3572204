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
    Rect2 cancel_movement_button() const { return {{(width - s(120)) / 2, m}, {s(120), s(35)}}; }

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
    Rect2 combat_log() const { return {{m, height - 0.26f * height - m}, {0.95f * width, 0.26f * height}}; }

    // --- Dialogs ---
    Rect2 movement_dialog() const;
    Rect2 physical_attack_dialog() const;
    Rect2 confirmation_dialog() const;
    Rect2 pause_menu() const;
    Vector2 facing_selector_size() const { return {s(300), s(300)}; }
};

} // namespace vordane
