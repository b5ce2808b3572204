// Building battle units from MechData and MechData from loadouts.
#include "battlefield/mech_factory.hpp"

#include "battlefield/mech.hpp"
#include "foundation/log.hpp"
#include "rules/component_types.hpp"
#include "rules/mech_data.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace vordane {

namespace {

// The side_torso, arm and leg numbers each serve both the left and the right location.
struct StructureRow {
    int tonnage, head, center_torso, side_torso, arm, leg;
};

// Rows are 5 tons apart. The row for 50 must stay, because generate_default_structure starts its
// search from it and would otherwise have no row to begin with.
constexpr std::array<StructureRow, 17> STRUCTURE_TABLE = {{
    {20, 3, 6, 5, 3, 4},
    {25, 3, 8, 6, 4, 6},
    {30, 3, 10, 7, 5, 7},
    {35, 3, 11, 8, 6, 8},
    {40, 3, 12, 10, 6, 10},
    {45, 3, 14, 11, 7, 11},
    {50, 3, 16, 12, 8, 12},
    {55, 3, 18, 13, 9, 13},
    {60, 3, 20, 14, 10, 14},
    {65, 3, 21, 15, 10, 15},
    {70, 3, 22, 15, 11, 15},
    {75, 3, 23, 16, 12, 16},
    {80, 3, 25, 17, 13, 17},
    {85, 3, 27, 18, 14, 18},
    {90, 3, 29, 19, 15, 19},
    {95, 3, 30, 20, 16, 20},
    {100, 3, 31, 21, 17, 21},
}};

// A number of MechData brought into the range the catalogue spans, whatever wrote the data.
int bounded(const Dict& data, std::string_view key, int fallback, MechDataRange range) {
    // The fallback passes through the clamp as well, so a default outside the range would be moved
    // into it too.
    return range.clamp(data.get_int(key, fallback));
}

// Engine ratings of the engine table; a loadout is a file a player can edit.
constexpr MechDataRange ENGINE_RATING_RANGE{10, 400};
// Per component, so that no number of components can overflow the 64-bit sum.
constexpr int64_t COMPONENT_NUMBER_LIMIT = 1'000'000;

// A text that is a whole number (possibly written as a real, as a JSON round trip leaves it).
std::optional<double> parse_number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // Fractions are accepted here: "3.0" gives 3, and "2.5" gives 2.5, which location_of_number
    // then matches to no location.
    const double value = std::strtod(text.c_str(), &end);
    while (end != nullptr && *end == ' ')
        ++end;
    // Text left over after the number, as in "3a", makes the whole key a non-number.
    if (end == text.c_str() || (end != nullptr && *end != '\0')) return std::nullopt;
    return value;
}

std::string location_of_number(double number) {
    for (int i = 0; i < static_cast<int>(LOCATION_NAMES.size()); ++i) {
        // Exact comparison works because small whole numbers have an exact double form. Numbers
        // such as -1, 2.5 or 8 match no index and end at the center torso.
        if (number == static_cast<double>(i)) return std::string(LOCATION_NAMES[static_cast<size_t>(i)]);
    }
    return "center_torso";
}

bool is_location_name(const std::string& name) {
    for (std::string_view loc : LOCATION_NAMES) {
        if (loc == name) return true;
    }
    return false;
}

} // namespace

MechFactory::MechFactory() = default;
MechFactory::~MechFactory() = default;

// The settings are read while a unit is being built, so this has to run before the create methods;
// units that already exist do not change. The grid is only pointed to and must stay alive while
// the factory places units. The team matters only in multiplayer mode.
void MechFactory::configure(HexGrid* p_hex_grid, bool p_is_multiplayer, const std::string& p_my_team) {
    hex_grid = p_hex_grid;
    is_multiplayer_mode = p_is_multiplayer;
    my_team = p_my_team;
}

std::unique_ptr<Mech> MechFactory::_new_unit(const UnitConstructor& constructor) const {
    if (constructor) {
        // A constructor that returns null falls through to a plain Mech, so the result is never
        // null and the callers dereference it without a check.
        if (std::unique_ptr<Mech> unit = constructor()) return unit;
    }
    return std::make_unique<Mech>();
}

