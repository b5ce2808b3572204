// The battle scene: mode detection and construction, set-up and deployment, map input, initiative and
// tutorial hooks, activations, movement and facing, attacks, heat and the end of the battle.
#include "battle/battle_scene.hpp"

#include "battle/battle_ai.hpp"
#include "battle/battle_movement_handler.hpp"
#include "battle/battle_stats_tracker.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/log.hpp"
#include "rules/facing_system.hpp"
#include "rules/lance_data.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/mech_services.hpp"
#include "rules/movement_system.hpp"
#include "rules/terrain_type.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cctype>
#include <regex>
#include <utility>

namespace vordane {

namespace {

constexpr const char* NETWORK_MANAGER_SERVICE = "NetworkManager";
using Phase = GameEnums::TurnPhase;
using State = GameEnums::GameState;

// A null unit is never found, even in a list that holds a null entry, so callers may pass on the
// result of a failed lookup.
bool contains(const std::vector<Mech*>& list, const Mech* unit) {
    return unit != nullptr && std::find(list.begin(), list.end(), unit) != list.end();
}

// Null entries and destroyed units are skipped, so an empty list gives false: a side that placed
// nobody counts as beaten in _end_deployment_phase.
bool any_alive(const std::vector<Mech*>& list) {
    return std::any_of(list.begin(), list.end(), [](const Mech* m) { return m && !m->is_destroyed; });
}

// Gives text such as "(3, 7)". It serves the log lines and is the key of the screen position
// cache.
std::string hex_key(HexCoord hex) {
    return "(" + std::to_string(hex.q) + ", " + std::to_string(hex.r) + ")";
}

std::string state_name(State state) {
    // There is no default case, so a compiler can warn when an enumerator is added without a name;
    // the return below catches values outside the enumeration.
    switch (state) {
    case State::MOVING:
        return "MOVING";
    case State::TARGETING:
        return "TARGETING";
    case State::WEAPON_ATTACK:
        return "WEAPON_ATTACK";
    case State::PHYSICAL_TARGETING:
        return "PHYSICAL_TARGETING";
    case State::ENEMY_TURN:
        return "ENEMY_TURN";
    case State::ANIMATION:
        return "ANIMATION";
    }
    return "UNKNOWN";
}

// The long-press ring, the overlay node and the layers are plain nodes of the scene.
class BattleOverlay : public Node2D {
  public:
    explicit BattleOverlay(BattleScene* scene) : Node2D("BattleOverlay"), battle_scene(scene) {}
    BattleScene* battle_scene;
};

} // namespace

BattleScene::BattleScene() : Node2D(NODE_NAME) {}

BattleScene::~BattleScene() = default;

// Builds just the starting children. What needs the tree or its services waits for _ready, which
// looks these children up by node name.
std::unique_ptr<BattleScene> BattleScene::create() {
    auto scene = std::make_unique<BattleScene>();
    scene->add_child(std::make_unique<HexGrid>());
    scene->add_child(std::make_unique<TurnManager>());
    // The factory may be unset or may return null; both leave the scene without a UI child, and
    // the battle then runs without a HUD.
    if (const BattleHudFactory& factory = get_battle_hud_factory()) {
        if (std::unique_ptr<Node> hud = factory()) {
            // _ready looks for a child called UI, so whatever name the factory gave the node is
            // replaced before it joins the scene.
            hud->set_name("UI");
            scene->add_child(std::move(hud));
        }
    }
    return scene;
}

void BattleScene::register_scenes() {
    // One factory serves three names: whichever is asked for, a fresh scene is built.
    const SceneFactory factory = []() -> std::unique_ptr<Node> { return create(); };
    SceneRegistry::register_scene(SCENE_PATH, factory);
    SceneRegistry::register_scene(SINGLE_PLAYER_SCENE_PATH, factory);
    SceneRegistry::register_scene(BATTLE_SCENE_DEV_NAME, factory);
}

Node2D* BattleScene::effects_layer() const {
    return dynamic_cast<Node2D*>(_state.effects_layer);
}

const std::vector<HexCoord>& BattleScene::target_hexes() const {
    // Dereferences the components without a test, so it may be called only after
    // _setup_battle_components has run. The reference points into the combat executor and
    // therefore shows its later changes.
    return battle_components->combat_executor->target_hexes;
}

const std::vector<HexCoord>& BattleScene::physical_target_hexes() const {
    return battle_components->combat_executor->physical_target_hexes;
}

const BattleInputRouter* BattleScene::get_input_router() const {
    return use_component_input && battle_components ? battle_components->input_router.get() : nullptr;
}

void BattleScene::_message(const std::string& text, Color color) {
    // Without a HUD the text is dropped here, so callers can report without testing ui themselves.
    if (ui) ui->add_combat_message(text, color);
}

// Online a unit belongs to this player by its team. Offline it must be in player_mechs, which
// _place_mech fills, so a unit still waiting for placement does not count;
// _is_player_unit_for_deployment covers that stage.
bool BattleScene::_is_player_unit(const Mech* unit) const {
    if (unit == nullptr) return false;
    if (_state.is_multiplayer_mode) return unit->get_team() == my_team;
    return contains(player_mechs, unit);
}

// Moves ownership out of _unplaced to the caller. A unit no longer there gives nullptr, which lets
// _place_mech skip add_child for a unit that has already been placed.
std::unique_ptr<Mech> BattleScene::take_unplaced_mech(Mech* mech) {
    auto it =
        std::find_if(_unplaced.begin(), _unplaced.end(), [mech](const auto& m) { return m.get() == mech; });
    if (it == _unplaced.end()) return nullptr;
    std::unique_ptr<Mech> taken = std::move(*it);
    _unplaced.erase(it);
    return taken;
}

// --- Construction ---

void BattleScene::_ready() {
    // The steps below depend on each other: the mode decides which parts are made, the components
    // take the online client at their set-up, the camera is handed to the components, and the turn
    // signals are connected before the tutorial and _setup_battle start the flow.
    log_info("Combat", "Battle scene construction begins");
    SceneTree* tree = get_tree();

    if (auto* audio = tree->get_service_as<AudioManager>(AudioManager::SERVICE_NAME))
        audio->play_music(AudioManager::MUSIC_BATTLE, 1.5);

    auto* ring_layer =
        add_child_as(std::make_unique<CanvasLayer>("LongPressIndicatorLayer", LONG_PRESS_LAYER));
    // Made now, before the tutorial's hint popup on the same layer, so a hint is drawn over the banner.
    add_child(std::make_unique<CanvasLayer>(BANNER_LAYER_NAME, BANNER_LAYER));

    hex_grid = get_node_as<HexGrid>("HexGrid");
    turn_manager = get_node_as<TurnManager>("TurnManager");
    _ui_node = get_node_or_null("UI");
    if (!_ui_node) _ui_node = get_node_or_null("BattleUI");
    // If the cast fails, ui stays null while _ui_node still points at the node. Later code tests
    // ui before it uses it, so a wrong node costs the HUD and not the battle.
    ui = dynamic_cast<BattleHud*>(_ui_node);
    if (_ui_node && !ui)
        log_error("Combat", "The battle's UI node is not a battle HUD: the battle runs without one");
    log_debug("Combat", std::string("HexGrid: ") + (hex_grid ? "found" : "missing") + ", TurnManager: " +
                            (turn_manager ? "found" : "missing") + ", UI: " + (ui ? "found" : "none"));
    if (turn_manager) turn_manager->set_owner(this);
    if (ui) {
        ui->attach_battle_scene(*this);
        if (std::unique_ptr<Node2D> ring = ui->create_long_press_indicator()) {
            ring->set_name("LongPressIndicator");
            // The ring starts hidden. The layer owns it, and long_press_indicator is a plain
            // pointer to it that stays null when the HUD makes none.
            ring->hide();
            long_press_indicator = ring_layer->add_child_as(std::move(ring));
        } else {
            log_error("UI", "The HUD made no long-press ring: long presses show no progress");
        }
    }

    // Must come before the components are set up: _setup_battle_components passes the mode,
    // my_team and match_id on, and would otherwise hand over values from before the detection.
    _detect_mode();
    if (_state.is_multiplayer_mode) {
        log_info("Match", "*** MULTIPLAYER MODE ACTIVATED ***");
        BattleMatchService* match = _match_service();
        log_info("Match", format_text("Team: %s, Match: %d, Opponent: %s", my_team.c_str(), match_id,
                                      match ? match->match_opponent_name().c_str() : ""));
        _setup_online_client();
    } else {
        log_info("Match", "*** SINGLEPLAYER MODE ***");
    }

    // Runs after _setup_online_client so that network_battle_client and battle_adapter can be
    // passed on, and before _setup_camera, which calls set_input_camera on the components.
    _setup_battle_components();
    if (_state.is_multiplayer_mode) _connect_network_handler_signals();

    // _setup_battle, at the end of this method, creates the units through this factory, so it must
    // be configured with the grid, the mode and the team by then.
    mech_factory = std::make_unique<MechFactory>();
    mech_factory->configure(hex_grid, _state.is_multiplayer_mode, my_team);

    // The presenter gets two callables instead of finished values: one makes an initiative screen
    // when it is called, the other reads my_team at that moment.
    initiative_presenter = std::make_unique<BattleInitiativePresenter>();
    initiative_presenter->setup(
        this, ui, [] { return std::make_unique<InitiativeScreen>(); }, [this] { return my_team; });
    initiative_presenter->initiative_complete.connect(
        [this](Dict data, bool first) { _on_initiative_presenter_complete(data, first); }, this);
    if (_state.is_multiplayer_mode)
        if (BattleMatchService* match = _match_service())
            combat_result_presenter = match->make_result_presenter(ui);

    _setup_camera();

    auto* overlay_canvas = add_child_as(std::make_unique<CanvasLayer>("OverlayLayer", OVERLAY_LAYER));
    overlay_layer = overlay_canvas->add_child_as(std::make_unique<BattleOverlay>(this));

    auto effects = std::make_unique<Node2D>("EffectsLayer");
    effects->set_z_index(EFFECTS_Z_INDEX);
    _state.effects_layer = add_child_as(std::move(effects));
    log_info("Combat", format_text("Effects layer created with z_index=%d", EFFECTS_Z_INDEX));

    // The turn manager drives the scene through these three signals, and _on_unit_activated is
    // where an activation enters it. They are connected before _setup_battle can lead to a first
    // turn.
    if (turn_manager) {
        turn_manager->turn_changed.connect(
            [this](std::string team, int turn) { _on_turn_changed(team, turn); }, this);
        turn_manager->phase_changed.connect([this](std::string phase) { _on_phase_changed(phase); }, this);
        turn_manager->unit_activated.connect([this](Mech* unit) { _on_unit_activated(unit); }, this);
    }

    // Online the other side is played over the server, so battle_ai stays null there; the code
    // that uses it tests it first.
    if (!_state.is_multiplayer_mode) {
        battle_ai = add_child_as(std::make_unique<BattleAI>());
    }

    // The tutorial starts before the units exist: _setup_battle then asks active_tutorial for the
    // data of the player's and the enemy's unit.
    _setup_tutorial_system();
    _setup_battle();
}

// A running match wins and returns before the tutorial is considered, so this method cannot set
// both mode flags. Otherwise the tutorial needs its own service as well as the is_tutorial mark on
// the mech bay service.
void BattleScene::_detect_mode() {
    SceneTree* tree = get_tree();
    Node* network = tree->get_service(NETWORK_MANAGER_SERVICE);
    BattleMatchService* match = _match_service();
    log_debug("Network",
              std::string("NetworkManager: ") + (network ? "present" : "absent") +
                  (match ? format_text(", in match: %s, team: %s, match id: %lld",
                                       match->match_in_progress() ? "true" : "false",
                                       match->match_team().c_str(), static_cast<long long>(match->match_id()))
                         : std::string()));
    // A network service that holds no match falls through to the local paths below, just like a
    // missing one.
    if (match && match->match_in_progress()) {
        // Online: the tutorial is not even looked for.
        _state.is_multiplayer_mode = true;
        use_unified_system = true;
        my_team = match->match_team();
        match_id = static_cast<int>(match->match_id());
        return;
    }
    if (tree->get_service(BattleTutorial::SERVICE_NAME) == nullptr) {
        log_debug("Tutorial", "TutorialManager not found - tutorial disabled");
        return;
    }
    // No mech bay service, or no mark on it, gives false, and the battle is an ordinary local one.
    Node* mech_bay = tree->get_service(MECH_BAY_SERVICE);
    _state.is_tutorial_mode = mech_bay && mech_bay->get_meta("is_tutorial", Value(false)).as_bool(false);
}

void BattleScene::_setup_battle_components() {
    log_info("Combat", "Setting up refactored battle components...");
    battle_components = std::make_unique<BattleComponentsIntegrator>();
    // The handler is attached before setup is called; _ready connects to its signals once this
    // method has returned.
    if (_state.is_multiplayer_mode) {
        if (BattleMatchService* match = _match_service())
            battle_components->attach_network_handler(match->make_network_handler());
    }
    // The dictionary holds the values as they are now; a later change of my_team or match_id would
    // not reach it.
    Dict config{{"is_multiplayer", _state.is_multiplayer_mode}, {"my_team", my_team}, {"match_id", match_id}};
    // The camera comes later (set_input_camera), and the effects layer does not exist yet, so the
    // weapon-fire effects go under the scene itself.
    battle_components->setup(this, hex_grid, ui, turn_manager, config, nullptr, network_battle_client);
    // The component is given a function instead of the adapter, so it needs to know nothing of the
    // adapter's type. The lambda holds a plain pointer, which means the adapter must live as long
    // as the component may call it.
    if (battle_adapter) {
        BattleSceneAdapterBase* adapter = battle_adapter;
        battle_components->set_battle_adapter(
            {[adapter](const std::string& team) { return adapter->get_deployment_zone(team); }});
    }
    log_info("Combat", "Battle components initialized successfully");
}

void BattleScene::_setup_camera() {
    auto cam = std::make_unique<Camera2D>("BattleCamera");
    cam->set_enabled(true);
    cam->set_zoom({START_ZOOM, START_ZOOM});
    cam->set_position_smoothing_enabled(true);
    cam->set_position_smoothing_speed(CAMERA_SMOOTH_SPEED);
    cam->add_to_group("cameras");
    // Integer division picks the middle hex: a grid of 15 by 17 gives column 7 and row 8. Without
    // a grid the camera keeps its default position.
    if (hex_grid)
        cam->set_position(hex_grid->hex_to_pixel({hex_grid->grid_width / 2, hex_grid->grid_height / 2}));
    camera = add_child_as(std::move(cam));
    camera->make_current();
    // Smoothing makes the camera glide to a new position; the reset puts it there at once, so the
    // battle does not open with a pan across the map.
    camera->reset_smoothing();
    battle_components->set_input_camera(camera);
}

void BattleScene::_setup_tutorial_system() {
    if (_state.is_multiplayer_mode) return;
    SceneTree* tree = get_tree();
    // The lookup and the cast can both fail, so a service of that name that is no BattleTutorial
    // leaves the battle without a tutorial too.
    auto* tutorial = dynamic_cast<BattleTutorial*>(tree->get_service(BattleTutorial::SERVICE_NAME));
    if (!tutorial) {
        log_debug("Tutorial", "TutorialManager not found - tutorial disabled");
        return;
    }
    if (!_state.is_tutorial_mode) {
        log_debug("Tutorial", "Not in tutorial mode");
        return;
    }
    log_info("Tutorial", "Tutorial mode activated - using controlled battle flow!");
    if (std::unique_ptr<Node> popup = tutorial->create_hint_popup()) {
        popup->set_name("TutorialHintPopup");
        popup->set_process_mode(ProcessMode::ALWAYS);
        tutorial_hint_popup = add_child(std::move(popup));
    }
    if (battle_ai) {
        battle_ai->set_difficulty(BattleAI::Difficulty::EASY);
        log_info("Tutorial", "AI forced to EASY difficulty for tutorial");
    }
    tutorial->start_tutorial(*this);
}

BattleTutorial* BattleScene::active_tutorial() const {
    // The tree test comes before get_tree is dereferenced below. Callers treat nullptr as no
    // tutorial, so they need no mode test of their own.
    if (!_state.is_tutorial_mode || !is_inside_tree()) return nullptr;
    return dynamic_cast<BattleTutorial*>(get_tree()->get_service(BattleTutorial::SERVICE_NAME));
}

void BattleScene::_exit_tree() {
    // The tutorial is a service of the tree and not a child of this scene, so it has to be told
    // that the battle it was started with is going away.
    if (!_state.is_tutorial_mode) return;
    if (auto* tutorial =
            dynamic_cast<BattleTutorial*>(get_tree()->get_service(BattleTutorial::SERVICE_NAME))) {
        tutorial->cleanup_battle_controller();
        tutorial->set_tutorial_active(false);
    }
}

// --- Frames and input ---

void BattleScene::_process(double delta) {
    if (battle_components) battle_components->process_input_delta(delta);
    // Outside the tutorial this redraw per frame is skipped, so there a pulsing highlight takes a
    // new alpha when the overlays are next rendered for another reason.
    if (_state.is_tutorial_mode && battle_components &&
        battle_components->overlay_manager->needs_continuous_update())
        battle_components->overlay_manager->update_and_render();
    // Counts down in seconds and stops at 0. From 0.2 with frames of 0.016 it is used up in the
    // 13th frame, where 0.008 - 0.016 is raised to 0.
    if (ui_interaction_cooldown > 0.0)
        ui_interaction_cooldown = std::max(0.0, ui_interaction_cooldown - delta);
}

void BattleScene::_input(InputEvent& event) {
    // The HUD's controls had the event first; what reaches the map goes to the input router.
    if (use_component_input && battle_components) battle_components->process_input(event);
}

// --- Overlays, visibility, references ---

void BattleScene::update_overlays() {
    if (battle_components && battle_components->use_overlay_component)
        battle_components->sync_and_update_overlays();
}

void BattleScene::update_mech_visibility() {
    if (!hex_grid) return;
    // A living enemy is shown as soon as one living own unit can shoot at its hex. The tutorial
    // starts with seen set to true and so shows living enemies without that test. Destroyed
    // enemies are hidden in both cases.
    for (Mech* enemy : enemy_mechs) {
        if (!enemy) continue;
        if (enemy->is_destroyed) {
            enemy->set_visibility(false);
            continue;
        }
        bool seen = _state.is_tutorial_mode;
        for (const Mech* own : player_mechs) {
            if (seen) break;
            if (own && !own->is_destroyed &&
                LineOfSight::can_shoot(*hex_grid, own->hex_position, enemy->hex_position))
                seen = true;
        }
        enemy->set_visibility(seen);
    }
}

void BattleScene::_update_components_mech_references() {
    // _place_mech calls this after it has added a unit, so that the components learn of the
    // changed lists.
    battle_components->update_mech_references(player_mechs, enemy_mechs);
}

// --- Set-up and deployment ---

void BattleScene::_setup_battle() {
    // The zones come first because _start_deployment_phase, at the end of this method, hands them
    // to the components.
    _setup_deployment_zones();
    // This branch returns without starting the deployment: the own units wait in _unplaced and
    // mechs_to_deploy, and the scene just reports itself ready to the server.
    if (_state.is_multiplayer_mode) {
        // Only this client's side: the opponent's units come from the server as it confirms them.
        const bool player_side = my_team == "player";
        log_debug("Match",
                  std::string("Online: building the ") + (player_side ? "player" : "enemy") + " side only");
        for (Dict& data : player_side ? _online_player_lance() : _enemy_lance())
            _create_mech_for_deployment(data, player_side ? "player" : "enemy");
        log_info("Network", "Multiplayer mode - notifying server we are ready...");
        _message("", colors::WHITE);
        _message("🌐 MULTIPLAYER BATTLE", colors::CYAN);
        _message("Waiting for opponent...", colors::YELLOW);
        _message("", colors::WHITE);
        _notify_server_ready();
        return;
    }
    // The data is gathered first and the units are made in one loop, with the player's entries
    // before the enemy's, so mechs_to_deploy gets the same order.
    std::vector<std::pair<Dict, std::string>> units;
    if (_state.is_tutorial_mode) {
        log_info("Tutorial", "Loading tutorial mechs (Atlas vs Hunchback)");
        if (BattleTutorial* tutorial = active_tutorial()) {
            units.emplace_back(tutorial->get_tutorial_player_mech(), "player");
            units.emplace_back(tutorial->get_tutorial_enemy_mech(), "enemy");
        }
    } else {
        for (Dict& data : _player_lance())
            units.emplace_back(std::move(data), "player");
        for (Dict& data : _enemy_lance())
            units.emplace_back(std::move(data), "enemy");
    }
    for (auto& [data, team] : units)
        _create_mech_for_deployment(data, team);
    _start_deployment_phase();
}

// A non-empty override replaces the loaded lance completely. An empty one means that there is no
// override, so an empty lance cannot be forced this way.
std::vector<Dict> BattleScene::_player_lance() const {
    if (!player_lance_override.empty()) return player_lance_override;
    // The lance team setup handed over when there is one, else the built-in roster.
    return LanceData::load_battle_player_lance(get_tree(), mech_factory.get());
}

// The same rule as for the local lance, but with the online loader; _setup_battle uses it when
// this client plays the "player" side.
std::vector<Dict> BattleScene::_online_player_lance() const {
    if (!player_lance_override.empty()) return player_lance_override;
    return LanceData::load_online_player_lance(get_tree(), mech_factory.get());
}

std::vector<Dict> BattleScene::_enemy_lance() const {
    if (!enemy_lance_override.empty()) return enemy_lance_override;
    return LanceData::load_enemy_lance_data(get_tree());
}

// The unit is owned by _unplaced until take_unplaced_mech moves it out. The raw pointer stays
// valid through that move, because the unique_ptr hands over the same object.
Mech* BattleScene::_create_mech_for_deployment(const Dict& mech_data, const std::string& team) {
    std::unique_ptr<Mech> mech = mech_factory->create_for_deployment(mech_data, team);
    Mech* raw = mech.get();
    _unplaced.push_back(std::move(mech));
    mechs_to_deploy.push_back(raw);
    return raw;
}

// The player gets the last rows and the enemy the first. With 20 rows and, for example, a
// DEPLOYMENT_ROWS of 3, that is rows 17 to 19 and rows 0 to 2. Water hexes belong to neither zone.
void BattleScene::_setup_deployment_zones() {
    auto zones = std::make_shared<DeploymentZones>();
    std::vector<HexCoord> player_zone, enemy_zone;
    if (hex_grid) {
        const int width = hex_grid->grid_width;
        const int height = hex_grid->grid_height;
        for (int q = 0; q < width; ++q) {
            for (int r = 0; r < height; ++r) {
                const HexCoord hex{q, r};
                if (hex_grid->get_terrain(hex) == TerrainType::WATER) continue;
                // Tested first, so on a grid too low for two full zones a shared row goes to the
                // player: 4 rows with 3 deployment rows give the player rows 1 to 3 and the enemy
                // row 0.
                if (r >= height - DEPLOYMENT_ROWS)
                    player_zone.push_back(hex);
                else if (r < DEPLOYMENT_ROWS)
                    enemy_zone.push_back(hex);
            }
        }
    }
    zones->set("player", std::move(player_zone));
    zones->set("enemy", std::move(enemy_zone));
    // The zones are filled completely before they are stored in the member that
    // _start_deployment_phase passes on.
    deployment_zones = std::move(zones);
}

void BattleScene::_start_deployment_phase() {
    // This flag steers _handle_hex_clicked, and the input component keeps one of its own, so both
    // are switched together here and again when deployment ends.
    deployment_phase = true;
    battle_components->set_input_deployment_phase(true);
    // Queue and zones have to be in place before start_deployment_phase is called; afterwards the
    // unit it chose is copied into _state.
    battle_components->queue_mechs_for_deployment(mechs_to_deploy);
    battle_components->set_deployment_zones(deployment_zones);
    if (battle_adapter) {
        BattleSceneAdapterBase* adapter = battle_adapter;
        battle_components->set_battle_adapter(
            {[adapter](const std::string& team) { return adapter->get_deployment_zone(team); }});
    }
    battle_components->start_deployment_phase();
    _sync_deployment_state_from_component();
}

// The deployment manager decides which unit is placed next. _state holds a copy of that choice,
// which can be null, so readers of the copy test it.
void BattleScene::_sync_deployment_state_from_component() {
    _state.current_deploying_mech = battle_components->deployment_manager->get_current_deploying_mech();
    log_debug("Combat", "Synced deployment state: mech=" + (_state.current_deploying_mech
                                                                ? _state.current_deploying_mech->mech_name
                                                                : std::string("null")));
}

void BattleScene::_continue_deployment_from_component() {
    // The coroutine is not awaited, so the caller goes on while the pause runs.
    _continue_deployment_after(PLACEMENT_PAUSE);
}

Task<> BattleScene::_continue_deployment_after(double seconds) {
    co_await get_tree()->wait(seconds);
    _sync_deployment_state_from_component();
    battle_components->continue_deployment_after_placement();
}

// The hex's world position relative to the camera, shifted by half the window because the camera
// looks at its centre. With the grid at the origin, a hex at (1000, 600), a camera at (900, 500)
// and a window of 1280 by 720 give (740, 460).
Vector2 BattleScene::_screen_position_uncached(HexCoord hex) const {
    if (!hex_grid) return {};
    Vector2 p = hex_grid->hex_to_pixel(hex, true) + hex_grid->get_global_position();
    if (camera) p = p - camera->get_position() + Viewport::main().get_size() * 0.5f;
    return p;
}

void BattleScene::_handle_deployment_click(HexCoord hex) {
    if (!battle_components) return;
    // The component moves on to the next unit by itself, so the copy is refreshed before ownership
    // is tested. A tap made while another side's unit is being deployed is ignored.
    _sync_deployment_state_from_component();
    Mech* current = _state.current_deploying_mech;
    if (current == nullptr || !_is_player_unit_for_deployment(current)) return;
    const Vector2 screen = _screen_position_uncached(hex);
    log_debug("Combat",
              format_text("[COMPONENT] hex=%s, deployment_phase=%s, current_mech=%s, valid_hexes=%d",
                          hex_key(hex).c_str(), deployment_phase ? "true" : "false",
                          current->mech_name.c_str(),
                          static_cast<int>(battle_components->get_valid_deployment_hexes().size())));
    // The component returns true when it took the tap. On false the offered list is read just to
    // choose the message: a hex missing from it is called invalid, one that is in it is called
    // occupied.
    if (battle_components->handle_deployment_click(hex, screen)) return;
    const std::vector<HexCoord> offered = battle_components->get_valid_deployment_hexes();
    if (std::find(offered.begin(), offered.end(), hex) == offered.end())
        _message("Invalid deployment location", colors::RED);
    else
        _message("Hex already occupied", colors::RED);
}

// Goes by team, because player_mechs does not hold a local unit before its placement. A null unit
// gives an empty team, which offline is refused.
bool BattleScene::_is_player_unit_for_deployment(const Mech* unit) const {
    const std::string team = unit ? unit->get_team() : "";
    return _state.is_multiplayer_mode ? team == my_team : team == "player";
}

void BattleScene::_place_mech(Mech* mech, HexCoord hex, int facing) {
    if (!mech) return;
    log_debug("Mech", format_text("Placing %s at %s with facing %d", mech->mech_name.c_str(),
                                  hex_key(hex).c_str(), facing));
    // Position and facing are stored first, as the registration, the drawing and the overlays
    // below work from the unit as placed.
    mech->hex_position = hex;
    mech->facing = facing;
    const std::string team = mech->get_team();
    // Online the server hears of an own unit before anything is placed here.
    if (_state.is_multiplayer_mode && network_battle_client && team == my_team)
        _send_deployment_to_server(mech, hex, facing);
    // Ownership passes from _unplaced to the scene here. A unit that has already left _unplaced
    // gives nullptr and is not added a second time.
    if (std::unique_ptr<Mech> owned = take_unplaced_mech(mech)) add_child(std::move(owned));
    mechs_to_deploy.erase(std::remove(mechs_to_deploy.begin(), mechs_to_deploy.end(), mech),
                          mechs_to_deploy.end());
    mech->show();
    // The board has to know the unit before the overlays are drawn at the end: they ask it for
    // occupancy, and the hex then appears in the colour for taken ones.
    hex_grid->set_unit(hex, mech);
    mech->update_visual_position(hex_grid);
    mech->update_facing_visual();
    _register_mech_with_unified_system(mech, team);
    if (team == "player" || team == my_team) {
        // The membership test keeps a unit that is placed again from standing in the list twice,
        // which would double it in the roster.
        if (!contains(player_mechs, mech)) player_mechs.push_back(mech);
        _message(format_text("✓ %s deployed at [%d, %d], facing %s", mech->mech_name.c_str(), hex.q, hex.r,
                             FacingSystem::get_facing_name(facing).c_str()),
                 colors::GREEN);
        _message("", colors::WHITE);
    } else if (!contains(enemy_mechs, mech)) {
        enemy_mechs.push_back(mech);
    }
    _update_components_mech_references();
    update_overlays();
}

void BattleScene::_deploy_ai_mech() {
    // The tutorial can put its enemy down itself; this flag then keeps the computer from placing
    // it again, and no further placement is scheduled here.
    if (tutorial_enemy_already_deployed) {
        log_debug("Combat", "_deploy_ai_mech: Skipping - enemy already deployed by tutorial");
        return;
    }
    // An empty result means that no unit was placed. If a unit was waiting, a message follows and
    // the queue goes on after a pause; if none was, nothing is scheduled.
    const AiDeploymentResult placement = battle_components->deploy_ai_mech();
    if (placement.is_empty()) {
        // A unit with nowhere to stand stays out of the battle; the others are still placed, so the
        // deployment ends instead of stalling.
        if (Mech* mech = _state.current_deploying_mech) {
            _message(
                format_text("⚠ %s could not be deployed: no free hex in its zone", mech->mech_name.c_str()),
                colors::ORANGE);
            _deploy_next_after(COMPUTER_PLACEMENT_PAUSE);
        }
        return;
    }
    // Counted before _place_mech adds the unit. With 1 enemy standing and 2 remaining after this
    // one, the line reads [2/4].
    const int placed = static_cast<int>(enemy_mechs.size());
    _message(format_text("🔴 ENEMY DEPLOYMENT [%d/%d]: %s", placed + 1, placed + placement.remaining + 1,
                         placement.mech->mech_name.c_str()),
             colors::RED);
    _message(format_text("  Position: [%d, %d], Facing: %s", placement.hex.q, placement.hex.r,
                         FacingSystem::get_facing_name(placement.facing).c_str()),
             colors::ORANGE);
    // The next unit is asked for only after this one stands on the board, so its hex is already
    // taken when the next one looks for a place.
    _place_mech(placement.mech, placement.hex, placement.facing);
    _deploy_next_after(COMPUTER_PLACEMENT_PAUSE);
}

// Gives the player time to read the placement before the next unit appears. The callers do not
// await it, so they return while the pause runs.
Task<> BattleScene::_deploy_next_after(double seconds) {
    co_await get_tree()->wait(seconds);
    battle_components->deployment_manager->deploy_next_mech();
}

void BattleScene::_on_deployment_ended_from_component() {
    _end_deployment_phase();
}

void BattleScene::_on_my_deployment_complete() {
    // Online: own deployment done; the server's word that both sides have deployed follows.
    deployment_phase = false;
    // Only this client has finished. The flags go off as in _end_deployment_phase, but no roster
    // and no initiative screen follow; the last step tells the server.
    battle_components->set_input_deployment_phase(false);
    _state.valid_deployment_hexes.clear();
    _state.current_deploying_mech = nullptr;
    _message("", colors::WHITE);
    _message("╔══════════════════════════════════════════╗", colors::CYAN);
    _message("║   ✓ YOUR DEPLOYMENT COMPLETE!           ║", colors::CYAN);
    _message("║   Waiting for opponent...               ║", colors::YELLOW);
    _message("╚══════════════════════════════════════════╝", colors::CYAN);
    _message("", colors::WHITE);
    if (network_battle_client) network_battle_client->notify_deployment_complete();
}

// Ends the local deployment and leads either to the initiative screen or, when one side has no
// living unit, to the check for the battle's end.
void BattleScene::_end_deployment_phase() {
    deployment_phase = false;
    battle_components->set_input_deployment_phase(false);
    _state.valid_deployment_hexes.clear();
    _state.current_deploying_mech = nullptr;
    if (ui) {
        _message("", colors::WHITE);
        _message("╔══════════════════════════════════════════╗", colors::GREEN);
        _message("║     ✓ DEPLOYMENT COMPLETE!              ║", colors::GREEN);
        _message("╚══════════════════════════════════════════╝", colors::GREEN);
        _message("", colors::WHITE);
        _message("📊 BATTLE ROSTER:", colors::CYAN);
        _message(format_text("  ► YOUR LANCE: %d mechs deployed", static_cast<int>(player_mechs.size())),
                 colors::LIGHT_BLUE);
        // The entries are dereferenced without a test; _place_mech returns on null before it adds
        // anything to these lists.
        for (const Mech* m : player_mechs)
            _message(format_text("    • %s (%d tons)", m->mech_name.c_str(), m->tonnage), colors::WHITE);
        _message("", colors::WHITE);
        _message(format_text("  ► ENEMY FORCE: %d mechs detected", static_cast<int>(enemy_mechs.size())),
                 colors::ORANGE_RED);
        for (const Mech* m : enemy_mechs)
            _message(format_text("    • %s (%d tons)", m->mech_name.c_str(), m->tonnage), colors::RED);
        _message("", colors::WHITE);
        _message("⚔\uFE0F  Preparing for combat...", colors::YELLOW);
        _message("🎲 Rolling for initiative...", colors::GOLD);
        _message("", colors::WHITE);
    }
    // A first choice for the time before the first activation; _on_unit_activated replaces it with
    // the unit whose turn it is.
    if (!player_mechs.empty()) _state.selected_unit = player_mechs.front();
    update_overlays();
    // A side that could not field a single unit has lost before the first round.
    if (!any_alive(player_mechs) || !any_alive(enemy_mechs)) {
        // The check stops the battle and shows the end screen. The return keeps the initiative
        // screen from opening for a battle with just one side.
        _check_battle_end();
        return;
    }
    show_initiative_screen();
}

// --- Initiative and tutorial hooks ---

Dict BattleScene::get_stored_initiative() const {
    // The presenter's data wins; the scene's own copy serves only while there is no presenter.
    return initiative_presenter ? initiative_presenter->get_stored_initiative() : initiative_data_stored;
}

void BattleScene::clear_initiative_data() {
    // Both copies are emptied, so neither source of get_stored_initiative can give back the rolls
    // of a past round.
    if (initiative_presenter) initiative_presenter->clear_initiative_data();
    initiative_data_stored = {};
}

void BattleScene::show_initiative_screen() {
    if (_battle_over) return;
    if (_state.is_tutorial_mode) {
        // The tutorial can hold the screen back. Nothing here tries again, so another call is
        // needed to open it once the tutorial lets go.
        if (BattleTutorial* tutorial = active_tutorial(); tutorial && tutorial->is_initiative_blocked()) {
            log_debug("Tutorial", "Initiative screen blocked by tutorial");
            return;
        }
    }
    if (!initiative_presenter) return;
    // The lists are handed over at each showing, so the presenter works with the lists as they
    // stand for this round.
    initiative_presenter->set_mechs(player_mechs, enemy_mechs);
    initiative_presenter->show_initiative_screen();
}

void BattleScene::_on_initiative_presenter_complete(const Dict& data, bool is_first_battle) {
    // The first result starts the battle: turn manager, statistics, computer player and input.
    // Later results just pass the rolls on to the turn manager. The data is stored and the
    // tutorial told in both cases, even when the battle is already over.
    initiative_data_stored = data;
    if (_state.is_tutorial_mode) _notify_tutorial("initiative_completed", Value(data));
    if (_battle_over) return;
    // A new round begins, so its End phase, or the end screen if the battle stops before that, may
    // count one turn again.
    _round_counted = false;
    // Both conditions are needed: once the battle has started, another result marked as the first
    // takes the path for later rounds instead of making a second tracker.
    if (is_first_battle && !battle_started) {
        if (!_state.is_multiplayer_mode && turn_manager)
            turn_manager->start_battle(player_mechs, enemy_mechs);
        // Made here and not in _ready, so a battle decided at deployment has no tracker and its
        // end screen gets no statistics. The statistics handlers return early while it is missing.
        battle_stats_tracker = add_child_as(std::make_unique<BattleStatsTracker>());
        for (const Mech* m : player_mechs)
            battle_stats_tracker->register_mech(m->mech_name, true);
        for (const Mech* m : enemy_mechs)
            battle_stats_tracker->register_mech(m->mech_name, false);
        if (battle_ai) {
            battle_ai->setup(hex_grid, player_mechs, this);
            // The member is the default; a value that team setup left on the mech bay service
            // replaces it.
            int difficulty = ai_difficulty;
            Node* mech_bay = get_tree()->get_service(MECH_BAY_SERVICE);
            if (mech_bay && mech_bay->has_meta("ai_difficulty")) {
                difficulty = static_cast<int>(mech_bay->get_meta("ai_difficulty").as_int(ai_difficulty));
                log_info("AI", format_text("Applied difficulty from team setup: %d", difficulty));
            }
            battle_ai->set_difficulty(static_cast<BattleAI::Difficulty>(difficulty));
        }
        update_mech_visibility();
        battle_started = true;
        battle_components->set_input_battle_started(true);
        _message("💡 TIP: Long press on a mech to inspect its armor and status", Color{0.7f, 0.9f, 1.0f});
        return;
    }
    // For later rounds the turn manager takes over the rolls the screen has produced, so the order
    // of play agrees with what the player was shown. Online the server decides, and nothing is
    // passed on.
    if (!_state.is_multiplayer_mode && turn_manager) turn_manager->use_precalculated_initiative(data);
}

// Turns an event name into a typed tutorial call. The shape of data depends on the name: text for
// the movement type, a dictionary with q and r for a finished move, a number for the facing.
// Missing values become "" or -1, and an unlisted name is ignored.
void BattleScene::_notify_tutorial(const std::string& event_name, const Value& data) {
    if (!_state.is_tutorial_mode) return;
    BattleTutorial* tutorial = active_tutorial();
    if (!tutorial) return;
    if (event_name == "movement_type_selected")
        tutorial->notify_movement_type_selected(data.as_string(""));
    else if (event_name == "movement_completed")
        tutorial->notify_movement_completed(
            HexCoord{static_cast<int>(data.get_int("q", -1)), static_cast<int>(data.get_int("r", -1))});
    else if (event_name == "facing_selected")
        tutorial->notify_facing_selected(static_cast<int>(data.as_int(-1)));
    else if (event_name == "weapon_attack_phase")
        tutorial->notify_weapon_attack_phase();
    else if (event_name == "target_selected")
        tutorial->notify_target_selected();
    else if (event_name == "weapons_selected")
        tutorial->notify_weapons_selected();
    else if (event_name == "weapon_fired")
        tutorial->notify_weapon_fired();
    else if (event_name == "physical_attack_completed")
        tutorial->notify_physical_attack_completed();
    else if (event_name == "initiative_completed")
        tutorial->notify_initiative_completed(data.is_dict() ? data.dict() : Dict{});
}

void BattleScene::_trigger_tutorial_event(const std::string&, const Dict&) {}

// --- Map input ---

void BattleScene::_handle_hex_clicked(HexCoord hex) {
    // A tap that comes too soon is dropped without moving the stored time. With a window of 200
    // ms, for example, taps at 1000, 1150 and 1250 ms are accepted, dropped and accepted, as the
    // third is measured from 1000.
    const int64_t now = static_cast<int64_t>(Host::get().ticks_msec());
    if (now - _last_hex_click_time < HEX_CLICK_DEBOUNCE_MS) {
        log_debug("Input", format_text("Debounce - ignoring click (delta=%dms)",
                                       static_cast<int>(now - _last_hex_click_time)));
        return;
    }
    // Stored before the hex is checked, so a tap beside the map starts the window too.
    _last_hex_click_time = now;
    if (!hex_grid || !hex_grid->is_valid_hex(hex)) return;
    // Tested before the online turn check, so a player can place units without having the turn.
    if (deployment_phase) {
        _handle_deployment_click(hex);
        return;
    }
    if (_state.is_multiplayer_mode && !is_my_turn) {
        log_debug("Network", "Not my turn, ignoring click");
        _message("Wait for your turn!", colors::YELLOW);
        return;
    }
    // From here the state decides what a tap means; the phase and activation handlers set it. In
    // the enemy's turn and during an animation the tap is swallowed.
    switch (_state.current_state) {
    case State::MOVING:
        _handle_movement_click(hex);
        break;
    case State::WEAPON_ATTACK:
        _handle_weapon_attack_click(hex);
        break;
    case State::PHYSICAL_TARGETING:
        _handle_physical_targeting_click(hex);
        break;
    case State::TARGETING:
        _handle_targeting_click(hex);
        break;
    case State::ENEMY_TURN:
    case State::ANIMATION:
        break;
    }
}

void BattleScene::_handle_targeting_click(HexCoord hex) {
    Mech* unit = _state.selected_unit;
    Mech* target = hex_grid->get_mech(hex);
    if (_is_player_unit(unit) && target && contains(enemy_mechs, target))
        log_debug("Combat", "Use weapon selector for attacks");
}

void BattleScene::_handle_mech_inspect(HexCoord hex) {
    // Inspection asks neither for the turn nor for the phase, so a unit of either side can be
    // looked at whenever there is a HUD.
    if (!hex_grid || !hex_grid->is_valid_hex(hex)) return;
    if (Mech* unit = hex_grid->get_mech(hex); unit && ui) ui->show_mech_inspector(unit);
}

void BattleScene::_on_hex_clicked_from_component(HexCoord) {}

// Results are cached by hex text, and the whole cache is emptied as soon as the camera's position
// differs from the last call. Repeated requests under a resting camera thus compute a hex once.
Vector2 BattleScene::get_screen_position_for_hex(HexCoord hex) {
    const Vector2 c = camera ? camera->get_position() : Vector2{};
    if (!(c == _camera_last_pos)) {
        _cached_hex_screen_pos.clear();
        _camera_last_pos = c;
    }
    const std::string key = hex_key(hex);
    if (auto it = _cached_hex_screen_pos.find(key); it != _cached_hex_screen_pos.end()) return it->second;
    const Vector2 p = _screen_position_uncached(hex);
    _cached_hex_screen_pos[key] = p;
    return p;
}

void BattleScene::start_ignore_click_timer(int duration_ms) {
    ignore_next_click = true;
    std::weak_ptr<const void> life = life_token();
    // The timer can run out after the scene is freed, so the callback tests the life token before
    // it touches the member. The timer takes seconds: 250 ms becomes 0.25.
    get_tree()->create_timer(duration_ms / 1000.0)->timeout.connect([this, life] {
        if (!life.expired()) ignore_next_click = false;
    });
}

void BattleScene::notify_ui_interaction() {
    // In seconds; _process counts it down to 0. A new interaction sets it back to the full time
    // instead of adding to it.
    ui_interaction_cooldown = 0.2;
}

// --- Activation and phase flow ---

void BattleScene::_on_turn_changed(const std::string& team, int turn_number) {
    if (ui) ui->update_turn_info(turn_number, team);
}

void BattleScene::_clear_phase_state() {
    battle_components->clear_all_phase_state();
}

void BattleScene::_clear_movement_state() {
    battle_components->movement_clear_state();
}

void BattleScene::_on_phase_changed(const std::string& phase) {
    // The old phase's choices are cleared and the map redrawn before the new state is set, so
    // highlights of the last phase do not stay on the board.
    _clear_phase_state();
    update_overlays();
    // These names must match the turn manager's texts exactly. Heat and End leave current_state as
    // it was, and so does an unknown name, though the HUD's phase display is still updated.
    if (phase == "Movement") {
        _state.current_state = State::MOVING;
    } else if (phase == "Weapon Attack") {
        _state.current_state = State::WEAPON_ATTACK;
        _notify_tutorial("weapon_attack_phase");
    } else if (phase == "Physical Attack") {
        _state.current_state = State::PHYSICAL_TARGETING;
    } else if (phase == "Heat") {
        _process_heat_phase();
    } else if (phase == "End") {
        // The round is over: one more turn for the statistics.
        if (battle_stats_tracker && !_round_counted) {
            battle_stats_tracker->record_turn_end();
            // The end screen tests the same flag, so a battle that ends after this point is not
            // credited with one turn too many.
            _round_counted = true;
        }
    }
    if (ui) ui->update_phase_info(phase);
}

void BattleScene::_on_unit_activated(Mech* unit) {
    if (!unit) return;
    const bool is_player = _is_player_unit(unit);
    log_debug("Combat", format_text("_on_unit_activated: %s, is_player=%s", unit->mech_name.c_str(),
                                    is_player ? "true" : "false"));
    // The number identifies this activation. Delayed completions carry it, and comparing it with
    // _activation or with the turn manager's open number shows whether the activation they belong
    // to is still running. 0 stands for none.
    const uint64_t activation = turn_manager ? turn_manager->get_open_activation() : 0;
    _activation = activation;
    // A completion still waiting from the previous activation must not block this one. When its
    // pause ends, it compares the numbers and leaves the flag alone.
    _completion_scheduled = false;
    _state.selected_unit = unit;
    // A selector left open by the previous unit belongs to it, not to this one.
    _state.selected_hex = HexCoord::invalid();
    _state.pending_turn_only = false;
    _state.pending_movement_selection = false;
    // The previous unit's targets are not this unit's: a tap must never pick them.
    battle_components->clear_all_phase_state();
    // Set after the clearing above, which could otherwise take the new unit's values away again.
    battle_components->set_movement_selected_unit(unit);
    battle_components->set_active_unit_hex(unit->hex_position);
    battle_components->center_camera_on_unit(unit, 0.5);
    // The banner announces own units only; for an enemy unit the previous banner is not replaced
    // here.
    if (is_player) _show_active_mech_indicator(unit);
    unit->has_performed_physical_attack = false;
    if (ui) {
        ui->hide_movement_type_selector();
        if (ui->is_facing_selector_visible()) ui->hide_facing_selector();
    }
    _clear_movement_state();
    if (ui) ui->update_unit_info(unit);

    // Comes after the resets because the handlers can open the unit's own selector, which the
    // hiding above would close again. Neither handler is awaited, so visibility and overlays below
    // are updated while one may still be in a pause.
    if (is_player)
        _handle_player_unit_activation(unit, activation);
    else
        _handle_enemy_unit_activation(unit, activation);
    update_mech_visibility();
    update_overlays();
}

Task<> BattleScene::_handle_player_unit_activation(Mech* unit, uint64_t activation) {
    log_debug("Combat", format_text("_handle_player_unit_activation for %s, current_state=%s",
                                    unit->mech_name.c_str(), state_name(_state.current_state).c_str()));
    // The order of the checks matters: a unit that is shut down loses its activation in whatever
    // phase, even when it is prone; then a prone unit in the movement phase tries to stand up; the
    // state decides the rest.
    if (unit->is_shutdown()) {
        log_info("Combat", unit->mech_name + " is shutdown - automatically skipping activation");
        _message(unit->mech_name + " is shutdown and cannot act", colors::GRAY);
        co_await _complete_activation_after(SHUTDOWN_COMPLETION_DELAY, activation);
        co_return;
    }
    // Standing up takes the place of the move: _try_stand_up_if_prone ends the activation on
    // success and on failure alike, so no movement selector opens.
    if (_state.current_state == State::MOVING && unit->is_prone) {
        _try_stand_up_if_prone(unit, activation);
        co_return;
    }
    switch (_state.current_state) {
    case State::MOVING:
        _activate_for_movement(unit);
        break;
    case State::PHYSICAL_TARGETING:
        _activate_for_physical_attack(unit, activation);
        break;
    // States other than moving and physical targeting are treated as a weapon attack, and
    // _activate_for_weapon_attack then sets the state to match, so that taps reach the right
    // handler.
    default:
        _activate_for_weapon_attack(unit, activation);
        break;
    }
}

void BattleScene::_activate_for_movement(Mech* unit) {
    _state.pending_movement_selection = true;
    // _on_unit_activated clears the movement state after it first set the unit there, so the unit
    // is set once more before the player chooses.
    battle_components->set_movement_selected_unit(unit);
    if (ui) ui->show_movement_type_selector(unit);
    _message("Your turn: Select movement type for " + unit->mech_name, colors::CYAN);
}

void BattleScene::_activate_for_weapon_attack(Mech* unit, uint64_t activation) {
    _state.current_state = State::WEAPON_ATTACK;
    _notify_tutorial("weapon_attack_phase");
    // With no enemy in sight the player would have nothing to tap, so the activation ends at once
    // instead of waiting for an attack that cannot come.
    if (!battle_components->has_enemies_in_los(unit)) {
        _message(unit->mech_name + ": No enemies in line of sight - skipping weapon attack", colors::GRAY);
        _complete_activation(activation);
        return;
    }
    const std::vector<HexCoord> targets = battle_components->calculate_weapon_targets(unit);
    // Counts the living enemies for the hint: with 2 target hexes and 4 living enemies "(2/4 in
    // LoS)" is added, with 4 of 4 it is left out.
    const int living = static_cast<int>(std::count_if(enemy_mechs.begin(), enemy_mechs.end(),
                                                      [](const Mech* m) { return m && !m->is_destroyed; }));
    std::string line = "Your turn: Select target for " + unit->mech_name + " to fire weapons";
    if (static_cast<int>(targets.size()) < living)
        line += format_text(" (%d/%d in LoS)", static_cast<int>(targets.size()), living);
    _message(line, colors::ORANGE);
    if (turn_manager &&
        (turn_manager->current_phase == Phase::WEAPON_ATTACK ||
         turn_manager->current_phase == Phase::PHYSICAL_ATTACK) &&
        ui)
        ui->set_help_text("Click on an enemy to select weapons");
}

void BattleScene::_activate_for_physical_attack(Mech* unit, uint64_t activation) {
    // The counterpart of the line-of-sight test for weapons: without a neighbour there is no
    // target to wait for, so the activation ends here and no targets are calculated.
    if (!battle_components->has_adjacent_enemies(unit)) {
        _message(unit->mech_name + ": No adjacent enemies - skipping physical attack", colors::GRAY);
        _complete_activation(activation);
        return;
    }
    battle_components->calculate_physical_targets(unit);
    _message("Your turn: Physical attack with " + unit->mech_name, colors::MAGENTA);
    if (turn_manager && turn_manager->current_phase == Phase::PHYSICAL_ATTACK && ui)
        ui->set_help_text("Click on an adjacent enemy to attack");
}

Task<> BattleScene::_handle_enemy_unit_activation(Mech* unit, uint64_t activation) {
    if (unit->is_shutdown()) {
        log_info("Combat", "Enemy " + unit->mech_name + " is shutdown - automatically skipping activation");
        _message("Enemy " + unit->mech_name + " is shutdown and cannot act", colors::GRAY);
        co_await _complete_activation_after(SHUTDOWN_COMPLETION_DELAY, activation);
        co_return;
    }
    _message("Enemy turn: " + unit->mech_name, colors::RED);
    // The phase comes from the turn manager and not from _state.current_state, which the player's
    // units go by. Without a turn manager it counts as movement.
    const Phase phase = turn_manager ? turn_manager->current_phase : Phase::MOVEMENT;
    // An active tutorial replaces the AI: in the movement phase the enemy goes where the script
    // wants it, and in the other phases it merely uses up its activation after a pause.
    if (BattleTutorial* tutorial = active_tutorial(); tutorial && tutorial->is_tutorial_active()) {
        if (phase == Phase::MOVEMENT) tutorial->force_enemy_movement_to_target();
        co_await _complete_activation_after(COMPUTER_ACTIVATION_DELAY, activation);
        co_return;
    }
    if (phase == Phase::MOVEMENT && unit->is_prone) {
        _try_stand_up_if_prone(unit, activation);
        co_return;
    }
    co_await get_tree()->wait(COMPUTER_ACTIVATION_DELAY);
    // During the wait the battle can end or the activation can be closed, so both are checked
    // again before the AI acts. Otherwise it could play for a unit whose turn has passed.
    if (_battle_over || !turn_manager || turn_manager->get_open_activation() != activation) co_return;
    // Without an AI the activation is ended here; left open, it would hold up the turn.
    if (battle_ai)
        co_await battle_ai->execute_ai_turn(unit, turn_manager->current_phase);
    else
        _complete_activation(activation);
}

void BattleScene::_try_stand_up_if_prone(Mech* unit, uint64_t activation) {
    _message(unit->mech_name + " attempts to stand up...", colors::YELLOW);
    // Whatever the roll gives, the activation ends below, so a unit that has stood up does not
    // also move in the same activation.
    if (unit->check_piloting_skill_roll(0)) {
        unit->stand_up();
        _message("  ✓ " + unit->mech_name + " stands up!", colors::GREEN);
    } else {
        _message("  ✗ " + unit->mech_name + " fails to stand up and remains prone!", colors::RED);
    }
    _complete_activation(activation);
}

// Ends the activation without a pause. The number goes along, so the turn manager is told which
// activation is meant and not just that some unit has finished.
void BattleScene::_complete_activation(uint64_t activation) {
    _completion_scheduled = false;
    if (turn_manager) turn_manager->complete_activation(activation);
}

// While the pause runs, _completion_scheduled makes END, new attacks and local facing changes be
// refused, so the player cannot act in an activation that is about to close.
Task<> BattleScene::_complete_activation_after(double seconds, uint64_t activation) {
    _completion_scheduled = true;
    co_await get_tree()->wait(seconds);
    // Only the activation that is still current may clear the flag. If the pause of number 7 runs
    // out while 8 is open, 8 may have a pause of its own running, and its flag must stay.
    if (activation == _activation) _completion_scheduled = false;
    if (turn_manager) turn_manager->complete_activation(activation);
}

// Offline END needs an open activation that this scene has taken up, an own unit, no pending
// completion and no attack still being resolved. Between rounds it is allowed without a unit.
// Online the turn flag and a selected unit are enough.
bool BattleScene::can_end_current_activation() const {
    if (_battle_over || deployment_phase || !turn_manager) return false;
    if (_state.is_multiplayer_mode) return _state.selected_unit != nullptr && is_my_turn;
    if (turn_manager->is_waiting_for_next_round()) return true;
    const uint64_t open = turn_manager->get_open_activation();
    // Number 0 means that nothing is open. A number other than _activation belongs to an
    // activation that _on_unit_activated has not recorded, so END must not close it.
    if (open == 0 || open != _activation || !_is_player_unit(turn_manager->get_active_unit())) return false;
    return !_completion_scheduled && !battle_components->is_attack_resolving();
}

void BattleScene::end_current_activation() {
    if (!can_end_current_activation()) {
        log_debug("Combat", "END ignored: no own activation to end now");
        return;
    }
    if (_state.is_multiplayer_mode) {
        _online_end_current_activation();
        return;
    }
    // The selectors are closed and the pending facing choice dropped before the turn manager is
    // called, since completing this unit may activate the next one, whose own selector must not be
    // hidden afterwards.
    _hide_facing_selector();
    _state.selected_hex = HexCoord::invalid();
    _state.pending_turn_only = false;
    if (ui) {
        ui->hide_movement_type_selector();
        ui->hide_cancel_movement_button();
    }
    // Takes no number: can_end_current_activation has just confirmed that the open activation is
    // the recorded one, or that the turn manager is waiting for the next round.
    turn_manager->complete_unit_activation();
}

void BattleScene::_show_active_mech_indicator(Mech* unit) {
    if (!ui) return;
    // Detaches the old banner from the member, so the pointer is free for the new one while the
    // old banner waits to be freed.
    _hide_active_mech_indicator();
    std::unique_ptr<ActiveMechIndicatorBase> banner = ui->create_active_mech_indicator();
    if (!banner) {
        // Activations come again and again, so the missing banner is logged once for the scene and
        // not at each of them.
        if (!_hud_widget_error_logged) log_error("UI", "The HUD made no active-unit banner");
        _hud_widget_error_logged = true;
        return;
    }
    // On the screen, not on the map: the banner keeps its place at the top whatever the camera does.
    auto* layer = dynamic_cast<CanvasLayer*>(get_node_or_null(BANNER_LAYER_NAME));
    if (!layer) layer = add_child_as(std::make_unique<CanvasLayer>(BANNER_LAYER_NAME, BANNER_LAYER));
    active_mech_indicator = layer->add_child_as(std::move(banner));
    active_mech_indicator->show_for_unit(unit->mech_name);
}

Task<> BattleScene::_hide_active_mech_indicator() {
    // The member is emptied before the pause, so a banner shown in the meantime is not touched by
    // this coroutine, which frees only the one it took.
    ActiveMechIndicatorBase* banner = std::exchange(active_mech_indicator, nullptr);
    if (!banner) co_return;
    banner->hide_indicator();
    // The banner can be freed with its layer during the pause. The token tells, and queue_free is
    // then not called on a dead pointer.
    std::weak_ptr<const void> life = banner->life_token();
    co_await get_tree()->wait(BANNER_FREE_DELAY);
    if (!life.expired()) banner->queue_free();
}

// --- Movement and facing ---

void BattleScene::select_movement_type(int movement_type) {
    battle_components->movement_select_type(movement_type);
    // 1 is walk, 2 run and 3 jump; another number gives the tutorial an empty text. The component
    // receives the number itself, before the tutorial hears of the choice.
    const char* name = movement_type == 1   ? "walk"
                       : movement_type == 2 ? "run"
                       : movement_type == 3 ? "jump"
                                            : "";
    _notify_tutorial("movement_type_selected", Value(std::string(name)));
}

void BattleScene::select_turn_only() {
    battle_components->movement_select_turn_only();
}

void BattleScene::cancel_movement_selection() {
    log_debug("Movement", "Cancelling movement selection");
    battle_components->movement_cancel_selection();
}

void BattleScene::_handle_movement_click(HexCoord hex) {
    battle_components->movement_handle_click(hex);
}

void BattleScene::_show_movement_confirmation_menu(HexCoord destination, int cost) {
    Mech* unit = _state.selected_unit;
    if (!unit) return;
    _state.pending_move_confirmation = true;
    _state.preview_destination = destination;
    if (!ui) return;
    // The word follows movement_type_used: 2 gives a line such as "Atlas: Running to destination
    // (Cost: 5 MP)", and an unlisted value gives "Moving".
    const std::string word = unit->movement_type_used == 1   ? "Walking"
                             : unit->movement_type_used == 2 ? "Running"
                             : unit->movement_type_used == 3 ? "Jumping"
                                                             : "Moving";
    ui->show_confirmation_dialog(
        "Confirm Movement",
        format_text("%s: %s to destination (Cost: %d MP)", unit->mech_name.c_str(), word.c_str(), cost),
        [this] { _on_movement_confirmed(); }, [this] { _on_movement_cancelled(); });
}

void BattleScene::_on_movement_confirmed() {
    battle_components->movement_confirm();
}

void BattleScene::_on_movement_cancelled() {
    battle_components->movement_cancel();
}

void BattleScene::_execute_confirmed_movement(Mech* mech, HexCoord destination,
                                              const std::vector<HexCoord>& path) {
    if (!mech) return;
    // The movement state is cleared and the map redrawn before the unit moves, in both modes.
    // Online only the destination is passed on, not the path.
    battle_components->movement_clear_state();
    update_overlays();
    if (_state.is_multiplayer_mode) {
        _online_execute_confirmed_movement(mech, destination);
        return;
    }
    _execute_movement(mech, destination, path);
}

void BattleScene::_execute_movement(Mech* unit, HexCoord hex, const std::vector<HexCoord>& path) {
    battle_components->movement_execute(unit, hex, path);
    // A move changes which enemies the player's units can see, so visibility is worked out again.
    update_mech_visibility();
}

void BattleScene::_on_movement_execution_complete(Mech* mech) {
    _clear_movement_state();
    // Units of the other side need nothing more here: _move_unit_to_hex schedules the end of the
    // computer's activation itself.
    if (mech && contains(player_mechs, mech)) {
        _notify_tutorial("movement_completed",
                         Value(Dict{{"q", mech->hex_position.q}, {"r", mech->hex_position.r}}));
        // A unit its own fall destroyed has no facing to choose: its activation ends here.
        if (mech->is_destroyed && mech == _state.selected_unit)
            _complete_activation_after(FACING_COMPLETION_DELAY, _activation);
    }
    update_overlays();
}

void BattleScene::_show_post_movement_facing_selector(Mech* mech, HexCoord to_hex) {
    log_debug("Network", "My mech moved - showing facing selector");
    _state.selected_unit = mech;
    // A valid selected_hex marks a facing choice after a move; on_facing_selected tests it to tell
    // this case from a choice with nothing to apply it to.
    _state.selected_hex = to_hex;
    _message("▶ Adjust facing then tap 'END' to finish", colors::YELLOW);
    const Vector2 position = _screen_position_uncached(to_hex);
    if (ui) ui->show_facing_selector_with_current(position, mech->facing, mech->current_movement, to_hex);
}

void BattleScene::_show_turn_only_facing_selector(Mech* mech) {
    if (!mech) return;
    // A turn in place has no destination to point at, so the selector opens in the middle of the
    // window and is given the invalid hex.
    const Vector2 centre = Viewport::main().get_size() * 0.5f;
    if (ui)
        ui->show_facing_selector_with_current(centre, mech->facing, mech->current_movement,
                                              HexCoord::invalid());
}

void BattleScene::_ui_show_facing_selector(Vector2 screen_position, HexCoord hex) {
    if (ui) ui->show_facing_selector(screen_position, hex);
}

void BattleScene::_ui_show_facing_selector_tutorial(Vector2 screen_position, int allowed_facing,
                                                    HexCoord hex) {
    if (ui) ui->show_facing_selector_tutorial(screen_position, allowed_facing, hex);
}

void BattleScene::_hide_facing_selector() {
    if (ui && ui->is_facing_selector_visible()) ui->hide_facing_selector();
}

void BattleScene::on_facing_selected(int facing) {
    Mech* unit = _state.selected_unit;
    // -1 is the cancel value. For a turn in place it leads back to the choice of movement type;
    // after a move the selector just closes, the unit keeps its facing, and the activation stays
    // open until the player ends it.
    if (facing == -1) {
        log_debug("Movement", "Facing selection cancelled");
        _state.selected_hex = HexCoord::invalid();
        _hide_facing_selector();
        if (_state.pending_turn_only && unit) {
            log_debug("Movement", "Turn only cancelled - reopening movement selector");
            _state.pending_turn_only = false;
            _state.pending_movement_selection = true;
            if (ui) ui->show_movement_type_selector(unit);
        }
        return;
    }
    // Facings are the six hexsides, 0 to 5; another number is dropped without closing the
    // selector.
    if (facing < 0 || facing > 5) return;

    // Deployment uses the same facing choice, so this case is tested before those of the battle.
    // It needs a unit being deployed and a hex already chosen for it.
    if (deployment_phase && _state.current_deploying_mech && !_state.selected_hex.is_invalid()) {
        if (!_is_player_unit_for_deployment(_state.current_deploying_mech)) {
            _hide_facing_selector();
            _state.selected_hex = HexCoord::invalid();
            return;
        }
        // On false the selector stays open and the hex stays chosen, so another facing can still
        // be picked.
        if (battle_components->on_deployment_facing_selected(facing, _state.selected_hex)) {
            _hide_facing_selector();
            _state.selected_hex = HexCoord::invalid();
            _notify_tutorial("facing_selected", Value(facing));
        }
        return;
    }
    if (_state.is_multiplayer_mode) {
        _online_facing_selected(unit, facing);
        return;
    }
    // A facing belongs to the activation it was chosen in; once the activation is over it changes nothing.
    if (_completion_scheduled || !turn_manager || turn_manager->get_open_activation() != _activation) return;

    if (_state.pending_turn_only && unit) {
        if (!_is_player_unit(unit)) return;
        log_debug("Movement", format_text("Turn only: %d -> %d", unit->facing, facing));
        // Worked out before the facing is overwritten, since afterwards both arguments would be
        // equal. With 3 MP left, a cost of 2 leaves 1, and a cost above 3 leaves 0 instead of a
        // negative number.
        const int cost = MovementSystem::get_rotation_cost(unit->facing, facing);
        unit->facing = facing;
        // Turning in place spends the hexsides turned, as the selector priced them.
        unit->current_movement = std::max(0, unit->current_movement - cost);
        unit->update_visual_position(hex_grid);
        unit->update_facing_visual();
        _report_facing_turned(unit, facing, cost);
        // Reset at once, so that a second choice during the pause cannot be taken for another turn
        // in place and charged again.
        _state.pending_turn_only = false;
        _complete_activation_after(FACING_COMPLETION_DELAY, _activation);
        return;
    }
    // A valid selected_hex means that a move came first. No movement points are taken for this
    // facing. Clearing the hex afterwards leaves a further choice nothing to act on.
    if (unit && !_state.selected_hex.is_invalid()) {
        if (!_is_player_unit(unit)) return;
        log_debug("Movement", format_text("Post-movement facing adjustment: %d -> %d", unit->facing, facing));
        unit->facing = facing;
        unit->update_visual_position(hex_grid);
        unit->update_facing_visual();
        _report_final_facing(unit, facing);
        _state.selected_hex = HexCoord::invalid();
        _complete_activation_after(FACING_COMPLETION_DELAY, _activation);
    }
}

// The log line and unit panel after the player turned a unit in place, and after its facing at the end of
// a move; local and online alike.
void BattleScene::_report_facing_turned(Mech* unit, int facing, int cost) {
    if (!ui) return;
    _message(
        format_text("  → New facing: %s (Cost: %d MP)", FacingSystem::get_facing_name(facing).c_str(), cost),
        colors::CYAN);
    ui->update_unit_info(unit);
}

void BattleScene::_report_final_facing(Mech* unit, int facing) {
    if (!ui) return;
    _message("  → Final facing: " + FacingSystem::get_facing_name(facing), colors::CYAN);
    ui->update_unit_info(unit);
}

void BattleScene::_on_component_movement_blocked(Mech*, const std::string&) {
    // A blocked move brings no further event to end the activation, so it is ended here after a
    // pause. Online activations are counted by a number of their own, hence the two branches.
    if (_state.is_multiplayer_mode) {
        _end_online_activation_after(BLOCKED_COMPLETION_DELAY, _online_activation);
        return;
    }
    _complete_activation_after(BLOCKED_COMPLETION_DELAY, _activation);
}

void BattleScene::_move_unit_to_hex(Mech* unit, HexCoord hex) {
    if (!unit || !hex_grid) return;
    // The path the player's rules would charge (turns included), so the move costs what the unit has.
    const ReachableHexDetails reach = BattleMovementHandler::legal_reach(*unit, *hex_grid);
    // No entry means that the hex is out of the unit's reach: the path stays empty, a warning is
    // logged, and the unit is not moved.
    const ReachEntry* entry = reach.find(hex);
    const std::vector<HexCoord> path = entry ? entry->path : std::vector<HexCoord>{};
    const bool computer = !_is_player_unit(unit);
    if (!path.empty()) {
        battle_components->movement_execute(unit, hex, path);
        update_mech_visibility();
    } else {
        log_warning("Movement", "No path for a computer move; the unit stays",
                    Dict{{"mech", unit->mech_name}, {"q", hex.q}, {"r", hex.r}});
    }
    // Moved or not, the computer's activation ends: an open one would stall the battle.
    if (computer) {
        // Cleared before the pause, so no movement choice of this unit is left when the next
        // activation begins.
        _clear_movement_state();
        _complete_activation_after(COMPUTER_MOVE_COMPLETION_DELAY, _activation);
    }
}

// --- Attacks ---

void BattleScene::_handle_weapon_attack_click(HexCoord hex) {
    battle_components->handle_weapon_attack_click(hex, _state.selected_unit);
}

bool BattleScene::_may_attack(Mech* attacker, const char* what) {
    // Number 0 has to be excluded: with no activation open, the turn manager's number and
    // _activation can both be 0 and would compare equal.
    const bool own_turn = turn_manager && turn_manager->get_active_unit() == attacker &&
                          turn_manager->get_open_activation() == _activation && _activation != 0;
    // Besides having the turn, the unit must be able to act, and no earlier attack or completion
    // may still be running. This keeps a quick second tap from starting a second attack.
    if (own_turn && attacker->can_act() && !_completion_scheduled &&
        !battle_components->is_attack_resolving())
        return true;
    log_warning("Combat", std::string(what) + " refused: not the acting unit's turn, or it cannot act now",
                Dict{{"attacker", attacker->mech_name}});
    // The computer has no second try: its activation ends rather than waiting for ever.
    if (own_turn && !_is_player_unit(attacker) && !_completion_scheduled) _complete_activation(_activation);
    return false;
}

void BattleScene::execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> weapon_indices,
                                        int range_hexes) {
    // The online request leaves before the local checks and does not use range_hexes; the local
    // turn manager has no say in it.
    if (_state.is_multiplayer_mode) {
        _online_execute_weapon_attack(attacker, target, weapon_indices);
        return;
    }
    if (!attacker || !target) return;
    if (!_may_attack(attacker, "Weapon attack")) return;
    // Remembered because the weapon-fired event names no target; _on_weapon_fired_stats reads it
    // to credit the damage.
    current_attack_target = target;
    battle_components->execute_weapon_attack(attacker, target, std::move(weapon_indices), range_hexes);
}

