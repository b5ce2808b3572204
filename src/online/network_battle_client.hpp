// The battle's link to the game server in an online match. It turns each battle action of the local player
// into one remote call stamped with the match id, and takes the server's battle events (the network
// service's battle signals), records what they say about every deployed mech in two caches (own side,
// other side) and announces each event again. It decides nothing: no validation, no pending request, no
// change to a result.
//
// Subscribers, in order: the network battle manager (the adapter's controller), then the battle network
// handler; signals reach them in that order, so the shadow model sees every event first.
#pragma once

#include "battle/battle_online.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace vordane {

class NetworkManager;

class NetworkBattleClient : public BattleNetworkClientBase {
  public:
    NetworkBattleClient() = default;
    ~NetworkBattleClient() override = default;

    int64_t current_match_id = -1;
    std::string my_team;
    // Server mech id -> cached record (a deep copy of the deployed MechData plus what later events say).
    std::map<int64_t, Dict> my_mechs;
    std::map<int64_t, Dict> enemy_mechs;

    void setup(int64_t match_id, const std::string& team) override;

    void request_deploy_mech(const Dict& mech_data, HexCoord hex_pos, int facing) override;
    void request_move(int64_t mech_id, HexCoord target_hex, int movement_type) override;
    void request_stand_up(int64_t mech_id) override;
    void request_rotate(int64_t mech_id, int new_facing) override;
    void request_fire(int64_t attacker_id, int64_t target_id,
                      const std::vector<int>& weapon_indices) override;
    void request_physical_attack(int64_t attacker_id, int64_t target_id,
                                 const std::string& attack_type) override;
    void request_end_activation(int64_t mech_id) override;
    void notify_deployment_complete() override;

    // The record itself (own side first), or nullptr.
    Dict* get_mech_by_id(int64_t mech_id);
    bool is_my_mech(int64_t mech_id) const { return my_mechs.count(mech_id) > 0; }
    // Every record; an id in both caches keeps the own one.
    std::map<int64_t, Dict> get_all_mechs() const;

    // Signals, in the order of declaration.
    Signal<int64_t, const std::string&> deployment_started;
    Signal<int64_t, const Dict&, HexCoord, int, const std::string&> mech_deployed;
    Signal<const Dict&> initiative_result;
    Signal<const std::string&, int> phase_changed;
    Signal<int64_t, bool> unit_activated;
    Signal<const Dict&> mech_moved;
    Signal<const Dict&> mech_rotated;
    Signal<const Dict&> weapons_fired;
    Signal<const Dict&> physical_attack_result;
    Signal<const Array&> heat_phase_result;
    Signal<const std::string&, const std::string&> battle_ended;
    Signal<const std::string&> action_rejected;
    Signal<> opponent_disconnected;

    // The handling of each server event, as the network service's signals run it.
    void _on_deployment_started(int64_t match_id, const std::string& team);
    void _on_mech_deployed(int64_t mech_id, const Dict& mech_data, const Array& hex_pos, int64_t facing,
                           const std::string& team);
    void _on_mech_moved(const Dict& result);
    void _on_mech_rotated(const Dict& result);
    void _on_weapons_fired(const Dict& result);
    void _on_physical_attack(const Dict& result);
    void _on_heat_phase(const Array& results);

    // The service this client talks through (nullptr until it entered a tree that has one).
    NetworkManager* network() const { return _network; }

  protected:
    void _enter_tree() override;

  private:
    void _send(const char* call, Array args);
    void _mark_destroyed(const Dict& result);

    NetworkManager* _network = nullptr;
};

} // namespace vordane
