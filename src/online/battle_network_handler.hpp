// Between the battle network client and the battle flow in an online match: it takes the client's 13 event
// signals and announces each again as one of its own 15, with what the battle flow needs ready: whether a
// deployed mech is the local side's or the opponent's, the phase as a TurnPhase value, whether the local
// side won, whose turn it is, and the combat-log lines of phases, the heat phase, refusals and the
// opponent's departure. Created by the components integrator in every battle; only an online battle sets
// it up, and until then it is silent.
#pragma once

#include "battle/battle_online.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vordane {

class NetworkBattleClient;

class BattleNetworkHandler : public BattleNetworkEvents {
  public:
    bool waiting_for_server = false;
    bool is_my_turn = false;
    std::string my_team;
    int match_id = -1;

    void setup(Object* network_client, HexGrid* hex_grid, int p_match_id,
               const std::string& p_my_team) override;

    // Request wrappers: nothing at all without a client.
    void request_move(int64_t mech_id, HexCoord target_hex, int movement_type);
    void request_rotate(int64_t mech_id, int new_facing);
    void request_fire(int64_t attacker_id, int64_t target_id, const std::vector<int>& weapon_indices);
    void request_physical_attack(int64_t attacker_id, int64_t target_id, const std::string& attack_type);
    void request_end_activation(int64_t mech_id);
    void request_deploy_mech(const Dict& mech_data, HexCoord hex, int facing);
    void notify_deployment_complete();

    bool is_waiting() const { return waiting_for_server; }
    void clear_waiting() { waiting_for_server = false; }
    bool get_is_my_turn() const { return is_my_turn; }
    void set_is_my_turn(bool value) override { is_my_turn = value; }
    std::string get_my_team() const { return my_team; }
    void set_my_team(const std::string& value) override { my_team = value; }
    int get_match_id() const { return match_id; }

    // The TurnPhase value of a phase name (INITIATIVE for a name outside the five).
    static GameEnums::TurnPhase phase_from_name(const std::string& phase);

  private:
    void _connect();
    void _on_mech_deployed(int64_t mech_id, const Dict& mech_data, HexCoord hex, int facing,
                           const std::string& team);

    NetworkBattleClient* _client = nullptr;
    HexGrid* _hex_grid = nullptr; // kept with the handler; no operation reads it
};

} // namespace vordane
