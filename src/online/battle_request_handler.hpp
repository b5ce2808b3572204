// What the server lobby hands the eleven battle requests to: the game server's match runner. The lobby
// finds the runner by its fixed node path and calls these with the transport's sender id first and the
// call's arguments as they arrived (their types already checked against the protocol table).
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <string>

namespace vordane {

class BattleRequestHandler {
  public:
    virtual ~BattleRequestHandler() = default;

    virtual void _handle_client_ready(int sender_id, int64_t match_id) = 0;
    virtual void _handle_deploy_request(int sender_id, int64_t match_id, const Dict& mech_data,
                                        const Array& hex_pos, int64_t facing) = 0;
    virtual void _handle_deployment_complete(int sender_id, int64_t match_id) = 0;
    virtual void _handle_initiative_roll_ready(int sender_id, int64_t match_id) = 0;
    virtual void _handle_start_battle_ready(int sender_id, int64_t match_id) = 0;
    virtual void _handle_move_request(int sender_id, int64_t match_id, int64_t mech_id,
                                      const Array& target_hex, int64_t movement_type) = 0;
    virtual void _handle_stand_up_request(int sender_id, int64_t match_id, int64_t mech_id) = 0;
    virtual void _handle_rotate_request(int sender_id, int64_t match_id, int64_t mech_id,
                                        int64_t new_facing) = 0;
    virtual void _handle_fire_request(int sender_id, int64_t match_id, int64_t attacker_id, int64_t target_id,
                                      const Array& weapon_indices) = 0;
    virtual void _handle_physical_request(int sender_id, int64_t match_id, int64_t attacker_id,
                                          int64_t target_id, const std::string& attack_type) = 0;
    virtual void _handle_end_activation(int sender_id, int64_t match_id, int64_t mech_id) = 0;
};

} // namespace vordane
