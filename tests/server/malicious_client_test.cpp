// A modified client tries every guard, and each attempt is refused with its reason and changes nothing:
// the match record, the dice and the opponent's view stay as they were.
//
// Game-state guards run against the real match runner (the sender id is what the transport would
// give); wire-level guards (wrong types and counts, calls of the other direction, garbage) run over real
// ENet against the real server scene, whose answers must still come afterwards. What a peer can make
// the server do besides (write log lines, decode values) stays within its bounds.
#include "allocation_probe.hpp"
#include "engine/core/engine_log.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/utf8.hpp"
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
