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

#include <algorithm>
#include <utility>

namespace vordane {

namespace {

// Lets log lines name a unit that may be missing: a null pointer becomes the text "null". Handlers
// here log before they test their pointer, and a unit destroyed by its own charge arrives with no
// destroyer at all.
std::string name_of(const Mech* mech) {
    return mech ? mech->mech_name : std::string("null");
}

// Calls the slot when it is set and drops the event when it is not, so an online event that nobody
// listens to passes without effect. The arguments are forwarded unchanged.
template <class F, class... Args> void relay(const F& slot, Args&&... args) {
    if (slot) slot(std::forward<Args>(args)...);
}

} // namespace

// Creates the eight local components whatever the use_ flags say. Several handlers rely on this:
// they reach for overlay_manager or deployment_manager without testing a flag or a pointer. The
// network handler is not made here; it stays unset until attach_network_handler is called.
BattleComponentsIntegrator::BattleComponentsIntegrator()
    : camera_controller(std::make_unique<BattleCameraController>()),
      deployment_manager(std::make_unique<BattleDeploymentManager>()),
      combat_executor(std::make_unique<BattleCombatExecutor>()),
      heat_manager(std::make_unique<BattleHeatManager>()),
      state_coordinator(std::make_unique<BattleStateCoordinator>()),
      input_router(std::make_unique<BattleInputRouter>()),
      overlay_manager(std::make_unique<BattleOverlayManager>()),
      movement_handler(std::make_unique<BattleMovementHandler>()) {}

// Takes ownership of the handler and replaces one attached earlier. It has to come before setup,
// because setup is the step that passes the handler its client, grid, match id and team.
void BattleComponentsIntegrator::attach_network_handler(std::unique_ptr<BattleNetworkHandlerBase> handler) {
    network_handler = std::move(handler);
}

// Gives the grid while it lives, otherwise nullptr. An empty weak_ptr counts as expired, so a grid
// that was never given and one that has been freed look the same to the caller. Ask again at each
// use instead of keeping the result across frames.
HexGrid* BattleComponentsIntegrator::hex_grid() const {
    return _hex_grid_life.expired() ? nullptr : _hex_grid;
}

// The same guard as for the grid. It matters for the heat phase and for weapon attacks, whose ends
// are signalled long after they were started, when the turn manager may be gone.
TurnManager* BattleComponentsIntegrator::turn_manager() const {
    return _turn_manager_life.expired() ? nullptr : _turn_manager;
}

// Hands each enabled component its collaborators, then connects its signals. The use_ flags must
// be settled before this call: a component that is switched off now gets neither, yet the
// forwarders would start calling it if its flag were turned on afterwards.
void BattleComponentsIntegrator::setup(BattleIntegratorHost* p_battle_scene, HexGrid* p_hex_grid,
                                       BattleHud* p_ui, TurnManager* p_turn_manager, const Dict& config,
                                       Camera2D* camera, Object* network_client) {
    _scene = p_battle_scene;
    _hex_grid = p_hex_grid;
    // The raw pointer alone cannot tell that the grid was freed, so its life token is kept beside
    // it. A null grid gets an empty token, which reads as expired.
    _hex_grid_life = p_hex_grid ? p_hex_grid->life_token() : std::weak_ptr<const void>{};
    _ui = p_ui;
    _turn_manager = p_turn_manager;
    _turn_manager_life = p_turn_manager ? p_turn_manager->life_token() : std::weak_ptr<const void>{};
    // The fallback values describe a local battle, so a caller without online play can leave these
    // entries out.
    is_multiplayer = config.get("is_multiplayer").as_bool(false);
    my_team = config.get("my_team").as_string("");
    const int match_id = static_cast<int>(config.get("match_id").as_int(0));
    // Both pointers may end up null: the node when there is no scene, the tree when the node is
    // not inside one. The components are still set up then, and just the set_scene_tree calls are
    // left out.
    Node* scene_node = _scene ? _scene->get_scene_node() : nullptr;
    SceneTree* tree = scene_node ? scene_node->get_tree() : nullptr;

    if (use_camera_component) {
        camera_controller->initialize(camera, p_hex_grid, nullptr);
        _connect_camera();
    }

    if (use_deployment_component) {
        deployment_manager->setup(p_hex_grid, is_multiplayer, my_team);
        deployment_manager->set_tutorial_source(_scene);
        _connect_deployment();
    }

    if (use_combat_component) {
        combat_executor->setup(p_hex_grid, is_multiplayer);
        if (_scene) {
            // Animations are placed under the effects layer when the scene has one and under the
            // scene node otherwise. With neither, the executor is given a null parent and the log
            // line shows "null".
            Node* effects = _scene->battle_state().effects_layer;
            Node* parent = effects ? effects : scene_node;
            log_info(LOG_CATEGORY, std::string("Setting up combat animations: tree=") +
                                       (tree ? "true" : "false") +
                                       ", effects_parent=" + (parent ? parent->get_name() : "null"));
            if (tree) combat_executor->set_scene_tree(tree);
            combat_executor->set_parent_node(parent);
        }
        _connect_combat();
    }

    if (use_heat_component) {
        if (tree) heat_manager->set_scene_tree(tree);
        heat_manager->set_tutorial_source(_scene);
        _connect_heat();
    }

    if (use_state_component) {
        state_coordinator->setup(p_turn_manager, is_multiplayer, my_team);
        _connect_state();
    }

    // An attached handler is left untouched in a local battle, and an online battle without one
    // goes on with the rest of the set-up.
    if (is_multiplayer && use_network_component) {
        // The handler subscribes to the client itself; the scene listens to the handler directly.
        if (network_handler) network_handler->setup(network_client, p_hex_grid, match_id, my_team);
        log_debug("Network", "BattleComponentsIntegrator: Network signals managed by battle_scene directly");
    }

    if (use_input_component) {
        input_router->setup(p_hex_grid, camera, _ui);
        _connect_input();
    }

    if (use_overlay_component) overlay_manager->setup(p_hex_grid);

    if (use_movement_component) {
        movement_handler->setup(p_hex_grid, is_multiplayer);
        movement_handler->set_tutorial_source(_scene);
        _connect_movement();
    }

    // Set last, so that a true value means every enabled component has been given its
    // collaborators and connections.
    is_initialized = true;
    log_info(LOG_CATEGORY, "BattleComponentsIntegrator initialized");
}

// The combat executor keeps pointers to these two vectors and sees units appended later, so pass
// the scene's own long-lived lists and never temporaries. The movement handler is given the
// player's units alone.
void BattleComponentsIntegrator::update_mech_references(std::vector<Mech*>& player_mechs,
                                                        std::vector<Mech*>& enemy_mechs) {
    if (use_combat_component) combat_executor->set_mechs(player_mechs, enemy_mechs);
    if (use_heat_component) heat_manager->set_mechs(player_mechs, enemy_mechs);
    if (use_state_component) state_coordinator->set_mechs(player_mechs, enemy_mechs);
    if (use_movement_component) movement_handler->set_player_mechs(player_mechs);
}

// --- Shared steps of the handlers ---

void BattleComponentsIntegrator::_scene_update_overlays() {
    if (_scene) _scene->update_overlays();
}

void BattleComponentsIntegrator::_check_battle_end_on_scene() {
    if (_scene) _scene->_check_battle_end();
}

void BattleComponentsIntegrator::_hud_message(const std::string& text, Color color) {
    if (_ui) _ui->add_combat_message(text, color);
}

// While units are being deployed, copies the allowed hexes and the current unit into the scene's
// state before the redraw, so the scene does not draw the previous unit's zone. In other phases
// those two fields are left as they are and this is a plain redraw, which is how the movement
// signals use it.
void BattleComponentsIntegrator::_overlay_refresh() {
    if (_scene && deployment_manager->is_in_deployment_phase()) {
        BattleSceneState& state = _scene->battle_state();
        state.valid_deployment_hexes = deployment_manager->get_valid_deployment_hexes();
        state.current_deploying_mech = deployment_manager->get_current_deploying_mech();
    }
    _scene_update_overlays();
}

// Empties the unit's cell so that a wreck no longer occupies it. Does nothing without a grid,
// without a unit, or when the position has no cell.
void BattleComponentsIntegrator::_free_hex(Mech* mech) {
    HexGrid* grid = hex_grid();
    if (!grid || !mech) return;
    const HexCell* cell = grid->get_cell(mech->hex_position);
    // The cell is emptied just when it still holds this very unit. If the unit's position says (3,
    // 4) but that cell now holds another unit, clearing it blindly would take the other one off
    // the board.
    if (cell && cell->unit == mech) grid->set_unit(mech->hex_position, nullptr);
}

// A missing unit or a disabled camera component makes this a no-op, so handlers can call it
// without checks of their own.
void BattleComponentsIntegrator::_pan_camera_to(Mech* mech) {
    if (use_camera_component && mech) camera_controller->pan_to_position(mech->get_position());
}

// Common reaction to a destruction by heat or by a fall: log it, free the cell, show the place,
// announce it. It does not check for the end of the battle; both managers ask for that through a
// signal of their own. Units destroyed in combat take another path, _on_combat_target_destroyed,
// which also books the figures.
void BattleComponentsIntegrator::_on_mech_destroyed(const std::string& category, Mech* mech,
                                                    const std::string& reason) {
    log_error(category, name_of(mech) + " destroyed: " + reason);
    _free_hex(mech);
    _pan_camera_to(mech);
    if (_ui && mech) _ui->show_mech_destroyed_announcement(mech->mech_name);
}

// Ends the activation that the attack was started in, which need not be the one open now. The
// number was noted by execute_weapon_attack or execute_physical_attack.
void BattleComponentsIntegrator::_complete_attack_activation() {
    TurnManager* tm = turn_manager();
    // Reads the number and resets it to 0 in one step, before the turn manager is tested, so it
    // can never be used for a later attack. With 7 noted, this call completes activation 7; a
    // second call finds 0 and takes the general complete_unit_activation path instead.
    const uint64_t activation = std::exchange(_attack_activation, 0);
    if (!tm) return;
    if (activation != 0)
        tm->complete_activation(activation);
    else
        tm->complete_unit_activation();
}

// --- Wiring ---

void BattleComponentsIntegrator::_connect_camera() {
    // A tap reported by the camera controller goes to a different scene method than one from the
    // input router, while a long press from either opens the same unit inspection.
    BattleCameraController& c = *camera_controller;
    c.hex_clicked.connect(
        [this](HexCoord hex) {
            if (_scene) _scene->_on_hex_clicked_from_component(hex);
        },
        this);
    c.long_press_completed.connect(
        [this](HexCoord hex) {
            if (_scene) _scene->_handle_mech_inspect(hex);
        },
        this);
    // Camera movement needs no reaction from the scene, so the handler is empty.
    c.camera_moved.connect([] {}, this);
}

void BattleComponentsIntegrator::_connect_combat() {
    // The signals that need more than one step go to the _on_combat_ handlers further down; the
    // others are passed to the HUD or the scene right here. The end-of-battle check and the end of
    // the activation are separate signals, so the executor decides their order.
    BattleCombatExecutor& e = *combat_executor;
    e.weapon_attack_started.connect([this](Mech* a, Mech* t) { _on_combat_weapon_attack_started(a, t); },
                                    this);
    e.weapon_fired.connect(
        [this](Mech* a, Dict w, bool hit, int damage, std::string location) {
            _on_combat_weapon_fired(a, w, hit, damage, location);
        },
        this);
    e.weapon_attack_completed.connect(
        [this](Mech* a, int heat) { _on_combat_weapon_attack_completed(a, heat); }, this);
    e.physical_attack_completed.connect(
        [this](Mech* a, Mech* t, std::string type, bool hit, int damage) {
            _on_combat_physical_attack_completed(a, t, type, hit, damage);
        },
        this);
    e.target_destroyed.connect([this](Mech* t, Mech* by) { _on_combat_target_destroyed(t, by); }, this);
    e.combat_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
    e.unit_info_update_requested.connect(
        [this](Mech* unit) {
            if (_ui) _ui->update_unit_info(unit);
        },
        this);
    e.battle_end_check_requested.connect([this] { _check_battle_end_on_scene(); }, this);
    // The mode is read from the scene's state at the moment of the signal, not from the flag
    // stored by setup. Without a scene the activation is completed as in a local battle.
    e.activation_complete_requested.connect(
        [this] {
            // Online the server decides when an activation ends.
            if (_scene && _scene->battle_state().is_multiplayer_mode) return;
            _complete_attack_activation();
        },
        this);
}

void BattleComponentsIntegrator::_connect_deployment() {
    BattleDeploymentManager& d = *deployment_manager;
    d.deployment_phase_started.connect(
        [] { log_info(LOG_CATEGORY, "Deployment phase started via component"); }, this);
    d.deployment_phase_ended.connect(
        [this] {
            if (_scene) _scene->_on_deployment_ended_from_component();
        },
        this);
    // The order matters: the unit is placed first, then the redraw shows it in its hex, and only
    // then does deployment go on to the next unit.
    d.mech_deploy_requested.connect(
        [this](Mech* mech, HexCoord hex, int facing) {
            if (!_scene) return;
            _scene->_place_mech(mech, hex, facing);
            _scene->update_overlays();
            _scene->_continue_deployment_from_component();
        },
        this);
    // The chosen hex is recorded in the scene's state before a selector opens, whichever of the
    // two selectors it will be.
    d.show_facing_selector_requested.connect(
        [this](Vector2 screen_pos, HexCoord hex) {
            if (!_scene) return;
            BattleSceneState& state = _scene->battle_state();
            state.selected_hex = hex;
            // A tutorial may restrict the facing. Its first allowed value is the one passed on:
            // from the list {2, 3} the selector gets 2. With no active tutorial or an empty list,
            // control falls through to the free selector below.
            if (state.is_tutorial_mode) {
                if (BattleTutorial* tutorial = _scene->active_tutorial()) {
                    const std::vector<int> allowed = tutorial->allowed_facings();
                    if (!allowed.empty()) {
                        _scene->_ui_show_facing_selector_tutorial(screen_pos, allowed.front(), hex);
                        return;
                    }
                }
            }
            _scene->_ui_show_facing_selector(screen_pos, hex);
        },
        this);
    d.deployment_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
    d.my_deployment_complete.connect(
        [this] {
            if (_scene) _scene->_on_my_deployment_complete();
        },
        this);
    d.overlays_update_requested.connect([this] { _overlay_refresh(); }, this);
    // The deployment call takes no argument, so the unit to be placed is written to the scene's
    // state first.
    d.ai_deployment_started.connect(
        [this](Mech* mech) {
            if (!_scene) return;
            _scene->battle_state().current_deploying_mech = mech;
            _scene->_deploy_ai_mech();
        },
        this);
}

void BattleComponentsIntegrator::_connect_heat() {
    // These signals arrive over time, as the manager's timers run, so the handlers look up the
    // turn manager and test the scene and HUD when they are called. Handlers that touch the unit
    // log first and then return on a null one.
    BattleHeatManager& h = *heat_manager;
    h.heat_phase_started.connect([] { log_info(LOG_CATEGORY, "Heat phase started via component"); }, this);
    // The end of the heat phase is what moves the battle on to the next phase. If the turn manager
    // has been freed in the meantime, nothing is advanced.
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
    // The effect shows the amount lost, while the glow follows what is left. A unit going from 12
    // to 7 is logged as "12 -> 7 (-5)"; the effect is given 5 and the glow 7.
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
            if (_ui) _ui->show_shutdown_announcement(mech->mech_name);
        },
        this);
    // The camera goes to the unit before the shutdown effect is removed, so the player can see the
    // change. The shutdown handler above does not move the camera.
    h.mech_restarted.connect(
        [this](Mech* mech) {
            log_info("Heat", name_of(mech) + " restarted!");
            if (!mech) return;
            _pan_camera_to(mech);
            mech->hide_shutdown_effect();
            if (_ui) _ui->show_restart_announcement(mech->mech_name);
        },
        this);
    h.mech_destroyed_by_heat.connect(
        [this](Mech* mech, std::string reason) { _on_mech_destroyed("Heat", mech, reason); }, this);
    // Shows the explosion and nothing more: the cell stays occupied and no destruction is
    // announced. If the unit is lost, that comes through mech_destroyed_by_heat. The has_case
    // value goes into the log line alone.
    h.ammo_explosion.connect(
        [this](Mech* mech, std::string location, bool has_case) {
            log_error("Heat", name_of(mech) + " ammo explosion at " + location +
                                  " (CASE: " + (has_case ? "true" : "false") + ")");
            if (!mech) return;
            _pan_camera_to(mech);
            mech->show_explosion_effect();
            if (_ui) _ui->show_ammo_explosion_announcement(mech->mech_name);
        },
        this);
    h.combat_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
    h.unit_info_update_requested.connect(
        [this](Mech* mech) {
            if (_ui) _ui->update_unit_info(mech);
        },
        this);
    h.battle_end_check_requested.connect([this] { _check_battle_end_on_scene(); }, this);
}

