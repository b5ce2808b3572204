// Real ENet peers on 127.0.0.1: ids and notifications, remote calls in both directions with the
// transport's sender id, the rejection of malformed calls, a vanished peer after the short time-out, and
// no protocol traffic to the others when a peer comes or goes.
#include "engine/core/engine_log.hpp"
#include "engine/net/multiplayer_api.hpp"
#include "net_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace vordane {
namespace {

using test::pump_until;
using test::RawEnetClient;

struct Received {
    int sender = 0;
    int remote_sender = 0;
    Array args;
};

// A server and up to a few clients sharing one call table.
class NetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        server.set_table(make_table());
        ASSERT_TRUE(server.get_peer().create_server(0, 4, "127.0.0.1").ok);
        port = server.get_peer().get_bound_port();
        ASSERT_GT(port, 0);
    }

    RpcTable make_table() {
        auto record = [](std::vector<Received>& into) {
            return [&into](int sender, const Array& args) { into.push_back({sender, 0, args}); };
        };
        RpcTable table{
            {"server_ping", RpcDirection::TO_SERVER, {RpcArg::INT, RpcArg::STRING}, {}},
            {"client_pong", RpcDirection::TO_CLIENT, {RpcArg::INT, RpcArg::DICT}, {}},
        };
        table.set_handler("server_ping", record(pings));
        table.set_handler("client_pong", record(pongs));
        return table;
    }

    MultiplayerApi& add_client() {
        clients.push_back(std::make_unique<MultiplayerApi>());
        MultiplayerApi& c = *clients.back();
        c.set_table(make_table());
        EXPECT_TRUE(c.get_peer().create_client("127.0.0.1", port).ok);
        return c;
    }

    void poll_all() {
        server.poll();
        for (auto& c : clients)
            c->poll();
    }

    bool pump(const std::function<bool()>& done, double seconds = 3.0) {
        return pump_until([this] { poll_all(); }, done, seconds);
    }
    // The same with a raw ENet client serviced alongside.
    bool pump_with(RawEnetClient& raw, const std::function<bool()>& done, double seconds) {
        return pump_until(
            [&] {
                poll_all();
                raw.service();
            },
            done, seconds);
    }

    bool connect_all() {
        return pump([this] {
            return std::all_of(clients.begin(), clients.end(), [](const auto& c) {
                return c->get_peer().get_connection_status() == MultiplayerPeer::Status::CONNECTED;
            });
        });
    }

    MultiplayerApi server;
    std::vector<std::unique_ptr<MultiplayerApi>> clients;
    int port = 0;
    std::vector<Received> pings, pongs;
};

TEST_F(NetFixture, ClientsGetUniqueIdsAndBothSidesHearConnectsAndDisconnects) {
    std::vector<int> connected, disconnected;
    server.get_peer().peer_connected.connect([&](int id) { connected.push_back(id); });
    server.get_peer().peer_disconnected.connect([&](int id) { disconnected.push_back(id); });
    MultiplayerApi& a = add_client();
    MultiplayerApi& b = add_client();
    int a_up = 0, b_lost = 0;
    std::vector<int> a_peers;
    a.get_peer().connected_to_server.connect([&] { ++a_up; });
    a.get_peer().peer_connected.connect([&](int id) { a_peers.push_back(id); });
    b.get_peer().server_disconnected.connect([&] { ++b_lost; });
    ASSERT_TRUE(connect_all());

    EXPECT_EQ(server.get_unique_id(), 1);
    EXPECT_TRUE(server.is_server());
    EXPECT_GT(a.get_unique_id(), 1);
    EXPECT_GT(b.get_unique_id(), 1);
    EXPECT_NE(a.get_unique_id(), b.get_unique_id());
    std::set<int> expected{a.get_unique_id(), b.get_unique_id()};
    EXPECT_EQ(std::set<int>(connected.begin(), connected.end()), expected);
    EXPECT_EQ(server.get_peer().get_peer_ids(), std::vector<int>(expected.begin(), expected.end()));
    EXPECT_EQ(a_up, 1);
    EXPECT_EQ(a_peers, std::vector<int>{1});

    // A client that says goodbye is noticed at once, not after a time-out.
    int a_id = a.get_unique_id();
    a.get_peer().close();
    ASSERT_TRUE(pump([&] { return disconnected.size() == 1; }, 1.0));
    EXPECT_EQ(disconnected[0], a_id);

    // The server drops a client.
    int b_id = b.get_unique_id();
    server.get_peer().disconnect_peer(b_id);
    ASSERT_TRUE(pump([&] { return b_lost == 1 && disconnected.size() == 2; }, 1.0));
    EXPECT_EQ(disconnected[1], b_id);
    EXPECT_EQ(b.get_peer().get_connection_status(), MultiplayerPeer::Status::DISCONNECTED);
    EXPECT_EQ(b.get_unique_id(), 0);
}

