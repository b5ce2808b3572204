// The real program as a dedicated server: started as a child process on a port the system picks, two
// scripted players on the client role of NetworkManager play a whole match to its end and are told the
// same events (apart from is_mine and their own refusals), an out-of-turn request gets its exact
// reason, a client that vanishes is reported to its opponent, and SIGTERM stops the server with exit
// status 0.
#include "scripted_player.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

extern char** environ;

namespace vordane {
namespace {

using test::ScriptedPlayer;

// The program, its console output collected through a pipe.
class ServerProcess {
  public:
    ~ServerProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }

    bool start(const std::vector<std::string>& args, const std::string& user_dir) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                entry.rfind("VORDANE_USER_DIR=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("VORDANE_USER_DIR=" + user_dir);
        std::vector<std::string> argv_store = {VORDANE_PROGRAM_PATH};
        argv_store.insert(argv_store.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& a : argv_store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&_pid, VORDANE_PROGRAM_PATH, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        _out = fds[0];
        ::fcntl(_out, F_SETFL, ::fcntl(_out, F_GETFL) | O_NONBLOCK);
        return rc == 0;
    }

    const std::string& output() {
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(_out, buffer, sizeof buffer);
            if (n <= 0) break;
            _output.append(buffer, static_cast<size_t>(n));
        }
        return _output;
    }

    // The port of "Server ready and listening | port=N", once it is written.
    int port() {
        static const std::regex ready("Server ready and listening \\| port=([0-9]+)");
        std::smatch m;
        const std::string& text = output();
        return std::regex_search(text, m, ready) ? std::stoi(m[1]) : 0;
    }

    // SIGTERM, then the exit status (-1 when the process did not end in time).
    int terminate(double seconds = 10.0) {
        ::kill(_pid, SIGTERM);
        return wait_exit(seconds);
    }
    // The exit status once the process ends by itself (-1 when it does not in time).
    int wait_exit(double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                output();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

  private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _output;
};

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        user_dir = std::filesystem::temp_directory_path() / ("vordane_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(user_dir);
        ASSERT_TRUE(server.start({"--headless", "--port", "0"}, user_dir.string()));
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
    // The first time the opponent's unit moves, Alpha tries to move its own mech out of turn.
    bool probed = false;
    a.on_opponent_activation = [&](int64_t) {
        if (probed) return;
        probed = true;
        a.send(rpc::SERVER_REQUEST_MOVE, {a.match_id(), a.any_own_mech(), Array{0, 13}, int64_t{1}});
    };
    ASSERT_TRUE(wait_for([&] { return alpha->is_in_match() && bravo->is_in_match(); }, 5.0));
    EXPECT_EQ(alpha->get_opponent_name(), "Bravo");
    EXPECT_EQ(bravo->get_current_team(), "enemy");

    ASSERT_TRUE(wait_for([&] { return a.ended && b.ended; }, 90.0)) << server.output();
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
        ASSERT_EQ(a.events[i], b.events[i]) << "event " << i;
    EXPECT_EQ(a.events.back().rfind("ended ", 0), 0u);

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
    ASSERT_TRUE(second.start({"--headless", "--port", std::to_string(port)}, user_dir.string()));
    EXPECT_EQ(second.wait_exit(), 1) << second.output();
    EXPECT_NE(second.output().find("Failed to start server!"), std::string::npos);
    EXPECT_EQ(server.terminate(), 0);
}

} // namespace
} // namespace vordane
