// Match records, the wait for both clients, deployment, and the runner's sending.
#include "server/server_battle_manager.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/net/refusal_log.hpp"
#include "foundation/log.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "server/server_action_validator.hpp"
#include "server/server_match_validator.hpp"

namespace vordane {

// Keeps live matches by id and takes each from creation through the clients' ready reports and
// deployment to the wait for initiative rolls. Requests enter through a participant check that
// yields the stored match or refuses the sender, and a handler then checks the phase or validates
// the unit before changing the record. Each phase that waits on both players sets its name first
// and then starts a fresh time limit. Ending a match early drops its timers and its record
// together, so callbacks find matches by id and hold no reference to them.
ServerBattleManager::ServerBattleManager() : Node(NODE_NAME) {}

// --- Sending ---

NetworkManager* ServerBattleManager::_network() const {
    // Outside a scene tree there is no service to look up, so the result is null and callers must
    // test it.
    SceneTree* tree = get_tree();
    return tree ? tree->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME) : nullptr;
}

void ServerBattleManager::_send(int peer_id, std::string_view call, const Array& args) {
    // An installed _sender takes the call and the network is never asked for, so sending works
    // without a scene tree.
    if (_sender) {
        _sender(peer_id, std::string(call), args);
        return;
    }
    NetworkManager* network = _network();
    if (!network) {
        log_error("Network", "[SERVER_BATTLE] NetworkManager not available!");
        return;
    }
    // A player who has left is not delivered to; that is no error.
    network->send_call(peer_id, call, args);
}

void ServerBattleManager::_send_both(const ServerMatchState& match, std::string_view call,
                                     const Array& args) {
    _send_pair(match.player1_peer, match.player2_peer, call, args);
}

void ServerBattleManager::_send_both_requester_first(const ServerMatchState& match, int requester,
                                                     std::string_view call, const Array& args) {
    // The order of the two peers is the only difference from _send_both: the player who made the
    // request is served before the opponent.
    _send_pair(requester, match.opponent_of(requester), call, args);
}

void ServerBattleManager::_send_pair(int first, int second, std::string_view call, const Array& args) {
    // With a _sender installed, network stays null on purpose, so the pair goes through _send and
    // _sender sees one call for each peer. With neither of them, the same branch lets _send log
    // the missing network, once for each peer.
    NetworkManager* network = _sender ? nullptr : _network();
    if (!network) {
        _send(first, call, args);
        _send(second, call, args);
        return;
    }
    // Encoded once for both; a player who has left is not delivered to, and that is no error.
    network->send_call({first, second}, call, args);
}

void ServerBattleManager::_reject(int peer_id, const std::string& reason) {
    _send(peer_id, rpc::CLIENT_ACTION_REJECTED, {reason});
}

ServerMatchState* ServerBattleManager::_participant_match(int sender_id, int64_t match_id) {
    // Must pass before the lookup below, because at() throws for an unknown id. On failure the
    // sender has already been refused, so callers only return on null. The pointer leads into
    // active_battles and must not be used once the match has been erased.
    if (!ServerMatchValidator::validate_match_participant(active_battles, match_id, sender_id,
                                                          &_peer_lines)) {
        _peer_lines.write(Log::Level::WARNING, sender_id, "invalid participant", "Match",
                          "Invalid match participant", [&] {
                              return Dict{{"peer", sender_id}, {"match_id", match_id}};
                          });
        _reject(sender_id, "Invalid or expired match");
        return nullptr;
    }
    return &active_battles.at(match_id);
}

void ServerBattleManager::_log_refusal(int sender_id, const std::string& kind, const std::string& category,
                                       const std::string& message,
                                       const std::function<Dict()>& make_context) {
    // The context arrives as a function rather than a finished Dict, which leaves it to the log
    // whether to build it.
    _peer_lines.write(Log::Level::WARNING, sender_id, kind, category, message, make_context);
}

std::shared_ptr<SceneTreeTimer> ServerBattleManager::_after(double seconds, int64_t match_id,
                                                            std::function<void(ServerMatchState&)> step) {
    SceneTree* tree = get_tree();
    // Without a tree no timer exists and the step never runs; callers store this null, which is
    // why the drop methods test the pointer.
    if (!tree) return nullptr;
    std::shared_ptr<SceneTreeTimer> timer = tree->create_timer(seconds);
    timer->timeout.connect(
        [this, match_id, step = std::move(step)] {
            // The match is looked up again when the time is up, since it may have ended meanwhile;
            // then the step is skipped. Capturing a reference instead of the id would leave it
            // dangling after the erase.
            auto it = active_battles.find(match_id);
            if (it != active_battles.end()) step(it->second);
        },
        this, CONNECT_ONE_SHOT);
    return timer;
}