TEST_F(NetFixture, CallsRoundTripWithTheTransportSenderAndKeepTheirOrder) {
    MultiplayerApi& a = add_client();
    MultiplayerApi& b = add_client();
    ASSERT_TRUE(connect_all());
    // The server answers every ping to its sender, read from the transport.
    server.get_table().set_handler("server_ping", [&](int sender, const Array& args) {
        pings.push_back({sender, server.get_remote_sender_id(), args});
        EXPECT_TRUE(server.rpc_id(sender, "client_pong", {args[0], Dict{{"to", sender}}}).ok);
    });
    int a_remote = -1;
    a.get_table().set_handler("client_pong", [&](int sender, const Array& args) {
        a_remote = a.get_remote_sender_id();
        pongs.push_back({sender, a_remote, args});
    });
    int b_pongs = 0;
    b.get_table().set_handler("client_pong", [&](int, const Array&) { ++b_pongs; });

    constexpr int COUNT = 50;
    for (int i = 0; i < COUNT; ++i)
        ASSERT_TRUE(a.rpc("server_ping", {i, "a"}).ok);
    ASSERT_TRUE(b.rpc_id(1, "server_ping", {1000, "b"}).ok);
    ASSERT_TRUE(pump([&] { return pongs.size() == COUNT && b_pongs == 1; }));

    ASSERT_EQ(pings.size(), COUNT + 1u);
    std::vector<int> a_order;
    for (const auto& p : pings) {
        EXPECT_EQ(p.sender, p.remote_sender);
        EXPECT_EQ(p.sender, p.args[1].as_string() == "a" ? a.get_unique_id() : b.get_unique_id());
        if (p.sender == a.get_unique_id()) a_order.push_back(static_cast<int>(p.args[0].as_int()));
    }
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(a_order[i], i);
        EXPECT_EQ(pongs[i].sender, 1);
        EXPECT_EQ(pongs[i].remote_sender, 1);
        EXPECT_EQ(pongs[i].args[0].as_int(), i);
        EXPECT_EQ(pongs[i].args[1].get_int("to"), a.get_unique_id());
    }
    EXPECT_EQ(server.get_remote_sender_id(), 0) << "cleared after the handler";

    // A broadcast reaches both clients.
    ASSERT_TRUE(server.rpc("client_pong", {7, Dict{}}).ok);
    ASSERT_TRUE(pump([&] { return pongs.size() == COUNT + 1 && b_pongs == 2; }));
}

// One call to several peers: each gets it, in the order given; a refused call reaches nobody; an unknown
// peer fails the send without keeping the call from the others.
TEST_F(NetFixture, OneCallToSeveralPeersReachesEachOrNobody) {
    MultiplayerApi& a = add_client();
    MultiplayerApi& b = add_client();
    ASSERT_TRUE(connect_all());
    const int a_id = a.get_unique_id();
    const int b_id = b.get_unique_id();
    std::vector<int> a_got, b_got;
    a.get_table().set_handler("client_pong",
                              [&](int, const Array& args) { a_got.push_back(int(args[0].as_int())); });
    b.get_table().set_handler("client_pong",
                              [&](int, const Array& args) { b_got.push_back(int(args[0].as_int())); });

    EXPECT_TRUE(server.rpc_ids({a_id, b_id}, "client_pong", {1, Dict{{"to", "both"}}}).ok);
    EXPECT_FALSE(server.rpc_ids({a_id, b_id}, "server_ping", {2, "wrong way"}).ok);
    EXPECT_FALSE(server.rpc_ids({a_id, b_id}, "client_pong", {"not an int", Dict{}}).ok);
    const NetResult partly = server.rpc_ids({b_id, 999, a_id}, "client_pong", {3, Dict{}});
    EXPECT_FALSE(partly.ok);
    EXPECT_NE(partly.error.find("999"), std::string::npos) << partly.error;
    ASSERT_TRUE(pump([&] { return a_got.size() == 2 && b_got.size() == 2; }));
    pump([] { return false; }, 0.1);
    EXPECT_EQ(a_got, (std::vector<int>{1, 3}));
    EXPECT_EQ(b_got, (std::vector<int>{1, 3}));
    EXPECT_FALSE(a.rpc_ids({1, b_id}, "server_ping", {4, "a"}).ok) << "a client sends only to the server";
}

