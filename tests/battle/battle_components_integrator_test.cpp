// The components integrator against a recording scene and HUD: each component signal reaches the right
// scene, HUD or sequencer call in order, the unit lists are shared rather than copied, the overlay sync
// takes its inputs from the components, the phase reset, and the forwarders of switched-off or absent
// components answering their neutral values.
#include "battle/battle_components_integrator.hpp"
#include "battle/support/fake_battle_tutorial.hpp"
#include "battle/support/recording_battle_hud.hpp"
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

// The expected strings in the tests are built on this exact format, without a space after the
// comma: {2, 3} becomes "(2,3)".
std::string hex_text(HexCoord h) {
    return "(" + std::to_string(h.q) + "," + std::to_string(h.r) + ")";
}

using Calls = std::vector<std::string>;

// The battle scene as the integrator sees it, writing "scene ..." lines into a shared list.
class RecordingScene : public BattleIntegratorHost {
  public:
    // Keeps a reference to the caller's list instead of a list of its own. The HUD below is given
    // the same list, so one comparison checks the order of scene and HUD calls against each other.
    explicit RecordingScene(Calls& calls) : _calls(calls) {}
    // Null unless a test hangs the scene into a tree, so most tests run the integrator outside any
    // tree, where the sequencer moves on without waiting.
    Node* node = nullptr;
    BattleSceneState state;
    test::FakeTutorialSource tutorial_source;
    // Runs inside the scene call, after its line is logged, so a test can look at the state at
    // that very moment rather than after the whole emission. Empty by default.
    std::function<void()> on_deploy_ai_mech;
    // Lets a test play the scene's part in the phase end by calling back into the integrator while
    // the signal is still being handled.
    std::function<void()> on_end_weapon_attack_phase;
    std::function<void(int)> on_tutorial_selector;

    Node* get_scene_node() override { return node; }
    BattleSceneState& battle_state() override { return state; }
    // Answers from the tutorial source at the time of the call. A test can therefore switch the
    // tutorial on or off after set-up and the next question sees the change.
    BattleTutorial* active_tutorial() const override { return tutorial_source.active_tutorial(); }
    void _handle_hex_clicked(HexCoord h) override { log("scene _handle_hex_clicked " + hex_text(h)); }
    void _handle_mech_inspect(HexCoord h) override { log("scene _handle_mech_inspect " + hex_text(h)); }
    void _on_hex_clicked_from_component(HexCoord h) override { log("scene from_component " + hex_text(h)); }
    // Writes a line and leaves the board alone: a mech "placed" through a deployment signal keeps
    // its old cell and hex_position.
    void _place_mech(Mech* m, HexCoord h, int f) override {
        log("scene _place_mech " + m->mech_name + " " + hex_text(h) + " " + std::to_string(f));
    }
    void _continue_deployment_from_component() override { log("scene continue_deployment"); }
    void _deploy_ai_mech() override {
        log("scene _deploy_ai_mech");
        if (on_deploy_ai_mech) on_deploy_ai_mech();
    }
    void _on_deployment_ended_from_component() override { log("scene deployment_ended"); }
    void _on_my_deployment_complete() override { log("scene my_deployment_complete"); }
    // The screen position is dropped from the line; the tests compare the hex alone.
    void _ui_show_facing_selector(Vector2, HexCoord h) override {
        log("scene facing_selector " + hex_text(h));
    }
    void _ui_show_facing_selector_tutorial(Vector2, int facing, HexCoord h) override {
        log("scene tutorial_facing_selector " + std::to_string(facing) + " " + hex_text(h));
        if (on_tutorial_selector) on_tutorial_selector(facing);
    }
    void update_overlays() override { log("scene update_overlays"); }
    void _show_movement_confirmation_menu(HexCoord h, int cost) override {
        log("scene confirmation_menu " + hex_text(h) + " " + std::to_string(cost));
    }
    // The path appears as its length, so a path of (1,1), (1,2), (2,2) ends the line with 3.
    void _execute_confirmed_movement(Mech* m, HexCoord h, const std::vector<HexCoord>& path) override {
        log("scene execute_confirmed " + m->mech_name + " " + hex_text(h) + " " +
            std::to_string(path.size()));
    }
    void _on_movement_execution_complete(Mech* m) override {
        log("scene execution_complete " + m->mech_name);
    }
    void _on_component_movement_blocked(Mech* m, const std::string& r) override {
        log("scene blocked " + m->mech_name + " " + r);
    }
    void _show_turn_only_facing_selector(Mech* m) override {
        log("scene turn_only_selector " + m->mech_name);
    }
    void _show_post_movement_facing_selector(Mech* m, HexCoord h) override {
        log("scene post_move_selector " + m->mech_name + " " + hex_text(h));
    }
    // The weapon's Dict is left unnamed and out of the line, so a test that passes {} for it loses
    // nothing in the comparison.
    void _on_weapon_fired_stats(Mech* m, const Dict&, bool hit, int dmg, const std::string& loc) override {
        log("scene weapon_stats " + m->mech_name + " " + (hit ? "hit" : "miss") + " " + std::to_string(dmg) +
            " " + loc);
    }
    void _end_weapon_attack_phase() override {
        log("scene end_weapon_attack_phase");
        if (on_end_weapon_attack_phase) on_end_weapon_attack_phase();
    }
    // Attacker, target and the hit flag do not show in the line; a kick for 10 reads "scene
    // physical_stats kick 10" whoever made it.
    void _on_physical_attack_stats(Mech*, Mech*, const std::string& type, bool, int damage) override {
        log("scene physical_stats " + type + " " + std::to_string(damage));
    }
    void _on_physical_attack_complete() override { log("scene physical_complete"); }
    // The destroyer may be null, which is written as "none"; the target must not be null, because
    // its name is read unconditionally.
    void _on_mech_destroyed_stats(Mech* t, Mech* by) override {
        log("scene destroyed_stats " + t->mech_name + " by " + (by ? by->mech_name : std::string("none")));
    }
    void _check_battle_end() override { log("scene _check_battle_end"); }
    // Logs the event name without its value, here and in the trigger below, so the tests fix which
    // events are sent and when, not what they carry.
    void _notify_tutorial(const std::string& e, const Value&) override { log("scene notify " + e); }
    void _trigger_tutorial_event(const std::string& e, const Dict&) override { log("scene trigger " + e); }

