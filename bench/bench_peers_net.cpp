// The remote-call layer next to bare ENet on 127.0.0.1, both in one process with the same host
// settings (one channel, reliable, the same packet size limit) and the same packets on the wire: the
// bare side sends the very bytes the layer sends for the call. One way: a client sends 10,000 small
// reliable calls and the server takes them all; round trip: a call and its answer. Before timing, both
// sides are checked to deliver the same payloads in order.
//
// Compare medians of alternating runs:
//   vordane_bench --benchmark_filter=PeerNet --benchmark_repetitions=9
//   --benchmark_enable_random_interleaving=true
#include "engine/net/multiplayer_api.hpp"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace vordane {
namespace {

// Shared by both one-way benchmarks, so their item rates count the same work; the calls carry the
// numbers 0 to 9999.
constexpr int CALLS = 10000;
// Built on the first call and kept for the whole run, so every Layer starts from the same two
// entries, neither with a handler yet.
const RpcTable& ping_table() {
    static const RpcTable table{
        {"server_ping", RpcDirection::TO_SERVER, {RpcArg::INT}, {}},
        {"client_pong", RpcDirection::TO_CLIENT, {RpcArg::INT}, {}},
    };
    return table;
}

// The layer's packet for server_ping(n): its frame byte, then the encoded call.
std::vector<uint8_t> call_packet(int n) {
    const Bytes call = MultiplayerApi::encode_call("server_ping", {n});
    std::vector<uint8_t> packet;
    packet.reserve(call.size() + 1);
    packet.push_back(MultiplayerPeer::FRAME_PAYLOAD);
    for (uint8_t b : call)
        packet.push_back(b);
    return packet;
}

// --- The layer -----------------------------------------------------------------------------------

struct Layer {
    MultiplayerApi server, client;
    // Numbers in order of arrival; the order check reads them and one_way uses their count to know
    // when to stop.
    std::vector<int64_t> received;
    int answers = 0;
    // Stays false on every early return of the constructor, so a benchmark has to test it before
    // it sends anything.
    bool ok = false;

    // Connects both ends within three seconds or leaves ok false. The handlers capture this, so a
    // Layer has to stay where it was built.
    Layer() {
        server.set_table(ping_table());
        client.set_table(ping_table());
        // Only records the number and sends no answer, which suits one_way; round_trip needs
        // another handler in its place.
        server.get_table().set_handler(
            "server_ping", [this](int, const Array& args) { received.push_back(args[0].as_int()); });
        client.get_table().set_handler("client_pong", [this](int, const Array&) { ++answers; });
        if (!server.get_peer().create_server(0, 2, "127.0.0.1").ok ||
            !client.get_peer().create_client("127.0.0.1", server.get_peer().get_bound_port()).ok)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (client.get_peer().get_connection_status() != MultiplayerPeer::Status::CONNECTED) {
            server.poll();
            client.poll();
            if (std::chrono::steady_clock::now() > deadline) return;
        }
        ok = true;
    }
    // Queues every call first and only then polls, so the time covers a full burst. Clearing
    // received first makes its size count this burst alone, and the vector keeps its capacity for
    // the next one.
    void one_way(int calls) {
        received.clear();
        for (int i = 0; i < calls; ++i)
            client.rpc("server_ping", {i});
        while (static_cast<int>(received.size()) < calls) {
            client.poll();
            server.poll();
        }
    }
    // Needs a server_ping handler that answers with client_pong. With the constructor's recording
    // handler answers would never rise and the loop would not end.
    void round_trip() {
        const int expected = answers + 1;
        client.rpc("server_ping", {expected});
        while (answers < expected) {
            client.poll();
            server.poll();
        }
    }
};

// --- Bare ENet -----------------------------------------------------------------------------------

struct Bare {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    // Belongs to the client host and stands for the server; to_client is the reverse, owned by the
    // server host.
    ENetPeer* to_server = nullptr;
    ENetPeer* to_client = nullptr;
    std::vector<std::vector<uint8_t>> received;
    // Packets received in the current one_way run. It is kept apart from received, which stays
    // empty while keep is false.
    size_t count = 0;
    bool keep = false; // keep the received bytes (the check before timing)
    bool ok = false;

