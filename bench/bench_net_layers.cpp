// The remote-call layer against bare ENet, in the same run and the same process, over 127.0.0.1: a
// round trip (a move request answered by a move result) and a message rate (bursts of a thousand
// requests). The bare side sends the same bytes as the encoded calls but neither decodes nor checks
// them, so the difference is what the layer costs: encoding, decoding with its limits, the table
// checks and the dispatch. Both sides service and flush their hosts at the same points (a bare service
// is what the layer's poll does: ENet's service, then a flush), and both build their arguments once.
// Targets: the rate at least 80 % of bare ENet's, the round trip within 1.1x.
#include "engine/net/multiplayer_api.hpp"
#include "online/network_protocol.hpp"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstring>

namespace {

using namespace vordane;

const Array MOVE_ARGS = {int64_t{1}, int64_t{3}, Array{4, 11}, int64_t{1}};
const Dict MOVE_RESULT{{"success", true},        {"mech_id", 3},       {"from_hex", Array{4, 13}},
                       {"to_hex", Array{4, 11}}, {"movement_type", 1}, {"movement_heat", 0},
                       {"remaining_mp", 2},      {"facing", 0},        {"hexes_moved", 2}};
// The answer's argument list, built once as the bare side's bytes are: building it is the caller's work.
const Array MOVE_RESULT_ARGS = {MOVE_RESULT};

// Two bare ENet hosts, connected; each packet read in place and destroyed.
struct BareEnet {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* to_server = nullptr;
    ENetPeer* to_client = nullptr;

    bool open() {
        if (enet_initialize() != 0) return false;
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 4, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !client) return false;
        ENetAddress target{};
        enet_address_set_host_ip(&target, "127.0.0.1");
        target.port = server->address.port;
        to_server = enet_host_connect(client, &target, 1, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while ((!to_client || to_server->state != ENET_PEER_STATE_CONNECTED) &&
               std::chrono::steady_clock::now() < deadline) {
            ENetEvent e;
            while (enet_host_service(server, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_CONNECT) to_client = e.peer;
            while (enet_host_service(client, &e, 0) > 0) {
            }
        }
        return to_client != nullptr;
    }
    ~BareEnet() {
        if (client) enet_host_destroy(client);
        if (server) enet_host_destroy(server);
    }
    static void send(ENetPeer* peer, const Bytes& bytes) {
        ENetPacket* p = enet_packet_create(nullptr, bytes.size() + 1, ENET_PACKET_FLAG_RELIABLE);
        p->data[0] = 1; // the transport's frame byte
        std::memcpy(p->data + 1, bytes.data(), bytes.size());
        enet_peer_send(peer, 0, p);
    }
    // Services a host; each received packet is handed to `on` in place, then destroyed.
    template <class F> static void service(ENetHost* host, F on) {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            on(e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
        }
        enet_host_flush(host);
    }
};

// The remote-call layer with the protocol's own table, one handler on each side.
struct RpcPair {
    MultiplayerApi server, client;
    int requests = 0, answers = 0;
    bool answer = true;

