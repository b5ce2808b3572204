// The turn and phase sequencer: the phase machine, the activation order and the hand-out of activations.
#include "battle/turn_manager.hpp"

#include "battlefield/mech.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/error_handler.hpp"
#include "foundation/game_constants.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

#include <algorithm>

namespace vordane {

namespace {

// Drives a battle round through INITIATIVE, MOVEMENT, WEAPON_ATTACK, PHYSICAL_ATTACK, HEAT and
// END, handing out one activation at a time in the movement and attack phases. start_battle comes
// first, since it supplies the unit lists. advance_phase runs a transition coroutine that builds
// the order, pauses and calls activate_next_unit; a completion closes the open activation and asks
// for the next until the order is used up, which advances the phase. _open_activation and the two
// transition flags keep late or nested calls from ending the wrong activation or running two
// transitions at once.
const std::vector<Mech*>& empty_units() {
    static const std::vector<Mech*> none;
    return none;
}

// Null entries count as not alive, and so does an empty list as a whole.
bool any_alive(const std::vector<Mech*>& units) {
    return std::any_of(units.begin(), units.end(), [](const Mech* m) { return m && !m->is_destroyed; });
}

} // namespace

TurnManager::TurnManager() : Node(NODE_NAME) {}

const std::vector<Mech*>& TurnManager::player_units() const {
    return _player_units ? *_player_units : empty_units();
}

const std::vector<Mech*>& TurnManager::enemy_units() const {
    return _enemy_units ? *_enemy_units : empty_units();
}

// Keeps pointers to the caller's vectors, not copies, so both must outlive their use here; units
// added or removed later are seen when the next order is built.
void TurnManager::start_battle(std::vector<Mech*>& player_mechs, std::vector<Mech*>& enemy_mechs) {
    _player_units = &player_mechs;
    _enemy_units = &enemy_mechs;
    current_turn = 1;
    if (!_owner) log_error("Turn", "TurnManager has no owner: no initiative screen, no stored initiative");
    Dict stored = _owner ? _owner->get_stored_initiative() : Dict{};
    if (!stored.empty())
        use_precalculated_initiative(stored);
    else
        start_turn();
}

void TurnManager::start_turn() {
    current_phase = GameEnums::TurnPhase::INITIATIVE;
    turn_changed.emit(current_team, current_turn);
    phase_changed.emit(GameEnums::phase_to_string(current_phase));
    if (_owner) {
        // The round stays in INITIATIVE until the screen completes and the scene hands back the result.
        _owner->show_initiative_screen();
        return;
    }
    // With no owner there is no screen to wait for, so a timed pause moves the round on instead.
    _advance_after(INITIATIVE_PAUSE);
}

// The values in data are not read: the order is sorted by each mech's own initiative field, which
// must therefore be set before the pause ends and MOVEMENT builds its order.
void TurnManager::use_precalculated_initiative(const Dict& data) {
    (void)data;
    current_phase = GameEnums::TurnPhase::INITIATIVE;
    turn_changed.emit(current_team, current_turn);
    phase_changed.emit(GameEnums::phase_to_string(current_phase));
    _advance_after(INITIATIVE_PAUSE);
}

// A pause already running still resumes, but then finds _halted set in advance_phase or
// activate_next_unit and does nothing more.
void TurnManager::halt() {
    _halted = true;
    _open_activation = 0;
}

void TurnManager::advance_phase() {
    if (_halted) return;
    if (is_phase_transitioning) {
        // A request made by a handler while the transition's own code runs is remembered and
        // replayed at its end; one arriving during the phase pause is dropped, or it would skip
        // the phase about to begin.
        if (_transition_running_at_once) _advance_requested_by_transition = true;
        return;
    }
    _run_phase_transition();
}

Task<> TurnManager::_run_phase_transition() {
    using P = GameEnums::TurnPhase;
    is_phase_transitioning = true;
    _transition_running_at_once = true;
    switch (current_phase) {
    case P::INITIATIVE:
        current_phase = P::MOVEMENT;
        // Listeners hear of the phase before its order is built, so units_to_activate still holds
        // the previous order inside their handlers.
        phase_changed.emit(GameEnums::phase_to_string(current_phase));
        co_await _start_activation_phase();
        break;
    case P::MOVEMENT:
        current_phase = P::WEAPON_ATTACK;
        phase_changed.emit(GameEnums::phase_to_string(current_phase));
        co_await _start_activation_phase();
        break;
    case P::WEAPON_ATTACK:
        current_phase = P::PHYSICAL_ATTACK;
        phase_changed.emit(GameEnums::phase_to_string(current_phase));
        co_await _start_activation_phase();
        break;
    case P::PHYSICAL_ATTACK:
        // The scene answers "Heat" by starting the heat component, whose completion advances again.
        current_phase = P::HEAT;
        phase_changed.emit(GameEnums::phase_to_string(current_phase));
        break;
    case P::HEAT:
        current_phase = P::END;
        phase_changed.emit(GameEnums::phase_to_string(current_phase));
        end_turn();
        break;
    case P::END:
        current_turn += 1;
        start_turn();
        break;
    default:
        is_phase_transitioning = false;
        _transition_running_at_once = false;
        ErrorHandler::report("advance_phase() called with invalid current_phase",
                             ErrorHandler::ErrorCategory::GAME_STATE, ErrorHandler::ErrorSeverity::LOW,
                             Dict{{"current_phase", static_cast<int>(current_phase)}}, false);
        co_return;
    }
    is_phase_transitioning = false;
    _transition_running_at_once = false;
    // Both transition flags must be down before the replay, otherwise advance_phase would only
    // record the request again. This path serves a phase with no living units, or a heat step that
    // completes inside the phase_changed signal.
    if (_advance_requested_by_transition) {
        _advance_requested_by_transition = false;
        advance_phase();
    }
}

Task<> TurnManager::_start_activation_phase() {
    _build_activation_order();
    current_unit_index = 0;
    // Lowered only for the pause, so outside requests during it are ignored, and raised again
    // because activate_next_unit may itself ask to advance.
    _transition_running_at_once = false;
    co_await _pause(GameConstants::PHASE_TRANSITION_DELAY);
    _transition_running_at_once = true;
    activate_next_unit();
}

Task<> TurnManager::_advance_after(double seconds) {
    co_await _pause(seconds);
    advance_phase();
}

Task<> TurnManager::_pause(double seconds) {
    // Without a scene tree this finishes at once, with no delay.
    if (SceneTree* tree = get_tree()) co_await tree->wait(seconds);
}

void TurnManager::_build_activation_order() {
    units_to_activate.clear();
    for (Mech* unit : player_units())
        if (unit && !unit->is_destroyed) units_to_activate.push_back(unit);
    // Players are pushed first, so an index below this count marks a player unit.
    const size_t player_count = units_to_activate.size();
    for (Mech* unit : enemy_units())
        if (unit && !unit->is_destroyed) units_to_activate.push_back(unit);
    // A tie counts as the player's win, as the game server and the tutorial count it: the winner moves
    // last and attacks first, so on equal initiative the enemy moves first and the player attacks first.
    // Within a side the list order holds (stable sort), so every run orders alike.
    struct Entry {
        Mech* unit;
        bool player;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < units_to_activate.size(); ++i)
        entries.push_back({units_to_activate[i], i < player_count});
    // Movement sorts ascending and the attack phases descending. With players at 8 and 5 and
    // enemies at 8 and 6, movement runs player 5, enemy 6, enemy 8, player 8; attacks run player
    // 8, enemy 8, enemy 6, player 5.
    if (current_phase == GameEnums::TurnPhase::MOVEMENT) {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.unit->initiative != b.unit->initiative) return a.unit->initiative < b.unit->initiative;
            return !a.player && b.player;
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.unit->initiative != b.unit->initiative) return a.unit->initiative > b.unit->initiative;
            return a.player && !b.player;
        });
    }
    for (size_t i = 0; i < entries.size(); ++i)
        units_to_activate[i] = entries[i].unit;
}

