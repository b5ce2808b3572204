// Shared set-up of the online client's tests: the game's network service (with its matchmaking and
// reconnection children) as the tree's "NetworkManager", and a scripted game server: a real ENet server
// peer on 127.0.0.1 that speaks the protocol's table, records every call it receives and sends whatever
// client_ call a test tells it to.
#pragma once

#include "engine/net/multiplayer_api.hpp"
#include "online/client_network_manager.hpp"
#include "online/network_protocol.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vordane::test {

// A UDP port on 127.0.0.1 that no peer serves: bound for a moment, then released.
struct FakeServerPort {
    static int unused() {
        MultiplayerApi probe;
        probe.get_peer().create_server(0, 1, "127.0.0.1");
        int port = probe.get_peer().get_bound_port();
        probe.get_peer().close(0);
        return port;
    }
};

struct ServerCall {
    int sender = 0;
    std::string call;
    Array args;
};

class ScriptedServer {
  public:
    // port 0: any free port; a given port brings a server back where a stopped one was.
    explicit ScriptedServer(int at_port = 0) {
        api.set_table(NetworkProtocol::make_table());
        for (const RpcCall& call : NetworkProtocol::calls()) {
            const std::string name = call.name;
            api.get_table().set_handler(name, [this, name](int sender, const Array& args) {
                received.push_back({sender, name, args});
            });
        }
        EXPECT_TRUE(api.get_peer().create_server(at_port, 4, "127.0.0.1").ok);
        port = api.get_peer().get_bound_port();
        api.get_peer().peer_connected.connect([this](int id) { peers.push_back(id); });
    }
    ~ScriptedServer() { api.get_peer().close(0); }

    void send(int peer, const std::string& call, const Array& args = {}) {
        EXPECT_TRUE(api.rpc_id(peer, call, args).ok) << call;
    }
    std::vector<ServerCall> named(const std::string& name) const {
        std::vector<ServerCall> out;
        for (const ServerCall& c : received)
            if (c.call == name) out.push_back(c);
        return out;
    }

    MultiplayerApi api;
    int port = 0;
    std::vector<int> peers;
    std::vector<ServerCall> received;
};

// A tree on the manual clock with the game's network service.
class ClientFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ClientNetworkManager::install_children();
        network = static_cast<ClientNetworkManager*>(
            harness.tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->USE_PRODUCTION_SERVER = false;
    }
    void TearDown() override { NetworkManager::set_child_factories({}); }

    // Frames of 1/60 s with the scripted server polled, until `done` or the wall-clock deadline.
    bool pump(const std::function<bool()>& done, double seconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            harness.advance(1.0 / 60.0);
            if (server) server->api.poll();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Connects the service to a new scripted server and waits for its registration call.
    void connect_to_scripted_server(const std::string& name = "Ana") {
        server = std::make_unique<ScriptedServer>();
        ASSERT_TRUE(network->connect_to_server("127.0.0.1", server->port, name).ok);
        ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REGISTER_PLAYER).empty(); }));
    }
    int client_peer() const { return server && !server->peers.empty() ? server->peers.front() : 0; }

    TreeHarness harness;
    ClientNetworkManager* network = nullptr;
    std::unique_ptr<ScriptedServer> server;
};

} // namespace vordane::test
