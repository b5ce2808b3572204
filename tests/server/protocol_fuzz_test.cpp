// The server scene against hostile bytes. Wire-level guards: wrong argument types and counts, calls of
// the other direction and undecodable packets are dropped before any handler and change nothing. Then
// a fixed-seed stream of many thousands of mutated and random packets at the server's decoder and
// dispatch: no crash, no corrupted table, and the server still answers and still runs its match.
#include "engine/core/random.hpp"
#include "engine/core/value_codec.hpp"
#include "rules/lance_data.hpp"
#include "server_scene_fixture.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using test::RawClient;
using test::ServerSceneFixture;

class WireGuards : public ServerSceneFixture {};

TEST_F(WireGuards, IllShapedCallsAreDroppedBeforeAnyHandler) {
    const auto [pa, pb] = paired_pair();
    test::RawClient* a = pa;
    test::RawClient* b = pb;
    ASSERT_TRUE(runner().active_battles.count(1));
    const Dict before_lobby = network->get_match_for_peer(a->id());
    const std::string before_phase = runner().active_battles.at(1).current_phase;
    struct Attempt {
        const char* what;
        std::function<void()> send;
    };
    const Attempt attempts[] = {
        {"a text match id", [&] { a->send_raw_call(rpc::SERVER_CLIENT_READY, {"1"}); }},
        {"a real match id", [&] { a->send_raw_call(rpc::SERVER_CLIENT_READY, {1.0}); }},
        {"one argument too many",
         [&] {
             a->send_raw_call(rpc::SERVER_CLIENT_READY, {int64_t{1}, int64_t{1}});
         }},
        {"one argument too few",
         [&] {
             a->send_raw_call(rpc::SERVER_REQUEST_MOVE, {int64_t{1}, int64_t{1}, Array{1, 1}});
         }},
        {"mech data that is a list",
         [&] {
             a->send_raw_call(rpc::SERVER_REQUEST_DEPLOY_MECH,
                              {int64_t{1}, Array{}, Array{3, 14}, int64_t{0}});
         }},
        {"a hex that is a dictionary",
         [&] {
             a->send_raw_call(rpc::SERVER_REQUEST_MOVE, {int64_t{1}, int64_t{1}, Dict{{"q", 1}}, int64_t{1}});
         }},
        {"a call the server sends",
         [&] {
             a->send_raw_call(rpc::CLIENT_BATTLE_ENDED, {"player", "All enemy mechs destroyed"});
         }},
        {"a call the server sends, to fake the opponent's departure",
         [&] { a->send_raw_call(rpc::CLIENT_OPPONENT_DISCONNECTED, {}); }},
        {"an undeclared call", [&] { a->send_raw_call("server_give_me_the_win", {}); }},
        {"bytes that are no call",
         [&] {
             a->send_bytes({0x01, 0x93, 0xff, 0x00});
         }},
        {"an empty packet", [&] { a->send_bytes({}); }},
    };
    for (const Attempt& attempt : attempts) {
        const uint64_t dropped = network->api().get_dropped_call_count();
        const size_t answers = a->received.size() + b->received.size();
        attempt.send();
        // An ordered channel: once the registration is answered, the attempt has been handled.
        ASSERT_TRUE(still_answers(*a)) << attempt.what;
        EXPECT_GE(network->api().get_dropped_call_count(),
                  dropped + (std::string(attempt.what) == "an empty packet" ? 0 : 1))
            << attempt.what;
        EXPECT_EQ(a->received.size() + b->received.size(), answers + 1)
            << attempt.what << ": only the probe's answer";
        EXPECT_EQ(runner().active_battles.at(1).current_phase, before_phase) << attempt.what;
        EXPECT_EQ(network->get_match_for_peer(a->id()), before_lobby) << attempt.what;
    }
    EXPECT_TRUE(a->named(rpc::CLIENT_ACTION_REJECTED).empty()) << "nothing reached a handler";
}

