// A modified client tries every guard, and each attempt is refused with its reason and changes nothing:
// the match record, the dice and the opponent's view stay as they were.
//
// Game-state guards run against the real match runner (the sender id is what the transport would
// give); wire-level guards (wrong types and counts, calls of the other direction, garbage) run over real
// ENet against the real server scene, whose answers must still come afterwards. What a peer can make
// the server do besides (write log lines, decode values) stays within its bounds.
//
// A hostile client may also try to hold what others need without breaking a rule: slots (silent
// connections, connections beyond the slots), a match (never answering a wait), the transport (a packet
// above the limit). Each ends within its limit and leaves the server serving others.
#include "allocation_probe.hpp"
#include "engine/core/engine_log.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/utf8.hpp"
#include "engine/net/net_test_support.hpp"
#include "foundation/log.hpp"
#include "foundation/peer_line_log.hpp"
#include "online/online_test_support.hpp"
#include "server/server_main.hpp"
#include "server_scene_fixture.hpp"
#include "server_test_support.hpp"
#include "support/hostile_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vordane {
namespace {

using test::RunnerFixture;
using test::SentCall;

// Everything of a match a request could change.
Value snapshot(const ServerMatchState& m) {
    Array mechs;
    for (const auto& [id, mech] : m.mechs)
        mechs.push_back(Dict{{"id", id}, {"mech", mech}});
    return Dict{{"phase", m.current_phase},
                {"turn", m.current_turn},
                {"mechs", mechs},
                {"flags", Array{m.player1_ready, m.player2_ready, m.player1_deployed, m.player2_deployed,
                                m.player1_roll_ready, m.player2_roll_ready, m.player1_start_ready,
                                m.player2_start_ready, m.activation_open, m.physical_attack_made}},
                {"order", Value(Array(m.units_to_activate.begin(), m.units_to_activate.end()))},
                {"index", m.current_unit_index},
                {"serial", static_cast<int64_t>(m.activation_serial)},
                {"dice_step", static_cast<int64_t>(m.dice.step())},
                {"next_id", m.next_mech_id},
                {"counts", Array{m.player1_mech_count, m.player2_mech_count}}};
}

// A clear board with water in both zones and in the middle.
std::shared_ptr<const ServerBoard> open_board() {
    HexCellMap cells(ServerBoard::WIDTH, ServerBoard::HEIGHT);
    for (auto [hex, cell] : cells)
        cell.set_map_walkable(true);
    for (HexCoord water : {HexCoord{2, 14}, HexCoord{2, 3}, HexCoord{5, 10}}) {
        cells.at(water).terrain = TerrainType::WATER;
        cells.at(water).set_map_walkable(false);
    }
    return std::make_shared<const ServerBoard>(cells);
}

class MaliciousClient : public RunnerFixture {
  protected:
    struct Attempt {
        const char* what;
        std::function<void()> send;
        int sender;
        std::string reason;
    };

    void SetUp() override {
        RunnerFixture::SetUp();
        match().board = open_board();
    }

    void expect_refused(const std::vector<Attempt>& attempts) {
        for (const Attempt& a : attempts) {
            const Value before = snapshot(match());
            const size_t sent_before = sent.size();
            a.send();
            ASSERT_TRUE(live()) << a.what;
            EXPECT_EQ(snapshot(match()), before) << a.what << ": the match changed";
            ASSERT_EQ(sent.size(), sent_before + 1) << a.what << ": one answer, to the sender only";
            EXPECT_EQ(sent.back().peer, a.sender) << a.what;
            EXPECT_EQ(sent.back().call, "client_action_rejected") << a.what;
            EXPECT_EQ(sent.back().args.at(0).as_string(), a.reason) << a.what;
        }
    }