void BattleScene::_end_weapon_attack_phase() {
    // Forgotten before the phase is closed, so that damage reported later is not credited against
    // the old target.
    current_attack_target = nullptr;
    battle_components->end_weapon_attack_phase();
    update_overlays();
}

void BattleScene::_on_weapon_fired_stats(Mech* attacker, const Dict& weapon, bool hit, int damage,
                                         const std::string&) {
    if (!battle_stats_tracker || !attacker) return;
    const bool side = contains(player_mechs, attacker);
    // Lower case makes the search independent of spelling, so "LRM 20" and "lrm-20" both count as
    // missiles.
    std::string name = weapon.get_string("name", "");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool missile = name.find("lrm") != std::string::npos || name.find("srm") != std::string::npos;
    int count = 1;
    if (missile) {
        // Reads the number after lrm or srm: "srm-6" gives 6, "lrm 15" gives 15, and a name
        // without a number keeps 1. At most six digits reach stoi, so it cannot overflow an int,
        // and the result is held between 1 and 100000.
        static const std::regex pattern("[ls]rm[- ]?(\\d+)");
        std::smatch match;
        if (std::regex_search(name, match, pattern))
            count = std::clamp(std::stoi(match[1].str().substr(0, 6)), 1, 100000);
    }
    battle_stats_tracker->record_weapon_attack(attacker->mech_name, side, hit, missile, count);
    if (hit && damage > 0 && current_attack_target)
        battle_stats_tracker->record_damage(attacker->mech_name, side, current_attack_target->mech_name,
                                            contains(player_mechs, current_attack_target), damage);
    // Heat is recorded for a miss as well as for a hit, since firing produces it either way; a
    // weapon without heat adds no record.
    const int heat = static_cast<int>(weapon.get_int("heat", 0));
    if (heat > 0) battle_stats_tracker->record_heat_generated(attacker->mech_name, side, heat);
}

