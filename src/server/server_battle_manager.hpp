// The match runner of the game server: the node "ServerBattleManager" under ServerMain that runs every
// live match authoritatively, from the wait for both clients through deployment, initiative, the three
// activation phases and heat to the end of the battle.
//
// It never talks to the network itself: the lobby of NetworkManager hands it each battle request with
// the transport's sender id first (BattleRequestHandler), and it answers through NetworkManager, one
// peer at a time; a result for both players goes to the requester first. A refused request changes
// nothing and is answered to the requester alone.
//
// Guards beyond the plain rules, so a modified client can neither cheat nor stall a match: every
// notice (ready, deployment complete, roll, start) counts only in the phase it belongs to; no unit acts
// before its activation is announced; an activation has a time limit; one physical attack per
// activation; a player's departure ends that player's matches here too. Every wait for the players'
// notices has a time limit: a player who has not answered when it runs out forfeits, and the match ends
// as it does when a player leaves (the opponent is told and wins; the silent player is told it lost and
// keeps its connection).
//
// Files: server_battle_manager.cpp (records, deployment, sending), server_round_flow.cpp (turns and
// phases), server_action_handling.cpp (unit requests).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "foundation/peer_line_log.hpp"
#include "online/battle_request_handler.hpp"
#include "server/server_match_state.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vordane {

class NetworkManager;
class SceneTreeTimer;

class ServerBattleManager : public Node, public BattleRequestHandler {
  public:
    static constexpr const char* NODE_NAME = "ServerBattleManager";
    static constexpr double PHASE_START_DELAY = 0.5;
    static constexpr double NEXT_TURN_DELAY = 2.0;
    // Long enough for any player who is thinking, short enough that a silent client cannot hold a match.
    static constexpr double ACTIVATION_TIME_LIMIT = 120.0;
    static constexpr const char* ACTIVATION_TIMED_OUT = "Activation time limit reached";
    // For each wait on both players (battle scene loaded, deployment complete, initiative roll, start):
    // a player at the initiative screen has a minute to press its button.
    static constexpr double CLIENT_WAIT_TIME_LIMIT = 60.0;
    static constexpr const char* WAIT_TIMED_OUT = "No answer within the time limit";
    static constexpr const char* NEITHER_ANSWERED = "Neither player answered within the time limit";

    // Where client calls go: NetworkManager by default; tests record them instead.
    using Sender = std::function<void(int peer_id, const std::string& call, const Array& args)>;

    ServerBattleManager();

    std::map<int64_t, ServerMatchState> active_battles;

    // Creates a match waiting for both clients. A match id of -1 takes the next free id; a map seed of
    // -1 a fresh random one. `dice_secret`, when given, replaces the secret drawn from the secure source
    // (tests and replays).
    void start_match(int player1_peer, int player2_peer, int64_t match_id = -1, int64_t map_seed = -1,
                     std::optional<uint64_t> dice_secret = std::nullopt);
    // A player left the server: its matches end here too (the lobby has told the opponent).
    void on_peer_left(int peer_id);

    void set_sender(Sender sender) { _sender = std::move(sender); }

    // A match ended, by its battle or by a forfeit (not by a departure): its id, the winning side
    // ("player", "enemy" or "draw") and the reason the players were given.
    Signal<int64_t, const std::string&, const std::string&> battle_finished;

    // BattleRequestHandler.
    void _handle_client_ready(int sender_id, int64_t match_id) override;
    void _handle_deploy_request(int sender_id, int64_t match_id, const Dict& mech_data, const Array& hex_pos,
                                int64_t facing) override;
    void _handle_deployment_complete(int sender_id, int64_t match_id) override;
    void _handle_initiative_roll_ready(int sender_id, int64_t match_id) override;
    void _handle_start_battle_ready(int sender_id, int64_t match_id) override;
    void _handle_move_request(int sender_id, int64_t match_id, int64_t mech_id, const Array& target_hex,
                              int64_t movement_type) override;
    void _handle_stand_up_request(int sender_id, int64_t match_id, int64_t mech_id) override;
    void _handle_rotate_request(int sender_id, int64_t match_id, int64_t mech_id,
                                int64_t new_facing) override;
    void _handle_fire_request(int sender_id, int64_t match_id, int64_t attacker_id, int64_t target_id,
                              const Array& weapon_indices) override;
    void _handle_physical_request(int sender_id, int64_t match_id, int64_t attacker_id, int64_t target_id,
                                  const std::string& attack_type) override;
    void _handle_end_activation(int sender_id, int64_t match_id, int64_t mech_id) override;

  private:
    // Sending.
    void _send(int peer_id, std::string_view call, const Array& args = {});
    void _send_both(const ServerMatchState& match, std::string_view call, const Array& args);
    void _send_both_requester_first(const ServerMatchState& match, int requester, std::string_view call,
                                    const Array& args);
    // In that order; with the network, the call is encoded once.
    void _send_pair(int first, int second, std::string_view call, const Array& args);
    void _reject(int peer_id, const std::string& reason);
    NetworkManager* _network() const;

    // The live match the sender plays in, or nullptr after answering "Invalid or expired match".
    ServerMatchState* _participant_match(int sender_id, int64_t match_id);
    bool _is_live(int64_t match_id) const { return active_battles.count(match_id) > 0; }
    // Runs `step` after `seconds` if the match is still live then; the timer, so it can be cut short.
    std::shared_ptr<SceneTreeTimer> _after(double seconds, int64_t match_id,
                                           std::function<void(ServerMatchState&)> step);
    // Ends the waiting activation timer of a match (it fires at the next frame and finds itself stale),
    // so timers do not pile up over the time limit.
    void _drop_activation_timer(int64_t match_id);
    // Starts the time limit of the wait the match is now in (its phase names it).
    void _start_wait(ServerMatchState& match);
    void _drop_wait_timer(int64_t match_id);
    // The wait's time ran out: whoever has not answered forfeits.
    void _end_unanswered_wait(ServerMatchState& match);
    // Removes a match that ends before its battle does, as a departure does.
    void _end_match_early(int64_t match_id);

    // Round flow.
    void _execute_initiative_roll(ServerMatchState& match);
    void _start_initiative_phase(ServerMatchState& match);
    void _start_activation_phase(ServerMatchState& match, const std::string& phase);
    void _start_heat_phase(ServerMatchState& match);
    void _activate_next_unit(ServerMatchState& match);
    void _advance_to_next_unit(ServerMatchState& match);
    void _advance_phase(ServerMatchState& match);
    // True when the battle ended (the match is gone afterwards).
    bool _check_battle_end(ServerMatchState& match);

    // A refusal, written through the peer's line budget: what a request's refusal logs (a fixed `kind`
    // per request) with the reason and the validator's context.
    void _log_refusal(int sender_id, const std::string& kind, const std::string& category,
                      const std::string& message, const std::function<Dict()>& make_context);

    Sender _sender;
    // Lines a peer's requests cause (refusals, notices a peer may repeat, debug lines of every request).
    PeerLineLog _peer_lines;
    std::map<int64_t, std::shared_ptr<SceneTreeTimer>> _activation_timers;
    std::map<int64_t, std::shared_ptr<SceneTreeTimer>> _wait_timers;
    int64_t _next_own_match_id = 1'000'000'000;
};

} // namespace vordane
