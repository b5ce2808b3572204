// The battle scene in an online match, with the real HUD and the game's network service, against a
// scripted game server on 127.0.0.1: the handshake and the own deployment sent with its record, the
// server's confirmations and the opponent's units, the initiative screen's readiness handshake by taps,
// the server's activations, moves, stand-up answers, turns, weapon and heat results mirrored on the units
// and the board, refusals, and the end of a match recorded once in the player's progress before the scene
// leaves for the main menu.
#include "account/player_data.hpp"
#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/viewport.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "hud/battle_dialogs.hpp"
#include "hud/battle_menus.hpp"
#include "hud/battle_ui.hpp"
#include "hud/hud_log_capture.hpp"
#include "hud/hud_widgets.hpp"
#include "online/network_battle_manager.hpp"
#include "online/online_client_support.hpp"
#include "online/reconnection_ui.hpp"
#include "rules/deployment_zone.hpp"
#include "rules/lance_data.hpp"
#include "rules/terrain_type.hpp"
#include "rules/weapon_attack_system.hpp"
#include "server/server_action_validator.hpp"
#include "server/server_board.hpp"
#include "server/server_combat_resolver.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vordane {
namespace {

constexpr int64_t MATCH = 1;
constexpr int64_t MY_ID = 1;
constexpr int64_t ENEMY_ID = 2;

Value hex_value(HexCoord hex) {
    return Value(Array{hex.q, hex.r});
}

int armor_of(const Mech& m, const std::string& location) {
    return static_cast<int>(m.armor.get(location, Value()).get_int("current", -1));
}

class OnlineBattleSceneTest : public test::ClientFixture {
  protected:
    void SetUp() override {
        Viewport::main().set_size(1280, 720);
        ClientFixture::SetUp();
        SceneRegistry::register_scene("scenes/main_menu",
                                      [] { return std::make_unique<Node>("MainMenuStub"); });
        data = static_cast<PlayerData*>(harness.tree->add_service(std::make_unique<PlayerData>()));
        data->load_offline_data();
        network->opponent_reconnected.connect([this](const std::string&) { ++markers; });
        connect_to_scripted_server("Ana");
        server->send(client_peer(), rpc::CLIENT_MATCH_FOUND, {MATCH, match_team(), "Bea", map_seed()});
        ASSERT_TRUE(pump([&] { return network->is_in_match(); }));
        set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
        std::unique_ptr<BattleScene> made = BattleScene::create();
        set_battle_hud_factory({});
        made->player_lance_override = {LanceData::get_player_lance().front()};
        made->enemy_lance_override = {LanceData::get_enemy_lance().back()};
        harness.tree->change_scene_to_node(std::move(made));
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_CLIENT_READY).empty(); }));
        scene = dynamic_cast<BattleScene*>(harness.tree->current_scene());
        ASSERT_NE(scene, nullptr);
        ui = dynamic_cast<BattleUI*>(scene->ui);
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        ClientFixture::TearDown();
        Viewport::main().set_size(1280, 720);
    }

    // The side the server pairs this client on.
    virtual std::string match_team() const { return "player"; }
    virtual int64_t map_seed() const { return 4242; }
    void send(const std::string& call, const Array& args = {}) { server->send(client_peer(), call, args); }
    // Sends a call and waits until the client has handled it, without letting tree time pass: a marker
    // call that nothing in the battle listens to follows it on the same ordered channel.
    void deliver(const std::string& call, const Array& args = {}) {
        send(call, args);
        const int before = markers;
        send(rpc::CLIENT_OPPONENT_RECONNECTED, {"marker"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (markers == before && std::chrono::steady_clock::now() < deadline) {
            server->api.poll();
            harness.tree->process_frame(0.0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_GT(markers, before) << call << " did not arrive";
    }
    bool logged(const std::string& part) const {
        for (const CombatLogEntry& e : ui->log_panel->get_message_history())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
    HexCoord free_land(int row) const {
        for (int q = 2; q < 12; ++q) {
            const HexCoord hex{q, row};
            if (scene->hex_grid->get_terrain(hex) != TerrainType::WATER && !scene->hex_grid->get_unit(hex) &&
                scene->hex_grid->is_walkable(hex))
                return hex;
        }
        return {0, row};
    }
    // Deployment: the own unit placed and confirmed, the opponent's unit created, both deployed.
    void deploy() {
        deliver(rpc::CLIENT_START_DEPLOYMENT, {MATCH, "player", 4242});
        ASSERT_TRUE(scene->deployment_phase);
        my_hex = free_land(14);
        scene->_handle_deployment_click(my_hex);
        harness.advance(0.2);
        scene->on_facing_selected(0);
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_DEPLOY_MECH).empty(); }));
        record = server->named(rpc::SERVER_REQUEST_DEPLOY_MECH)[0].args[1].dict_or_empty();
        deliver(rpc::CLIENT_MECH_DEPLOYED, {MY_ID, Value(record), hex_value(my_hex), 0, "player"});
        enemy_hex = free_land(2);
        Dict enemy = LanceData::get_enemy_lance().back();
        enemy.set("internal_structure", enemy.get("structure"));
        deliver(rpc::CLIENT_MECH_DEPLOYED, {ENEMY_ID, Value(enemy), hex_value(enemy_hex), 3, "enemy"});
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_DEPLOYMENT_COMPLETE).empty(); }));
        mine = scene->player_mechs.front();
        ASSERT_EQ(scene->enemy_mechs.size(), 1u);
        enemy_unit = scene->enemy_mechs.front();
    }
    // Deployment, then the server's movement phase of turn 1 (the initiative screen is skipped).
    void to_movement() {
        deploy();
        deliver(rpc::CLIENT_ALL_DEPLOYED);
        deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 1});
    }
    void tap(Control* c) {
        harness.advance(1.0 / 60.0);
        ASSERT_TRUE(c && c->is_visible_in_tree());
        const Vector2 at = c->get_global_rect().center();
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        harness.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        harness.tree->push_input(up);
        harness.advance(1.0 / 60.0);
    }

    PlayerData* data = nullptr;
    BattleScene* scene = nullptr;
    BattleUI* ui = nullptr;
    Mech* mine = nullptr;
    Mech* enemy_unit = nullptr;
    HexCoord my_hex, enemy_hex;
    Dict record;
    int markers = 0;
};

