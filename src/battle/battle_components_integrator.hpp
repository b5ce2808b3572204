// The battle components integrator: owns the battle's components, sets them up, and is the only place
// where their signals meet the battle scene, the HUD and the turn sequencer. The other direction, the
// scene's requests, goes through its forwarding operations, each gated by its component's switch (all
// on; a switched-off component's forwarder does nothing and returns its neutral value).
//
// The scene and the HUD are reached through their interfaces (BattleIntegratorHost, BattleHud): every
// operation exists, so a handler either calls it or, without a HUD at all, skips the HUD's part. The
// online handler is attached by the online client; the online relays are optional callbacks, read at the
// moment an event arrives.
#pragma once

#include "battle/battle_camera_controller.hpp"
#include "battle/battle_combat_executor.hpp"
#include "battle/battle_deployment_manager.hpp"
#include "battle/battle_heat_manager.hpp"
#include "battle/battle_hud.hpp"
#include "battle/battle_input_router.hpp"
#include "battle/battle_integrator_host.hpp"
#include "battle/battle_movement_handler.hpp"
#include "battle/battle_overlay_manager.hpp"
#include "battle/battle_state_coordinator.hpp"
#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Camera2D;
class TurnManager;

// The online handler (the online client's component): it subscribes to the network client itself; the
// battle scene listens to its signals.
class BattleNetworkHandlerBase : public Object {
  public:
    ~BattleNetworkHandlerBase() override = default;
    virtual void setup(Object* network_client, HexGrid* hex_grid, int match_id,
                       const std::string& my_team) = 0;
};

// Relays of raw server events to the battle scene; an empty one is an event the scene does not take.
struct BattleNetworkRelays {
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

class BattleComponentsIntegrator : public Object {
  public:
    static constexpr const char* LOG_CATEGORY = "Combat";

    BattleComponentsIntegrator();
    ~BattleComponentsIntegrator() override = default;

    // --- Components, in creation order ---
    std::unique_ptr<BattleCameraController> camera_controller;
    std::unique_ptr<BattleDeploymentManager> deployment_manager;
    std::unique_ptr<BattleCombatExecutor> combat_executor;
    std::unique_ptr<BattleHeatManager> heat_manager;
    std::unique_ptr<BattleStateCoordinator> state_coordinator;
    // Attached by the online client; nullptr until then (and in every local battle).
    std::unique_ptr<BattleNetworkHandlerBase> network_handler;
    std::unique_ptr<BattleInputRouter> input_router;
    std::unique_ptr<BattleOverlayManager> overlay_manager;
    std::unique_ptr<BattleMovementHandler> movement_handler;

    // --- Switches (all on; nothing changes them) ---
    bool use_camera_component = true;
    bool use_deployment_component = true;
    bool use_combat_component = true;
    bool use_heat_component = true;
    bool use_state_component = true;
    bool use_network_component = true;
    bool use_input_component = true;
    bool use_overlay_component = true;
    bool use_movement_component = true;

    bool is_initialized = false;
    bool is_multiplayer = false;
    std::string my_team;
    BattleNetworkRelays net_relays;

    // Before setup; it is then set up online with the others.
    void attach_network_handler(std::unique_ptr<BattleNetworkHandlerBase> handler);

    // Config: "is_multiplayer" (false), "my_team" (""), "match_id" (0). The scene, the board, the HUD
    // (nullptr: none), the sequencer, the camera and the network client are kept by pointer: the scene
    // owns them all and outlives this object (the board and the sequencer are also watched for freeing).
    void setup(BattleIntegratorHost* p_battle_scene, HexGrid* p_hex_grid, BattleHud* p_ui,
               TurnManager* p_turn_manager, const Dict& config = {}, Camera2D* camera = nullptr,
               Object* network_client = nullptr);

    // Shares both lists (not copies) with the executor, the heat manager and the coordinator, and the
    // player list with the movement handler.
    void update_mech_references(std::vector<Mech*>& player_mechs, std::vector<Mech*>& enemy_mechs);

    BattleIntegratorHost* battle_scene() const { return _scene; }
    HexGrid* hex_grid() const;
    BattleHud* ui() const { return _ui; }
    TurnManager* turn_manager() const;

    // --- Deployment ---
    void set_deployment_zones(std::shared_ptr<const DeploymentZones> zones);
    void set_battle_adapter(BattleDeploymentManager::BattleAdapter adapter);
    void queue_mechs_for_deployment(const std::vector<Mech*>& mechs);
    void start_deployment_phase();
    bool handle_deployment_click(HexCoord hex, Vector2 screen_pos);
    bool is_in_deployment_phase() const;
    std::vector<HexCoord> get_valid_deployment_hexes() const;
    bool on_deployment_facing_selected(int facing, HexCoord selected_hex);
    void continue_deployment_after_placement();
    AiDeploymentResult deploy_ai_mech();

