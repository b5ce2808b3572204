// The battle scene as its components integrator sees it: the scene's node (its tree, tweens and name),
// the scene state the integrator's handlers write (held once, by the scene), the live tutorial, and one
// pure virtual method per scene operation that a component's signal leads to. `BattleScene` implements
// it; integrator tests use fakes.
#pragma once

#include "battle/battle_scene_state.hpp"
#include "battle/battle_tutorial.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

class Mech;
class Node;

class BattleIntegratorHost : public BattleTutorialSource {
  public:
    ~BattleIntegratorHost() override = default;

    // The scene's node: its tree paces the components' timers and tweens.
    virtual Node* get_scene_node() = 0;
    // The one copy of the fields the integrator writes and reads.
    virtual BattleSceneState& battle_state() = 0;

    // --- Map input ---
    virtual void _handle_hex_clicked(HexCoord hex) = 0;
    virtual void _handle_mech_inspect(HexCoord hex) = 0;
    // The camera controller's tap; the battle does nothing with it.
    virtual void _on_hex_clicked_from_component(HexCoord hex) = 0;

    // --- Deployment ---
    virtual void _place_mech(Mech* mech, HexCoord hex, int facing) = 0;
    virtual void _continue_deployment_from_component() = 0;
    virtual void _deploy_ai_mech() = 0;
    virtual void _on_deployment_ended_from_component() = 0;
    virtual void _on_my_deployment_complete() = 0;
    virtual void _ui_show_facing_selector(Vector2 screen_position, HexCoord hex) = 0;
    virtual void _ui_show_facing_selector_tutorial(Vector2 screen_position, int allowed_facing,
                                                   HexCoord hex) = 0;
    virtual void update_overlays() = 0;

    // --- Movement ---
    virtual void _show_movement_confirmation_menu(HexCoord destination, int cost) = 0;
    virtual void _execute_confirmed_movement(Mech* mech, HexCoord destination,
                                             const std::vector<HexCoord>& path) = 0;
    virtual void _on_movement_execution_complete(Mech* mech) = 0;
    virtual void _on_component_movement_blocked(Mech* mech, const std::string& reason) = 0;
    virtual void _show_turn_only_facing_selector(Mech* mech) = 0;
    virtual void _show_post_movement_facing_selector(Mech* mech, HexCoord to_hex) = 0;

    // --- Attacks and their statistics ---
    virtual void _on_weapon_fired_stats(Mech* attacker, const Dict& weapon, bool hit, int damage,
                                        const std::string& location) = 0;
    virtual void _end_weapon_attack_phase() = 0;
    // `damage`: what the attack dealt to the target (0 on a miss).
    virtual void _on_physical_attack_stats(Mech* attacker, Mech* target, const std::string& attack_type,
                                           bool hit, int damage) = 0;
    virtual void _on_physical_attack_complete() = 0;
    virtual void _on_mech_destroyed_stats(Mech* target, Mech* destroyed_by) = 0;
    virtual void _check_battle_end() = 0;

    // --- Tutorial notices ---
    // The named event to the tutorial ("target_selected", "weapon_fired", ...); nothing outside one.
    virtual void _notify_tutorial(const std::string& event_name, const Value& data = Value()) = 0;
    // Hook points for tutorial events that no tutorial step listens to ("damage_received",
    // "enemy_destroyed"); they do nothing.
    virtual void _trigger_tutorial_event(const std::string& event_name, const Dict& data = {}) = 0;
};

} // namespace vordane
