/*
 * Offers five map overlays as toggle buttons and draws a line-of-sight check between two hexes.
 * Four toggles set a flag on the board's renderer; the fifth computes which hexes the player's
 * units cannot see and passes the list on by signal. While that one is on, each frame compares a
 * short signature of the units with the last one and recomputes when it differs. The visualizer is
 * a separate node that shares no state with the menu: it keeps a board and two hexes and works out
 * the verdict anew whenever it draws.
 */
#include "hud/battle_overlay_menu.hpp"

#include "battle/battle_hud_host.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "hud/hud_controls.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

// The order here is the order of the buttons from top to bottom. The keys also index the settings
// and the button map and are compared by name in press_toggle, so a new or renamed key needs its
// branch there.
const std::array<BattleOverlayMenu::Toggle, 5> BattleOverlayMenu::TOGGLES = {{
    {"elevation", "📊 Elevation"},
    {"coords", "📍 Coordinates"},
    {"terrain", "🌲 Terrain Type"},
    {"movement", "🚶 Move Cost"},
    {"los", "👁 Line of Sight"},
}};

// Each key is entered as off from the start, because press_toggle ignores a key that has no entry.
BattleOverlayMenu::BattleOverlayMenu() : OverlayMenuBase(NODE_NAME) {
    hide();
    set_mouse_filter(MouseFilter::STOP);
    for (const Toggle& t : TOGGLES)
        overlay_settings[t.key] = false;
}

float BattleOverlayMenu::get_menu_width() const {
    // Cut to a whole pixel in the same way as the width set in setup, so the two agree.
    return static_cast<float>(static_cast<int>(BASE_WIDTH * _f));
}

void BattleOverlayMenu::setup(float f) {
    // Only the first call counts: a second one would add another title and another set of buttons.
    // A later change of scale therefore has no effect here.
    if (_set_up) return;
    _set_up = true;
    _f = f;
    _styles = VordaneStyles(f);
    // Scales and cuts to whole pixels: at f = 1.5 an offset of 35 becomes 52, not 52.5.
    auto s = [f](float n) { return static_cast<float>(static_cast<int>(n * f)); };
    set_size({s(BASE_WIDTH), s(HudLayout::OVERLAY_MENU_BASE_SIZE.y)});
    _title = add_child_as(
        make_hud_label("Title", "MAP OVERLAYS",
                       {static_cast<int>(14 * f), VordaneStyles::get_cyan_text_color(),
                        HorizontalAlignment::LEFT, VerticalAlignment::CENTER, 0, colors::BLACK, true}));
    place_control(*_title, {{s(10), s(8)}, {s(160), s(22)}});
    for (size_t i = 0; i < TOGGLES.size(); ++i) {
        // A copy, since the press handler captures it and runs long after the loop has ended.
        const std::string key = TOGGLES[i].key;
        auto b = std::make_unique<Button>("Toggle_" + key);
        b->add_theme_font_size_override("font_size", static_cast<int>(13 * f));
        b->add_theme_color_override("font_color", Color{0.9f, 0.95f, 1.0f, 1.0f});
        b->add_theme_color_override("font_hover_color", Color{0.9f, 0.95f, 1.0f, 1.0f});
        b->add_theme_color_override("font_pressed_color", Color{0.9f, 0.95f, 1.0f, 1.0f});
        b->set_text_alignment(HorizontalAlignment::LEFT);
        b->set_text_fit(true);
        Button* raw = add_child_as(std::move(b));
        // At f = 1 the rows start at 35, 73, 111, 149 and 187, each 38 high, so they touch without
        // overlapping and the last ends at 225.
        place_control(*raw, {{s(10), s(35 + 38 * static_cast<float>(i))}, {s(160), s(38)}});
        raw->pressed.connect([this, key] { press_toggle(key); }, this);
        // Must be stored before restyle, which finds the button through this map and does nothing
        // without it.
        _buttons[key] = raw;
        restyle(key);
    }
}

// Null is allowed: the code that uses the scene checks for it, and the board lookup then finds
// none.
void BattleOverlayMenu::set_battle_scene(BattleHudHost* scene) {
    _scene = scene;
}

Button* BattleOverlayMenu::get_toggle_button(const std::string& key) const {
    auto it = _buttons.find(key);
    return it == _buttons.end() ? nullptr : it->second;
}

