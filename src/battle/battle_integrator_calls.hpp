// What the battle components integrator reaches outside the components it owns: the battle scene's fields
// and operations, the HUD's operations, and the three components that come from elsewhere (the camera
// controller, the combat executor and the online handler). Every operation is a slot; an empty slot is an
// operation the target lacks, and the integrator then skips that step without a message. An absent
// component (a null pointer in the integrator) is treated exactly like a switched-off one.
#pragma once

#include "battle/battle_deployment_manager.hpp"
#include "battle/battle_heat_manager.hpp"
#include "battle/battle_input_router.hpp"
#include "battle/battle_movement_handler.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/value.hpp"
#include "foundation/game_enums.hpp"
#include "rules/hex_coord.hpp"
#include "rules/movement_system.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vordane {

class Camera2D;
class HexGrid;
class Mech;
class Node;
class Object;
class SceneTree;

// The battle scene's operations the integrator's handlers call.
struct BattleIntegratorSceneCalls {
    std::function<void(HexCoord)> _on_hex_clicked_from_component;
    std::function<void(HexCoord)> _handle_mech_inspect;
    std::function<void(HexCoord)> _handle_hex_clicked;

    std::function<void()> _on_deployment_ended_from_component;
    std::function<void(Mech*, HexCoord, int)> _place_mech;
    std::function<void()> update_overlays;
    std::function<void()> _continue_deployment_from_component;
    // (screen position, the only facing allowed, hex)
    std::function<void(Vector2, int, HexCoord)> _ui_show_facing_selector_tutorial;
    std::function<void(Vector2, HexCoord)> _ui_show_facing_selector;
    std::function<void()> _on_my_deployment_complete;
    std::function<void()> _deploy_ai_mech;
    // The tutorial battle controller's allowed facings; empty slot or empty list: no restriction.
    std::function<std::vector<int>()> tutorial_allowed_facings;

    std::function<void(const std::string&)> _notify_tutorial;
    std::function<void(const std::string&)> _trigger_tutorial_event;
    // (attacker, weapon, hit, damage, location)
    std::function<void(Mech*, const Dict&, bool, int, const std::string&)> _on_weapon_fired_stats;
    std::function<void()> _end_weapon_attack_phase;
    // (attacker, target, attack type, hit)
    std::function<void(Mech*, Mech*, const std::string&, bool)> _on_physical_attack_stats;
    std::function<void()> _on_physical_attack_complete;
    // (target, destroyed by)
    std::function<void(Mech*, Mech*)> _on_mech_destroyed_stats;
    std::function<void()> _check_battle_end;

    std::function<void(Mech*, HexCoord, const std::vector<HexCoord>&)> _execute_confirmed_movement;
    // (destination, cost)
    std::function<void(HexCoord, int)> _show_movement_confirmation_menu;
    std::function<void(Mech*)> _on_movement_execution_complete;
    std::function<void(Mech*, const std::string&)> _on_component_movement_blocked;
    std::function<void(Mech*)> _show_turn_only_facing_selector;
    std::function<void(Mech*, HexCoord)> _show_post_movement_facing_selector;

    // Online relays (the integrator's _on_net_* forward here).
    std::function<void(const Dict&)> _on_net_deployment_started;
    std::function<void(const Dict&)> _on_net_mech_deployed;
    std::function<void(const Dict&)> _on_net_initiative_result;
    std::function<void(const Dict&)> _on_net_phase_changed;
    std::function<void(const Dict&)> _on_net_unit_activated;
    std::function<void(const Dict&)> _on_net_mech_moved;
    std::function<void(const Dict&)> _on_net_mech_rotated;
    std::function<void(const Dict&)> _on_net_weapons_fired;
    std::function<void(const Dict&)> _on_net_physical_attack;
    std::function<void(const Dict&)> _on_net_heat_phase;
    std::function<void(const Dict&)> _on_net_battle_ended;
    std::function<void(const Dict&)> _on_net_action_rejected;
    std::function<void(int)> _on_net_opponent_disconnected;
};

// The battle scene as the integrator sees it: its node (tree, tweens, name), the fields the handlers
// write or read, and its operations. The scene owns this and outlives its integrator.
struct BattleIntegratorScene {
    Node* node = nullptr;

    HexCoord selected_hex = HexCoord::invalid();
    GameEnums::GameState current_state = GameEnums::GameState::MOVING;
    Mech* selected_unit = nullptr;
    std::vector<HexCoord> valid_deployment_hexes;
    Mech* current_deploying_mech = nullptr;
    std::vector<HexCoord> reachable_hexes;
    ReachableHexDetails reachable_hexes_details;
    std::vector<HexCoord> preview_path;
    HexCoord preview_destination = HexCoord::invalid();
    bool pending_move_confirmation = false;
    bool pending_movement_selection = false;
    bool pending_turn_only = false;