TEST_F(NetFixture, SendersRefuseUndeclaredMisdirectedAndIllTypedCalls) {
    MultiplayerApi& a = add_client();
    ASSERT_TRUE(connect_all());
    struct Case {
        MultiplayerApi* api;
        int peer;
        const char* name;
        Array args;
    };
    std::vector<Case> cases = {
        {&a, 1, "server_nothing", {}},
        {&a, 1, "client_pong", {1, Dict{}}},
        {&a, 1, "server_ping", {1}},
        {&a, 1, "server_ping", {"1", "x"}},
        {&a, a.get_unique_id(), "server_ping", {1, "x"}},
        {&server, a.get_unique_id(), "server_ping", {1, "x"}},
        {&server, a.get_unique_id(), "client_pong", {1.5, Dict{}}},
        {&server, 99, "client_pong", {1, Dict{}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.api->rpc_id(c.peer, c.name, c.args).ok) << c.name;
}

TEST_F(NetFixture, MalformedCallsAreDroppedBeforeAnyHandlerRuns) {
    MultiplayerApi& a = add_client();
    ASSERT_TRUE(connect_all());
    Bytes valid = MultiplayerApi::encode_call("server_ping", {1, "ok"});
    Bytes truncated(valid.begin(), valid.end() - 2);
    Bytes bad_version = valid;
    bad_version[0] = 0x7F;
    Value nested = Array{};
    for (int i = 0; i < MultiplayerApi::MAX_CALL_DEPTH + 4; ++i)
        nested = Array{nested};
    Bytes deep = MultiplayerApi::encode_call("server_ping", {1, nested});
    std::vector<std::pair<const char*, Bytes>> bad = {
        {"empty", {}},
        {"truncated", truncated},
        {"bad version", bad_version},
        {"not a call", ValueCodec::encode(Value(42))},
        {"name not a string", ValueCodec::encode(Value(Array{Value(3), Value(Array{})}))},
        {"unknown name", MultiplayerApi::encode_call("server_explode", {})},
        {"too few args", MultiplayerApi::encode_call("server_ping", {1})},
        {"too many args", MultiplayerApi::encode_call("server_ping", {1, "x", 3})},
        {"wrong type", MultiplayerApi::encode_call("server_ping", {"1", "x"})},
        {"real for int", MultiplayerApi::encode_call("server_ping", {1.0, "x"})},
        {"client call at server", MultiplayerApi::encode_call("client_pong", {1, Dict{}})},
        {"too deep", deep},
    };
    EngineLogCapture log;
    for (const auto& [what, bytes] : bad)
        ASSERT_TRUE(a.get_peer().send(1, bytes).ok) << what;
    // Delivery is ordered: once the valid call has run, every bad one has been seen.
    ASSERT_TRUE(a.get_peer().send(1, valid).ok);
    ASSERT_TRUE(pump([&] { return !pings.empty(); }));
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].args[1].as_string(), "ok");
    EXPECT_EQ(server.get_dropped_call_count(), bad.size());
    // Refusals are told through the engine's log sink, naming the sender.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].level, EngineLog::Level::WARNING);
    EXPECT_EQ(log.lines[0].category, "Network");
    EXPECT_EQ(log.lines[0].context.get_int("sender"), a.get_unique_id());

    // A client runs no server call, even from the server.
    ASSERT_TRUE(
        server.get_peer().send(a.get_unique_id(), MultiplayerApi::encode_call("server_ping", {1, "x"})).ok);
    ASSERT_TRUE(server.get_peer()
                    .send(a.get_unique_id(), MultiplayerApi::encode_call("client_pong", {2, Dict{}}))
                    .ok);
    ASSERT_TRUE(pump([&] { return !pongs.empty(); }));
    EXPECT_EQ(pongs.size(), 1u);
    EXPECT_EQ(pings.size(), 1u);
    EXPECT_EQ(a.get_dropped_call_count(), 1u);
}