void ServerBattleManager::_drop_activation_timer(int64_t match_id) {
    auto it = _activation_timers.find(match_id);
    if (it == _activation_timers.end()) return;
    // Running the time down does not disconnect the callback, so a step must tolerate firing late.
    // After an early end the lookup in _after finds no match and nothing happens.
    if (it->second) it->second->time_left = 0.0;
    _activation_timers.erase(it);
}

void ServerBattleManager::_drop_wait_timer(int64_t match_id) {
    auto it = _wait_timers.find(match_id);
    if (it == _wait_timers.end()) return;
    // A wait callback that still fires after this is stopped by the serial check in _start_wait,
    // or by the missing match.
    if (it->second) it->second->time_left = 0.0;
    _wait_timers.erase(it);
}

void ServerBattleManager::_start_wait(ServerMatchState& match) {
    // Raising the serial makes each earlier wait of this match stale. If deployment began with
    // serial 2 and the wait for rolls with serial 3, a late callback of the former compares 2 with
    // 3 and returns. The phase is compared as well, which covers a match that has moved on without
    // starting another wait.
    const uint64_t serial = ++match.wait_serial;
    const std::string phase = match.current_phase;
    _drop_wait_timer(match.match_id);
    _wait_timers[match.match_id] =
        _after(CLIENT_WAIT_TIME_LIMIT, match.match_id, [this, serial, phase](ServerMatchState& m) {
            if (m.wait_serial != serial || m.current_phase != phase) return;
            _end_unanswered_wait(m);
        });
}

void ServerBattleManager::_end_unanswered_wait(ServerMatchState& match) {
    // Each waiting phase has its own pair of answer flags, and first and second take the pair of
    // the current one. In a phase without such a pair nobody can be late, so the method returns
    // without ending the match.
    bool first = false, second = false;
    if (match.current_phase == "waiting_for_clients") {
        first = match.player1_ready;
        second = match.player2_ready;
    } else if (match.current_phase == "deployment") {
        first = match.player1_deployed;
        second = match.player2_deployed;
    } else if (match.current_phase == "waiting_for_rolls") {
        first = match.player1_roll_ready;
        second = match.player2_roll_ready;
    } else if (match.current_phase == "waiting_for_start") {
        first = match.player1_start_ready;
        second = match.player2_start_ready;
    } else {
        return;
    }
    if (first && second) return;
    // Copied because _end_match_early erases the record that match refers to; from then on only
    // the local id, winner and reason may be used.
    const int64_t match_id = match.match_id;
    std::string winner = ServerMatchValidator::DRAW;
    std::string reason = NEITHER_ANSWERED;
    // Exactly one answer decides the match. If player 1 has reported ready and player 2 has not,
    // first is true and second false, so honest is player 1's peer, silent is player 2's, and
    // player 1's team wins. With no answer from either, the draw set above stands.
    if (first != second) {
        const int honest = first ? match.player1_peer : match.player2_peer;
        const int silent = match.opponent_of(honest);
        winner = match.team_for_peer(honest);
        reason = WAIT_TIMED_OUT;
        log_warning("Match", "A player did not answer in time and forfeits",
                    {{"match_id", match_id}, {"phase", match.current_phase}, {"peer", silent}});
        // What the opponent of a departed player is told; the silent player hears that it lost.
        _send(honest, rpc::CLIENT_OPPONENT_DISCONNECTED);
        _send(silent, rpc::CLIENT_BATTLE_ENDED, {winner, reason});
    } else {
        log_warning("Match", "Neither player answered in time",
                    {{"match_id", match_id}, {"phase", match.current_phase}});
        _send_both(match, rpc::CLIENT_BATTLE_ENDED, {winner, reason});
    }
    if (Log* log = Log::instance())
        log->match_event("Battle ended - Winner: " + winner + ", Reason: " + reason,
                         std::to_string(match_id));
    // Comes after the messages, which still need the peers in the record, and before the signal,
    // so listeners to battle_finished find the match already gone from active_battles.
    _end_match_early(match_id);
    battle_finished.emit(match_id, winner, reason);
}

void ServerBattleManager::_end_match_early(int64_t match_id) {
    // Pending waits of the match end at their next live check.
    _drop_activation_timer(match_id);
    _drop_wait_timer(match_id);
    // References and pointers to this match are invalid from here on.
    active_battles.erase(match_id);
    // The lobby's record goes too, so chat, rejoins and a later departure find no match.
    if (NetworkManager* network = _network()) network->end_match(match_id);
}

// --- Matches ---