  private:
    void log(std::string line) { _calls.push_back(std::move(line)); }
    Calls& _calls;
};

// The HUD, writing "hud ..." lines into the same list.
class LoggingHud : public test::RecordingBattleHud {
  public:
    // Calls that are not overridden here go to the recording base class and leave no line in the
    // shared list, so an exact comparison says nothing about them.
    explicit LoggingHud(Calls& calls) : _calls(calls) {}
    // The colour is dropped, so a message sent in the wrong colour would not be noticed by the
    // comparisons.
    void add_combat_message(const std::string& text, Color) override { log("hud message " + text); }
    void show_weapon_selector(Mech* a, Mech* t, int range) override {
        log("hud weapon_selector " + a->mech_name + " " + t->mech_name + " " + std::to_string(range));
    }
    void update_unit_info(Mech* m) override { log("hud unit_info " + m->mech_name); }
    void show_shutdown_announcement(const std::string& n) override { log("hud shutdown " + n); }
    void show_restart_announcement(const std::string& n) override { log("hud restart " + n); }
    void show_mech_destroyed_announcement(const std::string& n) override { log("hud destroyed " + n); }
    void show_ammo_explosion_announcement(const std::string& n) override { log("hud ammo " + n); }
    void update_phase_info(const std::string& p) override { log("hud phase " + p); }
    void update_turn_info(int turn, const std::string& team) override {
        log("hud turn " + std::to_string(turn) + " " + team);
    }
    void show_game_over(const std::string& w, const std::string& l, const std::string& r) override {
        log("hud game_over " + w + " " + l + " " + r);
    }
    void show_cancel_movement_button() override { log("hud show_cancel"); }
    void hide_cancel_movement_button() override { log("hud hide_cancel"); }
    void show_movement_type_selector(Mech* m) override { log("hud type_selector " + m->mech_name); }

  private:
    void log(std::string line) { _calls.push_back(std::move(line)); }
    Calls& _calls;
};

// Builds a small battle with one mech a side. The order of the members matters: the call list
// comes before the scene and the HUD that are constructed with a reference to it, and the
// integrator comes last, so that on destruction the fixture releases it before the board,
// sequencer, scene and HUD it was given.
class Integrator : public ::testing::Test {
  protected:
    // Both mechs stand on an 8 by 8 board whose cells are all walkable. The corners (1,1) and
    // (5,5) are far enough apart for the tests that need a target out of reach, and both lie
    // inside the grid.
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
    }

    // Registers the mech on the board and keeps ownership in the fixture, but adds it to neither
    // side's list; a test that wants it on a team pushes it there itself. The returned pointer
    // stays valid when more mechs are added, since the vector moves the owning pointers and not
    // the mechs.
    Mech* add_mech(const std::string& name, HexCoord hex) {
        auto mech = std::make_unique<Mech>();
        mech->mech_name = name;
        mech->hex_position = hex;
        // The raw pointer has to be taken before the move below, which leaves the local one null.
        board.set_unit(hex, mech.get());
        owned.push_back(std::move(mech));
        return owned.back().get();
    }

    // Wires the integrator to the fixture. A null with_hud means "use the fixture's HUD", so a
    // battle without any HUD cannot be set up through here; the test that needs one calls setup
    // itself.
    void start(const Dict& config = {}, BattleHud* with_hud = nullptr) {
        integrator->setup(&scene, &board, with_hud ? with_hud : &hud, &tm, config);
        // Hands over the fixture's own vectors, which therefore have to outlive the components.
        integrator->update_mech_references(players, enemies);
        // Drops whatever set-up itself logged, so the lists expected by the tests begin with the
        // first signal they emit.
        calls.clear();
    }

    HexGrid board;
    TurnManager tm;
    std::vector<std::unique_ptr<Mech>> owned;
    Mech* player = nullptr;
    Mech* enemy = nullptr;
    std::vector<Mech*> players, enemies;
    Calls calls;
    RecordingScene scene{calls};
    LoggingHud hud{calls};
    std::shared_ptr<BattleComponentsIntegrator> integrator = std::make_shared<BattleComponentsIntegrator>();
};

