// The battle scene's entry points that the computer opponent acts through, so its moves and attacks take
// the same road as the player's. `BattleScene` implements it; tests use fakes.
#pragma once

#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

class Mech;
class TurnManager;

class BattleAIHost {
  public:
    virtual ~BattleAIHost() = default;
    // Moves the unit along the board's path within its movement points; for a computer unit the scene
    // completes the activation 0.3 s after the move, and also when no path exists.
    virtual void _move_unit_to_hex(Mech* unit, HexCoord hex) = 0;
    // Resolves the attack with every listed weapon that can fire, in the list's order, and completes the
    // activation afterwards. The indices are the receiver's own copy.
    virtual void execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> weapon_indices,
                                       int range_hexes) = 0;
    // Resolves one physical attack ("punch_right", "kick", "punch_both") and completes the activation.
    virtual void execute_physical_attack(Mech* attacker, Mech* target, const std::string& attack_type) = 0;
    // The battle's sequencer, which ends an activation in which the opponent does nothing.
    virtual TurnManager* get_turn_manager() = 0;
};

} // namespace vordane
