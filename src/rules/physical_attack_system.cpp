// Physical attack rules.
#include "rules/physical_attack_system.hpp"

#include "engine/core/random.hpp"
#include "rules/unit_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vordane {

namespace {

// A real division rounded up to the next whole number.
int divide_up(int value, int divisor) {
    // Both operands become double first, because an integer division would drop the fraction
    // before ceil could see it: 55 over 10 is 5.5 and gives 6, while 50 over 10 stays 5.
    return static_cast<int>(std::ceil(static_cast<double>(value) / static_cast<double>(divisor)));
}

// A location's structure is gone: the unit has the map, the map has the location, and its current is 0
// or less.
bool structure_gone(const UnitView& unit, const char* location) {
    // A location with no reported value yields false, so it counts as intact and the can_ checks
    // below do not refuse the attack over it.
    auto current = UnitView::points_current(unit.get_structure_map(), location);
    return current.has_value() && *current <= 0;
}

constexpr int RAN = 2;

} // namespace

// Indexed by the 2d6 sum minus 2, so the eleven entries cover 2 to 12 and their order sets the
// odds: center torso on 6, 7 or 8 (16 of 36 rolls), head on 2 or 12 (2 of 36).
const std::array<const char*, 11> PhysicalAttackSystem::PUNCH_LOCATION_TABLE = {
    "head",         "left_torso", "left_torso",  "left_arm",    "center_torso", "center_torso",
    "center_torso", "right_arm",  "right_torso", "right_torso", "head"};

// Same indexing: sums 2 to 6 give the left leg and 7 to 12 the right.
const std::array<const char*, 11> PhysicalAttackSystem::KICK_LOCATION_TABLE = {
    "left_leg",  "left_leg",  "left_leg",  "left_leg",  "left_leg", "right_leg",
    "right_leg", "right_leg", "right_leg", "right_leg", "right_leg"};

int PhysicalAttackSystem::calculate_punch_damage(int attacker_tonnage) {
    return divide_up(attacker_tonnage, 10);
}

int PhysicalAttackSystem::calculate_kick_damage(int attacker_tonnage) {
    return divide_up(attacker_tonnage, 5);
}

