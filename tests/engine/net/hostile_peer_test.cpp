// Hostile peers against a real server on 127.0.0.1: packets above the limit refused by ENet itself,
// malformed packets and connections beyond the slots counted and logged once per kind and interval.
#include "engine/core/engine_log.hpp"
#include "engine/net/multiplayer_api.hpp"
#include "net_test_support.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vordane {
namespace {

using test::pump_until;
using test::RawEnetClient;

constexpr size_t LIMIT = MultiplayerApi::MAX_CALL_BYTES;

// Warnings whose message is `message` and, when given, whose context holds `key` = `value`.
int count_lines(const EngineLogCapture& log, const std::string& message, const std::string& key = "",
                const Value& value = Value()) {
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& line) {
        return line.level == EngineLog::Level::WARNING && line.message == message &&
               (key.empty() || line.context.get(key) == value);
    }));
}

Bytes frame(uint8_t kind, const Bytes& body = {}) {
    Bytes out(body.size() + 1, kind);
    std::copy(body.begin(), body.end(), out.begin() + 1);
    return out;
}

// A server with a logger on a manual clock, and helpers for raw and real clients.
class HostilePeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RpcTable table{{"server_ping", RpcDirection::TO_SERVER, {RpcArg::INT, RpcArg::STRING}, {}}};
        table.set_handler("server_ping", [this](int, const Array& args) { pings.push_back(args); });
        server.set_table(table);
        ASSERT_TRUE(server.get_peer().create_server(0, 4, "127.0.0.1").ok);
        port = server.get_peer().get_bound_port();
    }

    // Connects the raw client and waits for the id the server assigns it.
    bool connect(RawEnetClient& raw) {
        return raw.connect(port) && pump([&] { return raw.connected && !raw.received.empty(); });
    }

    bool pump(const std::function<bool()>& done, double seconds = 3.0) {
        return pump_until(
            [&] {
                server.poll();
                for (RawEnetClient* raw : raws)
                    raw->service();
                if (client) client->poll();
            },
            done, seconds);
    }

    EngineLogCapture log;
    test::TreeHarness harness; // its manual clock times the rate limit
    MultiplayerApi server;
    std::unique_ptr<MultiplayerApi> client;
    std::vector<RawEnetClient*> raws;
    std::vector<Array> pings;
    int port = 0;
};

// ENet's default would reassemble a 32 MiB packet before anything could look at it; the host's limits make
// ENet refuse it at its first fragment. The refusal is counted and logged like any other, and the sender,
// whose reliable data could never be acknowledged again, is disconnected at once; the server keeps
// serving others, holds nothing of the packet, and a call just under the limit still passes.
TEST_F(HostilePeerTest, OversizePacketsAreRefusedByTheTransport) {
    server.get_peer().set_timeout({0, 500, 1000});
    size_t largest = 0;
    server.get_peer().packet_received.connect(
        [&](int, const Bytes& b) { largest = std::max(largest, b.size()); });
    std::vector<int> gone;
    server.get_peer().peer_disconnected.connect([&](int id) { gone.push_back(id); });

    RawEnetClient raw;
    raws.push_back(&raw);
    ASSERT_TRUE(connect(raw));
    enet_peer_timeout(raw.peer, 0, 500, 1000);
    const Bytes call = MultiplayerApi::encode_call("server_ping", {1, std::string(2 * LIMIT, 'x')});
    ASSERT_TRUE(raw.send(frame(MultiplayerPeer::FRAME_PAYLOAD, call)));
    size_t peak_buffered = 0;
    ASSERT_TRUE(pump(
        [&] {
            peak_buffered = std::max(peak_buffered, server.get_peer().get_buffered_bytes());
            return raw.disconnected || largest > 0;
        },
        5.0));
    EXPECT_EQ(largest, 0u) << "the oversize packet reached the application";
    EXPECT_LE(peak_buffered, LIMIT + 1);
    EXPECT_EQ(server.get_dropped_call_count(), 0u);
    EXPECT_EQ(raw.disconnect_data, MultiplayerPeer::REFUSED_OVERSIZE_PACKET);
    EXPECT_EQ(server.get_peer().get_oversize_packet_count(), 1u);
    EXPECT_EQ(server.get_peer().get_dropped_packet_count(), 1u);
    EXPECT_EQ(count_lines(log, "Network packet dropped", "reason", "oversize packet"), 1);
    ASSERT_EQ(gone.size(), 1u) << "the sender's slot is free again";

    // Still serving: a real client's call just under the limit runs.
    client = std::make_unique<MultiplayerApi>();
    client->set_table(server.get_table());
    ASSERT_TRUE(client->get_peer().create_client("127.0.0.1", port).ok);
    ASSERT_TRUE(pump(
        [&] { return client->get_peer().get_connection_status() == MultiplayerPeer::Status::CONNECTED; }));
    const std::string big(LIMIT - 64, 'y');
    ASSERT_TRUE(client->rpc("server_ping", {2, big}).ok);
    EXPECT_FALSE(client->rpc("server_ping", {3, std::string(LIMIT, 'z')}).ok) << "the sender refuses it too";
    ASSERT_TRUE(pump([&] { return pings.size() == 1; }, 5.0));
    EXPECT_EQ(pings[0][1].as_string().size(), big.size());
    EXPECT_EQ(server.get_peer().get_buffered_bytes(), 0u);
}

