// The battle unit's state, damage, heat, piloting and queries.
#include "battlefield/mech.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/random.hpp"
#include "foundation/log.hpp"
#include "rules/mech_data.hpp"
#include "rules/movement_system.hpp"
#include "rules/weapon_attack_system.hpp"
#include "rules/weapon_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vordane {

namespace {

// A refusal of one of the unit's own checks: {check: false, "reason": reason}.
Dict refusal(const char* check, const char* reason) {
    return Dict{{check, false}, {"reason", reason}};
}

// A location the map lacks, or an entry without the key, reads as 0, so callers need not test for
// either.
int points_of(const Dict& map, const std::string& location, const char* key) {
    const Value* entry = map.find(location);
    return entry != nullptr ? static_cast<int>(entry->get_int(key, 0)) : 0;
}

// Returns 0 for a missing location and for a maximum of zero or less, which also keeps the
// division away from zero. The result is not capped at 100. With 16 of 32 points left it returns
// 50.
double percentage(const Dict& map, const std::string& location) {
    const Value* entry = map.find(location);
    if (entry == nullptr) return 0.0;
    const double max = entry->get_float("max", 0.0);
    if (max <= 0.0) return 0.0;
    return entry->get_float("current", 0.0) / max * 100.0;
}

} // namespace

// Armor, structure and critical slots are filled here, so damage and status queries find their
// locations from the start. Weapons stay empty until _enter_tree, which lets a caller supply its
// own first.
Mech::Mech() : Node2D("Mech") {
    armor = default_armor();
    structure = default_structure();
    for (std::string_view location : LOCATION_NAMES)
        critical_slots.set(location, Array{});
}

Mech::~Mech() = default;

// Both numbers of a location are equal because the unit starts undamaged. Later code reads them
// back under the keys "current" and "max".
Dict Mech::default_armor() {
    return Dict{{"head", location_points(9, 9)},         {"center_torso", location_points(47, 47)},
                {"left_torso", location_points(32, 32)}, {"right_torso", location_points(32, 32)},
                {"left_arm", location_points(34, 34)},   {"right_arm", location_points(34, 34)},
                {"left_leg", location_points(41, 41)},   {"right_leg", location_points(41, 41)}};
}

// The location names must match those of default_armor: get_all_locations_status looks up both
// maps with the same name.
Dict Mech::default_structure() {
    return Dict{{"head", location_points(3, 3)},         {"center_torso", location_points(31, 31)},
                {"left_torso", location_points(21, 21)}, {"right_torso", location_points(21, 21)},
                {"left_arm", location_points(17, 17)},   {"right_arm", location_points(17, 17)},
                {"left_leg", location_points(21, 21)},   {"right_leg", location_points(21, 21)}};
}

// An ammo value of -1 marks a weapon that uses none: can_fire_weapon refuses only at exactly 0,
// and fire_weapon counts down only from values above 0.
Array Mech::default_weapons() {
    auto entry = [](const char* name, int damage, int heat, int min_range, int short_range, int medium_range,
                    int long_range, int ammo, const char* location) {
        return Value(Dict{{"name", name},
                          {"damage", damage},
                          {"heat", heat},
                          {"min_range", min_range},
                          {"short_range", short_range},
                          {"medium_range", medium_range},
                          {"long_range", long_range},
                          {"ammo", ammo},
                          {"location", location}});
    };
    return Array{entry("AC/20", 20, 7, 0, 3, 6, 9, 5, "right_torso"),
                 entry("LRM-20", 20, 6, 6, 7, 14, 21, 6, "left_torso"),
                 entry("Medium Laser", 5, 3, 0, 3, 6, 9, -1, "left_arm"),
                 entry("Medium Laser", 5, 3, 0, 3, 6, 9, -1, "right_arm")};
}

// Only an empty list is filled, so weapons assigned before the unit enters the tree are kept. A
// unit that enters with an empty list on purpose still receives the defaults.
void Mech::_enter_tree() {
    if (weapons.empty()) weapons = default_weapons();
}

