/*
 * Links the battle to the game server by passing requests out and server events in. On entering
 * the tree it finds the network service and subscribes to its battle signals. Events that change a
 * unit first update the cached record and are then emitted again, so a subscriber that looks a
 * unit up finds the new values. Requests change no cache; they all leave through one sending
 * helper and carry the current match id, which comes from setup() or from the server's deployment
 * start.
 */
#include "online/network_battle_client.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "online/battle_state.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"

namespace vordane {

void NetworkBattleClient::_enter_tree() {
    _network = get_tree()->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    // Without the service nothing is subscribed and _network stays null, so this client receives
    // no events and _send() drops each request.
    if (!_network) {
        EngineOutput::push_error("NetworkManager not found!");
        return;
    }
    NetworkManager& n = *_network;
    n.battle_deployment_started.connect(
        [this](int64_t id, const std::string& team) { _on_deployment_started(id, team); }, this);
    n.battle_mech_deployed.connect(
        [this](int64_t id, const Dict& data, const Array& hex, int64_t facing, const std::string& team) {
            _on_mech_deployed(id, data, hex, facing, team);
        },
        this);
    n.battle_initiative_result.connect([this](const Dict& r) { initiative_result.emit(r); }, this);
    n.battle_phase_changed.connect(
        [this](const std::string& phase, int64_t turn) { phase_changed.emit(phase, static_cast<int>(turn)); },
        this);
    n.battle_unit_activated.connect([this](int64_t id, bool mine) { unit_activated.emit(id, mine); }, this);
    n.battle_mech_moved.connect([this](const Dict& r) { _on_mech_moved(r); }, this);
    n.battle_mech_rotated.connect([this](const Dict& r) { _on_mech_rotated(r); }, this);
    n.battle_weapons_fired.connect([this](const Dict& r) { _on_weapons_fired(r); }, this);
    n.battle_physical_result.connect([this](const Dict& r) { _on_physical_attack(r); }, this);
    n.battle_heat_result.connect([this](const Array& r) { _on_heat_phase(r); }, this);
    n.battle_ended.connect(
        [this](const std::string& w, const std::string& reason) { battle_ended.emit(w, reason); }, this);
    n.battle_action_rejected.connect([this](const std::string& reason) { action_rejected.emit(reason); },
                                     this);
    n.battle_opponent_disconnected.connect([this] { opponent_disconnected.emit(); }, this);
}

// Sets the same two values as _on_deployment_started(), but announces nothing. my_team should be
// known before deployments arrive, because it decides which cache a unit goes into.
void NetworkBattleClient::setup(int64_t match_id, const std::string& team) {
    current_match_id = match_id;
    my_team = team;
    log_info("Network", "Battle client setup", Dict{{"match_id", match_id}, {"team", team}});
}

// Does nothing when there is no service, so most callers need no test of their own. The match id
// is not added here: each caller puts it first in args.
void NetworkBattleClient::_send(const char* call, Array args) {
    if (!_network) return;
    _network->send_call(MultiplayerPeer::SERVER_PEER_ID, call, args);
}

void NetworkBattleClient::request_deploy_mech(const Dict& mech_data, HexCoord hex_pos, int facing) {
    if (!_network) {
        EngineOutput::push_error("[BATTLE_CLIENT] NetworkManager not available!");
        return;
    }
    // -1 is the starting value and means that neither setup() nor a deployment start has supplied
    // a match, so the request stops here with an error.
    if (current_match_id == -1) {
        EngineOutput::push_error("Not in a match!");
        return;
    }
    _send(rpc::SERVER_REQUEST_DEPLOY_MECH, {current_match_id, mech_data, hex_to_array(hex_pos), facing});
}

void NetworkBattleClient::request_move(int64_t mech_id, HexCoord target_hex, int movement_type) {
    _send(rpc::SERVER_REQUEST_MOVE, {current_match_id, mech_id, hex_to_array(target_hex), movement_type});
}

void NetworkBattleClient::request_stand_up(int64_t mech_id) {
    _send(rpc::SERVER_REQUEST_STAND_UP, {current_match_id, mech_id});
}

void NetworkBattleClient::request_rotate(int64_t mech_id, int new_facing) {
    _send(rpc::SERVER_REQUEST_ROTATE, {current_match_id, mech_id, new_facing});
}

// The indices are copied in their given order into one nested list, so the call always has four
// arguments however many weapons fire. An empty vector sends an empty list.
void NetworkBattleClient::request_fire(int64_t attacker_id, int64_t target_id,
                                       const std::vector<int>& weapon_indices) {
    Array indices;
    for (int i : weapon_indices)
        indices.emplace_back(i);
    _send(rpc::SERVER_REQUEST_FIRE, {current_match_id, attacker_id, target_id, indices});
}

void NetworkBattleClient::request_physical_attack(int64_t attacker_id, int64_t target_id,
                                                  const std::string& attack_type) {
    _send(rpc::SERVER_REQUEST_PHYSICAL_ATTACK, {current_match_id, attacker_id, target_id, attack_type});
}

void NetworkBattleClient::request_end_activation(int64_t mech_id) {
    _send(rpc::SERVER_REQUEST_END_ACTIVATION, {current_match_id, mech_id});
}

void NetworkBattleClient::notify_deployment_complete() {
    log_info("Network", "Notifying server: deployment complete");
    _send(rpc::SERVER_DEPLOYMENT_COMPLETE, {current_match_id});
}

// The pointer leads into the map itself, so writing through it changes the cache. It holds while
// other ids are added, but not after its own entry is erased.
Dict* NetworkBattleClient::get_mech_by_id(int64_t mech_id) {
    if (auto it = my_mechs.find(mech_id); it != my_mechs.end()) return &it->second;
    if (auto it = enemy_mechs.find(mech_id); it != enemy_mechs.end()) return &it->second;
    return nullptr;
}

// Returns copies, so changes to the result do not reach the caches; use get_mech_by_id() to edit a
// record.
std::map<int64_t, Dict> NetworkBattleClient::get_all_mechs() const {
    std::map<int64_t, Dict> all = my_mechs;
    for (const auto& [id, record] : enemy_mechs)
        all.emplace(id, record); // emplace keeps an own record already there
    return all;
}

// Match and side are stored before the signal goes out, so a subscriber that sends a request from
// its handler already uses the new match id.
void NetworkBattleClient::_on_deployment_started(int64_t match_id, const std::string& team) {
    current_match_id = match_id;
    my_team = team;
    deployment_started.emit(match_id, team);
}

void NetworkBattleClient::_on_mech_deployed(int64_t mech_id, const Dict& mech_data, const Array& hex_pos,
                                            int64_t facing, const std::string& team) {
    const HexCoord hex = hex_from_pair(Value(hex_pos));
    // Later events edit this record in place, so it must not share data with what is emitted
    // below. A second deployment of the same id replaces the whole record, including any heat or
    // destroyed flag gathered so far.
    Dict record = mech_data; // a deep copy: the emitted data stays the caller's
    record.set("hex_position", hex_to_array(hex));
    record.set("facing", facing);
    (team == my_team ? my_mechs : enemy_mechs)[mech_id] = std::move(record);
    mech_deployed.emit(mech_id, mech_data, hex, static_cast<int>(facing), team);
}

void NetworkBattleClient::_on_mech_moved(const Dict& result) {
    // The server writes every required key; an event without them touches no record.
    if (Dict* record = result.has("mech_id") ? get_mech_by_id(result.get_int("mech_id")) : nullptr) {
        // ok stays false if to_hex holds no readable pair. The cached position is then kept,
        // rather than overwritten with a fallback hex.
        bool ok = false;
        HexCoord to = hex_from_pair(result.get("to_hex"), &ok);
        if (ok) record->set("hex_position", hex_to_array(to));
        if (result.has("is_prone")) record->set("is_prone", result.get_bool("is_prone"));
    }
    mech_moved.emit(result);
}

void NetworkBattleClient::_on_mech_rotated(const Dict& result) {
    // An event for an unknown unit, or one without mech_id, changes no record but is still passed
    // on below.
    if (Dict* record = result.has("mech_id") ? get_mech_by_id(result.get_int("mech_id")) : nullptr)
        if (result.has("new_facing")) record->set("facing", result.get_int("new_facing"));
    mech_rotated.emit(result);
}

// Shared by weapon fire and physical attacks. It only ever sets the flag: a result without
// target_destroyed leaves an earlier mark in place, and a target in neither cache is ignored.
void NetworkBattleClient::_mark_destroyed(const Dict& result) {
    if (!result.get_bool("target_destroyed", false) || !result.has("target_id")) return;
    if (Dict* record = get_mech_by_id(result.get_int("target_id"))) record->set("is_destroyed", true);
}

void NetworkBattleClient::_on_weapons_fired(const Dict& result) {
    // Runs before the signal so that subscribers already find the target marked in the cache.
    _mark_destroyed(result);
    weapons_fired.emit(result);
}

void NetworkBattleClient::_on_physical_attack(const Dict& result) {
    _mark_destroyed(result);
    physical_attack_result.emit(result);
}

void NetworkBattleClient::_on_heat_phase(const Array& results) {
    for (const Value& entry : results) {
        const Dict& e = entry.dict_or_empty();
        if (!e.has("mech_id")) continue;
        if (Dict* record = get_mech_by_id(e.get_int("mech_id"))) {
            // Each key is written only when present, so an entry with final_heat alone leaves the
            // earlier shutdown flag as it was. The names differ on purpose: final_heat is cached
            // as heat, and shutdown as is_shutdown.
            if (e.has("final_heat")) record->set("heat", e.get_int("final_heat"));
            if (e.has("shutdown")) record->set("is_shutdown", e.get_bool("shutdown"));
        }
    }
    heat_phase_result.emit(results);
}

} // namespace vordane
