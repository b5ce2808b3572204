/*
 * Drives a battle as a chain of requests that check, change the shared state and then emit
 * signals, so listeners learn of every phase step from those signals. Initialization must come
 * first because it creates the state the other methods work on. Deployment passes from side to
 * side until every mech is placed, then an initiative roll builds the activation list that
 * movement and both attack phases walk through with one index. When the index runs off the end,
 * the next phase starts, and heat, end and the following turn's initiative run on within that same
 * call.
 */
#include "online/local_battle_manager.hpp"

#include <algorithm>
#include <deque>
#include <set>

namespace vordane {

using MovementType = GameEnums::MovementType;

// Creates the state before anything else, because both the dice seed and the mechs added below go
// into it. Player mechs are added before enemy ones, which also fixes the numbering of default
// ids.
bool LocalBattleManager::initialize(const BattleControllerConfig& config) {
    _state = _create_initial_state(config);
    _rng.set_seed(static_cast<uint64_t>(_state->rng_seed));
    _hex_grid = config.hex_grid;
    _movement_system = config.movement_system;
    _combat_system = config.combat_system;
    _los_system = config.los_system;
    for (const Dict& data : config.player_mechs)
        _add_config_mech(data, "player");
    for (const Dict& data : config.enemy_mechs)
        _add_config_mech(data, "enemy");
    // Clearing first means that initializing again without a map size leaves no zones from the
    // earlier battle; lookups then return an empty list.
    _deployment_zones.clear();
    if (config.map_size) _build_zones(*config.map_size);
    _is_initialized = true;
    state_changed.emit(_state);
    return true;
}

// Builds one mech from its configuration, with a default for each key that is missing. Armor and
// structure start at their maximum, and the movement points start at the walking allowance.
void LocalBattleManager::_add_config_mech(const Dict& data, const std::string& team) {
    auto mech = std::make_shared<MechState>();
    // The default id uses the number of mechs already in the state, so the first mech without an
    // id becomes "mech_0" and the count runs on from the player side into the enemy side.
    mech->id = data.get_string("id", "mech_" + std::to_string(_state->mechs.size()));
    mech->name = data.get_string("name", "Unknown Mech");
    mech->team = team;
    mech->chassis = data.get_string("chassis", "Atlas");
    mech->variant = data.get_string("variant", "AS7-D");
    mech->max_armor = data.get("max_armor").dict_or_empty();
    mech->current_armor = mech->max_armor;
    mech->max_structure = data.get("max_structure").dict_or_empty();
    mech->current_structure = mech->max_structure;
    mech->walk_mp = static_cast<int>(data.get_int("walk_mp", 4));
    mech->run_mp = static_cast<int>(data.get_int("run_mp", 6));
    mech->jump_mp = static_cast<int>(data.get_int("jump_mp", 0));
    mech->current_mp = mech->walk_mp;
    mech->weapons = data.get("weapons").array_or_empty();
    mech->heat_sinks = static_cast<int>(data.get_int("heat_sinks", 10));
    _state->add_mech(std::move(mech));
}

// Gives the player the last two rows and the enemy the first two, over the full width. With 10
// rows the player gets rows 8 and 9, the enemy rows 0 and 1. On a map of one row the player loop
// starts at -1, which the test skips, and both sides get row 0.
void LocalBattleManager::_build_zones(GridSize size) {
    std::vector<HexCoord> player;
    std::vector<HexCoord> enemy;
    for (int q = 0; q < size.columns; ++q) {
        for (int r = size.rows - 2; r < size.rows; ++r)
            if (r >= 0) player.push_back({q, r});
        for (int r = 0; r < 2 && r < size.rows; ++r)
            enemy.push_back({q, r});
    }
    _deployment_zones = {{"player", player}, {"enemy", enemy}};
}

// Returns an empty list for a team name other than the two sides, and also before any zones were
// built.
std::vector<HexCoord> LocalBattleManager::get_deployment_zone(const std::string& team) {
    for (const auto& [name, zone] : _deployment_zones)
        if (name == team && (team == "player" || team == "enemy")) return zone;
    return {};
}

void LocalBattleManager::request_start_deployment() {
    if (!_state) {
        error_occurred.emit(1, "Battle not initialized");
        return;
    }
    _state->current_phase = TurnPhase::DEPLOYMENT;
    phase_changed.emit(TurnPhase::DEPLOYMENT);
    // The first team in the state's list deploys first; "player" stands in when the list is empty.
    const std::string first = _state->teams.empty() ? "player" : _state->teams.front();
    _state->active_team = first;
    active_team_changed.emit(first);
    deployment_started.emit(first);
    deployment_zone_ready.emit(get_deployment_zone(first));
}

// Walks the team list in a circle: with player and enemy, the team after enemy is player again. A
// team not in the list leads back to the first one.
std::string LocalBattleManager::_team_after(const std::string& team) const {
    const auto& teams = _state->teams;
    if (teams.empty()) return "player";
    auto it = std::find(teams.begin(), teams.end(), team);
    if (it == teams.end()) return teams.front();
    ++it;
    return it == teams.end() ? teams.front() : *it;
}

// Places one mech and hands deployment on once its side has nothing left to place. Until then the
// same team stays active, so its next mech can follow with no new signal for the side.
void LocalBattleManager::request_deploy_mech(const std::string& mech_id, HexCoord position, int facing) {
    ActionParams params;
    params.mech_id = mech_id;
    params.position = position;
    params.facing = facing;
    ActionCheck check = _validate_action("deploy", params);
    if (!check.valid) {
        error_occurred.emit(2, check.error);
        return;
    }
    // The pointer is used without a null test, so this relies on the check above having turned
    // down unknown ids.
    MechState* mech = _state->get_mech(mech_id);
    mech->position = position;
    mech->facing = facing;
    mech->is_deployed = true;
    mech_deployed.emit(mech_id, position);
    state_changed.emit(_state);
    const std::string team = mech->team;
    if (!_state->get_undeployed_mechs(team).empty()) return;
    deployment_complete.emit(team);
    // This has to be tested before looking for the next team: once all are placed, the circle
    // would only lead back to a side with nothing to deploy.
    if (_state->all_mechs_deployed()) {
        _start_initiative_phase();
        return;
    }
    const std::string next = _team_after(team);
    _state->active_team = next;
    active_team_changed.emit(next);
    deployment_started.emit(next);
    deployment_zone_ready.emit(get_deployment_zone(next));
}

// Counts the turn up and then waits: nothing rolls until request_roll_initiative is called.
void LocalBattleManager::_start_initiative_phase() {
    _state->current_phase = TurnPhase::INITIATIVE;
    _state->turn_number += 1;
    phase_changed.emit(TurnPhase::INITIATIVE);
    turn_changed.emit(_state->turn_number);
}

void LocalBattleManager::request_roll_initiative() {
    if (!_state || _state->current_phase != TurnPhase::INITIATIVE) {
        error_occurred.emit(3, "Not in initiative phase");
        return;
    }
    std::vector<std::pair<std::string, int>> rolls;
    // Two draws per team in team order. The generator is consumed in this sequence, so changing
    // the order or number of draws changes how a seeded battle replays.
    for (const std::string& team : _state->teams) {
        const int a = static_cast<int>(_rng.randi_range(1, 6));
        const int b = static_cast<int>(_rng.randi_range(1, 6));
        rolls.emplace_back(team, a + b);
    }
    _state->initiative_rolls = rolls;
    initiative_rolled.emit(rolls);
    // Highest first with ties in team order, then reversed: the lowest roll moves first, and on a tie the
    // side listed later does.
    std::vector<std::pair<std::string, int>> sides = rolls;
    // The sort must be stable, since an ordinary sort could swap tied teams and make the order of
    // a tie unpredictable.
    std::stable_sort(sides.begin(), sides.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::reverse(sides.begin(), sides.end());
    std::vector<std::vector<MechState*>> per_team;
    size_t largest = 0;
    for (const auto& side : sides) {
        std::vector<MechState*> active;
        // Inactive and destroyed mechs are left out here, once per turn. The list is not rebuilt
        // until the next roll.
        for (MechState* m : _state->get_mechs_for_team(side.first))
            if (m->is_active && !m->is_destroyed) active.push_back(m);
        largest = std::max(largest, active.size());
        per_team.push_back(std::move(active));
    }
    _turn_order.clear();
    // Deals the mechs out in rounds, one from each side per round. If the side going first has A1
    // and A2 and the other B1, B2 and B3, the order is A1, B1, A2, B2, B3: the larger side
    // finishes alone.
    for (size_t i = 0; i < largest; ++i)
        for (const auto& team_list : per_team)
            if (i < team_list.size()) _turn_order.push_back(team_list[i]->id);
    _state->turn_order = _turn_order;
    turn_order_determined.emit(_turn_order);
    _start_movement_phase();
}

// Puts the index back to the start of the list, so each unit phase goes through the same order
// from the top. With an empty list no unit is activated and the phase waits for a request to move
// on.
void LocalBattleManager::_activate_current(bool movement) {
    _current_turn_index = 0;
    if (_turn_order.empty()) return;
    const std::string& id = _turn_order.front();
    _state->active_unit_id = id;
    if (MechState* mech = _state->get_mech(id)) {
        _state->active_team = mech->team;
        active_team_changed.emit(mech->team);
    }
    active_unit_changed.emit(id);
    if (movement) movement_started.emit(id);
}

void LocalBattleManager::_start_movement_phase() {
    _state->current_phase = TurnPhase::MOVEMENT;
    phase_changed.emit(TurnPhase::MOVEMENT);
    // Resets every mech, including those not in the activation list, so nothing of last turn's
    // movement carries over.
    for (const auto& entry : _state->mechs) {
        entry.second->has_moved = false;
        entry.second->current_mp = entry.second->walk_mp;
        entry.second->movement_type_used = MovementType::NONE;
    }
    _activate_current(true);
}

void LocalBattleManager::_start_attack_phase(TurnPhase phase) {
    _state->current_phase = phase;
    phase_changed.emit(phase);
    // The attack flag is cleared for the weapon phase only, so it keeps its value on entering the
    // physical phase.
    if (phase == TurnPhase::WEAPON_ATTACK)
        for (const auto& entry : _state->mechs)
            entry.second->has_attacked = false;
    _activate_current(false);
}

void LocalBattleManager::_start_heat_phase() {
    _state->current_phase = TurnPhase::HEAT;
    phase_changed.emit(TurnPhase::HEAT);
    for (const auto& entry : _state->mechs) {
        MechState& m = *entry.second;
        if (!m.is_active) continue;
        // Heat never drops below zero: 14 heat with 10 sinks leaves 4, while 6 heat leaves 0.
        m.current_heat = std::max(0, m.current_heat - m.heat_sinks);
    }
    state_changed.emit(_state);
    _start_end_phase();
}

void LocalBattleManager::_start_end_phase() {
    _state->current_phase = TurnPhase::END;
    phase_changed.emit(TurnPhase::END);
    const std::string winner = _state->get_winning_team();
    // An empty winner means the battle goes on and the next turn begins at once. With a winner the
    // state stays in the end phase.
    if (!winner.empty()) {
        game_over.emit(winner, "All enemy mechs destroyed");
        return;
    }
    _start_initiative_phase();
}

void LocalBattleManager::_next_phase() {
    switch (_state->current_phase) {
    case TurnPhase::MOVEMENT:
        _start_attack_phase(TurnPhase::WEAPON_ATTACK);
        break;
    case TurnPhase::WEAPON_ATTACK:
        _start_attack_phase(TurnPhase::PHYSICAL_ATTACK);
        break;
    case TurnPhase::PHYSICAL_ATTACK:
        _start_heat_phase();
        break;
    case TurnPhase::HEAT:
        _start_end_phase();
        break;
    case TurnPhase::END:
        _start_initiative_phase();
        break;
    // These two phases are left through their own requests, by placing the last mech or rolling
    // initiative, so asking for the next phase does nothing here.
    case TurnPhase::DEPLOYMENT:
    case TurnPhase::INITIATIVE:
        break;
    }
}

// Steps to the next entry in the activation list, or to the next phase after the last one. With 4
// units, the step that brings the index to 4 ends the phase.
void LocalBattleManager::_next_unit() {
    ++_current_turn_index;
    if (_current_turn_index >= static_cast<int>(_turn_order.size())) {
        _next_phase();
        return;
    }
    const std::string& id = _turn_order[_current_turn_index];
    _state->active_unit_id = id;
    if (MechState* mech = _state->get_mech(id)) {
        _state->active_team = mech->team;
        active_team_changed.emit(mech->team);
    }
    active_unit_changed.emit(id);
    if (_state->current_phase == TurnPhase::MOVEMENT) movement_started.emit(id);
}

// Makes a mech the active unit without touching the turn index, so the next step still continues
// from the index's place in the list.
void LocalBattleManager::request_start_movement(const std::string& mech_id) {
    ActionParams params;
    params.mech_id = mech_id;
    ActionCheck check = _validate_action("move", params);
    if (!check.valid) {
        error_occurred.emit(4, check.error);
        return;
    }
    _state->active_unit_id = mech_id;
    active_unit_changed.emit(mech_id);
    movement_started.emit(mech_id);
}

bool LocalBattleManager::_is_passable(HexCoord hex) const {
    if (hex.q < 0 || hex.r < 0 || hex.q >= _state->map_size.columns || hex.r >= _state->map_size.rows)
        return false;
    // Mechs not yet deployed are ignored, since their stored position is not a place on the board.
    for (const auto& entry : _state->mechs)
        if (entry.second->is_deployed && entry.second->position == hex) return false;
    return true;
}

// Breadth-first search in which each step costs 1, so a hex is first met at its lowest cost.
// Occupied hexes are neither listed nor passed through. On open ground away from the edges, 2
// points give 6 + 12 = 18 hexes. Without a grid the result is empty.
std::vector<HexCoord> LocalBattleManager::_get_reachable_hexes(HexCoord start, int points) const {
    std::vector<HexCoord> out;
    if (!_hex_grid || !_state) return out;
    // The board's own axial neighbours: the search walks the same hexes a move would.
    std::deque<std::pair<HexCoord, int>> queue{{start, 0}};
    // The start counts as visited from the outset, so the search never returns to it.
    std::set<HexCoord> visited{start};
    while (!queue.empty()) {
        auto [hex, cost] = queue.front();
        queue.pop_front();
        if (cost > 0) out.push_back(hex);
        if (cost >= points) continue;
        for (HexCoord step : HEX_DIRECTIONS) {
            HexCoord next = hex + step;
            if (visited.count(next) || !_is_passable(next)) continue;
            // Marking a hex when it is queued, not when it is taken out, keeps it from being
            // queued again by another neighbour.
            visited.insert(next);
            queue.emplace_back(next, cost + 1);
        }
    }
    return out;
}

MovementOptions LocalBattleManager::get_movement_options(const std::string& mech_id) {
    MovementOptions options;
    MechState* mech = _state ? _state->get_mech(mech_id) : nullptr;
    if (!mech) return options;
    // A movement system, when present, answers alone: its lists are used even if they are empty,
    // and the search below is not tried. Entries that cannot be read as a hex are dropped.
    if (_movement_system) {
        Dict answer = _movement_system->get_movement_options(mech->position, mech->walk_mp, mech->run_mp,
                                                             mech->jump_mp);
        auto read = [&](const char* key) {
            std::vector<HexCoord> hexes;
            for (const Value& v : answer.get(key).array_or_empty()) {
                bool ok = false;
                HexCoord hex = hex_from_pair(v, &ok);
                if (ok) hexes.push_back(hex);
            }
            return hexes;
        };
        options.walk = read("walk");
        options.run = read("run");
        options.jump = read("jump");
        return options;
    }
    options.walk = _get_reachable_hexes(mech->position, mech->walk_mp);
    options.run = _get_reachable_hexes(mech->position, mech->run_mp);
    if (mech->jump_mp > 0) options.jump = _get_reachable_hexes(mech->position, mech->jump_mp);
    return options;
}

// Moves the mech to the last hex of the path. It does not pass the turn on: the closing signal
// opens the facing step, and request_change_facing or request_end_movement then moves to the next
// unit.
void LocalBattleManager::request_execute_movement(const std::string& mech_id,
                                                  const std::vector<HexCoord>& path,
                                                  MovementType movement_type) {
    ActionParams params;
    params.mech_id = mech_id;
    ActionCheck check = _validate_action("move", params);
    if (!check.valid) {
        error_occurred.emit(5, check.error);
        return;
    }
    if (path.empty()) {
        error_occurred.emit(5, "Empty path");
        return;
    }
    MechState* mech = _state->get_mech(mech_id);
    const HexCoord destination = path.back();
    mech->position = destination;
    mech->has_moved = true;
    mech->movement_type_used = movement_type;
    // Each path entry costs one point, so a path of 3 taken with 4 points leaves 1 for turning.
    // The result stops at zero.
    mech->current_mp = std::max(0, mech->current_mp - static_cast<int>(path.size()));
    movement_executed.emit(mech_id, path, destination);
    state_changed.emit(_state);
    facing_change_started.emit(mech_id);
}

void LocalBattleManager::request_change_facing(const std::string& mech_id, int new_facing) {
    ActionParams params;
    params.mech_id = mech_id;
    params.facing = new_facing;
    ActionCheck check = _validate_action("facing", params);
    if (!check.valid) {
        error_occurred.emit(6, check.error);
        return;
    }
    MechState* mech = _state->get_mech(mech_id);
    int cost = std::abs(new_facing - mech->facing);
    // Takes the shorter way round the six sides: from facing 0 to 5 the difference is 5, which
    // becomes 6 - 5 = 1. Three is the largest turn and costs the same either way.
    if (cost > 3) cost = 6 - cost;
    mech->facing = new_facing;
    mech->current_mp = std::max(0, mech->current_mp - cost);
    facing_changed.emit(mech_id, new_facing, cost);
    state_changed.emit(_state);
    _next_unit();
}

// Ends a unit's movement without a facing change; the mech is marked as moved even if it stayed
// where it was.
void LocalBattleManager::request_end_movement(const std::string& mech_id) {
    if (!_state) return;
    if (MechState* mech = _state->get_mech(mech_id)) mech->has_moved = true;
    _next_unit();
}

void LocalBattleManager::request_next_unit() {
    if (_state) _next_unit();
}

// Leaves the current phase at once, skipping units that have not yet acted.
void LocalBattleManager::request_end_phase() {
    if (_state) _next_phase();
}

// Goes straight to the end phase from wherever the turn stands, so phases in between, heat
// included, do not run.
void LocalBattleManager::request_end_turn() {
    if (_state) _start_end_phase();
}

} // namespace vordane