void Mech::set_is_shutdown(bool shutdown) {
    // Assigning the value the unit already has must not restart (or stop) the shutdown effect.
    const bool changed = shutdown != _is_shutdown;
    // The flag is stored before the hook runs, so code called from the hook already sees the new
    // state through is_shutdown.
    _is_shutdown = shutdown;
    if (changed) _on_shutdown_changed(shutdown);
}

std::string Mech::get_team() const {
    return get_meta("team").as_string("");
}

int Mech::get_network_id() const {
    const Value& id = get_meta("network_id");
    // An id stored as anything but a number also reads as -1 instead of being converted.
    return id.is_number() ? static_cast<int>(id.as_int()) : -1;
}

// --- Activation and movement ---

ActivationCheck Mech::can_be_activated() const {
    // Destruction is tested first, so a unit that is both destroyed and shut down reports the
    // destruction.
    if (is_destroyed) return {false, "Mech destroyed"};
    if (_is_shutdown) return {false, "Mech shutdown - cannot act"};
    return {true, ""};
}

// Clears the record of the last move. Heat for that move must be taken with finalize_movement
// before this call, because afterwards the type is NONE and no heat would be added.
void Mech::reset_movement() {
    movement_type_used = NONE;
    last_movement_type = NONE;
    hexes_moved_this_turn = 0;
    target_movement_modifier = 0;
    // Walking distance is the budget until start_movement chooses another type.
    current_movement = MovementSystem::calculate_walk_distance(*this);
}

// Opens a move: stores its type, restarts the hex count and sets the points that move_to_hex and
// change_facing then spend. A refusal returns false before any field is touched, so the previous
// movement state stays as it was.
bool Mech::start_movement(int movement_type) {
    if (_is_shutdown) {
        log_warning("Mech", mech_name + " cannot move - shutdown");
        return false;
    }
    if (is_destroyed) return false;
    movement_type_used = movement_type;
    last_movement_type = movement_type;
    // The count must restart here because both the target modifier and the heat of a jump are
    // worked out from it.
    hexes_moved_this_turn = 0;
    has_performed_physical_attack = false;
    switch (movement_type) {
    case WALK:
        current_movement = MovementSystem::calculate_walk_distance(*this);
        break;
    case RUN:
        current_movement = MovementSystem::calculate_run_distance(*this);
        break;
    case JUMP:
        current_movement = MovementSystem::calculate_jump_distance(*this);
        break;
    default:
        // Any other type, NONE included, is still accepted as a move but gets no points to spend.
        current_movement = 0;
        break;
    }
    return true;
}

// The cost is subtracted without being compared with the points left, so the caller must have
// checked that the unit can afford the hex.
void Mech::move_to_hex(HexCoord new_hex, int cost) {
    hex_position = new_hex;
    hexes_moved_this_turn += 1;
    current_movement -= cost;
    // Must follow the increment, since the modifier is read from the new count: entering the fifth
    // hex is what raises it from 1 to 2.
    _calculate_target_movement_modifier();
}

// Sets how much harder the unit is to hit after its movement so far. A shut down unit gets a flat
// -4, whatever it moved before.
void Mech::_calculate_target_movement_modifier() {
    if (_is_shutdown) {
        target_movement_modifier = -4;
        return;
    }
    int modifier = 0;
    // The thresholds are tested from the highest down, so the first match is the right band: 7
    // hexes give 3, and 2 hexes give 0.
    if (hexes_moved_this_turn >= 10)
        modifier = 4;
    else if (hexes_moved_this_turn >= 7)
        modifier = 3;
    else if (hexes_moved_this_turn >= 5)
        modifier = 2;
    else if (hexes_moved_this_turn >= 3)
        modifier = 1;
    // The jump bonus comes on top of the distance band, so a jump of 5 hexes gives 2 + 1 = 3.
    if (movement_type_used == JUMP) modifier += 1;
    target_movement_modifier = modifier;
}

