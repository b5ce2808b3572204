// The real program as a dedicated server: started as a child process on a port the system picks, two
// scripted players on the client role of NetworkManager play a whole match to its end and are told the
// same events (apart from is_mine and their own refusals), an out-of-turn request gets its exact
// reason, a client that vanishes is reported to its opponent, and SIGTERM stops the server with exit
// status 0.
#include "scripted_player.hpp"
#include "server_process.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace vordane {
namespace {

using test::ScriptedPlayer;
using test::ServerProcess;

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        user_dir = std::filesystem::temp_directory_path() / ("vordane_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(user_dir);
        ASSERT_TRUE(server.start(VORDANE_PROGRAM_PATH, {"--headless", "--port", "0"}, user_dir.string()));
        ASSERT_TRUE(wait_for([&] { return server.port() > 0; }, 15.0)) << server.output();
        port = server.port();
    }
    void TearDown() override {
        for (NetworkManager* c : clients)
            c->api().get_peer().close(0);
        std::filesystem::remove_all(user_dir);
    }

    NetworkManager* connect(const std::string& name) {
        auto* c = harness.tree->root()->add_child_as(std::make_unique<NetworkManager>());
        c->USE_PRODUCTION_SERVER = false;
        EXPECT_TRUE(c->connect_to_server("127.0.0.1", port, name).ok);
        clients.push_back(c);
        return c;
    }
    bool wait_for(const std::function<bool()>& done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            harness.advance(1.0 / 60.0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    test::TreeHarness harness;
    ServerProcess server;
    std::filesystem::path user_dir;
    int port = 0;
    std::vector<NetworkManager*> clients;
};

TEST_F(EndToEnd, TwoScriptedPlayersPlayAMatchToItsEndAndSigtermStopsTheServer) {
    NetworkManager* alpha = connect("Alpha");
    ScriptedPlayer a(*alpha, {});
    ASSERT_TRUE(wait_for([&] { return alpha->connection_state == ConnectionState::IN_LOBBY; }, 5.0));
    NetworkManager* bravo = connect("Bravo");
    ScriptedPlayer b(*bravo, {});
    // The first time the opponent's unit moves, Alpha tries to move its own mech out of turn. Bravo
    // plays its activations only once that request is answered, so the probe meets the phase it means to.
    bool probed = false;
    a.on_opponent_activation = [&](int64_t) {
        if (probed) return;
        probed = true;
        a.send(rpc::SERVER_REQUEST_MOVE, {a.match_id(), a.any_own_mech(), Array{0, 13}, int64_t{1}});
    };
    b.hold_activation = [&] { return a.rejections.empty(); };
    ASSERT_TRUE(wait_for([&] { return alpha->is_in_match() && bravo->is_in_match(); }, 5.0));
    EXPECT_EQ(alpha->get_opponent_name(), "Bravo");
    EXPECT_EQ(bravo->get_current_team(), "enemy");

    ASSERT_TRUE(wait_for(
        [&] {
            b.tick();
            return a.ended && b.ended;
        },
        90.0))
        << server.output();
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_TRUE(probed);
    ASSERT_FALSE(a.rejections.empty());
    EXPECT_EQ(a.rejections[0], "Not this mech's turn to activate");
    // The scripts end their activation right after the shot that ended the battle; nothing else is refused.
    for (const auto* player : {&a, &b})
        for (size_t i = player == &a ? 1 : 0; i < player->rejections.size(); ++i)
            EXPECT_EQ(player->rejections[i], "Invalid or expired match");
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i)
        ASSERT_TRUE(a.events[i] == b.events[i])
            << "event " << i << ": " << a.events[i].to_string() << " / " << b.events[i].to_string();
    EXPECT_EQ(a.events.back().array()[0].as_string(), "ended");

    // A second pair; one of them vanishes without a word, as a crashed program would.
    NetworkManager* charlie = connect("Charlie");
    ASSERT_TRUE(wait_for([&] { return charlie->connection_state == ConnectionState::IN_LOBBY; }, 5.0));
    NetworkManager* delta = connect("Delta");
    ScriptedPlayer d(*delta, {});
    ASSERT_TRUE(wait_for([&] { return charlie->is_in_match() && delta->is_in_match(); }, 5.0));
    charlie->api().get_peer().abandon();
    ASSERT_TRUE(wait_for([&] { return d.opponent_left; }, 15.0)) << server.output();

    EXPECT_EQ(server.terminate(), 0) << server.output();
    const std::string& out = server.output();
    EXPECT_NE(out.find("VORDANE DEDICATED SERVER"), std::string::npos);
    EXPECT_NE(out.find("Shutdown requested by system"), std::string::npos) << out;
    EXPECT_NE(out.find("Server stopped"), std::string::npos);
}

TEST_F(EndToEnd, ASecondServerOnATakenPortEndsWithStatusOne) {
    ServerProcess second;
    ASSERT_TRUE(second.start(VORDANE_PROGRAM_PATH, {"--headless", "--port", std::to_string(port)},
                             user_dir.string()));
    EXPECT_EQ(second.wait_exit(), 1) << second.output();
    EXPECT_NE(second.output().find("Failed to start server!"), std::string::npos);
    EXPECT_EQ(server.terminate(), 0);
}

} // namespace
} // namespace vordane
