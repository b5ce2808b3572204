// The turn of a match: the two initiative notices and the roll, the three activation phases with one
// unit active at a time, the heat phase, the next turn and the end check.
#include "foundation/log.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "server/server_battle_manager.hpp"
#include "server/server_match_validator.hpp"
#include "server/server_phase_manager.hpp"

namespace vordane {

// Drives a match through its turn as a state machine on current_phase: waiting_for_rolls,
// initiative, waiting_for_start, movement, weapon_attack, physical_attack, heat, and back to
// waiting_for_rolls. Player notices move the two waiting states on, while delayed callbacks and
// the end of each unit's activation move the rest. The activation phases share one list and index
// in the match record, and a serial number tells a timer whether its activation is still the
// current one. _check_battle_end can erase the record, so a caller must stop using it when that
// returns true.
void ServerBattleManager::_handle_initiative_roll_ready(int sender_id, int64_t match_id) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    // Only while the turn waits for its roll: a late or repeated notice must not roll again.
    if (match->current_phase != "waiting_for_rolls")
        return _reject(sender_id, "Not waiting for initiative rolls");
    (sender_id == match->player1_peer ? match->player1_roll_ready : match->player2_roll_ready) = true;
    // The count comes from the flags, so a player who repeats the notice still counts once: the
    // sum stays 1 until the other player answers.
    const int ready = int(match->player1_roll_ready) + int(match->player2_roll_ready);
    _send_both(*match, rpc::CLIENT_WAITING_FOR_ROLLS, {ready, 2});
    if (ready < 2) return;
    log_info("Combat", "Both players ready! Rolling initiative...");
    _execute_initiative_roll(*match);
}

void ServerBattleManager::_execute_initiative_roll(ServerMatchState& match) {
    // A record starts at turn 0, so a first roll that did not pass through _start_initiative_phase
    // becomes turn 1. Later turns are counted there.
    if (match.current_turn == 0) match.current_turn = 1;
    match.current_phase = "initiative";
    Dict result = ServerPhaseManager::execute_initiative_roll(match);
    match.initiative_winner = result.get_string("winner");
    _send_both(match, rpc::CLIENT_INITIATIVE_RESULT, {result});
    // Start notices are accepted in this phase only, so it is entered after the roll is stored and
    // sent.
    match.current_phase = "waiting_for_start";
    _start_wait(match);
}

void ServerBattleManager::_handle_start_battle_ready(int sender_id, int64_t match_id) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    // Only after this turn's roll: a repeated notice must not restart the movement phase.
    if (match->current_phase != "waiting_for_start")
        return _reject(sender_id, "Not waiting for battle start");
    (sender_id == match->player1_peer ? match->player1_start_ready : match->player2_start_ready) = true;
    const int ready = int(match->player1_start_ready) + int(match->player2_start_ready);
    _send_both(*match, rpc::CLIENT_WAITING_FOR_START, {ready, 2});
    if (ready < 2) return;
    log_info("Match", "Both players ready! Starting movement phase...");
    _start_activation_phase(*match, "movement");
}

void ServerBattleManager::_start_activation_phase(ServerMatchState& match, const std::string& phase) {
    // The wait for both players ends here, and its timer must not interrupt the phase that
    // follows.
    _drop_wait_timer(match.match_id);
    match.current_phase = phase;
    if (phase == "movement") {
        ServerPhaseManager::reset_movement_for_all_mechs(match);
        log_info("Match", "Starting movement phase", {{"match_id", match.match_id}});
    } else if (phase == "weapon_attack") {
        ServerPhaseManager::reset_firing_for_all_mechs(match);
        log_info("Combat", "*** STARTING WEAPON ATTACK PHASE ***", {{"match_id", match.match_id}});
    }
    // Both attack phases pass "attack" and so go from the highest roll to the lowest. The order is
    // built once per phase, from the mechs not destroyed at this moment.
    match.units_to_activate =
        ServerPhaseManager::build_activation_order(match, phase == "movement" ? "movement" : "attack");
    match.current_unit_index = 0;
    match.activation_open = false;
    _send_both(match, rpc::CLIENT_PHASE_CHANGED, {phase, match.current_turn});
    // The callback takes the record as its parameter and does not capture `match`, because the
    // entry may be erased while the delay runs.
    _after(PHASE_START_DELAY, match.match_id, [this](ServerMatchState& m) { _activate_next_unit(m); });
}

