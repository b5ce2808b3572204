// The legacy battle state holder (see the header).
#include "battle/battle_state_manager.hpp"

#include "battle/battle_state_coordinator.hpp"
#include "battlefield/mech.hpp"
#include "foundation/game_constants.hpp"
#include "foundation/log.hpp"

namespace vordane {

namespace {

void debug_line(const std::string& message) {
    if (GameConstants::ENABLE_DEBUG_LOGS) log_debug("Combat", message);
}

// A null mech yields an empty weak_ptr, which counts as expired from the start, so the getters
// need no separate case for a cleared slot.
std::weak_ptr<const void> life_of(const Mech* mech) {
    return mech ? mech->life_token() : std::weak_ptr<const void>{};
}

} // namespace

void BattleStateManager::update_state_for_phase(const std::string& phase_name) {
    using State = GameEnums::GameState;
    using Phase = GameEnums::TurnPhase;
    debug_line("Updating state for phase: " + phase_name);
    // The comparison is exact and case-sensitive. A name that matches no branch leaves both fields
    // alone, yet the signal below still goes out.
    if (phase_name == "Movement") {
        current_state = State::MOVING;
        current_phase = Phase::MOVEMENT;
    } else if (phase_name == "Weapon Attack") {
        current_state = State::WEAPON_ATTACK;
        current_phase = Phase::WEAPON_ATTACK;
    } else if (phase_name == "Physical Attack") {
        current_state = State::PHYSICAL_TARGETING;
        current_phase = Phase::PHYSICAL_ATTACK;
    } else if (phase_name == "Heat") {
        // Heat sets the phase and leaves current_state as it was: coming from "Physical Attack",
        // the state stays PHYSICAL_TARGETING. Initiative below works the same way.
        current_phase = Phase::HEAT;
    } else if (phase_name == "Initiative") {
        current_phase = Phase::INITIATIVE;
    }
    debug_line("State set to: " + BattleStateCoordinator::state_name(current_state));
    // Emitted after both fields are written, so a listener that reads the phase back sees the new
    // one.
    state_changed.emit(static_cast<int>(current_state));
}

void BattleStateManager::set_selected_unit(Mech* unit) {
    _selected_unit = unit;
    _selected_unit_life = life_of(unit);
    // A pending movement choice belongs to the previous selection. Left set, it would make
    // is_player_input_allowed refuse input for the newly chosen unit.
    pending_movement_selection = false;
}

Mech* BattleStateManager::get_selected_unit() const {
    // The raw pointer alone cannot tell that its unit has been freed, so the life token is tested
    // before the pointer is handed out. The stale pointer stays stored and keeps reading as none.
    return _selected_unit && !_selected_unit_life.expired() ? _selected_unit : nullptr;
}

void BattleStateManager::set_current_attack_target(Mech* target) {
    _current_attack_target = target;
    _current_attack_target_life = life_of(target);
}

Mech* BattleStateManager::get_current_attack_target() const {
    return _current_attack_target && !_current_attack_target_life.expired() ? _current_attack_target
                                                                            : nullptr;
}

void BattleStateManager::clear_selection() {
    set_selected_unit(nullptr);
    set_current_attack_target(nullptr);
    selected_hex = HexCoord::invalid();
    pending_movement_selection = false;
}

bool BattleStateManager::is_player_input_allowed() const {
    // Input needs both one of these three states and no pending movement choice; the remaining
    // states refuse it outright.
    switch (current_state) {
    case GameEnums::GameState::MOVING:
    case GameEnums::GameState::WEAPON_ATTACK:
    case GameEnums::GameState::PHYSICAL_TARGETING:
        return !pending_movement_selection;
    default:
        return false;
    }
}

} // namespace vordane
