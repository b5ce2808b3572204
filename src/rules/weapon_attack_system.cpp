// Weapon to-hit numbers, hit locations and cluster hits.
#include "rules/weapon_attack_system.hpp"

#include "engine/core/random.hpp"
#include "rules/component_database.hpp"
#include "rules/facing_system.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_ranges.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vordane {

namespace {

// Hexes moved by the target this activation, with a jump worth one more.
int target_movement_modifier(const UnitView& target) {
    // The second counter is used only when the first is absent; a recorded 0 hexes is kept as 0.
    int moved = target.get_hexes_moved_this_turn().value_or(target.get_movement_this_turn().value_or(0));
    int modifier = WeaponAttackSystem::get_target_movement_modifier(moved);
    // Added on top of the hex term: a jump over 5 hexes gives 2 + 1 = 3, and a jump with fewer
    // than 3 hexes still gives 1.
    if (target.get_last_movement_type().value_or(0) == 3) modifier += 1;
    return modifier;
}

// Number and label are chosen together, so the sum and the breakdown text cannot name different
// bands.
struct RangeBand {
    int modifier;
    const char* label;
};

// Upper bounds are inclusive and tested from short to long. With bands 3, 6 and 9, a range of 3 is
// short, 4 is medium and 10 is out of range.
RangeBand range_band(int range_hexes, const WeaponRanges& ranges) {
    if (range_hexes <= ranges.short_range) return {0, "Short"};
    if (range_hexes <= ranges.medium_range) return {2, "Medium"};
    if (range_hexes <= ranges.long_range) return {4, "Long"};
    return {WeaponAttackSystem::IMPOSSIBLE_TARGET_NUMBER, "Out of Range"};
}

// The kind of movement is inferred from the size of the modifier alone, so changing those values
// means changing these labels too.
const char* attacker_movement_label(int modifier) {
    switch (modifier) {
    case 1:
        return "Walked";
    case 2:
        return "Ran";
    case 3:
        return "Jumped";
    default:
        return "Moved";
    }
}

} // namespace

// The los_message key exists only when there is a message; readers must allow for its absence.
Dict ToHitResult::to_dict() const {
    Dict d{{"target_number", target_number},
           {"modifiers", modifiers},
           {"breakdown", breakdown},
           {"can_shoot", can_shoot}};
    if (!los_message.empty()) d.set("los_message", los_message);
    return d;
}

// A roll of 7 reads index 5, the center torso, which makes it the likeliest single result.
const std::array<const char*, 11> WeaponAttackSystem::HIT_LOCATION_TABLE = {
    "center_torso", "right_arm", "right_arm", "right_leg", "right_torso", "center_torso",
    "left_torso",   "left_leg",  "left_arm",  "left_arm",  "head"};

// Same layout as the full table, except that the two leg results (5 and 9) become the torso on the
// same side.
const std::array<const char*, 11> WeaponAttackSystem::UPPER_HIT_LOCATION_TABLE = {
    "center_torso", "right_arm",  "right_arm", "right_torso", "right_torso", "center_torso",
    "left_torso",   "left_torso", "left_arm",  "left_arm",    "head"};