void BattleComponentsIntegrator::_connect_state() {
    // Keeps the scene's state and the HUD in step with the coordinator, which holds the game state
    // itself. Code that reads battle_state().current_state sees the copy made here.
    BattleStateCoordinator& s = *state_coordinator;
    s.state_changed.connect(
        [this](GameEnums::GameState state) {
            if (_scene) _scene->battle_state().current_state = state;
        },
        this);
    s.phase_changed.connect(
        [this](std::string phase) {
            if (_ui) _ui->update_phase_info(phase);
        },
        this);
    // Mind the order: the signal carries the team first and the turn number second, while the HUD
    // call takes them the other way round.
    s.turn_changed.connect(
        [this](std::string team, int turn_number) {
            if (_ui) _ui->update_turn_info(turn_number, team);
        },
        this);
    // The unit stored here is the one for which movement_cancel_selection reopens the movement
    // type selector.
    s.unit_activated.connect(
        [this](Mech* unit) {
            if (_scene) _scene->battle_state().selected_unit = unit;
        },
        this);
    s.battle_ended.connect(
        [this](std::string winner, std::string loser, std::string reason) {
            if (_ui) _ui->show_game_over(winner, loser, reason);
        },
        this);
    s.combat_message.connect([this](std::string text, Color color) { _hud_message(text, color); }, this);
}

