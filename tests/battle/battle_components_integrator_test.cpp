// The components integrator against a recording scene and HUD: each component signal reaches the right
// scene, HUD or sequencer call in order, the unit lists are shared rather than copied, the overlay sync
// takes its inputs from the components, the phase reset, and the forwarders of switched-off or absent
// components answering their neutral values.
#include "battle/battle_components_integrator.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "foundation/log.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

std::string hex_text(HexCoord h) {
    return "(" + std::to_string(h.q) + "," + std::to_string(h.r) + ")";
}

class Integrator : public ::testing::Test {
  protected:
    void SetUp() override {
        board.hex_data = HexCellMap(8, 8);
        board.grid_width = 8;
        board.grid_height = 8;
        for (auto [hex, cell] : board.hex_data)
            cell.set_map_walkable(true);
        player = add_mech("Hunter", {1, 1});
        enemy = add_mech("Raider", {5, 5});
        players = {player};
        enemies = {enemy};
        record_scene();
        record_hud();
        attach_executor();
    }

    Mech* add_mech(const std::string& name, HexCoord hex) {
        auto mech = std::make_unique<Mech>();
        mech->mech_name = name;
        mech->hex_position = hex;
        board.set_unit(hex, mech.get());
        owned.push_back(std::move(mech));
        return owned.back().get();
    }

    void record_scene() {
        auto& c = scene.calls;
        c._handle_hex_clicked = [this](HexCoord h) { log("scene _handle_hex_clicked " + hex_text(h)); };
        c._handle_mech_inspect = [this](HexCoord h) { log("scene _handle_mech_inspect " + hex_text(h)); };
        c._on_hex_clicked_from_component = [this](HexCoord h) { log("scene from_component " + hex_text(h)); };
        c._on_deployment_ended_from_component = [this] { log("scene deployment_ended"); };
        c._place_mech = [this](Mech* m, HexCoord h, int f) {
            log("scene _place_mech " + m->mech_name + " " + hex_text(h) + " " + std::to_string(f));
        };
        c.update_overlays = [this] { log("scene update_overlays"); };
        c._continue_deployment_from_component = [this] { log("scene continue_deployment"); };
        c._ui_show_facing_selector = [this](Vector2, HexCoord h) {
            log("scene facing_selector " + hex_text(h));
        };
        c._on_my_deployment_complete = [this] { log("scene my_deployment_complete"); };
        c._notify_tutorial = [this](const std::string& e) { log("scene notify " + e); };
        c._trigger_tutorial_event = [this](const std::string& e) { log("scene trigger " + e); };
        c._on_weapon_fired_stats = [this](Mech* m, const Dict&, bool hit, int dmg, const std::string& loc) {
            log("scene weapon_stats " + m->mech_name + " " + (hit ? "hit" : "miss") + " " +
                std::to_string(dmg) + " " + loc);
        };
        c._end_weapon_attack_phase = [this] {
            log("scene end_weapon_attack_phase");
            // The scene's phase end reaches the executor, which asks for the activation's end.
            integrator->_on_combat_activation_complete_requested();
        };
        c._on_physical_attack_stats = [this](Mech*, Mech*, const std::string& type, bool) {
            log("scene physical_stats " + type);
        };
        c._on_physical_attack_complete = [this] { log("scene physical_complete"); };
        c._on_mech_destroyed_stats = [this](Mech* t, Mech* by) {
            log("scene destroyed_stats " + t->mech_name + " by " + by->mech_name);
        };
        c._check_battle_end = [this] { log("scene _check_battle_end"); };
        c._execute_confirmed_movement = [this](Mech* m, HexCoord h, const std::vector<HexCoord>& path) {
            log("scene execute_confirmed " + m->mech_name + " " + hex_text(h) + " " +
                std::to_string(path.size()));
        };
        c._show_movement_confirmation_menu = [this](HexCoord h, int cost) {
            log("scene confirmation_menu " + hex_text(h) + " " + std::to_string(cost));
        };
        c._on_movement_execution_complete = [this](Mech* m) {
            log("scene execution_complete " + m->mech_name);
        };
        c._on_component_movement_blocked = [this](Mech* m, const std::string& r) {
            log("scene blocked " + m->mech_name + " " + r);
        };
        c._show_turn_only_facing_selector = [this](Mech* m) {
            log("scene turn_only_selector " + m->mech_name);
        };
        c._show_post_movement_facing_selector = [this](Mech* m, HexCoord h) {
            log("scene post_move_selector " + m->mech_name + " " + hex_text(h));
        };
    }

