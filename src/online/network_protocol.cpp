// The declaration of the 39 calls.
#include "online/network_protocol.hpp"

namespace vordane {

namespace {

using A = RpcArg;
// Short names for the two directions, so that each row of the table below stays on one line. In
// this file they appear only in those rows, where the server_ calls take this one and the client_
// calls the other.
constexpr RpcDirection TO_SERVER = RpcDirection::TO_SERVER;
constexpr RpcDirection TO_CLIENT = RpcDirection::TO_CLIENT;

} // namespace

// Each row gives a call's name, its direction and the types of its arguments in order. A row has
// no parameter names, so position alone tells equal types apart: SERVER_REQUEST_STAND_UP takes
// {INT, INT}, and two integers passed in the wrong order still fit the row. A changed row
// therefore has to be matched wherever the call is sent or handled. The list is built once, on the
// first use, and is const from then on.
const std::vector<RpcCall>& NetworkProtocol::calls() {
    // A match id, a mech id, a facing, a movement type and a map seed are integers; a hex is [q, r]; a
    // team is "player" or "enemy"; payloads written by the server are dictionaries (or a list of them).
    static const std::vector<RpcCall> table = {
        {rpc::SERVER_REGISTER_PLAYER, TO_SERVER, {A::STRING}, {}},
        {rpc::SERVER_JOIN_LOBBY, TO_SERVER, {}, {}},
        {rpc::SERVER_LEAVE_LOBBY, TO_SERVER, {}, {}},
        {rpc::SERVER_REQUEST_DEPLOY_MECH, TO_SERVER, {A::INT, A::DICT, A::ARRAY, A::INT}, {}},
        {rpc::SERVER_REQUEST_MOVE, TO_SERVER, {A::INT, A::INT, A::ARRAY, A::INT}, {}},
        {rpc::SERVER_REQUEST_STAND_UP, TO_SERVER, {A::INT, A::INT}, {}},
        {rpc::SERVER_REQUEST_ROTATE, TO_SERVER, {A::INT, A::INT, A::INT}, {}},
        {rpc::SERVER_REQUEST_FIRE, TO_SERVER, {A::INT, A::INT, A::INT, A::ARRAY}, {}},
        {rpc::SERVER_REQUEST_PHYSICAL_ATTACK, TO_SERVER, {A::INT, A::INT, A::INT, A::STRING}, {}},
        {rpc::SERVER_REQUEST_END_ACTIVATION, TO_SERVER, {A::INT, A::INT}, {}},
        {rpc::SERVER_DEPLOYMENT_COMPLETE, TO_SERVER, {A::INT}, {}},
        {rpc::SERVER_CLIENT_READY, TO_SERVER, {A::INT}, {}},
        {rpc::SERVER_INITIATIVE_ROLL_READY, TO_SERVER, {A::INT}, {}},
        {rpc::SERVER_START_BATTLE_READY, TO_SERVER, {A::INT}, {}},
        {rpc::SERVER_SEND_CHAT, TO_SERVER, {A::INT, A::STRING}, {}},
        {rpc::SERVER_REQUEST_REJOIN, TO_SERVER, {A::INT}, {}},

        {rpc::CLIENT_REGISTRATION_CONFIRMED, TO_CLIENT, {A::INT}, {}},
        {rpc::CLIENT_LOBBY_UPDATE, TO_CLIENT, {A::ARRAY}, {}},
        {rpc::CLIENT_MATCH_FOUND, TO_CLIENT, {A::INT, A::STRING, A::STRING, A::INT}, {}},
        {rpc::CLIENT_OPPONENT_DISCONNECTED, TO_CLIENT, {}, {}},
        {rpc::CLIENT_START_DEPLOYMENT, TO_CLIENT, {A::INT, A::STRING, A::INT}, {}},
        {rpc::CLIENT_MECH_DEPLOYED, TO_CLIENT, {A::INT, A::DICT, A::ARRAY, A::INT, A::STRING}, {}},
        {rpc::CLIENT_INITIATIVE_RESULT, TO_CLIENT, {A::DICT}, {}},
        {rpc::CLIENT_PHASE_CHANGED, TO_CLIENT, {A::STRING, A::INT}, {}},
        {rpc::CLIENT_UNIT_ACTIVATED, TO_CLIENT, {A::INT, A::BOOL}, {}},
        {rpc::CLIENT_MECH_MOVED, TO_CLIENT, {A::DICT}, {}},
        {rpc::CLIENT_MECH_ROTATED, TO_CLIENT, {A::DICT}, {}},
        {rpc::CLIENT_WEAPONS_FIRED, TO_CLIENT, {A::DICT}, {}},
        {rpc::CLIENT_PHYSICAL_ATTACK_RESULT, TO_CLIENT, {A::DICT}, {}},
        {rpc::CLIENT_HEAT_PHASE_RESULT, TO_CLIENT, {A::ARRAY}, {}},
        {rpc::CLIENT_BATTLE_ENDED, TO_CLIENT, {A::STRING, A::STRING}, {}},
        {rpc::CLIENT_ACTION_REJECTED, TO_CLIENT, {A::STRING}, {}},
        {rpc::CLIENT_WAITING_FOR_ROLLS, TO_CLIENT, {A::INT, A::INT}, {}},
        {rpc::CLIENT_WAITING_FOR_START, TO_CLIENT, {A::INT, A::INT}, {}},
        {rpc::CLIENT_ALL_DEPLOYED, TO_CLIENT, {}, {}},
        {rpc::CLIENT_CHAT_MESSAGE, TO_CLIENT, {A::STRING, A::STRING}, {}},
        {rpc::CLIENT_REJOIN_SUCCESS, TO_CLIENT, {A::INT, A::STRING, A::STRING, A::INT}, {}},
        {rpc::CLIENT_REJOIN_FAILED, TO_CLIENT, {A::STRING}, {}},
        {rpc::CLIENT_OPPONENT_RECONNECTED, TO_CLIENT, {A::STRING}, {}},
    };
    // The reference stays valid after the return because the list is static; later calls hand out
    // the same list without building it again.
    return table;
}

// Builds a new table from the shared list at every call, so a caller that needs it repeatedly
// should keep the result.
RpcTable NetworkProtocol::make_table() {
    RpcTable table;
    // Rows are added in the order of the list, the 16 server_ calls first and then the 23 client_
    // calls.
    for (const RpcCall& call : calls())
        table.add(call);
    // Returned by value: the caller gets a table of its own, not a reference to a shared one.
    return table;
}

} // namespace vordane
