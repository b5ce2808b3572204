// Initiative, activation order, resets and the heat phase.
#include "server/server_phase_manager.hpp"

#include "foundation/log.hpp"
#include "server/server_combat_resolver.hpp"

#include <algorithm>

namespace vordane {

// Applies the round's rules to the match record: dice, activation order, resets and heat. The
// initiative roll stores each surviving mech's sum in its own record, and build_activation_order
// later sorts by that stored number, so the roll has to come before the turn's activation phases.
// Initiative spends one dice step on all mechs together, while heat spends one step per mech.
Dict ServerPhaseManager::execute_initiative_roll(ServerMatchState& match) {
    Random& dice = match.dice.seeded();
    Array player_rolls, enemy_rolls;
    Dict mech_rolls;
    int64_t player_total = 0, enemy_total = 0;
    // Both sides draw from the same generator in turn, so the order of the calls and of the
    // records decides which mech gets which dice. Destroyed mechs are skipped before drawing and
    // use up no numbers.
    auto roll_side = [&](bool player_side, Array& rolls, int64_t& total) {
        for (auto& [id, mech] : match.mechs) {
            if (mech.get_bool("is_destroyed", false)) continue;
            if ((mech.get_string("team") == "player") != player_side) continue;
            // The remainder plus one gives a die face: a draw of 17 leaves 5 and counts as 6.
            // Separate statements fix which draw becomes die1.
            const int die1 = static_cast<int>(dice.randi() % 6) + 1;
            const int die2 = static_cast<int>(dice.randi() % 6) + 1;
            rolls.push_back(Array{die1, die2});
            mech_rolls.set(std::to_string(id), Array{die1, die2});
            total += die1 + die2;
            mech.set("initiative_roll", die1 + die2);
            log_debug("Combat", player_side ? "Player mech initiative roll" : "Enemy mech initiative roll",
                      {{"name", mech.get_string("name", "Unknown")},
                       {"die1", die1},
                       {"die2", die2},
                       {"total", die1 + die2}});
        }
    };
    roll_side(true, player_rolls, player_total);
    roll_side(false, enemy_rolls, enemy_total);
    // Advances once, after both sides have rolled; without it the next resolution would start from
    // the same seed.
    match.dice.advance();
    const std::string winner = player_total >= enemy_total ? "player" : "enemy";
    log_info("Combat", "Initiative result",
             {{"player_total", player_total}, {"enemy_total", enemy_total}, {"winner", winner}});
    return Dict{{"turn", match.current_turn},
                {"player_mech_rolls", player_rolls},
                {"enemy_mech_rolls", enemy_rolls},
                {"mech_rolls", mech_rolls},
                {"player_total", player_total},
                {"enemy_total", enemy_total},
                {"winner", winner}};
}

std::vector<int64_t> ServerPhaseManager::build_activation_order(const ServerMatchState& match,
                                                                const std::string& phase_type) {
    // A mech with no stored roll counts as 0, so it comes first in movement and last in the other
    // phases.
    std::vector<std::pair<int64_t, int64_t>> units; // id, roll
    for (const auto& [id, mech] : match.mechs) {
        if (!mech.get_bool("is_destroyed", false)) units.emplace_back(id, mech.get_int("initiative_roll", 0));
    }
    const bool ascending = phase_type == "movement";
    // Rolls 7, 4, 7 for ids 1, 2, 3 give the order 2, 1, 3 in movement and 1, 3, 2 otherwise. The
    // comparisons must stay strict: with <= or >= equal rolls would each sort before the other,
    // which the standard sort does not allow.
    std::stable_sort(units.begin(), units.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.second < b.second : a.second > b.second;
    });
    std::vector<int64_t> order;
    Array described;
    for (const auto& [id, roll] : units) {
        order.push_back(id);
        const Dict* mech = match.find_mech(id);
        described.push_back((mech ? mech->get_string("name", "?") : "?") + "(" + std::to_string(roll) + ")");
    }
    log_debug("Combat", "Built activation order",
              {{"units_to_activate", static_cast<int64_t>(order.size())}, {"order", described}});
    return order;
}

void ServerPhaseManager::reset_movement_for_all_mechs(ServerMatchState& match) {
    for (auto& [id, mech] : match.mechs) {
        mech.set("moved_this_turn", false);
        mech.set("current_movement", mech.get_int("walk_mp", 4));
        mech.set("movement_type_used", 0);
        mech.set("hexes_moved", 0);
        mech.set("mp_spent_turning", 0);
    }
}

void ServerPhaseManager::reset_firing_for_all_mechs(ServerMatchState& match) {
    for (auto& [id, mech] : match.mechs)
        mech.set("fired_this_turn", false);
}

// Flags left over from the last turn would make a single notice count as two and start the roll or
// the battle early. The deployment flags are not touched.
void ServerPhaseManager::reset_ready_flags(ServerMatchState& match) {
    match.player1_roll_ready = match.player2_roll_ready = false;
    match.player1_start_ready = match.player2_start_ready = false;
}

Array ServerPhaseManager::process_all_mechs_heat(ServerMatchState& match) {
    Array results;
    for (auto& [id, mech] : match.mechs) {
        if (mech.get_bool("is_destroyed", false)) continue;
        // Reseeding for each mech keeps the number of draws one mech uses from shifting the dice
        // of the next.
        Dict result = ServerCombatResolver::process_mech_heat(mech, match.dice.seeded());
        match.dice.advance();
        result.set("mech_id", id);
        results.push_back(std::move(result));
    }
    return results;
}

std::string ServerPhaseManager::get_next_phase(const std::string& phase) {
    if (phase == "movement") return "weapon_attack";
    if (phase == "weapon_attack") return "physical_attack";
    if (phase == "physical_attack") return "heat";
    return "initiative";
}

} // namespace vordane