    Bare() {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        // One channel, as on the client host; the two zeros leave the bandwidth unlimited in both
        // directions.
        server = enet_host_create(&address, 3, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !client) return;
        // Set before connecting. The extra byte leaves room for the frame byte in front of a
        // payload of the largest size.
        for (ENetHost* h : {server, client}) {
            h->maximumPacketSize = MultiplayerPeer::MAX_PAYLOAD_BYTES + 1;
            h->maximumWaitingData = MultiplayerPeer::MAX_PAYLOAD_BYTES + 1;
        }
        ENetAddress target{};
        enet_address_set_host(&target, "127.0.0.1");
        target.port = server->address.port;
        to_server = enet_host_connect(client, &target, 1, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        bool client_up = false;
        // The two CONNECT events come at different moments, so both are awaited: the client's
        // shows that to_server can be used, the server's supplies to_client.
        while (!client_up || !to_client) {
            ENetEvent e;
            while (enet_host_service(client, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_CONNECT) client_up = true;
            while (enet_host_service(server, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_CONNECT) to_client = e.peer;
            if (std::chrono::steady_clock::now() > deadline) return;
        }
        ok = true;
    }
    // Either host may be null after a failed constructor. Destroying a host also frees its peers,
    // so the two peer pointers need no release.
    ~Bare() {
        if (client) enet_host_destroy(client);
        if (server) enet_host_destroy(server);
    }
    // ENet copies the bytes into the packet, so the caller can send the same vector again. The
    // packet is only queued here and leaves when the host is serviced or flushed.
    static void send(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    // As MultiplayerPeer::poll: every waiting event, then a flush.
    template <typename OnPacket> static void service(ENetHost* host, OnPacket on_packet) {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            // Connect and disconnect events carry no packet, so there is nothing to hand over or
            // destroy.
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            // The data pointer is valid only during this call, because the packet is destroyed
            // right after it; a callback that wants the bytes must copy them.
            on_packet(e.packet->data, e.packet->dataLength);
            enet_packet_destroy(e.packet);
        }
        // Sends at once whatever the callback queued, such as an answer, instead of leaving it for
        // the next service.
        enet_host_flush(host);
    }
    void one_way(const std::vector<std::vector<uint8_t>>& packets) {
        count = 0;
        received.clear();
        for (const auto& p : packets)
            send(to_server, p);
        while (count < packets.size()) {
            // The client comes first because its queue holds the burst; servicing it also takes in
            // the server's acknowledgements, which let further reliable packets go out.
            service(client, [](const uint8_t*, size_t) {});
            service(server, [this](const uint8_t* data, size_t size) {
                ++count;
                if (keep) received.emplace_back(data, data + size);
            });
        }
    }
    void round_trip(const std::vector<uint8_t>& ping, const std::vector<uint8_t>& pong) {
        bool answered = false;
        send(to_server, ping);
        while (!answered) {
            // The first pass sends the ping here, the server's service then queues and flushes the
            // pong, and a later pass receives it. The callback never sees another packet, as only
            // one ping is open.
            service(client, [&](const uint8_t*, size_t) { answered = true; });
            service(server, [&](const uint8_t*, size_t) { send(to_client, pong); });
        }
    }
};

// Encoded before timing starts, so the bare side's figures leave out the cost of encoding.
std::vector<std::vector<uint8_t>> all_packets() {
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < CALLS; ++i)
        packets.push_back(call_packet(i));
    return packets;
}

void BM_PeerNetOneWay_Project(benchmark::State& state) {
    Layer layer;
    if (!layer.ok) {
        state.SkipWithError("cannot connect over ENet");
        return;
    }
    // Untimed run for the order check; it also grows received to its full size before the clock
    // starts.
    layer.one_way(CALLS);
    // Call i carries the number i, so received[i] == i for all 10,000 entries proves that none was
    // lost, repeated or swapped.
    for (int i = 0; i < CALLS; ++i)
        if (layer.received[static_cast<size_t>(i)] != i) {
            state.SkipWithError("calls arrived out of order");
            return;
        }
    for (auto _ : state)
        layer.one_way(CALLS);
    // Counts calls, not bursts: 3 iterations give 30,000 items.
    state.SetItemsProcessed(state.iterations() * CALLS);
}
// Rates are taken from wall time, so time spent in the network stack outside this process counts
// too.
BENCHMARK(BM_PeerNetOneWay_Project)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerNetOneWay_BareEnet(benchmark::State& state) {
    Bare bare;
    if (!bare.ok) {
        state.SkipWithError("cannot connect over ENet");
        return;
    }
    const auto packets = all_packets();
    bare.keep = true;
    bare.one_way(packets);
    // Compares whole packets in order, frame byte included, so a changed byte or a swap fails the
    // check.
    if (bare.received != packets) {
        state.SkipWithError("bare ENet delivered other bytes");
        return;
    }
    // Timed runs only count packets; copying each one would add work that is not ENet's.
    bare.keep = false;
    for (auto _ : state)
        bare.one_way(packets);
    state.SetItemsProcessed(state.iterations() * CALLS);
}
BENCHMARK(BM_PeerNetOneWay_BareEnet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerNetRoundTrip_Project(benchmark::State& state) {
    Layer layer;
    if (!layer.ok) {
        state.SkipWithError("cannot connect over ENet");
        return;
    }
    // Takes the place of the recording handler, since round_trip waits for a client_pong. It is
    // set before the first call and refers to layer, which outlives the loop.
    layer.server.get_table().set_handler("server_ping", [&](int sender, const Array& args) {
        layer.server.rpc_id(sender, "client_pong", args);
    });
    for (auto _ : state)
        layer.round_trip();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerNetRoundTrip_Project)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PeerNetRoundTrip_BareEnet(benchmark::State& state) {
    Bare bare;
    if (!bare.ok) {
        state.SkipWithError("cannot connect over ENet");
        return;
    }
    // Both packets are encoded once and sent again in each iteration, so the loop times the
    // transport alone.
    const std::vector<uint8_t> ping = call_packet(7);
    std::vector<uint8_t> pong;
    // Framed by hand because call_packet encodes only server_ping; the layout is the same, frame
    // byte first.
    pong.push_back(MultiplayerPeer::FRAME_PAYLOAD);
    for (uint8_t b : MultiplayerApi::encode_call("client_pong", {7}))
        pong.push_back(b);
    for (auto _ : state)
        bare.round_trip(ping, pong);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerNetRoundTrip_BareEnet)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace vordane
