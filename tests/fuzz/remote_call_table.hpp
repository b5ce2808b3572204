// The call table of the remote-call fuzz target and its seed generator: one call per argument kind and
// direction, and one declared without a handler, so every check before a handler is reachable.
#pragma once

#include "engine/net/rpc_table.hpp"

#include <cstdint>

namespace vordane::fuzz {

// First byte of a remote-call input: bit 0 picks the receiver (1: the server), bits 1-2 the transport
// sender from SENDERS; the remaining bytes are the payload as it came off the wire.
inline constexpr int SENDERS[4] = {1, 2, 3, 1 << 30};

inline uint8_t remote_call_header(bool at_server, int sender_index) {
    return static_cast<uint8_t>((at_server ? 1 : 0) | ((sender_index & 3) << 1));
}

inline RpcTable remote_call_table() {
    return RpcTable{
        {"join_match", RpcDirection::TO_SERVER, {RpcArg::STRING, RpcArg::INT}, {}},
        {"move_unit", RpcDirection::TO_SERVER, {RpcArg::INT, RpcArg::INT, RpcArg::INT, RpcArg::FLOAT}, {}},
        {"submit_orders", RpcDirection::TO_SERVER, {RpcArg::ARRAY, RpcArg::BOOL}, {}},
        {"chat", RpcDirection::TO_SERVER, {RpcArg::ANY}, {}},
        {"unhandled", RpcDirection::TO_SERVER, {}, {}},
        {"match_state", RpcDirection::TO_CLIENT, {RpcArg::DICT, RpcArg::ARRAY}, {}},
        {"roll_result", RpcDirection::TO_CLIENT, {RpcArg::INT, RpcArg::INT}, {}},
    };
}

} // namespace vordane::fuzz