// Brings a button in line with its stored setting, so change the setting first. The same box
// serves normal, hover and pressed, which leaves the tick and the on/off style as the only signs
// of state.
void BattleOverlayMenu::restyle(const std::string& key) {
    Button* b = get_toggle_button(key);
    if (!b) return;
    const bool on = overlay_settings[key];
    for (const Toggle& t : TOGGLES)
        if (key == t.key) b->set_text(std::string(on ? "✓ " : "○ ") + t.label);
    StyleBoxHandle box = _styles.create_toggle_button_style(on);
    for (const char* state : {"normal", "hover", "pressed"})
        b->add_theme_stylebox_override(state, box);
    // Replaces the focus style with one that has no fill, so a focused button keeps its toggle
    // colours.
    auto none = std::make_shared<StyleBoxFlat>();
    none->draw_center = false;
    b->add_theme_stylebox_override("focus", none);
}

void BattleOverlayMenu::toggle_visibility() {
    set_visible(!is_visible());
}

bool BattleOverlayMenu::is_overlay_active(const std::string& key) const {
    auto it = overlay_settings.find(key);
    // An unknown key counts as off. Using find instead of the index operator keeps the query from
    // adding an entry.
    return it != overlay_settings.end() && it->second;
}

bool BattleOverlayMenu::is_mouse_over() const {
    return is_visible_in_tree() && get_global_rect().has_point(Viewport::main().get_mouse_position());
}

HexGrid* BattleOverlayMenu::find_board() const {
    // The host interface is cast across to Node to reach its children. The board is looked up on
    // each use and not kept, so a board replaced under the same name is picked up.
    auto* node = dynamic_cast<Node*>(_scene);
    return node ? dynamic_cast<HexGrid*>(node->get_node_or_null(HexGrid::NODE_NAME)) : nullptr;
}

HexSurfaceRenderer* BattleOverlayMenu::find_renderer(HexGrid& grid) const {
    // A child with the known name is preferred; the grid's own pointer is the second choice, and
    // the result is null if neither is of the right type.
    if (auto* r = dynamic_cast<HexSurfaceRenderer*>(grid.get_node_or_null(HexBoardDrawing::RENDERER_NAME)))
        return r;
    return dynamic_cast<HexSurfaceRenderer*>(grid._surface_renderer);
}

// Flips the setting and redraws the button first, then looks for the map to apply it to.
void BattleOverlayMenu::press_toggle(const std::string& key) {
    if (overlay_settings.find(key) == overlay_settings.end()) return;
    const bool state = !overlay_settings[key];
    overlay_settings[key] = state;
    restyle(key);
    // Without a board or its renderer the toggle changes nothing on the map, so nothing is announced.
    HexGrid* grid = find_board();
    if (!grid) return;
    HexSurfaceRenderer* renderer = find_renderer(*grid);
    if (!renderer) {
        log_warning("UI", "surface_renderer not found");
        return;
    }
    if (key == "elevation") renderer->set_show_elevation_labels(state);
    if (key == "coords") renderer->set_show_coordinates(state);
    if (key == "terrain") renderer->set_show_terrain_type(state);
    if (key == "movement") renderer->set_show_movement_cost(state);
    // No renderer flag exists for this one: listeners receive the hexes or the order to clear
    // them. The visible flag also switches the per-frame check in _process on and off.
    if (key == "los") {
        if (state) {
            los_overlay_visible = true;
            compute_and_announce();
        } else {
            los_overlay_visible = false;
            los_overlay_hexes->clear();
            los_overlay_cleared.emit();
        }
    }
    log_debug("UI", "Overlay set", Dict{{"key", key}, {"state", state}});
    overlay_changed.emit(key, state);
}

// In multiplayer the player's units may be in either list, so both are filtered by who controls
// the unit. Otherwise the player list is taken whole. Destroyed units stay in and are passed over
// by compute_shading.
std::vector<const Mech*> BattleOverlayMenu::own_units() const {
    std::vector<const Mech*> own;
    if (!_scene) return own;
    if (_scene->is_multiplayer_mode()) {
        for (const auto* list : {&_scene->get_player_mechs(), &_scene->get_enemy_mechs()})
            for (const Mech* m : *list)
                if (m && m->is_player_controlled) own.push_back(m);
    } else {
        for (const Mech* m : _scene->get_player_mechs())
            if (m) own.push_back(m);
    }
    return own;
}