int Mech::get_available_movement(int movement_type) const {
    if (_is_shutdown) return 0;
    // Being prone outranks the movement type: the answer is 1 point whatever was asked for, and
    // heat is not considered.
    if (is_prone) return 1;
    int base = 0;
    switch (movement_type) {
    case WALK:
        base = walk_mp;
        break;
    case RUN:
        base = run_mp;
        break;
    case JUMP:
        base = jump_mp;
        break;
    default:
        return 0;
    }
    // Heat slows a walking unit but never below 1 point: with walk_mp 3, a penalty of 1 leaves 2
    // and a penalty of 5 leaves 1.
    return std::max(1, base - get_heat_movement_penalty());
}

// Turns the finished move into heat and returns the amount. Call it once, after the last
// move_to_hex: the movement type is not cleared here, so a second call would add the same heat
// again.
int Mech::finalize_movement() {
    int move_heat = 0;
    switch (movement_type_used) {
    case WALK:
        move_heat = 1;
        break;
    case RUN:
        move_heat = 2;
        break;
    case JUMP:
        // A jump is charged by the hexes entered, so 4 hexes cost 4 heat and a jump that entered
        // none costs nothing.
        move_heat = hexes_moved_this_turn;
        break;
    default:
        break;
    }
    // This may shut the unit down: a run that starts at 29 heat ends at 31, past the limit in
    // add_heat.
    if (move_heat > 0) add_heat(move_heat);
    return move_heat;
}

bool Mech::can_change_facing(int direction) const {
    (void)direction;
    return !_is_shutdown && current_movement >= 1;
}

// A turn during a jump is free and skips the check. Any other turn costs one point, and when
// can_change_facing refuses it, the facing and the points stay unchanged without any signal to the
// caller.
void Mech::change_facing(int new_facing, bool is_jump) {
    if (is_jump) {
        // Wraps the facing into 0 to 5, including for negative input: -1 becomes 5 and 7 becomes
        // 1.
        facing = static_cast<int>(posmod(new_facing, 6));
    } else if (can_change_facing(new_facing)) {
        facing = static_cast<int>(posmod(new_facing, 6));
        current_movement -= 1;
    }
    _update_sprite();
}

int Mech::get_attacker_movement_modifier() const {
    return MovementSystem::get_attacker_movement_modifier(movement_type_used);
}

// --- Damage ---

DamageResult Mech::take_damage(const std::string& location, int damage) {
    return WeaponAttackSystem::damage_location(*this, location, damage);
}

void Mech::report_invalid_damage_location(const std::string& location) {
    EngineOutput::push_error("Invalid location: " + location);
}

// Records the loss of a location and what follows from it. Losing the head or center torso
// destroys the unit; both legs are judged in check_destroyed_state. Calling it again for the same
// location changes nothing further.
void Mech::handle_location_destroyed(const std::string& location) {
    if (location == "head") {
        is_destroyed = true;
        // The first recorded reason is kept, so a later loss does not rewrite why the unit died.
        if (death_reason.empty()) death_reason = "Head destroyed";
    } else if (location == "center_torso") {
        is_destroyed = true;
        if (death_reason.empty()) death_reason = "Center torso destroyed";
    }
    if (std::find(destroyed_locations.begin(), destroyed_locations.end(), location) ==
        destroyed_locations.end())
        destroyed_locations.push_back(location);
    // Weapons are marked rather than removed, because can_fire_weapon, fire_weapon and
    // get_weapon_by_index address them by position and removal would shift the indexes.
    for (Value& weapon : weapons) {
        if (weapon.is_dict() && weapon.get_string("location", "") == location)
            weapon.dict().set("destroyed", true);
    }
}

int Mech::_structure_current(const char* location) const {
    const Value* entry = structure.find(location);
    // A location the map lacks counts as standing.
    if (entry == nullptr) return std::numeric_limits<int>::max();
    // An entry that exists but has no current value reads as 0, which the callers treat as
    // destroyed.
    return static_cast<int>(entry->get_int("current", 0));
}

