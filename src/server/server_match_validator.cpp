// Match membership, zones, the end check and geometry.
#include "server/server_match_validator.hpp"

#include "foundation/log.hpp"
#include "foundation/peer_line_log.hpp"
#include "rules/deployment_zone.hpp"
#include "rules/facing_system.hpp"

namespace vordane {

// Answers questions about a match without changing it: who takes part, which hexes a side may use,
// whether the battle is over, and what facings and movement allowances apply. Nothing is kept
// between calls, and the results come from the arguments and the rules' helpers. The one side
// effect here is the warning for an unknown match id.
bool ServerMatchValidator::validate_match_participant(
    const std::map<int64_t, ServerMatchState>& active_battles, int64_t match_id, int peer_id,
    PeerLineLog* lines) {
    auto it = active_battles.find(match_id);
    if (it == active_battles.end()) {
        // Captures by reference, so the callable is valid only until this function returns.
        auto context = [&] {
            Array live;
            for (const auto& [id, match] : active_battles)
                live.emplace_back(id);
            return Dict{{"match_id", match_id}, {"active_battles", live}};
        };
        if (lines)
            lines->write(Log::Level::WARNING, peer_id, "match not found", "Match", "Match not found",
                         context);
        else
            log_warning("Match", "Match not found", context);
        return false;
    }
    return it->second.is_player(peer_id);
}

bool ServerMatchValidator::is_valid_deployment_hex(HexCoord hex, const std::string& team) {
    return DeploymentZone::in_side_rows(hex, team);
}

// Any team text other than "player" counts as the enemy side. A match without mech records leaves
// both flags false and therefore comes out as a draw.
ServerBattleEndCheck ServerMatchValidator::check_battle_end(const ServerMatchState& match) {
    bool player_alive = false;
    bool enemy_alive = false;
    for (const auto& [id, mech] : match.mechs) {
        if (mech.get_bool("is_destroyed", false)) continue;
        if (mech.get_string("team") == "player")
            player_alive = true;
        else
            enemy_alive = true;
    }
    ServerBattleEndCheck check;
    if (player_alive && enemy_alive) return check;
    check.ended = true;
    if (player_alive) {
        check.winner = "player";
        check.reason = "All enemy mechs destroyed";
    } else if (enemy_alive) {
        check.winner = "enemy";
        check.reason = "All player mechs destroyed";
    } else {
        check.winner = DRAW;
        check.reason = DRAW_REASON;
    }
    return check;
}

int ServerMatchValidator::get_facing_to_hex(HexCoord from, HexCoord to) {
    // A hex has no direction to itself, so this case gets a fixed facing before the rules are
    // asked.
    if (from == to) return FacingSystem::SOUTH;
    return FacingSystem::get_facing_to_hex(from, to);
}

int ServerMatchValidator::get_max_movement(const Dict& mech, int64_t movement_type) {
    switch (movement_type) {
    case 2:
        return static_cast<int>(mech.get_int("run_mp", 6));
    case 3:
        return static_cast<int>(mech.get_int("jump_mp", 0));
    default:
        return static_cast<int>(mech.get_int("walk_mp", 4));
    }
}

// The result lies between 0 and 3. From 5 to 1, d is (1 - 5 + 6) % 6 = 2 and the other way is 4,
// so 2 turns; from 0 to 4, d is 4 and the other way 2, so again 2. Equal facings give 0 against 6.
int ServerMatchValidator::calculate_rotations(int64_t from_facing, int64_t to_facing) {
    // Both facings are 0 to 5 by the time a turn is costed; the remainder keeps the left operand's sign.
    const int64_t d = (to_facing - from_facing + 6) % 6;
    const int64_t other = 6 - d;
    return static_cast<int>(d < other ? d : other);
}

} // namespace vordane
