// The battle scene as its HUD sees it: the operations the HUD's buttons, dialogs and selectors call back,
// and the few fields the HUD reads or writes. `BattleScene` implements it; HUD tests use fakes.
#pragma once

#include "engine/core/math_types.hpp"
#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

class BattleInputRouter;
class Mech;
class TurnManager;

class BattleHudHost {
  public:
    virtual ~BattleHudHost() = default;

    // --- What the HUD reads ---
    // The battle's sequencer (the HUD subscribes to its signals); nullptr while the scene has none.
    virtual TurnManager* get_turn_manager() = 0;
    // This client's units and the opposing ones: the scene's own lists, which only ever grow.
    virtual const std::vector<Mech*>& get_player_mechs() const = 0;
    virtual const std::vector<Mech*>& get_enemy_mechs() const = 0;
    virtual bool is_multiplayer_mode() const = 0;
    // Whether END would end something now: a unit of this player is active and nothing of its activation
    // is still resolving, or the round waits in its "End" phase. END pressed at any other moment does
    // nothing (so a press never skips a unit or completes an activation twice).
    virtual bool can_end_current_activation() const = 0;
    // The map input router whose long press the ring shows; nullptr when the scene routes no input.
    virtual const BattleInputRouter* get_input_router() const = 0;
    // Where a hex lies on the screen (its centre with elevation, camera zoom not applied); the facing
    // selector follows its hex with it.
    virtual Vector2 get_screen_position_for_hex(HexCoord hex) = 0;

    // --- END and the movement dialog ---
    virtual void end_current_activation() = 0;
    // 1 walk, 2 run, 3 jump.
    virtual void select_movement_type(int movement_type) = 0;
    virtual void select_turn_only() = 0;
    // The "✗ CANCEL" button: back to the movement type choice.
    virtual void cancel_movement_selection() = 0;
    // A facing 0 to 5, or -1 for a cancelled selector; the HUD calls it 0.1 s after the choice.
    virtual void on_facing_selected(int facing) = 0;

    // --- Attacks ---
    // FIRE: the indices of the chosen weapons in the attacker's list, in the order they were switched on.
    // The scene keeps its own copy.
    virtual void execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> weapon_indices,
                                       int range_hexes) = 0;
    // "punch_left", "punch_right", "kick" or "charge".
    virtual void execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type) = 0;

    // --- Click suppression after a dialog closes ---
    // Sets the scene's ignore-next-click flag, cleared again by a one-shot timer of duration_ms.
    virtual void start_ignore_click_timer(int duration_ms = 200) = 0;
    // A dialog closed: a 0.2 s click cool-down.
    virtual void notify_ui_interaction() = 0;
    // The confirmation dialog's own cool-down (0.3 s).
    virtual void set_ui_interaction_cooldown(double seconds) = 0;

    // The overlay menu's line-of-sight shading changed: the scene redraws its hex overlays.
    virtual void update_overlays() = 0;
};

} // namespace vordane
