/*
 * Relays between a NetworkBattleClient and the listeners of this handler: requests go out through
 * the client, and its signals come back logged, partly turned into combat messages, and emitted
 * again. setup has to be given a usable client first, because without one the requests return
 * without doing anything. The requests about a mech raise waiting_for_server before they are
 * forwarded; the handlers for deployments, moves, rotations, weapon fire, physical attacks and
 * rejections lower it. It is a single flag, not a count of open requests. my_team decides which
 * deployments and victories count as the player's own.
 */
#include "online/battle_network_handler.hpp"

#include "foundation/log.hpp"
#include "online/network_battle_client.hpp"

#include <cctype>

namespace vordane {

using TurnPhase = GameEnums::TurnPhase;

namespace {

// Works byte by byte: "weapon_attack" becomes "WEAPON_ATTACK". The cast to unsigned char is
// required because toupper is undefined for negative values other than EOF, which a plain char can
// hold for non-ASCII bytes.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string hex_text(HexCoord hex) {
    return "(" + std::to_string(hex.q) + ", " + std::to_string(hex.r) + ")";
}

// Built once at start-up by a lambda that is called on the spot. The line character takes three
// bytes in UTF-8, so it has to be appended as a string, and the result is 93 bytes long for 31
// visible characters.
const std::string BANNER_LINE = [] {
    std::string line;
    for (int i = 0; i < 31; ++i)
        line += "═";
    return line;
}();

} // namespace

// Matches exact lower-case names. Any other text, "deployment" and misspellings included, becomes
// INITIATIVE, so that result does not prove that the server named the initiative phase.
TurnPhase BattleNetworkHandler::phase_from_name(const std::string& phase) {
    if (phase == "movement") return TurnPhase::MOVEMENT;
    if (phase == "weapon_attack") return TurnPhase::WEAPON_ATTACK;
    if (phase == "physical_attack") return TurnPhase::PHYSICAL_ATTACK;
    if (phase == "heat") return TurnPhase::HEAT;
    return TurnPhase::INITIATIVE;
}

void BattleNetworkHandler::setup(Object* network_client, HexGrid* hex_grid, int p_match_id,
                                 const std::string& p_my_team) {
    // The cast yields null both for a null pointer and for an object of another type. In either
    // case no signal is connected, though the closing log line still reports setup as complete.
    _client = dynamic_cast<NetworkBattleClient*>(network_client);
    _hex_grid = hex_grid;
    match_id = p_match_id;
    my_team = p_my_team;
    // Match and team are stored before connecting, so a handler that runs afterwards finds them
    // filled in.
    if (_client) {
        _connect();
        log_debug("Network", "Network signals connected");
    }
    log_info("Network", "BattleNetworkHandler setup complete - Team: " + my_team +
                            ", Match: " + std::to_string(match_id));
}

