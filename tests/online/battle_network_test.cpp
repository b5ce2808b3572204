// The battle's online components driven by the game's network service connected over ENet to a scripted
// game server on 127.0.0.1: the battle network client's requests as the server receives them and its mech
// caches, the network handler's signals and combat-log lines, the network battle manager's shadow state and
// its previews, and the scene adapter's relays (initiative, errors, attack reports, node sync).
#include "battle/support/recording_battle_hud.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "online/battle_network_handler.hpp"
#include "online/battle_scene_adapter.hpp"
#include "online/network_battle_client.hpp"
#include "online/network_battle_manager.hpp"
#include "online_client_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vordane {
namespace {

using test::LogLine;
using test::ServerCall;

class AdapterHost : public BattleAdapterHost {
  public:
    HexGrid* get_adapter_hex_grid() override { return grid; }
    BattleHud* get_adapter_ui() override { return hud; }
    HexGrid* grid = nullptr;
    test::RecordingBattleHud* hud = nullptr;
};

// In a match (match 4, team "enemy") against the scripted server, with the battle's three online
// components built as the battle scene builds them: client, adapter (its controller subscribes first),
// handler.
class BattleNetworkTest : public test::ClientFixture {
  protected:
    void SetUp() override {
        ClientFixture::SetUp();
        connect_to_scripted_server();
        server->send(client_peer(), rpc::CLIENT_MATCH_FOUND, {4, "enemy", "Bea", 99});
        ASSERT_TRUE(pump([&] { return network->is_in_match(); }));
        Node* root = harness.tree->root();
        hud = root->add_child_as(std::make_unique<test::RecordingBattleHud>());
        host.hud = hud;
        client = root->add_child_as(std::make_unique<NetworkBattleClient>());
        client->setup(network->get_current_match_id(), network->get_current_team());
        adapter = root->add_child_as(std::make_unique<BattleSceneAdapter>());
        BattleAdapterConfig config;
        config.map_columns = 12;
        config.map_rows = 16;
        config.battle_client = client;
        config.match_id = 4;
        config.local_peer_id = network->get_my_peer_id();
        config.local_team = "enemy";
        ASSERT_TRUE(adapter->setup(&host, true, config));
        manager = dynamic_cast<NetworkBattleManager*>(adapter->battle_manager);
        ASSERT_NE(manager, nullptr);
        handler.setup(client, nullptr, 4, "enemy");
        handler.combat_message.connect([&](const std::string& text, Color color) {
            lines.push_back({text, color});
        });
    }
    // Sends a client_ call and waits until the client has relayed it.
    template <class... Args>
    void deliver(const std::string& call, const Array& args, Signal<Args...>& relay) {
        bool seen = false;
        auto id = relay.connect([&](Args...) { seen = true; });
        server->send(client_peer(), call, args);
        ASSERT_TRUE(pump([&] { return seen; })) << call;
        relay.disconnect(id);
    }
    ServerCall last(const std::string& call) {
        EXPECT_TRUE(pump([&] { return !server->named(call).empty(); })) << call;
        auto calls = server->named(call);
        return calls.empty() ? ServerCall{} : calls.back();
    }

