// The network service node over real ENet on 127.0.0.1: the client role's states and signals, and the
// server role's lobby (registration, queue, pairing, chat relay, rejoin answers, departures, the
// forwarding of battle calls).
#include "online/battle_request_handler.hpp"
#include "online_test_support.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using test::OnlineFixture;

// The Lobby tests run one server NetworkManager and several clients from the shared fixture,
// pumping frames until a condition holds. Clients made by add_client or join act by themselves,
// while a RawClient sends single calls by name without registering, which reaches cases a normal
// client does not produce. A Recorder collects a client's signals and is connected before the
// event it is meant to catch. The tests then compare what the clients heard with the server's own
// queue and matches. The last two tests use no connection: they put a NetworkManager in a bare
// tree and check its environment switch and its answers when it has no children.
class Lobby : public OnlineFixture {
  protected:
    // Connects and waits until the client is in the lobby (its join is sent 0.5 s after the link).
    NetworkManager* join(const std::string& name) {
        NetworkManager* c = add_client(name);
        // The comparison relies on the order of the enum: IN_LOBBY and whatever is declared after
        // it count as joined, so a client that is paired before the next look still passes. EXPECT
        // is used because ASSERT cannot return from a function that has a return value; after a
        // timeout the test goes on with a client that is not in the lobby.
        EXPECT_TRUE(pump([c] { return c->connection_state >= ConnectionState::IN_LOBBY; })) << name;
        return c;
    }
    struct Recorder {
        // One entry per update, each the whole list as sent, so back() is the latest state this
        // client was told.
        std::vector<Array> lobby_lists;
        std::vector<std::pair<int64_t, std::string>> matches;
        std::vector<std::pair<std::string, std::string>> chats;
        int opponent_left = 0;
    };
    // The lambdas keep a raw pointer to the Recorder. It stays valid, as does the returned
    // reference, because the vector holds unique_ptrs: when it grows, the pointers move but the
    // Recorder stays where it is.
    Recorder& record(NetworkManager* c) {
        auto r = std::make_unique<Recorder>();
        Recorder* raw = r.get();
        c->lobby_updated.connect([raw](const Array& list) { raw->lobby_lists.push_back(list); });
        c->match_ready.connect(
            [raw](int64_t id, const std::string& team) { raw->matches.emplace_back(id, team); });
        c->chat_message_received.connect(
            [raw](const std::string& from, const std::string& text) { raw->chats.emplace_back(from, text); });
        c->battle_opponent_disconnected.connect([raw] { ++raw->opponent_left; });
        recorders.push_back(std::move(r));
        return *raw;
    }
    std::vector<std::unique_ptr<Recorder>> recorders;
};

// Keeps the order of the list, so a comparison also checks who stands first, without the test
// having to know the peer ids.
Array names_of(const Array& list) {
    Array out;
    for (const Value& entry : list)
        out.push_back(entry.get_string("name"));
    return out;
}