std::unique_ptr<Mech> MechFactory::create_for_deployment(const Dict& mech_data, const std::string& team) {
    std::unique_ptr<Mech> mech = _new_unit(unit_constructor);
    // The order matters: the combat data may need the tonnage set here to choose a structure row,
    // and _configure_control looks at the pilot name set here.
    _apply_base_data(*mech, mech_data);
    _apply_combat_data(*mech, mech_data);
    _configure_control(*mech, team);
    mech->set_z_index(UNIT_Z_INDEX);
    mech->set_meta("team", team);
    return mech;
}

std::unique_ptr<Mech> MechFactory::create_player_mech(const Dict& mech_data, HexCoord hex_position) {
    // "player" is only the side's tag. In multiplayer mode the unit is commanded from here only if
    // my_team is "player" too.
    std::unique_ptr<Mech> mech = create_for_deployment(mech_data, "player");
    _position_mech(*mech, hex_position);
    return mech;
}

std::unique_ptr<Mech> MechFactory::create_enemy_mech(const Dict& mech_data, HexCoord hex_position) {
    std::unique_ptr<Mech> mech = create_for_deployment(mech_data, "enemy");
    _position_mech(*mech, hex_position);
    return mech;
}

std::unique_ptr<Mech> MechFactory::create_from_network(int mech_id, const Dict& mech_data, HexCoord hex_pos,
                                                       int facing, const std::string& team) {
    // The choice depends on whether mech_scene is set, not on what it returns: if it yields null,
    // the unit is a plain Mech and unit_constructor is not tried.
    std::unique_ptr<Mech> mech = _new_unit(mech_scene ? mech_scene : unit_constructor);
    _apply_base_data(*mech, mech_data);
    _apply_combat_data(*mech, mech_data);
    _configure_control(*mech, team);
    mech->set_meta("network_id", mech_id);
    mech->set_meta("team", team);
    // The hex is written straight to the field instead of through _position_mech, so this also
    // works without a grid.
    mech->hex_position = hex_pos;
    mech->facing = facing;
    log_debug("Mech", "MechFactory: Created " + mech->mech_name + " with facing=" + std::to_string(facing) +
                          " at [" + std::to_string(hex_pos.q) + "," + std::to_string(hex_pos.r) + "]");
    return mech;
}

std::unique_ptr<Mech> MechFactory::create_basic(const std::string& mech_name, HexCoord mech_position,
                                                int tonnage, int walk, int run, int jump,
                                                const std::string& team) {
    std::unique_ptr<Mech> mech = _new_unit(unit_constructor);
    mech->mech_name = mech_name;
    // These numbers are used as given, without the range limits applied to MechData. Armor and
    // weapons stay as the new unit came with them.
    mech->tonnage = tonnage;
    mech->walk_mp = walk;
    mech->run_mp = run;
    mech->jump_mp = jump;
    mech->current_movement = walk;
    mech->structure = generate_default_structure(tonnage);
    mech->set_z_index(UNIT_Z_INDEX);
    // This has to come before _configure_control, which takes "Pilot" as a placeholder and
    // replaces it with "Player" or "Enemy".
    mech->pilot_name = "Pilot";
    mech->set_meta("team", team);
    _configure_control(*mech, team);
    _position_mech(*mech, mech_position);
    return mech;
}

void MechFactory::_apply_base_data(Mech& mech, const Dict& mech_data) const {
    // Each missing key takes its own fallback and none is worked out from another: a record with
    // walk_mp 5 and no run_mp still gets 6 for running.
    mech.mech_name = mech_data.get_string("name", "Unknown");
    mech.pilot_name = mech_data.get_string("pilot_name", "Pilot");
    mech.tonnage = bounded(mech_data, "tonnage", 50, MECH_TONNAGE_RANGE);
    mech.walk_mp = bounded(mech_data, "walk_mp", 4, MECH_MOVEMENT_POINTS_RANGE);
    mech.run_mp = bounded(mech_data, "run_mp", 6, MECH_MOVEMENT_POINTS_RANGE);
    mech.jump_mp = bounded(mech_data, "jump_mp", 0, MECH_JUMP_POINTS_RANGE);
    // Taken from the bounded value, so the movement left never starts above the unit's own walking
    // points.
    mech.current_movement = mech.walk_mp;
}