    AdapterHost host;
    test::RecordingBattleHud* hud = nullptr;
    NetworkBattleClient* client = nullptr;
    BattleSceneAdapter* adapter = nullptr;
    NetworkBattleManager* manager = nullptr;
    BattleNetworkHandler handler;
    std::vector<LogLine> lines;
};

TEST_F(BattleNetworkTest, RequestsReachTheServerStampedWithTheMatch) {
    client->request_move(7, {3, 7}, 2);
    ServerCall move = last(rpc::SERVER_REQUEST_MOVE);
    EXPECT_EQ(move.args, (Array{4, 7, Array{3, 7}, 2}));
    client->request_fire(7, 9, {0, 2});
    EXPECT_EQ(last(rpc::SERVER_REQUEST_FIRE).args, (Array{4, 7, 9, Array{0, 2}}));
    client->request_physical_attack(7, 9, "kick");
    EXPECT_EQ(last(rpc::SERVER_REQUEST_PHYSICAL_ATTACK).args, (Array{4, 7, 9, "kick"}));
    client->request_deploy_mech(Dict{{"name", "Atlas"}}, {2, 1}, 3);
    EXPECT_EQ(last(rpc::SERVER_REQUEST_DEPLOY_MECH).args,
              (Array{4, Dict{{"name", "Atlas"}}, Array{2, 1}, 3}));
    client->notify_deployment_complete();
    EXPECT_EQ(last(rpc::SERVER_DEPLOYMENT_COMPLETE).args, (Array{4}));
    // A wrapped end of activation leaves the handler waiting until a result or a refusal.
    handler.request_end_activation(7);
    EXPECT_EQ(last(rpc::SERVER_REQUEST_END_ACTIVATION).args, (Array{4, 7}));
    EXPECT_TRUE(handler.is_waiting());
    deliver(rpc::CLIENT_UNIT_ACTIVATED, {7, true}, handler.unit_activated_processed);
    EXPECT_TRUE(handler.is_waiting());
    deliver(rpc::CLIENT_ACTION_REJECTED, {"Not your mech"}, handler.action_rejected_message);
    EXPECT_FALSE(handler.is_waiting());
    EXPECT_EQ(lines.back(), (LogLine{"❌ Action rejected: Not your mech", colors::RED}));
    // The shadow controller's refusal relay comes first, in red.
    ASSERT_FALSE(hud->messages.empty());
    EXPECT_EQ(hud->messages.back(), (LogLine{"Error: Not your mech", colors::RED}));
}

TEST_F(BattleNetworkTest, DeploymentsSortIntoCachesAndSignalsBySide) {
    std::vector<std::string> seen;
    handler.my_mech_confirmed.connect([&](int64_t id, HexCoord, int, const std::string& name) {
        seen.push_back("mine " + std::to_string(id) + " " + name);
    });
    handler.enemy_mech_created.connect([&](const Dict&, HexCoord, int, const std::string& team, int64_t id) {
        seen.push_back("enemy " + std::to_string(id) + " " + team);
    });
    std::vector<std::string> requested;
    handler.deployment_phase_requested.connect([&](const std::string& t) { requested.push_back(t); });
    deliver(rpc::CLIENT_START_DEPLOYMENT, {4, "enemy", 99}, handler.deployment_phase_requested);
    EXPECT_EQ(requested, (std::vector<std::string>{"enemy"}));
    deliver(rpc::CLIENT_MECH_DEPLOYED, {5, Dict{{"name", "Atlas"}, {"walk_mp", 3}}, Array{2, 1}, 3, "enemy"},
            handler.my_mech_confirmed);
    deliver(rpc::CLIENT_MECH_DEPLOYED, {6, Dict{{"walk_mp", 5}}, Array{4, 14}, 0, "player"},
            handler.enemy_mech_created);
    deliver(rpc::CLIENT_MECH_DEPLOYED, {8, Dict{}, Array{5, 2}, 0, "enemy"}, handler.my_mech_confirmed);
    EXPECT_EQ(seen, (std::vector<std::string>{"mine 5 Atlas", "enemy 6 player", "mine 8 "}));
    ASSERT_TRUE(client->is_my_mech(5));
    EXPECT_FALSE(client->is_my_mech(6));
    EXPECT_EQ(client->get_mech_by_id(5)->get("hex_position"), (Value(Array{2, 1})));
    EXPECT_EQ(client->get_mech_by_id(6)->get_int("facing"), 0);
    // The shadow state keys server ids in decimal, and a second event for an id moves the same record.
    ASSERT_NE(manager->get_state()->get_mech("5"), nullptr);
    EXPECT_EQ(manager->get_state()->get_mech("6")->walk_mp, 5);
    deliver(rpc::CLIENT_MECH_DEPLOYED, {5, Dict{{"name", "Atlas"}}, Array{3, 1}, 2, "enemy"},
            handler.my_mech_confirmed);
    EXPECT_EQ(manager->get_state()->mechs.size(), 3u);
    EXPECT_EQ(manager->get_state()->get_mech("5")->position, (HexCoord{3, 1}));
    // Without a board the zones are each side's three edge rows: 0 to 2 and 13 to 15.
    EXPECT_EQ(adapter->get_deployment_zone("enemy").size(), 36u);
    EXPECT_EQ(adapter->get_deployment_zone("player").size(), 36u);
    EXPECT_EQ(adapter->get_deployment_zone("player").front(), (HexCoord{0, 13}));
    EXPECT_EQ(adapter->get_local_team(), "enemy");
}

TEST_F(BattleNetworkTest, ResultEventsUpdateTheCachesAndTheShadowState) {
    deliver(rpc::CLIENT_MECH_DEPLOYED, {5, Dict{{"name", "Atlas"}, {"walk_mp", 3}}, Array{2, 1}, 3, "enemy"},
            handler.my_mech_confirmed);
    deliver(rpc::CLIENT_MECH_DEPLOYED, {6, Dict{{"name", "Locust"}}, Array{4, 14}, 0, "player"},
            handler.enemy_mech_created);
    std::vector<int> phase_enums;
    handler.phase_changed_processed.connect(
        [&](const std::string&, int, int e) { phase_enums.push_back(e); });
    deliver(rpc::CLIENT_PHASE_CHANGED, {"movement", 3}, handler.phase_changed_processed);
    EXPECT_EQ(manager->get_state()->turn_number, 3);
    EXPECT_EQ(manager->get_state()->current_phase, GameEnums::TurnPhase::MOVEMENT);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 1], (LogLine{"═══ Phase: MOVEMENT (Turn 3) ═══", colors::GOLD}));
    // A stand-up result keeps the hex and records the prone state.
    deliver(rpc::CLIENT_MECH_MOVED,
            {Dict{{"mech_id", 5},
                  {"from_hex", Array{2, 1}},
                  {"to_hex", Array{2, 1}},
                  {"is_prone", false},
                  {"success", true}}},
            handler.movement_result);
    EXPECT_EQ(client->get_mech_by_id(5)->get_bool("is_prone", true), false);
    deliver(rpc::CLIENT_MECH_MOVED,
            {Dict{{"mech_id", 5}, {"to_hex", Array{2, 4}}, {"remaining_mp", 1}, {"movement_type", 2}}},
            handler.movement_result);
    MechState* own = manager->get_state()->get_mech("5");
    EXPECT_EQ(own->position, (HexCoord{2, 4}));
    EXPECT_EQ(own->current_mp, 1);
    EXPECT_EQ(client->get_mech_by_id(5)->get("hex_position"), (Value(Array{2, 4})));
    // A move for an id neither cache holds changes nothing and is still relayed.
    deliver(rpc::CLIENT_MECH_MOVED, {Dict{{"mech_id", 77}, {"to_hex", Array{1, 1}}}},
            handler.movement_result);
    EXPECT_EQ(client->get_mech_by_id(77), nullptr);
    deliver(rpc::CLIENT_MECH_ROTATED, {Dict{{"mech_id", 5}, {"new_facing", 4}, {"mp_cost", 1}}},
            handler.rotation_result);
    EXPECT_EQ(own->facing, 4);
    EXPECT_EQ(own->current_mp, 0);
    // Weapons: the target of a destroying hit leaves the fight in both models.
    Dict fire{{"attacker_id", 5},
              {"target_id", 6},
              {"attacker_heat", 8},
              {"target_destroyed", true},
              {"results",
               Array{Dict{{"hit", true},
                          {"weapon_name", "PPC"},
                          {"location", "left_arm"},
                          {"damage", 10},
                          {"dice", Array{4, 5}},
                          {"roll", 9},
                          {"target_number", 7},
                          {"damage_result", Dict{{"location_destroyed", true}, {"mech_destroyed", true}}}}}}};
    deliver(rpc::CLIENT_WEAPONS_FIRED, {fire}, handler.weapon_fire_result);
    EXPECT_TRUE(client->get_mech_by_id(6)->get_bool("is_destroyed"));
    EXPECT_FALSE(manager->get_state()->get_mech("6")->is_active);
    EXPECT_EQ(own->current_heat, 8);
    // The volley is the battle scene's to report: the adapter writes none of its lines.
    for (const LogLine& l : hud->messages) {
        EXPECT_EQ(l.text.find(" fires "), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find("Unknown"), std::string::npos) << l.text;
    }
    // Heat: entries for two cached mechs and one unknown, relayed once and whole.
    int relays = 0;
    size_t entries = 0;
    handler.heat_phase_result.connect([&](const Array& r) {
        ++relays;
        entries = r.size();
    });
    // One argument, the list (a bare braced list would be taken as the argument list itself).
    const Array heat{Dict{{"mech_id", 5}, {"final_heat", 3}, {"shutdown", true}},
                     Dict{{"mech_id", 6}, {"final_heat", 0}, {"shutdown", false}},
                     Dict{{"mech_id", 99}, {"final_heat", 1}, {"shutdown", false}}};
    deliver(rpc::CLIENT_HEAT_PHASE_RESULT, Array{Value(heat)}, handler.heat_phase_result);
    EXPECT_EQ(relays, 1);
    EXPECT_EQ(entries, 3u);
    EXPECT_TRUE(client->get_mech_by_id(5)->get_bool("is_shutdown"));
    EXPECT_TRUE(own->is_shutdown);
    EXPECT_EQ(lines.back().text, "═══════════════════════════════");
    EXPECT_EQ(lines[lines.size() - 2].text, "        HEAT PHASE");
    // A phase name outside the five: INITIATIVE, its banner still in capitals.
    deliver(rpc::CLIENT_PHASE_CHANGED, {"deployment", 4}, handler.phase_changed_processed);
    EXPECT_EQ(phase_enums, (std::vector<int>{2, 1}));
    EXPECT_EQ(lines.back().text, "═══ Phase: DEPLOYMENT (Turn 4) ═══");
}

