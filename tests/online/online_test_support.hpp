// Network tests of the service node: a scene tree on the manual clock that holds a server-role
// NetworkManager and any number of client-role ones (real ENet on 127.0.0.1), pumped frame by frame
// with a wall-clock deadline; and a raw client that can send anything, even what the real client role
// never would.
#pragma once

#include "engine/net/multiplayer_api.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vordane::test {

struct ReceivedCall {
    std::string call;
    Array args;
};

// A peer speaking the protocol's table with no rules of its own: it sends whatever it is told (also as
// raw bytes) and records every call it receives.
class RawClient {
  public:
    RawClient() {
        api.set_table(NetworkProtocol::make_table());
        for (const RpcCall& call : NetworkProtocol::calls()) {
            const std::string name = call.name;
            api.get_table().set_handler(name, [this, name](int, const Array& args) {
                received.push_back({name, args});
            });
        }
    }
    // `from`: the local address to send from (another loopback address looks like another machine).
    bool connect(int port, const std::string& from = "") {
        return api.get_peer().create_client("127.0.0.1", port, from).ok;
    }
    bool connected() const {
        return api.get_peer().get_connection_status() == MultiplayerPeer::Status::CONNECTED;
    }
    int id() const { return api.get_unique_id(); }
    // Bypasses the sender-side checks of the table: the bytes go out as they are.
    void send_raw_call(const std::string& name, const Array& args) {
        api.get_peer().send(MultiplayerPeer::SERVER_PEER_ID, MultiplayerApi::encode_call(name, args));
    }
    void send_bytes(const Bytes& bytes) { api.get_peer().send(MultiplayerPeer::SERVER_PEER_ID, bytes); }
    void poll() { api.poll(); }
    std::vector<ReceivedCall> named(const std::string& name) const {
        std::vector<ReceivedCall> out;
        for (const ReceivedCall& c : received)
            if (c.call == name) out.push_back(c);
        return out;
    }
    std::string last_rejection() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->call == rpc::CLIENT_ACTION_REJECTED) return it->args[0].as_string();
        return "";
    }

    MultiplayerApi api;
    std::vector<ReceivedCall> received;
};

// A tree with one server-role NetworkManager under the root.
// Raw ENet clients driven on the fixture's tree clock: each added on `port`, polled every frame, closed at
// the end of the test.
class RawClientFixture : public ::testing::Test {
  protected:
    void TearDown() override {
        for (auto& raw : raws)
            raw->api.get_peer().close(0);
    }

    RawClient& add_raw(const std::string& from = "") {
        raws.push_back(std::make_unique<RawClient>());
        EXPECT_TRUE(raws.back()->connect(port, from));
        return *raws.back();
    }

    // One frame of 1/60 s on the manual clock for the tree, then every raw client's transport serviced.
    // A test that works for a while between waits calls it now and then, so that no link lapses for
    // want of service however slow the machine is.
    void frame() {
        harness.advance(1.0 / 60.0);
        for (auto& raw : raws)
            raw->poll();
    }
    // Frames until `done` or the wall-clock deadline.
    bool pump(const std::function<bool()>& done, double seconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            frame();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Pumps for a while with nothing expected (to see that nothing arrives).
    void settle(double seconds = 0.3) {
        pump([] { return false; }, seconds);
    }
    // The same for a fixed stretch of the manual clock (`frames` of 1/60 s, each after a short real
    // pause), for tests that must stay within one of the server's time limits.
    void settle_frames(int frames = 60) {
        for (int i = 0; i < frames; ++i) {
            harness.advance(1.0 / 60.0);
            for (auto& raw : raws)
                raw->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TreeHarness harness;
    int port = 0;
    std::vector<std::unique_ptr<RawClient>> raws;
};

class OnlineFixture : public RawClientFixture {
  protected:
    void SetUp() override {
        server = harness.tree->root()->add_child_as(std::make_unique<NetworkManager>());
        server->set_name("ServerNetwork");
        ASSERT_TRUE(server->start_dedicated_server(0, "127.0.0.1").ok);
        port = server->api().get_peer().get_bound_port();
    }
    NetworkManager* add_client(const std::string& name) {
        auto* client = harness.tree->root()->add_child_as(std::make_unique<NetworkManager>());
        client->set_name("Client_" + name);
        client->USE_PRODUCTION_SERVER = false;
        EXPECT_TRUE(client->connect_to_server("127.0.0.1", port, name).ok);
        return client;
    }

    NetworkManager* server = nullptr;
};

} // namespace vordane::test