void MechFactory::_apply_combat_data(Mech& mech, const Dict& mech_data) const {
    // Dict and Array copy deeply: nothing the battle does to the unit reaches the data.
    if (const Value* armor = mech_data.find("armor"); armor != nullptr && armor->is_dict())
        mech.armor = armor->dict();
    const Value* structure = mech_data.find("internal_structure");
    // "structure" is looked up only when "internal_structure" is absent. If that first key is
    // present but holds no map, the second is not tried and the table row is used.
    if (structure == nullptr) structure = mech_data.find("structure");
    // A record without structure (the mech library's rows carry none) takes the table row of its own
    // tonnage; the unit's built-in map is that of a 100-ton mech.
    if (structure != nullptr && structure->is_dict())
        mech.structure = structure->dict();
    else
        mech.structure = generate_default_structure(mech.tonnage);

    // A present key replaces the unit's list, while an absent one leaves whatever the unit was
    // constructed with. The equipment below follows the same rule.
    if (const Value* weapons = mech_data.find("weapons")) {
        mech.weapons = weapons->array_or_empty();
        log_debug("Mech", mech.mech_name + ": " + std::to_string(mech.weapons.size()) + " weapons loaded");
    } else {
        log_debug("Mech", mech.mech_name + " has no weapons configured");
    }
    if (const Value* equipment = mech_data.find("equipment")) mech.equipment = equipment->array_or_empty();
    if (const Value* slots = mech_data.find("critical_slots"); slots != nullptr && slots->is_dict())
        mech.critical_slots = slots->dict();
    // Ammunition bins join the equipment list, so this must come after equipment is assigned, or
    // that assignment would discard them. Two equipment entries and three bins give a list of
    // five.
    if (const Value* ammo = mech_data.find("ammo")) {
        for (const Value& bin : ammo->array_or_empty())
            mech.equipment.push_back(bin);
    }
    // For these four numbers the fallback is the unit's current value, so a record without the key
    // keeps what the unit's constructor chose, moved into range if need be.
    mech.heat_capacity = bounded(mech_data, "heat_capacity", mech.heat_capacity, MECH_HEAT_CAPACITY_RANGE);
    mech.heat_dissipation =
        bounded(mech_data, "heat_dissipation", mech.heat_dissipation, MECH_HEAT_DISSIPATION_RANGE);
    mech.pilot_skill = bounded(mech_data, "gunnery_skill", mech.pilot_skill, MECH_SKILL_RANGE);
    mech.piloting_skill = bounded(mech_data, "piloting_skill", mech.piloting_skill, MECH_SKILL_RANGE);
}

void MechFactory::_configure_control(Mech& mech, const std::string& team) const {
    // Command and name can differ online: with my_team "enemy", a unit of team "enemy" is
    // commanded by this player, yet its unnamed pilot is called "Enemy".
    mech.is_player_controlled = is_multiplayer_mode ? team == my_team : team == "player";
    // The name follows the side's text, also online.
    if (mech.pilot_name.empty() || mech.pilot_name == "Pilot")
        mech.pilot_name = team == "player" ? "Player" : "Enemy";
}

void MechFactory::_position_mech(Mech& mech, HexCoord hex) const {
    // Without a grid even hex_position stays unchanged. The create methods still return the unit,
    // so the caller gets one that has not been placed.
    if (hex_grid == nullptr) {
        log_warning("Mech", "MechFactory: hex_grid not set, cannot position mech");
        return;
    }
    // Set first, because update_visual_position receives only the grid and not the hex.
    mech.hex_position = hex;
    mech.update_visual_position(hex_grid);
}

std::string MechFactory::convert_location_key(const std::string& key) {
    // Names are tried before numbers, and text that is neither comes back unchanged. So "9"
    // becomes the center torso, while "cockpit" stays "cockpit".
    if (is_location_name(key)) return key;
    // Loadouts keep their location numbers as text keys ("0".."7"), also after a JSON round trip.
    if (auto number = parse_number(key)) return location_of_number(*number);
    return key;
}

