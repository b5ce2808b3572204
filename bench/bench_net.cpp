// Reliable remote-call round trips over real ENet on 127.0.0.1, server and client in one process:
// the client calls the server, the server answers, the client waits for the answer.
#include "engine/net/multiplayer_api.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace vordane;

void BM_NetReliableRoundTrip(benchmark::State& state) {
    MultiplayerApi server, client;
    int answers = 0;
    RpcTable table{
        {"server_ping", RpcDirection::TO_SERVER, {RpcArg::INT}, {}},
        {"client_pong", RpcDirection::TO_CLIENT, {RpcArg::INT}, {}},
    };
    // Both ends get the same table without handlers; each handler is then attached through that
    // end's own get_table().
    server.set_table(table);
    client.set_table(table);
    // Sends the received arguments straight back to the caller, so the answer carries the same
    // integer as the call.
    server.get_table().set_handler(
        "server_ping", [&](int sender, const Array& args) { server.rpc_id(sender, "client_pong", args); });
    client.get_table().set_handler("client_pong", [&](int, const Array&) { ++answers; });
    // Port 0 lets the system pick a free port, so the client has to ask the server for the bound
    // one.
    if (!server.get_peer().create_server(0, 2, "127.0.0.1").ok ||
        !client.get_peer().create_client("127.0.0.1", server.get_peer().get_bound_port()).ok) {
        state.SkipWithError("cannot open ENet hosts");
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Both ends share this thread, so each pass polls both: the handshake needs replies from
    // either side.
    while (client.get_peer().get_connection_status() != MultiplayerPeer::Status::CONNECTED) {
        server.poll();
        client.poll();
        if (std::chrono::steady_clock::now() > deadline) {
            state.SkipWithError("no connection");
            return;
        }
    }
    // One call is in flight at a time: with 4 answers counted, the loop sends 5 and polls until
    // the count is 5.
    for (auto _ : state) {
        int expected = answers + 1;
        client.rpc("server_ping", {expected});
        while (answers < expected) {
            client.poll();
            server.poll();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NetReliableRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
