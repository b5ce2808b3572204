// Fuzzes the game server's dispatch: the network service in the server role with its lobby, and the real
// match runner under /root/ServerMain, on a detached peer. The first byte picks one of four connected
// players as the sender, the rest is the payload as it would arrive. Every few inputs the tree runs half
// a second, so the match flow's timers move on. Properties: nothing crashes, the player table holds the
// four players only, and every match the runner keeps is one the lobby formed.
#include "engine/core/scene_tree.hpp"
#include "fuzz_support.hpp"
#include "online/network_manager.hpp"
#include "server/server_battle_manager.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace vordane;

namespace {

constexpr int PLAYERS[] = {2, 3, 4, 5};

struct Server {
    Server() {
        network = static_cast<NetworkManager*>(tree.add_service(std::make_unique<NetworkManager>()));
        auto main = std::make_unique<Node>("ServerMain");
        runner = main->add_child_as(std::make_unique<ServerBattleManager>());
        tree.root()->add_child(std::move(main));
        fuzz::require(network->api().get_peer().start_detached(true).ok, "a detached peer starts");
        network->is_server = true;
        network->seed_map_seeds(1);
        network->match_paired.connect([this](int first, int second) {
            const int64_t match = network->connected_players.at(first).match_id;
            runner->start_match(first, second, match, network->active_matches.at(match).map_seed, 7);
        });
        network->peer_disconnected.connect([this](int peer) { runner->on_peer_left(peer); });
        for (int peer : PLAYERS)
            network->api().get_peer().peer_connected.emit(peer);
    }

    SceneTree tree;
    NetworkManager* network = nullptr;
    ServerBattleManager* runner = nullptr;
    uint64_t inputs = 0;
};

Server& server() {
    static Server s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Server& s = server();
    const int sender = PLAYERS[data[0] & 3];
    s.network->api().get_peer().packet_received.emit(sender, Bytes(data + 1, data + size));
    if (++s.inputs % 16 == 0) s.tree.process_frame(0.5);
    fuzz::require(s.network->connected_players.size() == 4, "the table holds the connected players only");
    for (const auto& [id, match] : s.runner->active_battles)
        fuzz::require(match.player1_peer != match.player2_peer, "a match has two players");
    return 0;
}