// The lambdas capture this as a raw pointer, so none may run after the handler is destroyed. Each
// one updates the handler's fields before emitting, which lets listeners read current values.
void BattleNetworkHandler::_connect() {
    NetworkBattleClient& c = *_client;
    c.deployment_started.connect(
        [this](int64_t, const std::string& team) {
            log_info("Network", "Deployment started - Team: " + team);
            // The team announced by the server replaces the one given to setup, and later
            // ownership tests use it.
            my_team = team;
            deployment_phase_requested.emit(team);
        },
        this);
    c.mech_deployed.connect(
        [this](int64_t id, const Dict& data, HexCoord hex, int facing, const std::string& team) {
            _on_mech_deployed(id, data, hex, facing, team);
        },
        this);
    c.initiative_result.connect(
        [this](const Dict& result) {
            // The "unknown" fallback serves the log alone; listeners get the result unchanged and
            // must handle a missing winner themselves.
            log_info("Match", "Initiative result: " + result.get_string("winner", "unknown") + " wins");
            initiative_received.emit(result);
        },
        this);
    c.phase_changed.connect(
        [this](const std::string& phase, int turn) {
            log_info("Match", "*** PHASE CHANGED: " + phase + " (Turn " + std::to_string(turn) + ") ***");
            const int phase_enum = static_cast<int>(phase_from_name(phase));
            // The empty message sets the heading apart from earlier lines. Phase "heat" in turn 3
            // gives "═══ Phase: HEAT (Turn 3) ═══".
            combat_message.emit("", colors::WHITE);
            combat_message.emit("═══ Phase: " + upper(phase) + " (Turn " + std::to_string(turn) + ") ═══",
                                colors::GOLD);
            // Sends the original name beside the number, so a listener can still recognise a name
            // that phase_from_name mapped to INITIATIVE.
            phase_changed_processed.emit(phase, turn, phase_enum);
        },
        this);
    c.unit_activated.connect(
        [this](int64_t id, bool mine) {
            log_info("Match", "*** UNIT ACTIVATED: " + std::to_string(id) +
                                  " (mine: " + (mine ? "true" : "false") + ") ***");
            is_my_turn = mine;
            unit_activated_processed.emit(id, mine);
        },
        this);
    c.mech_moved.connect(
        [this](const Dict& result) {
            // Lowered before the result is emitted: a listener may send its next request from
            // within the signal, and clearing the flag afterwards would wipe out the wait that
            // request had just begun.
            waiting_for_server = false;
            // A result without "success" is treated as a rejection. Both outcomes are emitted, so
            // listeners have to check the field themselves.
            if (result.get_bool("success", false))
                log_info("Network", "Move confirmed: mech " + std::to_string(result.get_int("mech_id", -1)) +
                                        " to " + result.get("to_hex").to_string());
            else
                log_warning("Network", "Move rejected: " + result.get_string("error", "Unknown"));
            movement_result.emit(result);
        },
        this);
    c.mech_rotated.connect(
        [this](const Dict& result) {
            waiting_for_server = false;
            // A failed rotation writes no log line here but is still passed on below.
            if (result.get_bool("success", false))
                log_debug("Network", "Rotation confirmed: mech " +
                                         std::to_string(result.get_int("mech_id", -1)) + " facing " +
                                         std::to_string(result.get_int("new_facing", 0)));
            rotation_result.emit(result);
        },
        this);
    c.weapons_fired.connect(
        [this](const Dict& result) {
            waiting_for_server = false;
            log_info("Network", "Weapon fire result received");
            weapon_fire_result.emit(result);
        },
        this);
    c.physical_attack_result.connect(
        [this](const Dict& result) {
            waiting_for_server = false;
            log_info("Network", "Physical attack result received");
            physical_attack_result.emit(result);
        },
        this);
    c.heat_phase_result.connect(
        [this](const Array& results) {
            log_info("Network", "Heat phase results received: " + std::to_string(results.size()) + " mechs");
            // The heading goes out before heat_phase_result, so lines that a listener writes in
            // response to the results land beneath it.
            combat_message.emit("", colors::WHITE);
            combat_message.emit(BANNER_LINE, colors::ORANGE);
            combat_message.emit("        HEAT PHASE", colors::ORANGE);
            combat_message.emit(BANNER_LINE, colors::ORANGE);
            heat_phase_result.emit(results);
        },
        this);
    c.battle_ended.connect(
        [this](const std::string& winner, const std::string& reason) {
            // A draw is ruled out before the team names are compared, so it can never count as a
            // win.
            const bool draw = winner == DRAW_WINNER;
            const bool i_won = !draw && winner == my_team;
            log_info("Match", "*** BATTLE ENDED - Winner: " + winner + " (" + reason + "), " +
                                  (draw    ? "DRAW"
                                   : i_won ? "I WON"
                                           : "I LOST") +
                                  " ***");
            // i_won is false for a draw as well as for a defeat; a listener that must tell them
            // apart has to compare winner with DRAW_WINNER.
            battle_ended_processed.emit(winner, reason, i_won);
        },
        this);
    c.action_rejected.connect(
        [this](const std::string& reason) {
            // The rejection carries only a reason and does not name the refused action, so the
            // flag is lowered whichever request was open.
            waiting_for_server = false;
            log_warning("Network", "Action rejected: " + reason);
            combat_message.emit("❌ Action rejected: " + reason, colors::RED);
            action_rejected_message.emit(reason);
        },
        this);
    c.opponent_disconnected.connect(
        [this] {
            log_warning("Match", "Opponent disconnected!");
            // The escape is the variation selector that asks for the emoji form of the sign before
            // it; it draws nothing itself.
            combat_message.emit("⚠\uFE0F Opponent disconnected!", colors::ORANGE);
            opponent_disconnected_event.emit();
        },
        this);
}

