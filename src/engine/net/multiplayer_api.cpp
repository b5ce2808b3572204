// Remote-call encoding, the checks of arriving calls and their dispatch. A call's head ([name, ...]) is
// written and read in place and only its arguments become values, the send buffer keeps its capacity,
// and the handler is held by a shared reference: a call costs a few small allocations, no more.
#include "engine/net/multiplayer_api.hpp"

namespace vordane {

namespace {

constexpr uint8_t FIXARRAY_OF_TWO = 0x92;

// Elements as the receiver counts them (every array's and map's), counted until they pass `limit`.
size_t count_elements(const Value* items, size_t count, size_t limit);

size_t count_elements(const Value& value, size_t limit) {
    if (const Array* a = value.get_if<Array>()) return count_elements(a->data(), a->size(), limit);
    const Dict* d = value.get_if<Dict>();
    if (!d) return 0;
    size_t n = d->size();
    for (auto it = d->begin(); it != d->end() && n <= limit; ++it)
        n += count_elements(it->second, limit - n);
    return n;
}

size_t count_elements(const Value* items, size_t count, size_t limit) {
    size_t n = count;
    for (size_t i = 0; i < count && n <= limit; ++i)
        n += count_elements(items[i], limit - n);
    return n;
}

} // namespace

MultiplayerApi::MultiplayerApi() {
    // Arriving packets come straight to the receiver; payloads delivered through the signal (a detached
    // peer, a fuzzer) come through the listener.
    _peer.payload_receiver = [this](int sender_id, const uint8_t* data, size_t size) {
        _on_packet(sender_id, data, size);
    };
    _peer.packet_received.connect([this](int sender_id, const Bytes& payload) {
        if (!_peer.in_direct_delivery()) _on_packet(sender_id, payload.data(), payload.size());
    });
}

size_t MultiplayerApi::count_elements(const Array& args, size_t limit) {
    return vordane::count_elements(args.data(), args.size(), limit);
}

Bytes MultiplayerApi::encode_call(const std::string& name, const Array& args) {
    Bytes out;
    encode_call_into(out, name, args);
    return out;
}

void MultiplayerApi::encode_call_into(Bytes& out, std::string_view name, const Array& args) {
    // [name, [args...]] written straight out: the arguments are not copied into a message value first.
    out.clear();
    out.push_back(ValueCodec::FORMAT_VERSION);
    ValueCodec::append_array_header(out, 2);
    ValueCodec::append_string(out, name);
    ValueCodec::append_array_header(out, args.size());
    ValueCodec::append_values(out, args.data(), args.size());
}

NetResult MultiplayerApi::rpc_id(int peer_id, std::string_view name, const Array& args) {
    return rpc_ids({peer_id}, name, args);
}

NetResult MultiplayerApi::rpc_ids(std::initializer_list<int> peer_ids, std::string_view name,
                                  const Array& args) {
    if (!_peer.is_active()) return NetResult::failure("No active peer");
    const RpcCall* call = _table.find(name);
    if (!call) return NetResult::failure("Unknown remote call: " + std::string(name));
    if (_peer.is_server()) {
        if (call->direction != RpcDirection::TO_CLIENT)
            return NetResult::failure("The server cannot send " + call->name);
    } else {
        if (call->direction != RpcDirection::TO_SERVER)
            return NetResult::failure("A client cannot send " + call->name);
        for (int peer_id : peer_ids)
            if (peer_id != MultiplayerPeer::SERVER_PEER_ID)
                return NetResult::failure("A client sends only to the server");
    }
    if (!RpcTable::args_fit(*call, args))
        return NetResult::failure(call->name + ": " + RpcTable::check_args(*call, args));
    if (count_elements(args, MAX_CALL_ELEMENTS) > MAX_CALL_ELEMENTS)
        return NetResult::failure(call->name + ": too many elements");
    encode_call_into(_send_buffer, name, args);
    if (_send_buffer.size() > MAX_CALL_BYTES) return NetResult::failure(call->name + ": call too large");
    NetResult result = NetResult::success();
    for (int peer_id : peer_ids) {
        NetResult sent = _peer.send(peer_id, _send_buffer);
        if (!sent.ok && result.ok) result = std::move(sent);
    }
    return result;
}

NetResult MultiplayerApi::rpc(std::string_view name, const Array& args) {
    return rpc_id(_peer.is_server() ? MultiplayerPeer::TARGET_ALL : MultiplayerPeer::SERVER_PEER_ID, name,
                  args);
}

void MultiplayerApi::_drop(int sender_id, const std::string& name, const char* kind,
                           const std::string& reason) {
    ++_dropped_calls;
    _refusals.refuse(kind, "Remote call dropped", [&] {
        return Dict{{"sender", sender_id}, {"call", RefusalLog::clip(name)}, {"reason", reason}};
    });
}

void MultiplayerApi::_on_packet(int sender_id, const uint8_t* payload, size_t size) {
    if (size == 0) return _drop(sender_id, "", "undecodable", "undecodable: empty input");
    if (size > MAX_CALL_BYTES) return _drop(sender_id, "", "undecodable", "undecodable: call too large");
    if (payload[0] != ValueCodec::FORMAT_VERSION)
        return _drop(sender_id, "", "undecodable", "undecodable: unknown format version");
    // The head: an array of two whose first element is the name (a fix string or a string of up to 255
    // bytes; no declared name is longer).
    size_t at = 1;
    if (size < 3 || payload[at++] != FIXARRAY_OF_TWO) return _drop(sender_id, "", "not a call", "not a call");
    size_t name_length = 0;
    if ((payload[at] & 0xE0) == 0xA0) {
        name_length = payload[at++] & 0x1F;
    } else if (payload[at] == 0xD9 && size > at + 1) {
        name_length = payload[at + 1];
        at += 2;
    } else {
        return _drop(sender_id, "", "not a call", "not a call");
    }
    if (size - at < name_length)
        return _drop(sender_id, "", "undecodable", "undecodable: unexpected end of input");
    const std::string_view name(reinterpret_cast<const char*>(payload + at), name_length);
    at += name_length;
    DecodeLimits limits;
    limits.max_bytes = MAX_CALL_BYTES;
    limits.max_depth = MAX_CALL_DEPTH - 1; // inside the message's own array
    limits.max_elements = MAX_CALL_ELEMENTS;
    Value nested;
    Value& decoded = _dispatch_depth == 0 ? _recv_args : nested;
    std::string error;
    DecodeFailure failure = DecodeFailure::NONE;
    if (!ValueCodec::decode_value_into(decoded, error, payload + at, size - at, limits, &failure)) {
        if (failure == DecodeFailure::TOO_MANY_ELEMENTS)
            return _drop(sender_id, std::string(name), "too many elements", "too many elements: " + error);
        return _drop(sender_id, std::string(name), "undecodable", "undecodable: " + error);
    }
    const Array* decoded_args = decoded.get_if<Array>();
    if (!decoded_args) return _drop(sender_id, std::string(name), "not a call", "not a call");
    const Array& args = *decoded_args;
    RpcTable::Found found = _table.lookup(name);
    const RpcCall* call = found.call;
    if (!call) return _drop(sender_id, std::string(name), "unknown call", "unknown call");
    if (_peer.is_server()) {
        if (call->direction != RpcDirection::TO_SERVER)
            return _drop(sender_id, call->name, "wrong direction", "not a server call");
    } else {
        if (call->direction != RpcDirection::TO_CLIENT)
            return _drop(sender_id, call->name, "wrong direction", "not a client call");
        if (sender_id != MultiplayerPeer::SERVER_PEER_ID)
            return _drop(sender_id, call->name, "not from the server", "not from the server");
    }
    if (!RpcTable::args_fit(*call, args))
        return _drop(sender_id, call->name, "bad arguments", RpcTable::check_args(*call, args));
    // Held by a shared reference: the handler may replace the table while it runs.
    const std::shared_ptr<const RpcCall::Handler> handler = std::move(found.handler);
    if (!handler || !*handler) return _drop(sender_id, call->name, "no handler", "no handler");
    int previous = _remote_sender_id;
    _remote_sender_id = sender_id;
    ++_dispatch_depth;
    (*handler)(sender_id, args);
    --_dispatch_depth;
    _remote_sender_id = previous;
}

} // namespace vordane