    Dict hunchback() { return LanceData::get_player_lance()[2]; }
    int64_t place(int peer, HexCoord hex, int64_t facing = 0) {
        const int64_t id = match().next_mech_id;
        runner->_handle_deploy_request(peer, MATCH, hunchback(), {hex.q, hex.r}, facing);
        return match().next_mech_id > id ? id : -1;
    }
};

TEST_F(MaliciousClient, EveryGuardRefusesAndChangesNothing) {
    expect_refused({
        {"deploy before both scenes are ready",
         [&] {
             place(P1, {4, 13});
         },
         P1, "Not deployment phase"},
        {"deployment complete before deployment", [&] { runner->_handle_deployment_complete(P1, MATCH); }, P1,
         "Not deployment phase"},
        {"a roll notice before deployment", [&] { runner->_handle_initiative_roll_ready(P2, MATCH); }, P2,
         "Not waiting for initiative rolls"},
    });
    both_ready();
    for (int q = 4; q < 8; ++q)
        ASSERT_GT(place(P1, {q, 13}), 0);
    const int64_t enemy = place(P2, {4, 2});
    ASSERT_GT(enemy, 0);
    Dict inflated_armor = hunchback();
    inflated_armor["armor"]["center_torso"].dict().set("max", 999);
    inflated_armor["armor"]["center_torso"].dict().set("current", 999);
    Dict inflated_damage = hunchback();
    inflated_damage["weapons"].array()[0].dict().set("damage", 500);
    // A Hunchback walks 4 and cannot jump; no 50-ton unit of the game walks 20.
    Dict inflated_movement = hunchback();
    for (const auto& [key, value] :
         {std::pair<const char*, int>{"walk_mp", 20}, {"run_mp", 20}, {"jump_mp", 10}})
        inflated_movement.set(key, value);
    // The 35-ton Jenner as 100 tons (kicks for 20): no 100-ton unit walks 7.
    Dict heavier_jenner = LanceData::get_player_lance()[3];
    ASSERT_EQ(heavier_jenner.get_int("tonnage"), 35);
    heavier_jenner.set("tonnage", 100);
    // The Hunchback as a 65-ton unit, movement and all fitting one: its structure is still 50 tons'.
    Dict heavier_hunchback = hunchback();
    heavier_hunchback.set("tonnage", 65);
    expect_refused({
        {"a fifth mech",
         [&] {
             place(P1, {8, 13});
         },
         P1, "Deployment limit reached"},
        {"facing 99",
         [&] {
             place(P2, {5, 2}, 99);
         },
         P2, "Invalid facing"},
        {"a hex off the board",
         [&] {
             place(P2, {30, 2});
         },
         P2, "Hex out of bounds"},
        {"a hex in water",
         [&] {
             place(P2, {2, 3});
         },
         P2, "Terrain impassable"},
        {"a hex in the other side's zone",
         [&] {
             place(P2, {5, 14});
         },
         P2, "Invalid deployment zone"},
        {"a hex already taken",
         [&] {
             place(P2, {4, 2});
         },
         P2, "Hex already occupied"},
        {"a hex of three numbers",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, hunchback(), {5, 2, 0}, 0);
         },
         P2, "Invalid hex"},
        {"inflated armor",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, inflated_armor, {6, 2}, 0);
         },
         P2, "Invalid armor"},
        {"inflated damage",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, inflated_damage, {6, 2}, 0);
         },
         P2, "Invalid weapon data"},
        {"an armourless unit that nothing can destroy",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, Dict{{"tonnage", 50}}, {6, 2}, 0);
         },
         P2, "Incomplete unit record"},
        {"a unit without its rear armour",
         [&] {
             Dict no_rear = hunchback();
             no_rear["armor"].dict().erase("center_torso_rear");
             runner->_handle_deploy_request(P2, MATCH, no_rear, {6, 2}, 0);
         },
         P2, "Incomplete unit record"},
        {"inflated movement points",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, inflated_movement, {6, 2}, 0);
         },
         P2, "Invalid walk_mp"},
        {"a light unit sent as an assault one",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, heavier_jenner, {6, 2}, 0);
         },
         P2, "Invalid walk_mp"},
        {"a medium unit sent as a heavy one",
         [&] {
             runner->_handle_deploy_request(P2, MATCH, heavier_hunchback, {6, 2}, 0);
         },
         P2, "Invalid internal structure"},
        {"a match of its own",
         [&] {
             runner->_handle_deploy_request(P2, 77, hunchback(), {6, 2}, 0);
         },
         P2, "Invalid or expired match"},
        {"another's match",
         [&] {
             runner->_handle_deploy_request(9, MATCH, hunchback(), {6, 2}, 0);
         },
         9, "Invalid or expired match"},
        {"ready again", [&] { runner->_handle_client_ready(P1, MATCH); }, P1, "Not waiting for clients"},
    });
    deploy_complete();
    expect_refused({
        {"deploying after completion",
         [&] {
             place(P2, {6, 2});
         },
         P2, "Not deployment phase"},
        {"start before the roll", [&] { runner->_handle_start_battle_ready(P1, MATCH); }, P1,
         "Not waiting for battle start"},
    });
    roll_and_start();
    expect_refused({
        {"a move in the pause before the first activation",
         [&] {
             runner->_handle_move_request(owner_of(match().units_to_activate[0]), MATCH,
                                          match().units_to_activate[0], {4, 11}, 1);
         },
         owner_of(match().units_to_activate[0]), "No unit is active"},
    });
    harness.advance(0.6);
    const int64_t active = active_unit();
    const int mover = owner_of(active);
    const int waiter = match().opponent_of(mover);
    int64_t waiter_mech = -1;
    for (const auto& [id, m] : match().mechs)
        if (m.get_int("owner_peer") == waiter) waiter_mech = id;
    const HexCoord at = *hex_from_value(match().find_mech(active)->get("hex_position"));
    const HexCoord water = mover == P1 ? HexCoord{2, 14} : HexCoord{2, 3};
    expect_refused({
        {"out of turn",
         [&] {
             runner->_handle_move_request(waiter, MATCH, waiter_mech, {at.q, at.r}, 1);
         },
         waiter, "Not this mech's turn to activate"},
        {"turn in place out of turn", [&] { runner->_handle_rotate_request(waiter, MATCH, waiter_mech, 1); },
         waiter, "Not this mech's turn to activate"},
        {"a forged mech id: the opponent's",
         [&] {
             runner->_handle_move_request(waiter, MATCH, active, {at.q, at.r}, 1);
         },
         waiter, "Not your mech"},
        {"a forged mech id: none",
         [&] {
             runner->_handle_move_request(mover, MATCH, 999, {at.q, at.r}, 1);
         },
         mover, "Mech not found"},
        {"into water",
         [&] {
             runner->_handle_move_request(mover, MATCH, active, {water.q, water.r}, 1);
         },
         mover, "Terrain impassable"},
        {"off the board",
         [&] {
             runner->_handle_move_request(mover, MATCH, active, {at.q, mover == P1 ? 16 : -1}, 1);
         },
         mover, mover == P1 ? "Hex out of bounds" : "Hex out of bounds (negative)"},
        {"fire in the movement phase",
         [&] { runner->_handle_fire_request(mover, MATCH, active, waiter_mech, {0}); }, mover,
         "Not weapon attack phase"},
        {"a second roll", [&] { runner->_handle_initiative_roll_ready(waiter, MATCH); }, waiter,
         "Not waiting for initiative rolls"},
        {"a repeated start", [&] { runner->_handle_start_battle_ready(waiter, MATCH); }, waiter,
         "Not waiting for battle start"},
        {"a call for the match runner's other match",
         [&] { runner->_handle_end_activation(mover, 5, active); }, mover, "Invalid or expired match"},
    });

    // Weapon phase: the player's first mech faces the enemy three hexes away.
    end_all_activations("movement");
    ASSERT_EQ(match().current_phase, "weapon_attack");
    match().find_mech(1)->set("hex_position", Array{4, 8});
    match().find_mech(enemy)->set("hex_position", Array{4, 5});
    harness.advance(0.6);
    while (live() && match().current_phase == "weapon_attack" && active_unit() != 1) {
        runner->_handle_end_activation(owner_of(active_unit()), MATCH, active_unit());
        harness.advance(0.6);
    }
    ASSERT_EQ(active_unit(), 1);
    expect_refused({
        {"one weapon twice in a salvo",
         [&] {
             runner->_handle_fire_request(P1, MATCH, 1, enemy, {0, 0});
         },
         P1, "Duplicate weapon index"},
        {"a weapon the mech does not have",
         [&] {
             runner->_handle_fire_request(P1, MATCH, 1, enemy, {0, 40});
         },
         P1, "Weapon index out of range"},
        {"at its own side", [&] { runner->_handle_fire_request(P1, MATCH, 1, 2, {0}); }, P1,
         "Cannot attack ally"},
        {"indices that are no numbers", [&] { runner->_handle_fire_request(P1, MATCH, 1, enemy, {"0"}); }, P1,
         "Invalid weapon index type"},
    });
    runner->_handle_fire_request(P1, MATCH, 1, enemy, {3}); // the small laser: the enemy lives on
    ASSERT_EQ(sent.back().call, "client_weapons_fired");
    expect_refused({
        {"a second salvo", [&] { runner->_handle_fire_request(P1, MATCH, 1, enemy, {1}); }, P1,
         "Already fired this turn"},
    });

    // Physical phase: side by side.
    end_all_activations("weapon_attack");
    ASSERT_TRUE(live());
    ASSERT_EQ(match().current_phase, "physical_attack");
    match().find_mech(enemy)->set("hex_position", Array{4, 7});
    harness.advance(0.6);
    while (live() && match().current_phase == "physical_attack" && active_unit() != 1) {
        runner->_handle_end_activation(owner_of(active_unit()), MATCH, active_unit());
        harness.advance(0.6);
    }
    ASSERT_EQ(active_unit(), 1);
    if (!match().find_mech(enemy)->get_bool("is_destroyed")) {
        runner->_handle_physical_request(P1, MATCH, 1, enemy, "punch_left");
        ASSERT_EQ(sent.back().call, "client_physical_attack_result");
        if (live())
            expect_refused({
                {"a second punch",
                 [&] { runner->_handle_physical_request(P1, MATCH, 1, enemy, "punch_right"); }, P1,
                 "Physical attack already made this activation"},
                {"a kick after the punch",
                 [&] { runner->_handle_physical_request(P1, MATCH, 1, enemy, "kick"); }, P1,
                 "Physical attack already made this activation"},
            });
    }
}