TEST_F(OnlineBattleSceneTest, DeploysOnlyItsOwnSideSendsEachUnitAndTakesTheServersUnits) {
    // Ready sent once the scene was built, with the match id; no deployment before the server's word.
    EXPECT_EQ(server->named(rpc::SERVER_CLIENT_READY)[0].args[0].as_int(), MATCH);
    EXPECT_TRUE(scene->is_multiplayer_mode());
    EXPECT_EQ(scene->my_team, "player");
    EXPECT_FALSE(scene->deployment_phase);
    EXPECT_TRUE(logged("🌐 MULTIPLAYER BATTLE"));
    deploy();
    // The 14-key record, skills under their wire names.
    EXPECT_EQ(record.size(), 14u);
    for (const char* key : {"name", "tonnage", "walk_mp", "run_mp", "jump_mp", "armor", "internal_structure",
                            "weapons", "equipment", "critical_slots", "heat_capacity", "heat_dissipation",
                            "gunnery_skill", "piloting_skill"})
        EXPECT_TRUE(record.has(key)) << key;
    EXPECT_EQ(record.get_int("gunnery_skill"), mine->pilot_skill);
    // Only the own side was built; the server's confirmation names the unit.
    ASSERT_EQ(scene->player_mechs.size(), 1u);
    EXPECT_EQ(mine->get_network_id(), MY_ID);
    EXPECT_EQ(scene->hex_grid->get_mech(my_hex), mine);
    // The opponent's unit stands where the server says, under its id, not controlled here.
    EXPECT_EQ(enemy_unit->get_network_id(), ENEMY_ID);
    EXPECT_EQ(enemy_unit->hex_position, enemy_hex);
    EXPECT_EQ(enemy_unit->facing, 3);
    EXPECT_FALSE(enemy_unit->is_player_controlled);
    EXPECT_EQ(scene->hex_grid->get_mech(enemy_hex), enemy_unit);
    // A second report of the same unit adds nothing.
    deliver(rpc::CLIENT_MECH_DEPLOYED,
            {ENEMY_ID, Value(Dict{{"name", "Copy"}}), hex_value(enemy_hex), 3, "enemy"});
    EXPECT_EQ(scene->enemy_mechs.size(), 1u);
    EXPECT_FALSE(scene->deployment_phase);
    EXPECT_TRUE(logged("YOUR DEPLOYMENT COMPLETE!"));
}

// The hexes offered for the own deployment are exactly those of the side's three edge rows that the game
// server's deployment check lets through on the match's board (the unit's record aside), for either side.
class DeploymentZoneTest : public OnlineBattleSceneTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string match_team() const override { return GetParam(); }
    // The first map from 4242 on with hexes in the side's rows that the server refuses for their terrain.
    int64_t map_seed() const override {
        for (int64_t seed = 4242; seed < 4242 + 200; ++seed) {
            const auto board = ServerBoard::generate(seed);
            for (int q = 0; q < board->width(); ++q)
                for (int r = 0; r < board->height(); ++r)
                    if (NetworkBattleManager::in_edge_rows({q, r}, GetParam(), board->height()) &&
                        (!board->is_walkable({q, r}) || board->water_depth({q, r}) >= 2))
                        return seed;
        }
        return 4242;
    }
};