TEST_F(BattleNetworkTest, InitiativeEndAndDepartureRelays) {
    std::vector<std::string> relayed;
    adapter->initiative_rolled.connect([&](int p, int e, const std::string& w) {
        relayed.push_back(std::to_string(p) + "v" + std::to_string(e) + " " + w);
    });
    deliver(rpc::CLIENT_INITIATIVE_RESULT,
            {Dict{{"player_total", 7}, {"enemy_total", 7}, {"winner", "player"}}},
            handler.initiative_received);
    deliver(rpc::CLIENT_INITIATIVE_RESULT, {Dict{{"player_total", 6}, {"enemy_total", 9}}},
            handler.initiative_received);
    EXPECT_EQ(relayed, (std::vector<std::string>{"7v7 player", "6v9 enemy"}));
    // Without "turn" the turn advances by one.
    EXPECT_EQ(manager->get_state()->turn_number, 2);
    bool won = true;
    handler.battle_ended_processed.connect(
        [&](const std::string&, const std::string&, bool i_won) { won = i_won; });
    deliver(rpc::CLIENT_BATTLE_ENDED, {"player", "All enemy mechs destroyed"},
            handler.battle_ended_processed);
    EXPECT_FALSE(won);
    deliver(rpc::CLIENT_BATTLE_ENDED, {"enemy", "All player mechs destroyed"},
            handler.battle_ended_processed);
    EXPECT_TRUE(won);
    std::string over;
    manager->game_over.connect([&](const std::string& w, const std::string& r) { over = w + ": " + r; });
    deliver(rpc::CLIENT_OPPONENT_DISCONNECTED, {}, handler.opponent_disconnected_event);
    EXPECT_EQ(over, "enemy: Opponent disconnected");
    EXPECT_EQ(lines.back(), (LogLine{"⚠\uFE0F Opponent disconnected!", colors::ORANGE}));
    EXPECT_EQ(hud->messages.back(), (LogLine{"Error: Opponent disconnected", colors::RED}));
}