    void record_hud() {
        hud.add_combat_message = [this](const std::string& text, Color) { log("hud message " + text); };
        hud.show_weapon_selector = [this](Mech* a, Mech* t, int range) {
            log("hud weapon_selector " + a->mech_name + " " + t->mech_name + " " + std::to_string(range));
        };
        hud.update_unit_info = [this](Mech* m) { log("hud unit_info " + m->mech_name); };
        hud.show_shutdown_announcement = [this](const std::string& n) { log("hud shutdown " + n); };
        hud.show_restart_announcement = [this](const std::string& n) { log("hud restart " + n); };
        hud.show_mech_destroyed_announcement = [this](const std::string& n) { log("hud destroyed " + n); };
        hud.show_ammo_explosion_announcement = [this](const std::string& n) { log("hud ammo " + n); };
        hud.update_phase_info = [this](const std::string& p) { log("hud phase " + p); };
        hud.update_turn_info = [this](int turn, const std::string& team) {
            log("hud turn " + std::to_string(turn) + " " + team);
        };
        hud.show_game_over = [this](const std::string& w, const std::string& l, const std::string& r) {
            log("hud game_over " + w + " " + l + " " + r);
        };
        hud.show_cancel_movement_button = [this] { log("hud show_cancel"); };
        hud.hide_cancel_movement_button = [this] { log("hud hide_cancel"); };
        hud.show_movement_type_selector = [this](Mech* m) { log("hud type_selector " + m->mech_name); };
    }

    void attach_executor() {
        auto exec = std::make_unique<BattleCombatExecutorCalls>();
        exec->set_mechs = [this](std::vector<Mech*>& p, std::vector<Mech*>& e) {
            exec_players = &p;
            exec_enemies = &e;
        };
        exec->is_player_mech = [this](const Mech* m) { return m == player; };
        exec->is_enemy_mech = [this](const Mech* m) { return m == enemy; };
        exec->target_hexes = [] { return std::vector<HexCoord>{{5, 5}}; };
        exec->physical_target_hexes = [] { return std::vector<HexCoord>{{2, 1}}; };
        exec->clear_target_hexes = [this] { log("executor clear_target_hexes"); };
        integrator->attach_combat_executor(std::move(exec));
    }

    void start(const Dict& config = {}) {
        integrator->setup(&scene, &board, &hud, &tm, config);
        integrator->update_mech_references(players, enemies);
        calls.clear();
    }

    void log(const std::string& line) { calls.push_back(line); }

