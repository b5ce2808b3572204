// The automatic reconnection on the manual clock: against an address where nothing answers, the attempts,
// waits and their countdowns, the final failure and what a later drop starts; against the scripted server
// a drop, the reconnection and the rejoin request; a cancel; zero attempts.
#include "online/reconnection_manager.hpp"
#include "online_client_support.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

class ReconnectionTest : public test::ClientFixture {
  protected:
    void SetUp() override {
        ClientFixture::SetUp();
        manager = dynamic_cast<ReconnectionManager*>(network->reconnection_manager());
        ASSERT_NE(manager, nullptr);
        network->reconnection_started.connect([&] { events.push_back("started"); });
        network->reconnection_attempt.connect([&](int a, int m) {
            events.push_back("attempt " + std::to_string(a) + "/" + std::to_string(m));
        });
        network->reconnection_success.connect([&] { events.push_back("success"); });
        network->reconnection_failed.connect([&] { events.push_back("failed"); });
        network->reconnection_cancelled.connect([&] { events.push_back("cancelled"); });
    }
    ReconnectionManager* manager = nullptr;
    std::vector<std::string> events;
};

TEST_F(ReconnectionTest, AServerThatNeverAnswersGetsFiveAttemptsWithDoublingWaits) {
    // A UDP port nobody serves: ENet would give up only after seconds of real time, so every attempt ends by
    // its own 10 s on the manual clock.
    manager->save_connection_data("127.0.0.1", test::FakeServerPort::unused(), "Ana");
    network->server_disconnected.emit();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "attempt 1/5"}));
    std::vector<double> waits;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        harness.advance(1.0 / 60.0); // the frame between closing and connecting
        EXPECT_TRUE(manager->is_reconnecting());
        EXPECT_DOUBLE_EQ(manager->get_time_until_next_attempt(), 0.0);
        harness.advance(10.0, 0.5);
        EXPECT_EQ(manager->state, ReconnectionManager::ReconnectionState::WAITING_DELAY);
        const double wait = manager->get_time_until_next_attempt();
        waits.push_back(wait);
        harness.advance(wait / 2, 0.25);
        EXPECT_NEAR(manager->get_time_until_next_attempt(), wait / 2, 0.26);
        harness.advance(wait / 2 + 0.01, 0.25);
    }
    for (size_t i = 0; i < waits.size(); ++i)
        EXPECT_NEAR(waits[i], 1 << i, 0.6) << i;
    EXPECT_EQ(events.back(), "failed");
    EXPECT_EQ(std::count(events.begin(), events.end(), "failed"), 1);
    EXPECT_EQ(manager->state, ReconnectionManager::ReconnectionState::FAILED);
    EXPECT_EQ(network->connection_state, ConnectionState::DISCONNECTED);
    // After the failure a further drop starts nothing.
    events.clear();
    network->server_disconnected.emit();
    harness.advance(1.0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ReconnectionTest, ADroppedMatchReconnectsAndAsksToRejoin) {
    connect_to_scripted_server();
    server->send(client_peer(), rpc::CLIENT_MATCH_FOUND, {3, "player", "Bea", 11});
    ASSERT_TRUE(pump([&] { return network->is_in_match(); }));
    // The server drops the client; the same server takes the reconnection.
    server->api.get_peer().disconnect_peer(client_peer(), true);
    ASSERT_TRUE(
        pump([&] { return std::find(events.begin(), events.end(), "success") != events.end(); }, 10.0));
    EXPECT_EQ(events.front(), "started");
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REQUEST_REJOIN).empty(); }));
    EXPECT_EQ(server->named(rpc::SERVER_REQUEST_REJOIN).back().args, (Array{3}));
    EXPECT_TRUE(manager->was_in_match());
    EXPECT_EQ(manager->state, ReconnectionManager::ReconnectionState::CONNECTED);
}

TEST_F(ReconnectionTest, CancelZeroAttemptsAndNoAddress) {
    manager->start_reconnection();
    EXPECT_EQ(events, (std::vector<std::string>{"failed"}));
    events.clear();
    manager->save_connection_data("127.0.0.1", test::FakeServerPort::unused(), "Ana");
    manager->configure(0);
    manager->start_reconnection();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "failed"}));
    events.clear();
    manager->configure(5);
    manager->start_reconnection();
    harness.advance(0.1);
    network->cancel_reconnection();
    EXPECT_EQ(events.back(), "cancelled");
    EXPECT_FALSE(network->is_reconnecting());
    // A drop after a cancel starts nothing either.
    network->server_disconnected.emit();
    EXPECT_EQ(events.back(), "cancelled");
    Dict progress = network->get_reconnection_progress();
    EXPECT_EQ(progress.get_int("max"), 5);
    EXPECT_TRUE(progress.has("was_in_match"));
}

} // namespace
} // namespace vordane