// Every packet the transport drops is counted; each kind is logged once, then at most once per interval
// with the number passed over. A peer's call name is cut short in the line.
TEST_F(HostilePeerTest, DroppedPacketsAreCountedAndLoggedOncePerKind) {
    RawEnetClient raw;
    raws.push_back(&raw);
    ASSERT_TRUE(connect(raw));
    const std::string long_name = "x\n[0.000] forged" + std::string(200, 'y');
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(raw.send({}));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(raw.send(frame(7, {1, 2})));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(raw.send(frame(MultiplayerPeer::FRAME_ASSIGN_ID, {5, 0, 0, 0})));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            raw.send(frame(MultiplayerPeer::FRAME_PAYLOAD, MultiplayerApi::encode_call(long_name, {}))));
    ASSERT_TRUE(raw.send(
        frame(MultiplayerPeer::FRAME_PAYLOAD, MultiplayerApi::encode_call("server_ping", {1, "ok"}))));
    ASSERT_TRUE(pump([&] { return pings.size() == 1; }));

    EXPECT_EQ(server.get_peer().get_dropped_packet_count(), 9u);
    EXPECT_EQ(server.get_dropped_call_count(), 2u);
    EXPECT_EQ(count_lines(log, "Network packet dropped"), 3);
    EXPECT_EQ(count_lines(log, "Network packet dropped", "reason", "empty packet"), 1);
    EXPECT_EQ(count_lines(log, "Network packet dropped", "reason", "unknown packet kind"), 1);
    EXPECT_EQ(count_lines(log, "Network packet dropped", "reason", "id assignment sent to the server"), 1);
    EXPECT_EQ(count_lines(log, "Remote call dropped"), 1);
    EXPECT_EQ(count_lines(log, "Remote call dropped", "call",
                          long_name.substr(0, RefusalLog::MAX_TEXT_BYTES) + "..."),
              1);

    // After the interval the next one is logged again, with the three passed over.
    harness.time.clock.advance_usec(RefusalLog::INTERVAL_MSEC * 1000);
    ASSERT_TRUE(raw.send({}));
    ASSERT_TRUE(pump([&] { return server.get_peer().get_dropped_packet_count() == 10; }));
    EXPECT_EQ(count_lines(log, "Network packet dropped", "reason", "empty packet"), 2);
    EXPECT_EQ(count_lines(log, "Network packet dropped", "suppressed", 3), 1);
}