// Tests each hex against the units until one sees it, so the cost grows with board size times
// units. Partial sight counts as seen: if one unit is blocked and another has a partial line, the
// hex stays unshaded. If all own units are destroyed, the whole board is shaded.
std::vector<HexOverlayEntry> BattleOverlayMenu::compute_shading(const HexGrid& grid,
                                                                const std::vector<const Mech*>& own) {
    std::vector<HexOverlayEntry> shaded;
    for (int q = 0; q < grid.grid_width; ++q)
        for (int r = 0; r < grid.grid_height; ++r) {
            const HexCoord hex{q, r};
            bool seen = false;
            for (const Mech* unit : own) {
                if (unit->is_destroyed) continue;
                // A unit sees its own hex without a calculation.
                if (unit->hex_position == hex ||
                    LineOfSight::calculate_verdict(grid, unit->hex_position, hex).result !=
                        LineOfSight::Result::BLOCKED) {
                    seen = true;
                    break;
                }
            }
            if (seen) continue;
            const HexCell* cell = grid.get_cell(hex);
            shaded.push_back({hex, SHADE_COLOR, cell ? static_cast<double>(cell->elevation) : 0.0});
        }
    return shaded;
}

void BattleOverlayMenu::compute_and_announce() {
    HexGrid* grid = find_board();
    if (!grid) return;
    const std::vector<const Mech*> own = own_units();
    // Stored before the test for an empty list; otherwise _process would find a difference and
    // come back here on every frame.
    _last_signature = unit_signature();
    if (own.empty()) {
        log_debug("UI", "No player units found for LOS overlay");
        return;
    }
    *los_overlay_hexes = compute_shading(*grid, own);
    los_overlay_requested.emit(*los_overlay_hexes);
    log_debug("UI", "LOS overlay showing out-of-LoS hexes",
              Dict{{"count", static_cast<int64_t>(los_overlay_hexes->size())}});
}

void BattleOverlayMenu::refresh_los_overlay() {
    // Recomputes without comparing signatures, so it also serves after changes the signature does
    // not contain, such as terrain.
    if (los_overlay_visible) compute_and_announce();
}

std::vector<int> BattleOverlayMenu::unit_signature() const {
    std::vector<int> sig;
    if (!_scene) return sig;
    // Every unit can block a line of sight, so the other side's moves count as well.
    for (const auto* list : {&_scene->get_player_mechs(), &_scene->get_enemy_mechs()})
        for (const Mech* m : *list) {
            if (!m) continue;
            sig.push_back(m->hex_position.q);
            sig.push_back(m->hex_position.r);
            // Three numbers per unit: column, row and flags. A living unit of the player at 4, 7
            // adds 4, 7, 2; once destroyed it adds 4, 7, 3. Any move, loss or change of control
            // thus alters the list.
            sig.push_back((m->is_destroyed ? 1 : 0) | (m->is_player_controlled ? 2 : 0));
        }
    return sig;
}

void BattleOverlayMenu::_process(double) {
    if (!los_overlay_visible || !_scene) return;
    // Building and comparing the signature is cheap next to the shading, which may run a
    // line-of-sight test per unit for each hex.
    if (unit_signature() != _last_signature) compute_and_announce();
}

void BattleOverlayMenu::_draw() {
    _styles.create_overlay_menu_style()->draw(*this, {Vector2{}, get_size()});
}

void BattleOverlayMenu::_gui_input(InputEvent& event) {
    using T = InputEvent::Type;
    // Motion is taken as well as clicks, so the map beneath does not react to a pointer moving
    // over the menu. Keys pass on.
    if (event.type == T::MOUSE_BUTTON || event.type == T::MOUSE_MOTION || event.type == T::TOUCH ||
        event.type == T::DRAG)
        accept_event();
}

// ---------------------------------------------------------------- line of sight

LoSVisualizer::LoSVisualizer() : Node2D("LoSVisualizer") {
    // Drawn over nodes with a lower z index, so the line is not hidden by the map.
    set_z_index(100);
}

HexGrid* LoSVisualizer::grid() const {
    // The token expires with the board, so a freed board reads as null here. Use this instead of
    // _grid, which may still hold the old address.
    return _grid && !_grid_token.expired() ? _grid : nullptr;
}

// A null board switches the display off. The redraw has to be requested, as drawing happens only
// on demand.
void LoSVisualizer::show_los(HexGrid* board, HexCoord from, HexCoord to) {
    _grid = board;
    _grid_token = board ? board->life_token() : std::weak_ptr<const void>{};
    _from = from;
    _to = to;
    _showing = board != nullptr;
    queue_redraw();
}