TEST_P(DeploymentZoneTest, OffersExactlyTheHexesTheServerAccepts) {
    const std::string team = GetParam();
    deliver(rpc::CLIENT_START_DEPLOYMENT, {MATCH, team, map_seed()});
    ASSERT_TRUE(scene->deployment_phase);
    ASSERT_NE(scene->state().current_deploying_mech, nullptr);
    std::set<std::pair<int, int>> offered;
    for (HexCoord h : scene->state().valid_deployment_hexes)
        offered.insert({h.q, h.r});
    ServerMatchState match;
    match.player1_peer = 1;
    match.player2_peer = 2;
    match.current_phase = "deployment";
    match.board = ServerBoard::generate(map_seed());
    const int peer = team == "player" ? 1 : 2;
    std::set<std::pair<int, int>> accepted;
    int refused_in_edge_rows = 0;
    const int rows = match.board->height();
    for (int q = -1; q <= 12; ++q)
        for (int r = -1; r <= 16; ++r) {
            const auto check =
                ServerActionValidator::validate_deployment(match, peer, Array{q, r}, team, Dict{}, 0);
            if (check.reason == "Terrain impassable" &&
                NetworkBattleManager::in_edge_rows({q, r}, team, rows))
                ++refused_in_edge_rows;
            const bool server_accepts =
                check.valid || (check.reason != "Invalid deployment zone" &&
                                check.reason != "Hex out of bounds" && check.reason != "Terrain impassable");
            if (server_accepts && NetworkBattleManager::in_edge_rows({q, r}, team, rows))
                accepted.insert({q, r});
        }
    EXPECT_EQ(offered, accepted);
    EXPECT_FALSE(accepted.empty());
    EXPECT_GT(refused_in_edge_rows, 0) << "the map shows no hex of the edge rows the terrain check refuses";
}

INSTANTIATE_TEST_SUITE_P(Sides, DeploymentZoneTest, ::testing::Values("player", "enemy"));

TEST_F(OnlineBattleSceneTest, TheInitiativeScreenWaitsForTheServerByTaps) {
    deploy();
    deliver(rpc::CLIENT_ALL_DEPLOYED);
    EXPECT_TRUE(logged("ALL FORCES DEPLOYED!"));
    harness.advance(0.1);
    auto* screen = dynamic_cast<InitiativeScreen*>(scene->get_node_or_null("InitiativeScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->is_multiplayer_mode);
    // The opponent pressed first: a player who has not pressed sees no waiting text.
    deliver(rpc::CLIENT_WAITING_FOR_ROLLS, {1, 2});
    EXPECT_EQ(screen->roll_button->get_text(), InitiativeScreen::ROLL_TEXT);
    tap(screen->roll_button);
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_INITIATIVE_ROLL_READY).empty(); }));
    EXPECT_EQ(server->named(rpc::SERVER_INITIATIVE_ROLL_READY)[0].args[0].as_int(), MATCH);
    EXPECT_EQ(screen->roll_button->get_text(), "⏳ WAITING (1/2)");
    deliver(rpc::CLIENT_WAITING_FOR_ROLLS, {2, 2});
    EXPECT_EQ(screen->roll_button->get_text(), "⏳ WAITING (2/2)");
    const Dict result{{"mech_rolls", Dict{{"1", Array{6, 5}}, {"2", Array{2, 1}}}},
                      {"player_total", 11},
                      {"enemy_total", 3},
                      {"winner", "player"}};
    deliver(rpc::CLIENT_INITIATIVE_RESULT, {Value(result)});
    EXPECT_EQ(scene->initiative_data_stored.get_int("player_total"), 11);
    EXPECT_FALSE(screen->roll_button->is_visible());
    harness.advance(4.0);
    ASSERT_TRUE(screen->continue_button->is_visible_in_tree());
    EXPECT_EQ(screen->player_results[0], (std::array<int, 2>{6, 5}));
    tap(screen->continue_button);
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_START_BATTLE_READY).empty(); }));
    EXPECT_EQ(screen->continue_button->get_text(), "⏳ WAITING (1/2)");
    deliver(rpc::CLIENT_WAITING_FOR_START, {2, 2});
    // The server's movement phase follows at once and frees the screen during its exit.
    deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 1});
    harness.advance(0.1);
    EXPECT_EQ(scene->get_node_or_null("InitiativeScreen"), nullptr);
    EXPECT_TRUE(scene->battle_started);
    EXPECT_EQ(scene->turn_manager->current_phase, GameEnums::TurnPhase::MOVEMENT);
    EXPECT_TRUE(logged("═══ Phase: MOVEMENT (Turn 1) ═══"));
}