// --- Silence at a wait ---

// The waits on both players' notices, in the order a match meets them.
enum class Wait { SCENE_LOADED, DEPLOYMENT_COMPLETE, INITIATIVE_ROLL, BATTLE_START, NEXT_TURNS_ROLL };

enum class Silent { FIRST, SECOND, NEITHER };

struct SilenceCase {
    const char* name;
    Wait wait;
    Silent silent;
};
void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.name;
}

class MaliciousClientSilence : public RunnerFixture, public ::testing::WithParamInterface<SilenceCase> {
  protected:
    // Both players answer every wait before `wait`; at `wait` only the honest one does.
    void play_up_to(Wait wait, int silent) {
        auto answer = [&](const std::function<void(int)>& notice) {
            for (int peer : {P1, P2})
                if (peer != silent && silent != 0) notice(peer);
        };
        if (wait == Wait::SCENE_LOADED) return answer([&](int p) { runner->_handle_client_ready(p, MATCH); });
        both_ready();
        ASSERT_GT(deploy(P1), 0);
        ASSERT_GT(deploy(P2), 0);
        if (wait == Wait::DEPLOYMENT_COMPLETE)
            return answer([&](int p) { runner->_handle_deployment_complete(p, MATCH); });
        deploy_complete();
        if (wait == Wait::INITIATIVE_ROLL)
            return answer([&](int p) { runner->_handle_initiative_roll_ready(p, MATCH); });
        runner->_handle_initiative_roll_ready(P1, MATCH);
        runner->_handle_initiative_roll_ready(P2, MATCH);
        if (wait == Wait::BATTLE_START)
            return answer([&](int p) { runner->_handle_start_battle_ready(p, MATCH); });
        runner->_handle_start_battle_ready(P1, MATCH);
        runner->_handle_start_battle_ready(P2, MATCH);
        for (const char* phase : {"movement", "weapon_attack", "physical_attack"})
            end_all_activations(phase);
        harness.advance(ServerBattleManager::PHASE_START_DELAY + ServerBattleManager::NEXT_TURN_DELAY + 0.1);
        ASSERT_TRUE(live());
        ASSERT_EQ(match().current_phase, "waiting_for_rolls");
        ASSERT_EQ(match().current_turn, 2);
        answer([&](int p) { runner->_handle_initiative_roll_ready(p, MATCH); });
    }
};