TEST_F(Lobby, TheTwoWhoWaitedLongestArePairedAndTheThirdWaits) {
    NetworkManager* a = add_client("Alice");
    Recorder& ra = record(a);
    // Alice must be in the lobby before Bob is even created. Otherwise either of the two could
    // reach the queue first, and the teams and names expected below could be swapped.
    ASSERT_TRUE(pump([a] { return a->connection_state == ConnectionState::IN_LOBBY; }));
    NetworkManager* b = add_client("Bob");
    Recorder& rb = record(b);
    ASSERT_TRUE(pump([a, b] { return a->is_in_match() && b->is_in_match(); }));
    NetworkManager* c = add_client("Carol");
    Recorder& rc = record(c);
    // Carol is checked for exactly IN_LOBBY, not for a later state: with the other two already
    // paired, nobody is left for her to meet.
    ASSERT_TRUE(pump([c] { return c->connection_state == ConnectionState::IN_LOBBY; }));

    EXPECT_EQ(a->get_current_match_id(), 1);
    EXPECT_EQ(b->get_current_match_id(), 1);
    // The one who waited longer becomes "player" and the later one "enemy".
    EXPECT_EQ(a->get_current_team(), "player");
    EXPECT_EQ(b->get_current_team(), "enemy");
    EXPECT_EQ(a->get_opponent_name(), "Bob");
    EXPECT_EQ(b->get_opponent_name(), "Alice");
    EXPECT_EQ(a->current_map_seed, b->current_map_seed);
    EXPECT_NE(a->current_map_seed, 0) << "0 would make each client build its own random map";
    ASSERT_FALSE(ra.lobby_lists.empty());
    // The list with both names goes out although the two are paired at once. Carol's list holds
    // her alone, so the pair had left the queue by then, and her join sent no new list to them.
    EXPECT_EQ(names_of(ra.lobby_lists.back()), (Array{"Alice", "Bob"}));
    EXPECT_EQ(names_of(rb.lobby_lists.back()), (Array{"Alice", "Bob"}));
    EXPECT_EQ(names_of(rc.lobby_lists.back()), (Array{"Carol"}));
    EXPECT_EQ(ra.matches, (std::vector<std::pair<int64_t, std::string>>{{1, "player"}}));

    const int pa = a->get_my_peer_id();
    const int pb = b->get_my_peer_id();
    EXPECT_EQ(server->get_active_match_count(), 1);
    EXPECT_EQ(server->get_opponent_peer_id(pa), pb);
    EXPECT_EQ(server->get_team_for_peer(pb), "enemy");
    EXPECT_EQ(server->get_match_for_peer(pa).get_int("player2"), pb);
    // A peer that is waiting has no match, and the lookup answers with an empty dictionary, not an
    // error.
    EXPECT_TRUE(server->get_match_for_peer(c->get_my_peer_id()).empty());
}

TEST_F(Lobby, AnUnregisteredPeerIsListedByItsIdAndJoiningTwiceQueuesOnce) {
    test::RawClient& raw = add_raw();
    ASSERT_TRUE(pump([&] { return raw.connected(); }));
    // The five calls give two lists: the first join sends one, the repeated join none, the leave
    // takes the peer out before any list could go to it, the second leave does nothing, and the
    // last join sends the other.
    raw.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    raw.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    raw.send_raw_call(rpc::SERVER_LEAVE_LOBBY, {});
    raw.send_raw_call(rpc::SERVER_LEAVE_LOBBY, {}); // not queued any more: nothing
    raw.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    ASSERT_TRUE(pump([&] { return raw.named(rpc::CLIENT_LOBBY_UPDATE).size() >= 2; }));
    // The wait above ends as soon as two lists are there. These extra frames give a wrong third
    // one the time to arrive before the count is checked.
    settle_frames(); // within the time the server leaves a connection to register
    EXPECT_EQ(server->lobby_queue.size(), 1u);
    const auto lists = raw.named(rpc::CLIENT_LOBBY_UPDATE);
    EXPECT_EQ(lists.size(), 2u) << "one list per join; the one who left is no longer sent the list";
    const std::string expected = "Player_" + std::to_string(raw.id());
    EXPECT_EQ(names_of(lists.back().args[0].array()), (Array{expected}));
    NetworkManager* b = add_client("Bob");
    ASSERT_TRUE(pump([b] { return b->is_in_match(); }));
    // The opponent is told the same fallback name that the lobby list shows, built from the peer
    // id.
    EXPECT_EQ(b->get_opponent_name(), expected);
}