void BattleScene::_on_mech_destroyed_stats(Mech*, Mech* destroyed_by) {
    // A unit lost with no destroyer named is credited to nobody, so the kills can add up to less
    // than the losses.
    if (battle_stats_tracker && destroyed_by)
        battle_stats_tracker->record_kill(destroyed_by->mech_name, contains(player_mechs, destroyed_by));
}

void BattleScene::_handle_physical_targeting_click(HexCoord hex) {
    Mech* unit = _state.selected_unit;
    Mech* target = hex_grid->get_mech(hex);
    if (!_is_player_unit(unit) || _state.current_state != State::PHYSICAL_TARGETING || !target ||
        !contains(enemy_mechs, target))
        return;
    // The tapped hex must also be among those offered for the active unit; a tap on an enemy
    // elsewhere does nothing.
    const auto& targets = physical_target_hexes();
    if (std::find(targets.begin(), targets.end(), hex) == targets.end()) return;
    if (ui) ui->show_physical_attack_options(unit, target);
}

void BattleScene::execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type) {
    if (_state.is_multiplayer_mode) {
        if (!attacker || !target) return;
        // Only the own unit whose turn it is, as the server would refuse anything else.
        if (!is_my_turn || attacker != _state.selected_unit) return;
        log_info("Network", "Sending physical attack request to server");
        const int attacker_id = attacker->get_network_id();
        const int target_id = target->get_network_id();
        // -1 marks a unit without a network id. A request needs both ids, so it is given up here,
        // before the waiting flag is set.
        if (attacker_id == -1 || target_id == -1) {
            EngineOutput::push_error("[BATTLE_NET] Invalid mech IDs for physical attack");
            return;
        }
        if (!network_battle_client) return;
        // Set before the request is sent, so an answer that arrives at once finds the flag already
        // on.
        waiting_for_server = true;
        network_battle_client->request_physical_attack(attacker_id, target_id, attack_type);
        _message("Physical attack... (waiting for server)", colors::MAGENTA);
        return;
    }
    if (!attacker || !target) return;
    // The same gate as for weapons. For a computer unit that has the turn, a refusal may also end
    // the activation, so nothing more must be done with it here.
    if (!_may_attack(attacker, "Physical attack")) return;
    current_attack_target = target;
    battle_components->execute_physical_attack(attacker, target, attack_type);
}

