// Remote calls over the ENet transport. A call goes on the wire as the codec's version byte followed by
// the MessagePack array [name, [arguments...]]. Every arriving call is decoded with size, depth and
// element limits and checked against the table before its handler runs; malformed, unknown, misdirected or
// ill-typed calls are dropped, counted and logged (rate-limited). The handler learns the sender from the
// transport (its first argument, and get_remote_sender_id() while it runs), never from the payload.
#pragma once

#include "engine/core/value_codec.hpp"
#include "engine/net/multiplayer_peer.hpp"
#include "engine/net/refusal_log.hpp"
#include "engine/net/rpc_table.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vordane {

class MultiplayerApi {
  public:
    // Wire limits of one call: far above any game payload, far below what could hurt.
    static constexpr size_t MAX_CALL_BYTES = MultiplayerPeer::MAX_PAYLOAD_BYTES;
    static constexpr int MAX_CALL_DEPTH = 32;
    // Elements of all the arrays and maps of one call's arguments together. The largest call the game
    // sends, a deployment of its heaviest unit, holds a few hundred; a call announcing more is refused
    // at the header that announces them, before any value is built, so refusing even a full-size call of
    // small numbers costs microseconds instead of a decode into tens of megabytes.
    static constexpr size_t MAX_CALL_ELEMENTS = 4096;

    MultiplayerApi();
    MultiplayerApi(const MultiplayerApi&) = delete;
    MultiplayerApi& operator=(const MultiplayerApi&) = delete;

    MultiplayerPeer& get_peer() { return _peer; }
    const MultiplayerPeer& get_peer() const { return _peer; }
    RpcTable& get_table() { return _table; }
    void set_table(RpcTable table) { _table = std::move(table); }

    // Once per frame: services the transport and runs the arriving calls in arrival order (waiting up to
    // `wait_ms` for the first one, see MultiplayerPeer::poll).
    void poll(uint32_t wait_ms = 0) { _peer.poll(wait_ms); }

    // Sends a declared call, reliably and in order. A server sends only TO_CLIENT calls (peer id, or
    // TARGET_ALL for every client); a client sends only TO_SERVER calls, to SERVER_PEER_ID.
    NetResult rpc_id(int peer_id, std::string_view name, const Array& args = {});
    // The same call to each peer in turn, checked and encoded once. Fails when the call is refused (then
    // nobody is sent it) or when any one send fails; the others are still sent.
    NetResult rpc_ids(std::initializer_list<int> peer_ids, std::string_view name, const Array& args = {});
    // To every client from the server; to the server from a client.
    NetResult rpc(std::string_view name, const Array& args = {});

    // Runs a payload as if it had just arrived from `sender_id` (the same checks, then the handler):
    // for fuzzing the decoder and the dispatch without a socket.
    void deliver(int sender_id, const Bytes& payload) {
        _on_packet(sender_id, payload.data(), payload.size());
    }

    // The transport id of the peer whose call is running; 0 outside a handler.
    int get_remote_sender_id() const { return _remote_sender_id; }
    int get_unique_id() const { return _peer.get_unique_id(); }
    bool is_server() const { return _peer.is_server(); }

    // Calls dropped by the checks (each one counted; the warnings are rate-limited, RefusalLog).
    // Packets the transport dropped before they became calls: get_peer().get_dropped_packet_count().
    uint64_t get_dropped_call_count() const { return _dropped_calls; }

    // The elements of `args` as the receiver counts them against MAX_CALL_ELEMENTS (the list's own,
    // every nested array's and map's), counted until they pass `limit`.
    static size_t count_elements(const Array& args, size_t limit = SIZE_MAX);

    static Bytes encode_call(const std::string& name, const Array& args);
    // The same into `out` (cleared first), which keeps its capacity from call to call.
    static void encode_call_into(Bytes& out, std::string_view name, const Array& args);

  private:
    void _on_packet(int sender_id, const uint8_t* payload, size_t size);
    // `kind`: one of a fixed set of names, the unit of rate limiting; `reason` may carry details.
    void _drop(int sender_id, const std::string& name, const char* kind, const std::string& reason);

    MultiplayerPeer _peer;
    RpcTable _table;
    Bytes _send_buffer;
    // The arguments of the call being dispatched, kept so their storage is reused by the next call; a
    // call dispatched from inside a handler (a nested poll) decodes into a value of its own.
    Value _recv_args;
    int _dispatch_depth = 0;
    int _remote_sender_id = 0;
    uint64_t _dropped_calls = 0;
    RefusalLog _refusals;
};

} // namespace vordane