TEST_F(Lobby, DeparturesUpdateTheQueueOrTellTheOpponent) {
    NetworkManager* waiting = join("Wendy");
    NetworkManager* other = add_client("Oscar");
    // Wendy and Oscar are paired first, so that Carl and Dora form a second match and the test can
    // see that only the match of the dropped player goes.
    ASSERT_TRUE(pump([&] { return waiting->is_in_match() && other->is_in_match(); }));
    NetworkManager* c = join("Carl");
    NetworkManager* d = add_client("Dora");
    Recorder& rd = record(d);
    ASSERT_TRUE(pump([&] { return c->is_in_match() && d->is_in_match(); }));
    EXPECT_EQ(server->get_active_match_count(), 2);

    // A player of a match drops: the opponent is told, the match goes.
    c->api().get_peer().close();
    // Closing the peer ends the link below NetworkManager, without disconnect_from_server, so the
    // server has only the transport's word that Carl is gone.
    ASSERT_TRUE(pump([&] { return rd.opponent_left == 1; }));
    EXPECT_EQ(server->get_active_match_count(), 1);

    // A waiting player drops: it leaves the queue, and the next to join waits instead of meeting a ghost.
    NetworkManager* g = join("Gus");
    // Gus is alone in the queue because the players before him were all paired or have left.
    ASSERT_EQ(server->lobby_queue.size(), 1u);
    g->api().get_peer().close();
    // The queue must be empty before Ivy joins, or she could be paired with Gus before the server
    // has noticed his departure.
    ASSERT_TRUE(pump([&] { return server->lobby_queue.empty(); }));
    NetworkManager* i = join("Ivy");
    Recorder& ri = record(i);
    // A wrong pairing would need some frames to show itself, so time passes before its absence is
    // checked.
    settle(0.2);
    EXPECT_FALSE(i->is_in_match());
    EXPECT_EQ(server->lobby_queue, (std::vector<int>{i->get_my_peer_id()}));
    NetworkManager* j = add_client("Jo");
    ASSERT_TRUE(pump([&] { return i->is_in_match() && j->is_in_match(); }));
    EXPECT_EQ(i->get_opponent_name(), "Jo");
    // Ivy's recorder was connected after her own join, so the test looks only at the last list,
    // the one that Jo's arrival caused.
    EXPECT_EQ(names_of(ri.lobby_lists.back()), (Array{"Ivy", "Jo"}));
}

TEST_F(Lobby, AnEndedMatchGivesNoForfeitWhenAPlayerLeavesAfterwards) {
    NetworkManager* a = join("Ann");
    NetworkManager* b = add_client("Ben");
    Recorder& rb = record(b);
    ASSERT_TRUE(pump([&] { return a->is_in_match() && b->is_in_match(); }));
    // The match is ended on the server itself, as no battle runs here. It is removed at once, so
    // Ann's later departure finds no match and Ben has no forfeit to hear of.
    server->end_match(1);
    EXPECT_EQ(server->get_active_match_count(), 0);
    a->disconnect_from_server();
    // Nothing is expected to arrive, so there is no condition to wait for; a fixed time is given
    // to a signal that must not come.
    settle(0.4);
    EXPECT_EQ(rb.opponent_left, 0);
}

TEST_F(Lobby, ChatGoesToTheOpponentCleanedCappedAndRateLimited) {
    NetworkManager* a = join("Ann");
    NetworkManager* b = add_client("Ben");
    Recorder& rb = record(b);
    ASSERT_TRUE(pump([&] { return a->is_in_match() && b->is_in_match(); }));
    // The newline and the escape byte are removed and the printable rest stays: "\x1b[2J" arrives
    // as "[2J", and the forged log line remains on the same line as "hello".
    a->send_chat_message("hello\n[00:00] [ERROR] fake\x1b[2J");
    ASSERT_TRUE(pump([&] { return rb.chats.size() == 1; }));
    EXPECT_EQ(rb.chats[0], (std::pair<std::string, std::string>{"Ann", "hello[00:00] [ERROR] fake[2J"}));
    a->send_chat_message(std::string(1000, 'x'));
    ASSERT_TRUE(pump([&] { return rb.chats.size() == 2; }));
    EXPECT_EQ(rb.chats[1].second.size(), NetworkManager::MAX_CHAT_LENGTH);
    // A chat naming another match is dropped; so is the burst beyond the rate limit (5, two used).
    a->send_call(1, rpc::SERVER_SEND_CHAT, {int64_t{99}, "wrong match"});
    for (int i = 0; i < 10; ++i)
        a->send_chat_message("spam " + std::to_string(i));
    // The test cannot stop at the fifth chat, or a sixth that was still on its way would go
    // unseen.
    settle(0.4);
    // "hello", the long text and "spam 0" to "spam 2" make five, so the chat for match 99 used up
    // no place in the limit.
    EXPECT_EQ(rb.chats.size(), 5u);
    EXPECT_EQ(rb.chats.back().second, "spam 2");
}