TEST_F(OnlineBattleSceneTest, OwnActivationMoveTurnAndEndGoToTheServerAndItsResultsMoveTheUnit) {
    to_movement();
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {MY_ID, true});
    EXPECT_TRUE(scene->is_my_turn);
    EXPECT_TRUE(ui->movement_selector_panel->is_visible());
    EXPECT_EQ(ui->end_turn_button->get_text(), "END ▶");
    EXPECT_FALSE(ui->end_turn_button->is_disabled());
    // The server's move: three hexes up at a run, 3 MP left.
    const HexCoord to{my_hex.q, my_hex.r - 3};
    deliver(rpc::CLIENT_MECH_MOVED, {Value(Dict{{"success", true},
                                                {"mech_id", MY_ID},
                                                {"from_hex", hex_value(my_hex)},
                                                {"to_hex", hex_value(to)},
                                                {"movement_type", 2},
                                                {"remaining_mp", 3},
                                                {"facing", 0},
                                                {"hexes_moved", 3}})});
    EXPECT_TRUE(logged(mine->mech_name + " ran to [" + std::to_string(to.q) + "," + std::to_string(to.r) +
                       "] (Remaining: 3 MP)"));
    EXPECT_EQ(scene->hex_grid->get_unit(my_hex), nullptr);
    EXPECT_EQ(scene->hex_grid->get_mech(to), mine);
    EXPECT_EQ(mine->hex_position, to);
    EXPECT_EQ(mine->movement_type_used, Mech::RUN);
    EXPECT_EQ(mine->hexes_moved_this_turn, 3);
    EXPECT_TRUE(ui->is_facing_selector_visible());
    // The facing goes to the server, and 0.2 s later the end of the activation.
    scene->on_facing_selected(1);
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_ROTATE).empty(); }));
    EXPECT_EQ(server->named(rpc::SERVER_REQUEST_ROTATE)[0].args[2].as_int(), 1);
    EXPECT_EQ(mine->facing, 0) << "the server's turn result sets the facing";
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_END_ACTIVATION).empty(); }));
    EXPECT_EQ(server->named(rpc::SERVER_REQUEST_END_ACTIVATION)[0].args[1].as_int(), MY_ID);
    EXPECT_FALSE(scene->is_my_turn);
    deliver(rpc::CLIENT_MECH_ROTATED, {Value(Dict{{"mech_id", MY_ID}, {"new_facing", 1}})});
    EXPECT_EQ(mine->facing, 1);
    // The opponent's turn: END waits, taps on the map do nothing.
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {ENEMY_ID, false});
    EXPECT_EQ(ui->end_turn_button->get_text(), "WAIT...");
    EXPECT_TRUE(ui->end_turn_button->is_disabled());
    EXPECT_TRUE(logged("⏳ Opponent's turn: " + enemy_unit->mech_name));
    harness.advance(0.2);
    scene->_handle_hex_clicked(to);
    EXPECT_TRUE(logged("Wait for your turn!"));
    // An unknown unit's activation is an error and changes nothing.
    OutputCapture output;
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {99, true});
    ASSERT_FALSE(output.errors.empty());
    EXPECT_NE(output.errors.back().find("Could not find mech with network_id 99"), std::string::npos);
}