void ServerBattleManager::start_match(int player1_peer, int player2_peer, int64_t match_id, int64_t map_seed,
                                      std::optional<uint64_t> dice_secret) {
    // -1 asks for an id of the server's own, and ids of live matches are skipped. With the counter
    // at 7 while 7 and 8 are live, the match gets 9 and the counter moves on to 10.
    if (match_id == -1) {
        while (active_battles.count(_next_own_match_id))
            ++_next_own_match_id;
        match_id = _next_own_match_id++;
    }
    // -1 asks for a random map. The draw repeats until it is not 0, so a drawn seed is never 0,
    // while a seed passed in is used unchanged.
    if (map_seed == -1) {
        Random seeds;
        map_seed = 0;
        while (map_seed == 0)
            map_seed = seeds.randi();
    }
    ServerMatchState match;
    match.match_id = match_id;
    match.player1_peer = player1_peer;
    match.player2_peer = player2_peer;
    match.map_seed = map_seed;
    match.dice = dice_secret ? ServerMatchDice(*dice_secret) : ServerMatchDice();
    match.board = ServerBoard::generate(map_seed);
    // The wait must start on the stored record, not on the local one: the timer callback looks the
    // match up in active_battles and compares its serial there. The local match has been moved
    // from and is not read again.
    ServerMatchState& stored = active_battles[match_id] = std::move(match);
    if (Log* log = Log::instance())
        log->match_event("Match created", std::to_string(match_id), std::to_string(player1_peer),
                         std::to_string(player2_peer));
    log_debug("Match", "Match config", {{"seed", map_seed}});
    log_info("Match", "Waiting for both clients to be ready in battle scene...");
    _start_wait(stored);
}

void ServerBattleManager::on_peer_left(int peer_id) {
    _peer_lines.forget(peer_id);
    // Ids are collected first because _end_match_early erases from active_battles, which would
    // invalidate the iterator of a loop still running over it.
    std::vector<int64_t> left;
    for (const auto& [id, match] : active_battles)
        if (match.is_player(peer_id)) left.push_back(id);
    for (int64_t id : left) {
        log_info("Match", "Match ended: a player left", {{"match_id", id}, {"peer", peer_id}});
        _end_match_early(id);
    }
}

void ServerBattleManager::_handle_client_ready(int sender_id, int64_t match_id) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    // Once both have reported, the phase has changed, so a late repeat is refused. A repeat before
    // that only sets the same flag again.
    if (match->current_phase != "waiting_for_clients") return _reject(sender_id, "Not waiting for clients");
    const bool first = sender_id == match->player1_peer;
    (first ? match->player1_ready : match->player2_ready) = true;
    _peer_lines.write(Log::Level::INFO, sender_id, "client ready", "Match",
                      first ? "Player 1 ready in battle scene" : "Player 2 ready in battle scene", [&] {
                          return Dict{{"peer", sender_id}};
                      });
    if (!(match->player1_ready && match->player2_ready)) return;
    log_info("Match", "Both clients ready! Starting deployment phase...");
    // The phase has to change before _start_wait, which remembers the current phase for its later
    // check.
    match->current_phase = "deployment";
    _start_wait(*match);
    // The map seed is public (both clients build the board from it); the dice seed never leaves here.
    _send(match->player1_peer, rpc::CLIENT_START_DEPLOYMENT, {match_id, "player", match->map_seed});
    _send(match->player2_peer, rpc::CLIENT_START_DEPLOYMENT, {match_id, "enemy", match->map_seed});
}

