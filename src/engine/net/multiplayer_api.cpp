// Remote-call encoding, the checks of arriving calls and their dispatch.
#include "engine/net/multiplayer_api.hpp"

#include "engine/net/call_codec.hpp"

namespace vordane {

MultiplayerApi::MultiplayerApi() {
    _peer.packet_received.connect([this](int sender_id, const Bytes& payload) {
        _on_packet(sender_id, payload.data(), payload.size());
    });
}

Bytes MultiplayerApi::encode_call(const std::string& name, const Array& args) {
    Bytes out;
    CallCodec::write_call(out, name, args);
    return out;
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
    // Written straight from the arguments into a buffer kept between calls.
    _send_buffer.clear();
    CallCodec::write_call(_send_buffer, name, args);
    if (_send_buffer.size() > MAX_CALL_BYTES) return NetResult::failure(name + ": call too large");
    return _peer.send(peer_id, _send_buffer);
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

void MultiplayerApi::_on_packet(int sender_id, const uint8_t* data, size_t size) {
    DecodeLimits limits;
    limits.max_bytes = MAX_CALL_BYTES;
    limits.max_depth = MAX_CALL_DEPTH;
    if (_arg_lists.size() <= _dispatch_depth) _arg_lists.emplace_back();
    Array& args = _arg_lists[_dispatch_depth];
    args.clear();
    // A well-formed call is read straight into its name and arguments; anything else goes through the
    // codec, which gives the verdict and its reason.
    std::string name;
    if (!CallCodec::read_call(data, size, limits, name, args)) {
        DecodeResult decoded = ValueCodec::decode(data, size, limits);
        if (!decoded.ok) return _drop(sender_id, "", "undecodable", "undecodable: " + decoded.error);
        Value& msg = decoded.value;
        if (!msg.is_array() || msg.size() != 2 || !msg.array()[0].is_string() || !msg.array()[1].is_array())
            return _drop(sender_id, "", "not a call", "not a call");
        name = msg.array()[0].as_string();
        args = std::move(msg.array()[1].array());
    }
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
    ++_dispatch_depth;
    handler(sender_id, args);
    --_dispatch_depth;
    _remote_sender_id = previous;
}

} // namespace vordane