// Hits in a row never fall as the roll rises and never exceed the salvo size. A roll of 7 for 20
// missiles reads index 5 and gives 16.
const std::array<WeaponAttackSystem::ClusterRow, 7> WeaponAttackSystem::CLUSTER_TABLE = {{
    {2, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
    {4, {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
    {5, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}},
    {6, {2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6}},
    {10, {3, 3, 4, 6, 6, 7, 8, 9, 10, 10, 10}},
    {15, {5, 6, 7, 9, 10, 11, 12, 13, 15, 15, 15}},
    {20, {6, 8, 10, 12, 14, 16, 18, 18, 20, 20, 20}},
}};

// Tested from the highest threshold down, so the first match is the right one; reversing the order
// would give 10 hexes only +1.
int WeaponAttackSystem::get_target_movement_modifier(int hexes_moved) {
    if (hexes_moved >= 10) return 4;
    if (hexes_moved >= 7) return 3;
    if (hexes_moved >= 5) return 2;
    if (hexes_moved >= 3) return 1;
    return 0;
}

int WeaponAttackSystem::get_range_modifier(int range_hexes, const WeaponRanges& ranges) {
    return range_band(range_hexes, ranges).modifier;
}

// Each term is kept in three places: the modifiers dictionary, a breakdown line and the final sum.
// A new term needs all three to stay consistent. Gunnery 4, a walking attacker (+1), a target that
// moved 5 hexes (+2) and medium range (+2) make 9.
ToHitResult WeaponAttackSystem::calculate_to_hit(const UnitView& attacker, const UnitView& target,
                                                 const Dict& weapon, int range_hexes, int terrain_modifier,
                                                 const BoardView* hex_grid) {
    ToHitResult result;
    std::vector<std::string> lines;
    const auto attacker_hex = attacker.get_hex_position();
    const auto target_hex = target.get_hex_position();

    int cover = 0;
    int height = 0;
    // Without a board or either position, cover and height stay 0 and line of sight is not tested
    // at all.
    if (hex_grid != nullptr && attacker_hex && target_hex) {
        // The reason in words only for a blocked line.
        const LineOfSight::Verdict los =
            LineOfSight::calculate_verdict(*hex_grid, *attacker_hex, *target_hex);
        if (los.result == LineOfSight::Result::BLOCKED) {
            const std::string message =
                LineOfSight::calculate_los(*hex_grid, *attacker_hex, *target_hex).message;
            // A blocked line ends the calculation, so the result carries no gunnery, range or
            // other terms, only the block and its message.
            result.target_number = IMPOSSIBLE_TARGET_NUMBER;
            result.modifiers.set("los_blocked", true);
            result.breakdown = "LINE OF SIGHT BLOCKED\n" + message;
            result.can_shoot = false;
            result.los_message = message;
            return result;
        }
        if (los.to_hit_modifier > 0) {
            cover = los.to_hit_modifier;
            result.modifiers.set("los_cover", cover);
            lines.push_back("Cover/Woods: +" + std::to_string(cover));
        }
        // Can have either sign, so it is tested against 0 and not for being positive; a negative
        // value makes the shot easier.
        height = LineOfSight::calculate_height_modifier(*hex_grid, *attacker_hex, *target_hex);
        if (height != 0) {
            result.modifiers.set("height", height);
            lines.push_back(height < 0 ? "Height Advantage: " + std::to_string(height)
                                       : "Height Disadvantage: +" + std::to_string(height));
        }
        // The hull-down +1 is already part of the cover value.
        if (!los.can_hit_all_locations) {
            result.modifiers.set("hull_down", true);
            lines.push_back("(Target hull-down: upper locations only)");
        }
    }

    // A unit without a recorded skill shoots at 4. This term is listed even when it is 0.
    const int gunnery = attacker.get_pilot_skill().value_or(4);
    result.modifiers.set("gunnery_skill", gunnery);
    lines.push_back("Gunnery Skill: +" + std::to_string(gunnery));

    const int moved = attacker.get_attacker_movement_modifier();
    if (moved > 0) {
        result.modifiers.set("attacker_moved", moved);
        lines.push_back(std::string("Attacker ") + attacker_movement_label(moved) + ": +" +
                        std::to_string(moved));
    }

    const int tmm = target_movement_modifier(target);
    if (tmm > 0) {
        result.modifiers.set("target_tmm", tmm);
        lines.push_back("Target Movement: +" + std::to_string(tmm));
    }

    const WeaponRanges ranges = weapon_ranges(weapon);
    const RangeBand band = range_band(range_hexes, ranges);
    // The sentinel modifier doubles as the out-of-range mark, so no real range term may have that
    // value.
    const bool out_of_range = band.modifier == IMPOSSIBLE_TARGET_NUMBER;
    if (out_of_range) {
        result.modifiers.set("range", band.modifier);
        lines.push_back(std::string(band.label) + ": CANNOT FIRE");
    } else if (band.modifier > 0) {
        result.modifiers.set("range", band.modifier);
        lines.push_back(std::string(band.label) + " Range: +" + std::to_string(band.modifier));
    }

    if (terrain_modifier > 0) {
        result.modifiers.set("terrain", terrain_modifier);
        lines.push_back("Terrain/Cover: +" + std::to_string(terrain_modifier));
    }

    // Whole steps of five: heat 4 adds nothing, heat 14 adds 2 and heat 15 adds 3.
    int heat_term = 0;
    if (auto heat = attacker.get_heat(); heat.has_value() && *heat >= 5) {
        heat_term = *heat / 5;
        result.modifiers.set("heat", heat_term);
        lines.push_back("Heat Penalty: +" + std::to_string(heat_term));
    }

    int rear = 0;
    // The arc depends on the target's facing and both positions; if one is missing, the shot gets
    // no rear bonus.
    if (auto facing = target.get_facing(); facing.has_value() && attacker_hex && target_hex) {
        if (FacingSystem::get_arc(*facing, *attacker_hex, *target_hex) == "rear") {
            rear = REAR_ARC_MODIFIER;
            result.modifiers.set("rear_arc", rear);
            lines.push_back("Rear Arc: " + std::to_string(rear));
        }
    }

    int ecm = 0;
    int bap = 0;
    const bool attacker_has_bap = ComponentDatabase::has_beagle_probe(attacker.entry_lists());
    // The number check keeps a type stored as something other than a number from being treated as
    // a missile.
    const bool is_missile = weapon.get("type", Value(-1)).is_number() &&
                            weapon.get_int("type", -1) == ComponentDatabase::ComponentType::WEAPON_MISSILE;
    // An attacker's probe cancels the penalty entirely, so the ECM and probe terms never occur
    // together. The 6-hex limit is inclusive and measured between the two positions, not taken
    // from range_hexes.
    if (is_missile && attacker_hex && target_hex && !attacker_has_bap &&
        ComponentDatabase::has_ecm_suite(target.entry_lists()) &&
        ComponentDatabase::hex_distance(*attacker_hex, *target_hex) <= 6) {
        ecm = 1;
        result.modifiers.set("ecm", ecm);
        lines.push_back("ECM Interference: +" + std::to_string(ecm));
    }
    // Applies to every weapon type, up to and including the weapon's own short range.
    if (attacker_has_bap && range_hexes <= ranges.short_range) {
        bap = -1;
        result.modifiers.set("bap", bap);
        lines.push_back("BAP Targeting: " + std::to_string(bap));
    }

    // Summed in 64 bits and saturated: a unit's recorded skill or heat may be anything.
    const int64_t sum = static_cast<int64_t>(gunnery) + moved + tmm + band.modifier + terrain_modifier +
                        heat_term + rear + ecm + bap + cover + height;
    // Beyond long range the 999 is already part of the sum, so the other terms can push the number
    // above or below it.
    int number = static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (out_of_range) {
        // No bonus may bring a target beyond long range back into reach.
        number = std::max(number, IMPOSSIBLE_TARGET_NUMBER);
        // Set as well as the raised number, so that both check_hit overloads refuse the shot. A
        // sum of 999 with gunnery 0 and a rear bonus would be 998, which the line above lifts back
        // to 999.
        result.can_shoot = false;
    }
    result.target_number = number;

    std::string text;
    // Newlines go only between the terms; the one before the separator is added after the loop.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\n";
        text += lines[i];
    }
    text += "\n";
    for (int i = 0; i < 17; ++i)
        text += "\u2500";
    text += "\nTarget Number: " + std::to_string(number);
    text += "\nNeed " + std::to_string(number) + "+ on 2D6 to hit";
    result.breakdown = text;
    return result;
}

// Critical hits roll through here too, so a change in the number of draws would shift both kinds
// of roll.
int WeaponAttackSystem::roll_to_hit(Random& dice) {
    return roll_2d6(dice);
}

// The impossible number is tested first, or a 12 would hit a target that cannot be shot at.
// Against a target number of 13 only a 12 hits, and against 2 or less a 2 still misses.
bool WeaponAttackSystem::check_hit(int roll, int target_number) {
    if (target_number >= IMPOSSIBLE_TARGET_NUMBER) return false;
    if (roll == 2) return false;
    if (roll == 12) return true;
    return roll >= target_number;
}

// The flag is tested in addition to the number, so a result marked as unable to shoot misses
// whatever its number says.
bool WeaponAttackSystem::check_hit(int roll, const ToHitResult& to_hit) {
    return to_hit.can_shoot && check_hit(roll, to_hit.target_number);
}

// Two dice give 2 to 12, which become indexes 0 to 10 and cover the 11 entries exactly; the lookup
// itself does no range check.
std::string WeaponAttackSystem::roll_hit_location(Random& dice) {
    return HIT_LOCATION_TABLE[roll_2d6(dice) - 2];
}

std::string WeaponAttackSystem::roll_hit_location_upper_only(Random& dice) {
    return UPPER_HIT_LOCATION_TABLE[roll_2d6(dice) - 2];
}

// The salvo size must match a row exactly: 10 missiles with a roll of 7 give 7 hits, while 8
// missiles have no row and give 8. The roll is checked before it is used as an index.
int WeaponAttackSystem::get_cluster_hits(int missiles_fired, int roll) {
    for (const ClusterRow& row : CLUSTER_TABLE) {
        if (row.missiles != missiles_fired) continue;
        if (roll < 2 || roll > 12) return missiles_fired;
        return row.hits[roll - 2];
    }
    return missiles_fired;
}

// An exact multiple leaves no trailing group of 0: 10 gives [5, 5]. Zero or negative hits give an
// empty list.
std::vector<int> WeaponAttackSystem::group_missiles(int missile_hits) {
    std::vector<int> groups;
    int left = missile_hits;
    while (left >= 5) {
        groups.push_back(5);
        left -= 5;
    }
    if (left > 0) groups.push_back(left);
    return groups;
}

} // namespace vordane
