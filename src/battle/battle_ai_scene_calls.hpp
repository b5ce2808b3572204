// The battle scene's entry points that the computer opponent acts through, so its moves and attacks
// take the same road as the player's. The scene fills in the slots it offers; an empty slot is an
// operation the scene lacks.
#pragma once

#include "rules/hex_coord.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vordane {

class Mech;
class TurnManager;

struct BattleAISceneCalls {
    // Moves the unit along the board's path within its movement points; for a computer unit the scene
    // completes the activation 0.3 s after the move.
    std::function<void(Mech* unit, HexCoord hex)> move_unit_to_hex;
    // Resolves the attack with every listed weapon, in the list's order, and completes the activation
    // afterwards. The indices are the receiver's own copy: it reads them after the call has returned.
    std::function<void(Mech* attacker, Mech* target, std::vector<int> weapon_indices, int range_hexes)>
        execute_weapon_attack;
    // Resolves one physical attack ("punch_right", "kick", "punch_both") and completes the activation
    // afterwards.
    std::function<void(Mech* attacker, Mech* target, const std::string& attack_type)> execute_physical_attack;
    // The battle's sequencer, whose complete_unit_activation() ends an activation in which the opponent
    // does nothing.
    std::function<TurnManager*()> get_turn_manager;
};

} // namespace vordane
