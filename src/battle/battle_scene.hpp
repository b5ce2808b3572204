// The battle scene: the root node of every battle (single player against the computer opponent, the
// guided tutorial, and the online match, whose events come with the online client). It picks its mode
// once, when it enters the tree, builds the battle in a fixed order (components integrator, unit builder,
// initiative presenter, camera, layers, sequencer connections, computer opponent, tutorial), deploys both
// lances, opens the initiative screen each round, and follows the turn sequencer through movement, weapon
// attacks, physical attacks and heat to the end of the battle.
//
// Its children "HexGrid", "TurnManager" and the HUD "UI" come with the scene (create()); everything else
// it makes itself. It runs with or without a HUD: without one every HUD call and combat-log line is
// skipped and the battle still runs. The components, the HUD, the computer opponent and the sequencer
// reach it through its interfaces; the scene state they write exists once (BattleSceneState).
//
// Every activation ends exactly once: each completion the scene schedules names the activation it
// belongs to, END ends only an own unit's activation while nothing of it is still resolving (or starts the
// next round from the "End" phase), and once the battle has ended the battle stops.
#pragma once

#include "battle/battle_ai_host.hpp"
#include "battle/battle_components_integrator.hpp"
#include "battle/battle_hud.hpp"
#include "battle/battle_hud_host.hpp"
#include "battle/battle_initiative_presenter.hpp"
#include "battle/battle_integrator_host.hpp"
#include "battle/battle_online.hpp"
#include "battle/battle_scene_paths.hpp"
#include "battle/turn_manager_owner.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class BattleAI;
class BattleStatsTracker;
class Camera2D;
class CanvasLayer;
class HexGrid;
class Mech;
class MechFactory;
class TurnManager;

