// Damage with transfer, and critical hits with their effects on components (destruction, ammunition
// explosions with or without CASE, engine and gyro hits).
#include "engine/core/random.hpp"
#include "rules/component_database.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_attack_system.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vordane {

namespace {

// An entry without the key counts as intact, so the flag only has to be written when
// _apply_critical_hit destroys something.
bool is_destroyed_entry(const Value& entry) {
    return entry.get_bool("destroyed", false);
}

// The fallback contains neither "Engine" nor "Gyro", so a nameless component can be destroyed but
// sets off no special effect.
std::string entry_name(const Value& entry) {
    return entry.get_string("name", "Unknown");
}

// A case-sensitive substring match: any weapon or equipment whose name contains "Engine" counts
// towards the three engine hits.
bool names_engine(const Value& entry) {
    return entry_name(entry).find("Engine") != std::string::npos;
}

// Locations next to an ammunition bin that take half of an unvented explosion.
std::vector<const char*> explosion_neighbours(const std::string& location) {
    if (location == "left_torso") return {"center_torso", "left_arm"};
    if (location == "right_torso") return {"center_torso", "right_arm"};
    if (location == "center_torso") return {"left_torso", "right_torso"};
    if (location == "left_arm") return {"left_torso"};
    if (location == "right_arm") return {"right_torso"};
    // Legs, the head and unknown names have no neighbours, so a bin there harms only the center
    // torso.
    return {};
}

// Clamping happens before the narrowing cast: 3000000000 becomes 2147483647 instead of wrapping to
// a negative number.
int saturate_int(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Recounted from the entries on each call, across the whole unit and not just the location hit.
// The caller must mark the new loss first, or its own hit is left out of the count.
int count_destroyed_engine_parts(const UnitView& unit) {
    int count = 0;
    for (const Array* list : {unit.get_weapons_list(), unit.get_equipment_list()}) {
        if (list == nullptr) continue;
        for (const Value& entry : *list) {
            if (entry.is_dict() && is_destroyed_entry(entry) && names_engine(entry)) ++count;
        }
    }
    return count;
}

} // namespace

Dict CriticalHit::to_dict() const {
    return Dict{{"location", location},
                {"roll", roll},
                {"description", description},
                {"component_hit", component_hit},
                {"effect", effect},
                {"ammo_explosion", ammo_explosion},
                {"mech_destroyed", mech_destroyed}};
}

Dict CriticalHitResult::to_dict() const {
    Array list;
    for (const CriticalHit& c : criticals)
        list.push_back(c.to_dict());
    return Dict{{"criticals", list}, {"message", message}, {"mech_destroyed", mech_destroyed}};
}

// The test order matters: a unit that offers its own take_damage uses it even if it is a record as
// well.
DamageResult WeaponAttackSystem::apply_damage(UnitView& target, const std::string& location, int damage) {
    if (target.offers_take_damage()) return target.take_damage(location, damage);
    if (target.is_record()) return damage_location(target, location, damage);
    return DamageResult::failure("Target cannot take damage");
}

// Enters the damage chain directly, without the dispatch of the other overload.
DamageResult WeaponAttackSystem::apply_damage(Dict& record, const std::string& location, int damage) {
    DictUnitView view(record);
    return damage_location(view, location, damage);
}

// Armor absorbs first, then structure, and the rest recurses inward with each step's result nested
// in transfer_result. With 30 damage on a left arm holding 10 armor and 8 structure, 10 and 8 are
// removed and 12 go on to the left torso. The recursion ends because transfers run only from limb
// to side torso to center torso, which has no successor.
DamageResult WeaponAttackSystem::damage_location(UnitView& unit, const std::string& location, int damage) {
    // Negative damage would otherwise add armor.
    damage = std::max(0, damage);
    // Read before anything changes, so that mech_destroyed reports only the hit that destroyed the
    // unit and not later hits on a wreck.
    const bool was_destroyed = unit.get_is_destroyed();
    DamageResult result;

    Dict* armor = unit.get_armor_map();
    // An unknown location changes nothing and returns the default result, without reaching the
    // destruction check at the end.
    if (armor == nullptr || !armor->has(location)) {
        unit.report_invalid_damage_location(location);
        return result;
    }

    const int armor_current = UnitView::points_current(armor, location).value_or(0);
    // The clamp needs its upper bound to be at least 0, which the earlier floor on damage
    // guarantees. A negative recorded value removes nothing.
    const int armor_removed = std::clamp(armor_current, 0, damage);
    UnitView::set_points_current(armor, location, armor_current - armor_removed);
    result.armor_damage = armor_removed;
    const int overflow = damage - armor_removed;

    Dict* structure = unit.get_structure_map();
    // Damage that armor absorbs exactly leaves no overflow, so structure stays untouched and no
    // critical is flagged.
    if (overflow > 0 && structure != nullptr && structure->has(location)) {
        const int structure_current = UnitView::points_current(structure, location).value_or(0);
        const int structure_removed = std::clamp(structure_current, 0, overflow);
        const int structure_left = structure_current - structure_removed;
        UnitView::set_points_current(structure, location, structure_left);
        result.structure_damage = structure_removed;
        // Only a flag: the dice are rolled separately by roll_critical_hits, whose number of rolls
        // comes from the structure points it is given.
        result.critical_hit = true;
        // A location already at 0 comes through here again: nothing is removed, the hook runs once
        // more and the whole overflow moves inward.
        if (structure_left <= 0) {
            result.location_destroyed = true;
            // Must run before the transfer test below, which asks for the destroyed state again:
            // if this hook destroys the unit, the leftover goes nowhere.
            unit.handle_location_destroyed(location);
            const int leftover = overflow - structure_removed;
            const std::string next = get_damage_transfer_location(location);
            if (leftover > 0 && !next.empty() && !unit.get_is_destroyed()) {
                result.transferred_to = next;
                result.transfer_result =
                    std::make_unique<DamageResult>(damage_location(unit, next, leftover));
                if (result.transfer_result->mech_destroyed) result.mech_destroyed = true;
            }
        }
    }
    // A location without a structure entry (the rear armor) takes armor damage only: the rest is lost.

    if (unit.check_destroyed_state()) {
        unit.set_is_destroyed(true);
        if (!was_destroyed) result.mech_destroyed = true;
    }
    return result;
}

std::string WeaponAttackSystem::get_damage_transfer_location(const std::string& location) {
    if (location == "left_arm" || location == "left_leg") return "left_torso";
    if (location == "right_arm" || location == "right_leg") return "right_torso";
    if (location == "left_torso" || location == "right_torso") return "center_torso";
    return "";
}

// Each point is resolved completely before the next roll, so a later critical no longer finds what
// an earlier one destroyed, and slot picks are drawn between the 2d6 rolls. The loop continues
// after the unit is destroyed, which keeps the draws going for the remaining points. Zero or
// negative structure damage rolls nothing.
CriticalHitResult WeaponAttackSystem::roll_critical_hits(UnitView& target, const std::string& location,
                                                         int structure_damage, Random& dice) {
    CriticalHitResult result;
    for (int point = 0; point < structure_damage; ++point) {
        const int roll = roll_to_hit(dice);
        if (roll < 8) continue;
        CriticalHit crit = _apply_critical_hit(target, location, roll, dice);
        result.message +=
            "\nCritical Hit in " + location + "! (rolled " + std::to_string(roll) + "): " + crit.description;
        if (crit.mech_destroyed) result.mech_destroyed = true;
        // The move comes last because the message and the destroyed flag are still read from crit
        // above.
        result.criticals.push_back(std::move(crit));
    }
    return result;
}

CriticalHitResult WeaponAttackSystem::roll_critical_hits(Dict& record, const std::string& location,
                                                         int structure_damage, Random& dice) {
    DictUnitView view(record);
    return roll_critical_hits(view, location, structure_damage, dice);
}

// Turns a roll into slots (8 or 9 one, 10 or 11 two, 12 three) and destroys one random intact
// component of the location per slot.
CriticalHit WeaponAttackSystem::_apply_critical_hit(UnitView& target, const std::string& location, int roll,
                                                    Random& dice) {
    CriticalHit crit;
    crit.location = location;
    crit.roll = roll;
    int slots = 1;
    crit.description = "Single Critical";
    if (roll >= 12) {
        slots = 3;
        crit.description = "Triple Critical";
    } else if (roll >= 10) {
        slots = 2;
        crit.description = "Double Critical";
    }

    // Weapons first, then equipment, each in list order. The lists are never resized while a critical
    // runs (an explosion only marks entries), so the pointers stay valid.
    std::vector<Value*> candidates;
    for (Array* list : {target.get_weapons_list(), target.get_equipment_list()}) {
        if (list == nullptr) continue;
        for (Value& entry : *list) {
            if (entry.is_dict() && entry.get_string("location", "") == location && !is_destroyed_entry(entry))
                candidates.push_back(&entry);
        }
    }
    // Returns before any pick, so a critical on an empty location consumes no draws beyond its
    // 2d6.
    if (candidates.empty()) {
        crit.component_hit = "none";
        crit.effect = "No components to damage";
        return crit;
    }

    const bool was_destroyed = target.get_is_destroyed();
    // Stops early when components run out: a triple critical with two candidates makes two picks.
    for (int slot = 0; slot < slots && !candidates.empty(); ++slot) {
        // The loop condition keeps the list non-empty, which the modulo relies on. A draw of 17
        // with 5 candidates picks index 2.
        const size_t index = dice.randi() % static_cast<uint32_t>(candidates.size());
        Value& entry = *candidates[index];
        // An explosion earlier in this critical may have destroyed the pick already.
        if (!is_destroyed_entry(entry)) {
            // Marked before the effects are worked out, so the engine count below already includes
            // this component.
            entry.dict().set("destroyed", true);
            const std::string name = entry_name(entry);
            crit.component_hit = name;
            // Starts afresh for each destroyed component, so the text describes the last one,
            // whereas ammo_explosion stays set once any slot has set it.
            crit.effect = "Component destroyed";
            if (entry.get_bool("explosive", false) &&
                entry.get_int("type", -1) == ComponentDatabase::ComponentType::EQUIPMENT_AMMO) {
                // Copied so that the explosion works from its own data while its damage may mark
                // entries of the same lists.
                const Dict ammo = entry.dict();
                _handle_ammo_explosion(target, ammo, location);
                crit.ammo_explosion = true;
                crit.effect += " - AMMO EXPLOSION!";
            }
            if (name.find("Gyro") != std::string::npos) crit.effect += " - Mech falls, +3 PSR to stand";
            if (name.find("Engine") != std::string::npos) {
                const int engine_hits = count_destroyed_engine_parts(target);
                if (engine_hits >= 3) {
                    target.set_is_destroyed(true);
                    // Every destruction records its cause, so the battle can tell it.
                    if (target.get_death_reason().empty()) target.set_death_reason("Engine destroyed");
                    crit.effect += " - ENGINE DESTROYED!";
                } else {
                    crit.effect += " - Engine damaged (" + std::to_string(engine_hits) + "/3)";
                }
            }
        }
        // Removes the pointer, not the component. It also runs for a pick that an explosion had
        // already destroyed, so such a pick still uses up its slot and its draw.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
    crit.mech_destroyed = !was_destroyed && target.get_is_destroyed();
    return crit;
}

// Results of the damage calls are dropped; the caller learns of a destroyed unit by comparing its
// state before and after. Structure lost here leads to no further critical rolls.
void WeaponAttackSystem::_handle_ammo_explosion(UnitView& target, const Dict& ammo,
                                                const std::string& location) {
    if (ComponentDatabase::has_case_in_location(target.entry_lists(), location)) {
        // CASE vents the blast: exactly the location is lost and nothing goes further.
        const Dict* structure = target.get_structure_map();
        if (structure != nullptr && structure->has(location)) {
            // With 6 armor and 9 structure the damage is 15: armor takes 6, structure takes 9 and
            // the leftover is 0, so no transfer starts. Negative points count as 0.
            const int armor_left = UnitView::points_current(target.get_armor_map(), location).value_or(0);
            const int structure_left = UnitView::points_current(structure, location).value_or(0);
            apply_damage(
                target, location,
                saturate_int(static_cast<int64_t>(std::max(0, armor_left)) + std::max(0, structure_left)));
        }
    } else {
        // Bins on the server's records come from the client: an absurd shot count must not overflow.
        const int blast =
            saturate_int(static_cast<int64_t>(saturate_int(ammo.get_int("shots_per_ton", 10))) * 2);
        // The default of 10 shots gives a blast of 20: for a bin in the left arm, the center torso
        // takes 20 and the left torso 10. Each call runs the full damage chain, so either may
        // transfer further.
        apply_damage(target, "center_torso", blast);
        for (const char* neighbour : explosion_neighbours(location))
            apply_damage(target, neighbour, blast / 2);
    }
}

} // namespace vordane
