// Rules of physical attacks between adjacent units (punch, kick, charge): damage by tonnage, the
// target number with its modifiers, the 2d6 roll and hit check, the punch and kick location tables, the
// fall after a missed kick, the charger's own damage and whether a unit can punch, kick or charge at all.
// Stateless; every roll draws from the generator passed in (the global one by default). Destruction,
// shutdown and adjacency are the callers' concern.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

#include <array>
#include <string>

namespace vordane {

class UnitView;

struct PhysicalToHitResult {
    int target_number = 0;
    // In order: "pilot_skill" (always), "kick" 2 or "charge" -2, "target_tmm", "heat", "target_prone" -2.
    Dict modifiers;

    Dict to_dict() const { return Dict{{"target_number", target_number}, {"modifiers", modifiers}}; }
};

// Whether a physical attack is allowed; `check` names it ("can_punch", "can_kick" or "can_charge").
struct PhysicalAttackCheck {
    std::string check;
    bool allowed = true;
    std::string reason;

    Dict to_dict() const { return Dict{{check, allowed}, {"reason", reason}}; }
};

class PhysicalAttackSystem {
  public:
    // Numbered apart from the shared PhysicalAttackType: one never stands for the other.
    enum AttackType : int { PUNCH = 0, KICK = 1, CHARGE = 2, DFA = 3, PUSH = 4 };

    // Indexed by 2d6 sum - 2.
    static const std::array<const char*, 11> PUNCH_LOCATION_TABLE;
    static const std::array<const char*, 11> KICK_LOCATION_TABLE;

    // Tonnage / 10 rounded up.
    static int calculate_punch_damage(int attacker_tonnage);
    // Tonnage / 5 rounded up.
    static int calculate_kick_damage(int attacker_tonnage);
    // (Tonnage / 10 rounded up) x hexes moved.
    static int calculate_charge_damage(int attacker_tonnage, int hexes_moved);

    // The fourth argument is accepted for the callers' sake and not read.
    static PhysicalToHitResult calculate_to_hit(const UnitView& attacker, const UnitView& target,
                                                int attack_type, const Dict& options = {});
    // Two draws, first die first.
    static int roll_to_hit(Random& dice = Random::global());
    // 2 always misses, 12 always hits, otherwise roll >= target number.
    static bool check_hit(int roll, int target_number);
    static std::string roll_punch_location(Random& dice = Random::global());
    static std::string roll_kick_location(Random& dice = Random::global());
    // A missed kick: the attacker falls when its piloting roll at +1 fails; a unit that rolls no piloting
    // checks never falls (and nothing is drawn).
    static bool check_fall_after_kick(UnitView& attacker, Random& dice = Random::global());
    // Damage dealt / 10 rounded up; the caller applies it to the charger's "center_torso".
    static int apply_charge_self_damage(const UnitView& attacker, int damage_to_target);

    // `arm` "left" is the left arm; any other text the right arm.
    static PhysicalAttackCheck can_punch(const UnitView& attacker, const std::string& arm);
    static PhysicalAttackCheck can_kick(const UnitView& attacker);
    static PhysicalAttackCheck can_charge(const UnitView& attacker);
};

} // namespace vordane