// Closes whatever activation is open, without checking whose it is; a caller that may answer late
// should use complete_activation with its number.
bool TurnManager::complete_unit_activation() {
    if (_halted) return false;
    if (_open_activation != 0) {
        _close_open_activation();
        return true;
    }
    if (is_waiting_for_next_round()) {
        // END after the heat phase: the exhausted order advances END to the next round.
        current_unit_index += 1;
        activate_next_unit();
        return true;
    }
    log_warning("Turn", "Completion ignored: no activation is open",
                Dict{{"phase", GameEnums::phase_to_string(current_phase)}});
    return false;
}

// The number must match the open activation, so a second or delayed completion for unit 1 cannot
// end unit 2's turn. Zero means that none is open and never matches.
bool TurnManager::complete_activation(uint64_t activation) {
    if (_halted) return false;
    if (activation == 0 || activation != _open_activation) {
        log_debug("Turn", "Completion of a finished activation ignored",
                  Dict{{"activation", static_cast<int64_t>(activation)},
                       {"open", static_cast<int64_t>(_open_activation)}});
        return false;
    }
    _close_open_activation();
    return true;
}

void TurnManager::_close_open_activation() {
    // Fetched before the number is cleared, because get_active_unit returns null once no
    // activation is open.
    Mech* unit = get_active_unit();
    // Cleared before the signal, so a listener that completes again finds nothing open and cannot
    // advance the index twice.
    _open_activation = 0;
    unit_activation_completed.emit(unit);
    current_unit_index += 1;
    activate_next_unit();
}