void LoSVisualizer::hide_los() {
    // Only the flag changes; board and hexes are kept until the next show_los.
    _showing = false;
    queue_redraw();
}

std::string LoSVisualizer::get_verdict_text() const {
    HexGrid* board = grid();
    if (!_showing || !board) return "";
    // Calculated at each call, so it follows changes on the board. A modifier of 2 gives PARTIAL
    // (+2).
    const LineOfSight::LoSData los = LineOfSight::calculate_los(*board, _from, _to);
    switch (los.result) {
    case LineOfSight::Result::CLEAR:
        return "CLEAR LoS";
    case LineOfSight::Result::PARTIAL:
        return format_text("PARTIAL (+%d)", los.to_hit_modifier);
    case LineOfSight::Result::BLOCKED:
        break;
    }
    return "BLOCKED";
}

void LoSVisualizer::_draw() {
    HexGrid* board = grid();
    if (!_showing || !board) return;
    const LineOfSight::LoSData los = LineOfSight::calculate_los(*board, _from, _to);
    const Color line = los.result == LineOfSight::Result::CLEAR     ? colors::GREEN
                       : los.result == LineOfSight::Result::PARTIAL ? colors::YELLOW
                                                                    : colors::RED;
    // The board's position is added because this node draws in its own space and not in the
    // board's.
    auto centre = [board](HexCoord h) { return board->hex_to_pixel(h, true) + board->get_position(); };
    const Vector2 a = centre(_from), b = centre(_to);
    draw_line(a, b, line, 3.0f, true);
    // Slightly smaller than the hex, so the marks of neighbouring hexes stay apart.
    const float radius = static_cast<float>(0.8 * board->hex_size);
    const Color fill =
        los.result == LineOfSight::Result::BLOCKED ? Color{1, 0, 0, 0.3f} : Color{1, 1, 0, 0.3f};
    for (HexCoord hex : los.blocking_hexes) {
        const Vector2 c = centre(hex);
        std::vector<Vector2> corners;
        for (int i = 0; i < 6; ++i) {
            // Corners lie at 0, 60 and so on to 300 degrees, the first straight to the right. With
            // a hex size of 50 the radius is 40, so the first is at +40, 0 and the second at +20,
            // +34.6 from the centre.
            const double angle = 60.0 * i * PI / 180.0;
            corners.push_back(
                c +
                Vector2{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))} * radius);
        }
        draw_colored_polygon(corners, fill);
        // Repeats the first corner so that the outline closes; the filled polygon above needs only
        // the six.
        corners.push_back(corners.front());
        draw_polyline(corners, line, 2.0f, true);
    }
    // The start is cyan whatever the verdict, while the target takes the verdict's colour, which
    // shows the direction of the check.
    draw_circle(a, 8.0f, colors::CYAN);
    draw_circle(b, 8.0f, line);
    const std::string text = get_verdict_text();
    ResourceCache& cache = ResourceCache::get();
    const Vector2 size = cache.get_string_size(nullptr, text, 16);
    // The caption is centred 30 above the middle of the line. Its backing adds 5 at each side and
    // 3 above and below, so a text of 80 x 16 gets a box of 90 x 22.
    const Vector2 mid = (a + b) * 0.5f + Vector2{0, -30};
    draw_rect({mid - size * 0.5f - Vector2{5, 3}, size + Vector2{10, 6}}, Color{0, 0, 0, 0.7f});
    const float ascent = cache.get_font_metrics(nullptr, 16).ascent;
    // Text is placed by its baseline, so the ascent is added to the top edge to keep the letters
    // inside the box.
    draw_string(nullptr, {mid.x - size.x * 0.5f, mid.y - size.y * 0.5f + ascent}, text,
                HorizontalAlignment::LEFT, -1.0f, 16, line);
    // This note depends on its own flag, not on the verdict, and sits 25 below the caption's
    // centre, just above the line.
    if (!los.can_hit_all_locations) {
        const Vector2 note = cache.get_string_size(nullptr, "(Upper locations only)", 12);
        draw_string(nullptr, {mid.x - note.x * 0.5f, mid.y + 25.0f}, "(Upper locations only)",
                    HorizontalAlignment::LEFT, -1.0f, 12, colors::YELLOW);
    }
}

} // namespace vordane