void BattleScene::_on_physical_attack_complete() {
    current_attack_target = nullptr;
    _notify_tutorial("physical_attack_completed");
    battle_components->end_physical_attack_phase();
    update_overlays();
}

void BattleScene::_on_physical_attack_stats(Mech* attacker, Mech* target, const std::string&, bool hit,
                                            int damage) {
    // Registration happens when the first initiative completes; an attack reported without a
    // tracker or an attacker is left out of the figures.
    if (!battle_stats_tracker || !attacker) return;
    const bool side = contains(player_mechs, attacker);
    battle_stats_tracker->record_physical_attack(attacker->mech_name, side, hit);
    // What the attack dealt, so the figures agree with the damage the units took.
    if (hit && damage > 0 && target)
        battle_stats_tracker->record_damage(attacker->mech_name, side, target->mech_name,
                                            contains(player_mechs, target), damage);
}

// --- Heat and the end of the battle ---

void BattleScene::_process_heat_phase() {
    battle_components->process_heat_phase();
}

void BattleScene::_check_battle_end() {
    // An online match ends by the server's word alone (its battle-ended event).
    if (_battle_over || _state.is_multiplayer_mode) return;
    const Dict result = battle_components->check_battle_end();
    if (!result.get_bool("ended", false)) return;
    // Set before the battle is stopped, so a further check raised while it shuts down returns at
    // the first test. The initiative and attack paths read the same flag or find no open
    // activation.
    _battle_over = true;
    _battle_result = result;
    // Taken from the units still alive, so when both sides lose their last units together it is
    // false and the battle does not count as won by the player.
    const bool player_won = any_alive(player_mechs);
    _stop_battle();
    _show_battle_end_screen(player_won, result.get_string("winner"), result.get_string("loser"),
                            result.get_string("reason"));
}