TEST_F(OnlineBattleSceneTest, StandUpRejectionWeaponAndHeatResultsAreMirrored) {
    to_movement();
    // A prone own unit asks the server to stand up; the server's answer keeps its hex.
    mine->is_prone = true;
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {MY_ID, true});
    EXPECT_TRUE(logged(mine->mech_name + " attempts to stand up..."));
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_STAND_UP).empty(); }));
    deliver(rpc::CLIENT_MECH_MOVED, {Value(Dict{{"mech_id", MY_ID},
                                                {"from_hex", hex_value(my_hex)},
                                                {"to_hex", hex_value(my_hex)},
                                                {"is_prone", false},
                                                {"stand_up_success", true}})});
    EXPECT_TRUE(logged("  ✓ " + mine->mech_name + " stands up!"));
    EXPECT_FALSE(mine->is_prone);
    EXPECT_EQ(mine->hex_position, my_hex);
    // A refusal is shown; the activation stays open.
    deliver(rpc::CLIENT_ACTION_REJECTED, {"Out of range"});
    EXPECT_TRUE(logged("❌ Action rejected: Out of range"));
    EXPECT_TRUE(logged("Action rejected: Out of range"));
    EXPECT_TRUE(scene->is_my_turn);
    // The opponent's volley: two hits on the left arm, the attacker's heat taken over.
    deliver(rpc::CLIENT_PHASE_CHANGED, {"weapon_attack", 1});
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {ENEMY_ID, false});
    const int arm = armor_of(*mine, "left_arm");
    deliver(rpc::CLIENT_WEAPONS_FIRED,
            {Value(Dict{
                {"attacker_id", ENEMY_ID},
                {"target_id", MY_ID},
                {"total_heat", 7},
                {"attacker_heat", 7},
                {"results",
                 Array{Dict{{"hit", true}, {"location", "left_arm"}, {"damage", 2}, {"weapon_name", "ML"}},
                       Dict{{"hit", false}, {"location", "head"}, {"damage", 9}},
                       Dict{{"hit", true}, {"location", "left_arm"}, {"damage", 3}}}},
                {"target_destroyed", false}})});
    EXPECT_EQ(armor_of(*mine, "left_arm"), arm - 5);
    EXPECT_EQ(enemy_unit->heat, 7);
    // The volley is written once, under both units' names.
    std::vector<std::string> volleys;
    for (const CombatLogEntry& e : ui->log_panel->get_message_history()) {
        if (e.text.find("FIRES AT") != std::string::npos) volleys.push_back(e.text);
        EXPECT_EQ(e.text.find(" fires "), std::string::npos) << e.text;
    }
    ASSERT_EQ(volleys.size(), 1u);
    EXPECT_NE(volleys[0].find(ascii_upper(enemy_unit->mech_name)), std::string::npos) << volleys[0];
    EXPECT_NE(volleys[0].find(ascii_upper(mine->mech_name)), std::string::npos) << volleys[0];
    // Our own volley destroys the opponent's unit: its hex is freed and our activation ends 0.5 s later.
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {MY_ID, true});
    deliver(rpc::CLIENT_WEAPONS_FIRED,
            {Value(Dict{{"attacker_id", MY_ID},
                        {"target_id", ENEMY_ID},
                        {"results", Array{Dict{{"hit", true}, {"location", "center_torso"}, {"damage", 20}}}},
                        {"target_destroyed", true}})});
    EXPECT_TRUE(enemy_unit->is_destroyed);
    EXPECT_EQ(scene->hex_grid->get_unit(enemy_hex), nullptr);
    const size_t ends = server->named(rpc::SERVER_REQUEST_END_ACTIVATION).size();
    ASSERT_TRUE(pump([&] { return server->named(rpc::SERVER_REQUEST_END_ACTIVATION).size() == ends + 1; }));
    // Heat: an ammunition explosion without CASE deals 20 to the centre torso; a shutdown is announced once.
    deliver(rpc::CLIENT_PHASE_CHANGED, {"heat", 1});
    const int torso = armor_of(*mine, "center_torso");
    const Dict heat{{"mech_id", MY_ID},
                    {"initial_heat", 31},
                    {"final_heat", 21},
                    {"dissipated", 10},
                    {"shutdown", true},
                    {"ammo_explosion", true},
                    {"ammo_explosion_case", false},
                    {"mech_destroyed", false}};
    deliver(rpc::CLIENT_HEAT_PHASE_RESULT, {Value(Array{Value(heat), Value(Dict{{"mech_id", 77}})})});
    EXPECT_EQ(mine->heat, 21);
    EXPECT_TRUE(mine->is_shutdown());
    EXPECT_TRUE(logged(mine->mech_name + " shuts down!"));
    EXPECT_TRUE(logged("💥 " + mine->mech_name + " AMMO EXPLOSION! No CASE - severe damage!"));
    ASSERT_GE(torso, 20);
    EXPECT_EQ(armor_of(*mine, "center_torso"), torso - 20);
}