// A player who never answers cannot hold the match: when the wait's time runs out it forfeits. Its
// opponent is told as when a player leaves and is recorded as the winner; the silent player is told it
// lost. Before the limit nothing ends.
TEST_P(MaliciousClientSilence, TheSilentSideForfeitsWhenTheWaitRunsOut) {
    const SilenceCase& param = GetParam();
    const struct {
        Wait wait;
        int silent;
    } c{param.wait, param.silent == Silent::FIRST ? P1 : param.silent == Silent::SECOND ? P2 : 0};
    std::vector<std::array<std::string, 2>> finished;
    runner->battle_finished.connect([&](int64_t id, const std::string& winner, const std::string& reason) {
        EXPECT_EQ(id, MATCH);
        finished.push_back({winner, reason});
    });
    play_up_to(c.wait, c.silent);
    ASSERT_FALSE(HasFatalFailure());
    const std::string phase = match().current_phase;
    const size_t sent_before = sent.size();

    harness.advance(ServerBattleManager::CLIENT_WAIT_TIME_LIMIT - 1.0);
    ASSERT_TRUE(live()) << "ended before its time";
    EXPECT_EQ(match().current_phase, phase);
    EXPECT_EQ(sent.size(), sent_before);
    harness.advance(1.1);
    ASSERT_FALSE(live()) << "still waiting in " << phase;

    const std::vector<SentCall> told(sent.begin() + static_cast<std::ptrdiff_t>(sent_before), sent.end());
    ASSERT_EQ(finished.size(), 1u);
    if (c.silent == 0) {
        EXPECT_EQ(finished[0][0], "draw");
        ASSERT_EQ(told.size(), 2u);
        for (const SentCall& call : told) {
            EXPECT_EQ(call.call, "client_battle_ended");
            EXPECT_EQ(call.args, (Array{"draw", ServerBattleManager::NEITHER_ANSWERED}));
        }
        return;
    }
    const int honest = c.silent == P1 ? P2 : P1;
    const std::string honest_team = honest == P1 ? "player" : "enemy";
    EXPECT_EQ(finished[0][0], honest_team);
    EXPECT_EQ(finished[0][1], ServerBattleManager::WAIT_TIMED_OUT);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].peer, honest);
    EXPECT_EQ(told[0].call, "client_opponent_disconnected");
    EXPECT_EQ(told[1].peer, c.silent);
    EXPECT_EQ(told[1].call, "client_battle_ended");
    EXPECT_EQ(told[1].args, (Array{honest_team, ServerBattleManager::WAIT_TIMED_OUT}));

    // Nothing of the match is left to answer or to wait.
    const size_t after = sent.size();
    runner->_handle_initiative_roll_ready(c.silent, MATCH);
    ASSERT_EQ(sent.size(), after + 1);
    EXPECT_EQ(sent.back().args[0].as_string(), "Invalid or expired match");
    harness.advance(ServerBattleManager::ACTIVATION_TIME_LIMIT + 1.0);
    EXPECT_EQ(sent.size(), after + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, MaliciousClientSilence,
    ::testing::Values(SilenceCase{"SceneLoadedFirstSilent", Wait::SCENE_LOADED, Silent::FIRST},
                      SilenceCase{"SceneLoadedSecondSilent", Wait::SCENE_LOADED, Silent::SECOND},
                      SilenceCase{"DeploymentCompleteFirstSilent", Wait::DEPLOYMENT_COMPLETE, Silent::FIRST},
                      SilenceCase{"DeploymentCompleteSecondSilent", Wait::DEPLOYMENT_COMPLETE,
                                  Silent::SECOND},
                      SilenceCase{"InitiativeRollFirstSilent", Wait::INITIATIVE_ROLL, Silent::FIRST},
                      SilenceCase{"InitiativeRollSecondSilent", Wait::INITIATIVE_ROLL, Silent::SECOND},
                      SilenceCase{"BattleStartFirstSilent", Wait::BATTLE_START, Silent::FIRST},
                      SilenceCase{"BattleStartSecondSilent", Wait::BATTLE_START, Silent::SECOND},
                      SilenceCase{"NextTurnsRollSecondSilent", Wait::NEXT_TURNS_ROLL, Silent::SECOND},
                      SilenceCase{"InitiativeRollNeitherAnswers", Wait::INITIATIVE_ROLL, Silent::NEITHER}),
    [](const ::testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.name); });

