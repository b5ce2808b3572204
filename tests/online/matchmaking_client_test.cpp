// The matchmaking client against the fake backend over real HTTP: the requests it sends (method, path,
// mode, headers), every answer to a join, polling until a match with the match record's defaults, the
// queue limit on the manual clock, a refused session, and cancelling a match.
#include "account/account_test_support.hpp"
#include "engine/core/json.hpp"
#include "online/matchmaking_client.hpp"
#include "online/network_manager.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using test::ScriptedAnswer;

// Turns each signal of the client into a line of text in events, so the tests can wait for an
// outcome, count it and check that it did not happen.
class MatchmakingClientTest : public ::testing::Test, public test::BackendFixture {
  protected:
    void SetUp() override {
        // The client sits in the tree because its polling and queue limit run on tree time, which
        // the tests move with advance.
        client = h.tree->root()->add_child_as(std::make_unique<MatchmakingClient>());
        client->set_auth_token("tok-secret");
        client->queue_joined.connect([&](int p, double w) {
            // The wait is cut to whole seconds, so an answer with position 3 and a wait of 42
            // reads "joined 3 42".
            events.push_back("joined " + std::to_string(p) + " " + std::to_string(static_cast<int>(w)));
        });
        client->queue_left.connect([&] { events.push_back("left"); });
        client->match_found.connect([&](const Dict&) { events.push_back("match"); });
        client->queue_timeout.connect([&] { events.push_back("timeout"); });
        client->matchmaking_error.connect([&](const std::string& e) { events.push_back("error " + e); });
        client->session_expired.connect([&] { events.push_back("expired"); });
    }
    // Searches everything recorded so far, so an older event of the same text satisfies it at
    // once. Clear events before waiting for a repeat.
    bool wait_for(const std::string& event) {
        return pump_until([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    // Scripts the answer before sending the request and returns without waiting for it. Follow it
    // with wait_for to see the outcome.
    void join(int status = 200, const std::string& body = R"({"position": 3, "estimated_wait": 42})") {
        backend.script("POST", "/api/v1/matchmaking/queue/join", status, body);
        client->join_queue(static_cast<int>(MatchmakingClient::GameMode::PRACTICE));
    }

    MatchmakingClient* client = nullptr;
    std::vector<std::string> events;
};

TEST_F(MatchmakingClientTest, JoinSendsTheModeWithTheBearerTokenAndStartsPolling) {
    join();
    ASSERT_TRUE(wait_for("joined 3 42"));
    EXPECT_TRUE(client->is_queued());
    EXPECT_EQ(client->queue_position, 3);
    auto requests = backend.requests();
    // The join is the only request so far; the first check follows an interval later.
    ASSERT_EQ(requests.size(), 1u);
    // Compared as parsed JSON, so spacing in the body does not matter.
    EXPECT_EQ(parse_json(requests[0].body).value, Value(Dict{{"game_mode", "practice"}}));
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-secret");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // A second join while queued sends nothing; polling asks every 2 s.
    client->join_queue(0);
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200, R"({"match_found": false})");
    ASSERT_TRUE(
        pump_until([&] { return backend.count("GET", "/api/v1/matchmaking/queue/check-match") >= 2; }));
    EXPECT_EQ(backend.count("POST", "/api/v1/matchmaking/queue/join"), 1u);
    EXPECT_TRUE(client->is_queued());
    EXPECT_EQ(backend.requests().back().target, "/api/v1/matchmaking/queue/check-match?game_mode=practice");
    // The found match takes the answer's keys and the defaults for the rest.
    backend.script(
        "GET", "/api/v1/matchmaking/queue/check-match", 200,
        R"({"match_found": true, "match_id": "m-9", "opponent_username": "Bea", "server_port": 7788})");
    ASSERT_TRUE(wait_for("match"));
    EXPECT_FALSE(client->is_queued());
    Dict data = client->get_match_data();
    // The answer's opponent_username is stored as opponent_name. Elo 1000, team player and an
    // empty address are defaults, as the answer has none of them. The seed has no fixed value, so
    // only its type is checked.
    EXPECT_EQ(data.get_string("opponent_name"), "Bea");
    EXPECT_EQ(data.get_int("opponent_elo"), 1000);
    EXPECT_EQ(data.get_string("team"), "player");
    EXPECT_EQ(data.get_string("server_ip"), "");
    EXPECT_TRUE(data.get("map_seed").is_number());
    EXPECT_DOUBLE_EQ(client->get_time_in_queue(), 0.0);
    // Cancelling sends the match's cancel once and forgets it; a second cancel sends nothing.
    backend.script("POST", "/api/v1/matchmaking/match/m-9/cancel", 200, "{}");
    // The first call takes the id m-9 from the match record and drops the record, which leaves the
    // second call with nothing to cancel.
    client->cancel_match();
    client->cancel_match();
    ASSERT_TRUE(
        pump_until([&] { return backend.count("POST", "/api/v1/matchmaking/match/m-9/cancel") == 1; }));
    EXPECT_TRUE(client->get_match_data().empty());
}

TEST_F(MatchmakingClientTest, EveryAnswerToAJoinHasItsOutcome) {
    struct Case {
        int status;
        const char* body;
        const char* event;
        bool queued;
    };
    std::vector<Case> cases = {
        {409, "{}", "error Already in queue", true},
        {401, "{}", "expired", false},
        {400, R"({"detail": "Bad mode"})", "error Bad mode", false},
        {500, R"({"error": "Backend down"})", "error Backend down", false},
        {503, "not json", "error Unknown error", false},
    };
    for (const Case& c : cases) {
        events.clear();
        // The 401 case drops the token, so it is set again for each round; otherwise the cases
        // after it would never reach the backend.
        client->set_auth_token("tok-secret");
        join(c.status, c.body);
        ASSERT_TRUE(wait_for(c.event)) << c.status;
        EXPECT_EQ(client->is_queued(), c.queued) << c.status;
        EXPECT_EQ(client->is_polling(), c.queued) << c.status;
        if (c.queued) {
            // A join while queued is ignored, so the player has to leave before the next case can
            // send its own.
            client->leave_queue();
            ASSERT_TRUE(wait_for("left"));
        }
    }
    // A refused session cleared the token: the next join is refused without a request.
    client->set_auth_token("");
    const size_t before = backend.requests().size();
    events.clear();
    client->join_queue(0);
    EXPECT_EQ(events, (std::vector<std::string>{"error No auth token set"}));
    EXPECT_EQ(backend.requests().size(), before);
    // A backend that cannot be reached is a connection error.
    Host::get().set_env_override(DatabaseManager::API_URL_ENV, "");
    auto* db = h.tree->get_service_as<DatabaseManager>(DatabaseManager::SERVICE_NAME);
    ASSERT_TRUE(db->set_api_url("http://127.0.0.1:" + std::to_string(test::FakeBackend::closed_port())));
    // Without a token the join would stop at the token check and never try the closed port.
    client->set_auth_token("tok");
    client->join_queue(0);
    ASSERT_TRUE(wait_for("error Connection error"));
}

TEST_F(MatchmakingClientTest, QueueLimitLeavesOnceAndAnExpiredSessionEndsTheQueue) {
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200, R"({"match_found": false})");
    backend.script("DELETE", "/api/v1/matchmaking/queue/leave", 200, "{}");
    join();
    ASSERT_TRUE(wait_for("joined 3 42"));
    // 180 s of tree time in large frames (the checks' answers are not awaited).
    h.advance(179.0, 1.0);
    EXPECT_TRUE(client->is_queued());
    h.advance(2.0, 1.0);
    EXPECT_FALSE(client->is_queued());
    ASSERT_TRUE(wait_for("left"));
    EXPECT_EQ(std::count(events.begin(), events.end(), "timeout"), 1);
    EXPECT_EQ(backend.count("DELETE", "/api/v1/matchmaking/queue/leave"), 1u);
    for (const auto& r : backend.requests()) {
        if (r.method == "DELETE") {
            EXPECT_EQ(r.target, "/api/v1/matchmaking/queue/leave?game_mode=practice");
        }
    }

    events.clear();
    // This time the join succeeds and a later check is refused, so the session ends from the
    // polling side.
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 401, "{}");
    join();
    ASSERT_TRUE(wait_for("expired"));
    EXPECT_FALSE(client->is_queued());
    EXPECT_FALSE(client->has_auth_token());
}