    bool is_tutorial_mode = false;
    bool is_multiplayer_mode = false;
    // Parent of attack effects once the scene has made it; nullptr before.
    Node* effects_layer = nullptr;

    // What the components ask of the guided tutorial, handed to them by the integrator's setup; empty
    // slots: no tutorial.
    BattleDeploymentManager::TutorialGate deployment_tutorial_gate;
    BattleHeatManager::TutorialGate heat_tutorial_gate;
    BattleMovementHandler::TutorialGate movement_tutorial_gate;

    BattleIntegratorSceneCalls calls;
};

// The HUD (BattleUI) as the integrator sees it.
struct BattleIntegratorHud {
    // The HUD node, for the line-of-sight sync of the overlays; nullptr for none.
    const Object* node = nullptr;
    // What the input router asks of the HUD.
    BattleInputHud input;

    std::function<void(const std::string&, Color)> add_combat_message;
    // (attacker, target, range in hexes)
    std::function<void(Mech*, Mech*, int)> show_weapon_selector;
    std::function<void(Mech*)> update_unit_info;
    std::function<void(const std::string&)> show_shutdown_announcement;
    std::function<void(const std::string&)> show_restart_announcement;
    std::function<void(const std::string&)> show_mech_destroyed_announcement;
    std::function<void(const std::string&)> show_ammo_explosion_announcement;
    std::function<void(const std::string&)> update_phase_info;
    // (turn number, team)
    std::function<void(int, const std::string&)> update_turn_info;
    // (winner, loser, reason)
    std::function<void(const std::string&, const std::string&, const std::string&)> show_game_over;
    std::function<void()> show_cancel_movement_button;
    std::function<void()> hide_cancel_movement_button;
    std::function<void(Mech*)> show_movement_type_selector;
};

// The battle camera controller: it pans and centres the camera. Its signals reach the integrator's
// public camera handlers.
struct BattleCameraControllerCalls {
    Camera2D* camera = nullptr;
    // (camera, board, HUD root)
    std::function<void(Camera2D*, HexGrid*, Node*)> initialize;
    std::function<void(Vector2)> pan_to_position;
    std::function<void(HexCoord, bool)> center_on_hex;
    std::function<bool(const InputEvent&)> handle_input;
    std::function<bool(Vector2)> is_click_over_ui;
};

// The combat executor: weapon and physical attacks with their animations. Its signals reach the
// integrator's public combat handlers.
struct BattleCombatExecutorCalls {
    std::function<void(HexGrid*, bool)> setup;
    // (scene tree or nullptr, parent of the attack animations)
    std::function<void(SceneTree*, Node*)> set_animation_context;
    std::function<void(std::vector<Mech*>&, std::vector<Mech*>&)> set_mechs;
    // Whether the unit is in the executor's player (enemy) list.
    std::function<bool(const Mech*)> is_player_mech;
    std::function<bool(const Mech*)> is_enemy_mech;

    std::function<bool(HexCoord, Mech*)> handle_weapon_attack_click;
    // (attacker, target, weapon indices, range in hexes)
    std::function<void(Mech*, Mech*, const std::vector<int>&, int)> execute_weapon_attack;
    std::function<void(Mech*, Mech*, const std::string&)> execute_physical_attack;
    std::function<bool(Mech*)> has_adjacent_enemies;
    std::function<bool(Mech*)> has_enemies_in_los;
    std::function<std::vector<Mech*>(Mech*)> calculate_weapon_targets;
    std::function<std::vector<Mech*>(Mech*)> calculate_physical_targets;
    std::function<void()> end_weapon_attack_phase;
    std::function<void()> end_physical_attack_phase;
    std::function<void()> clear_target_hexes;
    std::function<std::vector<HexCoord>()> target_hexes;
    std::function<std::vector<HexCoord>()> physical_target_hexes;
};

// The online handler; it subscribes to the network client itself.
struct BattleNetworkHandlerCalls {
    // (network client, board, match id, my team)
    std::function<void(Object*, HexGrid*, int, const std::string&)> setup;
};

// The two node-valued set-up entries, which a Dict cannot carry.
struct BattleIntegratorObjects {
    Camera2D* camera = nullptr;
    Object* network_client = nullptr;
};

} // namespace vordane
