// The hex overlays: input sets, the ordered highlight list with its colours and pulses, and the hand-over
// to the terrain renderer.
#include "battle/battle_overlay_manager.hpp"

#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/host.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {

bool contains(const std::vector<HexCoord>& hexes, HexCoord hex) {
    return std::find(hexes.begin(), hexes.end(), hex) != hexes.end();
}

std::shared_ptr<const std::vector<HexOverlayEntry>> empty_los_list() {
    return std::make_shared<const std::vector<HexOverlayEntry>>();
}

// (sin(rate * t) + 1) / 2: 0..1.
double pulse(double rate, uint64_t ticks_msec) {
    return (std::sin(rate * static_cast<double>(ticks_msec)) + 1.0) / 2.0;
}

} // namespace

// Starts with an empty list instead of a null pointer, because build_overlays and
// get_los_overlay_hexes dereference it without a test; sync_from_ui keeps that rule when the HUD
// hands over null.
BattleOverlayManager::BattleOverlayManager() : los_overlay_hexes(empty_los_list()) {}

void BattleOverlayManager::setup(HexGrid* p_hex_grid) {
    _hex_grid = p_hex_grid;
    // The plain pointer cannot tell when the board is freed, so its life token is kept beside it.
    // Passing nullptr stores an expired token, which makes get_hex_grid return nullptr just as a
    // freed board does.
    _hex_grid_life = p_hex_grid != nullptr ? p_hex_grid->life_token() : std::weak_ptr<const void>();
    log_info(LOG_CATEGORY, "BattleOverlayManager initialized");
}

HexGrid* BattleOverlayManager::get_hex_grid() const {
    return _hex_grid_life.expired() ? nullptr : _hex_grid;
}

// --- Inputs ---

void BattleOverlayManager::set_deployment_phase(bool active) {
    deployment_phase = active;
    if (!active) deployment_hexes.clear();
}

void BattleOverlayManager::set_los_overlay(const std::vector<HexOverlayEntry>& hexes, bool visible) {
    // The caller's list is copied into a new allocation, so a list shared by the HUD, if one was
    // held, is left untouched.
    los_overlay_hexes = std::make_shared<const std::vector<HexOverlayEntry>>(hexes);
    los_overlay_visible = visible;
}

void BattleOverlayManager::clear_los_overlay() {
    // A list shared with the HUD is let go of, never emptied: it is the menu's own.
    los_overlay_hexes = empty_los_list();
    los_overlay_visible = false;
}

void BattleOverlayManager::set_tutorial_hexes(const std::vector<HexCoord>& hexes) {
    tutorial_hexes = hexes;
    overlays_updated.emit();
}

void BattleOverlayManager::clear_tutorial_hexes() {
    tutorial_hexes.clear();
    overlays_updated.emit();
}

void BattleOverlayManager::set_active_unit_hex(HexCoord hex) {
    active_unit_hex = hex;
    overlays_updated.emit();
}

void BattleOverlayManager::clear_active_unit_hex() {
    active_unit_hex = HexCoord::invalid();
    overlays_updated.emit();
}

// No signal is emitted here, unlike in the setters of the tutorial hexes and the active unit hex;
// the board shows the change at the next update_and_render.
void BattleOverlayManager::clear_all() {
    reachable_hexes.clear();
    preview_path.clear();
    target_hexes.clear();
    physical_target_hexes.clear();
    tutorial_hexes.clear();
    active_unit_hex = HexCoord::invalid();
}

void BattleOverlayManager::sync_from_ui(const LosOverlaySource* source) {
    if (source == nullptr) return;
    los_overlay_visible = source->get_los_overlay_visible();
    std::shared_ptr<const std::vector<HexOverlayEntry>> shared = source->get_los_overlay_hexes();
    los_overlay_hexes = shared ? std::move(shared) : empty_los_list();
}

// --- Building and rendering ---

float BattleOverlayManager::active_unit_alpha(uint64_t ticks_msec) {
    // At 0 ms the sine is 0 and the pulse 0.5, which gives 0.35 + 0.175 = 0.525. About 314 ms
    // later the sine reaches 1 and the alpha peaks at 0.70.
    return static_cast<float>(0.35 + 0.35 * pulse(0.005, ticks_msec));
}

float BattleOverlayManager::tutorial_alpha(uint64_t ticks_msec) {
    return static_cast<float>(0.3 + 0.5 * pulse(0.004, ticks_msec));
}

double BattleOverlayManager::_terrain_elevation(HexCoord hex) const {
    const HexGrid* grid = get_hex_grid();
    // Without a board the terrain counts as height 0, so build_overlays still works and its
    // entries carry the bare offset.
    return grid != nullptr ? static_cast<double>(grid->get_elevation(hex)) : 0.0;
}