// --- Over real ENet against the server scene ---

class MaliciousClientOverEnet : public test::ServerSceneFixture {
  protected:
    bool failed(const test::RawClient& raw) const {
        return raw.api.get_peer().get_connection_status() == MultiplayerPeer::Status::DISCONNECTED;
    }
    bool all_failed(const std::vector<test::RawClient*>& raws) const {
        return std::all_of(raws.begin(), raws.end(), [&](auto* r) { return failed(*r); });
    }
    static bool all_connected(const std::vector<test::RawClient*>& raws) {
        return std::all_of(raws.begin(), raws.end(), [](auto* r) { return r->connected(); });
    }
    int lines(const std::string& message) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                              [&](const auto& line) { return line.message == message; }));
    }
    EngineLogCapture log;
};

// Connections that never register hold no slot for long: each is closed when the registration time
// runs out (not before), counted, and logged once; then an honest pair connects and is paired.
TEST_F(MaliciousClientOverEnet, SilentConnectionsAreClosedWhenTheRegistrationTimeRunsOut) {
    const uint64_t start = Host::get().ticks_usec();
    std::vector<test::RawClient*> silent;
    for (int i = 0; i < NetworkManager::MAX_CLIENTS; ++i)
        silent.push_back(&add_raw());
    ASSERT_TRUE(pump([&] { return all_connected(silent); }));
    ASSERT_EQ(network->get_player_count(), NetworkManager::MAX_CLIENTS);
    EXPECT_EQ(network->get_unregistered_closed_count(), 0u) << "closed before their time";

    ASSERT_TRUE(pump([&] { return network->get_player_count() == 0; }, 30.0));
    EXPECT_GE(Host::get().ticks_usec() - start,
              static_cast<uint64_t>(NetworkManager::REGISTRATION_TIME_LIMIT * 1e6));
    EXPECT_EQ(network->get_unregistered_closed_count(), static_cast<uint64_t>(NetworkManager::MAX_CLIENTS));
    EXPECT_EQ(network->api().get_peer().get_peer_ids().size(), 0u);
    EXPECT_EQ(lines("Connection closed: not registered in time"), 1);
    ASSERT_TRUE(pump([&] { return all_failed(silent); }));

    const auto [a, b] = paired_pair();
    EXPECT_EQ(a->named(rpc::CLIENT_MATCH_FOUND).size(), 1u);
    EXPECT_EQ(b->named(rpc::CLIENT_MATCH_FOUND).size(), 1u);
    EXPECT_EQ(runner().active_battles.size(), 1u);
}

// Each connection has its own registration time: one that came later is closed when its own time runs
// out, neither with the first one nor never.
TEST_F(MaliciousClientOverEnet, EachSilentConnectionIsClosedWhenItsOwnTimeRunsOut) {
    const double limit = NetworkManager::REGISTRATION_TIME_LIMIT;
    test::RawClient& early = add_raw();
    ASSERT_TRUE(pump([&] { return all_connected({&early}); }));
    harness.advance(limit / 2);
    test::RawClient& late = add_raw();
    ASSERT_TRUE(pump([&] { return all_connected({&late}); }));

    harness.advance(limit / 2 + 0.5);
    ASSERT_TRUE(pump([&] { return failed(early); }));
    EXPECT_EQ(network->get_unregistered_closed_count(), 1u);
    EXPECT_EQ(network->get_player_count(), 1);
    EXPECT_TRUE(all_connected({&late}));

    harness.advance(limit / 2);
    ASSERT_TRUE(pump([&] { return failed(late); }));
    EXPECT_EQ(network->get_unregistered_closed_count(), 2u);
    EXPECT_EQ(network->get_player_count(), 0);
}