// Only gives the verdict; it does not set is_destroyed. It writes a death reason for the legs
// alone, as handle_location_destroyed supplies those for the head and center torso.
bool Mech::check_destroyed_state() {
    if (_structure_current("head") <= 0 || _structure_current("center_torso") <= 0) return true;
    if (_structure_current("left_leg") <= 0 && _structure_current("right_leg") <= 0) {
        if (death_reason.empty()) death_reason = "Both legs destroyed";
        return true;
    }
    return false;
}

bool Mech::has_ammo_in_location(const std::string& location) const {
    for (const Value& weapon : weapons) {
        // The test is strictly above 0, so neither an emptied weapon nor one that uses no ammo
        // (-1) counts.
        if (weapon.get_string("location", "") == location && weapon.get_int("ammo", -1) > 0) return true;
    }
    return false;
}

void Mech::destroy_ammo_in_location(const std::string& location) {
    for (Value& weapon : weapons) {
        if (!weapon.is_dict() || weapon.get_string("location", "") != location) continue;
        // Weapons with ammo -1 must be skipped: setting them to 0 would make can_fire_weapon
        // refuse them for lack of ammo.
        if (weapon.get_int("ammo", -1) <= 0) continue;
        weapon.dict().set("ammo", 0);
        log_info("Combat", "Ammo destroyed in " + location + ": " + weapon.get_string("name", "Unknown"));
    }
}

// --- Heat ---

void Mech::add_heat(int amount) {
    // Saturate rather than overflow on absurd amounts.
    const int64_t sum = static_cast<int64_t>(heat) + amount;
    heat = static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // The hook runs before the shutdown test, so it sees the new heat but the old shutdown state.
    // A negative amount lowers the heat, but nothing here ends a shutdown.
    _on_heat_changed();
    // Shutdown at 30 whatever the heat capacity.
    if (heat >= SHUTDOWN_HEAT) set_is_shutdown(true);
}

HeatDissipationResult Mech::dissipate_heat(bool was_shutdown_before_this_phase) {
    HeatDissipationResult result = HeatSystem::apply_heat_dissipation(*this, was_shutdown_before_this_phase);
    // Called by hand because set_heat, the setter offered to the rules, writes the field without
    // telling the display.
    _on_heat_changed();
    return result;
}

// --- Piloting and posture ---

bool Mech::check_piloting_skill_roll(int modifier, Random& dice) {
    // The roll must reach the target, so a higher piloting_skill is worse: skill 5 with modifier 2
    // needs 7 or more. A target of 13 can't be met.
    return roll_2d6(dice) >= piloting_skill + modifier;
}

FallResult Mech::fall_prone(Random& dice) {
    static const char* const LIMBS[4] = {"left_leg", "right_leg", "left_arm", "right_arm"};
    is_prone = true;
    FallResult result;
    // One draw per point: a tonnage no catalogue unit has must not make the fall draw without end.
    result.points = std::clamp(tonnage / 10, 0, MECH_TONNAGE_RANGE.max / 10);
    for (int i = 0; i < result.points; ++i) {
        // The loop does not stop when a hit destroys the unit, so the number of limb draws depends
        // on the tonnage alone.
        const char* limb = LIMBS[dice.randi() % 4u];
        result.locations.emplace_back(limb);
        DamageResult hit = take_damage(limb, 1);
        if (hit.mech_destroyed) result.mech_destroyed = true;
        // The hit is moved from, so its destroyed flag has to be read before this line.
        result.hits.push_back(std::move(hit));
    }
    return result;
}

// Standing up uses all remaining movement. The early return matters: a unit already on its feet
// keeps its points. No piloting roll is made here.
void Mech::stand_up() {
    if (!is_prone) return;
    is_prone = false;
    current_movement = 0;
}

// --- Attack estimates ---