std::string MechFactory::convert_location_to_string(const Value& key) {
    // Text goes through the key rules above; a value that is neither text nor a number counts as
    // the center torso.
    if (key.is_string()) return convert_location_key(key.as_string());
    if (key.is_number()) return location_of_number(key.as_float());
    return "center_torso";
}

std::optional<Dict> MechFactory::convert_loadout_to_mech_data(const Dict& loadout) {
    const std::string name = loadout.get_string("mech_name", "Custom Mech");
    const int64_t given_tonnage = loadout.get_int("mech_tonnage", 50);
    // Movement points are the engine rating per ton: nothing follows from a tonnage of 0 or less.
    if (given_tonnage <= 0) {
        log_warning("Mech", "[CONVERT_LOADOUT] Invalid tonnage for " + name,
                    Dict{{"tonnage", given_tonnage}});
        return std::nullopt;
    }
    const int tonnage = MECH_TONNAGE_RANGE.clamp(given_tonnage);
    const int engine = ENGINE_RATING_RANGE.clamp(loadout.get_int("engine_rating", 200));
    // Whole-number division drops the remainder: an engine of 200 in 50 tons walks 4 and runs 6,
    // and in 55 tons it walks 3 and runs 4.
    const int walk = engine / tonnage;
    const int run = walk * 3 / 2; // x 1.5, truncated (walk is never negative)

    Dict critical_slots;
    // Every location gets its list up front, so the result names them all even when nothing is
    // mounted there, and the loop below only has to find a list, not create one.
    for (std::string_view loc : LOCATION_NAMES)
        critical_slots.set(loc, Array{});
    Array weapons, equipment, ammo;
    int jump_jets = 0;
    // Counting starts at 10, and mounted heat sinks add to it. Three that dissipate 1 each give
    // 13, hence a heat capacity of 33 and a dissipation of 13 before the clamps.
    int64_t heat_sinks = 10;

    const Value* locations = loadout.find("loadout");
    // A loadout without this key simply runs the loop zero times; the result is then a complete
    // record with empty lists.
    const Dict& by_location =
        locations != nullptr ? locations->dict_or_empty() : Value::null_value().dict_or_empty();
    for (const auto& [key, components] : by_location) {
        const std::string location = convert_location_key(key);
        for (const Value& component : components.array_or_empty()) {
            if (!component.is_dict()) continue;
            // Work on a copy, so the caller's loadout stays untouched. Its location is overwritten
            // with the converted name, whatever the component said before.
            Dict copy = component.dict();
            copy.set("location", location);
            // Jump jets are recognised by id, not by type, and each adds one jump point. The
            // component is still filed by its type below.
            if (copy.get_string("id", "") == "jump_jet") ++jump_jets;
            // A component without a type gets -1, matches no case below and so appears in the
            // critical slots only.
            const int type = static_cast<int>(copy.get_int("type", -1));
            if (type == ComponentTypes::EQUIPMENT_HEATSINK)
                heat_sinks += std::clamp<int64_t>(copy.get_int("heat_dissipation", 1),
                                                  -COMPONENT_NUMBER_LIMIT, COMPONENT_NUMBER_LIMIT);
            // This copy must be made before the switch, whose cases move the component away. A
            // location outside the known names has no slot list, but its component still reaches
            // the weapon, ammo or equipment list.
            if (Value* slots = critical_slots.find(location)) slots->array().push_back(copy);
            switch (type) {
            case ComponentTypes::WEAPON_ENERGY:
            case ComponentTypes::WEAPON_BALLISTIC:
            case ComponentTypes::WEAPON_MISSILE:
                weapons.push_back(std::move(copy));
                break;
            case ComponentTypes::EQUIPMENT_AMMO:
                ammo.push_back(std::move(copy));
                break;
            case ComponentTypes::EQUIPMENT_ECM:
            case ComponentTypes::EQUIPMENT_SENSOR:
            case ComponentTypes::EQUIPMENT_TARGETING:
            case ComponentTypes::EQUIPMENT_SPECIAL:
            case ComponentTypes::EQUIPMENT_ARMOR:
                equipment.push_back(std::move(copy));
                break;
            default:
                break; // critical slots only
            }
        }
    }

    log_debug("Mech", "[CONVERT_LOADOUT] Created mech_data for " + name + ": " +
                          std::to_string(weapons.size()) + " weapons, " + std::to_string(equipment.size()) +
                          " equipment, " + std::to_string(ammo.size()) + " ammo");
    // The keys must match those that _apply_base_data and _apply_combat_data read; a renamed one
    // would not fail there but quietly turn into a fallback. Without a pilot name here, the unit
    // ends up with its side's default.
    return Dict{{"name", name},
                {"tonnage", tonnage},
                {"walk_mp", walk},
                {"run_mp", run},
                {"jump_mp", jump_jets},
                {"weapons", weapons},
                {"equipment", equipment},
                {"critical_slots", critical_slots},
                {"ammo", ammo},
                {"heat_capacity", MECH_HEAT_CAPACITY_RANGE.clamp(30 + (heat_sinks - 10))},
                {"heat_dissipation", MECH_HEAT_DISSIPATION_RANGE.clamp(heat_sinks)},
                {"gunnery_skill", 4},
                {"piloting_skill", 5},
                {"armor", generate_default_armor(tonnage)},
                {"structure", generate_default_structure(tonnage)}};
}