    HexGrid board;
    TurnManager tm;
    std::vector<std::unique_ptr<Mech>> owned;
    Mech* player = nullptr;
    Mech* enemy = nullptr;
    std::vector<Mech*> players, enemies;
    std::vector<Mech*>* exec_players = nullptr;
    std::vector<Mech*>* exec_enemies = nullptr;
    BattleIntegratorScene scene;
    BattleIntegratorHud hud;
    std::shared_ptr<BattleComponentsIntegrator> integrator = std::make_shared<BattleComponentsIntegrator>();
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(Integrator, SetupCreatesAndPreparesComponents) {
    EXPECT_FALSE(integrator->is_initialized);
    ASSERT_TRUE(integrator->deployment_manager && integrator->heat_manager && integrator->state_coordinator &&
                integrator->input_router && integrator->overlay_manager && integrator->movement_handler);
    int network_setups = 0;
    auto net = std::make_unique<BattleNetworkHandlerCalls>();
    net->setup = [&](Object*, HexGrid* grid, int match_id, const std::string& team) {
        ++network_setups;
        EXPECT_EQ(grid, &board);
        EXPECT_EQ(match_id, 7);
        EXPECT_EQ(team, "enemy");
    };
    integrator->attach_network_handler(std::move(net));

    Dict online;
    online.set("is_multiplayer", true);
    online.set("my_team", "enemy");
    online.set("match_id", 7);
    start(online);
    EXPECT_TRUE(integrator->is_initialized);
    EXPECT_EQ(network_setups, 1);
    EXPECT_TRUE(integrator->deployment_manager->is_multiplayer_mode);
    EXPECT_EQ(integrator->deployment_manager->my_team, "enemy");
    EXPECT_TRUE(integrator->state_coordinator->is_multiplayer_mode);
    EXPECT_TRUE(integrator->movement_handler->is_multiplayer_mode);
    EXPECT_EQ(integrator->state_coordinator->turn_manager(), &tm);
    EXPECT_EQ(integrator->input_router->hex_grid(), &board);

    // Offline the online handler stays untouched.
    auto local = std::make_shared<BattleComponentsIntegrator>();
    auto net2 = std::make_unique<BattleNetworkHandlerCalls>();
    net2->setup = [&](Object*, HexGrid*, int, const std::string&) { ++network_setups; };
    local->attach_network_handler(std::move(net2));
    local->setup(&scene, &board, &hud, &tm);
    EXPECT_EQ(network_setups, 1);
    EXPECT_FALSE(local->movement_handler->is_multiplayer_mode);
}

TEST_F(Integrator, SetupWritesItsLogLines) {
    const bool was_debug = Host::get().is_debug_build();
    // DEBUG lines are printed only by debug builds.
    Host::get().set_debug_build(true);
    test::TreeHarness h;
    h.tree->add_service(std::make_unique<Log>());
    Node* scene_node = h.tree->root()->add_child(std::make_unique<Node>("BattleScene"));
    scene.node = scene_node;
    OutputCapture output;
    // Online without a network handler attached: the scene still manages the network signals itself.
    Dict online;
    online.set("is_multiplayer", true);
    start(online);
    Host::get().set_debug_build(was_debug);
    scene.node = nullptr;
    auto printed = [&](const std::string& text) {
        return std::count_if(output.printed.begin(), output.printed.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(printed("Setting up combat animations: tree=true, effects_parent=BattleScene"), 1);
    EXPECT_EQ(printed("BattleComponentsIntegrator: Network signals managed by battle_scene directly"), 1);
    EXPECT_EQ(printed("BattleComponentsIntegrator initialized"), 1);
}

TEST_F(Integrator, UpdateMechReferencesSharesTheScenesLists) {
    start();
    EXPECT_EQ(exec_players, &players);
    EXPECT_EQ(exec_enemies, &enemies);
    EXPECT_EQ(integrator->heat_manager->player_mechs, &players);
    EXPECT_EQ(integrator->heat_manager->enemy_mechs, &enemies);
    EXPECT_EQ(integrator->movement_handler->player_mechs, &players);
    // A mech placed later is seen without another hand-over.
    Mech* late = add_mech("Late", {3, 3});
    players.push_back(late);
    ASSERT_EQ(integrator->state_coordinator->player_mechs().size(), 2u);
    EXPECT_EQ(integrator->state_coordinator->player_mechs()[1], late);
}

TEST_F(Integrator, DeploymentSignals) {
    start();
    BattleDeploymentManager& d = *integrator->deployment_manager;
    d.mech_deploy_requested.emit(player, {2, 3}, 4);
    EXPECT_EQ(calls, (Calls{"scene _place_mech Hunter (2,3) 4", "scene update_overlays",
                            "scene continue_deployment"}));
    calls.clear();
    d.deployment_message.emit("hello", colors::WHITE);
    d.my_deployment_complete.emit();
    d.deployment_phase_ended.emit();
    EXPECT_EQ(calls, (Calls{"hud message hello", "scene my_deployment_complete", "scene deployment_ended"}));

    // The scene offers no _deploy_ai_mech: nothing is written.
    d.ai_deployment_started.emit(enemy);
    EXPECT_EQ(scene.current_deploying_mech, nullptr);
    bool deployed = false;
    scene.calls._deploy_ai_mech = [&] {
        EXPECT_EQ(scene.current_deploying_mech, enemy);
        deployed = true;
    };
    d.ai_deployment_started.emit(enemy);
    EXPECT_TRUE(deployed);

    // The overlay refresh copies the component's hexes only while it deploys.
    calls.clear();
    d.valid_deployment_hexes = {{0, 0}, {0, 1}};
    d.current_deploying_mech = player;
    d.overlays_update_requested.emit();
    EXPECT_TRUE(scene.valid_deployment_hexes.empty());
    d.deployment_phase = true;
    d.overlays_update_requested.emit();
    EXPECT_EQ(scene.valid_deployment_hexes.size(), 2u);
    EXPECT_EQ(scene.current_deploying_mech, player);
    EXPECT_EQ(calls, (Calls{"scene update_overlays", "scene update_overlays"}));
}

TEST_F(Integrator, FacingSelectorHonoursTheTutorialsAllowedFacings) {
    start();
    int tutorial_facing = -1;
    scene.calls._ui_show_facing_selector_tutorial = [&](Vector2, int facing, HexCoord) {
        tutorial_facing = facing;
    };
    struct Case {
        bool tutorial;
        std::vector<int> allowed;
        int expected_tutorial_facing;
        Calls expected_calls;
    };
    const std::vector<Case> cases = {
        {true, {3, 4}, 3, {}},
        {true, {}, -1, {"scene facing_selector (2,2)"}},
        {false, {3, 4}, -1, {"scene facing_selector (2,2)"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        tutorial_facing = -1;
        scene.is_tutorial_mode = c.tutorial;
        scene.calls.tutorial_allowed_facings = [&c] { return c.allowed; };
        integrator->deployment_manager->show_facing_selector_requested.emit({10, 10}, {2, 2});
        EXPECT_EQ(scene.selected_hex, (HexCoord{2, 2}));
        EXPECT_EQ(tutorial_facing, c.expected_tutorial_facing);
        EXPECT_EQ(calls, c.expected_calls);
    }
}

TEST_F(Integrator, HeatSignals) {
    start();
    std::vector<Vector2> pans;
    auto cam = std::make_unique<BattleCameraControllerCalls>();
    cam->pan_to_position = [&](Vector2 p) { pans.push_back(p); };
    integrator->attach_camera_controller(std::move(cam));
    BattleHeatManager& h = *integrator->heat_manager;

    h.mech_shutdown.emit(player, true);
    h.mech_restarted.emit(player);
    h.ammo_explosion.emit(enemy, "left_torso", false);
    h.combat_message.emit("heat line", colors::ORANGE);
    h.unit_info_update_requested.emit(player);
    h.battle_end_check_requested.emit();
    EXPECT_EQ(calls, (Calls{"hud shutdown Hunter", "hud restart Hunter", "hud ammo Raider",
                            "hud message heat line", "hud unit_info Hunter", "scene _check_battle_end"}));
    EXPECT_EQ(pans.size(), 2u);

    // A destruction empties the mech's cell only while the cell still holds it.
    calls.clear();
    h.mech_destroyed_by_heat.emit(enemy, "Ammo explosion");
    EXPECT_EQ(board.get_cell({5, 5})->unit, nullptr);
    EXPECT_EQ(calls, (Calls{"hud destroyed Raider"}));
    Mech* other = add_mech("Other", {5, 5});
    h.mech_destroyed_by_heat.emit(enemy, "Ammo explosion");
    EXPECT_EQ(board.get_cell({5, 5})->unit, other);

    // The phase's completion advances the sequencer, whose phase changes reach the HUD and the scene.
    // Outside a tree with no unit to activate, the round runs on to the heat phase, which waits for the
    // scene to start it.
    calls.clear();
    h.heat_phase_completed.emit();
    EXPECT_EQ(tm.current_phase, GameEnums::TurnPhase::HEAT);
    EXPECT_EQ(calls, (Calls{"hud phase Movement", "hud phase Weapon Attack", "hud phase Physical Attack",
                            "hud phase Heat"}));
    EXPECT_EQ(scene.current_state, GameEnums::GameState::PHYSICAL_TARGETING);
}

TEST_F(Integrator, StateAndInputSignals) {
    start();
    BattleStateCoordinator& s = *integrator->state_coordinator;
    s.state_changed.emit(GameEnums::GameState::PHYSICAL_TARGETING);
    s.unit_activated.emit(enemy);
    s.turn_changed.emit("player", 3);
    s.battle_ended.emit("Hunter", "Raider", "Destroyed");
    s.combat_message.emit("state line", colors::WHITE);
    integrator->input_router->hex_clicked.emit({1, 2});
    integrator->input_router->hex_long_pressed.emit({3, 4});
    EXPECT_EQ(scene.current_state, GameEnums::GameState::PHYSICAL_TARGETING);
    EXPECT_EQ(scene.selected_unit, enemy);
    EXPECT_EQ(calls,
              (Calls{"hud turn 3 player", "hud game_over Hunter Raider Destroyed", "hud message state line",
                     "scene _handle_hex_clicked (1,2)", "scene _handle_mech_inspect (3,4)"}));
}

TEST_F(Integrator, MovementSignals) {
    start();
    BattleMovementHandler& m = *integrator->movement_handler;
    m.reachable_hexes = {{1, 2}, {2, 2}};
    m.movement_type_selected.emit(player, 1);
    EXPECT_EQ(scene.reachable_hexes, m.reachable_hexes);
    EXPECT_EQ(integrator->overlay_manager->reachable_hexes, m.reachable_hexes);
    EXPECT_EQ(calls, (Calls{"scene update_overlays", "hud show_cancel"}));

    calls.clear();
    const std::vector<HexCoord> path = {{1, 1}, {1, 2}, {2, 2}};
    m.movement_preview_shown.emit(path, {2, 2}, 3);
    EXPECT_EQ(scene.preview_path, path);
    EXPECT_EQ(scene.preview_destination, (HexCoord{2, 2}));
    EXPECT_TRUE(scene.pending_move_confirmation);
    EXPECT_EQ(integrator->overlay_manager->preview_path, path);
    m.movement_cancelled.emit();
    EXPECT_TRUE(scene.preview_path.empty());
    EXPECT_EQ(scene.preview_destination, HexCoord::invalid());
    EXPECT_FALSE(scene.pending_move_confirmation);
    EXPECT_TRUE(integrator->overlay_manager->preview_path.empty());
    EXPECT_EQ(calls,
              (Calls{"scene update_overlays", "scene confirmation_menu (2,2) 3", "scene update_overlays"}));

    calls.clear();
    m.movement_confirmed.emit(player, {2, 2}, path);
    m.movement_executed.emit(player, {1, 1}, {2, 2}, 3);
    m.movement_blocked.emit(player, "No MP available");
    m.facing_adjustment_requested.emit(player, {0, 0}, 2, 1);
    m.combat_message.emit("move line", colors::CYAN);
    EXPECT_EQ(calls,
              (Calls{"scene execute_confirmed Hunter (2,2) 3", "scene update_overlays", "hud hide_cancel",
                     "scene execution_complete Hunter", "scene blocked Hunter No MP available",
                     "scene post_move_selector Hunter (1,1)", "hud message move line"}));

    calls.clear();
    scene.pending_movement_selection = true;
    m.turn_only_selected.emit(player);
    EXPECT_TRUE(scene.pending_turn_only);
    EXPECT_FALSE(scene.pending_movement_selection);

    // A fall that destroys the unit is announced and ends in the battle-end check.
    m.mech_destroyed.emit(player, "Fall damage");
    m.battle_end_check_requested.emit();
    EXPECT_EQ(board.get_cell({1, 1})->unit, nullptr);
    EXPECT_EQ(calls,
              (Calls{"scene turn_only_selector Hunter", "hud destroyed Hunter", "scene _check_battle_end"}));
}

TEST_F(Integrator, CombatHandlers) {
    start();
    integrator->_on_combat_weapon_attack_started(player, enemy);
    integrator->_on_combat_weapon_fired(enemy, {}, true, 5, "left_arm");
    integrator->_on_combat_weapon_fired(player, {}, true, 5, "left_arm");
    integrator->_on_combat_physical_attack_completed(player, enemy, "kick", true);
    integrator->_on_combat_target_destroyed(enemy, player);
    EXPECT_EQ(board.get_cell({5, 5})->unit, nullptr);
    EXPECT_EQ(calls, (Calls{"hud weapon_selector Hunter Raider 8", "scene notify target_selected",
                            "scene weapon_stats Raider hit 5 left_arm", "scene trigger damage_received",
                            "scene weapon_stats Hunter hit 5 left_arm", "scene physical_stats kick",
                            "scene physical_complete", "scene destroyed_stats Raider by Hunter",
                            "scene trigger enemy_destroyed"}));

    // A HUD without the weapon selector still notifies the tutorial.
    calls.clear();
    hud.show_weapon_selector = nullptr;
    integrator->_on_combat_weapon_attack_started(player, enemy);
    EXPECT_EQ(calls, (Calls{"scene notify target_selected"}));
}

TEST_F(Integrator, LocalAttackEndActivatesTheNextUnitBeforeTheTutorialNotice) {
    start();
    // Outside a tree the sequencer's round starts at once: nothing to activate, so each completion
    // advances the phase, which the HUD reports.
    tm.current_phase = GameEnums::TurnPhase::WEAPON_ATTACK;
    integrator->_on_combat_weapon_attack_completed(player, 10);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "scene end_weapon_attack_phase");
    EXPECT_EQ(calls[1], "hud phase Physical Attack");
    EXPECT_EQ(calls.back(), "scene notify weapon_fired");

    // Online the server ends activations: the sequencer is untouched.
    calls.clear();
    scene.is_multiplayer_mode = true;
    const GameEnums::TurnPhase before = tm.current_phase;
    integrator->_on_combat_weapon_attack_completed(enemy, 0);
    EXPECT_EQ(tm.current_phase, before);
    EXPECT_EQ(calls, (Calls{"scene end_weapon_attack_phase"}));
}

TEST_F(Integrator, SyncAndUpdateOverlaysTakesTheComponentsState) {
    start();
    integrator->movement_handler->reachable_hexes = {{1, 2}};
    integrator->movement_handler->preview_path = {{1, 1}, {1, 2}};
    integrator->deployment_manager->deployment_phase = true;
    integrator->deployment_manager->valid_deployment_hexes = {{0, 0}};
    scene.reachable_hexes = {{7, 7}}; // the scene's copy is not what the overlays show

    integrator->use_overlay_component = false;
    integrator->sync_and_update_overlays();
    EXPECT_TRUE(integrator->overlay_manager->reachable_hexes.empty());

    integrator->use_overlay_component = true;
    integrator->sync_and_update_overlays();
    const BattleOverlayManager& o = *integrator->overlay_manager;
    EXPECT_EQ(o.reachable_hexes, (std::vector<HexCoord>{{1, 2}}));
    EXPECT_EQ(o.preview_path.size(), 2u);
    EXPECT_EQ(o.target_hexes, (std::vector<HexCoord>{{5, 5}}));
    EXPECT_EQ(o.physical_target_hexes, (std::vector<HexCoord>{{2, 1}}));
    EXPECT_TRUE(o.deployment_phase);
    EXPECT_EQ(o.deployment_hexes, (std::vector<HexCoord>{{0, 0}}));
}

TEST_F(Integrator, ClearAllPhaseStateResetsMovementTargetsAndOverlays) {
    start();
    integrator->movement_handler->reachable_hexes = {{1, 2}};
    integrator->movement_handler->pending_move_confirmation = true;
    integrator->overlay_manager->set_target_hexes({{5, 5}});
    integrator->overlay_manager->set_active_unit_hex({1, 1});
    integrator->clear_all_phase_state();
    EXPECT_TRUE(integrator->movement_handler->reachable_hexes.empty());
    EXPECT_FALSE(integrator->movement_handler->pending_move_confirmation);
    EXPECT_TRUE(integrator->overlay_manager->target_hexes.empty());
    EXPECT_EQ(integrator->overlay_manager->active_unit_hex, HexCoord::invalid());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "executor clear_target_hexes"), calls.end());
}

TEST_F(Integrator, CancelSelectionResetsTheSceneAndOnlyPromptsWithASelectedUnit) {
    start();
    scene.reachable_hexes = {{1, 2}};
    scene.preview_path = {{1, 1}};
    scene.preview_destination = {1, 1};
    scene.pending_move_confirmation = true;
    integrator->movement_cancel_selection();
    EXPECT_TRUE(scene.reachable_hexes.empty());
    EXPECT_TRUE(scene.preview_path.empty());
    EXPECT_EQ(scene.preview_destination, HexCoord::invalid());
    EXPECT_FALSE(scene.pending_move_confirmation);
    EXPECT_TRUE(scene.pending_movement_selection);
    EXPECT_EQ(calls.back(), "scene update_overlays");
    // Only the movement handler's own line reaches the HUD: no dialog, no second line.
    const std::string line = "hud message Movement cancelled - select new movement type";
    for (const std::string& c : calls) {
        if (c.rfind("hud", 0) == 0) {
            EXPECT_EQ(c, line);
        }
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), line), 1);