Dict Mech::can_fire_weapon(int weapon_index, int target_distance) const {
    // The index is checked before the list is accessed. The checks after it run in order, and the
    // first that fails supplies the reason.
    if (weapon_index < 0 || weapon_index >= static_cast<int>(weapons.size()))
        return refusal("can_fire", "Invalid weapon");
    const Value& weapon = weapons[static_cast<size_t>(weapon_index)];
    if (weapon.get_bool("destroyed", false)) return refusal("can_fire", "Weapon destroyed");
    if (weapon.get_int("ammo", -1) == 0) return refusal("can_fire", "No ammo");
    if (_is_shutdown) return refusal("can_fire", "Mech shutdown");
    const WeaponRanges ranges = weapon_ranges(weapon);
    // Both limits are inclusive: with a minimum of 6 and a long range of 21, distances 6 and 21
    // pass while 5 and 22 are refused.
    if (target_distance < ranges.min_range) return refusal("can_fire", "Target too close");
    if (target_distance > ranges.long_range) return refusal("can_fire", "Target out of range");
    return Dict{{"can_fire", true}, {"reason", ""}};
}

// Spends the ammo and heat of one shot and returns the figures for it, but neither rolls to hit
// nor damages a target. A refused shot changes nothing and returns the refusal itself.
Dict Mech::fire_weapon(int weapon_index, int target_distance) {
    Dict result = can_fire_weapon(weapon_index, target_distance);
    if (!result.get_bool("can_fire")) return result;
    Value& weapon = weapons[static_cast<size_t>(weapon_index)];
    const int64_t ammo = weapon.get_int("ammo", -1);
    if (ammo > 0 && weapon.is_dict()) weapon.dict().set("ammo", ammo - 1);
    // Heat is added before the heat modifier is worked out, so the shot's own heat counts: a unit
    // at 6 heat firing a weapon of 7 is rated at 13, for a modifier of 2. The shot still completes
    // if this shuts the unit down.
    add_heat(static_cast<int>(weapon.get_int("heat", 0)));

    const WeaponRanges ranges = weapon_ranges(weapon);
    int range_modifier = 0;
    // With short range 3 and medium range 6, distance 3 adds nothing, 4 adds 2 and 7 adds 4.
    if (target_distance > ranges.medium_range)
        range_modifier = 4;
    else if (target_distance > ranges.short_range)
        range_modifier = 2;

    int heat_modifier = 0;
    if (heat >= 24)
        heat_modifier = 4;
    else if (heat >= 17)
        heat_modifier = 3;
    else if (heat >= 13)
        heat_modifier = 2;
    else if (heat >= 8)
        heat_modifier = 1;

    result.set("damage", weapon.get("damage", Value(0)));
    // For example, medium range (2), heat 13 (2) and pilot_skill 4 add up to 8.
    result.set("to_hit_modifier", range_modifier + heat_modifier + pilot_skill);
    result.set("weapon_name", weapon.get("name", Value("")));
    return result;
}

Dict Mech::can_perform_punch(const std::string& arm) const {
    const char* key = "can_punch";
    if (is_destroyed) return refusal(key, "Mech destroyed");
    if (_is_shutdown) return refusal(key, "Mech shutdown");
    if (is_prone) return refusal(key, "Mech is prone");
    if (_structure_current(arm == "left" ? "left_arm" : "right_arm") <= 0)
        return refusal(key, "Arm destroyed");
    if (arm == "left" && !can_punch_left) return refusal(key, "Left arm cannot punch");
    if (arm == "right" && !can_punch_right) return refusal(key, "Right arm cannot punch");
    return Dict{{key, true}, {"reason", ""}};
}

Dict Mech::can_perform_kick() const {
    const char* key = "can_kick";
    if (is_destroyed) return refusal(key, "Mech destroyed");
    if (_is_shutdown) return refusal(key, "Mech shutdown");
    if (is_prone) return refusal(key, "Mech is prone");
    // One standing leg is enough for a kick, whereas can_perform_charge needs both.
    if (_structure_current("left_leg") <= 0 && _structure_current("right_leg") <= 0)
        return refusal(key, "Both legs destroyed");
    if (!can_kick) return refusal(key, "Cannot kick this turn");
    return Dict{{key, true}, {"reason", ""}};
}

