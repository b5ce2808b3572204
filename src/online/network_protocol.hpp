// The real-time protocol between a game client and the game server: the 39 remote calls, each declared
// once here with its direction and argument types. Both roles of the network service build their call
// table from this declaration, so the transport checks every arriving call (name, direction, sender,
// arity, argument types) against the same list before any handler runs. Deeper shapes (a hex that must
// be two whole numbers, a list of weapon indices) are checked by the handlers that read them.
#pragma once

#include "engine/net/rpc_table.hpp"

#include <vector>

namespace vordane {

namespace rpc {

// Client to server.
inline constexpr const char* SERVER_REGISTER_PLAYER = "server_register_player";
inline constexpr const char* SERVER_JOIN_LOBBY = "server_join_lobby";
inline constexpr const char* SERVER_LEAVE_LOBBY = "server_leave_lobby";
inline constexpr const char* SERVER_REQUEST_DEPLOY_MECH = "server_request_deploy_mech";
inline constexpr const char* SERVER_REQUEST_MOVE = "server_request_move";
inline constexpr const char* SERVER_REQUEST_STAND_UP = "server_request_stand_up";
inline constexpr const char* SERVER_REQUEST_ROTATE = "server_request_rotate";
inline constexpr const char* SERVER_REQUEST_FIRE = "server_request_fire";
inline constexpr const char* SERVER_REQUEST_PHYSICAL_ATTACK = "server_request_physical_attack";
inline constexpr const char* SERVER_REQUEST_END_ACTIVATION = "server_request_end_activation";
inline constexpr const char* SERVER_DEPLOYMENT_COMPLETE = "server_deployment_complete";
inline constexpr const char* SERVER_CLIENT_READY = "server_client_ready";
inline constexpr const char* SERVER_INITIATIVE_ROLL_READY = "server_initiative_roll_ready";
inline constexpr const char* SERVER_START_BATTLE_READY = "server_start_battle_ready";
inline constexpr const char* SERVER_SEND_CHAT = "server_send_chat";
inline constexpr const char* SERVER_REQUEST_REJOIN = "server_request_rejoin";

// Server to client.
inline constexpr const char* CLIENT_REGISTRATION_CONFIRMED = "client_registration_confirmed";
inline constexpr const char* CLIENT_LOBBY_UPDATE = "client_lobby_update";
inline constexpr const char* CLIENT_MATCH_FOUND = "client_match_found";
inline constexpr const char* CLIENT_OPPONENT_DISCONNECTED = "client_opponent_disconnected";
inline constexpr const char* CLIENT_START_DEPLOYMENT = "client_start_deployment";
inline constexpr const char* CLIENT_MECH_DEPLOYED = "client_mech_deployed";
inline constexpr const char* CLIENT_INITIATIVE_RESULT = "client_initiative_result";
inline constexpr const char* CLIENT_PHASE_CHANGED = "client_phase_changed";
inline constexpr const char* CLIENT_UNIT_ACTIVATED = "client_unit_activated";
inline constexpr const char* CLIENT_MECH_MOVED = "client_mech_moved";
inline constexpr const char* CLIENT_MECH_ROTATED = "client_mech_rotated";
inline constexpr const char* CLIENT_WEAPONS_FIRED = "client_weapons_fired";
inline constexpr const char* CLIENT_PHYSICAL_ATTACK_RESULT = "client_physical_attack_result";
inline constexpr const char* CLIENT_HEAT_PHASE_RESULT = "client_heat_phase_result";
inline constexpr const char* CLIENT_BATTLE_ENDED = "client_battle_ended";
inline constexpr const char* CLIENT_ACTION_REJECTED = "client_action_rejected";
inline constexpr const char* CLIENT_WAITING_FOR_ROLLS = "client_waiting_for_rolls";
inline constexpr const char* CLIENT_WAITING_FOR_START = "client_waiting_for_start";
inline constexpr const char* CLIENT_ALL_DEPLOYED = "client_all_deployed";
inline constexpr const char* CLIENT_CHAT_MESSAGE = "client_chat_message";
inline constexpr const char* CLIENT_REJOIN_SUCCESS = "client_rejoin_success";
inline constexpr const char* CLIENT_REJOIN_FAILED = "client_rejoin_failed";
inline constexpr const char* CLIENT_OPPONENT_RECONNECTED = "client_opponent_reconnected";

} // namespace rpc

class NetworkProtocol {
  public:
    NetworkProtocol() = delete;

    static constexpr int CLIENT_TO_SERVER_CALLS = 16;
    static constexpr int SERVER_TO_CLIENT_CALLS = 23;

    // The 39 declarations, without handlers.
    static const std::vector<RpcCall>& calls();
    // A table of every call, without handlers (each role sets the handlers of the calls it runs).
    static RpcTable make_table();
};

} // namespace vordane
