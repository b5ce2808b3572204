// What the battle HUD asks of its battle scene: the orders its dialogs hand over, the click cool-downs it
// sets after closing one, and the few facts it reads. The battle scene fills it (through an adapter when
// it is not one itself); tests use a fake. Every operation is one the finished scene always offers.
#pragma once

#include "engine/core/math_types.hpp"
#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

class HexGrid;
class Mech;
class TurnManager;

class BattleUIScene {
  public:
    virtual ~BattleUIScene() = default;

    // --- Read ---
    // nullptr before the scene has made it.
    virtual TurnManager* get_turn_manager() = 0;
    // The local side's units.
    virtual const std::vector<Mech*>& get_player_mechs() const = 0;
    virtual bool is_multiplayer_mode() const = 0;
    // The board, for widgets that draw on it or toggle its labels; nullptr when none.
    virtual HexGrid* get_hex_grid() = 0;
    virtual Vector2 get_screen_position_for_hex(HexCoord hex) = 0;
    // Whether END may end an activation now: a player unit is active and nothing is resolving.
    virtual bool can_end_current_activation() const = 0;

    // --- Orders ---
    virtual void end_current_activation() = 0;
    virtual void cancel_movement_selection() = 0;
    // 1 walk, 2 run, 3 jump.
    virtual void select_movement_type(int movement_type) = 0;
    virtual void select_turn_only() = 0;
    // 0..5, or -1 for a cancelled choice.
    virtual void on_facing_selected(int facing) = 0;
    virtual void execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type) = 0;
    // The scene keeps its own copy of the indices.
    virtual void execute_weapon_attack(Mech* attacker, Mech* target, const std::vector<int>& weapon_indices,
                                       int range_hexes) = 0;
    virtual void update_overlays() = 0;

    // --- Click suppression after a HUD control closes ---
    virtual void notify_ui_interaction() = 0;
    virtual void start_ignore_click_timer(int duration_ms) = 0;
    virtual void set_ui_interaction_cooldown(double seconds) = 0;
};

} // namespace vordane