// Silent connections from one address fill every slot (and would come back as soon as they are closed).
// A player from another address is not kept out even for their registration time: once they have had a
// moment to register, each newcomer from elsewhere takes the slot of the longest-connected silent one,
// which is told and counted. A newcomer from the crowded address itself is refused: connections from one
// address cannot turn each other out to keep their slots young.
TEST_F(MaliciousClientOverEnet, ASilentConnectionGivesWayToANewOneFromAnotherAddress) {
    std::vector<test::RawClient*> silent;
    for (int i = 0; i < NetworkManager::MAX_CLIENTS; ++i)
        silent.push_back(&add_raw());
    ASSERT_TRUE(pump([&] { return all_connected(silent); }));
    harness.advance(NetworkManager::UNREGISTERED_GIVES_WAY_AFTER);

    test::RawClient& same_address = add_raw();
    ASSERT_TRUE(pump([&] { return failed(same_address); }));
    EXPECT_EQ(network->api().get_peer().get_displaced_peer_count(), 0u);
    EXPECT_EQ(network->api().get_peer().get_refused_connection_count(), 1u);
    EXPECT_TRUE(all_connected(silent));

    const auto [a, b] = paired_pair("127.0.0.2");
    EXPECT_EQ(a->named(rpc::CLIENT_MATCH_FOUND).size(), 1u);
    EXPECT_EQ(b->named(rpc::CLIENT_MATCH_FOUND).size(), 1u);
    EXPECT_EQ(network->api().get_peer().get_displaced_peer_count(), 2u);
    EXPECT_EQ(network->get_player_count(), NetworkManager::MAX_CLIENTS);
    EXPECT_EQ(lines("Connection closed: gave way to a new one before confirming"), 1);
    // The two that gave way were the first to come, and they know it.
    ASSERT_TRUE(pump([&] { return failed(*silent[0]) && failed(*silent[1]); }));
    EXPECT_EQ(std::count_if(silent.begin(), silent.end(), [&](auto* r) { return failed(*r); }), 2);
    // Registered players never give way: with every slot now registered, a newcomer is refused.
    for (size_t i = 2; i < silent.size(); ++i)
        silent[i]->send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Late"});
    ASSERT_TRUE(pump([&] {
        return std::all_of(silent.begin() + 2, silent.end(),
                           [](auto* r) { return !r->named(rpc::CLIENT_REGISTRATION_CONFIRMED).empty(); });
    }));
    harness.advance(NetworkManager::UNREGISTERED_GIVES_WAY_AFTER);
    test::RawClient& newcomer = add_raw("127.0.0.3");
    ASSERT_TRUE(pump([&] { return failed(newcomer); }));
    EXPECT_EQ(network->api().get_peer().get_refused_connection_count(), 2u);
    EXPECT_TRUE(a->connected() && b->connected());
}

// With every slot held by registered players, every connection beyond them is refused at once (not left
// to retry until its own time-out), however many come together; the players stay.
TEST_F(MaliciousClientOverEnet, ConnectionsBeyondTheSlotsAreRefusedAtOnceHoweverManyComeTogether) {
    std::vector<test::RawClient*> players;
    for (int i = 0; i < NetworkManager::MAX_CLIENTS; ++i)
        players.push_back(&add_raw());
    ASSERT_TRUE(pump([&] { return all_connected(players); }));
    for (test::RawClient* p : players)
        p->send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Player"});
    ASSERT_TRUE(pump([&] {
        return std::all_of(players.begin(), players.end(),
                           [](auto* r) { return !r->named(rpc::CLIENT_REGISTRATION_CONFIRMED).empty(); });
    }));
    std::vector<test::RawClient*> excess;
    for (int i = 0; i < 6; ++i)
        excess.push_back(&add_raw());
    ASSERT_TRUE(pump([&] { return all_failed(excess); }));
    EXPECT_EQ(network->api().get_peer().get_refused_connection_count(), 6u);
    EXPECT_EQ(lines("Connection refused: server full"), 1);
    EXPECT_EQ(network->get_player_count(), NetworkManager::MAX_CLIENTS);
    EXPECT_TRUE(all_connected(players));
}

// An opponent that goes silent after the pairing loses the match by forfeit when the wait runs out;
// its connection stays, and both can queue again.
TEST_F(MaliciousClientOverEnet, ASilentOpponentForfeitsAndKeepsItsConnection) {
    const auto pair = paired_pair();
    test::RawClient* const honest = pair.first;
    test::RawClient* const silent = pair.second;
    honest->send_raw_call(rpc::SERVER_CLIENT_READY, {int64_t{1}});
    ASSERT_TRUE(pump([&] { return !honest->named(rpc::CLIENT_OPPONENT_DISCONNECTED).empty(); }, 30.0));
    ASSERT_TRUE(pump([&] { return !silent->named(rpc::CLIENT_BATTLE_ENDED).empty(); }));
    EXPECT_EQ(silent->named(rpc::CLIENT_BATTLE_ENDED)[0].args,
              (Array{"player", ServerBattleManager::WAIT_TIMED_OUT}));
    EXPECT_TRUE(runner().active_battles.empty());
    EXPECT_EQ(network->get_active_match_count(), 0);
    EXPECT_TRUE(silent->connected());
    EXPECT_EQ(network->get_player_count(), 2);
    silent->send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    honest->send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    ASSERT_TRUE(pump([&] { return honest->named(rpc::CLIENT_MATCH_FOUND).size() == 2; }));
}