TEST_F(OnlineBattleSceneTest, TheOpponentKeepsItsTintThroughItsTurns) {
    to_movement();
    // The opponent's units are drawn in red.
    const auto expect_opponent_tint = [&](const char* after) {
        const Color c = enemy_unit->get_modulate();
        EXPECT_NEAR(c.r, 1.0f, 1e-3) << after;
        EXPECT_NEAR(c.g, 0.7f, 1e-3) << after;
        EXPECT_NEAR(c.b, 0.7f, 1e-3) << after;
    };
    expect_opponent_tint("its creation");
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {ENEMY_ID, false});
    const HexCoord to = free_land(4);
    deliver(rpc::CLIENT_MECH_MOVED, {Value(Dict{{"mech_id", ENEMY_ID},
                                                {"from_hex", hex_value(enemy_hex)},
                                                {"to_hex", hex_value(to)},
                                                {"hexes_moved", 2},
                                                {"remaining_mp", 3},
                                                {"movement_type", 1},
                                                {"facing", 2}})});
    ASSERT_EQ(enemy_unit->hex_position, to);
    expect_opponent_tint("its move");
    deliver(rpc::CLIENT_MECH_ROTATED, {Value(Dict{{"mech_id", ENEMY_ID}, {"new_facing", 4}})});
    ASSERT_EQ(enemy_unit->facing, 4);
    expect_opponent_tint("its turn");
    // The own unit, built on this side, keeps its own colours.
    const Color own = mine->get_modulate();
    EXPECT_EQ(own, Color(1.0f, 1.0f, 1.0f));
}

TEST_F(OnlineBattleSceneTest, AnAmmunitionExplosionThatDestroysTheUnitIsShownLikeAnyDestruction) {
    to_movement();
    // The opponent's volley leaves our centre torso with 5 structure points, here and on the server.
    Dict on_server = record;
    const int ct = armor_of(*mine, "center_torso") +
                   static_cast<int>(mine->structure.get("center_torso", Value()).get_int("current", 0));
    ASSERT_GT(ct, 25);
    deliver(rpc::CLIENT_PHASE_CHANGED, {"weapon_attack", 1});
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {ENEMY_ID, false});
    deliver(
        rpc::CLIENT_WEAPONS_FIRED,
        {Value(Dict{{"attacker_id", ENEMY_ID},
                    {"target_id", MY_ID},
                    {"results", Array{Dict{{"hit", true}, {"location", "center_torso"}, {"damage", ct - 5}}}},
                    {"target_destroyed", false}})});
    WeaponAttackSystem::apply_damage(on_server, "center_torso", ct - 5);
    ASSERT_FALSE(mine->is_destroyed);
    harness.advance(1.0); // the hit flash is over
    // The server's heat phase: 26 heat, the ammunition roll of 2 explodes without CASE.
    on_server.set("heat", 26);
    Random dice(5);
    dice.push_script({5, 5, 0, 0});
    Dict entry = ServerCombatResolver::process_mech_heat(on_server, dice);
    ASSERT_TRUE(entry.get_bool("ammo_explosion"));
    ASSERT_TRUE(entry.get_bool("mech_destroyed"));
    entry.set("mech_id", MY_ID);
    deliver(rpc::CLIENT_PHASE_CHANGED, {"heat", 1});
    deliver(rpc::CLIENT_HEAT_PHASE_RESULT, {Value(Array{Value(entry)})});
    EXPECT_TRUE(mine->is_destroyed);
    const std::string line = "☠ " + ascii_upper(mine->mech_name) + " DESTROYED! ☠";
    int shown = 0;
    for (const CombatLogEntry& e : ui->log_panel->get_message_history())
        if (e.text == line) ++shown;
    EXPECT_EQ(shown, 1) << line;
    EXPECT_TRUE(logged("💥 " + mine->mech_name + " AMMO EXPLOSION! No CASE - severe damage!"));
    EXPECT_EQ(scene->hex_grid->get_unit(my_hex), nullptr);
    // The wreck fades out and stays faded through later refreshes.
    harness.advance(1.1);
    EXPECT_NEAR(mine->get_modulate().a, 0.0f, 1e-3);
    mine->update_facing_visual();
    EXPECT_NEAR(mine->get_modulate().a, 0.0f, 1e-3);
    // A repeated word from the server shows nothing twice.
    deliver(rpc::CLIENT_HEAT_PHASE_RESULT, {Value(Array{Value(entry)})});
    shown = 0;
    for (const CombatLogEntry& e : ui->log_panel->get_message_history())
        if (e.text == line) ++shown;
    EXPECT_EQ(shown, 1);
}

// The game's own services as a player meets them: the mech bay's library in the tree, no lance chosen.
class OnlineOwnLanceTest : public test::ClientFixture {};