bool BattleOverlayManager::_is_occupied(HexCoord hex) const {
    const HexGrid* grid = get_hex_grid();
    return grid != nullptr && grid->get_unit(hex) != nullptr;
}

void BattleOverlayManager::_add(std::vector<HexOverlayEntry>& list, HexCoord hex, Color color,
                                double offset) const {
    list.push_back(HexOverlayEntry{hex, color, _terrain_elevation(hex) + offset});
}

std::vector<HexOverlayEntry> BattleOverlayManager::build_overlays() const {
    std::vector<HexOverlayEntry> list;

    // The line-of-sight shading goes first and keeps the elevation its entries came with, since it
    // does not pass through _add. It is shown during deployment as well.
    if (los_overlay_visible && !los_overlay_hexes->empty())
        list.insert(list.end(), los_overlay_hexes->begin(), los_overlay_hexes->end());

    // With the flag on but no zone hexes, the else branch runs and the ordinary sets are shown.
    if (deployment_phase && !deployment_hexes.empty()) {
        // The zone alone: reach, preview and targets mean nothing before the battle starts.
        for (HexCoord hex : deployment_hexes)
            _add(list, hex, _is_occupied(hex) ? DEPLOYMENT_OCCUPIED_COLOR : DEPLOYMENT_FREE_COLOR,
                 HIGHLIGHT_ELEVATION_OFFSET);
    } else {
        if (!preview_path.empty()) {
            // The reach stays hidden while a path is previewed.
            for (size_t i = 0; i < preview_path.size(); ++i) {
                // A path of one hex gets the destination colour alone: at i = 0, 0 + 1 equals the
                // size 1.
                const bool last = i + 1 == preview_path.size();
                _add(list, preview_path[i], last ? PREVIEW_DESTINATION_COLOR : PREVIEW_PATH_COLOR,
                     HIGHLIGHT_ELEVATION_OFFSET);
            }
        } else {
            for (HexCoord hex : reachable_hexes)
                _add(list, hex, REACHABLE_COLOR, HIGHLIGHT_ELEVATION_OFFSET);
        }
        // Targets are appended even while a path is previewed, and duplicates stay: a hex that is
        // both a weapon and a physical target gets two entries, the physical one later.
        for (HexCoord hex : target_hexes)
            _add(list, hex, TARGET_COLOR, HIGHLIGHT_ELEVATION_OFFSET);
        for (HexCoord hex : physical_target_hexes)
            _add(list, hex, PHYSICAL_TARGET_COLOR, HIGHLIGHT_ELEVATION_OFFSET);
    }

    // These two highlights come last and are added in deployment too; one reading of the clock
    // serves both pulses.
    const uint64_t now = Host::get().ticks_msec();
    if (!active_unit_hex.is_invalid())
        _add(list, active_unit_hex, ACTIVE_UNIT_COLOR.with_alpha(active_unit_alpha(now)),
             ACTIVE_UNIT_ELEVATION_OFFSET);
    if (!tutorial_hexes.empty()) {
        // All tutorial hexes pulse together.
        const Color color = TUTORIAL_COLOR.with_alpha(tutorial_alpha(now));
        for (HexCoord hex : tutorial_hexes)
            _add(list, hex, color, TUTORIAL_ELEVATION_OFFSET);
    }
    return list;
}

void BattleOverlayManager::update_and_render() {
    HexGrid* grid = get_hex_grid();
    // Leaving early also skips the signal below, so a render that drew nothing is not announced.
    if (grid == nullptr) return;
    HexSurfaceRenderer* renderer = HexBoardDrawing::get_renderer(*grid);
    if (renderer == nullptr) return;
    // A new list every time: the renderer takes it over and drops it once drawn.
    renderer->render_overlays(build_overlays(), grid);
    overlays_updated.emit();
}

bool BattleOverlayManager::needs_continuous_update() const {
    return !tutorial_hexes.empty() || !active_unit_hex.is_invalid();
}

// --- Queries ---

bool BattleOverlayManager::is_hex_in_movement_range(HexCoord hex) const {
    return contains(reachable_hexes, hex);
}

bool BattleOverlayManager::is_hex_in_attack_range(HexCoord hex) const {
    return contains(target_hexes, hex);
}

bool BattleOverlayManager::is_hex_in_physical_range(HexCoord hex) const {
    return contains(physical_target_hexes, hex);
}

bool BattleOverlayManager::is_valid_deployment_hex(HexCoord hex) const {
    // The board is asked at the time of the call, so a hex stops being valid once a unit stands on
    // it. Without a board no hex counts as occupied.
    return contains(deployment_hexes, hex) && !_is_occupied(hex);
}

HexCoord BattleOverlayManager::get_preview_destination() const {
    return preview_path.empty() ? HexCoord::invalid() : preview_path.back();
}

} // namespace vordane