TEST_F(Lobby, RejoinsAreRefusedWithTheirReasons) {
    NetworkManager* a = join("Ann");
    NetworkManager* b = add_client("Ben");
    ASSERT_TRUE(pump([&] { return a->is_in_match() && b->is_in_match(); }));
    // The intruder belongs to no match. It asks first for match 7, which does not exist, and then
    // for match 1, whose two places are both held by connected players, so each request meets a
    // different reason.
    test::RawClient& intruder = add_raw();
    ASSERT_TRUE(pump([&] { return intruder.connected(); }));
    intruder.send_raw_call(rpc::SERVER_REQUEST_REJOIN, {int64_t{7}});
    intruder.send_raw_call(rpc::SERVER_REQUEST_REJOIN, {int64_t{1}});
    ASSERT_TRUE(pump([&] { return intruder.named(rpc::CLIENT_REJOIN_FAILED).size() == 2; }));
    // The answers are read by position, which relies on the two requests being handled in the
    // order they were sent.
    EXPECT_EQ(intruder.named(rpc::CLIENT_REJOIN_FAILED)[0].args, (Array{"Match not found or already ended"}));
    EXPECT_EQ(intruder.named(rpc::CLIENT_REJOIN_FAILED)[1].args, (Array{"No available slot in match"}));
    EXPECT_EQ(server->get_match_for_peer(a->get_my_peer_id()).get_int("player1"), a->get_my_peer_id())
        << "the match is untouched";
}

TEST_F(Lobby, NamesAreCleanedAndCapped) {
    NetworkManager* a = join("  \x1b]0;evil\x07Ma\nllory" + std::string(100, 'y'));
    const auto& entry = server->connected_players.at(a->get_my_peer_id());
    // The leading spaces, the escape and bell bytes and the newline are gone, which joins "Ma" and
    // "llory"; the first 11 characters are then "]0;evilMall".
    EXPECT_EQ(entry.name.substr(0, 11), "]0;evilMall");
    // The hundred added letters push the cleaned name over the limit, so its size must be exactly
    // the maximum.
    EXPECT_EQ(entry.name.size(), NetworkManager::MAX_PLAYER_NAME_LENGTH);
    // A name made of control characters alone is empty once cleaned and falls back to the one
    // built from the peer id. Ann is still waiting, so this client may be in a match already when
    // join looks at it.
    NetworkManager* empty = join("\n\t");
    EXPECT_EQ(server->connected_players.at(empty->get_my_peer_id()).name,
              "Player_" + std::to_string(empty->get_my_peer_id()));
}

// A stand-in for the match runner at the path the lobby forwards to.
class RecordingRunner : public Node, public BattleRequestHandler {
  public:
    // The node's name is part of the path, together with its parent "ServerMain" in the test
    // below. Both must stay as the lobby looks them up, or the calls do not arrive here.
    RecordingRunner() : Node("ServerBattleManager") {}
    std::vector<std::string> calls;
    // Each call becomes one line of text in order of arrival, so a single comparison of vectors
    // checks the order, the sender and the arguments together.
    void note(const std::string& text) { calls.push_back(text); }
    void _handle_client_ready(int s, int64_t m) override {
        note("ready " + std::to_string(s) + " " + std::to_string(m));
    }
    void _handle_deploy_request(int s, int64_t m, const Dict& d, const Array& h, int64_t f) override {
        note("deploy " + std::to_string(s) + " " + std::to_string(m) + " " + d.get_string("name") + " " +
             Value(h).to_string() + " " + std::to_string(f));
    }
    void _handle_deployment_complete(int s, int64_t) override { note("complete " + std::to_string(s)); }
    void _handle_initiative_roll_ready(int s, int64_t) override { note("roll " + std::to_string(s)); }
    void _handle_start_battle_ready(int s, int64_t) override { note("start " + std::to_string(s)); }
    void _handle_move_request(int s, int64_t, int64_t id, const Array& h, int64_t t) override {
        note("move " + std::to_string(s) + " " + std::to_string(id) + " " + Value(h).to_string() + " " +
             std::to_string(t));
    }
    void _handle_stand_up_request(int s, int64_t, int64_t) override { note("stand " + std::to_string(s)); }
    void _handle_rotate_request(int s, int64_t, int64_t, int64_t f) override {
        note("rotate " + std::to_string(s) + " " + std::to_string(f));
    }
    // The two ids between the match and the list are left unnamed and do not appear in the note,
    // so only the sender and the list are compared for this call.
    void _handle_fire_request(int s, int64_t, int64_t, int64_t, const Array& w) override {
        note("fire " + std::to_string(s) + " " + Value(w).to_string());
    }
    void _handle_physical_request(int s, int64_t, int64_t, int64_t, const std::string& t) override {
        note("physical " + std::to_string(s) + " " + t);
    }
    void _handle_end_activation(int s, int64_t, int64_t) override { note("end " + std::to_string(s)); }
};