void ServerBattleManager::_activate_next_unit(ServerMatchState& match) {
    // With three units the index runs from 0 to 2, and 3 means that all have had their activation.
    // An empty list ends the phase at once. The next activation phase begins with a delay, so
    // phases without units do not nest calls.
    if (match.units_to_activate.empty() ||
        match.current_unit_index >= static_cast<int>(match.units_to_activate.size())) {
        match.activation_open = false;
        _advance_phase(match);
        return;
    }
    const int64_t mech_id = match.units_to_activate[static_cast<size_t>(match.current_unit_index)];
    const Dict* mech = match.find_mech(mech_id);
    // An id without a record falls back to the first player, so the activation still has an
    // addressee and a time limit.
    const int owner = mech ? static_cast<int>(mech->get_int("owner_peer", 0)) : match.player1_peer;
    match.activation_open = true;
    match.physical_attack_made = false;
    // The timer below keeps this number. If it was armed with 7 and the next activation has raised
    // the counter to 8, its callback finds a mismatch and does nothing.
    const uint64_t serial = ++match.activation_serial;
    _send(owner, rpc::CLIENT_UNIT_ACTIVATED, {mech_id, true});
    _send(match.opponent_of(owner), rpc::CLIENT_UNIT_ACTIVATED, {mech_id, false});
    log_info("Combat", "Unit activated",
             {{"name", mech ? mech->get_string("name", "Unknown") : "?"}, {"peer", owner}});
    // Drops the previous timer before the map entry is overwritten, since its handle would be lost
    // afterwards.
    _drop_activation_timer(match.match_id);
    _activation_timers[match.match_id] =
        _after(ACTIVATION_TIME_LIMIT, match.match_id, [this, serial, owner](ServerMatchState& m) {
            // The serial rules out an earlier activation, and the open flag rules out one that has
            // closed with no new one begun yet.
            if (m.activation_serial != serial || !m.activation_open) return;
            log_warning("Combat", "Activation time limit reached",
                        {{"match_id", m.match_id}, {"peer", owner}});
            _reject(owner, ACTIVATION_TIMED_OUT);
            _advance_to_next_unit(m);
        });
}

// The activation is closed and its timer dropped before the index moves, so neither can carry over
// to the next unit.
void ServerBattleManager::_advance_to_next_unit(ServerMatchState& match) {
    match.activation_open = false;
    _drop_activation_timer(match.match_id);
    ++match.current_unit_index;
    _activate_next_unit(match);
}

// Called in a phase other than these four, it logs and changes nothing.
void ServerBattleManager::_advance_phase(ServerMatchState& match) {
    log_info("Match", "_advance_phase called", {{"current_phase", match.current_phase}});
    if (match.current_phase == "movement")
        _start_activation_phase(match, "weapon_attack");
    else if (match.current_phase == "weapon_attack")
        _start_activation_phase(match, "physical_attack");
    else if (match.current_phase == "physical_attack")
        _start_heat_phase(match);
    else if (match.current_phase == "heat")
        _start_initiative_phase(match);
}

void ServerBattleManager::_start_heat_phase(ServerMatchState& match) {
    match.current_phase = "heat";
    match.activation_open = false;
    log_info("Heat", "Starting heat phase", {{"match_id", match.match_id}});
    _send_both(match, rpc::CLIENT_PHASE_CHANGED, {"heat", match.current_turn});
    // Heat is worked out after the pause, so both clients have been sent the phase change before
    // any result.
    _after(PHASE_START_DELAY, match.match_id, [this](ServerMatchState& m) {
        Array results = ServerPhaseManager::process_all_mechs_heat(m);
        for (const Value& r : results) {
            const Dict* mech = m.find_mech(r.get_int("mech_id"));
            log_debug("Heat",
                      "Heat result | mech=" + (mech ? mech->get_string("name", "?") : std::string("?")) +
                          " initial=" + std::to_string(r.get_int("initial_heat")) +
                          " final=" + std::to_string(r.get_int("final_heat")) +
                          " shutdown=" + (r.get_bool("shutdown") ? "true" : "false") +
                          " restarted=" + (r.get_bool("restarted") ? "true" : "false") +
                          " ammo_explosion=" + (r.get_bool("ammo_explosion") ? "true" : "false"));
        }
        // The explicit Value makes the whole list a single argument: three results travel as one
        // array of three, not as three arguments.
        _send_both(m, rpc::CLIENT_HEAT_PHASE_RESULT, Array{Value(results)});
        // The record has been erased when this is true, so `m` must not be touched again and no
        // next turn is scheduled.
        if (_check_battle_end(m)) return;
        _after(NEXT_TURN_DELAY, m.match_id,
               [this](ServerMatchState& next) { _start_initiative_phase(next); });
    });
}

void ServerBattleManager::_start_initiative_phase(ServerMatchState& match) {
    // Raised before the message goes out, which therefore carries the new turn's number. The flags
    // are cleared before the phase opens for notices.
    ++match.current_turn;
    ServerPhaseManager::reset_ready_flags(match);
    match.current_phase = "waiting_for_rolls";
    log_info("Match", "Starting initiative phase", {{"turn", match.current_turn}});
    _send_both(match, rpc::CLIENT_PHASE_CHANGED, {"initiative", match.current_turn});
    _start_wait(match);
}

bool ServerBattleManager::_check_battle_end(ServerMatchState& match) {
    const ServerBattleEndCheck check = ServerMatchValidator::check_battle_end(match);
    if (!check.ended) return false;
    if (Log* log = Log::instance())
        log->match_event("Battle ended - Winner: " + check.winner + ", Reason: " + check.reason,
                         std::to_string(match.match_id));
    _send_both(match, rpc::CLIENT_BATTLE_ENDED, {check.winner, check.reason});
    // The id is copied because the erase below destroys the record it is read from; `match` is a
    // dangling reference from then on.
    const int64_t match_id = match.match_id;
    const std::string winner = check.winner, reason = check.reason;
    _drop_activation_timer(match_id);
    _drop_wait_timer(match_id);
    active_battles.erase(match_id);
    // An ended match takes no more results: the lobby forgets it too, so a departure now is no forfeit.
    if (NetworkManager* network = _network()) network->end_match(match_id);
    // Emitted last, so listeners find the timers dropped and the match already gone from
    // active_battles.
    battle_finished.emit(match_id, winner, reason);
    return true;
}

} // namespace vordane