// A plausible call of each kind, to mutate.
std::vector<Bytes> seed_calls() {
    const Dict mech = LanceData::get_player_lance()[2];
    const std::vector<std::pair<std::string, Array>> calls = {
        {rpc::SERVER_REGISTER_PLAYER, {"Fuzz"}},
        {rpc::SERVER_JOIN_LOBBY, {}},
        {rpc::SERVER_LEAVE_LOBBY, {}},
        {rpc::SERVER_REQUEST_DEPLOY_MECH, {int64_t{1}, mech, Array{4, 14}, int64_t{0}}},
        {rpc::SERVER_REQUEST_MOVE, {int64_t{1}, int64_t{1}, Array{4, 12}, int64_t{1}}},
        {rpc::SERVER_REQUEST_STAND_UP, {int64_t{1}, int64_t{1}}},
        {rpc::SERVER_REQUEST_ROTATE, {int64_t{1}, int64_t{1}, int64_t{2}}},
        {rpc::SERVER_REQUEST_FIRE, {int64_t{1}, int64_t{1}, int64_t{2}, Array{0, 1}}},
        {rpc::SERVER_REQUEST_PHYSICAL_ATTACK, {int64_t{1}, int64_t{1}, int64_t{2}, "kick"}},
        {rpc::SERVER_REQUEST_END_ACTIVATION, {int64_t{1}, int64_t{1}}},
        {rpc::SERVER_DEPLOYMENT_COMPLETE, {int64_t{1}}},
        {rpc::SERVER_CLIENT_READY, {int64_t{1}}},
        {rpc::SERVER_INITIATIVE_ROLL_READY, {int64_t{1}}},
        {rpc::SERVER_START_BATTLE_READY, {int64_t{1}}},
        {rpc::SERVER_SEND_CHAT, {int64_t{1}, "hello"}},
        {rpc::SERVER_REQUEST_REJOIN, {int64_t{1}}},
        {rpc::CLIENT_MECH_MOVED, {Dict{{"mech_id", 1}}}},
    };
    std::vector<Bytes> out;
    for (const auto& [name, args] : calls)
        out.push_back(MultiplayerApi::encode_call(name, args));
    return out;
}

// A random value tree of bounded size.
Value random_value(Random& rng, int depth) {
    const int kind = static_cast<int>(rng.randi() % (depth > 3 ? 5 : 7));
    switch (kind) {
    case 0:
        return Value();
    case 1:
        return Value(rng.randi() % 2 == 0);
    case 2:
        return Value(static_cast<int64_t>(rng.randi()) - (int64_t{1} << 31));
    case 3:
        return Value(rng.randf() * 1e6 - 5e5);
    case 4: {
        std::string s;
        const uint32_t length = rng.randi() % 12;
        for (uint32_t i = 0; i < length; ++i)
            s.push_back(static_cast<char>(rng.randi() % 256));
        return Value(s);
    }
    case 5: {
        Array a;
        const uint32_t n = rng.randi() % 5;
        for (uint32_t i = 0; i < n; ++i)
            a.push_back(random_value(rng, depth + 1));
        return Value(a);
    }
    default: {
        Dict d;
        const uint32_t n = rng.randi() % 5;
        for (uint32_t i = 0; i < n; ++i)
            d.set("k" + std::to_string(rng.randi() % 8), random_value(rng, depth + 1));
        return Value(d);
    }
    }
}

Bytes mutate(const Bytes& original, Random& rng) {
    Bytes b = original;
    const uint32_t edits = 1 + rng.randi() % 4;
    for (uint32_t e = 0; e < edits && !b.empty(); ++e) {
        const size_t at = rng.randi() % b.size();
        switch (rng.randi() % 4) {
        case 0:
            b[at] ^= static_cast<uint8_t>(1u << (rng.randi() % 8));
            break;
        case 1:
            b[at] = static_cast<uint8_t>(rng.randi());
            break;
        case 2:
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng.randi()));
            break;
        default:
            b.resize(at);
            break;
        }
    }
    return b;
}