    // --- Combat executor ---
    bool handle_weapon_attack_click(HexCoord hex, Mech* selected_unit);
    // Started and left running across its animations. Both attacks remember the sequencer's open
    // activation: their completion ends that one, never a later one.
    void execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> weapon_indices,
                               int range_hexes);
    void execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type);
    bool has_adjacent_enemies(Mech* unit);
    bool has_enemies_in_los(Mech* unit);
    std::vector<HexCoord> calculate_weapon_targets(Mech* unit);
    std::vector<HexCoord> calculate_physical_targets(Mech* unit);
    void end_weapon_attack_phase();
    void end_physical_attack_phase();
    // A weapon attack is still resolving.
    bool is_attack_resolving() const;

    // --- Heat and state ---
    void process_heat_phase();
    // {"ended": false} without the state component.
    Dict check_battle_end();
    void set_game_state(GameEnums::GameState state);
    GameEnums::GameState get_current_state() const;
    void emit_initiative_messages(const Dict& data);

    // --- Camera ---
    void center_camera_on_unit(Mech* unit, double duration = 0.5);
    void center_camera_on_hex(HexCoord hex, bool smooth = true);
    Dict handle_camera_input(const InputEvent& event, Camera2D* camera);
    bool is_click_over_ui(Vector2 pos);

    // --- Input router ---
    bool process_input(const InputEvent& event);
    void process_input_delta(double delta);
    void set_input_deployment_phase(bool active);
    void set_input_battle_started(bool started);
    void set_input_camera(Camera2D* camera);
    void start_ignore_click_timer(int duration_ms = 200);
    void clear_ignore_click();
    void reset_input_movement_flag();

    // --- Movement ---
    void set_movement_selected_unit(Mech* unit);
    void set_movement_player_mechs(const std::vector<Mech*>& mechs);
    void movement_select_type(int movement_type);
    void movement_select_turn_only();
    void movement_cancel_selection();
    bool movement_handle_click(HexCoord hex);
    void movement_confirm();
    void movement_cancel();
    void movement_clear_state();
    void movement_execute(Mech* mech, HexCoord destination, const std::vector<HexCoord>& path);
    std::vector<HexCoord> movement_get_reachable_hexes() const;
    std::vector<HexCoord> movement_get_preview_path() const;
    HexCoord movement_get_preview_destination() const;
    bool movement_is_pending_confirmation() const;

    // --- Overlays ---
    void sync_and_update_overlays();
    void set_active_unit_hex(HexCoord hex);
    void clear_all_phase_state();
    void clear_all_overlays();
    void update_overlays();
    void set_overlay_deployment_phase(bool active);
    void set_overlay_deployment_hexes(const std::vector<HexCoord>& hexes);
    void set_overlay_reachable_hexes(const std::vector<HexCoord>& hexes);
    void clear_overlay_reachable_hexes();
    void set_overlay_preview_path(const std::vector<HexCoord>& path);
    void clear_overlay_preview_path();
    void set_overlay_target_hexes(const std::vector<HexCoord>& hexes);
    void clear_overlay_target_hexes();
    void set_overlay_physical_target_hexes(const std::vector<HexCoord>& hexes);
    void clear_overlay_physical_target_hexes();
    void clear_active_unit_hex();
    bool is_hex_in_movement_range(HexCoord hex) const;
    bool is_hex_in_attack_range(HexCoord hex) const;
    HexCoord get_overlay_preview_destination() const;

    // --- Online relays (nothing subscribes them; each calls the scene's operation of the same name) ---
    void _on_net_deployment_started(const Dict& data);
    void _on_net_mech_deployed(const Dict& data);
    void _on_net_initiative_result(const Dict& data);
    void _on_net_phase_changed(const Dict& data);
    void _on_net_unit_activated(const Dict& data);
    void _on_net_mech_moved(const Dict& data);
    void _on_net_mech_rotated(const Dict& data);
    void _on_net_weapons_fired(const Dict& data);
    void _on_net_physical_attack(const Dict& data);
    void _on_net_heat_phase(const Dict& data);
    void _on_net_battle_ended(const Dict& data);
    void _on_net_action_rejected(const Dict& data);
    void _on_net_opponent_disconnected(int peer_id);

  private:
    void _connect_camera();
    void _connect_combat();
    void _connect_deployment();
    void _connect_heat();
    void _connect_state();
    void _connect_input();
    void _connect_movement();

    void _scene_update_overlays();
    void _check_battle_end_on_scene();
    void _hud_message(const std::string& text, Color color);
    // The deployment manager's hexes and mech into the scene while deploying, then the scene's redraw.
    void _overlay_refresh();
    // Empties the mech's board cell when it still holds that mech.
    void _free_hex(Mech* mech);
    void _pan_camera_to(Mech* mech);
    void _on_mech_destroyed(const std::string& category, Mech* mech, const std::string& reason);
    // The attack's own activation, or the open one for an attack that began outside any.
    void _complete_attack_activation();

    // Combat executor handlers.
    void _on_combat_weapon_attack_started(Mech* attacker, Mech* target);
    void _on_combat_weapon_fired(Mech* attacker, const Dict& weapon, bool hit, int damage,
                                 const std::string& location);
    void _on_combat_weapon_attack_completed(Mech* attacker, int total_heat);
    void _on_combat_physical_attack_completed(Mech* attacker, Mech* target, const std::string& attack_type,
                                              bool hit, int damage);
    void _on_combat_target_destroyed(Mech* target, Mech* destroyed_by);

    BattleIntegratorHost* _scene = nullptr;
    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
    BattleHud* _ui = nullptr;
    TurnManager* _turn_manager = nullptr;
    std::weak_ptr<const void> _turn_manager_life;
    uint64_t _attack_activation = 0;
};

} // namespace vordane