TEST_F(MatchmakingClientTest, ConnectingToTheFoundMatchUsesTheProductionHostWithoutAnAddress) {
    auto* network = h.tree->root()->add_child_as(std::make_unique<NetworkManager>());
    // No match has been found yet, so there is nothing to connect to and the call reports failure.
    EXPECT_FALSE(client->connect_to_game_server(*network).ok);
    client->last_match_data = Dict{{"match_id", "m"}, {"server_port", test::FakeBackend::closed_port()}};
    network->USE_PRODUCTION_SERVER = false;
    // Success means only that the attempt has started. Nobody listens on the port, so the state is
    // CONNECTING and the attempt is ended below.
    EXPECT_TRUE(client->connect_to_game_server(*network).ok);
    EXPECT_EQ(network->connection_state, ConnectionState::CONNECTING);
    network->disconnect_from_server();
}

TEST_F(MatchmakingClientTest, TwoOutstandingChecksThatBothFindTheMatchReportItOnce) {
    join(200, R"({"position": 1})");
    // The answer has no estimated_wait, and 30 is the default.
    ASSERT_TRUE(wait_for("joined 1 30"));
    const std::string found = R"({"match_found": true, "match_id": "m-3", "opponent_username": "Bea"})";
    // The answer is held at the backend until release_held, so several checks can be open at the
    // same time.
    backend.script("GET", "/api/v1/matchmaking/queue/check-match",
                   {ScriptedAnswer{200, found, 0, false, true}});
    // Two ticks, two checks held at the backend at once.
    h.advance(MatchmakingClient::CHECK_INTERVAL + 0.01);
    h.advance(MatchmakingClient::CHECK_INTERVAL);
    ASSERT_TRUE(pump_until([&] { return backend.held_now() == 2; }));
    backend.release_held(2);
    // Both answers must have been handled before counting. Otherwise the count of one could be
    // read before the second answer arrives.
    ASSERT_TRUE(pump_until([&] { return client->requests_in_flight() == 0; }));
    EXPECT_EQ(std::count(events.begin(), events.end(), "match"), 1);
    EXPECT_FALSE(client->is_queued());
    EXPECT_EQ(client->get_match_data().get_string("match_id"), "m-3");
    // Nor is a match reported to a player who has left the queue meanwhile.
    events.clear();
    backend.script("DELETE", "/api/v1/matchmaking/queue/leave", 200, "{}");
    join(200, R"({"position": 1})");
    ASSERT_TRUE(wait_for("joined 1 30"));
    h.advance(MatchmakingClient::CHECK_INTERVAL + 0.01);
    ASSERT_TRUE(pump_until([&] { return backend.held_now() == 1; }));
    // The order is the point: the player leaves while the check is still open, and only then does
    // its answer with the match come in.
    client->leave_queue();
    backend.release_held(1);
    ASSERT_TRUE(pump_until([&] { return client->requests_in_flight() == 0; }));
    EXPECT_EQ(std::count(events.begin(), events.end(), "match"), 0);
}

