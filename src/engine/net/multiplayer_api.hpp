// Remote calls over the ENet transport. A call goes on the wire as the codec's version byte followed by
// the MessagePack array [name, [arguments...]]. Every arriving call is decoded with size and depth
// limits and checked against the table before its handler runs; malformed, unknown, misdirected or
// ill-typed calls are dropped, counted and logged (rate-limited). The handler learns the sender from the
// transport (its first argument, and get_remote_sender_id() while it runs), never from the payload.
#pragma once

#include "engine/core/value_codec.hpp"
#include "engine/net/multiplayer_peer.hpp"
#include "engine/net/refusal_log.hpp"
#include "engine/net/rpc_table.hpp"

#include <cstdint>
#include <deque>
#include <string>

namespace vordane {

class MultiplayerApi {
  public:
    // Wire limits of one call: far above any game payload, far below what could hurt.
    static constexpr size_t MAX_CALL_BYTES = MultiplayerPeer::MAX_PAYLOAD_BYTES;
    static constexpr int MAX_CALL_DEPTH = 32;

    MultiplayerApi();
    MultiplayerApi(const MultiplayerApi&) = delete;
    MultiplayerApi& operator=(const MultiplayerApi&) = delete;

    MultiplayerPeer& get_peer() { return _peer; }
    const MultiplayerPeer& get_peer() const { return _peer; }
    RpcTable& get_table() { return _table; }
    void set_table(RpcTable table) { _table = std::move(table); }

    // Once per frame: services the transport and runs the arriving calls in arrival order.
    void poll() { _peer.poll(); }

    // Sends a declared call, reliably and in order. A server sends only TO_CLIENT calls (peer id, or
    // TARGET_ALL for every client); a client sends only TO_SERVER calls, to SERVER_PEER_ID.
    NetResult rpc_id(int peer_id, const std::string& name, const Array& args = {});
    // To every client from the server; to the server from a client.
    NetResult rpc(const std::string& name, const Array& args = {});

    // The transport id of the peer whose call is running; 0 outside a handler.
    int get_remote_sender_id() const { return _remote_sender_id; }
    int get_unique_id() const { return _peer.get_unique_id(); }
    bool is_server() const { return _peer.is_server(); }

    // Calls dropped by the checks (each one counted; the warnings are rate-limited, RefusalLog).
    // Packets the transport dropped before they became calls: get_peer().get_dropped_packet_count().
    uint64_t get_dropped_call_count() const { return _dropped_calls; }

    static Bytes encode_call(const std::string& name, const Array& args);

  private:
    void _on_packet(int sender_id, const uint8_t* data, size_t size);
    // `kind`: one of a fixed set of names, the unit of rate limiting; `reason` may carry details.
    void _drop(int sender_id, const std::string& name, const char* kind, const std::string& reason);

    MultiplayerPeer _peer;
    RpcTable _table;
    int _remote_sender_id = 0;
    uint64_t _dropped_calls = 0;
    Bytes _send_buffer;
    // The arguments of the calls running, one list per level (a handler may poll again), kept with
    // their capacity between calls.
    std::deque<Array> _arg_lists;
    size_t _dispatch_depth = 0;
    RefusalLog _refusals;
};

} // namespace vordane