    calls.clear();
    scene.selected_unit = player;
    integrator->movement_cancel_selection();
    const size_t n = calls.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ((Calls{calls[n - 3], calls[n - 2], calls[n - 1]}),
              (Calls{"hud hide_cancel", "hud type_selector Hunter",
                     "hud message Movement cancelled - select new movement type"}));
}

TEST_F(Integrator, NeutralValuesOfSwitchedOffOrAbsentComponents) {
    start();
    integrator->use_state_component = false;
    const Dict result = integrator->check_battle_end();
    EXPECT_EQ(result.size(), 1u);
    EXPECT_FALSE(result.get("ended").as_bool(true));

    // The executor here offers no forwarders, and no camera controller is attached.
    EXPECT_FALSE(integrator->handle_weapon_attack_click({1, 1}, player));
    EXPECT_TRUE(integrator->calculate_weapon_targets(player).empty());
    EXPECT_FALSE(integrator->has_enemies_in_los(player));
    EXPECT_FALSE(integrator->handle_camera_input(InputEvent{}, nullptr).get("handled").as_bool(true));
    integrator->center_camera_on_unit(player);
    integrator->use_movement_component = false;
    integrator->movement_handler->preview_destination = {2, 2};
    EXPECT_EQ(integrator->movement_get_preview_destination(), HexCoord::invalid());
    integrator->use_deployment_component = false;
    integrator->deployment_manager->deployment_phase = true;
    EXPECT_FALSE(integrator->is_in_deployment_phase());
}