TEST_F(Lobby, BattleCallsReachTheMatchRunnerWithTheTransportSenderFirst) {
    auto main = std::make_unique<Node>("ServerMain");
    auto* runner = main->add_child_as(std::make_unique<RecordingRunner>());
    // The runner is attached to its parent before the parent joins the tree. Ownership moves to
    // the tree here, while the raw runner pointer stays usable for the checks.
    harness.tree->root()->add_child(std::move(main));
    test::RawClient& raw = add_raw();
    ASSERT_TRUE(pump([&] { return raw.connected(); }));
    // The client's arguments nowhere contain its own id. It can appear in the notes only because
    // the server puts in the sender that the transport reports.
    const std::string s = std::to_string(raw.id());
    raw.send_raw_call(rpc::SERVER_CLIENT_READY, {int64_t{4}});
    raw.send_raw_call(rpc::SERVER_REQUEST_DEPLOY_MECH,
                      {int64_t{4}, Dict{{"name", "Atlas"}}, Array{1, 14}, int64_t{2}});
    raw.send_raw_call(rpc::SERVER_REQUEST_MOVE, {int64_t{4}, int64_t{9}, Array{3, 3}, int64_t{1}});
    raw.send_raw_call(rpc::SERVER_REQUEST_FIRE, {int64_t{4}, int64_t{9}, int64_t{8}, Array{0, 1}});
    raw.send_raw_call(rpc::SERVER_REQUEST_PHYSICAL_ATTACK, {int64_t{4}, int64_t{9}, int64_t{8}, "kick"});
    raw.send_raw_call(rpc::SERVER_REQUEST_END_ACTIVATION, {int64_t{4}, int64_t{9}});
    ASSERT_TRUE(pump([&] { return runner->calls.size() == 6; }));
    EXPECT_EQ(runner->calls,
              (std::vector<std::string>{"ready " + s + " 4", "deploy " + s + " 4 Atlas [1,14] 2",
                                        "move " + s + " 9 [3,3] 1", "fire " + s + " [0,1]",
                                        "physical " + s + " kick", "end " + s}));
}

TEST_F(Lobby, EachRoleRunsOnlyItsOwnCalls) {
    NetworkManager* a = join("Ann");
    test::RawClient& raw = add_raw();
    ASSERT_TRUE(pump([&] { return raw.connected(); }));
    // The count is taken after the connection is up and before the two calls are sent, so that
    // exactly those two make the difference.
    const uint64_t dropped = server->api().get_dropped_call_count();
    // A client call sent to the server, as a modified client might try.
    raw.send_raw_call(rpc::CLIENT_MATCH_FOUND, {int64_t{1}, "player", "x", int64_t{5}});
    raw.send_raw_call(rpc::CLIENT_BATTLE_ENDED, {"player", "All enemy mechs destroyed"});
    ASSERT_TRUE(pump([&] { return server->api().get_dropped_call_count() == dropped + 2; }));
    EXPECT_EQ(server->get_active_match_count(), 0);
    // A server call arriving at a client does nothing there.
    const ConnectionState state = a->connection_state;
    // The handler is taken from the client's table and run directly with an invented sender, so no
    // transport check comes before it and the handler itself must ignore the call.
    a->api().get_table().find(rpc::SERVER_JOIN_LOBBY)->handler(5, {});
    EXPECT_EQ(a->connection_state, state);
    // Both roles are the same class and so both have a queue; on a client it has to stay empty.
    EXPECT_TRUE(a->lobby_queue.empty());
}