TEST_F(BattleNetworkTest, ShadowManagerPreviewsAndOutgoingIds) {
    EXPECT_EQ(NetworkBattleManager::outgoing_id("17"), 17);
    EXPECT_EQ(NetworkBattleManager::outgoing_id("local_0"), static_cast<int64_t>(string_hash32("local_0")));
    deliver(rpc::CLIENT_MECH_DEPLOYED, {1, Dict{{"walk_mp", 1}, {"jump_mp", 0}}, Array{0, 0}, 0, "enemy"},
            handler.my_mech_confirmed);
    deliver(rpc::CLIENT_MECH_DEPLOYED, {2, Dict{{"walk_mp", 2}}, Array{5, 5}, 0, "player"},
            handler.enemy_mech_created);
    MovementOptions options = manager->get_movement_options("1");
    EXPECT_TRUE(options.jump.empty());
    for (HexCoord hex : options.walk) {
        EXPECT_TRUE(hex.q >= 0 && hex.r >= 0);
        EXPECT_NE(hex, (HexCoord{0, 0}));
    }
    EXPECT_EQ(options.walk.size(), 3u);
    MechState* a = manager->get_state()->get_mech("1");
    MechState* d = manager->get_state()->get_mech("2");
    a->movement_type_used = GameEnums::MovementType::WALK;
    d->movement_type_used = GameEnums::MovementType::RUN;
    EXPECT_EQ(manager->get_attack_modifier("1", "2", 0), 1 + 2 + 2); // preview distance 5
    d->position = {0, 22};
    EXPECT_GE(manager->get_attack_modifier("1", "2", 0), 99);
    EXPECT_EQ(manager->get_valid_targets("1"), (std::vector<std::string>{"2"}));
    // Requests: the empty path is reported first; a charge goes out as "punch".
    std::vector<std::string> errors;
    manager->error_occurred.connect(
        [&](int c, const std::string& m) { errors.push_back(std::to_string(c) + " " + m); });
    manager->request_execute_movement("nope", {}, GameEnums::MovementType::WALK);
    EXPECT_EQ(errors, (std::vector<std::string>{"3 Empty path"}));
    manager->request_physical_attack("1", "2", GameEnums::PhysicalAttackType::CHARGE);
    EXPECT_EQ(last(rpc::SERVER_REQUEST_PHYSICAL_ATTACK).args, (Array{4, 1, 2, "punch"}));
    EXPECT_EQ(manager->pending_action(), "physical");
}

