// The game server's resolution of one weapon's attack, one physical attack and one mech's heat phase,
// on the match's own mech records. Each operation draws its dice, the rules' draws included, from the
// generator it is given and from no other (the match runner hands it the match's own generator, seeded
// with the step seed), in a fixed order, so the same records and the same seed give the same result
// and interleaved matches never share a sequence. Damage, critical hits and the heat checks are the rules'
// own (WeaponAttackSystem, HeatSystem, ComponentDatabase), applied to the record through DictUnitView.
//
// Draws per resolution, in order: a weapon out of range none; in range 2 to hit, on a hit 2 for the
// location and then the critical-hit draws of each location of the damage chain; a punch or kick 2 to
// hit, on a hit 1 for the location, then critical-hit draws; heat 0 or 2 for the shutdown check, then
// 0 or 2 for the ammunition check.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

#include <array>
#include <string>

namespace vordane {

class ServerCombatResolver {
  public:
    ServerCombatResolver() = delete;

    // One die (1 to 6) of the punch location: left arm, left torso, center torso, right torso, right arm,
    // head.
    static const std::array<const char*, 6> PUNCH_LOCATIONS;

    // `WeaponAttackResult`; the target record takes the damage.
    static Dict execute_weapon_attack(Dict& attacker, Dict& target, const Dict& weapon, int range_hexes,
                                      Random& dice);
    // `PhysicalAttackResult`; "punch_left", "punch_right", "kick", "charge" or "dfa".
    static Dict execute_physical_attack(Dict& attacker, Dict& target, const std::string& attack_type,
                                        Random& dice);
    // `HeatPhaseResult` without "mech_id"; the mech's heat, shutdown flag and, after an ammunition
    // explosion, its damage change.
    static Dict process_mech_heat(Dict& mech, Random& dice);
};

} // namespace vordane