void BattleNetworkHandler::_on_mech_deployed(int64_t mech_id, const Dict& mech_data, HexCoord hex, int facing,
                                             const std::string& team) {
    log_info("Network", "*** MECH DEPLOYED ***");
    log_debug("Network",
              "  mech_id: " + std::to_string(mech_id) + ", name: " + mech_data.get_string("name", "Unknown") +
                  ", hex: " + hex_text(hex) + ", facing: " + std::to_string(facing) + ", team: " + team);
    waiting_for_server = false;
    // For an own mech the id, hex, facing and name are enough to confirm the placement. For
    // another team's mech the full data is passed along so that a listener can create it. A
    // missing name is emitted as empty text, although the log shows "Unknown".
    if (team == my_team)
        my_mech_confirmed.emit(mech_id, hex, facing, mech_data.get_string("name", ""));
    else
        enemy_mech_created.emit(mech_data, hex, facing, team, mech_id);
}

// Returns no verdict; the outcome arrives later through movement_result or
// action_rejected_message. Without a client it returns before touching the flag, so nothing is
// left waiting for an answer that cannot come.
void BattleNetworkHandler::request_move(int64_t mech_id, HexCoord target_hex, int movement_type) {
    if (!_client) return;
    log_info("Network", "Requesting move: mech " + std::to_string(mech_id) + " to " + hex_text(target_hex) +
                            " (type: " + std::to_string(movement_type) + ")");
    // Raised before the call so that an answer delivered during the call can lower it; set
    // afterwards, it would stay raised. The other requests keep the same order.
    waiting_for_server = true;
    _client->request_move(mech_id, target_hex, movement_type);
}

void BattleNetworkHandler::request_rotate(int64_t mech_id, int new_facing) {
    if (!_client) return;
    log_debug("Network", "Requesting rotation: mech " + std::to_string(mech_id) + " to facing " +
                             std::to_string(new_facing));
    waiting_for_server = true;
    _client->request_rotate(mech_id, new_facing);
}

void BattleNetworkHandler::request_fire(int64_t attacker_id, int64_t target_id,
                                        const std::vector<int>& weapon_indices) {
    if (!_client) return;
    // Builds the list for the log only: indices 0, 2 and 5 read "[0, 2, 5]", and an empty
    // selection reads "[]" and is still sent.
    std::string list = "[";
    for (size_t i = 0; i < weapon_indices.size(); ++i)
        list += (i ? ", " : "") + std::to_string(weapon_indices[i]);
    list += "]";
    log_info("Network", "Requesting fire: attacker " + std::to_string(attacker_id) + " -> target " +
                            std::to_string(target_id) + ", weapons: " + list);
    waiting_for_server = true;
    _client->request_fire(attacker_id, target_id, weapon_indices);
}

void BattleNetworkHandler::request_physical_attack(int64_t attacker_id, int64_t target_id,
                                                   const std::string& attack_type) {
    if (!_client) return;
    log_info("Network", "Requesting physical attack: " + std::to_string(attacker_id) + " -> " +
                            std::to_string(target_id) + " (type: " + attack_type + ")");
    waiting_for_server = true;
    _client->request_physical_attack(attacker_id, target_id, attack_type);
}

void BattleNetworkHandler::request_end_activation(int64_t mech_id) {
    if (!_client) return;
    log_info("Network", "Requesting end activation for mech " + std::to_string(mech_id));
    waiting_for_server = true;
    _client->request_end_activation(mech_id);
}

// Takes the mech's data instead of an id; the id comes back with the client's mech_deployed signal
// and reaches listeners through my_mech_confirmed.
void BattleNetworkHandler::request_deploy_mech(const Dict& mech_data, HexCoord hex, int facing) {
    if (!_client) return;
    log_debug("Network", "Requesting deploy: " + mech_data.get_string("name", "Unknown") + " at " +
                             hex_text(hex) + " facing " + std::to_string(facing));
    waiting_for_server = true;
    _client->request_deploy_mech(mech_data, hex, facing);
}

// A notice, not a request: waiting_for_server is left as it is.
void BattleNetworkHandler::notify_deployment_complete() {
    if (!_client) return;
    log_info("Network", "Notifying deployment complete");
    _client->notify_deployment_complete();
}

} // namespace vordane