// Tonnage is rounded up before it is multiplied: 75 tons over 4 hexes gives 8 x 4 = 32, not 30.
int PhysicalAttackSystem::calculate_charge_damage(int attacker_tonnage, int hexes_moved) {
    // Saturated, so that no tonnage or distance can overflow the product.
    const int64_t damage = static_cast<int64_t>(divide_up(attacker_tonnage, 10)) * hexes_moved;
    return static_cast<int>(
        std::clamp<int64_t>(damage, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

PhysicalToHitResult PhysicalAttackSystem::calculate_to_hit(const UnitView& attacker, const UnitView& target,
                                                           int attack_type, const Dict& options) {
    (void)options;
    PhysicalToHitResult result;
    // The base is the pilot's gunnery skill, not its piloting skill.
    const int pilot_skill = attacker.get_pilot_skill().value_or(4);
    // Summed in 64 bits and saturated: a unit's recorded skill or heat may be anything.
    int64_t number = 4 + static_cast<int64_t>(pilot_skill);
    // The constant 4 has no entry of its own, so the listed modifiers add up to 4 less than an
    // unsaturated target number.
    result.modifiers.set("pilot_skill", pilot_skill);

    // Any other attack type, punches included, adds nothing and leaves no entry.
    if (attack_type == KICK) {
        number += 2;
        result.modifiers.set("kick", 2);
    } else if (attack_type == CHARGE) {
        number -= 2;
        result.modifiers.set("charge", -2);
    }

    // A shut-down target reports a negative modifier, which counts for nothing here.
    const int tmm = target.get_target_movement_modifier().value_or(0);
    if (tmm > 0) {
        number += tmm;
        result.modifiers.set("target_tmm", tmm);
    }

    // One point per full five of heat, with no upper cap: 14 gives 2 and 30 gives 6.
    if (auto heat = attacker.get_heat(); heat.has_value() && *heat >= 5) {
        const int heat_term = *heat / 5;
        number += heat_term;
        result.modifiers.set("heat", heat_term);
    }

    if (target.get_is_prone().value_or(false)) {
        number -= 2;
        result.modifiers.set("target_prone", -2);
    }

    // For example, a kick with skill 4, target movement 1 and heat 12 against a prone target: 8 +
    // 2 + 1 + 2 - 2 = 11. The result may lie outside 2 to 12; check_hit copes with that.
    result.target_number = static_cast<int>(
        std::clamp<int64_t>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return result;
}

int PhysicalAttackSystem::roll_to_hit(Random& dice) {
    return roll_2d6(dice);
}

bool PhysicalAttackSystem::check_hit(int roll, int target_number) {
    // The natural 2 and 12 are settled before the comparison, so a 2 misses even against target
    // number 1 and a 12 hits even against 15.
    if (roll == 2) return false;
    if (roll == 12) return true;
    return roll >= target_number;
}

std::string PhysicalAttackSystem::roll_punch_location(Random& dice) {
    // The array index is not bounds-checked, so this relies on the roll staying within 2 to 12.
    return PUNCH_LOCATION_TABLE[roll_2d6(dice) - 2];
}

std::string PhysicalAttackSystem::roll_kick_location(Random& dice) {
    return KICK_LOCATION_TABLE[roll_2d6(dice) - 2];
}

bool PhysicalAttackSystem::check_fall_after_kick(UnitView& attacker, Random& dice) {
    // A unit that offers no piloting roll never falls here, and check_piloting_skill_roll is not
    // called for it.
    if (!attacker.offers_piloting_roll()) return false;
    return !attacker.check_piloting_skill_roll(1, dice);
}

int PhysicalAttackSystem::apply_charge_self_damage(const UnitView& attacker, int damage_to_target) {
    (void)attacker;
    // Rounding up means any positive damage costs the attacker at least 1: 32 dealt returns 4.
    return divide_up(damage_to_target, 10);
}

PhysicalAttackCheck PhysicalAttackSystem::can_punch(const UnitView& attacker, const std::string& arm) {
    PhysicalAttackCheck check{"can_punch", true, ""};
    // Every value other than "left" selects the right arm.
    const char* location = arm == "left" ? "left_arm" : "right_arm";
    if (structure_gone(attacker, location)) {
        check.allowed = false;
        check.reason = "Arm destroyed";
    }
    return check;
}

PhysicalAttackCheck PhysicalAttackSystem::can_kick(const UnitView& attacker) {
    PhysicalAttackCheck check{"can_kick", true, ""};
    // One working leg is enough to kick.
    if (structure_gone(attacker, "left_leg") && structure_gone(attacker, "right_leg")) {
        check.allowed = false;
        check.reason = "Both legs destroyed";
    } else if (attacker.get_is_prone().value_or(false)) {
        // Reached only while a leg remains, so a prone unit with both legs gone reports the legs
        // as the reason.
        check.allowed = false;
        check.reason = "Cannot kick while prone";
    }
    return check;
}

PhysicalAttackCheck PhysicalAttackSystem::can_charge(const UnitView& attacker) {
    PhysicalAttackCheck check{"can_charge", true, ""};
    // An unreported movement type or distance does not block the charge; the distance is tested
    // only once the type has passed.
    if (auto type = attacker.get_movement_type_used(); type.has_value() && *type != RAN) {
        check.allowed = false;
        check.reason = "Must run to charge";
    } else if (auto moved = attacker.get_hexes_moved_this_turn(); moved.has_value() && *moved < 2) {
        check.allowed = false;
        check.reason = "Must move at least 2 hexes";
    }
    return check;
}

} // namespace vordane