Dict Mech::can_perform_push() const {
    const char* key = "can_push";
    if (is_destroyed) return refusal(key, "Mech destroyed");
    if (_is_shutdown) return refusal(key, "Mech shutdown");
    if (is_prone) return refusal(key, "Mech is prone");
    // One working arm is enough to push.
    if (_structure_current("left_arm") <= 0 && _structure_current("right_arm") <= 0)
        return refusal(key, "Both arms destroyed");
    return Dict{{key, true}, {"reason", ""}};
}

Dict Mech::can_perform_charge(int distance_moved) const {
    const char* key = "can_charge";
    if (is_destroyed) return refusal(key, "Mech destroyed");
    if (_is_shutdown) return refusal(key, "Mech shutdown");
    if (is_prone) return refusal(key, "Mech is prone");
    // The distance comes from the caller; the unit's own hexes_moved_this_turn is not consulted.
    if (distance_moved < 1) return refusal(key, "Must move before charging");
    if (_structure_current("left_leg") <= 0 || _structure_current("right_leg") <= 0)
        return refusal(key, "Need both legs to charge");
    return Dict{{key, true}, {"reason", ""}};
}

// Returns an estimate and changes no state. A refusal carries only the flag and the reason, so
// read "can_punch" before "damage". A 100-ton unit does 10.
Dict Mech::perform_punch(const std::string& arm) const {
    Dict check = can_perform_punch(arm);
    if (!check.get_bool("can_punch")) return check;
    return Dict{{"can_punch", true},
                {"damage", tonnage / 10},
                {"attack_type", "punch"},
                {"arm", arm},
                {"to_hit_modifier", pilot_skill}};
}

Dict Mech::perform_kick() const {
    Dict check = can_perform_kick();
    if (!check.get_bool("can_kick")) return check;
    // A 100-ton unit kicks for 20, twice its punch, and pays 2 on the to-hit number: pilot_skill 4
    // becomes 6.
    return Dict{{"can_kick", true},
                {"damage", tonnage / 5},
                {"attack_type", "kick"},
                {"to_hit_modifier", pilot_skill + 2},
                {"self_damage_risk", true}};
}

Dict Mech::perform_push() const {
    Dict check = can_perform_push();
    if (!check.get_bool("can_push")) return check;
    return Dict{{"can_push", true},
                {"damage", 0},
                {"attack_type", "push"},
                {"to_hit_modifier", pilot_skill},
                {"knockdown_chance", true}};
}

Dict Mech::perform_charge(int distance_moved) const {
    Dict check = can_perform_charge(distance_moved);
    if (!check.get_bool("can_charge")) return check;
    // Saturated: converting a real beyond the int range is undefined.
    const double raw_damage = std::trunc(tonnage / 10.0 * distance_moved);
    // The division is done in reals and cut only at the end: 65 tons over 3 hexes is 6.5 * 3 =
    // 19.5, so 19 damage and 9 to the unit itself. Dividing as integers first would give 18.
    const int damage = raw_damage >= static_cast<double>(std::numeric_limits<int>::max())
                           ? std::numeric_limits<int>::max()
                           : (raw_damage <= static_cast<double>(std::numeric_limits<int>::min())
                                  ? std::numeric_limits<int>::min()
                                  : static_cast<int>(raw_damage));
    return Dict{{"can_charge", true},
                {"damage", damage},
                {"self_damage", damage / 2},
                {"attack_type", "charge"},
                {"to_hit_modifier", pilot_skill + 1},
                {"knockdown_chance", true},
                {"self_knockdown_risk", true}};
}

// --- Status queries ---