TEST_F(Integrator, SceneTutorialGatesReachTheComponents) {
    scene.movement_tutorial_gate.is_tutorial_active = [] { return true; };
    scene.movement_tutorial_gate.is_hex_allowed = [](HexCoord) { return false; };
    start();
    integrator->set_movement_selected_unit(player);
    // Refused by the tutorial: the tap is used up with the tutorial's hint.
    EXPECT_TRUE(integrator->movement_handle_click({7, 7}));
}

TEST_F(Integrator, CenterCameraOnUnitTweensTheControllersCamera) {
    test::TreeHarness harness;
    harness.tree->root()->add_child(std::make_unique<Node>("BattleScene"));
    Node* scene_node = harness.tree->root()->get_child(0);
    Camera2D* camera = scene_node->add_child_as(std::make_unique<Camera2D>());
    scene.node = scene_node;
    auto controller = std::make_unique<BattleCameraControllerCalls>();
    integrator->attach_camera_controller(std::move(controller));
    start();
    player->set_position({120, 60});

    integrator->center_camera_on_unit(player); // no camera handed over yet: nothing
    harness.advance(0.6);
    EXPECT_EQ(camera->get_position(), (Vector2{0, 0}));

    integrator->set_input_camera(camera);
    EXPECT_EQ(integrator->camera_controller->camera, camera);
    EXPECT_EQ(integrator->input_router->camera(), camera);
    integrator->center_camera_on_unit(player, 0.5);
    harness.advance(0.25);
    const Vector2 halfway = camera->get_position();
    // Easing out: more than half the way after half the time.
    EXPECT_GT(halfway.x, 60.0f);
    EXPECT_LT(halfway.x, 120.0f);
    harness.advance(0.3);
    EXPECT_EQ(camera->get_position(), (Vector2{120, 60}));
}

} // namespace
