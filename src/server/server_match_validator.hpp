// Pure helpers of the match runner: who plays in a match, the deployment zones, the end check and the
// hex geometry the handlers use.
#pragma once

#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"
#include "server/server_match_state.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace vordane {

class PeerLineLog;

// The result of the end check. "winner" is "player" or "enemy" while one side still has a mech, and
// "draw" when neither has (the last mechs of both sides fell in one heat phase).
struct ServerBattleEndCheck {
    bool ended = false;
    std::string winner;
    std::string reason;
};

class ServerMatchValidator {
  public:
    ServerMatchValidator() = delete;

    static constexpr const char* DRAW = "draw";
    static constexpr const char* DRAW_REASON = "All mechs destroyed";

    // False (with a warning) when no such match is live; otherwise whether the peer plays in it. The
    // warning goes through `lines` when given (the peer's calls cause it), else straight to the log.
    static bool validate_match_participant(const std::map<int64_t, ServerMatchState>& active_battles,
                                           int64_t match_id, int peer_id, PeerLineLog* lines = nullptr);
    static std::string get_team_for_peer(const ServerMatchState& match, int peer_id) {
        return match.team_for_peer(peer_id);
    }
    static int get_opponent_peer(const ServerMatchState& match, int peer_id) {
        return match.opponent_of(peer_id);
    }
    // The side's rows of the deployment zone the client offers ("player": rows 13 and up, "enemy": rows
    // below 5); the terrain is checked against the match's board.
    static bool is_valid_deployment_hex(HexCoord hex, const std::string& team);
    static ServerBattleEndCheck check_battle_end(const ServerMatchState& match);

    static int hex_distance(HexCoord a, HexCoord b) { return vordane::hex_distance(a, b); }
    // The facing of a step from one hex towards another, as the rules define it.
    static int get_facing_to_hex(HexCoord from, HexCoord to);
    // 1: "walk_mp", 2: "run_mp", 3: "jump_mp", anything else "walk_mp" (4, 6, 0 when absent).
    static int get_max_movement(const Dict& mech, int64_t movement_type);
    // Hexside turns the short way.
    static int calculate_rotations(int64_t from_facing, int64_t to_facing);
};

} // namespace vordane