// An online handler that counts its set-ups.
class CountingNetworkHandler : public BattleNetworkHandlerBase {
  public:
    // Passes the grid, match id and team of a set-up on to the callback, which lets a test check
    // the arguments as well as count the calls.
    explicit CountingNetworkHandler(std::function<void(HexGrid*, int, const std::string&)> on_setup)
        : _on_setup(std::move(on_setup)) {}
    void setup(Object*, HexGrid* grid, int match_id, const std::string& team) override {
        _on_setup(grid, match_id, team);
    }

  private:
    std::function<void(HexGrid*, int, const std::string&)> _on_setup;
};

// The components exist as soon as the integrator is constructed; setup then connects them to the
// battle. The network handler is the exception: it stays null until somebody attaches one.
TEST_F(Integrator, SetupCreatesAndPreparesComponents) {
    EXPECT_FALSE(integrator->is_initialized);
    ASSERT_TRUE(integrator->camera_controller && integrator->deployment_manager &&
                integrator->combat_executor && integrator->heat_manager && integrator->state_coordinator &&
                integrator->input_router && integrator->overlay_manager && integrator->movement_handler);
    EXPECT_EQ(integrator->network_handler, nullptr);
    int network_setups = 0;
    // Attached before setup, because it is during setup that the handler receives the grid, match
    // id and team.
    integrator->attach_network_handler(
        std::make_unique<CountingNetworkHandler>([&](HexGrid* grid, int match_id, const std::string& team) {
            // The expectations here run when the handler is called. If it were never called they
            // would be skipped silently, which is why the count is also compared with 1
            // afterwards.
            ++network_setups;
            EXPECT_EQ(grid, &board);
            EXPECT_EQ(match_id, 7);
            EXPECT_EQ(team, "enemy");
        }));

    // These three entries are what turns the battle into an online one: the flag has to reach the
    // deployment, state, movement and combat components, the team the deployment manager, and the
    // match id the network handler.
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
    EXPECT_EQ(integrator->input_router->ui(), &hud);
    EXPECT_EQ(integrator->combat_executor->hex_grid(), &board);
    EXPECT_TRUE(integrator->combat_executor->is_multiplayer_mode);
    EXPECT_EQ(integrator->camera_controller->hex_grid(), &board);

    // Offline the online handler stays untouched.
    auto local = std::make_shared<BattleComponentsIntegrator>();
    // Shares the counter with the online case. It is already at 1, so a set-up of this second
    // handler would raise it to 2 and fail the check below.
    local->attach_network_handler(std::make_unique<CountingNetworkHandler>(
        [&](HexGrid*, int, const std::string&) { ++network_setups; }));
    // Leaves out the config altogether, which must mean an offline battle.
    local->setup(&scene, &board, &hud, &tm);
    EXPECT_EQ(network_setups, 1);
    EXPECT_FALSE(local->movement_handler->is_multiplayer_mode);
}