void BattleScene::_stop_battle() {
    // Nothing more happens in this battle: no activation, no phase, no tap on the map.
    if (turn_manager) turn_manager->halt();
    battle_components->set_input_battle_started(false);
    battle_components->set_input_deployment_phase(false);
    deployment_phase = false;
    _hide_facing_selector();
    if (ui) {
        ui->hide_movement_type_selector();
        ui->hide_weapon_selector();
        ui->hide_physical_attack_options();
        ui->hide_cancel_movement_button();
    }
    _hide_active_mech_indicator();
}

void BattleScene::_show_battle_end_screen(bool player_won, const std::string& winner,
                                          const std::string& loser, const std::string& reason) {
    if (_end_screen_shown) return;
    _end_screen_shown = true;
    // Stays empty when there is no tracker, as when the battle ended before the first round; the
    // log line then gives 0 turns.
    std::optional<BattleStatsSummary> stats;
    if (battle_stats_tracker) {
        // The round in which the battle ended counts as a turn fought.
        if (!_round_counted) {
            // For a battle decided in the weapon phase of round 3, the End phases have counted
            // rounds 1 and 2, and this call brings the total to 3.
            battle_stats_tracker->record_turn_end();
            _round_counted = true;
        }
        stats = battle_stats_tracker->get_full_summary();
    }
    if (ui) {
        if (std::unique_ptr<BattleEndScreenBase> screen = ui->create_battle_end_screen()) {
            // The screen gets a layer of its own, which owns it; _end_screen is a plain pointer
            // for later access.
            auto* layer = add_child_as(std::make_unique<CanvasLayer>("BattleEndLayer", END_SCREEN_LAYER));
            _end_screen = layer->add_child_as(std::move(screen));
            _end_screen->setup(stats, player_won, winner, loser, reason);
        } else {
            log_error("UI", "The HUD made no end-of-battle screen");
        }
    }
    log_info(
        "Match", "Battle ended - showing end screen",
        Dict{{"winner", winner}, {"player_won", player_won}, {"turns", stats ? stats->turns : int64_t{0}}});
}

} // namespace vordane