void ServerBattleManager::_handle_deploy_request(int sender_id, int64_t match_id, const Dict& mech_data,
                                                 const Array& hex_pos, int64_t facing) {
    _peer_lines.write(Log::Level::DEBUG, sender_id, "deploy request", "Mech", "Deploy request received", [&] {
        // Nothing has been checked yet at this point, so the name and hex are the client's raw
        // input and go through clip and shown before they reach the log.
        return Dict{{"peer", sender_id},
                    {"mech", RefusalLog::clip(mech_data.get_string("name", "Unknown"))},
                    {"hex", PeerLineLog::shown(hex_pos).to_string()},
                    {"facing", facing}};
    });
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    const std::string team = match->team_for_peer(sender_id);
    Dict record;
    // A refusal returns before the id counter, the unit counts or the unit list are touched, so a
    // rejected request leaves no trace in the match.
    const auto check = ServerActionValidator::validate_deployment(*match, sender_id, hex_pos, team, mech_data,
                                                                  facing, &record);
    if (!check.valid) {
        _log_refusal(sender_id, "deploy rejected", "Mech", "Deploy REJECTED", [&] {
            return Dict{
                {"peer", sender_id}, {"team", team}, {"reason", check.reason}, {"context", check.context}};
        });
        return _reject(sender_id, check.reason);
    }
    // Dereferenced without a test, which relies on the successful validation above having accepted
    // the same hex_pos.
    const HexCoord hex = *ServerActionValidator::read_hex(hex_pos);
    const int64_t mech_id = match->next_mech_id++;
    (sender_id == match->player1_peer ? match->player1_mech_count : match->player2_mech_count) += 1;
    // Read now because record is moved into echo below and is empty for our purposes afterwards.
    const std::string name = record.get_string("name", "Unknown");
    log_info("Mech", "Mech deployed",
             {{"name", name},
              {"hex", "[" + std::to_string(hex.q) + "," + std::to_string(hex.r) + "]"},
              {"facing", facing},
              {"p1_mechs", match->player1_mech_count},
              {"p2_mechs", match->player2_mech_count}});
    // The checked record goes to both players as it stands, then its maps and lists become the unit's
    // own without a copy.
    Array echo;
    echo.reserve(5);
    echo.emplace_back(mech_id);
    echo.emplace_back(std::move(record));
    echo.emplace_back(hex_to_value(hex));
    echo.emplace_back(facing);
    echo.emplace_back(team);
    _send_both_requester_first(*match, sender_id, rpc::CLIENT_MECH_DEPLOYED, echo);
    // Index 1 is the record's place in echo. It may be emptied only after the send above, which
    // still needs it whole.
    Dict& checked = echo[1].dict();
    // Moves a map or list out of the record. A missing key or a value of another type gives an
    // empty container of the requested type, so the unit always has these fields. Each key can be
    // taken just once, since its value is moved from afterwards.
    auto take = [&checked](std::string_view key, Value::Type type) {
        Value* v = checked.find(key);
        if (v && v->type() == type) return std::move(*v);
        return type == Value::Type::DICT ? Value(Dict{}) : Value(Array{});
    };
    // Whole numbers missing from the record fall back to the defaults given here. current_movement
    // starts at the walking points: a walk_mp of 5 gives 5 for both, and a missing one gives 4 for
    // both.
    Dict mech{{"id", mech_id},
              {"owner_peer", sender_id},
              {"team", team},
              {"name", name},
              {"tonnage", checked.get_int("tonnage", 50)},
              {"hex_position", hex_to_value(hex)},
              {"facing", facing},
              {"walk_mp", checked.get_int("walk_mp", 4)},
              {"run_mp", checked.get_int("run_mp", 6)},
              {"jump_mp", checked.get_int("jump_mp", 0)},
              {"current_movement", checked.get_int("walk_mp", 4)},
              {"heat", 0},
              {"heat_capacity", checked.get_int("heat_capacity", 30)},
              {"heat_dissipation", checked.get_int("heat_dissipation", 10)}};
    mech.set("armor", take("armor", Value::Type::DICT));
    mech.set("internal_structure", take("internal_structure", Value::Type::DICT));
    mech.set("weapons", take("weapons", Value::Type::ARRAY));
    mech.set("equipment", take("equipment", Value::Type::ARRAY));
    mech.set("critical_slots", take("critical_slots", Value::Type::DICT));
    // The temporary Dict lives until the loop ends, so its values can be moved into the unit.
    // Apart from the two skills, these are the per-match states, which start the same for every
    // unit whatever the client sent.
    for (auto& [key, value] : Dict{{"gunnery_skill", checked.get_int("gunnery_skill", 4)},
                                   {"piloting_skill", checked.get_int("piloting_skill", 5)},
                                   {"is_destroyed", false},
                                   {"is_prone", false},
                                   {"is_shutdown", false},
                                   {"moved_this_turn", false},
                                   {"fired_this_turn", false},
                                   {"movement_type_used", 0},
                                   {"hexes_moved", 0},
                                   {"mp_spent_turning", 0}})
        mech.set(key, std::move(value));
    // The unit's id is stored twice, as the key of this entry and as "id" inside the record, and
    // the two must stay equal.
    match->mechs.emplace_back(mech_id, std::move(mech));
}

void ServerBattleManager::_handle_deployment_complete(int sender_id, int64_t match_id) {
    ServerMatchState* match = _participant_match(sender_id, match_id);
    if (!match) return;
    // Closes deployment reports once both players have finished, so a late one cannot restart the
    // wait for rolls.
    if (match->current_phase != "deployment") return _reject(sender_id, "Not deployment phase");
    const bool first = sender_id == match->player1_peer;
    (first ? match->player1_deployed : match->player2_deployed) = true;
    _peer_lines.write(Log::Level::INFO, sender_id, "deployment complete", "Match",
                      first ? "Player 1 finished deployment" : "Player 2 finished deployment", [&] {
                          return Dict{{"peer", sender_id}};
                      });
    if (!(match->player1_deployed && match->player2_deployed)) return;
    log_info("Match", "Both players deployed! Waiting for initiative rolls...");
    _send_both(*match, rpc::CLIENT_ALL_DEPLOYED, {});
    // Set before the wait starts. In the reverse order the callback would remember "deployment",
    // find "waiting_for_rolls" when it fires and return, and a silent player would hold up the
    // match without limit.
    match->current_phase = "waiting_for_rolls";
    _start_wait(*match);
}

} // namespace vordane