TEST_F(NetFixture, AVanishedClientIsNoticedAfterTheShortTimeout) {
    server.get_peer().set_timeout({0, 500, 1000});
    std::vector<int> gone;
    server.get_peer().peer_disconnected.connect([&](int id) { gone.push_back(id); });
    MultiplayerApi& a = add_client();
    ASSERT_TRUE(connect_all());
    int id = a.get_unique_id();
    a.get_peer().abandon(); // no goodbye: only the time-out tells
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump([&] { return !gone.empty(); }, 5.0));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(gone, std::vector<int>{id});
    EXPECT_LT(took, 4.0);
    EXPECT_TRUE(server.get_peer().get_peer_ids().empty());
}

// The protocol commands of each kind in the datagrams a raw client's host receives.
std::map<int, int> g_commands_received;
int ENET_CALLBACK count_commands(ENetHost* host, ENetEvent*) {
    const uint8_t* data = host->receivedData;
    const size_t size = host->receivedDataLength;
    if (size < 2) return 0;
    const uint16_t peer_field = static_cast<uint16_t>(data[0] << 8 | data[1]);
    size_t at = (peer_field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    while (at + sizeof(ENetProtocolCommandHeader) <= size) {
        const uint8_t kind = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t command = enet_protocol_command_size(kind);
        if (command == 0 || at + command > size) break;
        ++g_commands_received[kind];
        size_t payload = 0;
        auto field16 = [&](size_t offset) {
            return static_cast<size_t>(data[at + offset] << 8 | data[at + offset + 1]);
        };
        if (kind == ENET_PROTOCOL_COMMAND_SEND_RELIABLE) payload = field16(4);
        if (kind == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE || kind == ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED ||
            kind == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
            kind == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT)
            payload = field16(6);
        at += command + payload;
    }
    return 0; // ENet handles the datagram as usual
}

// Nobody's bandwidth is limited and every peer hears so when it connects: others arriving and leaving
// send the connected peers nothing (ENet would announce the unchanged limits to every peer each time).
TEST_F(NetFixture, PeersComingAndGoingSendTheOthersNothing) {
    RawEnetClient watcher;
    watcher.host->intercept = count_commands;
    ASSERT_TRUE(watcher.connect(port));
    auto pump_with_watcher = [&](const std::function<bool()>& done, double seconds) {
        return pump_with(watcher, done, seconds);
    };
    ASSERT_TRUE(pump_with_watcher([&] { return watcher.connected && !watcher.received.empty(); }, 3.0));
    g_commands_received.clear();

    add_client();
    add_client();
    ASSERT_TRUE(pump_with_watcher(
        [&] {
            return std::all_of(clients.begin(), clients.end(), [](const auto& c) {
                return c->get_peer().get_connection_status() == MultiplayerPeer::Status::CONNECTED;
            });
        },
        3.0));
    clients[0]->get_peer().close();
    // ENet looks at the limits once a second: two of its intervals pass.
    pump_with_watcher([] { return false; }, 2.2);

    EXPECT_EQ(g_commands_received[ENET_PROTOCOL_COMMAND_BANDWIDTH_LIMIT], 0);
    EXPECT_EQ(g_commands_received[ENET_PROTOCOL_COMMAND_DISCONNECT], 0);
    EXPECT_TRUE(watcher.connected);
    EXPECT_FALSE(watcher.disconnected);
    EXPECT_EQ(server.get_peer().get_peer_ids().size(), 2u);
}

// Keep-alive pings: a client that sends its own (ENet's, every 500 ms) is not pinged by the server as well;
// one that has gone quiet is, and its acknowledgements keep it connected.
TEST_F(NetFixture, TheServerPingsOnlyAClientThatHasGoneQuiet) {
    RawEnetClient watcher;
    watcher.host->intercept = count_commands;
    ASSERT_TRUE(watcher.connect(port));
    ASSERT_TRUE(pump_with(
        watcher, [&] { return watcher.connected && !watcher.received.empty(); }, 3.0));
    g_commands_received.clear();
    pump_with(
        watcher, [] { return false; }, 2.0);
    EXPECT_EQ(g_commands_received[ENET_PROTOCOL_COMMAND_PING], 0);

    enet_peer_ping_interval(watcher.peer, 60'000); // quiet from now on, answering what it is sent
    g_commands_received.clear();
    pump_with(
        watcher, [] { return false; }, 2.2);
    EXPECT_GE(g_commands_received[ENET_PROTOCOL_COMMAND_PING], 2);
    EXPECT_TRUE(watcher.connected);
    EXPECT_FALSE(watcher.disconnected);
    EXPECT_EQ(server.get_peer().get_peer_ids().size(), 1u);
}

// The wait between frames: what is queued leaves first; it returns at an arrival, reads nothing itself,
// and otherwise sleeps its time.
TEST_F(NetFixture, WaitingForADatagramWakesAtAnArrivalAndOtherwiseSleepsItsTime) {
    using Clock = std::chrono::steady_clock;
    MultiplayerApi& a = add_client();
    ASSERT_TRUE(connect_all());
    pump([] { return false; }, 0.1); // the handshake's last acknowledgements

    auto start = Clock::now();
    EXPECT_FALSE(server.get_peer().wait_for_datagram(std::chrono::milliseconds(30)));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));

    ASSERT_TRUE(a.rpc_id(1, "server_ping", {int64_t{7}, "hello"}).ok);
    a.poll();
    start = Clock::now();
    EXPECT_TRUE(server.get_peer().wait_for_datagram(std::chrono::seconds(2)));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(server.get_peer().wait_for_datagram(std::chrono::nanoseconds(0))); // still there: unread
    EXPECT_TRUE(pings.empty());
    server.poll();
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_FALSE(server.get_peer().wait_for_datagram(std::chrono::nanoseconds(0)));

    // What was queued before the wait has left when it begins.
    ASSERT_TRUE(server.rpc_id(a.get_unique_id(), "client_pong", {int64_t{8}, Dict{}}).ok);
    EXPECT_FALSE(server.get_peer().wait_for_datagram(std::chrono::nanoseconds(0)));
    EXPECT_TRUE(pump_until([&] { a.poll(); }, [&] { return pongs.size() == 1; }, 1.0));

    MultiplayerPeer idle; // no host: nothing to wait on
    EXPECT_FALSE(idle.wait_for_datagram(std::chrono::seconds(1)));
}

