// A modified client tries every guard, and each attempt is refused with its reason and changes nothing:
// the match record, the dice and the opponent's view stay as they were.
//
// Game-state guards run against the real match runner (the sender id is what the transport would
// give); wire-level guards (wrong types and counts, calls of the other direction, garbage) run over real
// ENet against the real server scene, whose answers must still come afterwards.
#include "engine/core/utf8.hpp"
#include "online/online_test_support.hpp"
#include "server/server_main.hpp"
#include "server_test_support.hpp"

#include <gtest/gtest.h>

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