TEST_F(OnlineOwnLanceTest, TheFirstPlayersUnitsAreTheLibrarysEntriesWithNoFallback) {
    Viewport::main().set_size(1280, 720);
    harness.tree->add_service(std::make_unique<MechBayManager>());
    test::LogCapture log(*harness.tree);
    connect_to_scripted_server("Ana");
    server->send(client_peer(), rpc::CLIENT_MATCH_FOUND, {MATCH, "player", "Bea", 4242});
    ASSERT_TRUE(pump([&] { return network->is_in_match(); }));
    set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
    std::unique_ptr<BattleScene> made = BattleScene::create();
    set_battle_hud_factory({});
    harness.tree->change_scene_to_node(std::move(made));
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_CLIENT_READY).empty(); }));
    auto* scene = dynamic_cast<BattleScene*>(harness.tree->current_scene());
    ASSERT_NE(scene, nullptr);
    std::vector<std::string> built;
    for (const Mech* unit : scene->mechs_to_deploy)
        built.push_back(unit->mech_name);
    EXPECT_EQ(built, (std::vector<std::string>{"Atlas AS7-D", "Mad Cat (Timber Wolf) Prime",
                                               "Hunchback HBK-4G", "Kit Fox Prime"}));
    // Each unit is its library row, as team setup and the mech bay show it.
    for (size_t i = 0; i < scene->mechs_to_deploy.size() && i < LanceData::online_player_entries().size();
         ++i) {
        const LanceData::LibraryEntry& entry = LanceData::online_player_entries()[i];
        const Dict row = MechBayManager::library_row(entry.chassis, entry.variant);
        const Mech& unit = *scene->mechs_to_deploy[i];
        EXPECT_EQ(unit.tonnage, row.get_int("tonnage")) << entry.chassis;
        EXPECT_EQ(unit.walk_mp, row.get_int("walk_mp")) << entry.chassis;
        EXPECT_EQ(unit.jump_mp, row.get_int("jump_mp")) << entry.chassis;
        EXPECT_EQ(unit.weapons.size(), row.get("weapons").size()) << entry.chassis;
    }
    EXPECT_FALSE(log.warned("Mech type not found in library"));
    EXPECT_FALSE(log.warned("built-in row"));
}

// The server's side of a restored link: the rejoin granted, refused, or no server at all.
enum class Comeback { REJOIN_GRANTED, REJOIN_REFUSED, NO_SERVER };

struct DropCase {
    const char* name;
    Comeback comeback;
    const char* lost_text; // "" when play goes on
};

class LinkDropTest : public OnlineBattleSceneTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(LinkDropTest, ShowsTheOverlayThenPlaysOnOrReturnsToTheMenu) {
    const DropCase c = GetParam();
    to_movement();
    ASSERT_NE(scene->reconnection_overlay, nullptr);
    EXPECT_FALSE(scene->reconnection_overlay->is_visible_in_tree());
    auto* overlay = dynamic_cast<ReconnectionUI*>(scene->reconnection_overlay);
    ASSERT_NE(overlay, nullptr);
    network->configure_reconnection(3, 0.5, 1.0, 2.0);
    const int64_t wins_before = data->progress()->wins, losses_before = data->progress()->losses;
    // The server goes away mid-battle.
    const int port = server->port;
    server.reset();
    ASSERT_TRUE(pump([&] { return overlay->is_visible_in_tree(); }));
    EXPECT_EQ(overlay->title_label->get_text(), "CONEXIÓN PERDIDA");
    EXPECT_TRUE(logged("Connection to the server lost - reconnecting..."));
    EXPECT_FALSE(scene->is_match_over());
    if (c.comeback != Comeback::NO_SERVER) {
        server = std::make_unique<test::ScriptedServer>(port);
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_REJOIN).empty(); }, 15.0));
        EXPECT_EQ(server->named(rpc::SERVER_REQUEST_REJOIN)[0].args[0].as_int(), MATCH);
        EXPECT_EQ(overlay->title_label->get_text(), "¡RECONECTADO!");
        if (c.comeback == Comeback::REJOIN_GRANTED)
            send(rpc::CLIENT_REJOIN_SUCCESS, {MATCH, "player", "Bea", 4242});
        else
            send(rpc::CLIENT_REJOIN_FAILED, {"Match not found or already ended"});
    }
    if (c.comeback == Comeback::REJOIN_GRANTED) {
        ASSERT_TRUE(pump([&] { return logged("Reconnected - the match goes on"); }));
        EXPECT_TRUE(network->is_in_match());
        // The overlay closes and the server's next activation is played as before.
        harness.advance(ReconnectionUI::SUCCESS_HIDE_DELAY + 0.1);
        EXPECT_FALSE(overlay->is_visible_in_tree());
        deliver(rpc::CLIENT_UNIT_ACTIVATED, {MY_ID, true});
        EXPECT_TRUE(scene->is_my_turn);
        EXPECT_TRUE(ui->movement_selector_panel->is_visible());
        EXPECT_FALSE(scene->is_match_over());
        EXPECT_EQ(harness.tree->current_scene(), scene);
        return;
    }
    // Each attempt waits up to its connection timeout on the tree's clock.
    ASSERT_TRUE(pump([&] { return scene->is_match_over(); }, 60.0));
    if (c.comeback == Comeback::NO_SERVER) {
        EXPECT_EQ(overlay->title_label->get_text(), "RECONEXIÓN FALLIDA");
        EXPECT_TRUE(overlay->is_visible_in_tree());
    }
    EXPECT_TRUE(logged(std::string(c.lost_text) + " - returning to the main menu"));
    EXPECT_FALSE(network->is_in_match());
    // A lost link is neither a win nor a loss here.
    EXPECT_EQ(data->progress()->wins, wins_before);
    EXPECT_EQ(data->progress()->losses, losses_before);
    harness.advance(BattleScene::LINK_LOST_LEAVE_DELAY + 0.1);
    EXPECT_EQ(harness.tree->current_scene_path(), "scenes/main_menu");
}

