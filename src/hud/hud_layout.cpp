/*
 * Derives the HUD's rectangles from the four values from_viewport sets: width, height, f and m.
 * The rectangles build on one another: the unit panel places the overlay menu, both make up the
 * right column, and fit_dialog steers the dialogs round that column, the banner, the help text and
 * the log. Nothing is cached, so a change to unit_panel moves everything that follows from it.
 */
#include "hud/hud_layout.hpp"

#include <algorithm>

namespace vordane {

HudLayout HudLayout::from_viewport(Vector2 size) {
    HudLayout l;
    l.width = size.x;
    l.height = size.y;
    float shorter = std::min(size.x, size.y);
    // An empty viewport falls back to scale 1 rather than collapsing the scaled sizes to zero.
    l.f = shorter > 0.0f ? shorter / 720.0f : 1.0f;
    l.m = 10.0f * l.f;
    return l;
}

Rect2 HudLayout::help_label() const {
    Rect2 end = end_turn_button();
    // At scale 1 END ends at 100, so the help text starts at 104 rather than 95.
    float top = std::max(m + 85 * f, end.end().y + 4 * f);
    return {{m + 8 * f, top}, {s(200), s(40)}};
}

Rect2 HudLayout::unit_panel() const {
    float bw = std::clamp(0.28f * width, 120.0f, 300.0f);
    float bh = 0.18f * height;
    return {{width - m - bw, m + 34 * f + 4 * f}, {bw, bh}};
}

HudLayout::UnitPanel HudLayout::unit_panel_inside() const {
    Rect2 panel = unit_panel();
    float bw = panel.size.x, bh = panel.size.y;
    UnitPanel u;
    u.p = 0.05f * bw;
    u.cw = bw - 2 * u.p;
    u.ch = bh - 2 * u.p;
    float eye = std::clamp(0.15f * bw, 24.0f, 40.0f);
    u.eye_button = {{bw - u.p - eye, u.p}, {eye, eye}};
    u.mp_column_width = std::clamp(0.12f * u.cw, 14.0f, 24.0f);
    u.dot_size = std::clamp(0.9f * u.mp_column_width, 10.0f, 20.0f);
    u.heat_row = 0.15f * u.ch;
    float heat_y = bh - u.p - u.heat_row;
    // The height equals 0.85 * ch, which turns negative once the panel is shallower than its two
    // margins; the floor keeps fitted_dot_size from returning a negative size.
    u.mp_column = {{u.p, u.p}, {u.mp_column_width, std::max(0.0f, heat_y - u.p)}};
    u.doll = {{u.p + u.mp_column_width + 0.5f * u.p, u.p + 0.15f * u.ch},
              {u.cw - u.mp_column_width - u.p, 0.85f * u.ch}};
    // 1.2 doll widths about the doll's middle, but never past the panel's inner margin nor under the eye
    // button beside it, so a long name that fills the line stays readable.
    const float name_x = std::max(u.p, u.doll.position.x - 0.1f * u.doll.size.x);
    // On a 720 x 1280 viewport the three limits are about 191.5, 201.4 and 156.2, so the eye
    // button decides.
    const float name_end =
        std::min({bw - u.p, u.doll.position.x + 1.1f * u.doll.size.x, u.eye_button.position.x - 0.5f * u.p});
    u.name_label = {{name_x, u.doll.position.y - 0.15f * u.ch}, {name_end - name_x, 0.12f * bh}};
    u.name_font = std::clamp(static_cast<int>(0.08f * bh), 8, 14);
    float hs = u.heat_row;
    u.heat_icon = {{u.p, heat_y}, {hs, hs}};
    // The width left after the icon (hs), the label (1.5 hs) and one p; the label then ends half a
    // p short of the inner margin.
    u.heat_bar = {{u.p + hs, heat_y + 0.15f * hs}, {u.cw - hs - 1.5f * hs - u.p, 0.8f * hs}};
    u.heat_label = {{u.heat_bar.end().x + 0.5f * u.p, heat_y}, {1.5f * hs, hs}};
    u.heat_font = std::clamp(static_cast<int>(0.6f * hs), 8, 14);
    return u;
}

float HudLayout::fitted_dot_size(int visible) const {
    UnitPanel u = unit_panel_inside();
    // Also avoids dividing by zero. At 1280 x 720 the column is about 84.7 high: four dots keep
    // size 20, six shrink to 14.1.
    if (visible <= 0) return u.dot_size;
    return std::min(u.dot_size, u.mp_column.size.y / static_cast<float>(visible));
}

Rect2 HudLayout::overlay_menu(float menu_width) const {
    Rect2 panel = unit_panel();
    // Height is left at 0 because only the width is known here; right_column fills it in before it
    // uses the menu's end.
    return {{panel.end().x - menu_width, panel.end().y + 5 * f}, {menu_width, 0}};
}

Rect2 HudLayout::right_column() const {
    Rect2 panel = unit_panel();
    Vector2 menu_size = overlay_menu_size();
    Rect2 menu = overlay_menu(menu_size.x);
    menu.size = menu_size;
    return panel.expand_to(menu.position).expand_to(menu.end());
}

Rect2 HudLayout::active_unit_banner() const {
    float centred = (width - BANNER_WIDTH) / 2;
    // At 720 x 1280 centring gives 210 but the panel allows 198.4, so the bar moves left. The
    // floor of 0 keeps its left edge on screen.
    float beside_panel = unit_panel().position.x - m - BANNER_WIDTH;
    return {{std::max(0.0f, std::min(centred, beside_panel)), BANNER_REST_Y}, {BANNER_WIDTH, BANNER_HEIGHT}};
}

// Tries the wanted rectangle, raised by lift, in two places and takes the larger area. At 1280 x
// 720 the movement dialog wants 1088 x 324: beside the column it gets 640 x 324, below it 1088 x
// 85.2, so it goes beside. At 720 x 1280 the choice is 264 x 576 or 612 x 398.8, so it goes below.
Rect2 HudLayout::fit_dialog(Vector2 size, float lift) const {
    const Rect2 laid{{(width - size.x) / 2, (height - size.y) / 2 - lift}, size};
    const Rect2 column = right_column();
    const float log_top = combat_log().position.y;
    const float top = std::max(laid.position.y, banner_bottom() + m);
    const float centre = width / 2;
    // Beside the column: symmetric about the centre, clear of the column and of the help text.
    float beside_w =
        std::min({size.x, 2 * (column.position.x - m - centre), 2 * (centre - help_label().end().x - m)});
    float beside_h = std::min(size.y, log_top - m - top);
    // Below the column: full width.
    const float below_top = std::max(top, column.end().y + m);
    float below_h = std::min(size.y, log_top - m - below_top);
    // Checked before the areas are compared, since two negative sides would multiply to a positive
    // area. If neither place has room, the dialog keeps its wanted rectangle and may overlap the
    // panels.
    const bool beside_fits = beside_w > 0 && beside_h > 0;
    const bool below_fits = below_h > 0;
    if (!beside_fits && !below_fits) return laid;
    if (beside_fits && (!below_fits || beside_w * beside_h >= size.x * below_h))
        return {{centre - beside_w / 2, top}, {beside_w, beside_h}};
    return {{laid.position.x, below_top}, {size.x, below_h}};
}

Rect2 HudLayout::movement_dialog() const {
    return fit_dialog({0.85f * width, 0.45f * height}, 50 * f);
}

Rect2 HudLayout::physical_attack_dialog() const {
    return fit_dialog({0.85f * width, 0.5f * height}, 60 * f);
}

// Centred on the whole viewport without fit_dialog, so the fixed panels do not shift or narrow it;
// the same goes for the pause menu.
Rect2 HudLayout::confirmation_dialog() const {
    Vector2 size{s(420), s(90)};
    return {{(width - size.x) / 2, (height - size.y) / 2}, size};
}

Rect2 HudLayout::pause_menu() const {
    Vector2 size{0.8f * width, 0.5f * height};
    return {{(width - size.x) / 2, (height - size.y) / 2}, size};
}

} // namespace vordane
