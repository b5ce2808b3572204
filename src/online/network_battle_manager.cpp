/*
 * Keeps a local model of an online battle and moves it forward from server events. Requests check
 * that the client and the units exist, note a pending action where one applies and go to the
 * battle client; positions, heat and phases change only when the matching event comes back. Each
 * handler updates the model before it emits signals, so listeners read current values. Movement,
 * target and modifier queries are quick local previews from the same model. initialize() must run
 * first, because the event handlers use the state without testing it.
 */
#include "online/network_battle_manager.hpp"

#include "battlefield/hex_grid.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "online/network_battle_client.hpp"
#include "rules/deployment_zone.hpp"

#include <algorithm>
#include <cstdlib>

namespace vordane {

using MovementType = GameEnums::MovementType;
using PhysicalAttackType = GameEnums::PhysicalAttackType;

// The state is created before the client is checked, so after a false return the model exists but
// no events are connected.
bool NetworkBattleManager::initialize(const BattleControllerConfig& config) {
    _state = _create_initial_state(config);
    if (!config.battle_client) {
        EngineOutput::push_error("NetworkBattleManager requires a battle_client");
        return false;
    }
    _battle_client = config.battle_client;
    // Comes after the state is created, since any event delivered from here on writes into it.
    _connect_client();
    // These three are optional: a value missing from the config leaves the member as it was, and a
    // deployment start later sets match and team anyway.
    if (config.match_id) _match_id = *config.match_id;
    if (config.local_peer_id) _local_peer_id = *config.local_peer_id;
    if (config.local_team) _local_team = *config.local_team;
    _map_size = config.map_size;
    _board = config.hex_grid;
    // The token expires with the grid. get_deployment_zone() tests it before using _board, which
    // would otherwise point to a destroyed grid after a scene change.
    _board_life = config.hex_grid ? config.hex_grid->life_token() : std::weak_ptr<const void>();
    _is_initialized = true;
    // Emitted last, so that a listener reacting to it finds the board, map size and team already
    // in place.
    state_changed.emit(_state);
    return true;
}

// The client updates its own cache before it emits, so when these handlers run, its records
// already hold the event's changes.
void NetworkBattleManager::_connect_client() {
    NetworkBattleClient& c = *_battle_client;
    c.deployment_started.connect(
        [this](int64_t id, const std::string& team) { _on_deployment_started(id, team); }, this);
    c.mech_deployed.connect(
        [this](int64_t id, const Dict& data, HexCoord hex, int facing, const std::string& team) {
            _on_mech_deployed(id, data, hex, facing, team);
        },
        this);
    c.initiative_result.connect([this](const Dict& r) { _on_initiative_result(r); }, this);
    c.phase_changed.connect([this](const std::string& phase, int turn) { _on_phase_changed(phase, turn); },
                            this);
    c.unit_activated.connect([this](int64_t id, bool mine) { _on_unit_activated(id, mine); }, this);
    c.mech_moved.connect([this](const Dict& r) { _on_mech_moved(r); }, this);
    c.mech_rotated.connect([this](const Dict& r) { _on_mech_rotated(r); }, this);
    c.weapons_fired.connect([this](const Dict& r) { _on_weapons_fired(r); }, this);
    c.physical_attack_result.connect([this](const Dict& r) { _on_physical_attack(r); }, this);
    c.heat_phase_result.connect([this](const Array& r) { _on_heat_phase(r); }, this);
    c.battle_ended.connect(
        [this](const std::string& w, const std::string& reason) { _on_battle_ended(w, reason); }, this);
    c.action_rejected.connect([this](const std::string& reason) { _on_action_rejected(reason); }, this);
    c.opponent_disconnected.connect([this] { _on_opponent_disconnected(); }, this);
}

// Uses the live board when there is one, otherwise the configured map size, and returns an empty
// list when it has neither or the team name is unknown.
std::vector<HexCoord> NetworkBattleManager::get_deployment_zone(const std::string& team) {
    if (team != "player" && team != "enemy") return {};
    // The side's edge rows, less every hex the server's own rule refuses (water, blocked ground), so that
    // each hex offered is one it accepts.
    std::vector<HexCoord> zone;
    if (_board && !_board_life.expired())
        zone = DeploymentZone::hexes(*_board, team);
    else if (_map_size)
        zone = DeploymentZone::rows_of(_map_size->columns, _map_size->rows, team);
    else
        return {};
    // The row count must come from the same source as the zone above, or the edge filter would
    // measure against another map. _map_size is read only when the board is gone, and the branch
    // above has then already found it set.
    const int rows = _board && !_board_life.expired() ? _board->get_grid_height() : _map_size->rows;
    std::erase_if(zone, [&](HexCoord hex) { return !in_edge_rows(hex, team, rows); });
    return zone;
}

// Turns a model id into the number sent to the server. Ids from server events are decimal text and
// convert back exactly: "12" gives 12 and "-5" gives -5. Other text, such as "local_0", is hashed
// to a 32-bit value, the same one each time for the same text.
int64_t NetworkBattleManager::outgoing_id(const std::string& id_text) {
    bool digits = !id_text.empty();
    // The sign is skipped only if something follows it, so a lone "-" counts as text and is
    // hashed.
    size_t start = (id_text.size() > 1 && id_text[0] == '-') ? 1 : 0;
    for (size_t i = start; i < id_text.size(); ++i)
        if (id_text[i] < '0' || id_text[i] > '9') digits = false;
    // Eighteen digits always fit in a signed 64-bit integer, whose largest value has nineteen, so
    // strtoll cannot overflow here. Longer digit strings are hashed.
    if (digits && id_text.size() - start <= 18) return std::strtoll(id_text.c_str(), nullptr, 10);
    return static_cast<int64_t>(string_hash32(id_text));
}

// Takes the larger of the two coordinate differences: from (1,1) to (4,3) they are 3 and 2, so the
// result is 3. Movement windows and attack modifiers both use this measure, so they agree with
// each other.
int NetworkBattleManager::preview_distance(HexCoord a, HexCoord b) {
    return std::max(std::abs(a.q - b.q), std::abs(a.r - b.r));
}

// Sends the unit's data from the local model; the unit is marked as deployed only when
// _on_mech_deployed() runs. Error code 1 means no client and 2 an unknown unit, as in the other
// requests that report errors.
void NetworkBattleManager::request_deploy_mech(const std::string& mech_id, HexCoord position, int facing) {
    if (!_battle_client) {
        error_occurred.emit(1, "No battle client");
        return;
    }
    MechState* mech = _state ? _state->get_mech(mech_id) : nullptr;
    if (!mech) {
        error_occurred.emit(2, "Mech not found: " + mech_id);
        return;
    }
    // Stays set until a deployment, move, rotation, attack result or rejection arrives; those
    // handlers clear it whatever its text.
    _pending_action = "deploy";
    Dict data;
    data.set("name", mech->name);
    data.set("chassis", mech->chassis);
    data.set("variant", mech->variant);
    // The unit's own tonnage and heat scale: the server bounds armor, structure and dissipation by them.
    data.set("tonnage", mech->tonnage);
    data.set("walk_mp", mech->walk_mp);
    data.set("run_mp", mech->run_mp);
    data.set("jump_mp", mech->jump_mp);
    // The full armor is sent, not what is left of it, since the unit enters the battle undamaged.
    data.set("armor", mech->max_armor);
    data.set("weapons", mech->weapons);
    data.set("heat_capacity", mech->heat_capacity);
    // The key differs from the field: heat_sinks travels as heat_dissipation, and both places here
    // that build a unit read it back under that key.
    data.set("heat_dissipation", mech->heat_sinks);
    _battle_client->request_deploy_mech(data, position, facing);
}

// Only the last hex of the path is sent, so the steps between do not reach the server. An empty
// path has no last hex and is refused with code 3 before back() is called.
void NetworkBattleManager::request_execute_movement(const std::string& mech_id,
                                                    const std::vector<HexCoord>& path,
                                                    MovementType movement_type) {
    if (!_battle_client) {
        error_occurred.emit(1, "No battle client");
        return;
    }
    if (path.empty()) {
        error_occurred.emit(3, "Empty path");
        return;
    }
    if (!_state || !_state->get_mech(mech_id)) {
        error_occurred.emit(2, "Mech not found");
        return;
    }
    _pending_action = "move";
    int type = static_cast<int>(movement_type);
    // The request carries a type from 1 to 3, and any other value becomes 1: 0 turns into 1, while
    // 2 stays 2.
    if (type < 1 || type > 3) type = 1;
    _battle_client->request_move(outgoing_id(mech_id), path.back(), type);
}

void NetworkBattleManager::request_change_facing(const std::string& mech_id, int new_facing) {
    if (!_battle_client) {
        error_occurred.emit(1, "No battle client");
        return;
    }
    if (!_state || !_state->get_mech(mech_id)) {
        error_occurred.emit(2, "Mech not found");
        return;
    }
    _pending_action = "rotate";
    _battle_client->request_rotate(outgoing_id(mech_id), new_facing);
}

// Ends the unit's activation with the same client call as request_next_unit(). It reports no error
// and sets no pending action; if anything is missing it just returns.
void NetworkBattleManager::request_end_movement(const std::string& mech_id) {
    if (!_battle_client || !_state || !_state->get_mech(mech_id)) return;
    _battle_client->request_end_activation(outgoing_id(mech_id));
}

void NetworkBattleManager::request_declare_attack(const std::string& attacker_id,
                                                  const std::string& defender_id, int weapon_index) {
    if (!_battle_client) {
        error_occurred.emit(1, "No battle client");
        return;
    }
    if (!_state || !_state->get_mech(attacker_id) || !_state->get_mech(defender_id)) {
        error_occurred.emit(2, "Invalid attacker or defender");
        return;
    }
    _pending_action = "fire";
    // Each declaration fires one weapon, wrapped in a list because the client call takes several.
    _battle_client->request_fire(outgoing_id(attacker_id), outgoing_id(defender_id), {weapon_index});
}

void NetworkBattleManager::request_physical_attack(const std::string& attacker_id,
                                                   const std::string& defender_id,
                                                   PhysicalAttackType attack_type) {
    if (!_battle_client) {
        error_occurred.emit(1, "No battle client");
        return;
    }
    if (!_state || !_state->get_mech(attacker_id) || !_state->get_mech(defender_id)) {
        error_occurred.emit(2, "Invalid attacker or defender");
        return;
    }
    _pending_action = "physical";
    // The text for any type other than the two below. A punch is sent as "punch_right", so one arm
    // is always named.
    std::string type = "punch";
    if (attack_type == PhysicalAttackType::PUNCH) type = "punch_right";
    if (attack_type == PhysicalAttackType::KICK) type = "kick";
    _battle_client->request_physical_attack(outgoing_id(attacker_id), outgoing_id(defender_id), type);
}

void NetworkBattleManager::request_next_unit() {
    // The active unit is the one last named by _on_unit_activated(). Before any activation the
    // lookup finds no unit and nothing is sent.
    if (!_battle_client || !_state || !_state->get_mech(_state->active_unit_id)) return;
    _battle_client->request_end_activation(outgoing_id(_state->active_unit_id));
}

// Scans the square of offsets around a hex and keeps the free hexes on the map. With 1 point from
// (5,5) that is 9 candidates, or 8 once the deployed mover's own hex is dropped. Terrain plays no
// part. The caller must have checked _state.
std::vector<HexCoord> NetworkBattleManager::_window(HexCoord from, int points) const {
    std::vector<HexCoord> out;
    for (int dq = -points; dq <= points; ++dq) {
        for (int dr = -points; dr <= points; ++dr) {
            HexCoord hex{from.q + dq, from.r + dr};
            if (preview_distance(from, hex) > points) continue;
            if (hex.q < 0 || hex.r < 0 || hex.q >= _state->map_size.columns || hex.r >= _state->map_size.rows)
                continue;
            bool occupied = false;
            // The moving unit is not exempt, so its own hex counts as occupied once it is
            // deployed. Units not yet deployed block nothing, whatever their stored position.
            for (const auto& entry : _state->mechs)
                if (entry.second->is_deployed && entry.second->position == hex) occupied = true;
            if (!occupied) out.push_back(hex);
        }
    }
    return out;
}

// The windows use the unit's full walk, run and jump points, not what remains in current_mp. An
// unknown id gives three empty lists.
MovementOptions NetworkBattleManager::get_movement_options(const std::string& mech_id) {
    MovementOptions options;
    MechState* mech = _state ? _state->get_mech(mech_id) : nullptr;
    if (!mech) return options;
    options.walk = _window(mech->position, mech->walk_mp);
    options.run = _window(mech->position, mech->run_mp);
    // Zero points would still make _window() test the starting hex, so a unit without jump points
    // skips the call and keeps an empty list.
    if (mech->jump_mp > 0) options.jump = _window(mech->position, mech->jump_mp);
    return options;
}

// Lists active units of another team without looking at range or line of sight. An inactive or
// unknown attacker gets no targets.
std::vector<std::string> NetworkBattleManager::get_valid_targets(const std::string& mech_id) {
    std::vector<std::string> out;
    MechState* mech = _state ? _state->get_mech(mech_id) : nullptr;
    if (!mech || !mech->is_active) return out;
    for (const auto& entry : _state->mechs)
        if (entry.second->is_active && entry.second->team != mech->team) out.push_back(entry.first);
    return out;
}

// Adds the numeric movement types of both units and a range step; the weapon index is ignored.
// With types 1 and 2 at distance 10 the result is 1 + 2 + 2 = 5. An unknown unit gives 99.
int NetworkBattleManager::get_attack_modifier(const std::string& attacker_id, const std::string& defender_id,
                                              int) {
    MechState* attacker = _state ? _state->get_mech(attacker_id) : nullptr;
    MechState* defender = _state ? _state->get_mech(defender_id) : nullptr;
    if (!attacker || !defender) return 99;
    int modifier =
        static_cast<int>(attacker->movement_type_used) + static_cast<int>(defender->movement_type_used);
    const int distance = preview_distance(attacker->position, defender->position);
    // The limits are inclusive: 3 adds nothing, 4 to 12 add 2, 13 to 21 add 4, and from 22 on 99
    // is added to put the shot out of reach.
    if (distance <= 3)
        modifier += 0;
    else if (distance <= 12)
        modifier += 2;
    else if (distance <= 21)
        modifier += 4;
    else
        modifier += 99;
    return modifier;
}

std::string NetworkBattleManager::add_local_mech(const Dict& mech_data, const std::string& team) {
    if (!_state) return "";
    auto mech = std::make_shared<MechState>();
    // Numbered by the current unit count, so the first unit in an empty state is "local_0". This
    // stays unique as long as units are only added. The prefix keeps it apart from server ids,
    // which are plain numbers.
    mech->id = "local_" + std::to_string(_state->mechs.size());
    mech->name = mech_data.get_string("name", "Unknown");
    mech->team = team;
    mech->chassis = mech_data.get_string("chassis", "Unknown");
    mech->variant = mech_data.get_string("variant", "");
    mech->walk_mp = static_cast<int>(mech_data.get_int("walk_mp", 4));
    mech->run_mp = static_cast<int>(mech_data.get_int("run_mp", 6));
    mech->jump_mp = static_cast<int>(mech_data.get_int("jump_mp", 0));
    mech->current_mp = mech->walk_mp;
    mech->max_armor = mech_data.get("armor").dict_or_empty();
    mech->current_armor = mech->max_armor;
    mech->max_structure = mech_data.get("structure").dict_or_empty();
    mech->current_structure = mech->max_structure;
    mech->weapons = mech_data.get("weapons").array_or_empty();
    mech->heat_sinks = static_cast<int>(mech_data.get_int("heat_dissipation", 10));
    // A missing tonnage or heat capacity keeps the default that MechState itself sets, so no
    // second default has to be maintained here.
    mech->tonnage = static_cast<int>(mech_data.get_int("tonnage", mech->tonnage));
    mech->heat_capacity = static_cast<int>(mech_data.get_int("heat_capacity", mech->heat_capacity));
    mech->heat_dissipation = mech->heat_sinks;
    // Copied first because the pointer is moved into the state on the next line and mech is empty
    // afterwards.
    const std::string id = mech->id;
    _state->add_mech(std::move(mech));
    return id;
}

// --- Server events ---

void NetworkBattleManager::_on_deployment_started(int64_t match_id, const std::string& my_team) {
    // Match, team and phase are stored before the four signals, so a listener can ask for the zone
    // or send a deployment at once.
    _match_id = match_id;
    _local_team = my_team;
    _state->current_phase = TurnPhase::DEPLOYMENT;
    _state->active_team = my_team;
    phase_changed.emit(TurnPhase::DEPLOYMENT);
    active_team_changed.emit(my_team);
    deployment_started.emit(my_team);
    deployment_zone_ready.emit(get_deployment_zone(my_team));
}

void NetworkBattleManager::_on_mech_deployed(int64_t mech_id, const Dict& mech_data, HexCoord hex, int facing,
                                             const std::string& team) {
    const std::string id = std::to_string(mech_id);
    // Server ids are kept in the model as decimal text. An id seen for the first time, such as an
    // opponent's unit, gets a new entry built from the event; a known unit only has its position,
    // facing and deployed flag updated.
    MechState* mech = _state->get_mech(id);
    if (!mech) {
        auto made = std::make_shared<MechState>();
        made->id = id;
        made->name = mech_data.get_string("name", "Unknown");
        made->team = team;
        made->chassis = mech_data.get_string("chassis", "Unknown");
        made->variant = mech_data.get_string("variant", "");
        made->walk_mp = static_cast<int>(mech_data.get_int("walk_mp", 4));
        made->run_mp = static_cast<int>(mech_data.get_int("run_mp", 6));
        made->jump_mp = static_cast<int>(mech_data.get_int("jump_mp", 0));
        made->max_armor = mech_data.get("armor").dict_or_empty();
        made->current_armor = made->max_armor;
        made->weapons = mech_data.get("weapons").array_or_empty();
        made->heat_sinks = static_cast<int>(mech_data.get_int("heat_dissipation", 10));
        // The plain pointer is taken before made is moved away. The lines below rely on the state
        // keeping the object alive.
        mech = made.get();
        _state->add_mech(std::move(made));
    }
    mech->position = hex;
    mech->facing = facing;
    mech->is_deployed = true;
    _pending_action.clear();
    mech_deployed.emit(id, hex);
    state_changed.emit(_state);
}

void NetworkBattleManager::_on_initiative_result(const Dict& result) {
    _state->current_phase = TurnPhase::INITIATIVE;
    // Without a turn in the result the counter goes up by one: after turn 2 it becomes 3.
    _state->turn_number = static_cast<int>(result.get_int("turn", _state->turn_number + 1));
    const int player = static_cast<int>(result.get_int("player_total", 0));
    const int enemy = static_cast<int>(result.get_int("enemy_total", 0));
    _state->initiative_rolls = {{"player", player}, {"enemy", enemy}};
    phase_changed.emit(TurnPhase::INITIATIVE);
    turn_changed.emit(_state->turn_number);
    initiative_rolled.emit(_state->initiative_rolls);
}

// Maps the server's phase name to the local phase. An unknown name leaves the phase as it was, but
// the turn number is still stored and both signals are still sent.
void NetworkBattleManager::_on_phase_changed(const std::string& phase, int turn) {
    _state->turn_number = turn;
    if (phase == "deployment") {
        _state->current_phase = TurnPhase::DEPLOYMENT;
    } else if (phase == "initiative") {
        _state->current_phase = TurnPhase::INITIATIVE;
    } else if (phase == "movement") {
        _state->current_phase = TurnPhase::MOVEMENT;
        // A new movement phase starts the round's allowance again: every unit may move, with its
        // walking points restored.
        for (const auto& entry : _state->mechs) {
            entry.second->has_moved = false;
            entry.second->current_mp = entry.second->walk_mp;
        }
    } else if (phase == "weapon_attack") {
        _state->current_phase = TurnPhase::WEAPON_ATTACK;
        // Cleared when the weapon phase begins; _on_weapons_fired() sets it again for each
        // attacker.
        for (const auto& entry : _state->mechs)
            entry.second->has_attacked = false;
    } else if (phase == "physical_attack") {
        _state->current_phase = TurnPhase::PHYSICAL_ATTACK;
    } else if (phase == "heat") {
        _state->current_phase = TurnPhase::HEAT;
    } else if (phase == "end") {
        _state->current_phase = TurnPhase::END;
    }
    phase_changed.emit(_state->current_phase);
    state_changed.emit(_state);
}

// The active team is taken from the unit's own record, not from the flag, which is ignored.
// movement_started depends on the phase stored by then, so the phase change has to arrive before
// the activation.
void NetworkBattleManager::_on_unit_activated(int64_t mech_id, bool) {
    const std::string id = std::to_string(mech_id);
    _state->active_unit_id = id;
    if (MechState* mech = _state->get_mech(id)) {
        _state->active_team = mech->team;
        active_team_changed.emit(mech->team);
    }
    active_unit_changed.emit(id);
    if (_state->current_phase == TurnPhase::MOVEMENT) movement_started.emit(id);
}

void NetworkBattleManager::_on_mech_moved(const Dict& result) {
    const std::string id = std::to_string(result.get_int("mech_id", 0));
    const HexCoord destination = hex_from_pair(result.get("to_hex"));
    if (MechState* mech = _state->get_mech(id)) {
        mech->position = destination;
        mech->has_moved = true;
        mech->current_mp = static_cast<int>(result.get_int("remaining_mp", 0));
        const int64_t type = result.get_int("movement_type", 1);
        // A type outside 1 to 3 keeps the previous one. The stored value feeds
        // get_attack_modifier(), for this unit both as attacker and as target.
        if (type >= 1 && type <= 3) mech->movement_type_used = static_cast<MovementType>(type);
    }
    _pending_action.clear();
    // The path is passed empty because only the destination is read from the result.
    movement_executed.emit(id, {}, destination);
    state_changed.emit(_state);
    // Sent after the position is stored and announced, so that choosing a facing starts from the
    // new hex.
    facing_change_started.emit(id);
}

void NetworkBattleManager::_on_mech_rotated(const Dict& result) {
    const std::string id = std::to_string(result.get_int("mech_id", 0));
    const int facing = static_cast<int>(result.get_int("new_facing", 0));
    const int cost = static_cast<int>(result.get_int("mp_cost", 0));
    if (MechState* mech = _state->get_mech(id)) {
        mech->facing = facing;
        // If the server leaves out the remaining points, the cost is taken from the local count: 4
        // points and a cost of 1 leave 3.
        mech->current_mp = static_cast<int>(result.get_int("remaining_mp", mech->current_mp - cost));
    }
    _pending_action.clear();
    facing_changed.emit(id, facing, cost);
    state_changed.emit(_state);
}

void NetworkBattleManager::_on_weapons_fired(const Dict& result) {
    MechState* attacker = _state->get_mech(std::to_string(result.get_int("attacker_id", 0)));
    MechState* defender = _state->get_mech(std::to_string(result.get_int("target_id", 0)));
    if (attacker) {
        attacker->has_attacked = true;
        // Heat is overwritten only when the result carries it; otherwise the last known value
        // stands.
        if (result.has("attacker_heat"))
            attacker->current_heat = static_cast<int>(result.get_int("attacker_heat"));
    }
    if (defender) {
        // There is one entry for each shot, and a single hit that reports mech_destroyed is
        // enough. Later entries cannot make the defender active again.
        for (const Value& entry : result.get("results").array_or_empty()) {
            const Dict& e = entry.dict_or_empty();
            if (e.get_bool("hit", false) &&
                e.get("damage_result").dict_or_empty().get_bool("mech_destroyed", false))
                defender->is_active = false;
        }
    }
    _pending_action.clear();
    attack_resolved.emit(result);
    state_changed.emit(_state);
}

void NetworkBattleManager::_on_physical_attack(const Dict& result) {
    // Here destruction is one flag on the whole result, unlike weapon fire, where each hit carries
    // its own.
    if (result.get_bool("target_destroyed", false))
        if (MechState* target = _state->get_mech(std::to_string(result.get_int("target_id", 0))))
            target->is_active = false;
    _pending_action.clear();
    attack_resolved.emit(result);
    state_changed.emit(_state);
}

void NetworkBattleManager::_on_heat_phase(const Array& results) {
    for (const Value& entry : results) {
        const Dict& e = entry.dict_or_empty();
        if (MechState* mech = _state->get_mech(std::to_string(e.get_int("mech_id", 0)))) {
            mech->current_heat = static_cast<int>(e.get_int("final_heat", 0));
            // Only ever sets the flag: an entry with shutdown false or absent leaves an earlier
            // shutdown in place.
            if (e.get_bool("shutdown", false)) mech->is_shutdown = true;
        }
    }
    // Sent once after the whole list, so listeners never see a state where only some units have
    // their new heat.
    state_changed.emit(_state);
}

void NetworkBattleManager::_on_battle_ended(const std::string& winner, const std::string& reason) {
    // The phase is stored without a phase_changed signal; listeners learn of the end from
    // game_over.
    _state->current_phase = TurnPhase::END;
    game_over.emit(winner, reason);
}

void NetworkBattleManager::_on_action_rejected(const std::string& reason) {
    // Nothing has to be rolled back, because requests leave the model unchanged until the server
    // confirms them. Code 100 carries the server's own reason.
    _pending_action.clear();
    error_occurred.emit(100, reason);
}

void NetworkBattleManager::_on_opponent_disconnected() {
    error_occurred.emit(999, "Opponent disconnected");
    // The side that stays is reported as the winner, using the team from initialize() or the
    // deployment start. The error goes out first, so its message precedes the end of the game.
    game_over.emit(_local_team, "Opponent disconnected");
}

} // namespace vordane
