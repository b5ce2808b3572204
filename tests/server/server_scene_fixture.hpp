// The real server scene in a test tree: the network service as the tree's service, ServerMain as the
// scene root listening on 127.0.0.1 on a port the system picks, raw clients that can send anything,
// and pumping with a wall-clock deadline.
#pragma once

#include "online/online_test_support.hpp"
#include "server/server_battle_manager.hpp"
#include "server/server_main.hpp"

#include <gtest/gtest.h>

namespace vordane::test {

class ServerSceneFixture : public RawClientFixture {
  protected:
    void SetUp() override {
        saved_args = Host::get().args();
        Host::get().set_args({"--port", "0"});
        network = static_cast<NetworkManager*>(harness.tree->add_service(std::make_unique<NetworkManager>()));
        network->seed_map_seeds(2024);
        auto scene = std::make_unique<ServerMain>();
        scene->bind_address = "127.0.0.1";
        server = harness.tree->root()->add_child_as(std::move(scene));
        ASSERT_NE(server->server_battle_manager, nullptr);
        port = network->api().get_peer().get_bound_port();
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        RawClientFixture::TearDown();
        Host::get().set_args(saved_args);
    }

    // Two raw clients, registered and paired into match 1.
    std::pair<RawClient*, RawClient*> paired_pair(const std::string& from = "") {
        RawClient& a = add_raw(from);
        RawClient& b = add_raw(from);
        EXPECT_TRUE(pump([&] { return a.connected() && b.connected(); }));
        a.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Alpha"});
        a.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
        EXPECT_TRUE(pump([&] { return !a.named(rpc::CLIENT_LOBBY_UPDATE).empty(); }));
        b.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Beta"});
        b.send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
        EXPECT_TRUE(pump([&] { return !b.named(rpc::CLIENT_MATCH_FOUND).empty(); }));
        return {&a, &b};
    }
    // Whether the server still answers: a registration is confirmed.
    bool still_answers(RawClient& client) {
        const size_t before = client.named(rpc::CLIENT_REGISTRATION_CONFIRMED).size();
        client.send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Probe"});
        return pump([&] { return client.named(rpc::CLIENT_REGISTRATION_CONFIRMED).size() > before; });
    }
    ServerBattleManager& runner() { return *server->server_battle_manager; }

    NetworkManager* network = nullptr;
    ServerMain* server = nullptr;
    std::vector<std::string> saved_args;
};

} // namespace vordane::test