class BattleScene : public Node2D,
                    public BattleIntegratorHost,
                    public BattleHudHost,
                    public BattleAIHost,
                    public TurnManagerOwner,
                    public BattleAdapterHost {
  public:
    static constexpr const char* SCENE_PATH = BATTLE_SCENE_PATH;
    static constexpr const char* SINGLE_PLAYER_SCENE_PATH = SINGLE_PLAYER_BATTLE_SCENE_PATH;
    static constexpr const char* NODE_NAME = "BattleScene";
    static constexpr int HEX_CLICK_DEBOUNCE_MS = 150;
    static constexpr float CAMERA_SMOOTH_SPEED = 10.0f;
    static constexpr float START_ZOOM = 0.8f;
    static constexpr int OVERLAY_LAYER = 100;
    static constexpr int LONG_PRESS_LAYER = 100;
    // The screen layer of the active-unit banner, above the HUD.
    static constexpr int BANNER_LAYER = 100;
    static constexpr const char* BANNER_LAYER_NAME = "ActiveMechIndicatorLayer";
    static constexpr int EFFECTS_Z_INDEX = 500;
    static constexpr int END_SCREEN_LAYER = 200;
    // The reconnection overlay of an online match, above everything else.
    static constexpr int RECONNECTION_LAYER = 250;
    // Rows of each side's deployment zone at its edge of the board.
    static constexpr int DEPLOYMENT_ROWS = 4;

    // The record an online match sends the server when it deploys the unit.
    static Dict deployment_record(const Mech& mech);

    // The delays before the scene completes an activation itself.
    static constexpr double FACING_COMPLETION_DELAY = 0.2;
    static constexpr double BLOCKED_COMPLETION_DELAY = 1.0;
    static constexpr double COMPUTER_MOVE_COMPLETION_DELAY = 0.3;
    static constexpr double SHUTDOWN_COMPLETION_DELAY = 0.5;
    static constexpr double COMPUTER_ACTIVATION_DELAY = 0.5;
    static constexpr double PLACEMENT_PAUSE = 0.1;
    static constexpr double COMPUTER_PLACEMENT_PAUSE = 0.5;
    static constexpr double BANNER_FREE_DELAY = 0.5;
    // Online: the waits before the scene ends its own activation, and before it leaves an ended match.
    static constexpr double ONLINE_SHUTDOWN_END_DELAY = 0.5;
    static constexpr double ONLINE_NO_TARGET_END_DELAY = 1.0;
    static constexpr double ONLINE_ATTACK_END_DELAY = 0.5;
    static constexpr double MATCH_END_LEAVE_DELAY = 5.0;
    static constexpr double OPPONENT_GONE_LEAVE_DELAY = 3.0;
    // The link to the server is gone for good: time to read why before the main menu.
    static constexpr double LINK_LOST_LEAVE_DELAY = 4.0;
    // Online: the tint of the units the server builds, by side.
    static constexpr Color OWN_SIDE_TINT{0.7f, 1.0f, 0.7f};
    static constexpr Color OPPONENT_SIDE_TINT{1.0f, 0.7f, 0.7f};
    static constexpr int WIN_XP = 100;
    static constexpr int LOSS_XP = 25;
    static constexpr int FORFEIT_WIN_XP = 50;
    static constexpr int DRAW_XP = 50;
    // The game-over panel's victor and loser lines of a drawn online match.
    static constexpr const char* DRAW_VICTOR = "NONE - DRAW";
    static constexpr const char* DRAW_LOSERS = "BOTH SIDES";

    BattleScene();
    ~BattleScene() override;

    // The scene as its scene file holds it: the board "HexGrid", the sequencer "TurnManager" and the HUD
    // "UI" made by the installed HUD factory (no HUD without one).
    static std::unique_ptr<BattleScene> create();
    // Registers the scene under its two paths and its developer name ("--scene battle").
    static void register_scenes();

    // --- Fields the rest of the battle reads and writes ---
    std::unique_ptr<BattleComponentsIntegrator> battle_components;
    std::unique_ptr<MechFactory> mech_factory;
    std::unique_ptr<BattleInitiativePresenter> initiative_presenter;
    bool use_component_input = true;
    // The computer opponent's difficulty when team setup left none (0 easy, 1 normal, 2 hard).
    int ai_difficulty = 1;
    bool tutorial_enemy_already_deployed = false;
    BattleStatsTracker* battle_stats_tracker = nullptr;
    Node* tutorial_hint_popup = nullptr;
    bool is_tutorial_mode() const { return _state.is_tutorial_mode; }
    HexGrid* hex_grid = nullptr;
    TurnManager* turn_manager = nullptr;
    // The HUD; nullptr for a battle without one.
    BattleHud* ui = nullptr;
    Node2D* overlay_layer = nullptr;
    Node2D* effects_layer() const;
    BattleAI* battle_ai = nullptr;
    bool use_unified_system = false;
    // Online only (nullptr otherwise): the request sender, the controller adapter, the integrator's online
    // handler and the presenter of the server's results.
    BattleNetworkClientBase* network_battle_client = nullptr;
    BattleSceneAdapterBase* battle_adapter = nullptr;
    BattleNetworkEvents* network_handler = nullptr;
    std::unique_ptr<BattleResultPresenter> combat_result_presenter;
    std::string my_team;
    int match_id = -1;
    bool is_my_turn = false;
    bool waiting_for_server = false;
    // This side's units and the opposing ones; only ever appended to, shared with the components.
    std::vector<Mech*> player_mechs;
    std::vector<Mech*> enemy_mechs;
    bool ignore_next_click = false;
    double ui_interaction_cooldown = 0.0;
    int64_t _last_hex_click_time = 0;
    Mech* current_attack_target = nullptr;
    Dict initiative_data_stored;
    bool battle_started = false;
    bool deployment_phase = false;
    std::shared_ptr<DeploymentZones> deployment_zones;
    // Units built for this battle and not yet placed (the scene owns them until then), in queue order.
    std::vector<Mech*> mechs_to_deploy;
    Camera2D* camera = nullptr;
    Node2D* long_press_indicator = nullptr;
    ActiveMechIndicatorBase* active_mech_indicator = nullptr;

    // Lances given before the scene enters the tree take the place of the built-in ones (tools and
    // tests: battles between chosen lances). Empty: the mode's own lances.
    std::vector<Dict> player_lance_override;
    std::vector<Dict> enemy_lance_override;

    // Field access for the components (the one copy of the integrator-written state).
    BattleSceneState& state() { return _state; }
    const BattleSceneState& state() const { return _state; }
    Mech* selected_unit() const { return _state.selected_unit; }
    GameEnums::GameState current_state() const { return _state.current_state; }
    // The active unit's weapon and physical targets: the combat executor's own lists.
    const std::vector<HexCoord>& target_hexes() const;
    const std::vector<HexCoord>& physical_target_hexes() const;

    // The end-of-battle check has found the battle over (once; the battle then stops).
    bool is_battle_over() const { return _battle_over; }
    // The check's record when the battle ended.
    const Dict& get_battle_result() const { return _battle_result; }
    // The end screen shown (nullptr without a HUD or before the end).
    BattleEndScreenBase* get_battle_end_screen() const { return _end_screen; }
    // A unit built for deployment and not yet placed, handed over to a caller that places it itself (the
    // tutorial's forced enemy placement); nullptr when it is not one of them.
    std::unique_ptr<Mech> take_unplaced_mech(Mech* mech);

    // --- Overlays, visibility, component references ---
    void update_overlays() override;
    void update_mech_visibility();
    void _update_components_mech_references();

    // --- Initiative and tutorial hooks ---
    Dict get_stored_initiative() const override;
    void show_initiative_screen() override;
    void clear_initiative_data() override;
    void _on_initiative_presenter_complete(const Dict& data, bool is_first_battle);
    void _notify_tutorial(const std::string& event_name, const Value& data = Value()) override;
    void _trigger_tutorial_event(const std::string& event_name, const Dict& data = {}) override;
    BattleTutorial* active_tutorial() const override;

    // --- Set-up and deployment ---
    void _setup_deployment_zones();
    void _start_deployment_phase();
    void _handle_deployment_click(HexCoord hex);
    void _place_mech(Mech* mech, HexCoord hex, int facing) override;
    void _continue_deployment_from_component() override;
    void _deploy_ai_mech() override;
    void _on_deployment_ended_from_component() override;
    void _on_my_deployment_complete() override;
    void _end_deployment_phase();

    // --- Map input ---
    void _handle_hex_clicked(HexCoord hex) override;
    void _handle_mech_inspect(HexCoord hex) override;
    void _on_hex_clicked_from_component(HexCoord hex) override;
    Vector2 get_screen_position_for_hex(HexCoord hex) override;
    void start_ignore_click_timer(int duration_ms = 200) override;
    void notify_ui_interaction() override;
    void set_ui_interaction_cooldown(double seconds) override { ui_interaction_cooldown = seconds; }

    // --- Movement and facing ---
    void select_movement_type(int movement_type) override;
    void select_turn_only() override;
    void cancel_movement_selection() override;
    void on_facing_selected(int facing) override;
    void _on_movement_confirmed();
    void _on_movement_cancelled();
    void _show_movement_confirmation_menu(HexCoord destination, int cost) override;
    void _execute_confirmed_movement(Mech* mech, HexCoord destination,
                                     const std::vector<HexCoord>& path) override;
    void _on_movement_execution_complete(Mech* mech) override;
    void _on_component_movement_blocked(Mech* mech, const std::string& reason) override;
    void _show_turn_only_facing_selector(Mech* mech) override;
    void _show_post_movement_facing_selector(Mech* mech, HexCoord to_hex) override;
    void _ui_show_facing_selector(Vector2 screen_position, HexCoord hex) override;
    void _ui_show_facing_selector_tutorial(Vector2 screen_position, int allowed_facing,
                                           HexCoord hex) override;
    void _move_unit_to_hex(Mech* unit, HexCoord hex) override;

    // --- Activation and phase flow ---
    TurnManager* get_turn_manager() override { return turn_manager; }
    void end_current_activation() override;
    bool can_end_current_activation() const override;

    // --- Attacks ---
    void execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> weapon_indices,
                               int range_hexes) override;
    void execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type) override;
    void _end_weapon_attack_phase() override;
    void _on_weapon_fired_stats(Mech* attacker, const Dict& weapon, bool hit, int damage,
                                const std::string& location) override;
    void _on_mech_destroyed_stats(Mech* target, Mech* destroyed_by) override;
    void _on_physical_attack_complete() override;
    void _on_physical_attack_stats(Mech* attacker, Mech* target, const std::string& attack_type, bool hit,
                                   int damage) override;

    // --- Heat and the end of the battle ---
    void _process_heat_phase();
    void _check_battle_end() override;

    // --- BattleHudHost ---
    const std::vector<Mech*>& get_player_mechs() const override { return player_mechs; }
    const std::vector<Mech*>& get_enemy_mechs() const override { return enemy_mechs; }
    bool is_multiplayer_mode() const override { return _state.is_multiplayer_mode; }
    const BattleInputRouter* get_input_router() const override;

    // --- BattleIntegratorHost ---
    Node* get_scene_node() override { return this; }
    BattleSceneState& battle_state() override { return _state; }

    // Whose unit: this player's (locally: in player_mechs; online: its team is my_team).
    bool _is_player_unit(const Mech* unit) const;

    // --- BattleAdapterHost ---
    HexGrid* get_adapter_hex_grid() override { return hex_grid; }
    BattleHud* get_adapter_ui() override { return ui; }

    // --- Online match ---
    // The first unit of player_mechs, then of enemy_mechs, with that server id; nullptr when none.
    Mech* _find_mech_by_network_id(int64_t mech_id) const;
    void mp_request_end_activation(Mech* unit);
    void mp_request_move(Mech* unit, HexCoord target_hex, int movement_type);
    void mp_request_fire(Mech* attacker, Mech* target, const std::vector<int>& weapon_indices);
    // The online match has ended for this scene (the server's end, or the opponent gone).
    bool is_match_over() const { return _match_over; }
    // Online: the overlay shown while the link to the server is being restored (nullptr offline).
    Control* reconnection_overlay = nullptr;

    void _on_handler_deployment_requested(const std::string& team);
    void _on_handler_enemy_mech_created(const Dict& mech_data, HexCoord hex_pos, int facing,
                                        const std::string& team, int64_t mech_id);
    void _on_handler_my_mech_confirmed(int64_t mech_id, HexCoord hex_pos, int facing,
                                       const std::string& mech_name);
    void _on_handler_initiative_received(const Dict& result);
    void _on_handler_phase_changed(const std::string& phase, int turn, int phase_enum);
    void _on_handler_unit_activated(int64_t mech_id, bool is_mine);
    void _on_handler_movement_result(const Dict& result);
    void _on_handler_rotation_result(const Dict& result);
    void _on_handler_weapon_fire_result(const Dict& result);
    void _on_handler_physical_attack_result(const Dict& result);
    void _on_handler_heat_phase_result(const Array& results);
    void _on_handler_battle_ended(const std::string& winner_team, const std::string& reason, bool i_won);
    void _on_handler_action_rejected(const std::string& reason);
    void _on_handler_opponent_disconnected();
    void _on_handler_combat_message(const std::string& text, Color color);
    void _on_both_players_deployed();
    void _on_link_dropped();
    void _on_match_rejoined();
    void _on_match_link_lost(const std::string& why);

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(InputEvent& event) override;
    void _exit_tree() override;

  private:
    void _detect_mode();
    // --- Online match (battle_scene_online.cpp) ---
    BattleMatchService* _match_service() const;
    void _setup_online_client();
    void _setup_reconnection_overlay(BattleMatchService& match);
    void _setup_unified_battle_system();
    void _connect_network_handler_signals();
    void _notify_server_ready();
    void _register_mech_with_unified_system(Mech* mech, const std::string& team);
    void _send_deployment_to_server(Mech* mech, HexCoord hex, int facing);
    void _on_unified_deployment_started();
    void _on_unified_deployment_complete();
    void _on_unified_initiative_rolled(int player_roll, int enemy_roll, const std::string& winner);
    void _on_unified_movement_started(Mech* mech);
    void _on_unified_turn_ended();
    Mech* _create_mech_from_network_data(int64_t mech_id, const Dict& mech_data, HexCoord hex_pos, int facing,
                                         const std::string& team);
    void _free_hex_of_destroyed_mech(Mech* unit);
    void _hide_all_ui_selectors();
    void _update_phase_display(const std::string& phase, int turn);
    void _show_initiative_screen_multiplayer();
    // Closes an open initiative screen and shows the battle's own interface again.
    void _close_initiative_screen();
    // After the end of an online match: the interface with nothing left to press but the end's own.
    void _show_match_over_ui();
    void _handle_my_unit_activated(Mech* unit);
    void _handle_opponent_unit_activated(Mech* unit);
    void _online_execute_confirmed_movement(Mech* mech, HexCoord destination);
    void _online_execute_weapon_attack(Mech* attacker, Mech* target, const std::vector<int>& weapon_indices);
    void _online_facing_selected(Mech* unit, int facing);
    void _report_facing_turned(Mech* unit, int facing, int cost);
    void _report_final_facing(Mech* unit, int facing);
    void _online_end_current_activation();
    // Ends this client's activation `serial` after the wait, unless its turn has passed meanwhile.
    Task<> _end_online_activation_after(double seconds, uint64_t serial);
    Task<> _leave_match_after(double seconds);
    // Once per match: the result and its XP into the player's progress.
    void _record_match_result(bool won, int xp, const char* line);
    void _setup_battle_components();
    void _setup_camera();
    void _setup_tutorial_system();
    void _setup_battle();
    std::vector<Dict> _player_lance() const;
    // Online: only units of the library this client offers (see LanceData::load_online_player_lance).
    std::vector<Dict> _online_player_lance() const;
    std::vector<Dict> _enemy_lance() const;
    Mech* _create_mech_for_deployment(const Dict& mech_data, const std::string& team);
    void _sync_deployment_state_from_component();
    // The unit being placed is this client's own (locally: team "player"; online: my_team).
    bool _is_player_unit_for_deployment(const Mech* unit) const;
    Task<> _continue_deployment_after(double seconds);
    Task<> _deploy_next_after(double seconds);
    Vector2 _screen_position_uncached(HexCoord hex) const;

    void _on_turn_changed(const std::string& team, int turn_number);
    void _on_phase_changed(const std::string& phase);
    void _on_unit_activated(Mech* unit);
    Task<> _handle_player_unit_activation(Mech* unit, uint64_t activation);
    Task<> _handle_enemy_unit_activation(Mech* unit, uint64_t activation);
    void _activate_for_movement(Mech* unit);
    void _activate_for_weapon_attack(Mech* unit, uint64_t activation);
    void _activate_for_physical_attack(Mech* unit, uint64_t activation);
    void _try_stand_up_if_prone(Mech* unit, uint64_t activation);
    void _clear_phase_state();
    void _clear_movement_state();
    void _show_active_mech_indicator(Mech* unit);
    Task<> _hide_active_mech_indicator();

    // Completes the activation numbered `activation` (only while it is still the open one).
    void _complete_activation(uint64_t activation);
    Task<> _complete_activation_after(double seconds, uint64_t activation);
    void _execute_movement(Mech* unit, HexCoord hex, const std::vector<HexCoord>& path);
    // Only the acting unit attacks, once per activation, while it can act; a refused computer attack ends
    // its activation.
    bool _may_attack(Mech* attacker, const char* what);
    void _handle_movement_click(HexCoord hex);
    void _handle_weapon_attack_click(HexCoord hex);
    void _handle_physical_targeting_click(HexCoord hex);
    void _handle_targeting_click(HexCoord hex);
    void _hide_facing_selector();

    void _show_battle_end_screen(bool player_won, const std::string& winner, const std::string& loser,
                                 const std::string& reason);
    void _stop_battle();
    void _message(const std::string& text, Color color);

    BattleSceneState _state;
    Node* _ui_node = nullptr;
    std::vector<std::unique_ptr<Mech>> _unplaced;
    std::map<std::string, Vector2> _cached_hex_screen_pos;
    Vector2 _camera_last_pos;
    // The activation the scene is handling, and whether something of it is still under way (a move being
    // confirmed and executed, a completion already scheduled).
    uint64_t _activation = 0;
    bool _completion_scheduled = false;
    bool _battle_over = false;
    bool _end_screen_shown = false;
    bool _round_counted = false;
    Dict _battle_result;
    BattleEndScreenBase* _end_screen = nullptr;
    bool _hud_widget_error_logged = false;
    // Online: the server's activations counted, so a wait that outlives its activation does nothing.
    uint64_t _online_activation = 0;
    bool _online_deployment_started = false;
    bool _match_over = false;
    bool _match_result_recorded = false;
};

} // namespace vordane