TEST_F(Integrator, SetupWritesItsLogLines) {
    // The host is shared by the whole test process, so its debug flag is remembered here and put
    // back after set-up; otherwise later tests would run with debug output switched on.
    const bool was_debug = Host::get().is_debug_build();
    // DEBUG lines are printed only by debug builds.
    Host::get().set_debug_build(true);
    // The log lines go through a service of the tree, so this test needs a tree, a Log service in
    // it and a scene node under its root before setup runs.
    test::TreeHarness h;
    h.tree->add_service(std::make_unique<Log>());
    // The name is part of what is tested: it has to come back as "effects_parent=BattleScene" in
    // the animation line.
    Node* scene_node = h.tree->root()->add_child(std::make_unique<Node>("BattleScene"));
    scene.node = scene_node;
    OutputCapture output;
    // Online without a network handler attached: the scene still manages the network signals itself.
    Dict online;
    online.set("is_multiplayer", true);
    start(online);
    Host::get().set_debug_build(was_debug);
    // The scene belongs to the fixture and outlives the local tree, so its pointer is cleared
    // before the tree takes the node with it.
    scene.node = nullptr;
    // Counts the lines that contain the text, so a prefix added by the log does not matter.
    // Comparing with exactly 1 also catches a message printed twice.
    auto printed = [&](const std::string& text) {
        return std::count_if(output.printed.begin(), output.printed.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(printed("Setting up combat animations: tree=true, effects_parent=BattleScene"), 1);
    EXPECT_EQ(printed("BattleComponentsIntegrator: Network signals managed by battle_scene directly"), 1);
    EXPECT_EQ(printed("BattleComponentsIntegrator initialized"), 1);
}

// The comparisons are between addresses, not contents: a component holding an equal copy of a list
// would fail here.
TEST_F(Integrator, UpdateMechReferencesSharesTheScenesLists) {
    start();
    EXPECT_EQ(&integrator->combat_executor->player_mechs(), &players);
    EXPECT_EQ(&integrator->combat_executor->enemy_mechs(), &enemies);
    EXPECT_EQ(integrator->heat_manager->player_mechs, &players);
    EXPECT_EQ(integrator->heat_manager->enemy_mechs, &enemies);
    EXPECT_EQ(integrator->movement_handler->player_mechs, &players);
    // A mech placed later is seen without another hand-over.
    Mech* late = add_mech("Late", {3, 3});
    // Growing the vector may move its elements to new storage. The components still see the new
    // mech because they hold the address of the vector itself, not of its elements.
    players.push_back(late);
    // Asserted rather than expected, since the next line reads index 1.
    ASSERT_EQ(integrator->state_coordinator->player_mechs().size(), 2u);
    EXPECT_EQ(integrator->state_coordinator->player_mechs()[1], late);
}

// Walks through the deployment manager's signals by emitting them directly, without running a real
// deployment.
TEST_F(Integrator, DeploymentSignals) {
    start();
    BattleDeploymentManager& d = *integrator->deployment_manager;
    // The order is part of the contract: the mech is placed, the overlays are redrawn with it on
    // the board, and then the deployment goes on to the next step.
    d.mech_deploy_requested.emit(player, {2, 3}, 4);
    EXPECT_EQ(calls, (Calls{"scene _place_mech Hunter (2,3) 4", "scene update_overlays",
                            "scene continue_deployment"}));
    calls.clear();
    d.deployment_message.emit("hello", colors::WHITE);
    d.my_deployment_complete.emit();
    d.deployment_phase_ended.emit();
    EXPECT_EQ(calls, (Calls{"hud message hello", "scene my_deployment_complete", "scene deployment_ended"}));

    // The computer's unit is the scene's current one before the scene places it.
    bool deployed = false;
    scene.on_deploy_ai_mech = [&] {
        EXPECT_EQ(scene.state.current_deploying_mech, enemy);
        // Shows that the hook ran at all; without it, a scene call that never came would leave the
        // expectation above unchecked and the test green.
        deployed = true;
    };
    d.ai_deployment_started.emit(enemy);
    EXPECT_TRUE(deployed);

    // The overlay refresh copies the component's hexes only while it deploys.
    calls.clear();
    // The component has two hexes to offer while deployment_phase is still false. The first
    // refresh must leave the scene's list empty; the second, with the flag set, copies both hexes
    // and replaces the computer's mech by the player's as the current one.
    d.valid_deployment_hexes = {{0, 0}, {0, 1}};
    d.current_deploying_mech = player;
    d.overlays_update_requested.emit();
    EXPECT_TRUE(scene.state.valid_deployment_hexes.empty());
    d.deployment_phase = true;
    d.overlays_update_requested.emit();
    EXPECT_EQ(scene.state.valid_deployment_hexes.size(), 2u);
    EXPECT_EQ(scene.state.current_deploying_mech, player);
    // The redraw is asked for both times: the flag governs the copying, not the refresh.
    EXPECT_EQ(calls, (Calls{"scene update_overlays", "scene update_overlays"}));
}

// The tutorial's selector needs three things at once: tutorial mode, a tutorial that is present
// and at least one allowed facing. If one is missing, the ordinary selector opens. With {3, 4}
// allowed the tutorial selector receives 3, the first entry.
TEST_F(Integrator, FacingSelectorHonoursTheTutorialsAllowedFacings) {
    start();
    struct Case {
        bool tutorial;
        bool tutorial_present;
        std::vector<int> allowed;
        Calls expected_calls;
    };
    const std::vector<Case> cases = {
        {true, true, {3, 4}, {"scene tutorial_facing_selector 3 (2,2)"}},
        {true, true, {}, {"scene facing_selector (2,2)"}},
        {true, false, {3, 4}, {"scene facing_selector (2,2)"}},
        {false, true, {3, 4}, {"scene facing_selector (2,2)"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        scene.state.is_tutorial_mode = c.tutorial;
        scene.tutorial_source.present = c.tutorial_present;
        scene.tutorial_source.tutorial.facings = c.allowed;
        integrator->deployment_manager->show_facing_selector_requested.emit({10, 10}, {2, 2});
        // The clicked hex is stored as the selected one whichever selector opens.
        EXPECT_EQ(scene.state.selected_hex, (HexCoord{2, 2}));
        EXPECT_EQ(calls, c.expected_calls);
    }
}

// Covers the heat manager's signals in three parts: announcements, a destruction, and the end of
// the heat phase.
TEST_F(Integrator, HeatSignals) {
    start();
    Camera2D camera;
    // Without a camera there would be nothing to move, and the pan count below would stay at 0.
    integrator->set_input_camera(&camera);
    // Counts the camera's moves over the six emissions that follow. Four of them must leave the
    // camera where it is, so the total is 2.
    int pans = 0;
    integrator->camera_controller->camera_moved.connect([&] { ++pans; });
    BattleHeatManager& h = *integrator->heat_manager;

    h.mech_shutdown.emit(player, true);
    h.mech_restarted.emit(player);
    h.ammo_explosion.emit(enemy, "left_torso", false);
    h.combat_message.emit("heat line", colors::ORANGE);
    h.unit_info_update_requested.emit(player);
    h.battle_end_check_requested.emit();
    EXPECT_EQ(calls, (Calls{"hud shutdown Hunter", "hud restart Hunter", "hud ammo Raider",
                            "hud message heat line", "hud unit_info Hunter", "scene _check_battle_end"}));
    EXPECT_EQ(pans, 2);

    // A destruction empties the mech's cell only while the cell still holds it.
    calls.clear();
    // The cell (5,5) still holds this mech, so it is emptied and the destruction announced.
    h.mech_destroyed_by_heat.emit(enemy, "Ammo explosion");
    EXPECT_EQ(board.get_cell({5, 5})->unit, nullptr);
    EXPECT_EQ(calls, (Calls{"hud destroyed Raider"}));
    // Puts another mech into the cell that has just been emptied. The destroyed mech still carries
    // (5,5) as its position, so a handler that cleared the cell by position alone would wipe out
    // the newcomer.
    Mech* other = add_mech("Other", {5, 5});
    h.mech_destroyed_by_heat.emit(enemy, "Ammo explosion");
    EXPECT_EQ(board.get_cell({5, 5})->unit, other);

    // The phase's completion advances the sequencer, whose phase changes reach the HUD and the scene.
    // Outside a tree with no unit to activate, the round runs on to the heat phase, which waits for the
    // scene to start it.
    calls.clear();
    h.heat_phase_completed.emit();
    EXPECT_EQ(tm.current_phase, GameEnums::TurnPhase::HEAT);
    // The four lines come from a single emission: the sequencer passes through movement, weapon
    // and physical attack, because units_to_activate is empty, and stops at heat.
    EXPECT_EQ(calls, (Calls{"hud phase Movement", "hud phase Weapon Attack", "hud phase Physical Attack",
                            "hud phase Heat"}));
    // The scene still reads PHYSICAL_TARGETING although the sequencer already stands at HEAT.
    EXPECT_EQ(scene.state.current_state, GameEnums::GameState::PHYSICAL_TARGETING);
}

// Seven signals are emitted but five lines are expected: a changed state and an activated unit are
// written into the scene's state, without a scene or HUD call.
TEST_F(Integrator, StateAndInputSignals) {
    start();
    BattleStateCoordinator& s = *integrator->state_coordinator;
    s.state_changed.emit(GameEnums::GameState::PHYSICAL_TARGETING);
    s.unit_activated.emit(enemy);
    // The signal carries the team first and the turn second, while the HUD takes them the other
    // way round: ("player", 3) has to arrive as "hud turn 3 player".
    s.turn_changed.emit("player", 3);
    s.battle_ended.emit("Hunter", "Raider", "Destroyed");
    s.combat_message.emit("state line", colors::WHITE);
    integrator->input_router->hex_clicked.emit({1, 2});
    integrator->input_router->hex_long_pressed.emit({3, 4});
    EXPECT_EQ(scene.state.current_state, GameEnums::GameState::PHYSICAL_TARGETING);
    EXPECT_EQ(scene.state.selected_unit, enemy);
    EXPECT_EQ(calls,
              (Calls{"hud turn 3 player", "hud game_over Hunter Raider Destroyed", "hud message state line",
                     "scene _handle_hex_clicked (1,2)", "scene _handle_mech_inspect (3,4)"}));
}

// Follows a move through its stages: choosing the type, preview, cancelling, execution, turning on
// the spot and a fatal fall.
TEST_F(Integrator, MovementSignals) {
    start();
    BattleMovementHandler& m = *integrator->movement_handler;
    // Filled before the signal, because the signal carries just the mech and the type; the hexes
    // are taken from the handler and copied to both the scene and the overlays.
    m.reachable_hexes = {{1, 2}, {2, 2}};
    m.movement_type_selected.emit(player, 1);
    EXPECT_EQ(scene.state.reachable_hexes, m.reachable_hexes);
    EXPECT_EQ(integrator->overlay_manager->reachable_hexes, m.reachable_hexes);
    EXPECT_EQ(calls, (Calls{"scene update_overlays", "hud show_cancel"}));

    calls.clear();
    const std::vector<HexCoord> path = {{1, 1}, {1, 2}, {2, 2}};
    // The preview is kept in two places, the scene's state and the overlay manager. Both must be
    // set here and both emptied by the cancel below, or a stale path would stay on the map.
    m.movement_preview_shown.emit(path, {2, 2}, 3);
    EXPECT_EQ(scene.state.preview_path, path);
    EXPECT_EQ(scene.state.preview_destination, (HexCoord{2, 2}));
    EXPECT_TRUE(scene.state.pending_move_confirmation);
    EXPECT_EQ(integrator->overlay_manager->preview_path, path);
    // The destination goes back to the invalid hex rather than to (0,0), which is a real cell of
    // the board.
    m.movement_cancelled.emit();
    EXPECT_TRUE(scene.state.preview_path.empty());
    EXPECT_EQ(scene.state.preview_destination, HexCoord::invalid());
    EXPECT_FALSE(scene.state.pending_move_confirmation);
    EXPECT_TRUE(integrator->overlay_manager->preview_path.empty());
    // The first two lines belong to the preview and the last to the cancel: the overlays are
    // redrawn before the confirmation menu opens, and again once the path is gone.
    EXPECT_EQ(calls,
              (Calls{"scene update_overlays", "scene confirmation_menu (2,2) 3", "scene update_overlays"}));

    calls.clear();
    m.movement_confirmed.emit(player, {2, 2}, path);
    m.movement_executed.emit(player, {1, 1}, {2, 2}, 3);
    m.movement_blocked.emit(player, "No MP available");
    // The selector is expected at (1,1), the mech's own hex, and not at the coordinates in the
    // signal. The recording scene never moves the mech, so it is still there although the signal
    // above reports a move to (2,2).
    m.facing_adjustment_requested.emit(player, {0, 0}, 2, 1);
    m.combat_message.emit("move line", colors::CYAN);
    EXPECT_EQ(calls,
              (Calls{"scene execute_confirmed Hunter (2,2) 3", "scene update_overlays", "hud hide_cancel",
                     "scene execution_complete Hunter", "scene blocked Hunter No MP available",
                     "scene post_move_selector Hunter (1,1)", "hud message move line"}));

    calls.clear();
    // Set beforehand so that the test can see it being dropped: choosing to turn on the spot
    // replaces the pending choice of a movement type.
    scene.state.pending_movement_selection = true;
    m.turn_only_selected.emit(player);
    EXPECT_TRUE(scene.state.pending_turn_only);
    EXPECT_FALSE(scene.state.pending_movement_selection);

    // A fall that destroys the unit is announced and ends in the battle-end check.
    m.mech_destroyed.emit(player, "Fall damage");
    m.battle_end_check_requested.emit();
    EXPECT_EQ(board.get_cell({1, 1})->unit, nullptr);
    EXPECT_EQ(calls,
              (Calls{"scene turn_only_selector Hunter", "hud destroyed Hunter", "scene _check_battle_end"}));
}

// Emits the executor's signals one after another and compares the whole sequence at the end, so
// both the calls and their order are fixed.
TEST_F(Integrator, CombatHandlers) {
    start();
    BattleCombatExecutor& e = *integrator->combat_executor;
    e.weapon_attack_started.emit(player, enemy);
    // The same shot is reported for the enemy and then for the player. Both are counted in the
    // statistics, but damage_received is triggered just after the enemy's.
    e.weapon_fired.emit(enemy, {}, true, 5, "left_arm");
    e.weapon_fired.emit(player, {}, true, 5, "left_arm");
    e.physical_attack_completed.emit(player, enemy, "kick", true, 10);
    // Empties the target's cell, then reports the statistics and the tutorial event. No HUD
    // announcement is expected here, unlike a destruction by heat or by a fall.
    e.target_destroyed.emit(enemy, player);
    EXPECT_EQ(board.get_cell({5, 5})->unit, nullptr);
    e.combat_message.emit("combat line", colors::YELLOW);
    e.unit_info_update_requested.emit(player);
    e.battle_end_check_requested.emit();
    // The 8 in the first line is the hex distance from (1,1) to (5,5): both coordinates differ by
    // 4 and their sum by 8, so (4 + 4 + 8) / 2 = 8.
    EXPECT_EQ(calls, (Calls{"hud weapon_selector Hunter Raider 8", "scene notify target_selected",
                            "scene weapon_stats Raider hit 5 left_arm", "scene trigger damage_received",
                            "scene weapon_stats Hunter hit 5 left_arm", "scene physical_stats kick 10",
                            "scene physical_complete", "scene destroyed_stats Raider by Hunter",
                            "scene trigger enemy_destroyed", "hud message combat line",
                            "hud unit_info Hunter", "scene _check_battle_end"}));

    // Without a HUD the tutorial is still told.
    auto bare = std::make_shared<BattleComponentsIntegrator>();
    // Calls setup directly, because start() would replace the null HUD by the fixture's.
    bare->setup(&scene, &board, nullptr, &tm);
    calls.clear();
    bare->combat_executor->weapon_attack_started.emit(player, enemy);
    EXPECT_EQ(calls, (Calls{"scene notify target_selected"}));
}

// Fixes an order that spans four objects: the executor's signal reaches the scene, the scene calls
// the integrator back, the sequencer activates the next unit, and after all that the tutorial
// hears of the shot.
TEST_F(Integrator, LocalAttackEndActivatesTheNextUnitBeforeTheTutorialNotice) {
    start();
    // The scene's phase end reaches the executor, which asks for the activation's end.
    scene.on_end_weapon_attack_phase = [this] { integrator->end_weapon_attack_phase(); };
    // Outside a tree the sequencer's round starts at once: an open activation for the player, whose
    // completion activates the enemy.
    tm.units_to_activate = {player, enemy};
    tm.current_phase = GameEnums::TurnPhase::WEAPON_ATTACK;
    std::vector<Mech*> activated;
    // Writes the activations into the shared list as well, which makes their place between the
    // scene's lines visible.
    tm.unit_activated.connect([&](Mech* m) {
        activated.push_back(m);
        calls.push_back("activated " + m->mech_name);
    });
    // Opens the player's activation, which the attack below will end. Its own "activated Hunter"
    // line is cleared away, so the one expected later can stem only from the attack.
    tm.activate_next_unit();
    calls.clear();
    integrator->combat_executor->weapon_attack_completed.emit(player, 10);
    EXPECT_EQ(calls,
              (Calls{"scene end_weapon_attack_phase", "activated Raider", "scene notify weapon_fired"}));

    // Online the server ends activations: the sequencer is untouched.
    calls.clear();
    // The hook stays installed, so the scene still calls the integrator back. What has to differ
    // online is that this call leaves the sequencer alone.
    scene.state.is_multiplayer_mode = true;
    // Comparing the activation's number before and after shows more than the missing line: the
    // same activation is still open, not a new one in its place.
    const uint64_t open = tm.get_open_activation();
    integrator->combat_executor->weapon_attack_completed.emit(enemy, 0);
    EXPECT_EQ(tm.get_open_activation(), open);
    EXPECT_EQ(calls, (Calls{"scene end_weapon_attack_phase"}));
}

// Activations are told apart by number. An attack's end applies to the activation in which the
// attack began, so one that arrives late must not cut short the turn of the unit that follows.
TEST_F(Integrator, AnAttacksCompletionEndsOnlyTheActivationItBeganIn) {
    start();
    tm.units_to_activate = {player, enemy};
    tm.current_phase = GameEnums::TurnPhase::PHYSICAL_ATTACK;
    tm.activate_next_unit();
    const uint64_t first = tm.get_open_activation();
    // A physical attack at a target too far away leaves the activation open; the activation then ends
    // otherwise (END), and the stale attack's end arrives during the next unit's activation.
    integrator->execute_physical_attack(player, enemy, "kick");
    EXPECT_EQ(tm.get_open_activation(), first);
    // True means that this call really closed the player's activation, and with it the enemy's is
    // opened.
    EXPECT_TRUE(tm.complete_activation(first));
    const uint64_t second = tm.get_open_activation();
    // Arrives while the second activation is open, though the attack was begun in the first; the
    // numbers differ, so nothing is ended.
    integrator->end_physical_attack_phase();
    EXPECT_EQ(tm.get_open_activation(), second) << "the next unit's activation stays open";
}

// Gives every source a hex of its own, so that a value taken from the wrong component, or from the
// scene, would show in the comparison.
TEST_F(Integrator, SyncAndUpdateOverlaysTakesTheComponentsState) {
    start();
    integrator->movement_handler->reachable_hexes = {{1, 2}};
    integrator->movement_handler->preview_path = {{1, 1}, {1, 2}};
    integrator->deployment_manager->deployment_phase = true;
    integrator->deployment_manager->valid_deployment_hexes = {{0, 0}};
    integrator->combat_executor->target_hexes = {{5, 5}};
    integrator->combat_executor->physical_target_hexes = {{2, 1}};
    scene.state.reachable_hexes = {{7, 7}}; // the scene's copy is not what the overlays show

    // The switched-off case has to come first, while the overlays are still empty; after a
    // successful sync an empty list would no longer prove anything.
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

// Targets are kept twice, in the overlay manager and in the combat executor. Clearing one of them
// would leave either highlights without targets or targets without highlights, so both are filled
// and both checked.
TEST_F(Integrator, ClearAllPhaseStateResetsMovementTargetsAndOverlays) {
    start();
    integrator->movement_handler->reachable_hexes = {{1, 2}};
    integrator->movement_handler->pending_move_confirmation = true;
    integrator->overlay_manager->set_target_hexes({{5, 5}});
    integrator->overlay_manager->set_active_unit_hex({1, 1});
    integrator->combat_executor->target_hexes = {{5, 5}};
    integrator->combat_executor->physical_target_hexes = {{2, 1}};
    integrator->clear_all_phase_state();
    EXPECT_TRUE(integrator->movement_handler->reachable_hexes.empty());
    EXPECT_FALSE(integrator->movement_handler->pending_move_confirmation);
    EXPECT_TRUE(integrator->overlay_manager->target_hexes.empty());
    EXPECT_EQ(integrator->overlay_manager->active_unit_hex, HexCoord::invalid());
    EXPECT_TRUE(integrator->combat_executor->target_hexes.empty());
    EXPECT_TRUE(integrator->combat_executor->physical_target_hexes.empty());
}

// Runs the cancel twice, first without and then with a selected unit. The scene's state is reset
// without one too; the cancel button and the type dialog belong to the second case.
TEST_F(Integrator, CancelSelectionResetsTheSceneAndOnlyPromptsWithASelectedUnit) {
    start();
    BattleSceneState& state = scene.state;
    state.reachable_hexes = {{1, 2}};
    state.preview_path = {{1, 1}};
    state.preview_destination = {1, 1};
    state.pending_move_confirmation = true;
    integrator->movement_cancel_selection();
    EXPECT_TRUE(state.reachable_hexes.empty());
    EXPECT_TRUE(state.preview_path.empty());
    EXPECT_EQ(state.preview_destination, HexCoord::invalid());
    EXPECT_FALSE(state.pending_move_confirmation);
    // Cancelling leads back to choosing a movement type, so this flag is raised while the others
    // are cleared.
    EXPECT_TRUE(state.pending_movement_selection);
    EXPECT_EQ(calls.back(), "scene update_overlays");
    // Only the movement handler's own line reaches the HUD: no dialog, no second line.
    const std::string line = "hud message Movement cancelled - select new movement type";
    for (const std::string& c : calls) {
        // A search limited to position 0 tests for the prefix, which picks the HUD's lines out of
        // the mixed list.
        if (c.rfind("hud", 0) == 0) {
            EXPECT_EQ(c, line);
        }
    }
    // The loop above would also pass with no HUD line or with several equal ones; the count
    // settles that it is exactly one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), line), 1);

    calls.clear();
    state.selected_unit = player;
    integrator->movement_cancel_selection();
    const size_t n = calls.size();
    // Guards the subtraction below: n is unsigned, so with fewer than three calls n - 3 would wrap
    // round to a huge index.
    ASSERT_GE(n, 3u);
    // Compares just the last three lines, leaving open how many redraws come before them.
    EXPECT_EQ((Calls{calls[n - 3], calls[n - 2], calls[n - 1]}),
              (Calls{"hud hide_cancel", "hud type_selector Hunter",
                     "hud message Movement cancelled - select new movement type"}));
}

// The flags are switched off one by one on the same integrator, and the components behind them
// still exist: the forwarder must answer for itself instead of asking them.
TEST_F(Integrator, NeutralValuesOfSwitchedOffOrAbsentComponents) {
    start();
    integrator->use_state_component = false;
    const Dict result = integrator->check_battle_end();
    EXPECT_EQ(result.size(), 1u);
    // The fallback is true, the opposite of what is expected, so an entry that is missing or not a
    // boolean fails the test instead of passing as false. The camera check below uses the same
    // trick.
    EXPECT_FALSE(result.get("ended").as_bool(true));

    // A switched-off executor answers nothing; a controller without a camera consumes nothing.
    integrator->use_combat_component = false;
    EXPECT_FALSE(integrator->handle_weapon_attack_click({5, 5}, player));
    EXPECT_TRUE(integrator->calculate_weapon_targets(player).empty());
    EXPECT_FALSE(integrator->has_enemies_in_los(player));
    EXPECT_FALSE(integrator->handle_camera_input(InputEvent{}, nullptr).get("handled").as_bool(true));
    // Has nothing to compare: without a camera the call just has to return.
    integrator->center_camera_on_unit(player);
    integrator->use_movement_component = false;
    // Gives the handler a real destination, so the invalid hex expected next can come only from
    // the switch. The deployment flag below is set for the same reason.
    integrator->movement_handler->preview_destination = {2, 2};
    EXPECT_EQ(integrator->movement_get_preview_destination(), HexCoord::invalid());
    integrator->use_deployment_component = false;
    integrator->deployment_manager->deployment_phase = true;
    EXPECT_FALSE(integrator->is_in_deployment_phase());
}

// Clicks the same hex twice with nothing changed but the tutorial, so the different answers must
// come from asking the scene again.
TEST_F(Integrator, TheScenesTutorialIsAskedLiveByTheComponents) {
    // The tutorial starts after the components are set up: they ask the scene each time.
    scene.tutorial_source.present = false;
    start();
    integrator->set_movement_selected_unit(player);
    // No hex is reachable yet, so the tap on (7,7) is not used and false leaves it to others.
    EXPECT_FALSE(integrator->movement_handle_click({7, 7}));
    scene.tutorial_source.present = true;
    scene.tutorial_source.tutorial.hex_allowed = [](HexCoord) { return false; };
    // Refused by the tutorial: the tap is used up with the tutorial's hint.
    EXPECT_TRUE(integrator->movement_handle_click({7, 7}));
}

// Moves the harness's clock by hand, so the tween can be examined at chosen moments without real
// waiting.
TEST_F(Integrator, CenterCameraOnUnitTweensTheControllersCamera) {
    test::TreeHarness harness;
    harness.tree->root()->add_child(std::make_unique<Node>("BattleScene"));
    Node* scene_node = harness.tree->root()->get_child(0);
    // The tree owns the camera; the pointer is kept to read its position.
    Camera2D* camera = scene_node->add_child_as(std::make_unique<Camera2D>());
    scene.node = scene_node;
    start();
    player->set_position({120, 60});

    integrator->center_camera_on_unit(player); // no camera handed over yet: nothing
    harness.advance(0.6);
    EXPECT_EQ(camera->get_position(), (Vector2{0, 0}));

    // One call has to reach both users of the camera, the controller that moves it and the input
    // router.
    integrator->set_input_camera(camera);
    EXPECT_EQ(integrator->camera_controller->camera(), camera);
    EXPECT_EQ(integrator->input_router->camera(), camera);
    integrator->center_camera_on_unit(player, 0.5);
    harness.advance(0.25);
    const Vector2 halfway = camera->get_position();
    // Easing out: more than half the way after half the time.
    EXPECT_GT(halfway.x, 60.0f);
    EXPECT_LT(halfway.x, 120.0f);
    // Together with the first step this makes 0.55 seconds, just past the tween's 0.5, so the
    // camera must stand exactly on the unit and not beyond it.
    harness.advance(0.3);
    EXPECT_EQ(camera->get_position(), (Vector2{120, 60}));
}

} // namespace