Dict MechFactory::generate_default_armor(int tonnage) {
    // The total is cut to a whole number before it is shared out: 50 tons give 160 points, so 32
    // for the center torso, 8 for its rear, 20 per side torso, 6 per side rear, 16 per arm and 14
    // per leg. Each share is truncated by itself, so the parts need not add up to the total.
    const double p = static_cast<double>(static_cast<int64_t>(tonnage * 3.2));
    auto share = [&](double fraction) { return static_cast<int>(p * fraction); };
    // The head gets at least 9 points. At 50 tons 4 percent would be only 6.4, so the minimum
    // applies; at 100 tons it is 12.8, cut to 12.
    const int head = static_cast<int>(std::max(9.0, p * 0.04));
    const int center = share(0.2), center_rear = share(0.05), side = share(0.13), side_rear = share(0.04);
    const int arm = share(0.1), leg = share(0.09);
    return Dict{{"head", location_points(head, head)},
                {"center_torso", location_points(center, center)},
                {"center_torso_rear", location_points(center_rear, center_rear)},
                {"left_torso", location_points(side, side)},
                {"left_torso_rear", location_points(side_rear, side_rear)},
                {"right_torso", location_points(side, side)},
                {"right_torso_rear", location_points(side_rear, side_rear)},
                {"left_arm", location_points(arm, arm)},
                {"right_arm", location_points(arm, arm)},
                {"left_leg", location_points(leg, leg)},
                {"right_leg", location_points(leg, leg)}};
}

Dict MechFactory::generate_default_structure(int tonnage) {
    // Widened to 64 bits so that the subtractions below cannot overflow, even for an extreme
    // tonnage.
    const int64_t wanted = tonnage;
    const StructureRow* best = nullptr;
    int64_t best_distance = 0;
    // Starting from the 50-ton row gives best a valid row before any comparison, which the
    // dereference after the search relies on.
    for (const StructureRow& row : STRUCTURE_TABLE) {
        if (row.tonnage == 50) {
            best = &row;
            best_distance = std::llabs(50 - wanted);
        }
    }
    for (const StructureRow& row : STRUCTURE_TABLE) {
        const int64_t distance = std::llabs(row.tonnage - wanted);
        // For 62 tons the 60 row is 2 away and the 65 row 3, so 60 wins. Whole tonnages never lie
        // midway between rows 5 apart, so no tie arises. Values beyond the table end at its first
        // or last row: 10 takes 20, and 120 takes 100.
        if (distance < best_distance) {
            best = &row;
            best_distance = distance;
        }
    }
    const StructureRow& r = *best;
    return Dict{{"head", location_points(r.head, r.head)},
                {"center_torso", location_points(r.center_torso, r.center_torso)},
                {"left_torso", location_points(r.side_torso, r.side_torso)},
                {"right_torso", location_points(r.side_torso, r.side_torso)},
                {"left_arm", location_points(r.arm, r.arm)},
                {"right_arm", location_points(r.arm, r.arm)},
                {"left_leg", location_points(r.leg, r.leg)},
                {"right_leg", location_points(r.leg, r.leg)}};
}

} // namespace vordane