    bool open() {
        server.set_table(NetworkProtocol::make_table());
        client.set_table(NetworkProtocol::make_table());
        server.get_table().set_handler(rpc::SERVER_REQUEST_MOVE, [this](int sender, const Array&) {
            ++requests;
            if (answer) server.rpc_id(sender, rpc::CLIENT_MECH_MOVED, MOVE_RESULT_ARGS);
        });
        client.get_table().set_handler(rpc::CLIENT_MECH_MOVED, [this](int, const Array&) { ++answers; });
        if (!server.get_peer().create_server(0, 4, "127.0.0.1").ok ||
            !client.get_peer().create_client("127.0.0.1", server.get_peer().get_bound_port()).ok)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (client.get_peer().get_connection_status() != MultiplayerPeer::Status::CONNECTED &&
               std::chrono::steady_clock::now() < deadline) {
            server.poll();
            client.poll();
        }
        return client.get_peer().get_connection_status() == MultiplayerPeer::Status::CONNECTED;
    }
};

void BM_BareEnetRoundTrip(benchmark::State& state) {
    BareEnet net;
    if (!net.open()) return state.SkipWithError("cannot open ENet hosts");
    const Bytes request = MultiplayerApi::encode_call(rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
    const Bytes result = MultiplayerApi::encode_call(rpc::CLIENT_MECH_MOVED, MOVE_RESULT_ARGS);
    for (auto _ : state) {
        BareEnet::send(net.to_server, request);
        bool answered = false;
        // Serviced as the layer's poll services its host after the call (which also flushes it).
        BareEnet::service(net.client, [&](const uint8_t*, size_t) { answered = true; });
        while (!answered) {
            BareEnet::service(net.server,
                              [&](const uint8_t*, size_t) { BareEnet::send(net.to_client, result); });
            BareEnet::service(net.client, [&](const uint8_t*, size_t) { answered = true; });
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareEnetRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RpcRoundTrip(benchmark::State& state) {
    RpcPair net;
    if (!net.open()) return state.SkipWithError("cannot open ENet hosts");
    for (auto _ : state) {
        const int expected = net.answers + 1;
        net.client.rpc(rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
        net.client.poll();
        while (net.answers < expected) {
            net.server.poll();
            net.client.poll();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcRoundTrip)->Unit(benchmark::kMicrosecond);

constexpr int BURST = 1000;

void BM_BareEnetMessageRate(benchmark::State& state) {
    BareEnet net;
    if (!net.open()) return state.SkipWithError("cannot open ENet hosts");
    const Bytes request = MultiplayerApi::encode_call(rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
    int received = 0;
    for (auto _ : state) {
        const int expected = received + BURST;
        for (int i = 0; i < BURST; ++i)
            BareEnet::send(net.to_server, request);
        while (received < expected) {
            BareEnet::service(net.client, [](const uint8_t*, size_t) {});
            BareEnet::service(net.server, [&](const uint8_t*, size_t) { ++received; });
        }
    }
    state.SetItemsProcessed(state.iterations() * BURST);
}
BENCHMARK(BM_BareEnetMessageRate)->Unit(benchmark::kMillisecond);

void BM_RpcMessageRate(benchmark::State& state) {
    RpcPair net;
    if (!net.open()) return state.SkipWithError("cannot open ENet hosts");
    net.answer = false;
    for (auto _ : state) {
        const int expected = net.requests + BURST;
        for (int i = 0; i < BURST; ++i)
            net.client.rpc(rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
        while (net.requests < expected) {
            net.client.poll();
            net.server.poll();
        }
    }
    state.SetItemsProcessed(state.iterations() * BURST);
}
BENCHMARK(BM_RpcMessageRate)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The layer's own work on one move request, without the network: encode, then the receiving side's
// decode and checks.
void BM_RpcEncodeDecodeOnly(benchmark::State& state) {
    using namespace vordane;
    Bytes buffer;
    Value args;
    std::string error;
    for (auto _ : state) {
        MultiplayerApi::encode_call_into(buffer, rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
        // 0x92, a fix string of the name's length, the name: the arguments start after them.
        const size_t at = 3 + std::string_view(rpc::SERVER_REQUEST_MOVE).size();
        ValueCodec::decode_value_into(args, error, buffer.data() + at, buffer.size() - at);
        benchmark::DoNotOptimize(args);
    }
}
BENCHMARK(BM_RpcEncodeDecodeOnly);
} // namespace
namespace {
void BM_RpcEncodeOnly(benchmark::State& state) {
    using namespace vordane;
    Bytes buffer;
    for (auto _ : state) {
        MultiplayerApi::encode_call_into(buffer, rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_RpcEncodeOnly);
} // namespace
namespace {
// A round trip whose answer is a mech record of about 2 KB (above one datagram: ENet fragments it).
void BM_RpcRoundTripLargeAnswer(benchmark::State& state) {
    using namespace vordane;
    RpcPair net;
    if (!net.open()) return state.SkipWithError("cannot open ENet hosts");
    Dict big;
    for (int i = 0; i < 60; ++i)
        big.set("field_" + std::to_string(i),
                Dict{{"current", i}, {"max", 100 + i}, {"name", "some weapon name"}});
    net.server.get_table().set_handler(rpc::SERVER_REQUEST_MOVE, [&](int sender, const Array&) {
        net.server.rpc_id(sender, rpc::CLIENT_MECH_MOVED, {big});
    });
    for (auto _ : state) {
        const int expected = net.answers + 1;
        net.client.rpc(rpc::SERVER_REQUEST_MOVE, MOVE_ARGS);
        net.client.poll();
        while (net.answers < expected) {
            net.server.poll();
            net.client.poll();
        }
    }
    state.counters["answer_bytes"] =
        static_cast<double>(MultiplayerApi::encode_call(rpc::CLIENT_MECH_MOVED, {big}).size());
}
BENCHMARK(BM_RpcRoundTripLargeAnswer)->Unit(benchmark::kMicrosecond);
} // namespace
