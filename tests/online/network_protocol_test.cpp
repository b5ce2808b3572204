// The protocol's declaration: 16 calls to the server and 23 to clients, each named for the side that
// runs it, and the argument lists the flows rely on.
#include "online/network_protocol.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(NetworkProtocol, ThirtyNineCallsEachNamedForTheSideThatRunsIt) {
    int to_server = 0, to_client = 0;
    for (const RpcCall& call : NetworkProtocol::calls()) {
        if (call.direction == RpcDirection::TO_SERVER) {
            ++to_server;
            EXPECT_EQ(call.name.rfind("server_", 0), 0u) << call.name;
        } else {
            ++to_client;
            EXPECT_EQ(call.name.rfind("client_", 0), 0u) << call.name;
        }
    }
    EXPECT_EQ(to_server, NetworkProtocol::CLIENT_TO_SERVER_CALLS);
    EXPECT_EQ(to_client, NetworkProtocol::SERVER_TO_CLIENT_CALLS);
    EXPECT_EQ(NetworkProtocol::make_table().size(), 39u) << "no name declared twice";
}

TEST(NetworkProtocol, ArgumentsAreCheckedBeforeAnyHandler) {
    const RpcTable table = NetworkProtocol::make_table();
    struct Case {
        const char* call;
        Array args;
        bool fits;
    };
    const Case cases[] = {
        {rpc::SERVER_REQUEST_MOVE, {1, 2, Array{3, 4}, 1}, true},
        {rpc::SERVER_REQUEST_MOVE, {1, 2, Array{3, 4}}, false},
        {rpc::SERVER_REQUEST_MOVE, {1, "2", Array{3, 4}, 1}, false},
        {rpc::SERVER_REQUEST_MOVE, {1, 2, Dict{{"q", 3}}, 1}, false},
        {rpc::SERVER_REQUEST_DEPLOY_MECH, {1, Dict{}, Array{3, 14}, 0}, true},
        {rpc::SERVER_REQUEST_DEPLOY_MECH, {1, Array{}, Array{3, 14}, 0}, false},
        {rpc::SERVER_REQUEST_FIRE, {1, 2, 3, Array{0}}, true},
        {rpc::SERVER_REQUEST_FIRE, {1, 2, 3, 0}, false},
        {rpc::SERVER_SEND_CHAT, {1, "hi"}, true},
        {rpc::SERVER_SEND_CHAT, {1.5, "hi"}, false},
        {rpc::SERVER_JOIN_LOBBY, {}, true},
        {rpc::SERVER_JOIN_LOBBY, {1}, false},
        {rpc::CLIENT_UNIT_ACTIVATED, {5, true}, true},
        {rpc::CLIENT_UNIT_ACTIVATED, {5, 1}, false},
        // One argument that is a list: written as a Value, or the braces would copy the list itself.
        {rpc::CLIENT_HEAT_PHASE_RESULT, {Value(Array{})}, true},
        {rpc::CLIENT_LOBBY_UPDATE, {Value(Array{Dict{{"id", 2}, {"name", "A"}}})}, true},
        {rpc::CLIENT_BATTLE_ENDED, {"player", "All enemy mechs destroyed"}, true},
    };
    for (const Case& c : cases) {
        const RpcCall* call = table.find(c.call);
        ASSERT_NE(call, nullptr) << c.call;
        EXPECT_EQ(RpcTable::check_args(*call, c.args).empty(), c.fits)
            << c.call << " " << Value(c.args).to_string();
    }
}

} // namespace
} // namespace vordane