Mech* TurnManager::get_active_unit() const {
    if (_open_activation == 0) return nullptr;
    const int count = static_cast<int>(units_to_activate.size());
    if (current_unit_index < 0 || current_unit_index >= count) return nullptr;
    return units_to_activate[static_cast<size_t>(current_unit_index)];
}

// The transition check keeps this false while END's own handlers are still running.
bool TurnManager::is_waiting_for_next_round() const {
    return !_halted && current_phase == GameEnums::TurnPhase::END && _open_activation == 0 &&
           !is_phase_transitioning;
}

void TurnManager::activate_next_unit() {
    if (_halted) return;
    const int count = static_cast<int>(units_to_activate.size());
    // An empty order still passes through the phase: the request is recorded when this runs inside
    // a transition and acted on at once otherwise.
    if (count == 0) {
        log_debug("Turn", "activate_next_unit: No units to activate, advancing phase");
        advance_phase();
        return;
    }
    // A unit destroyed since the order was built has no turn left: a wreck never acts.
    while (current_unit_index >= 0 && current_unit_index < count &&
           (units_to_activate[static_cast<size_t>(current_unit_index)] == nullptr ||
            units_to_activate[static_cast<size_t>(current_unit_index)]->is_destroyed))
        ++current_unit_index;
    if (current_unit_index < 0 || current_unit_index >= count) {
        log_debug("Turn", format_text("activate_next_unit: All units activated (%d/%d), advancing phase",
                                      current_unit_index, count));
        advance_phase();
        return;
    }
    Mech* unit = units_to_activate[static_cast<size_t>(current_unit_index)];
    if (current_phase == GameEnums::TurnPhase::MOVEMENT) unit->reset_movement();
    // Each hand-out gets a fresh number, set before the signal so handlers already see the unit as
    // active. The signal stays last because a handler may complete the activation at once and
    // re-enter this method.
    _open_activation = ++_activation_serial;
    unit_activated.emit(unit);
}

// The player side is checked first, so if both sides are wiped out the result is a defeat.
void TurnManager::end_turn() {
    if (!any_alive(player_units())) {
        end_battle("defeat");
    } else if (!any_alive(enemy_units())) {
        end_battle("victory");
    } else if (_owner) {
        _owner->clear_initiative_data();
    }
    // The round waits in END: the next completion request (the END button) starts the next one.
}

// Only announces the result; the phase machine keeps accepting requests until halt is called.
void TurnManager::end_battle(const std::string& result) {
    battle_ended.emit(result);
}

std::string TurnManager::get_current_phase_name() const {
    return GameEnums::phase_to_string(current_phase);
}

// Goes by the unit at the current index, whether or not its activation is open, so it already
// answers for the first unit during the phase pause. With no order it falls back to current_team;
// past the end of the order it is false.
bool TurnManager::is_player_turn() const {
    if (units_to_activate.empty()) return current_team == "player";
    const int count = static_cast<int>(units_to_activate.size());
    if (current_unit_index < 0 || current_unit_index >= count) return false;
    const Mech* unit = units_to_activate[static_cast<size_t>(current_unit_index)];
    const auto& players = player_units();
    return std::find(players.begin(), players.end(), unit) != players.end();
}

} // namespace vordane