// A connection beyond the slots is told at once (instead of being ignored until it times out), counted
// and logged; the slot a client frees can be taken again.
TEST_F(HostilePeerTest, AConnectionBeyondTheSlotsIsRefusedAndLogged) {
    MultiplayerPeer full;
    ASSERT_TRUE(full.create_server(0, 1, "127.0.0.1").ok);
    MultiplayerPeer first, second;
    int second_failed = 0;
    second.connection_failed.connect([&] { ++second_failed; });
    auto poll = [&] {
        full.poll();
        first.poll();
        second.poll();
    };
    auto connected = [](const MultiplayerPeer& p) {
        return p.get_connection_status() == MultiplayerPeer::Status::CONNECTED;
    };
    ASSERT_TRUE(first.create_client("127.0.0.1", full.get_bound_port()).ok);
    ASSERT_TRUE(pump_until(poll, [&] { return connected(first); }));
    ASSERT_TRUE(second.create_client("127.0.0.1", full.get_bound_port()).ok);
    ASSERT_TRUE(pump_until(poll, [&] { return second_failed == 1; }));
    EXPECT_EQ(full.get_refused_connection_count(), 1u);
    EXPECT_EQ(full.get_peer_ids().size(), 1u);
    EXPECT_TRUE(connected(first));
    EXPECT_EQ(count_lines(log, "Connection refused: server full"), 1);

    first.close();
    ASSERT_TRUE(pump_until(poll, [&] { return full.get_peer_ids().empty(); }));
    second.close();
    ASSERT_TRUE(second.create_client("127.0.0.1", full.get_bound_port()).ok);
    ASSERT_TRUE(pump_until(poll, [&] { return connected(second); }));
    EXPECT_EQ(full.get_refused_connection_count(), 1u);
}

// However many connections arrive together beyond the slots, each is answered at once (never left to
// retry until its own time-out, which a spare slot alone cannot do for more than one), counted, and
// logged once per interval; the connected clients stay.
TEST_F(HostilePeerTest, EveryConnectionBeyondTheSlotsIsRefusedAtOnceHoweverManyArriveTogether) {
    MultiplayerPeer full;
    ASSERT_TRUE(full.create_server(0, 2, "127.0.0.1").ok);
    MultiplayerPeer first, second;
    std::vector<std::unique_ptr<RawEnetClient>> excess;
    auto poll = [&] {
        full.poll();
        first.poll();
        second.poll();
        for (auto& raw : excess)
            raw->service();
    };
    auto connected = [](const MultiplayerPeer& p) {
        return p.get_connection_status() == MultiplayerPeer::Status::CONNECTED;
    };
    ASSERT_TRUE(first.create_client("127.0.0.1", full.get_bound_port()).ok);
    ASSERT_TRUE(second.create_client("127.0.0.1", full.get_bound_port()).ok);
    ASSERT_TRUE(pump_until(poll, [&] { return connected(first) && connected(second); }));

    constexpr size_t EXCESS = 8;
    for (size_t i = 0; i < EXCESS; ++i) {
        excess.push_back(std::make_unique<RawEnetClient>());
        ASSERT_TRUE(excess.back()->connect(full.get_bound_port()));
        enet_host_flush(excess.back()->host); // all requests on the wire before the server looks
    }
    // ENet's own time-out of a connection attempt is at least 5 s; the refusals come within a round trip.
    // The bound is generous for a loaded machine and says nothing about speed: the refusal's reason does.
    ASSERT_TRUE(pump_until(
        poll,
        [&] {
            return std::all_of(excess.begin(), excess.end(), [](const auto& r) { return r->disconnected; });
        },
        20.0));
    for (const auto& raw : excess) {
        EXPECT_FALSE(raw->connected);
        EXPECT_EQ(raw->disconnect_data, MultiplayerPeer::REFUSED_SERVER_FULL) << "timed out, not refused";
    }
    EXPECT_EQ(full.get_refused_connection_count(), EXCESS);
    EXPECT_EQ(count_lines(log, "Connection refused: server full"), 1);
    EXPECT_EQ(full.get_peer_ids().size(), 2u);
    EXPECT_TRUE(connected(first));
    EXPECT_TRUE(connected(second));
}

} // namespace
} // namespace vordane
