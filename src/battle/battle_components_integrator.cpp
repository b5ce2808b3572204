// The battle components integrator: component set-up, signal wiring to the scene, the HUD and the
// sequencer, and the scene's forwarding operations.
#include "battle/battle_components_integrator.hpp"

#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/node.hpp"
#include "engine/core/tween.hpp"
#include "foundation/log.hpp"

#include <utility>

namespace vordane {

namespace {

// Calls a slot when the target offers it.
template <class F, class... Args> void call_if(const F& slot, Args&&... args) {
    if (slot) slot(std::forward<Args>(args)...);
}

std::string name_of(const Mech* mech) {
    return mech ? mech->mech_name : std::string("null");
}

} // namespace

BattleComponentsIntegrator::BattleComponentsIntegrator()
    : deployment_manager(std::make_unique<BattleDeploymentManager>()),
      heat_manager(std::make_unique<BattleHeatManager>()),
      state_coordinator(std::make_unique<BattleStateCoordinator>()),
      input_router(std::make_unique<BattleInputRouter>()),
      overlay_manager(std::make_unique<BattleOverlayManager>()),
      movement_handler(std::make_unique<BattleMovementHandler>()) {}

void BattleComponentsIntegrator::attach_camera_controller(
    std::unique_ptr<BattleCameraControllerCalls> controller) {
    camera_controller = std::move(controller);
}

void BattleComponentsIntegrator::attach_combat_executor(std::unique_ptr<BattleCombatExecutorCalls> executor) {
    combat_executor = std::move(executor);
}

void BattleComponentsIntegrator::attach_network_handler(std::unique_ptr<BattleNetworkHandlerCalls> handler) {
    network_handler = std::move(handler);
}

HexGrid* BattleComponentsIntegrator::hex_grid() const {
    return _hex_grid_life.expired() ? nullptr : _hex_grid;
}

TurnManager* BattleComponentsIntegrator::turn_manager() const {
    return _turn_manager_life.expired() ? nullptr : _turn_manager;
}

void BattleComponentsIntegrator::setup(BattleIntegratorScene* p_battle_scene, HexGrid* p_hex_grid,
                                       BattleIntegratorHud* p_ui, TurnManager* p_turn_manager,
                                       const Dict& config, BattleIntegratorObjects objects) {
    _scene = p_battle_scene;
    _hex_grid = p_hex_grid;
    _hex_grid_life = p_hex_grid ? p_hex_grid->life_token() : std::weak_ptr<const void>{};
    _ui = p_ui;
    _turn_manager = p_turn_manager;
    _turn_manager_life = p_turn_manager ? p_turn_manager->life_token() : std::weak_ptr<const void>{};
    is_multiplayer = config.get("is_multiplayer").as_bool(false);
    my_team = config.get("my_team").as_string("");
    const int match_id = static_cast<int>(config.get("match_id").as_int(0));
    Node* scene_node = _scene ? _scene->node : nullptr;
    SceneTree* tree = scene_node ? scene_node->get_tree() : nullptr;

    if (_camera_on())
        call_if(camera_controller->initialize, objects.camera, p_hex_grid, static_cast<Node*>(nullptr));

    if (use_deployment_component) {
        deployment_manager->setup(p_hex_grid, is_multiplayer, my_team);
        if (_scene) deployment_manager->set_tutorial_gate(_scene->deployment_tutorial_gate);
        _connect_deployment();
    }

    if (_combat_on()) {
        call_if(combat_executor->setup, p_hex_grid, is_multiplayer);
        if (_scene) {
            Node* parent = _scene->effects_layer ? _scene->effects_layer : scene_node;
            log_info(LOG_CATEGORY, std::string("Setting up combat animations: tree=") +
                                       (tree ? "true" : "false") +
                                       ", effects_parent=" + (parent ? parent->get_name() : "null"));
            call_if(combat_executor->set_animation_context, tree, parent);
        }
    }

    if (use_heat_component) {
        if (tree) heat_manager->set_scene_tree(tree);
        if (_scene) heat_manager->set_tutorial_gate(_scene->heat_tutorial_gate);
        _connect_heat();
    }

    if (use_state_component) {
        state_coordinator->setup(p_turn_manager, is_multiplayer, my_team);
        _connect_state();
    }

    if (is_multiplayer && use_network_component) {
        // The handler subscribes to the client itself; the scene listens to the handler directly.
        if (network_handler)
            call_if(network_handler->setup, objects.network_client, p_hex_grid, match_id, my_team);
        log_debug("Network", "BattleComponentsIntegrator: Network signals managed by battle_scene directly");
    }

    if (use_input_component) {
        input_router->setup(p_hex_grid, objects.camera, _ui ? _ui->input : BattleInputHud{});
        _connect_input();
    }

    if (use_overlay_component) overlay_manager->setup(p_hex_grid);

    if (use_movement_component) {
        movement_handler->setup(p_hex_grid, is_multiplayer);
        if (_scene) movement_handler->set_tutorial_gate(_scene->movement_tutorial_gate);
        _connect_movement();
    }

    is_initialized = true;
    log_info(LOG_CATEGORY, "BattleComponentsIntegrator initialized");
}

void BattleComponentsIntegrator::update_mech_references(std::vector<Mech*>& player_mechs,
                                                        std::vector<Mech*>& enemy_mechs) {
    if (_combat_on()) call_if(combat_executor->set_mechs, player_mechs, enemy_mechs);
    if (use_heat_component) heat_manager->set_mechs(player_mechs, enemy_mechs);
    if (use_state_component) state_coordinator->set_mechs(player_mechs, enemy_mechs);
    if (use_movement_component) movement_handler->set_player_mechs(player_mechs);
}

// --- Shared steps of the handlers ---

void BattleComponentsIntegrator::_scene_update_overlays() {
    if (auto* calls = _calls()) call_if(calls->update_overlays);
}

void BattleComponentsIntegrator::_check_battle_end_on_scene() {
    if (auto* calls = _calls()) call_if(calls->_check_battle_end);
}

void BattleComponentsIntegrator::_hud_message(const std::string& text, Color color) {
    if (_ui) call_if(_ui->add_combat_message, text, color);
}

void BattleComponentsIntegrator::_overlay_refresh() {
    if (_scene && deployment_manager->is_in_deployment_phase()) {
        _scene->valid_deployment_hexes = deployment_manager->get_valid_deployment_hexes();
        _scene->current_deploying_mech = deployment_manager->get_current_deploying_mech();
    }
    _scene_update_overlays();
}

void BattleComponentsIntegrator::_free_hex(Mech* mech) {
    HexGrid* grid = hex_grid();
    if (!grid || !mech) return;
    const HexCell* cell = grid->get_cell(mech->hex_position);
    if (cell && cell->unit == mech) grid->set_unit(mech->hex_position, nullptr);
}

void BattleComponentsIntegrator::_pan_camera_to(Mech* mech) {
    if (_camera_on() && mech) call_if(camera_controller->pan_to_position, mech->get_position());
}

void BattleComponentsIntegrator::_on_mech_destroyed(const std::string& category, Mech* mech,
                                                    const std::string& reason) {
    log_error(category, name_of(mech) + " destroyed: " + reason);
    _free_hex(mech);
    _pan_camera_to(mech);
    if (_ui && mech) call_if(_ui->show_mech_destroyed_announcement, mech->mech_name);
}

// --- Wiring ---

void BattleComponentsIntegrator::_connect_deployment() {
    BattleDeploymentManager& d = *deployment_manager;
    d.deployment_phase_started.connect(
        [] { log_info(LOG_CATEGORY, "Deployment phase started via component"); }, this);
    d.deployment_phase_ended.connect(
        [this] {
            if (auto* calls = _calls()) call_if(calls->_on_deployment_ended_from_component);
        },
        this);
    d.mech_deploy_requested.connect(
        [this](Mech* mech, HexCoord hex, int facing) {
            if (auto* calls = _calls()) {
                call_if(calls->_place_mech, mech, hex, facing);
                call_if(calls->update_overlays);
                call_if(calls->_continue_deployment_from_component);
            }
        },
        this);
    d.show_facing_selector_requested.connect(
        [this](Vector2 screen_pos, HexCoord hex) {
            if (!_scene) return;
            _scene->selected_hex = hex;
            BattleIntegratorSceneCalls& calls = _scene->calls;
            if (_scene->is_tutorial_mode && calls.tutorial_allowed_facings &&
                calls._ui_show_facing_selector_tutorial) {
                const std::vector<int> allowed = calls.tutorial_allowed_facings();
                if (!allowed.empty()) {
                    calls._ui_show_facing_selector_tutorial(screen_pos, allowed.front(), hex);
                    return;
                }
            }
            call_if(calls._ui_show_facing_selector, screen_pos, hex);
        },
        this);
    d.deployment_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
    d.my_deployment_complete.connect(
        [this] {
            if (auto* calls = _calls()) call_if(calls->_on_my_deployment_complete);
        },
        this);
    d.overlays_update_requested.connect([this] { _overlay_refresh(); }, this);
    d.ai_deployment_started.connect(
        [this](Mech* mech) {
            if (_scene && _scene->calls._deploy_ai_mech) {
                _scene->current_deploying_mech = mech;
                _scene->calls._deploy_ai_mech();
            }
        },
        this);
}

void BattleComponentsIntegrator::_connect_heat() {
    BattleHeatManager& h = *heat_manager;
    h.heat_phase_started.connect([] { log_info(LOG_CATEGORY, "Heat phase started via component"); }, this);
    h.heat_phase_completed.connect(
        [this] {
            if (TurnManager* tm = turn_manager()) tm->advance_phase();
        },
        this);
    h.mech_heat_processing_started.connect(
        [this](Mech* mech) {
            log_debug("Heat", "Processing heat for " + name_of(mech));
            _pan_camera_to(mech);
        },
        this);
    h.mech_heat_processed.connect(
        [](Mech* mech, int initial, int final_heat, int dissipated) {
            log_debug("Heat", name_of(mech) + ": " + std::to_string(initial) + " -> " +
                                  std::to_string(final_heat) + " (-" + std::to_string(dissipated) + ")");
            if (mech) {
                mech->show_heat_dissipation_effect(dissipated);
                mech->update_overheat_glow(final_heat);
            }
        },
        this);
    h.mech_shutdown.connect(
        [this](Mech* mech, bool automatic) {
            log_warning("Heat",
                        name_of(mech) + " shutdown! (automatic: " + (automatic ? "true" : "false") + ")");
            if (!mech) return;
            mech->show_shutdown_effect();
            if (_ui) call_if(_ui->show_shutdown_announcement, mech->mech_name);
        },
        this);
    h.mech_restarted.connect(
        [this](Mech* mech) {
            log_info("Heat", name_of(mech) + " restarted!");
            if (!mech) return;
            _pan_camera_to(mech);
            mech->hide_shutdown_effect();
            if (_ui) call_if(_ui->show_restart_announcement, mech->mech_name);
        },
        this);
    h.mech_destroyed_by_heat.connect(
        [this](Mech* mech, std::string reason) { _on_mech_destroyed("Heat", mech, reason); }, this);
    h.ammo_explosion.connect(
        [this](Mech* mech, std::string location, bool has_case) {
            log_error("Heat", name_of(mech) + " ammo explosion at " + location +
                                  " (CASE: " + (has_case ? "true" : "false") + ")");
            if (!mech) return;
            _pan_camera_to(mech);
            mech->show_explosion_effect();
            if (_ui) call_if(_ui->show_ammo_explosion_announcement, mech->mech_name);
        },
        this);
    h.combat_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
    h.unit_info_update_requested.connect(
        [this](Mech* mech) {
            if (_ui) call_if(_ui->update_unit_info, mech);
        },
        this);
    h.battle_end_check_requested.connect([this] { _check_battle_end_on_scene(); }, this);
}

void BattleComponentsIntegrator::_connect_state() {
    BattleStateCoordinator& s = *state_coordinator;
    s.state_changed.connect(
        [this](GameEnums::GameState state) {
            if (_scene) _scene->current_state = state;
        },
        this);
    s.phase_changed.connect(
        [this](std::string phase) {
            if (_ui) call_if(_ui->update_phase_info, phase);
        },
        this);
    s.turn_changed.connect(
        [this](std::string team, int turn_number) {
            if (_ui) call_if(_ui->update_turn_info, turn_number, team);
        },
        this);
    s.unit_activated.connect(
        [this](Mech* unit) {
            if (_scene) _scene->selected_unit = unit;
        },
        this);
    s.battle_ended.connect(
        [this](std::string winner, std::string loser, std::string reason) {
            if (_ui) call_if(_ui->show_game_over, winner, loser, reason);
        },
        this);
    s.combat_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
}

void BattleComponentsIntegrator::_connect_input() {
    BattleInputRouter& r = *input_router;
    r.hex_clicked.connect(
        [this](HexCoord hex) {
            if (auto* calls = _calls()) call_if(calls->_handle_hex_clicked, hex);
        },
        this);
    r.hex_long_pressed.connect(
        [this](HexCoord hex) {
            if (auto* calls = _calls()) call_if(calls->_handle_mech_inspect, hex);
        },
        this);
    r.movement_gesture_detected.connect([] {}, this);
}

void BattleComponentsIntegrator::_connect_movement() {
    BattleMovementHandler& m = *movement_handler;
    m.movement_type_selected.connect(
        [this](Mech*, int) {
            if (_scene) {
                _scene->reachable_hexes = movement_handler->reachable_hexes;
                _scene->reachable_hexes_details = movement_handler->reachable_hexes_details;
            }
            _scene_update_overlays();
            overlay_manager->set_reachable_hexes(movement_handler->reachable_hexes);
            overlay_manager->update_and_render();
            if (_ui) call_if(_ui->show_cancel_movement_button);
        },
        this);
    m.movement_preview_shown.connect(
        [this](std::vector<HexCoord> path, HexCoord destination, int cost) {
            if (_scene) {
                _scene->preview_path = path;
                _scene->preview_destination = destination;
                _scene->pending_move_confirmation = true;
            }
            _scene_update_overlays();
            overlay_manager->set_preview_path(path);
            overlay_manager->update_and_render();
            if (auto* calls = _calls()) call_if(calls->_show_movement_confirmation_menu, destination, cost);
        },
        this);
    m.movement_confirmed.connect(
        [this](Mech* mech, HexCoord destination, std::vector<HexCoord> path) {
            if (auto* calls = _calls()) call_if(calls->_execute_confirmed_movement, mech, destination, path);
        },
        this);
    m.movement_cancelled.connect(
        [this] {
            if (_scene) {
                _scene->preview_path.clear();
                _scene->preview_destination = HexCoord::invalid();
                _scene->pending_move_confirmation = false;
            }
            _scene_update_overlays();
            overlay_manager->clear_preview_path();
            overlay_manager->update_and_render();
        },
        this);
    m.movement_executed.connect(
        [this](Mech* mech, HexCoord, HexCoord, int) {
            _overlay_refresh();
            if (_ui) call_if(_ui->hide_cancel_movement_button);
            if (auto* calls = _calls()) call_if(calls->_on_movement_execution_complete, mech);
        },
        this);
    m.movement_blocked.connect(
        [this](Mech* mech, std::string reason) {
            if (auto* calls = _calls()) call_if(calls->_on_component_movement_blocked, mech, reason);
        },
        this);
    m.turn_only_selected.connect(
        [this](Mech* mech) {
            if (!_scene) return;
            _scene->pending_turn_only = true;
            _scene->pending_movement_selection = false;
            call_if(_scene->calls._show_turn_only_facing_selector, mech);
        },
        this);
    m.facing_adjustment_requested.connect(
        [this](Mech* mech, Vector2, int, int) {
            if (auto* calls = _calls(); calls && mech)
                call_if(calls->_show_post_movement_facing_selector, mech, mech->hex_position);
        },
        this);
    m.combat_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
    m.overlays_update_requested.connect([this] { _overlay_refresh(); }, this);
    // A fall that destroys the unit is a destruction like any other: the cell is emptied, the HUD
    // announces it and the battle's end is checked.
    m.mech_destroyed.connect(
        [this](Mech* mech, std::string reason) {
            _on_mech_destroyed(BattleMovementHandler::LOG_CATEGORY, mech, reason);
        },
        this);
    m.battle_end_check_requested.connect([this] { _check_battle_end_on_scene(); }, this);
}

// --- Camera controller and combat executor handlers ---

void BattleComponentsIntegrator::_on_camera_hex_clicked(HexCoord hex) {
    if (auto* calls = _calls()) call_if(calls->_on_hex_clicked_from_component, hex);
}

void BattleComponentsIntegrator::_on_camera_long_press_completed(HexCoord hex) {
    if (auto* calls = _calls()) call_if(calls->_handle_mech_inspect, hex);
}

void BattleComponentsIntegrator::_on_combat_weapon_attack_started(Mech* attacker, Mech* target) {
    if (_ui && _ui->show_weapon_selector && attacker && target)
        _ui->show_weapon_selector(attacker, target,
                                  hex_distance(attacker->hex_position, target->hex_position));
    if (auto* calls = _calls()) call_if(calls->_notify_tutorial, std::string("target_selected"));
}

void BattleComponentsIntegrator::_on_combat_weapon_fired(Mech* attacker, const Dict& weapon, bool hit,
                                                         int damage, const std::string& location) {
    auto* calls = _calls();
    if (!calls) return;
    call_if(calls->_on_weapon_fired_stats, attacker, weapon, hit, damage, location);
    if (hit && damage > 0 && combat_executor && combat_executor->is_enemy_mech &&
        combat_executor->is_enemy_mech(attacker))
        call_if(calls->_trigger_tutorial_event, std::string("damage_received"));
}

void BattleComponentsIntegrator::_on_combat_weapon_attack_completed(Mech* attacker, int) {
    auto* calls = _calls();
    if (!calls) return;
    call_if(calls->_end_weapon_attack_phase);
    if (combat_executor && combat_executor->is_player_mech && combat_executor->is_player_mech(attacker))
        call_if(calls->_notify_tutorial, std::string("weapon_fired"));
}

void BattleComponentsIntegrator::_on_combat_physical_attack_completed(Mech* attacker, Mech* target,
                                                                      const std::string& attack_type,
                                                                      bool hit) {
    if (auto* calls = _calls()) {
        call_if(calls->_on_physical_attack_stats, attacker, target, attack_type, hit);
        call_if(calls->_on_physical_attack_complete);
    }
}

void BattleComponentsIntegrator::_on_combat_target_destroyed(Mech* target, Mech* destroyed_by) {
    log_info(LOG_CATEGORY, name_of(target) + " destroyed by " + name_of(destroyed_by));
    _free_hex(target);
    auto* calls = _calls();
    if (!calls) return;
    call_if(calls->_on_mech_destroyed_stats, target, destroyed_by);
    if (combat_executor && combat_executor->is_enemy_mech && combat_executor->is_enemy_mech(target))
        call_if(calls->_trigger_tutorial_event, std::string("enemy_destroyed"));
}

void BattleComponentsIntegrator::_on_combat_message(const std::string& text, Color color) {
    _hud_message(text, color);
}

void BattleComponentsIntegrator::_on_combat_unit_info_update_requested(Mech* unit) {
    if (_ui) call_if(_ui->update_unit_info, unit);
}

void BattleComponentsIntegrator::_on_combat_battle_end_check_requested() {
    _check_battle_end_on_scene();
}

void BattleComponentsIntegrator::_on_combat_activation_complete_requested() {
    // Online the server decides when an activation ends.
    if (_scene && _scene->is_multiplayer_mode) return;
    if (TurnManager* tm = turn_manager()) tm->complete_unit_activation();
}

// --- Online relays ---

#define VORDANE_NET_RELAY(NAME)                                                                              \
    void BattleComponentsIntegrator::NAME(const Dict& data) {                                                \
        if (auto* calls = _calls()) call_if(calls->NAME, data);                                              \
    }
VORDANE_NET_RELAY(_on_net_deployment_started)
VORDANE_NET_RELAY(_on_net_mech_deployed)
VORDANE_NET_RELAY(_on_net_initiative_result)
VORDANE_NET_RELAY(_on_net_phase_changed)
VORDANE_NET_RELAY(_on_net_unit_activated)
VORDANE_NET_RELAY(_on_net_mech_moved)
VORDANE_NET_RELAY(_on_net_mech_rotated)
VORDANE_NET_RELAY(_on_net_weapons_fired)
VORDANE_NET_RELAY(_on_net_physical_attack)
VORDANE_NET_RELAY(_on_net_heat_phase)
VORDANE_NET_RELAY(_on_net_battle_ended)
VORDANE_NET_RELAY(_on_net_action_rejected)
#undef VORDANE_NET_RELAY

void BattleComponentsIntegrator::_on_net_opponent_disconnected(int peer_id) {
    if (auto* calls = _calls()) call_if(calls->_on_net_opponent_disconnected, peer_id);
}

// --- Deployment forwarders ---

void BattleComponentsIntegrator::set_deployment_zones(std::shared_ptr<const DeploymentZones> zones) {
    if (use_deployment_component) deployment_manager->set_deployment_zones(std::move(zones));
}

void BattleComponentsIntegrator::set_battle_adapter(BattleDeploymentManager::BattleAdapter adapter) {
    if (use_deployment_component) deployment_manager->set_battle_adapter(std::move(adapter));
}

void BattleComponentsIntegrator::queue_mechs_for_deployment(const std::vector<Mech*>& mechs) {
    if (use_deployment_component) deployment_manager->queue_mechs_for_deployment(mechs);
}

void BattleComponentsIntegrator::start_deployment_phase() {
    if (use_deployment_component) deployment_manager->start_deployment_phase();
}

bool BattleComponentsIntegrator::handle_deployment_click(HexCoord hex, Vector2 screen_pos) {
    return use_deployment_component && deployment_manager->handle_hex_click(hex, screen_pos);
}

bool BattleComponentsIntegrator::is_in_deployment_phase() const {
    return use_deployment_component && deployment_manager->is_in_deployment_phase();
}

std::vector<HexCoord> BattleComponentsIntegrator::get_valid_deployment_hexes() const {
    return use_deployment_component ? deployment_manager->get_valid_deployment_hexes()
                                    : std::vector<HexCoord>{};
}

bool BattleComponentsIntegrator::on_deployment_facing_selected(int facing, HexCoord selected_hex) {
    return use_deployment_component && deployment_manager->on_facing_selected(facing, selected_hex);
}

void BattleComponentsIntegrator::continue_deployment_after_placement() {
    if (use_deployment_component) deployment_manager->continue_after_placement();
}

AiDeploymentResult BattleComponentsIntegrator::deploy_ai_mech() {
    return use_deployment_component ? deployment_manager->deploy_ai_mech() : AiDeploymentResult{};
}

// --- Combat forwarders ---

bool BattleComponentsIntegrator::handle_weapon_attack_click(HexCoord hex, Mech* selected_unit) {
    return _combat_on() && combat_executor->handle_weapon_attack_click &&
           combat_executor->handle_weapon_attack_click(hex, selected_unit);
}

void BattleComponentsIntegrator::execute_weapon_attack(Mech* attacker, Mech* target,
                                                       const std::vector<int>& weapon_indices,
                                                       int range_hexes) {
    if (_combat_on())
        call_if(combat_executor->execute_weapon_attack, attacker, target, weapon_indices, range_hexes);
}

void BattleComponentsIntegrator::execute_physical_attack(Mech* attacker, Mech* target,
                                                         const std::string& attack_type) {
    if (_combat_on()) call_if(combat_executor->execute_physical_attack, attacker, target, attack_type);
}

bool BattleComponentsIntegrator::has_adjacent_enemies(Mech* unit) {
    return _combat_on() && combat_executor->has_adjacent_enemies &&
           combat_executor->has_adjacent_enemies(unit);
}

bool BattleComponentsIntegrator::has_enemies_in_los(Mech* unit) {
    return _combat_on() && combat_executor->has_enemies_in_los && combat_executor->has_enemies_in_los(unit);
}

std::vector<Mech*> BattleComponentsIntegrator::calculate_weapon_targets(Mech* unit) {
    if (_combat_on() && combat_executor->calculate_weapon_targets)
        return combat_executor->calculate_weapon_targets(unit);
    return {};
}

std::vector<Mech*> BattleComponentsIntegrator::calculate_physical_targets(Mech* unit) {
    if (_combat_on() && combat_executor->calculate_physical_targets)
        return combat_executor->calculate_physical_targets(unit);
    return {};
}

void BattleComponentsIntegrator::end_weapon_attack_phase() {
    if (_combat_on()) call_if(combat_executor->end_weapon_attack_phase);
}

void BattleComponentsIntegrator::end_physical_attack_phase() {
    if (_combat_on()) call_if(combat_executor->end_physical_attack_phase);
}

// --- Heat and state forwarders ---

void BattleComponentsIntegrator::process_heat_phase() {
    // Started and left running: the manager's own timers carry the phase on.
    if (use_heat_component) heat_manager->process_heat_phase();
}

Dict BattleComponentsIntegrator::check_battle_end() {
    if (!use_state_component) return BattleEndCheckResult{}.to_dict();
    return state_coordinator->check_battle_end().to_dict();
}

void BattleComponentsIntegrator::set_game_state(GameEnums::GameState state) {
    if (use_state_component) state_coordinator->set_state(state);
}

GameEnums::GameState BattleComponentsIntegrator::get_current_state() const {
    return use_state_component ? state_coordinator->get_current_state() : GameEnums::GameState::MOVING;
}

void BattleComponentsIntegrator::emit_initiative_messages(const Dict& data) {
    if (use_state_component) state_coordinator->emit_initiative_messages(data);
}

// --- Camera forwarders ---

void BattleComponentsIntegrator::center_camera_on_unit(Mech* unit, double duration) {
    if (!unit || !_camera_on()) return;
    Camera2D* camera = camera_controller->camera;
    Node* scene_node = _scene ? _scene->node : nullptr;
    // A tween needs the scene in a tree; without one there is no clock to animate against.
    if (!camera || !scene_node || !scene_node->is_inside_tree()) return;
    std::shared_ptr<Tween> tween = scene_node->create_tween();
    if (!tween) return;
    std::weak_ptr<const void> camera_life = camera->life_token();
    tween
        ->tween_property<Vector2>(
            [camera, camera_life] { return camera_life.expired() ? Vector2{} : camera->get_position(); },
            [camera, camera_life](const Vector2& p) {
                if (!camera_life.expired()) camera->set_position(p);
            },
            unit->get_global_position(), duration)
        .set_trans(TransitionType::CUBIC)
        .set_ease(EaseType::OUT);
}

void BattleComponentsIntegrator::center_camera_on_hex(HexCoord hex, bool smooth) {
    if (_camera_on()) call_if(camera_controller->center_on_hex, hex, smooth);
}

Dict BattleComponentsIntegrator::handle_camera_input(const InputEvent& event, Camera2D*) {
    Dict result;
    result.set("handled",
               _camera_on() && camera_controller->handle_input && camera_controller->handle_input(event));
    return result;
}

bool BattleComponentsIntegrator::is_click_over_ui(Vector2 pos) {
    return _camera_on() && camera_controller->is_click_over_ui && camera_controller->is_click_over_ui(pos);
}

// --- Input forwarders ---

bool BattleComponentsIntegrator::process_input(const InputEvent& event) {
    return use_input_component && input_router->process_input(event);
}

void BattleComponentsIntegrator::process_input_delta(double delta) {
    if (use_input_component) input_router->process_delta(delta);
}

void BattleComponentsIntegrator::set_input_deployment_phase(bool active) {
    if (use_input_component) input_router->set_deployment_phase(active);
}

void BattleComponentsIntegrator::set_input_battle_started(bool started) {
    if (use_input_component) input_router->set_battle_started(started);
}

void BattleComponentsIntegrator::set_input_camera(Camera2D* camera) {
    if (use_input_component) input_router->set_camera(camera);
    if (_camera_on()) camera_controller->camera = camera;
}

void BattleComponentsIntegrator::start_ignore_click_timer(int duration_ms) {
    if (use_input_component) input_router->start_ignore_click_timer(duration_ms);
}

void BattleComponentsIntegrator::clear_ignore_click() {
    if (use_input_component) input_router->clear_ignore_click();
}

void BattleComponentsIntegrator::reset_input_movement_flag() {
    if (use_input_component) input_router->reset_movement_flag();
}

// --- Movement forwarders ---

void BattleComponentsIntegrator::set_movement_selected_unit(Mech* unit) {
    if (use_movement_component) movement_handler->set_selected_unit(unit);
}

void BattleComponentsIntegrator::set_movement_player_mechs(const std::vector<Mech*>& mechs) {
    if (use_movement_component) movement_handler->set_player_mechs(mechs);
}

void BattleComponentsIntegrator::movement_select_type(int movement_type) {
    if (use_movement_component) movement_handler->select_movement_type(movement_type);
}

void BattleComponentsIntegrator::movement_select_turn_only() {
    if (use_movement_component) movement_handler->select_turn_only();
}

void BattleComponentsIntegrator::movement_cancel_selection() {
    if (use_movement_component) movement_handler->cancel_movement_selection();
    if (!_scene) return;
    _scene->reachable_hexes.clear();
    _scene->reachable_hexes_details = ReachableHexDetails{};
    _scene->preview_path.clear();
    _scene->preview_destination = HexCoord::invalid();
    _scene->pending_move_confirmation = false;
    _scene->pending_movement_selection = true;
    call_if(_scene->calls.update_overlays);
    if (_ui && _scene->selected_unit) {
        call_if(_ui->hide_cancel_movement_button);
        call_if(_ui->show_movement_type_selector, _scene->selected_unit);
        call_if(_ui->add_combat_message, std::string("Movement cancelled - select new movement type"),
                colors::GRAY);
    }
}

bool BattleComponentsIntegrator::movement_handle_click(HexCoord hex) {
    return use_movement_component && movement_handler->handle_movement_click(hex);
}

void BattleComponentsIntegrator::movement_confirm() {
    if (use_movement_component) movement_handler->confirm_movement();
}

void BattleComponentsIntegrator::movement_cancel() {
    if (use_movement_component) movement_handler->cancel_movement();
}

void BattleComponentsIntegrator::movement_clear_state() {
    if (use_movement_component) movement_handler->clear_movement_state();
}

void BattleComponentsIntegrator::movement_execute(Mech* mech, HexCoord destination,
                                                  const std::vector<HexCoord>& path) {
    if (use_movement_component) movement_handler->execute_movement(mech, destination, path);
}

std::vector<HexCoord> BattleComponentsIntegrator::movement_get_reachable_hexes() const {
    return use_movement_component ? movement_handler->reachable_hexes : std::vector<HexCoord>{};
}

std::vector<HexCoord> BattleComponentsIntegrator::movement_get_preview_path() const {
    return use_movement_component ? movement_handler->preview_path : std::vector<HexCoord>{};
}

HexCoord BattleComponentsIntegrator::movement_get_preview_destination() const {
    return use_movement_component ? movement_handler->preview_destination : HexCoord::invalid();
}

bool BattleComponentsIntegrator::movement_is_pending_confirmation() const {
    return use_movement_component && movement_handler->pending_move_confirmation;
}

// --- Overlay forwarders ---

void BattleComponentsIntegrator::sync_and_update_overlays() {
    if (!use_overlay_component) return;
    BattleOverlayManager& o = *overlay_manager;
    if (use_movement_component) {
        o.set_reachable_hexes(movement_handler->reachable_hexes);
        o.set_preview_path(movement_handler->preview_path);
    }
    if (_combat_on()) {
        if (combat_executor->target_hexes) o.set_target_hexes(combat_executor->target_hexes());
        if (combat_executor->physical_target_hexes)
            o.set_physical_target_hexes(combat_executor->physical_target_hexes());
    }
    if (use_deployment_component) {
        o.set_deployment_phase(deployment_manager->is_in_deployment_phase());
        o.set_deployment_hexes(deployment_manager->get_valid_deployment_hexes());
    }
    if (_ui) o.sync_from_ui(_ui->node);
    o.update_and_render();
}

void BattleComponentsIntegrator::set_active_unit_hex(HexCoord hex) {
    if (use_overlay_component) overlay_manager->set_active_unit_hex(hex);
}

void BattleComponentsIntegrator::clear_all_phase_state() {
    if (use_movement_component) movement_handler->clear_movement_state();
    if (_combat_on()) call_if(combat_executor->clear_target_hexes);
    clear_all_overlays();
}

void BattleComponentsIntegrator::clear_all_overlays() {
    if (!use_overlay_component) return;
    overlay_manager->clear_all();
    overlay_manager->update_and_render();
}

void BattleComponentsIntegrator::update_overlays() {
    if (!use_overlay_component) return;
    if (_ui) overlay_manager->sync_from_ui(_ui->node);
    overlay_manager->update_and_render();
}

#define VORDANE_OVERLAY_SET(NAME, TARGET)                                                                    \
    void BattleComponentsIntegrator::NAME(const std::vector<HexCoord>& hexes) {                              \
        if (use_overlay_component) overlay_manager->TARGET(hexes);                                           \
    }
#define VORDANE_OVERLAY_CLEAR(NAME, TARGET)                                                                  \
    void BattleComponentsIntegrator::NAME() {                                                                \
        if (use_overlay_component) overlay_manager->TARGET();                                                \
    }
VORDANE_OVERLAY_SET(set_overlay_deployment_hexes, set_deployment_hexes)
VORDANE_OVERLAY_SET(set_overlay_reachable_hexes, set_reachable_hexes)
VORDANE_OVERLAY_SET(set_overlay_preview_path, set_preview_path)
VORDANE_OVERLAY_SET(set_overlay_target_hexes, set_target_hexes)
VORDANE_OVERLAY_SET(set_overlay_physical_target_hexes, set_physical_target_hexes)
VORDANE_OVERLAY_CLEAR(clear_overlay_reachable_hexes, clear_reachable_hexes)
VORDANE_OVERLAY_CLEAR(clear_overlay_preview_path, clear_preview_path)
VORDANE_OVERLAY_CLEAR(clear_overlay_target_hexes, clear_target_hexes)
VORDANE_OVERLAY_CLEAR(clear_overlay_physical_target_hexes, clear_physical_target_hexes)
VORDANE_OVERLAY_CLEAR(clear_active_unit_hex, clear_active_unit_hex)
#undef VORDANE_OVERLAY_SET
#undef VORDANE_OVERLAY_CLEAR

void BattleComponentsIntegrator::set_overlay_deployment_phase(bool active) {
    if (use_overlay_component) overlay_manager->set_deployment_phase(active);
}

bool BattleComponentsIntegrator::is_hex_in_movement_range(HexCoord hex) const {
    return use_overlay_component && overlay_manager->is_hex_in_movement_range(hex);
}

bool BattleComponentsIntegrator::is_hex_in_attack_range(HexCoord hex) const {
    return use_overlay_component && overlay_manager->is_hex_in_attack_range(hex);
}

HexCoord BattleComponentsIntegrator::get_overlay_preview_destination() const {
    return use_overlay_component ? overlay_manager->get_preview_destination() : HexCoord::invalid();
}

} // namespace vordane
