// The hex overlays of the battle: the sets of hexes the battle wants highlighted (deployment zone,
// reachable hexes, the previewed path, weapon and physical targets, the active unit's hex, the tutorial's
// hexes and the overlay menu's line-of-sight shading), turned on request into one ordered list of
// HexOverlayEntry records for the board's terrain renderer. The list is rebuilt whole on every render,
// so the pulsing highlights (active unit, tutorial hexes) take their alpha from the moment of the build.
//
// The integrator pushes the inputs in from the movement handler, the combat executor, the deployment
// manager and the HUD; the guided tutorial sets its own hexes directly.
#pragma once

#include "battlefield/hex_overlay_entry.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vordane {

class HexGrid;

// What the HUD offers the overlays from its overlay menu: whether its line-of-sight shading is on, and
// the shading itself. The list is shared, not copied: the menu may rewrite it, and the next build shows
// that. The battle HUD (BattleHud) is one.
class LosOverlaySource {
  public:
    virtual ~LosOverlaySource() = default;
    virtual bool get_los_overlay_visible() const = 0;
    virtual std::shared_ptr<const std::vector<HexOverlayEntry>> get_los_overlay_hexes() const = 0;
};

class BattleOverlayManager : public Object {
  public:
    static constexpr const char* LOG_CATEGORY = "Combat";

    static constexpr Color DEPLOYMENT_FREE_COLOR{0.2f, 1.0f, 0.2f, 0.4f};
    static constexpr Color DEPLOYMENT_OCCUPIED_COLOR{0.5f, 0.5f, 0.5f, 0.3f};
    static constexpr Color REACHABLE_COLOR{0.2f, 0.5f, 1.0f, 0.4f};
    static constexpr Color PREVIEW_PATH_COLOR{1.0f, 0.8f, 0.0f, 0.4f};
    static constexpr Color PREVIEW_DESTINATION_COLOR{1.0f, 0.8f, 0.0f, 0.6f};
    static constexpr Color TARGET_COLOR{1.0f, 0.2f, 0.2f, 0.4f};
    static constexpr Color PHYSICAL_TARGET_COLOR{1.0f, 0.0f, 1.0f, 0.4f};
    // The alpha of these two pulses (see active_unit_alpha and tutorial_alpha).
    static constexpr Color ACTIVE_UNIT_COLOR{1.0f, 0.85f, 0.0f};
    static constexpr Color TUTORIAL_COLOR{0.0f, 0.9f, 1.0f};

    // Heights above the hex's terrain carried in "elevation".
    static constexpr double HIGHLIGHT_ELEVATION_OFFSET = 0.5;
    static constexpr double ACTIVE_UNIT_ELEVATION_OFFSET = 0.7;
    static constexpr double TUTORIAL_ELEVATION_OFFSET = 0.6;

    BattleOverlayManager();
    ~BattleOverlayManager() override = default;

    // After every render and every change of the tutorial hexes or the active unit hex.
    Signal<> overlays_updated;

    // Inputs. Each setter stores a copy of what it is given, except the line-of-sight list taken from the
    // HUD by sync_from_ui, which is shared.
    std::vector<HexCoord> deployment_hexes;
    std::vector<HexCoord> reachable_hexes;
    // Start to destination.
    std::vector<HexCoord> preview_path;
    std::vector<HexCoord> target_hexes;
    std::vector<HexCoord> physical_target_hexes;
    std::shared_ptr<const std::vector<HexOverlayEntry>> los_overlay_hexes;
    std::vector<HexCoord> tutorial_hexes;
    HexCoord active_unit_hex = HexCoord::invalid();
    bool deployment_phase = false;
    bool los_overlay_visible = false;

    // Stores the board (forgotten once it is freed) and logs the start.
    void setup(HexGrid* p_hex_grid);
    HexGrid* get_hex_grid() const;

    void set_deployment_hexes(const std::vector<HexCoord>& hexes) { deployment_hexes = hexes; }
    // Switching deployment off forgets the deployment hexes.
    void set_deployment_phase(bool active);
    void set_reachable_hexes(const std::vector<HexCoord>& hexes) { reachable_hexes = hexes; }
    void clear_reachable_hexes() { reachable_hexes.clear(); }
    void set_preview_path(const std::vector<HexCoord>& path) { preview_path = path; }
    void clear_preview_path() { preview_path.clear(); }
    void set_target_hexes(const std::vector<HexCoord>& hexes) { target_hexes = hexes; }
    void clear_target_hexes() { target_hexes.clear(); }
    void set_physical_target_hexes(const std::vector<HexCoord>& hexes) { physical_target_hexes = hexes; }
    void clear_physical_target_hexes() { physical_target_hexes.clear(); }
    void set_los_overlay(const std::vector<HexOverlayEntry>& hexes, bool visible);
    void clear_los_overlay();
    void set_tutorial_hexes(const std::vector<HexCoord>& hexes);
    void clear_tutorial_hexes();
    void set_active_unit_hex(HexCoord hex);
    void clear_active_unit_hex();
    // Forgets reach, preview, targets, tutorial hexes and the active unit hex; the deployment hexes, the
    // deployment flag and the line-of-sight state stay.
    void clear_all();

    // The ordered list of highlights, built now (pulses at the current time).
    std::vector<HexOverlayEntry> build_overlays() const;
    // Builds a fresh list and hands it to the board's terrain renderer, then emits overlays_updated.
    // Without a board or renderer: nothing.
    void update_and_render();
    // Something pulses, so the tutorial battle re-renders every frame.
    bool needs_continuous_update() const;
    // Copies the line-of-sight state from the HUD; nullptr (no HUD) changes nothing.
    void sync_from_ui(const LosOverlaySource* ui);

    bool is_hex_in_movement_range(HexCoord hex) const;
    bool is_hex_in_attack_range(HexCoord hex) const;
    bool is_hex_in_physical_range(HexCoord hex) const;
    // Among the deployment hexes and free of units.
    bool is_valid_deployment_hex(HexCoord hex) const;
    // The last hex of the preview path; (-1, -1) without a preview.
    HexCoord get_preview_destination() const;
    const std::vector<HexOverlayEntry>& get_los_overlay_hexes() const { return *los_overlay_hexes; }

    // The pulses at a time in milliseconds since start: 0.35..0.70 (period ~1,257 ms) and 0.3..0.8
    // (period ~1,571 ms).
    static float active_unit_alpha(uint64_t ticks_msec);
    static float tutorial_alpha(uint64_t ticks_msec);

  private:
    double _terrain_elevation(HexCoord hex) const;
    bool _is_occupied(HexCoord hex) const;
    void _add(std::vector<HexOverlayEntry>& list, HexCoord hex, Color color, double offset) const;

    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
};

} // namespace vordane