TEST_F(Lobby, ClientStatesAcrossConnectAndDisconnect) {
    NetworkManager* a = add_client("Ann");
    // No frame has run since add_client, so the link cannot be up yet.
    EXPECT_EQ(a->connection_state, ConnectionState::CONNECTING);
    EXPECT_FALSE(a->connect_to_server("127.0.0.1", port, "again").ok) << "refused while connecting";
    bool connected = false;
    // Connected before the first pump, or the signal could pass before anyone listens.
    a->connected_to_server.connect([&] { connected = true; });
    ASSERT_TRUE(pump([&] { return connected; }));
    EXPECT_TRUE(a->is_connected_to_server());
    ASSERT_TRUE(pump([&] { return a->connection_state == ConnectionState::IN_LOBBY; }));
    NetworkManager* b = add_client("Ben");
    Recorder& ben = record(b);
    ASSERT_TRUE(pump([&] { return a->is_in_match() && b->is_in_match(); }));
    EXPECT_FALSE(a->connect_to_server("127.0.0.1", port, "again").ok) << "refused in a match";
    // The main menu sees the service only through the front end's interface and leaves an open match.
    MatchConnectionService& menu_view = *a;
    EXPECT_TRUE(menu_view.is_in_match());
    menu_view.disconnect_from_server();
    EXPECT_EQ(a->connection_state, ConnectionState::DISCONNECTED);
    EXPECT_FALSE(menu_view.is_in_match());
    ASSERT_TRUE(pump([&] { return ben.opponent_left == 1; })) << "the opponent is told";
    EXPECT_EQ(a->get_current_match_id(), 1) << "the last match stays known";
    const size_t before = server->api().get_dropped_call_count();
    a->send_chat_message("not in a match: nothing is sent");
    EXPECT_EQ(server->api().get_dropped_call_count(), before);
}

TEST(NetworkManagerSettings, ProductionSwitchFromTheEnvironment) {
    struct Case {
        std::optional<std::string> value;
        bool expected;
    };
    // Only "false", in either case, and "0" switch it off. Unset, empty and other words such as
    // "no" leave it on.
    const Case cases[] = {{std::nullopt, true}, {"", true},   {"false", false}, {"FALSE", false},
                          {"0", false},         {"no", true}, {"true", true}};
    for (const Case& c : cases) {
        test::TreeHarness h;
        // The override is set before the node is created, because the check follows directly after
        // the node is added and no later reading is waited for.
        Host::get().set_env_override("VORDANE_USE_PRODUCTION_SERVER", c.value);
        auto* nm = h.tree->root()->add_child_as(std::make_unique<NetworkManager>());
        EXPECT_EQ(nm->USE_PRODUCTION_SERVER, c.expected) << c.value.value_or("(unset)");
        // The override lives in the shared Host and would otherwise still hold for the tests that
        // run afterwards.
        Host::get().set_env_override("VORDANE_USE_PRODUCTION_SERVER", std::nullopt);
    }
}

TEST(NetworkManagerSettings, WithoutChildrenTheMatchmakingFrontGivesItsDefaults) {
    test::TreeHarness h;
    // No child factories are installed here, so the node has neither a matchmaking nor a
    // reconnection child and must answer for them itself.
    auto* nm = h.tree->root()->add_child_as(std::make_unique<NetworkManager>());
    std::vector<std::string> errors;
    nm->matchmaking_error.connect([&](const std::string& e) { errors.push_back(e); });
    nm->join_matchmaking_queue(0);
    // No frame is run in between: the error is emitted within the call itself, and the state does
    // not change.
    EXPECT_EQ(errors, (std::vector<std::string>{"Matchmaking not available"}));
    EXPECT_EQ(nm->connection_state, ConnectionState::DISCONNECTED);
    EXPECT_FALSE(nm->is_in_matchmaking_queue());
    EXPECT_EQ(nm->get_matchmaking_time(), 0.0);
    EXPECT_FALSE(nm->connect_to_matched_game().ok);
    EXPECT_FALSE(nm->get_reconnection_progress().has("was_in_match"));
    EXPECT_FALSE(nm->is_reconnecting());
}

} // namespace
} // namespace vordane