TEST_F(NetFixture, AClientWithNoServerReportsConnectionFailed) {
    server.get_peer().close(); // frees the port: nobody answers there now
    MultiplayerApi client;
    client.get_peer().set_timeout({0, 500, 1000});
    int failed = 0, up = 0;
    client.get_peer().connection_failed.connect([&] { ++failed; });
    client.get_peer().connected_to_server.connect([&] { ++up; });
    ASSERT_TRUE(client.get_peer().create_client("127.0.0.1", port).ok);
    ASSERT_TRUE(pump_until([&] { client.poll(); }, [&] { return failed == 1; }, 5.0));
    EXPECT_EQ(up, 0);
    EXPECT_EQ(client.get_peer().get_connection_status(), MultiplayerPeer::Status::DISCONNECTED);
}

// A detached peer takes a role without a socket: delivered payloads go through the same checks and
// handlers as arriving packets, and nothing can be sent.
TEST(DetachedPeer, DeliveredCallsPassTheReceiversChecks) {
    struct Case {
        bool server;
        int sender;
        Bytes payload;
        bool runs;
    };
    std::vector<Case> cases = {
        {true, 5, MultiplayerApi::encode_call("server_ping", {7, "x"}), true},
        {true, 5, MultiplayerApi::encode_call("client_pong", {7, Dict{}}), false},
        {true, 5, MultiplayerApi::encode_call("server_ping", {"7", "x"}), false},
        {false, 1, MultiplayerApi::encode_call("client_pong", {7, Dict{}}), true},
        {false, 3, MultiplayerApi::encode_call("client_pong", {7, Dict{}}), false},
        {false, 1, Bytes{0x01, 0xC1}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        MultiplayerApi api;
        ASSERT_TRUE(api.get_peer().start_detached(c.server).ok);
        EXPECT_EQ(api.is_server(), c.server);
        int ran = 0, remote = 0;
        RpcTable table{
            {"server_ping", RpcDirection::TO_SERVER, {RpcArg::INT, RpcArg::STRING}, {}},
            {"client_pong", RpcDirection::TO_CLIENT, {RpcArg::INT, RpcArg::DICT}, {}},
        };
        for (const char* name : {"server_ping", "client_pong"})
            table.set_handler(name, [&](int sender, const Array&) {
                ++ran;
                remote = api.get_remote_sender_id();
                EXPECT_EQ(sender, c.sender);
            });
        api.set_table(std::move(table));
        api.get_peer().packet_received.emit(c.sender, c.payload);
        EXPECT_EQ(ran, c.runs ? 1 : 0) << "case " << i;
        EXPECT_EQ(api.get_dropped_call_count(), c.runs ? 0u : 1u) << "case " << i;
        EXPECT_EQ(remote, c.runs ? c.sender : 0) << "case " << i;
        EXPECT_FALSE(
            api.rpc(c.server ? "client_pong" : "server_ping", c.server ? Array{1, Dict{}} : Array{1, "x"})
                .ok);
    }
    MultiplayerPeer hosted;
    ASSERT_TRUE(hosted.create_server(0, 1, "127.0.0.1").ok);
    EXPECT_FALSE(hosted.start_detached(true).ok);
}

// Every arriving call is looked up by the name as it lies in the packet: a lookup finds the call of
// exactly that name, never one that shares its length, its hash bytes, a prefix or all but one byte, and
// a copied table answers from its own entries.
TEST(RpcTableLookup, FindsExactlyTheNameAskedFor) {
    RpcTable table;
    std::vector<std::string> names;
    for (size_t length = 1; length <= 40; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += static_cast<char>('a' + (i * 7 + length) % 26);
        names.push_back(name);
        table.add({name, RpcDirection::TO_SERVER, {}, {}});
    }
    for (const std::string& name : names) {
        const RpcCall* call = table.find(name);
        ASSERT_NE(call, nullptr) << name;
        EXPECT_EQ(call->name, name);
        std::vector<std::string> near = {name.substr(0, name.size() - 1), name + "a", name + "_"};
        for (size_t i = 0; i < name.size(); ++i) {
            std::string changed = name;
            changed[i] = static_cast<char>(changed[i] ^ 0x01);
            near.push_back(changed);
        }
        for (const std::string& other : near) {
            const RpcCall* found = table.find(other);
            if (found) {
                EXPECT_EQ(found->name, other) << "asked for " << other;
            }
        }
    }
    RpcTable copy = table;
    for (const std::string& name : names) {
        ASSERT_NE(copy.find(name), nullptr);
        EXPECT_NE(copy.find(name), table.find(name)); // its own entry, not the original's
        EXPECT_EQ(copy.find(name)->name, name);
    }
}

// The dispatcher's quick test and the sender's reasoned one give the same verdict for every declared type
// and every kind of value (a real accepts a whole number, "any" accepts even null).
TEST(RpcTableLookup, ArgumentTestsAgreeForEveryTypeAndKind) {
    const Value kinds[] = {Value(),         Value(true),          Value(3), Value(2.5), Value("x"),
                           Value(Array{1}), Value(Dict{{"a", 1}})};
    const RpcArg types[] = {RpcArg::BOOL,  RpcArg::INT,  RpcArg::FLOAT, RpcArg::STRING,
                            RpcArg::ARRAY, RpcArg::DICT, RpcArg::ANY};
    const bool expected[7][7] = {
        // null, bool, int, real, string, array, dict
        {false, true, false, false, false, false, false}, // BOOL
        {false, false, true, false, false, false, false}, // INT
        {false, false, true, true, false, false, false},  // FLOAT
        {false, false, false, false, true, false, false}, // STRING
        {false, false, false, false, false, true, false}, // ARRAY
        {false, false, false, false, false, false, true}, // DICT
        {true, true, true, true, true, true, true},       // ANY
    };
    for (size_t t = 0; t < 7; ++t) {
        const RpcCall call{"c", RpcDirection::TO_SERVER, {RpcArg::INT, types[t]}, {}};
        for (size_t k = 0; k < 7; ++k) {
            const Array args = {Value(1), kinds[k]};
            EXPECT_EQ(RpcTable::args_fit(call, args), expected[t][k]) << "type " << t << " kind " << k;
            EXPECT_EQ(RpcTable::check_args(call, args).empty(), expected[t][k])
                << "type " << t << " kind " << k;
        }
        EXPECT_FALSE(RpcTable::args_fit(call, Array{Value(1)}));
    }
}

TEST(MultiplayerPeerSetup, RejectsBadArgumentsAndDoubleStarts) {
    MultiplayerPeer peer;
    EXPECT_FALSE(peer.create_server(0, 4, "not-an-ip").ok);
    EXPECT_FALSE(peer.create_server(70000, 4, "127.0.0.1").ok);
    EXPECT_FALSE(peer.create_server(0, 0, "127.0.0.1").ok);
    EXPECT_FALSE(peer.create_client("127.0.0.1", 0).ok);
    ASSERT_TRUE(peer.create_server(0, 2, "127.0.0.1").ok);
    EXPECT_FALSE(peer.create_client("127.0.0.1", 7777).ok);
    EXPECT_FALSE(peer.send(5, {1, 2}).ok);
}

} // namespace
} // namespace vordane
