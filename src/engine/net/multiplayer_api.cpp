// Remote-call encoding, the checks of arriving calls and their dispatch.
#include "engine/net/multiplayer_api.hpp"

namespace vordane {

MultiplayerApi::MultiplayerApi() {
    _peer.packet_received.connect(
        [this](int sender_id, const Bytes& payload) { _on_packet(sender_id, payload); });
}

Bytes MultiplayerApi::encode_call(const std::string& name, const Array& args) {
    return ValueCodec::encode(Value(Array{Value(name), Value(args)}));
}

NetResult MultiplayerApi::rpc_id(int peer_id, const std::string& name, const Array& args) {
    if (!_peer.is_active()) return NetResult::failure("No active peer");
    const RpcCall* call = _table.find(name);
    if (!call) return NetResult::failure("Unknown remote call: " + name);
    if (_peer.is_server()) {
        if (call->direction != RpcDirection::TO_CLIENT)
            return NetResult::failure("The server cannot send " + name);
    } else {
        if (call->direction != RpcDirection::TO_SERVER)
            return NetResult::failure("A client cannot send " + name);
        if (peer_id != MultiplayerPeer::SERVER_PEER_ID)
            return NetResult::failure("A client sends only to the server");
    }
    std::string bad = RpcTable::check_args(*call, args);
    if (!bad.empty()) return NetResult::failure(name + ": " + bad);
    Bytes payload = encode_call(name, args);
    if (payload.size() > MAX_CALL_BYTES) return NetResult::failure(name + ": call too large");
    return _peer.send(peer_id, payload);
}

NetResult MultiplayerApi::rpc(const std::string& name, const Array& args) {
    return rpc_id(_peer.is_server() ? MultiplayerPeer::TARGET_ALL : MultiplayerPeer::SERVER_PEER_ID, name,
                  args);
}

void MultiplayerApi::_drop(int sender_id, const std::string& name, const char* kind,
                           const std::string& reason) {
    ++_dropped_calls;
    _refusals.refuse(kind, "Remote call dropped",
                     Dict{{"sender", sender_id}, {"call", RefusalLog::clip(name)}, {"reason", reason}});
}

void MultiplayerApi::_on_packet(int sender_id, const Bytes& payload) {
    DecodeLimits limits;
    limits.max_bytes = MAX_CALL_BYTES;
    limits.max_depth = MAX_CALL_DEPTH;
    DecodeResult decoded = ValueCodec::decode(payload, limits);
    if (!decoded.ok) return _drop(sender_id, "", "undecodable", "undecodable: " + decoded.error);
    const Value& msg = decoded.value;
    if (!msg.is_array() || msg.size() != 2 || !msg.array()[0].is_string() || !msg.array()[1].is_array())
        return _drop(sender_id, "", "not a call", "not a call");
    const std::string& name = msg.array()[0].as_string();
    const Array& args = msg.array()[1].array();
    const RpcCall* call = _table.find(name);
    if (!call) return _drop(sender_id, name, "unknown call", "unknown call");
    if (_peer.is_server()) {
        if (call->direction != RpcDirection::TO_SERVER)
            return _drop(sender_id, name, "wrong direction", "not a server call");
    } else {
        if (call->direction != RpcDirection::TO_CLIENT)
            return _drop(sender_id, name, "wrong direction", "not a client call");
        if (sender_id != MultiplayerPeer::SERVER_PEER_ID)
            return _drop(sender_id, name, "not from the server", "not from the server");
    }
    std::string bad = RpcTable::check_args(*call, args);
    if (!bad.empty()) return _drop(sender_id, name, "bad arguments", bad);
    if (!call->handler) return _drop(sender_id, name, "no handler", "no handler");
    // Copy the handler: it may replace the table while it runs.
    RpcCall::Handler handler = call->handler;
    int previous = _remote_sender_id;
    _remote_sender_id = sender_id;
    handler(sender_id, args);
    _remote_sender_id = previous;
}

} // namespace vordane