void BattleComponentsIntegrator::_connect_input() {
    BattleInputRouter& r = *input_router;
    r.hex_clicked.connect(
        [this](HexCoord hex) {
            if (_scene) _scene->_handle_hex_clicked(hex);
        },
        this);
    r.hex_long_pressed.connect(
        [this](HexCoord hex) {
            if (_scene) _scene->_handle_mech_inspect(hex);
        },
        this);
    // Gestures are reported by the router but need no action here.
    r.movement_gesture_detected.connect([] {}, this);
}

void BattleComponentsIntegrator::_connect_movement() {
    BattleMovementHandler& m = *movement_handler;
    // The signal's own arguments are ignored. The reachable hexes are read from the handler's
    // fields, so the handler must have filled them before it emits.
    m.movement_type_selected.connect(
        [this](Mech*, int) {
            if (_scene) {
                // The scene and the overlay manager each draw from their own copy of the hexes.
                // Both copies have to be refreshed before their redraw, or one of them would keep
                // showing the range of the previous movement type.
                BattleSceneState& state = _scene->battle_state();
                state.reachable_hexes = movement_handler->reachable_hexes;
                state.reachable_hexes_details = movement_handler->reachable_hexes_details;
            }
            _scene_update_overlays();
            overlay_manager->set_reachable_hexes(movement_handler->reachable_hexes);
            overlay_manager->update_and_render();
            if (_ui) _ui->show_cancel_movement_button();
        },
        this);
    // The path goes into the scene's state and the overlay manager, and both are redrawn before
    // the confirmation menu opens, so the player confirms a path already on screen. The pending
    // flag is set before the menu appears as well.
    m.movement_preview_shown.connect(
        [this](std::vector<HexCoord> path, HexCoord destination, int cost) {
            if (_scene) {
                BattleSceneState& state = _scene->battle_state();
                state.preview_path = path;
                state.preview_destination = destination;
                state.pending_move_confirmation = true;
            }
            _scene_update_overlays();
            overlay_manager->set_preview_path(path);
            overlay_manager->update_and_render();
            if (_scene) _scene->_show_movement_confirmation_menu(destination, cost);
        },
        this);
    m.movement_confirmed.connect(
        [this](Mech* mech, HexCoord destination, std::vector<HexCoord> path) {
            if (_scene) _scene->_execute_confirmed_movement(mech, destination, path);
        },
        this);
    // Undoes what the preview set: path, destination and pending flag. The reachable hexes are not
    // cleared here, in contrast to movement_cancel_selection, which goes back to choosing the
    // movement type.
    m.movement_cancelled.connect(
        [this] {
            if (_scene) {
                BattleSceneState& state = _scene->battle_state();
                state.preview_path.clear();
                // HexCoord::invalid() stands for "no destination"; a default coordinate could be
                // mistaken for a real hex.
                state.preview_destination = HexCoord::invalid();
                state.pending_move_confirmation = false;
            }
            _scene_update_overlays();
            overlay_manager->clear_preview_path();
            overlay_manager->update_and_render();
        },
        this);
    // The scene is told last, after the redraw and after the cancel button is gone, because its
    // reaction may already start the next step of the turn.
    m.movement_executed.connect(
        [this](Mech* mech, HexCoord, HexCoord, int) {
            _overlay_refresh();
            if (_ui) _ui->hide_cancel_movement_button();
            if (_scene) _scene->_on_movement_execution_complete(mech);
        },
        this);
    m.movement_blocked.connect(
        [this](Mech* mech, std::string reason) {
            if (_scene) _scene->_on_component_movement_blocked(mech, reason);
        },
        this);
    // The two flags are switched together, since picking a facing without moving replaces the
    // choice of a movement type.
    m.turn_only_selected.connect(
        [this](Mech* mech) {
            if (!_scene) return;
            BattleSceneState& state = _scene->battle_state();
            state.pending_turn_only = true;
            state.pending_movement_selection = false;
            _scene->_show_turn_only_facing_selector(mech);
        },
        this);
    // The screen position and the two numbers of the signal are not used; the selector is opened
    // for the hex the unit stands on now.
    m.facing_adjustment_requested.connect(
        [this](Mech* mech, Vector2, int, int) {
            if (_scene && mech) _scene->_show_post_movement_facing_selector(mech, mech->hex_position);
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

// --- Combat executor handlers ---

void BattleComponentsIntegrator::_on_combat_weapon_attack_started(Mech* attacker, Mech* target) {
    // The range given to the selector is measured here from the current positions of both units. A
    // missing unit keeps the selector closed, but the tutorial is still told about the selection.
    if (_ui && attacker && target)
        _ui->show_weapon_selector(attacker, target,
                                  hex_distance(attacker->hex_position, target->hex_position));
    if (_scene) _scene->_notify_tutorial("target_selected");
}

void BattleComponentsIntegrator::_on_combat_weapon_fired(Mech* attacker, const Dict& weapon, bool hit,
                                                         int damage, const std::string& location) {
    // Called once for each weapon_fired signal, so the figures also receive misses and shots
    // without damage.
    if (!_scene) return;
    _scene->_on_weapon_fired_stats(attacker, weapon, hit, damage, location);
    const auto& enemies = combat_executor->enemy_mechs();
    // The tutorial event means that the player's side was hurt. An enemy hit for 5 triggers it; an
    // enemy hit for 0, a miss, or any shot by a player's unit does not.
    if (hit && damage > 0 && std::find(enemies.begin(), enemies.end(), attacker) != enemies.end())
        _scene->_trigger_tutorial_event("damage_received");
}

void BattleComponentsIntegrator::_on_combat_weapon_attack_completed(Mech* attacker, int) {
    // The scene closes its weapon phase first and the tutorial hears of it afterwards, and then
    // only for an attacker from the player's list. The total heat is not needed here.
    if (!_scene) return;
    _scene->_end_weapon_attack_phase();
    const auto& players = combat_executor->player_mechs();
    if (std::find(players.begin(), players.end(), attacker) != players.end())
        _scene->_notify_tutorial("weapon_fired");
}

void BattleComponentsIntegrator::_on_combat_physical_attack_completed(Mech* attacker, Mech* target,
                                                                      const std::string& attack_type,
                                                                      bool hit, int damage) {
    if (!_scene) return;
    // Misses are booked too, with hit set to false.
    _scene->_on_physical_attack_stats(attacker, target, attack_type, hit, damage);
    // The end-of-battle check, held while the attack resolved, takes the figures with the attack in them
    // and still comes before the activation ends.
    combat_executor->release_battle_end_check();
    _scene->_on_physical_attack_complete();
}

void BattleComponentsIntegrator::_on_combat_target_destroyed(Mech* target, Mech* destroyed_by) {
    // The destroyer may be null, in which case the line ends with "null". The cell is freed before
    // the scene is tested, so the board is right even without a scene.
    log_info(LOG_CATEGORY, name_of(target) + " destroyed by " + name_of(destroyed_by));
    _free_hex(target);
    if (!_scene) return;
    // The figures are booked for units of both sides, while the tutorial event below is reserved
    // for units in the enemy list.
    _scene->_on_mech_destroyed_stats(target, destroyed_by);
    const auto& enemies = combat_executor->enemy_mechs();
    if (std::find(enemies.begin(), enemies.end(), target) != enemies.end())
        _scene->_trigger_tutorial_event("enemy_destroyed");
}

// --- Online relays ---

#define VORDANE_NET_RELAY(NAME)                                                                              \
    void BattleComponentsIntegrator::NAME(const Dict& data) {                                                \
        relay(net_relays.NAME, data);                                                                        \
    }
// Each line defines one method that passes its data to the slot of the same name in net_relays.
// The macro uses a single name for both, so a method and its slot have to be renamed together.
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
    // Written out by hand because this event carries a peer number, not the Dict the macro
    // expects.
    relay(net_relays._on_net_opponent_disconnected, peer_id);
}

// --- Deployment forwarders ---

void BattleComponentsIntegrator::set_deployment_zones(std::shared_ptr<const DeploymentZones> zones) {
    // This forwarder shows the pattern for those below: when the component is switched off, a
    // command does nothing and a query gives a neutral answer such as false, an empty list or an
    // invalid hex. Callers therefore need not know which components are in use.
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
    // The flag is tested first, so a disabled component never sees the tap, and false tells the
    // caller that deployment did not use it.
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
    // With the component off the caller gets a default-constructed result, not an error.
    return use_deployment_component ? deployment_manager->deploy_ai_mech() : AiDeploymentResult{};
}

// --- Combat forwarders ---

bool BattleComponentsIntegrator::handle_weapon_attack_click(HexCoord hex, Mech* selected_unit) {
    return use_combat_component && combat_executor->handle_weapon_attack_click(hex, selected_unit);
}

void BattleComponentsIntegrator::execute_weapon_attack(Mech* attacker, Mech* target,
                                                       std::vector<int> weapon_indices, int range_hexes) {
    // The refusal has to come before the activation number is noted. Otherwise a second request
    // during a running attack would overwrite the number, and the first attack would end the wrong
    // activation.
    if (!use_combat_component || combat_executor->is_resolving()) return;
    TurnManager* tm = turn_manager();
    // Noted at the start because the attack waits for animations, and another activation may be
    // open by the time it ends. 0 means that none was noted, for instance without a turn manager.
    _attack_activation = tm ? tm->get_open_activation() : 0;
    // The task is started and not awaited. This call returns at the first animation, and the
    // outcome arrives through the executor's signals; the caller can ask is_attack_resolving in
    // the meantime.
    combat_executor->execute_weapon_attack(attacker, target, std::move(weapon_indices), range_hexes);
}

void BattleComponentsIntegrator::execute_physical_attack(Mech* attacker, Mech* target,
                                                         const std::string& attack_type) {
    if (!use_combat_component) return;
    TurnManager* tm = turn_manager();
    // Must be noted before the next call: a physical attack resolves entirely inside it, so its
    // end may be signalled before that call returns.
    _attack_activation = tm ? tm->get_open_activation() : 0;
    combat_executor->execute_physical_attack(attacker, target, attack_type);
}

bool BattleComponentsIntegrator::has_adjacent_enemies(Mech* unit) {
    return use_combat_component && combat_executor->has_adjacent_enemies(unit);
}

bool BattleComponentsIntegrator::has_enemies_in_los(Mech* unit) {
    return use_combat_component && combat_executor->has_enemies_in_los(unit);
}

std::vector<HexCoord> BattleComponentsIntegrator::calculate_weapon_targets(Mech* unit) {
    // The executor returns a reference to a list it keeps; the caller receives a copy and may
    // change it without touching the overlay data read by sync_and_update_overlays.
    return use_combat_component ? combat_executor->calculate_weapon_targets(unit) : std::vector<HexCoord>{};
}

std::vector<HexCoord> BattleComponentsIntegrator::calculate_physical_targets(Mech* unit) {
    return use_combat_component ? combat_executor->calculate_physical_targets(unit) : std::vector<HexCoord>{};
}

void BattleComponentsIntegrator::end_weapon_attack_phase() {
    if (use_combat_component) combat_executor->end_weapon_attack_phase();
}

void BattleComponentsIntegrator::end_physical_attack_phase() {
    if (use_combat_component) combat_executor->end_physical_attack_phase();
}

bool BattleComponentsIntegrator::is_attack_resolving() const {
    // Covers weapon attacks, which stretch over several frames. A physical attack runs to its end
    // within one call and is not reported here.
    return use_combat_component && combat_executor->is_resolving();
}

// --- Heat and state forwarders ---

void BattleComponentsIntegrator::process_heat_phase() {
    // Started and left running: the manager's own timers carry the phase on.
    if (use_heat_component) heat_manager->process_heat_phase();
}

Dict BattleComponentsIntegrator::check_battle_end() {
    // A disabled component still yields a Dict built from the default result, so callers can read
    // the same entries in both cases.
    if (!use_state_component) return BattleEndCheckResult{}.to_dict();
    return state_coordinator->check_battle_end().to_dict();
}

void BattleComponentsIntegrator::set_game_state(GameEnums::GameState state) {
    if (use_state_component) state_coordinator->set_state(state);
}

GameEnums::GameState BattleComponentsIntegrator::get_current_state() const {
    // MOVING is the answer when no coordinator is in use, so a caller cannot tell that case from a
    // real movement state.
    return use_state_component ? state_coordinator->get_current_state() : GameEnums::GameState::MOVING;
}

void BattleComponentsIntegrator::emit_initiative_messages(const Dict& data) {
    if (use_state_component) state_coordinator->emit_initiative_messages(data);
}

// --- Camera forwarders ---

void BattleComponentsIntegrator::center_camera_on_unit(Mech* unit, double duration) {
    // Glides the camera to the unit over the given time. The target position is read once, at the
    // start, so a unit that moves meanwhile is not followed, and the unit may be freed while the
    // tween runs because the tween does not hold it.
    if (!unit || !use_camera_component) return;
    Camera2D* camera = camera_controller->camera();
    Node* scene_node = _scene ? _scene->get_scene_node() : nullptr;
    // A tween needs the scene in a tree; without one there is no clock to animate against.
    if (!camera || !scene_node || !scene_node->is_inside_tree()) return;
    std::shared_ptr<Tween> tween = scene_node->create_tween();
    if (!tween) return;
    // The tween can outlive the camera, so both functions below carry its life token. Once the
    // camera is freed, the getter returns a zero vector and the setter does nothing; without the
    // test they would use a dangling pointer.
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
    if (use_camera_component) camera_controller->center_on_hex(hex, smooth);
}

Dict BattleComponentsIntegrator::handle_camera_input(const InputEvent& event, Camera2D*) {
    // The camera argument is ignored: the controller works with the camera given in setup or
    // through set_input_camera. The answer is wrapped in a Dict with the single entry "handled".
    Dict result;
    result.set("handled", use_camera_component && camera_controller->handle_input(event));
    return result;
}

bool BattleComponentsIntegrator::is_click_over_ui(Vector2 pos) {
    return use_camera_component && camera_controller->is_click_over_ui(pos);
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
    // Router and camera controller each hold their own camera pointer, so both are changed
    // together. If one kept the old camera, taps and panning would refer to different views.
    if (use_input_component) input_router->set_camera(camera);
    if (use_camera_component) camera_controller->set_camera(camera);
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
    // Replaces the list that update_mech_references gave the handler.
    if (use_movement_component) movement_handler->set_player_mechs(mechs);
}

void BattleComponentsIntegrator::movement_select_type(int movement_type) {
    if (use_movement_component) movement_handler->select_movement_type(movement_type);
}

void BattleComponentsIntegrator::movement_select_turn_only() {
    if (use_movement_component) movement_handler->select_turn_only();
}

void BattleComponentsIntegrator::movement_cancel_selection() {
    // Returns the player to the choice of movement type. The scene's state is reset below even
    // when the movement component is off, because other code may have filled it.
    if (use_movement_component) movement_handler->cancel_movement_selection();
    if (!_scene) return;
    // Everything is cleared before update_overlays runs, or the old range and path would be drawn
    // once more. The pending selection flag goes back to true so that the scene expects a new
    // movement type.
    BattleSceneState& state = _scene->battle_state();
    state.reachable_hexes.clear();
    state.reachable_hexes_details = ReachableHexDetails{};
    state.preview_path.clear();
    state.preview_destination = HexCoord::invalid();
    state.pending_move_confirmation = false;
    state.pending_movement_selection = true;
    _scene->update_overlays();
    // The selector needs a unit to offer types for. With none selected, the state is still reset,
    // but the HUD is left alone.
    if (_ui && state.selected_unit) {
        _ui->hide_cancel_movement_button();
        _ui->show_movement_type_selector(state.selected_unit);
        _ui->add_combat_message("Movement cancelled - select new movement type", colors::GRAY);
    }
}

bool BattleComponentsIntegrator::movement_handle_click(HexCoord hex) {
    return use_movement_component && movement_handler->handle_movement_click(hex);
}

void BattleComponentsIntegrator::movement_confirm() {
    if (use_movement_component) movement_handler->confirm_movement();
}

void BattleComponentsIntegrator::movement_cancel() {
    // Forwards and nothing else; the preview in the scene and the overlays is cleared by the
    // movement_cancelled handler.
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
    // Hands out a copy, so the result is a snapshot that does not follow a later selection.
    return use_movement_component ? movement_handler->reachable_hexes : std::vector<HexCoord>{};
}

std::vector<HexCoord> BattleComponentsIntegrator::movement_get_preview_path() const {
    return use_movement_component ? movement_handler->preview_path : std::vector<HexCoord>{};
}

HexCoord BattleComponentsIntegrator::movement_get_preview_destination() const {
    // Callers have to test for the invalid hex before using the result as a place on the board.
    return use_movement_component ? movement_handler->preview_destination : HexCoord::invalid();
}

bool BattleComponentsIntegrator::movement_is_pending_confirmation() const {
    return use_movement_component && movement_handler->pending_move_confirmation;
}

// --- Overlay forwarders ---

void BattleComponentsIntegrator::sync_and_update_overlays() {
    // Pulls the current hexes from the components into the overlay manager and then draws once, so
    // no half-updated picture appears. A component that is switched off is skipped, and the
    // manager keeps what it was last given for it.
    if (!use_overlay_component) return;
    BattleOverlayManager& o = *overlay_manager;
    if (use_movement_component) {
        o.set_reachable_hexes(movement_handler->reachable_hexes);
        o.set_preview_path(movement_handler->preview_path);
    }
    if (use_combat_component) {
        o.set_target_hexes(combat_executor->target_hexes);
        o.set_physical_target_hexes(combat_executor->physical_target_hexes);
    }
    if (use_deployment_component) {
        o.set_deployment_phase(deployment_manager->is_in_deployment_phase());
        o.set_deployment_hexes(deployment_manager->get_valid_deployment_hexes());
    }
    if (_ui) o.sync_from_ui(_ui);
    o.update_and_render();
}

void BattleComponentsIntegrator::set_active_unit_hex(HexCoord hex) {
    if (use_overlay_component) overlay_manager->set_active_unit_hex(hex);
}

void BattleComponentsIntegrator::clear_all_phase_state() {
    // The components' own lists are cleared before the overlays. Emptying the overlays alone would
    // not last: the next sync_and_update_overlays would copy the old hexes back from the
    // components.
    if (use_movement_component) movement_handler->clear_movement_state();
    if (use_combat_component) combat_executor->clear_target_hexes();
    clear_all_overlays();
}

void BattleComponentsIntegrator::clear_all_overlays() {
    // Clears and redraws in one go, unlike the single clear_overlay_ methods below, which leave
    // the drawing to the caller.
    if (!use_overlay_component) return;
    overlay_manager->clear_all();
    overlay_manager->update_and_render();
}

void BattleComponentsIntegrator::update_overlays() {
    // Draws the hexes the manager already has, after taking over the HUD's state. It does not ask
    // the other components, so use sync_and_update_overlays when their lists have changed.
    if (!use_overlay_component) return;
    if (_ui) overlay_manager->sync_from_ui(_ui);
    overlay_manager->update_and_render();
}

// Generates a setter: NAME is the method of this class and TARGET the method of the overlay
// manager it calls. No redraw is requested here, so several lists can be set before one call to
// update_overlays.
#define VORDANE_OVERLAY_SET(NAME, TARGET)                                                                    \
    void BattleComponentsIntegrator::NAME(const std::vector<HexCoord>& hexes) {                              \
        if (use_overlay_component) overlay_manager->TARGET(hexes);                                           \
    }
// The counterpart without an argument, for clearing one kind of hexes; it requests no redraw
// either.
#define VORDANE_OVERLAY_CLEAR(NAME, TARGET)                                                                  \
    void BattleComponentsIntegrator::NAME() {                                                                \
        if (use_overlay_component) overlay_manager->TARGET();                                                \
    }
// The class method and the manager's method mostly differ by the word "overlay", so both names are
// spelled out on each line. Both macros are undefined after the list to keep them out of the rest
// of the file.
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
    // Answered from the hexes last given to the overlay manager, not from the movement handler. A
    // range that has been computed but not yet passed on is not seen here.
    return use_overlay_component && overlay_manager->is_hex_in_movement_range(hex);
}

bool BattleComponentsIntegrator::is_hex_in_attack_range(HexCoord hex) const {
    // Like the movement query, this depends on the overlay data being up to date, and it is false
    // when the overlay component is off.
    return use_overlay_component && overlay_manager->is_hex_in_attack_range(hex);
}

HexCoord BattleComponentsIntegrator::get_overlay_preview_destination() const {
    // Reads the overlay manager's idea of the destination, whereas
    // movement_get_preview_destination reads the movement handler's. The two can differ until the
    // preview path has been passed on.
    return use_overlay_component ? overlay_manager->get_preview_destination() : HexCoord::invalid();
}

} // namespace vordane