// A packet above the limit never reaches the server's calls, but it is counted and logged like every
// other refusal, and its sender (whose later packets could never be delivered) is dropped at once.
TEST_F(MaliciousClientOverEnet, AnOversizePacketIsCountedLoggedAndItsSenderDropped) {
    test::RawEnetClient raw;
    ASSERT_TRUE(raw.connect(port));
    auto service = [&] { raw.service(); };
    ASSERT_TRUE(pump([&] {
        service();
        return raw.connected && !raw.received.empty();
    }));
    auto frame = [](const Bytes& call) {
        Bytes out{MultiplayerPeer::FRAME_PAYLOAD};
        out.insert(out.end(), call.begin(), call.end());
        return out;
    };
    ASSERT_TRUE(raw.send(frame(MultiplayerApi::encode_call(rpc::SERVER_REGISTER_PLAYER, {"Mallory"}))));
    ASSERT_TRUE(pump([&] {
        service();
        return raw.received.size() >= 2;
    }));
    ASSERT_EQ(network->get_player_count(), 1);
    const std::string huge(2 * MultiplayerPeer::MAX_PAYLOAD_BYTES, 'x');
    ASSERT_TRUE(raw.send(frame(MultiplayerApi::encode_call(rpc::SERVER_REGISTER_PLAYER, {huge}))));
    ASSERT_TRUE(pump([&] {
        service();
        return raw.disconnected;
    }));
    EXPECT_EQ(raw.disconnect_data, MultiplayerPeer::REFUSED_OVERSIZE_PACKET);
    EXPECT_EQ(network->api().get_peer().get_oversize_packet_count(), 1u);
    EXPECT_EQ(lines("Network packet dropped"), 1);
    EXPECT_EQ(network->get_player_count(), 0);

    const auto [a, b] = paired_pair();
    EXPECT_TRUE(still_answers(*a));
}

// A debug line's text was built before its level was checked: a request carrying a long list cost a copy
// of the list and its text on a server that writes no debug lines. Now nothing of it is built.
TEST_F(MaliciousClient, ALongListCostsNoDebugLineWhileDebugIsOff) {
    Log* log = static_cast<Log*>(harness.tree->add_service(std::make_unique<Log>()));
    log->min_level = Log::Level::INFO;
    OutputCapture quiet;
    const Dict mech = hunchback();
    const Array list(MultiplayerApi::MAX_CALL_ELEMENTS - 16, Value(1));
    struct Row {
        const char* what;
        std::function<void()> send;
    };
    const Row rows[] = {
        {"a deployment with a long hex", [&] { runner->_handle_deploy_request(P1, 77, mech, list, 0); }},
        {"a salvo of a long weapon list", [&] { runner->_handle_fire_request(P1, 77, 1, 2, list); }},
    };
    for (const Row& row : rows) {
        size_t bytes = 0;
        {
            test::AllocationProbe probe;
            row.send();
            bytes = probe.bytes();
        }
        EXPECT_EQ(last_rejection(P1), "Invalid or expired match") << row.what;
        // The refusal's own lines and answer take a few kilobytes; the list alone would take well over
        // a hundred.
        EXPECT_LT(bytes, 32u * 1024) << row.what;
    }
}

// The real server scene with a logger whose console lines the test reads.
class MaliciousClientOnTheWire : public test::ServerSceneFixture {
  protected:
    void SetUp() override {
        ServerSceneFixture::SetUp();
        log = static_cast<Log*>(harness.tree->add_service(std::make_unique<Log>()));
        log->min_level = Log::Level::INFO;
    }
    int lines_with(const std::string& text) const {
        auto has = [&](const std::string& line) { return line.find(text) != std::string::npos; };
        return static_cast<int>(std::count_if(out.printed.begin(), out.printed.end(), has) +
                                std::count_if(out.warnings.begin(), out.warnings.end(), has));
    }

    OutputCapture out;
    Log* log = nullptr;
};

// One peer filled the disk: every registration wrote three lines and every call for an unknown match
// two warnings, without limit. Every call is still answered; the lines keep to the peer's budget.
TEST_F(MaliciousClientOnTheWire, FloodedRegistrationsAndUnknownMatchesWriteABoundedLog) {
    test::RawClient& a = add_raw();
    ASSERT_TRUE(pump([&] { return a.connected(); }));
    const uint64_t start = Host::get().ticks_msec();
    constexpr size_t CALLS = 300;
    for (size_t i = 0; i < CALLS; ++i) {
        a.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Flood " + std::to_string(i)});
        a.send_raw_call(rpc::SERVER_CLIENT_READY, {int64_t{999}});
    }
    ASSERT_TRUE(pump(
        [&] {
            return a.named(rpc::CLIENT_REGISTRATION_CONFIRMED).size() == CALLS &&
                   a.named(rpc::CLIENT_ACTION_REJECTED).size() == CALLS;
        },
        30.0));
    EXPECT_EQ(a.last_rejection(), "Invalid or expired match");
    const double intervals =
        std::ceil(static_cast<double>(Host::get().ticks_msec() - start + 1) / PeerLineLog::INTERVAL_MSEC);
    const int budget = static_cast<int>(PeerLineLog::LINES_PER_PEER * intervals);
    struct Row {
        const char* line;
        int writers; // components that write it
    };
    const Row rows[] = {{"Player registered: Flood", 2},
                        {"Total players connected", 1},
                        {"Match not found", 1},
                        {"Invalid match participant", 1}};
    for (const Row& row : rows) {
        EXPECT_GE(lines_with(row.line), row.writers) << row.line;
        EXPECT_LE(lines_with(row.line), row.writers * budget) << row.line;
    }
    // After the interval the next line tells how many were passed over.
    EXPECT_EQ(lines_with("suppressed="), 0);
    harness.time.clock.advance_usec(PeerLineLog::INTERVAL_MSEC * 1000);
    a.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Flood again"});
    ASSERT_TRUE(pump([&] { return a.named(rpc::CLIENT_REGISTRATION_CONFIRMED).size() == CALLS + 1; }));
    EXPECT_EQ(
        lines_with("Player registered: Flood again | peer_id=" + std::to_string(a.id()) + ", suppressed="),
        2);
    log->flush();
    const std::optional<std::string> file = UserDir::read_text(log->get_log_path());
    ASSERT_TRUE(file.has_value());
    EXPECT_LT(std::count(file->begin(), file->end(), '\n'), 100);
}

