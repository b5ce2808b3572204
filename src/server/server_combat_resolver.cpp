// Seeded weapon, physical and heat resolution on the server's mech records.
#include "server/server_combat_resolver.hpp"

#include "rules/component_database.hpp"
#include "rules/heat_system.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_attack_system.hpp"
#include "rules/weapon_ranges.hpp"

namespace vordane {

namespace {

// The critical hits of every location the damage reached structure in, merged along the chain.
CriticalHitResult criticals_along_chain(Dict& target, const std::string& location, const DamageResult& damage,
                                        Random& dice) {
    // Follows the damage from the location hit along transfer_result, rolling for each node
    // flagged critical_hit with that node's own location and structure damage. Damage passing from
    // left_arm to left_torso rolls for the arm first and the torso second. Keep this order,
    // because the rolls share one generator and swapping them would change the result for a given
    // seed.
    CriticalHitResult merged;
    const DamageResult* node = &damage;
    std::string at = location;
    while (node != nullptr) {
        if (node->critical_hit) {
            CriticalHitResult part =
                WeaponAttackSystem::roll_critical_hits(target, at, node->structure_damage, dice);
            for (CriticalHit& c : part.criticals)
                merged.criticals.push_back(std::move(c));
            merged.message += part.message;
            // Once one location reports the mech destroyed, later parts of the chain cannot clear
            // the flag.
            merged.mech_destroyed = merged.mech_destroyed || part.mech_destroyed;
        }
        // Both the name and the nested result are needed to go on: without the name there is no
        // location to roll for, and without the result there is no node to read.
        if (node->transferred_to.empty() || !node->transfer_result) break;
        at = node->transferred_to;
        node = node->transfer_result.get();
    }
    return merged;
}

// Hexes the target moved this turn: 10+ +4, 7-9 +3, 5-6 +2, 3-4 +1.
int target_movement_term(const Dict& target) {
    return WeaponAttackSystem::get_target_movement_modifier(
        static_cast<int>(target.get_int("hexes_moved", 0)));
}

// The damage goes into the target record before criticals are rolled, so roll_critical_hits sees
// the record as the hit left it. The "criticals" key is set only when that roll was made, so
// readers must accept its absence.
void apply_hit(Dict& result, Dict& target, const std::string& location, int damage, Random& dice) {
    const DamageResult damage_result = WeaponAttackSystem::apply_damage(target, location, damage);
    result.set("location", location);
    result.set("damage", damage);
    result.set("damage_result", damage_result.to_dict());
    if (damage_result.critical_hit)
        result.set("criticals", criticals_along_chain(target, location, damage_result, dice).to_dict());
}

} // namespace

const std::array<const char*, 6> ServerCombatResolver::PUNCH_LOCATIONS = {
    "left_arm", "left_torso", "center_torso", "right_torso", "right_arm", "head"};

Dict ServerCombatResolver::execute_weapon_attack(Dict& attacker, Dict& target, const Dict& weapon,
                                                 int range_hexes, Random& dice) {
    const int gunnery = static_cast<int>(attacker.get_int("gunnery_skill", 4));
    const int attacker_movement = DictUnitView(attacker).get_attacker_movement_modifier();
    const int target_movement = target_movement_term(target);
    const int range = WeaponAttackSystem::get_range_modifier(range_hexes, weapon_ranges(weapon));
    // Returns before any die is drawn, so an attack out of range leaves the generator where it
    // was. This short result has no "weapon_name", "dice" or "modifiers".
    if (range >= WeaponAttackSystem::IMPOSSIBLE_TARGET_NUMBER)
        return Dict{{"hit", false}, {"reason", "out_of_range"}, {"roll", 0}, {"target_number", 0}};

    // With gunnery 4, an attacker movement of 1, a target that moved 5 hexes (+2) and a range
    // modifier of 2, the target number is 9: a roll of 9 hits and 8 misses.
    const int target_number = gunnery + attacker_movement + target_movement + range;
    const int die1 = roll_d6(dice);
    const int die2 = roll_d6(dice);
    const int roll = die1 + die2;
    // 2 always misses and 12 always hits.
    const bool hit = roll != 2 && (roll == 12 || roll >= target_number);
    Dict result{{"weapon_name", weapon.get_string("name", "Unknown")},
                {"roll", roll},
                {"dice", Array{die1, die2}},
                {"target_number", target_number},
                {"modifiers", Dict{{"gunnery", gunnery},
                                   {"attacker_movement", attacker_movement},
                                   {"target_movement", target_movement},
                                   {"range", range}}},
                {"hit", hit}};
    if (roll == 2) result.set("critical_miss", true);
    if (!hit) return result;
    // Drawn only on a hit, so a miss uses two dice and no more. Drawing it earlier would shift
    // every later draw of the step.
    const int location_roll = roll_2d6(dice);
    result.set("location_roll", location_roll);
    // Two dice give 2 to 12, so subtracting 2 gives an index from 0 to 10; a roll of 7 reads entry
    // 5.
    apply_hit(result, target, WeaponAttackSystem::HIT_LOCATION_TABLE[static_cast<size_t>(location_roll - 2)],
              static_cast<int>(weapon.get_int("damage", 0)), dice);
    return result;
}

Dict ServerCombatResolver::execute_physical_attack(Dict& attacker, Dict& target,
                                                   const std::string& attack_type, Random& dice) {
    // Only the target's movement is added to the piloting skill; the attacker's own movement does
    // not count here. A piloting skill of 5 against a target that moved 7 hexes (+3) needs 8. The
    // roll is compared directly, without the special cases for 2 and 12 that weapons have.
    const int target_number =
        static_cast<int>(attacker.get_int("piloting_skill", 5)) + target_movement_term(target);
    const int die1 = roll_d6(dice);
    const int die2 = roll_d6(dice);
    const bool hit = die1 + die2 >= target_number;
    Dict result{{"attack_type", attack_type},
                {"roll", die1 + die2},
                {"dice", Array{die1, die2}},
                {"target_number", target_number},
                {"hit", hit}};
    if (!hit) return result;
    const int tonnage = static_cast<int>(attacker.get_int("tonnage", 50));
    if (attack_type == "punch_left" || attack_type == "punch_right") {
        // The die gives 1 to 6 and the index 0 to 5. Damage is a whole-number division, so an
        // attacker of 55 tons punches for 5.
        apply_hit(result, target, PUNCH_LOCATIONS[static_cast<size_t>(roll_d6(dice) - 1)], tonnage / 10,
                  dice);
    } else if (attack_type == "kick") {
        // A single draw picks the leg by its parity. The same 55 tons kick for 11.
        apply_hit(result, target, dice.randi() % 2 == 0 ? "left_leg" : "right_leg", tonnage / 5, dice);
    } else {
        // Charges and death from above hit, but have no damage rule on the server.
        result.set("damage", 0);
        // No location die is drawn on this branch and no "damage_result" is set, so "damage" and
        // "location" are what a reader can rely on.
        result.set("location", "");
    }
    return result;
}

Dict ServerCombatResolver::process_mech_heat(Dict& mech, Random& dice) {
    // The view works on the same record as `mech`, so what the heat rules change through `unit` is
    // visible in the later reads from `mech`.
    DictUnitView unit(mech);
    const int heat = static_cast<int>(mech.get_int("heat", 0));
    // Read before the shutdown check can set the flag, so that apply_heat_dissipation is told
    // whether the mech entered the phase shut down, not whether it went down just now.
    const bool was_shutdown = mech.get_bool("is_shutdown", false);
    const ShutdownCheck shutdown = HeatSystem::check_shutdown(heat, dice);
    if (shutdown.must_shutdown) unit.set_is_shutdown(true);
    const HeatDissipationResult dissipation = HeatSystem::apply_heat_dissipation(unit, was_shutdown);
    Dict result{{"initial_heat", heat},
                {"dissipated", dissipation.heat_removed},
                {"final_heat", dissipation.current_heat}};
    if (dissipation.restarted) result.set("restarted", true);
    // Read back after dissipation, so it reports the state after both the shutdown check and a
    // possible restart.
    result.set("shutdown", mech.get_bool("is_shutdown", false));
    // Uses the heat from the start of the phase, not the reduced value: a mech that cools from 20
    // to 12 is still checked at 20.
    const AmmoExplosionCheck ammo = HeatSystem::check_ammo_explosion(heat, dice);
    result.set("ammo_explosion", ammo.explodes);
    bool destroyed = false;
    if (ammo.explodes) {
        std::string location = "center_torso";
        // The first location in this order that holds an explosive, undestroyed weapon wins, so
        // right_torso is chosen over center_torso when both have one. If none of the three does,
        // center_torso stays.
        for (const char* candidate : {"left_torso", "right_torso", "center_torso"}) {
            bool found = false;
            for (const Value& w : mech.get("weapons").array_or_empty()) {
                if (w.get_bool("explosive", false) && !w.get_bool("destroyed", false) &&
                    w.get_string("location") == candidate)
                    found = true;
            }
            if (found) {
                location = candidate;
                break;
            }
        }
        const bool has_case = ComponentDatabase::has_case_in_location(mech, location);
        result.set("ammo_explosion_location", location);
        result.set("ammo_explosion_case", has_case);
        // With CASE the blast does 10 points in the location found. Without it, 20 points go to
        // the center torso, even when "ammo_explosion_location" names a side torso.
        if (has_case) {
            WeaponAttackSystem::apply_damage(mech, location, 10);
        } else {
            const DamageResult damage = WeaponAttackSystem::apply_damage(mech, "center_torso", 20);
            if (damage.mech_destroyed) {
                destroyed = true;
                mech.set("death_reason", "Ammo explosion");
            }
        }
    }
    result.set("mech_destroyed", destroyed);
    return result;
}

} // namespace vordane
