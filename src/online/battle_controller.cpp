/*
 * Answers questions about the running battle from the shared _state and gives the overridable
 * operations placeholder bodies that only report themselves. _state stays null until _set_state
 * first receives a state, so the queries test it and answer false or an empty list before then.
 * _create_initial_state only builds a state; it takes effect, and listeners hear of it, once it is
 * passed to _set_state. _validate_action reads that same state and changes nothing in it, so
 * carrying out an approved action is left to the caller.
 */
#include "online/battle_controller.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"

#include <algorithm>

namespace vordane {

// Returning false tells the caller that no battle was started; the configuration is ignored.
bool BattleController::initialize(const BattleControllerConfig&) {
    _not_overridden("initialize");
    return false;
}

// Takes the bare name and adds the parentheses itself: "initialize" is reported as
// "BattleController.initialize() must be overridden". It only reports, so the calling method still
// has to return its own neutral value.
void BattleController::_not_overridden(const char* operation) const {
    EngineOutput::push_error(std::string("BattleController.") + operation + "() must be overridden");
}

// Needs an existing state: without one the seed is dropped, not remembered for later. The change
// is made in place and emits no state_changed.
void BattleController::set_rng_seed(int64_t seed_value) {
    if (_state) _state->rng_seed = seed_value;
}

void BattleController::request_start_deployment() {
    _not_overridden("request_start_deployment");
}

std::vector<HexCoord> BattleController::get_deployment_zone(const std::string&) {
    _not_overridden("get_deployment_zone");
    return {};
}

void BattleController::request_deploy_mech(const std::string&, HexCoord, int) {
    _not_overridden("request_deploy_mech");
}

bool BattleController::is_deployment_complete() const {
    return _state && _state->all_mechs_deployed();
}

void BattleController::request_roll_initiative() {
    _not_overridden("request_roll_initiative");
}

void BattleController::request_start_movement(const std::string&) {
    _not_overridden("request_start_movement");
}

MovementOptions BattleController::get_movement_options(const std::string&) {
    _not_overridden("get_movement_options");
    return {};
}

void BattleController::request_execute_movement(const std::string&, const std::vector<HexCoord>&,
                                                GameEnums::MovementType) {
    _not_overridden("request_execute_movement");
}

void BattleController::request_change_facing(const std::string&, int) {
    _not_overridden("request_change_facing");
}

void BattleController::request_end_movement(const std::string&) {
    _not_overridden("request_end_movement");
}

void BattleController::request_declare_attack(const std::string&, const std::string&, int) {
    _not_overridden("request_declare_attack");
}

std::vector<std::string> BattleController::get_valid_targets(const std::string&) {
    _not_overridden("get_valid_targets");
    return {};
}

// Zero is also a plausible modifier, so the reported error is the only sign that nothing was
// calculated.
int BattleController::get_attack_modifier(const std::string&, const std::string&, int) {
    _not_overridden("get_attack_modifier");
    return 0;
}

void BattleController::request_physical_attack(const std::string&, const std::string&,
                                               GameEnums::PhysicalAttackType) {
    _not_overridden("request_physical_attack");
}

void BattleController::request_next_unit() {
    _not_overridden("request_next_unit");
}

void BattleController::request_end_phase() {
    _not_overridden("request_end_phase");
}

void BattleController::request_end_turn() {
    _not_overridden("request_end_turn");
}

// Asks the virtual get_local_team, so an implementation that overrides the team changes this
// answer and is_local_mech with it.
bool BattleController::is_local_player_turn() const {
    return _state && _state->active_team == get_local_team();
}

bool BattleController::is_local_mech(const std::string& mech_id) const {
    if (!_state) return false;
    const MechState* mech = _state->get_mech(mech_id);
    return mech && mech->team == get_local_team();
}

// The raw pointers carry no ownership; fetch them again after _set_state replaces the state.
std::vector<MechState*> BattleController::get_team_mechs(const std::string& team) const {
    return _state ? _state->get_mechs_for_team(team) : std::vector<MechState*>{};
}

std::vector<MechState*> BattleController::get_active_mechs() const {
    return _state ? _state->get_active_mechs() : std::vector<MechState*>{};
}

// An empty winning-team name means that the battle is still running.
bool BattleController::is_battle_over() const {
    return _state && !_state->get_winning_team().empty();
}

// Detects changes by comparing values copied from the old state with the new one. Passing the
// already held object after editing it in place therefore emits only state_changed, as both sides
// of each comparison are then equal. A null state is ignored, so this cannot be used to clear the
// battle.
void BattleController::_set_state(std::shared_ptr<BattleState> new_state) {
    if (!new_state) return;
    const bool had_state = _state != nullptr;
    const TurnPhase old_phase = had_state ? _state->current_phase : TurnPhase::DEPLOYMENT;
    // No state yet counts as turn -1, so a first state at turn 0 still emits turn_changed(0). The
    // empty team and unit names work the other way: a first state that leaves them empty emits
    // nothing for them.
    const int old_turn = had_state ? _state->turn_number : -1;
    const std::string old_team = had_state ? _state->active_team : "";
    const std::string old_unit = had_state ? _state->active_unit_id : "";
    // The swap comes before the signals so that a listener calling get_state or a query already
    // sees the new battle.
    _state = std::move(new_state);
    state_changed.emit(_state);
    if (!had_state || _state->current_phase != old_phase) phase_changed.emit(_state->current_phase);
    if (_state->turn_number != old_turn) turn_changed.emit(_state->turn_number);
    if (_state->active_team != old_team) active_team_changed.emit(_state->active_team);
    if (_state->active_unit_id != old_unit) active_unit_changed.emit(_state->active_unit_id);
}

std::shared_ptr<BattleState>
BattleController::_create_initial_state(const BattleControllerConfig& config) const {
    auto state = std::make_shared<BattleState>();
    // Presence is tested, not the value, so a configured seed of 0 is used as given. Map size and
    // teams left out of the configuration keep the defaults of BattleState.
    state->rng_seed = config.rng_seed ? *config.rng_seed : static_cast<int64_t>(Random::global().randi());
    if (config.map_size) state->map_size = *config.map_size;
    if (config.teams) state->teams = *config.teams;
    state->current_phase = TurnPhase::DEPLOYMENT;
    state->turn_number = 0;
    return state;
}

// Stops at the first rule that fails and returns its message; valid becomes true only after a
// whole branch has passed. It cannot be const because the deploy check calls the non-const virtual
// get_deployment_zone.
ActionCheck BattleController::_validate_action(const std::string& action_type, const ActionParams& params) {
    ActionCheck result;
    if (!_state) {
        result.error = "Battle not initialized";
        return result;
    }
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };
    if (action_type == "deploy") {
        if (_state->current_phase != TurnPhase::DEPLOYMENT) return fail("Not in deployment phase");
        if (params.mech_id.empty()) return fail("No mech specified");
        MechState* mech = _state->get_mech(params.mech_id);
        if (!mech) return fail("Mech not found: " + params.mech_id);
        if (mech->is_deployed) return fail("Mech already deployed");
        // The zone belongs to the mech's own team and comes from the implementation. With the base
        // version it is empty, so each position is refused.
        const std::vector<HexCoord> zone = get_deployment_zone(mech->team);
        if (std::find(zone.begin(), zone.end(), params.position) == zone.end())
            return fail("Position not in deployment zone");
        // Only deployed mechs block a hex; a position stored in a mech still waiting to be placed
        // does not count.
        for (const auto& entry : _state->mechs)
            if (entry.second->is_deployed && entry.second->position == params.position)
                return fail("Position already occupied");
    } else if (action_type == "move") {
        // Checks only whether the mech may move now. The destination is not looked at, so a valid
        // result says nothing about path or range.
        if (_state->current_phase != TurnPhase::MOVEMENT) return fail("Not in movement phase");
        if (params.mech_id.empty()) return fail("No mech specified");
        MechState* mech = _state->get_mech(params.mech_id);
        if (!mech) return fail("Mech not found: " + params.mech_id);
        if (mech->has_moved) return fail("Mech has already moved");
        if (!mech->is_active) return fail("Mech is not active");
    } else if (action_type == "attack") {
        // Weapon and physical attacks share this check, and a valid result does not tell which of
        // the two the phase allows.
        if (_state->current_phase != TurnPhase::WEAPON_ATTACK &&
            _state->current_phase != TurnPhase::PHYSICAL_ATTACK)
            return fail("Not in attack phase");
        if (params.attacker_id.empty() || params.defender_id.empty())
            return fail("Attacker and defender required");
        MechState* attacker = _state->get_mech(params.attacker_id);
        MechState* defender = _state->get_mech(params.defender_id);
        if (!attacker || !defender) return fail("Invalid attacker or defender");
        // This also stops a mech from attacking itself, since both ids then lead to the same team.
        if (attacker->team == defender->team) return fail("Cannot attack friendly units");
        if (!attacker->is_active || !defender->is_active) return fail("Both units must be active");
    } else if (action_type == "facing") {
        if (params.mech_id.empty()) return fail("No mech specified");
        if (!_state->get_mech(params.mech_id)) return fail("Mech not found");
        // The default facing of -1 falls outside the range, so a caller that forgets to set it is
        // refused.
        if (params.facing < 0 || params.facing > 5) return fail("Invalid facing (must be 0-5)");
    } else {
        return fail("Unknown action type: " + action_type);
    }
    result.valid = true;
    return result;
}

} // namespace vordane