// A remote call of a million small integers (1 MiB on the wire, some 40 MB as values) was decoded in full
// and reached its handler, which built a debug line of it. Now it is refused by its element count at the
// list's header, counted and logged as a refusal of its own kind, and the server goes on answering.
TEST_F(MaliciousClientOnTheWire, AMillionSmallIntegersAreRefusedByCountBeforeAnyValueIsBuilt) {
    EngineLogCapture engine_lines;
    test::RawClient& a = add_raw();
    ASSERT_TRUE(pump([&] { return a.connected(); }));
    const Bytes call = test::call_with_integer_list_bytes(rpc::SERVER_REQUEST_DEPLOY_MECH,
                                                          {int64_t{1}, Dict{}}, 1'000'000, {int64_t{0}});
    ASSERT_LE(call.size(), MultiplayerApi::MAX_CALL_BYTES);
    const uint64_t dropped = network->api().get_dropped_call_count();
    a.send_bytes(call);
    ASSERT_TRUE(pump([&] { return network->api().get_dropped_call_count() == dropped + 1; }, 30.0));
    EXPECT_TRUE(a.named(rpc::CLIENT_ACTION_REJECTED).empty()) << "the call reached its handler";
    const auto refusal =
        std::find_if(engine_lines.lines.begin(), engine_lines.lines.end(), [](const auto& l) {
            return l.message == "Remote call dropped" &&
                   l.context.get_string("call") == rpc::SERVER_REQUEST_DEPLOY_MECH;
        });
    ASSERT_NE(refusal, engine_lines.lines.end());
    EXPECT_EQ(refusal->context.get_string("reason"), "too many elements: more than " +
                                                         std::to_string(MultiplayerApi::MAX_CALL_ELEMENTS) +
                                                         " elements");
    EXPECT_TRUE(still_answers(a));
}

// Names and chat over real ENet from a modified client: characters a reader cannot see, or that reorder
// what follows, leave the registered name and the relayed message, so two players cannot look alike.
class MaliciousClientText : public test::OnlineFixture {};

TEST_F(MaliciousClientText, InvisibleCharactersLeaveNamesAndChat) {
    struct Row {
        const char* what;
        std::string text;
    };
    auto around = [](char32_t cp) { return "An" + utf8_encode(cp) + "n" + utf8_encode(cp); };
    const Row names[] = {
        {"left-to-right marks", around(0x200E)}, {"zero-width spaces", around(0x200B)},
        {"Arabic letter marks", around(0x061C)}, {"word joiners", around(0x2060)},
        {"byte-order marks", around(0xFEFF)},    {"soft hyphens", around(0x00AD)},
        {"tag characters", around(0xE0041)},
    };
    test::RawClient& mallory = add_raw();
    ASSERT_TRUE(pump([&] { return mallory.connected(); }));
    for (size_t i = 0; i < std::size(names); ++i) {
        mallory.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {names[i].text});
        ASSERT_TRUE(pump([&] { return mallory.named(rpc::CLIENT_REGISTRATION_CONFIRMED).size() > i; }));
        EXPECT_EQ(server->connected_players.at(mallory.id()).name, "Ann") << names[i].what;
    }

    // Paired with a second raw client; each message to the opponent arrives without the marks.
    test::RawClient& other = add_raw();
    ASSERT_TRUE(pump([&] { return other.connected(); }));
    other.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Ben"});
    mallory.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    other.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    ASSERT_TRUE(pump([&] { return !mallory.named(rpc::CLIENT_MATCH_FOUND).empty(); }));
    const int64_t match_id = mallory.named(rpc::CLIENT_MATCH_FOUND)[0].args.at(0).as_int();
    auto inside = [](char32_t cp) { return "g" + utf8_encode(cp) + "g"; };
    const Row chats[] = {
        {"a right-to-left mark", inside(0x200F)}, {"a zero-width joiner", inside(0x200D)},
        {"a soft hyphen", inside(0x00AD)},        {"a byte-order mark", inside(0xFEFF)},
        {"a cancel tag", inside(0xE007F)},
    };
    static_assert(std::size(chats) <= 5, "within the chat burst");
    for (size_t i = 0; i < std::size(chats); ++i) {
        mallory.send_raw_call(rpc::SERVER_SEND_CHAT, {match_id, chats[i].text});
        ASSERT_TRUE(pump([&] { return other.named(rpc::CLIENT_CHAT_MESSAGE).size() > i; })) << chats[i].what;
        EXPECT_EQ(other.named(rpc::CLIENT_CHAT_MESSAGE)[i].args, (Array{"Ann", "gg"})) << chats[i].what;
    }
}

} // namespace
} // namespace vordane