TEST_F(MatchmakingClientTest, ALateAnswerToALeaveDoesNotEndTheJoinThatFollowedIt) {
    join(200, R"({"position": 1})");
    ASSERT_TRUE(wait_for("joined 1 30"));
    // The leave's answer is held back until the player has joined again.
    backend.script("DELETE", "/api/v1/matchmaking/queue/leave", {ScriptedAnswer{200, "{}", 0, false, true}});
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200, R"({"match_found": false})");
    client->leave_queue();
    // Makes sure the leave has reached the backend before the new join is sent.
    ASSERT_TRUE(pump_until([&] { return backend.held_now() == 1; }));
    join(200, R"({"position": 2})");
    // Position 2 tells the new place in the queue from the first one, which had position 1.
    ASSERT_TRUE(wait_for("joined 2 30"));
    backend.release_held();
    ASSERT_TRUE(pump_until([&] { return backend.held_now() == 0; }));
    // Gives the client time to handle the released answer, so the checks below see its effect if
    // it had one.
    h.advance(0.5);
    EXPECT_TRUE(client->is_queued());
    EXPECT_TRUE(client->is_polling());
    EXPECT_EQ(client->queue_position, 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "left"), 0);
    // The flag alone does not show that checks are still being sent, so the test notes the count
    // and waits for it to grow.
    const size_t checks = backend.count("GET", "/api/v1/matchmaking/queue/check-match");
    ASSERT_TRUE(
        pump_until([&] { return backend.count("GET", "/api/v1/matchmaking/queue/check-match") > checks; }));
}

} // namespace
} // namespace vordane