class Fuzz : public ServerSceneFixture {};

TEST_F(Fuzz, AFixedSeedStreamOfHostilePacketsLeavesTheServerAnswering) {
    const auto [pa, pb] = paired_pair();
    test::RawClient* a = pa;
    test::RawClient* b = pb;
    // Both real players are in their battle scenes: the match runs, and will keep running.
    a->send_raw_call(rpc::SERVER_CLIENT_READY, {int64_t{1}});
    b->send_raw_call(rpc::SERVER_CLIENT_READY, {int64_t{1}});
    ASSERT_TRUE(pump([&] { return !b->named(rpc::CLIENT_START_DEPLOYMENT).empty(); }));

    const std::vector<Bytes> seeds = seed_calls();
    Random rng(20240601);
    // The transport only ever reports connected peers as senders: the two players.
    const int senders[] = {a->id(), b->id()};
    constexpr int PACKETS = 30000;
    for (int i = 0; i < PACKETS; ++i) {
        Bytes packet;
        switch (rng.randi() % 4) {
        case 0:
            packet = seeds[rng.randi() % seeds.size()];
            break;
        case 1:
        case 2:
            packet = mutate(seeds[rng.randi() % seeds.size()], rng);
            break;
        default: {
            // A call-shaped message with random arguments, or random bytes altogether.
            if (rng.randi() % 2 == 0) {
                Array args;
                const uint32_t n = rng.randi() % 5;
                for (uint32_t k = 0; k < n; ++k)
                    args.push_back(random_value(rng, 0));
                const RpcCall& call = NetworkProtocol::calls()[rng.randi() % NetworkProtocol::calls().size()];
                packet = MultiplayerApi::encode_call(call.name, args);
            } else {
                packet.resize(rng.randi() % 64);
                for (auto& byte : packet)
                    byte = static_cast<uint8_t>(rng.randi());
            }
        }
        }
        network->api().deliver(senders[rng.randi() % 2], packet);
        // Let timers, the match flow and every transport run now and then, as the real loop would: the
        // players' links must not lapse while the stream takes its time on a busy machine.
        if (i % 500 == 0) frame();
    }
    // The same kind of stream through the real transport, from one of the players.
    for (int i = 0; i < 2000; ++i) {
        a->send_bytes(mutate(seeds[rng.randi() % seeds.size()], rng));
        if (i % 200 == 0) frame();
    }
    ASSERT_TRUE(still_answers(*a));
    ASSERT_TRUE(still_answers(*b));
    EXPECT_GT(network->api().get_dropped_call_count(), 1000u);
    // The tables hold only real peers.
    for (const auto& [peer, entry] : network->connected_players) {
        EXPECT_TRUE(peer == a->id() || peer == b->id()) << peer;
        EXPECT_LE(entry.name.size(), NetworkManager::MAX_PLAYER_NAME_LENGTH);
    }
    // A fresh pair still gets a match and a deployment.
    RawClient& c = add_raw();
    RawClient& d = add_raw();
    ASSERT_TRUE(pump([&] { return c.connected() && d.connected(); }));
    for (RawClient* r : {&c, &d}) {
        r->send_raw_call(rpc::SERVER_REGISTER_PLAYER, {"Late"});
        r->send_raw_call(rpc::SERVER_JOIN_LOBBY, {});
    }
    ASSERT_TRUE(pump([&] {
        return !c.named(rpc::CLIENT_MATCH_FOUND).empty() && !d.named(rpc::CLIENT_MATCH_FOUND).empty();
    }));
    const int64_t match = c.named(rpc::CLIENT_MATCH_FOUND)[0].args[0].as_int();
    c.send_raw_call(rpc::SERVER_CLIENT_READY, {match});
    d.send_raw_call(rpc::SERVER_CLIENT_READY, {match});
    ASSERT_TRUE(pump([&] { return !d.named(rpc::CLIENT_START_DEPLOYMENT).empty(); }));
}

} // namespace
} // namespace vordane
