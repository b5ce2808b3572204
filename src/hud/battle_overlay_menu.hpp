// The "MAP OVERLAYS" drop-down under the unit panel's eye button: four toggles for the terrain
// renderer's per-hex labels (elevation, coordinates, terrain type, movement cost) and a fifth that
// shades every hex none of the player's living units can see. The shading is a list of overlay entries
// that the hex overlay manager takes from the HUD (shared, not copied) when the scene redraws its
// overlays.
//
// The shading follows the battle while it is on: whenever a unit moves, falls or is destroyed (checked
// every frame from the units' hexes and states) and at every activation, it is computed again from the
// current positions and the scene is asked to redraw. Every hex of the board is tested, (0, 0) included.
//
// LoSVisualizer draws one line of sight between two hexes with its blocking hexes and the verdict.
#pragma once

#include "engine/core/node_2d.hpp"
#include "hud/hud_layout.hpp"
#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class Button;
class HexGrid;
class HexSurfaceRenderer;
class Label;

class BattleOverlayMenu : public OverlayMenuBase {
  public:
    static constexpr const char* NODE_NAME = "BattleOverlayMenu";
    static constexpr Color SHADE_COLOR{0.05f, 0.05f, 0.08f, 0.55f};
    static constexpr float BASE_WIDTH = HudLayout::OVERLAY_MENU_BASE_SIZE.x;
    struct Toggle {
        const char* key;
        const char* label;
    };
    static const std::array<Toggle, 5> TOGGLES;

    BattleOverlayMenu();

    void setup(float scale_factor) override;
    void set_battle_scene(BattleHudHost* scene) override;
    float get_menu_width() const override;
    void toggle_visibility() override;
    // Computes the shading again when it is on.
    void refresh_los_overlay() override;
    bool is_overlay_active(const std::string& key) const override;
    bool is_mouse_over() const override;
    bool get_los_overlay_visible() const override { return los_overlay_visible; }
    std::shared_ptr<const std::vector<HexOverlayEntry>> get_los_overlay_hexes() const override {
        return los_overlay_hexes;
    }

    // A toggle press, as its button makes it.
    void press_toggle(const std::string& key);
    Button* get_toggle_button(const std::string& key) const;

    // The entries of every hex of the board that no living own unit sees (q, then r, ascending). Own
    // units: online every unit the player controls, otherwise the scene's player list.
    static std::vector<HexOverlayEntry> compute_shading(const HexGrid& grid,
                                                        const std::vector<const Mech*>& own);

    // After every toggle press.
    Signal<std::string, bool> overlay_changed;

    std::map<std::string, bool> overlay_settings;
    bool los_overlay_visible = false;
    // Shared with the overlay manager; rewritten in place, so every holder sees the current shading.
    std::shared_ptr<std::vector<HexOverlayEntry>> los_overlay_hexes =
        std::make_shared<std::vector<HexOverlayEntry>>();

  protected:
    void _process(double delta) override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    HexGrid* find_board() const;
    HexSurfaceRenderer* find_renderer(HexGrid& grid) const;
    std::vector<const Mech*> own_units() const;
    // What the shading depends on: every unit's hex and whether it still stands.
    std::vector<int> unit_signature() const;
    void compute_and_announce();
    void restyle(const std::string& key);

    VordaneStyles _styles;
    float _f = 1.0f;
    bool _set_up = false;
    BattleHudHost* _scene = nullptr;
    Label* _title = nullptr;
    std::map<std::string, Button*> _buttons;
    std::vector<int> _last_signature;
};

// One line of sight between two hexes of a board, drawn over it: green when clear, yellow when partly
// covered (with the to-hit modifier), red when blocked; the hexes that cover or block it outlined; both
// ends marked. Shown only after show_los and while the board lives; any two hexes, (0, 0) included.
class LoSVisualizer : public Node2D {
  public:
    LoSVisualizer();

    void show_los(HexGrid* grid, HexCoord from, HexCoord to);
    void hide_los();
    bool is_showing() const { return _showing; }
    // The verdict text: "CLEAR LoS", "PARTIAL (+n)" or "BLOCKED"; empty while nothing is shown.
    std::string get_verdict_text() const;

  protected:
    void _draw() override;

  private:
    HexGrid* grid() const;

    HexGrid* _grid = nullptr;
    std::weak_ptr<const void> _grid_token;
    HexCoord _from;
    HexCoord _to;
    bool _showing = false;
};

} // namespace vordane