TEST_F(BattleNetworkTest, AdapterRegistersNodesAndSyncsThem) {
    auto* unit = harness.tree->root()->add_child_as(std::make_unique<Mech>());
    unit->mech_name = "Hunter";
    unit->walk_mp = 0;
    unit->run_mp = 0;
    EXPECT_EQ(adapter->register_mech(unit, "enemy"), "local_0");
    MechState* state = manager->get_state()->get_mech("local_0");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->walk_mp, 4);
    EXPECT_EQ(state->run_mp, 6);
    EXPECT_EQ(adapter->get_mech_node("local_0"), unit);
    // An unregistered node reaches no controller.
    OutputCapture output;
    Mech stranger;
    adapter->attack(unit, &stranger, 0);
    EXPECT_EQ(output.errors, (std::vector<std::string>{"BattleSceneAdapter: Invalid attacker or target"}));
    // A state change that marks the mech inactive hides its node.
    state->is_active = false;
    manager->state_changed.emit(manager->get_state());
    EXPECT_FALSE(unit->is_visible());
}

TEST_F(BattleNetworkTest, ADeploymentRequestCarriesTheUnitsOwnTonnageAndHeat) {
    // A 20-ton Locust from the mech library, built as the battle builds its units.
    MechFactory factory;
    std::unique_ptr<Mech> built =
        factory.create_for_deployment(MechBayManager::library_row("Locust", "LCT-1V"), "enemy");
    ASSERT_EQ(built->tonnage, 20);
    // A heat scale of its own, not the 30 every unit starts with.
    built->heat_capacity = 22;
    built->heat_dissipation = 12;
    Mech* locust = harness.tree->root()->add_child_as(std::move(built));
    const std::string id = adapter->register_mech(locust, "enemy");
    ASSERT_FALSE(id.empty());
    manager->request_deploy_mech(id, {2, 1}, 3);
    const ServerCall deploy = last(rpc::SERVER_REQUEST_DEPLOY_MECH);
    ASSERT_EQ(deploy.args.size(), 4u);
    const Dict& sent = deploy.args[1].dict_or_empty();
    EXPECT_EQ(sent.get_int("tonnage"), 20);
    EXPECT_EQ(sent.get_int("heat_capacity"), locust->heat_capacity);
    EXPECT_EQ(sent.get_int("heat_dissipation"), locust->heat_dissipation);
    EXPECT_EQ(deploy.args[2], (Value(Array{2, 1})));
}

} // namespace
} // namespace vordane
