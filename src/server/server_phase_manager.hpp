// The rules of the match runner's round: the initiative roll, the activation order of a phase, the
// per-turn resets and the heat phase of every mech. Static, on the match record.
#pragma once

#include "engine/core/value.hpp"
#include "server/server_match_state.hpp"

#include <string>
#include <vector>

namespace vordane {

class ServerPhaseManager {
  public:
    ServerPhaseManager() = delete;

    // Rolls 2d6 per mech that is not destroyed, "player" side first, each in record order, from the
    // match's seeded dice (one step), and returns the `InitiativeResultPayload`: "turn",
    // "player_mech_rolls", "enemy_mech_rolls", "mech_rolls" (by mech id as text), "player_total",
    // "enemy_total" and "winner" ("player" on a tie). Writes each rolling mech's "initiative_roll".
    // The dice seed stays on the server: nothing in the payload reveals it.
    static Dict execute_initiative_roll(ServerMatchState& match);
    // The ids of the mechs that are not destroyed: for "movement" by initiative ascending (lowest moves
    // first), for any other phase type descending; equal rolls keep the record order.
    static std::vector<int64_t> build_activation_order(const ServerMatchState& match,
                                                       const std::string& phase_type);
    static void reset_movement_for_all_mechs(ServerMatchState& match);
    static void reset_firing_for_all_mechs(ServerMatchState& match);
    static void reset_ready_flags(ServerMatchState& match);
    // The heat of every mech that is not destroyed, in record order, one dice step each; each result
    // carries its "mech_id".
    static Array process_all_mechs_heat(ServerMatchState& match);
    // "movement" -> "weapon_attack" -> "physical_attack" -> "heat" -> "initiative"; anything else
    // "initiative".
    static std::string get_next_phase(const std::string& phase);
};

} // namespace vordane