INSTANTIATE_TEST_SUITE_P(
    Drops, LinkDropTest,
    ::testing::Values(DropCase{"RejoinGranted", Comeback::REJOIN_GRANTED, ""},
                      DropCase{"RejoinRefused", Comeback::REJOIN_REFUSED,
                               "Could not rejoin the match: Match not found or already ended"},
                      DropCase{"NoServer", Comeback::NO_SERVER, "Connection to the server lost"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    bool opponent_left; // else the server's end with this winner
    const char* winner;
    int64_t wins, losses, draws, xp;
    double leave_after;
};

class MatchEndTest : public OnlineBattleSceneTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MatchEndTest, IsRecordedOnceThenTheSceneLeavesForTheMainMenu) {
    const EndCase c = GetParam();
    to_movement();
    // The guests' save carries over from earlier runs: only the change counts.
    const int64_t xp_before = data->progress()->xp;
    const int64_t wins_before = data->progress()->wins, losses_before = data->progress()->losses;
    const int64_t draws_before = data->progress()->draws;
    if (c.opponent_left)
        deliver(rpc::CLIENT_OPPONENT_DISCONNECTED);
    else
        deliver(rpc::CLIENT_BATTLE_ENDED, {c.winner, "All enemy mechs destroyed"});
    // The panel names the side that won, or no side after a draw.
    if (!c.opponent_left) {
        ASSERT_NE(ui->game_over_panel, nullptr);
        const std::string victor = ui->game_over_panel->victor_label->get_text();
        const std::string expected = std::string(c.winner) == "draw"     ? "NONE - DRAW"
                                     : std::string(c.winner) == "player" ? "YOU"
                                                                         : "OPPONENT";
        EXPECT_NE(victor.find("VICTOR: " + expected), std::string::npos) << victor;
    }
    EXPECT_TRUE(scene->is_match_over());
    if (c.opponent_left)
        EXPECT_TRUE(logged("Opponent disconnected! You win!"));
    else
        EXPECT_TRUE(ui->game_over_visible);
    // A second end within the wait (the other kind, or the same again) records nothing more.
    deliver(rpc::CLIENT_OPPONENT_DISCONNECTED);
    deliver(rpc::CLIENT_BATTLE_ENDED, {"enemy", "All player mechs destroyed"});
    EXPECT_EQ(data->progress()->wins - wins_before, c.wins);
    EXPECT_EQ(data->progress()->losses - losses_before, c.losses);
    EXPECT_EQ(data->progress()->draws - draws_before, c.draws);
    EXPECT_EQ(data->progress()->xp, xp_before + c.xp);
    harness.advance(c.leave_after - 0.3);
    EXPECT_TRUE(network->is_in_match());
    EXPECT_EQ(harness.tree->current_scene(), scene);
    harness.advance(0.4);
    EXPECT_FALSE(network->is_in_match());
    EXPECT_EQ(harness.tree->current_scene_path(), "scenes/main_menu");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, MatchEndTest,
    ::testing::Values(EndCase{"Win", false, "player", 1, 0, 0, BattleScene::WIN_XP, 5.0},
                      EndCase{"Loss", false, "enemy", 0, 1, 0, BattleScene::LOSS_XP, 5.0},
                      EndCase{"Draw", false, "draw", 0, 0, 1, BattleScene::DRAW_XP, 5.0},
                      EndCase{"Forfeit", true, "", 1, 0, 0, BattleScene::FORFEIT_WIN_XP, 3.0}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vordane