std::vector<std::pair<std::string, LocationStatus>> Mech::get_all_locations_status() const {
    std::vector<std::pair<std::string, LocationStatus>> out;
    // Following LOCATION_NAMES keeps the order of the result fixed and includes a location even
    // when a map has no entry for it.
    for (std::string_view name : LOCATION_NAMES) {
        const std::string location(name);
        LocationStatus s;
        s.armor = points_of(armor, location, "current");
        s.max_armor = points_of(armor, location, "max");
        s.structure = points_of(structure, location, "current");
        s.max_structure = points_of(structure, location, "max");
        out.emplace_back(location, s);
    }
    return out;
}

double Mech::get_armor_percentage(const std::string& location) const {
    return percentage(armor, location);
}

double Mech::get_structure_percentage(const std::string& location) const {
    return percentage(structure, location);
}

// Looks at the list kept by handle_location_destroyed, not at the structure points, so a location
// counts only once it has been recorded there.
bool Mech::is_location_destroyed(const std::string& location) const {
    return std::find(destroyed_locations.begin(), destroyed_locations.end(), location) !=
           destroyed_locations.end();
}

Array Mech::get_functional_weapons() const {
    Array out;
    for (const Value& weapon : weapons) {
        if (weapon.get_bool("destroyed", false)) continue;
        const std::string location = weapon.get_string("location", "");
        // A weapon without a location is left out too. Ammo plays no part: an intact weapon that
        // has run dry is still returned.
        if (location.empty() || is_location_destroyed(location)) continue;
        out.push_back(weapon);
    }
    return out;
}

// An index out of range gives an empty Dict. Destroyed weapons keep their place, so the index
// matches the one can_fire_weapon takes.
Dict Mech::get_weapon_by_index(int index) const {
    if (index < 0 || index >= static_cast<int>(weapons.size())) return Dict{};
    return weapons[static_cast<size_t>(index)].dict_or_empty();
}

Array Mech::get_equipment_in_location(const std::string& location) const {
    Array out;
    for (const Value& entry : equipment) {
        if (entry.get_string("location", "") == location && !entry.get_bool("destroyed", false))
            out.push_back(entry);
    }
    return out;
}

Dict Mech::get_combat_status() const {
    Array destroyed;
    for (const std::string& location : destroyed_locations)
        destroyed.push_back(location);
    return Dict{{"name", mech_name},
                {"is_destroyed", is_destroyed},
                {"is_shutdown", _is_shutdown},
                {"is_prone", is_prone},
                {"heat", heat},
                {"heat_capacity", heat_capacity},
                {"functional_weapons", static_cast<int>(get_functional_weapons().size())},
                {"total_weapons", static_cast<int>(weapons.size())},
                {"destroyed_locations", destroyed}};
}

// Armor is nested under the location name, while structure uses flat keys beside it: "head" holds
// current and max, and "head_structure" and "head_structure_max" hold plain values. The suffixes
// stop structure from overwriting the armor entry.
Dict Mech::get_armor_data_for_ui() const {
    Dict out;
    for (const auto& [location, points] : armor) {
        out.set(location,
                Dict{{"current", points.get("current", Value(0))}, {"max", points.get("max", Value(0))}});
    }
    for (const auto& [location, points] : structure) {
        out.set(location + "_structure", points.get("current", Value(0)));
        out.set(location + "_structure_max", points.get("max", Value(0)));
    }
    return out;
}

std::string Mech::get_status_summary() const {
    std::string text;
    text += "Mech: " + mech_name + " (" + std::to_string(tonnage) + " tons)\n";
    text += "Heat: " + std::to_string(heat) + "/" + std::to_string(heat_capacity) + "\n";
    text += "Movement: " + std::to_string(current_movement) + " (Walk:" + std::to_string(walk_mp) +
            " Run:" + std::to_string(run_mp) + " Jump:" + std::to_string(jump_mp) + ")\n";
    text += "\n";
    text += "Armor Status:\n";
    // Only armor is listed, one line per location, such as "head: 9/9" for an undamaged default
    // unit.
    for (const auto& [location, points] : armor) {
        text += "  " + location + ": " + std::to_string(points.get_int("current", 0)) + "/" +
                std::to_string(points.get_int("max", 0)) + "\n";
    }
    return text;
}

} // namespace vordane
