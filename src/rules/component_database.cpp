// Front end of the three catalogue tables and the unit questions over a unit's mounted entries.
#include "rules/component_database.hpp"

#include "rules/ammo_database.hpp"
#include "rules/equipment_database.hpp"
#include "rules/weapons_database.hpp"

#include <cstdint>
#include <cstdlib>

namespace vordane {

namespace {

// Entry keys with the defaults the questions apply when a key is absent.
bool entry_intact(const Dict& entry) {
    // An entry without the key counts as intact.
    return !entry.get_bool("destroyed", false);
}

bool entry_has_string(const Dict& entry, std::string_view key, std::string_view expected) {
    const Value* v = entry.find(key);
    // An absent key reads as the empty text.
    if (v == nullptr) return expected.empty();
    // A key that holds something other than a string never matches, not even when the expected
    // text is empty, unlike an absent key.
    return v->is_string() && v->as_string() == expected;
}

// Visits every dictionary entry of the weapons list, then of the equipment list, until `fn` says stop.
template <class ArrayPtr, class Fn> void for_each_entry(ArrayPtr weapons, ArrayPtr equipment, Fn&& fn) {
    // A missing list is skipped, so a unit may have either list, both or neither.
    for (ArrayPtr list : {weapons, equipment}) {
        if (list == nullptr) continue;
        for (auto& value : *list) {
            if (!value.is_dict()) continue;
            // Returning here leaves both loops: a stop during the weapons also skips the
            // equipment.
            if (!fn(value.dict())) return;
        }
    }
}

bool has_intact_id(const UnitEntryLists& unit, std::string_view id) {
    bool found = false;
    for_each_entry(unit.weapons, unit.equipment, [&](const Dict& entry) {
        // An entry with no id would equal an empty id, so an empty id is ruled out explicitly. A
        // destroyed match does not end the scan, as an intact one may follow.
        if (entry_has_string(entry, "id", id) && !id.empty() && entry_intact(entry)) found = true;
        return !found;
    });
    return found;
}

// Goes by the entry's "explosive" flag and not its id or kind, so anything flagged counts. An
// entry without a location matches only an empty location.
bool explosive_in(const Dict& entry, std::string_view location) {
    return entry.get_bool("explosive", false) && entry_intact(entry) &&
           entry_has_string(entry, "location", location);
}

} // namespace

const Dict& ComponentDatabase::weapons_database() {
    return WeaponsDatabase::database();
}
const Dict& ComponentDatabase::ammo_database() {
    return AmmoDatabase::database();
}
const Dict& ComponentDatabase::equipment_database() {
    return EquipmentDatabase::database();
}

// Hands back a record by value, whereas the ammo and equipment lookups below return references to
// the tables' own records.
Dict ComponentDatabase::get_weapon(std::string_view weapon_id) {
    return WeaponsDatabase::get_weapon(weapon_id);
}
std::vector<Dict> ComponentDatabase::get_all_weapons() {
    return WeaponsDatabase::get_all();
}
std::vector<Dict> ComponentDatabase::get_weapons_by_category(int category) {
    return WeaponsDatabase::get_by_category(category);
}
bool ComponentDatabase::has_weapon(std::string_view weapon_id) {
    return WeaponsDatabase::has_weapon(weapon_id);
}

const Dict& ComponentDatabase::get_ammo(std::string_view ammo_id) {
    return AmmoDatabase::get_ammo(ammo_id);
}
const Dict& ComponentDatabase::get_ammo_for_weapon(std::string_view weapon_ammo_type) {
    return AmmoDatabase::get_ammo_for_weapon(weapon_ammo_type);
}
bool ComponentDatabase::has_ammo(std::string_view ammo_id) {
    return AmmoDatabase::has_ammo(ammo_id);
}
int ComponentDatabase::get_shots_per_ton(std::string_view ammo_id) {
    return AmmoDatabase::get_shots_per_ton(ammo_id);
}

const Dict& ComponentDatabase::get_equipment(std::string_view equipment_id) {
    return EquipmentDatabase::get_equipment(equipment_id);
}
bool ComponentDatabase::has_equipment(std::string_view equipment_id) {
    return EquipmentDatabase::has_equipment(equipment_id);
}
std::vector<const Dict*> ComponentDatabase::get_equipment_by_type(int type) {
    return EquipmentDatabase::get_equipment_by_type(type);
}
std::vector<const Dict*> ComponentDatabase::get_heat_sinks() {
    return EquipmentDatabase::get_heat_sinks();
}
std::vector<const Dict*> ComponentDatabase::get_jump_jets() {
    return EquipmentDatabase::get_jump_jets();
}
std::vector<const Dict*> ComponentDatabase::get_armor_types() {
    return EquipmentDatabase::get_armor_types();
}
std::vector<const Dict*> ComponentDatabase::get_engines() {
    return EquipmentDatabase::get_engines();
}
std::vector<const Dict*> ComponentDatabase::get_structures() {
    return EquipmentDatabase::get_structures();
}

// Gives records by value in catalogue order; the ids are not returned separately.
std::vector<Dict> ComponentDatabase::get_all_ammo() {
    std::vector<Dict> out;
    out.reserve(AmmoDatabase::database().size());
    for (const auto& [id, record] : AmmoDatabase::database())
        out.push_back(record.dict());
    return out;
}

std::vector<Dict> ComponentDatabase::get_all_equipment() {
    std::vector<Dict> out;
    out.reserve(EquipmentDatabase::database().size());
    for (const auto& [id, record] : EquipmentDatabase::database())
        out.push_back(record.dict());
    return out;
}

// The tables are tried in a fixed order, so an id present in more than one resolves to the weapon
// first, then the ammo, then the equipment. The pointer refers to the table's own record, and
// nullptr means none of them holds the id.
const Dict* ComponentDatabase::find_component(std::string_view component_id) {
    if (const Dict* weapon = WeaponsDatabase::find(component_id)) return weapon;
    if (const Dict* ammo = AmmoDatabase::find(component_id)) return ammo;
    return EquipmentDatabase::find(component_id);
}

// An unknown id gives an empty record; has_component tells whether the id exists.
Dict ComponentDatabase::get_component(std::string_view component_id) {
    const Dict* record = find_component(component_id);
    return record != nullptr ? *record : Dict{};
}

bool ComponentDatabase::has_component(std::string_view component_id) {
    return find_component(component_id) != nullptr;
}

// A key that is absent or not an array leaves its list unset instead of failing. The lists point
// into unit_record, so the record must outlive them and its arrays must stay in place while they
// are used.
UnitEntryLists ComponentDatabase::entry_lists(const Dict& unit_record) {
    UnitEntryLists lists;
    const Value* weapons = unit_record.find("weapons");
    if (weapons != nullptr && weapons->is_array()) lists.weapons = &weapons->array();
    const Value* equipment = unit_record.find("equipment");
    if (equipment != nullptr && equipment->is_array()) lists.equipment = &equipment->array();
    return lists;
}

// Same selection as entry_lists, but changes made through these lists land in the unit's own
// record.
MutableUnitEntryLists ComponentDatabase::mutable_entry_lists(Dict& unit_record) {
    MutableUnitEntryLists lists;
    Value* weapons = unit_record.find("weapons");
    if (weapons != nullptr && weapons->is_array()) lists.weapons = &weapons->array();
    Value* equipment = unit_record.find("equipment");
    if (equipment != nullptr && equipment->is_array()) lists.equipment = &equipment->array();
    return lists;
}

// One intact suite in either list is enough, wherever it is mounted; destroyed ones do not count.
bool ComponentDatabase::has_ecm_suite(const UnitEntryLists& unit) {
    return has_intact_id(unit, "ecm_suite");
}
bool ComponentDatabase::has_ecm_suite(const Dict& unit_record) {
    return has_ecm_suite(entry_lists(unit_record));
}

// Follows the same rule as the ECM question: any intact probe in either list answers yes.
bool ComponentDatabase::has_beagle_probe(const UnitEntryLists& unit) {
    return has_intact_id(unit, "beagle_probe");
}
bool ComponentDatabase::has_beagle_probe(const Dict& unit_record) {
    return has_beagle_probe(entry_lists(unit_record));
}

// The id, the intact state and the location must all hold for the same entry. A destroyed "case"
// in the asked location plus an intact one elsewhere therefore gives false.
bool ComponentDatabase::has_case_in_location(const UnitEntryLists& unit, std::string_view location) {
    bool found = false;
    for_each_entry(unit.weapons, unit.equipment, [&](const Dict& entry) {
        if (entry_has_string(entry, "id", "case") && entry_intact(entry) &&
            entry_has_string(entry, "location", location))
            found = true;
        return !found;
    });
    return found;
}

bool ComponentDatabase::has_case_in_location(const Dict& unit_record, std::string_view location) {
    return has_case_in_location(entry_lists(unit_record), location);
}

// Results come in mounting order, weapons list before equipment list. The pointers refer to the
// unit's own entries and are valid only while those arrays are unchanged.
std::vector<const Dict*> ComponentDatabase::get_explosive_ammo_in_location(const UnitEntryLists& unit,
                                                                           std::string_view location) {
    std::vector<const Dict*> out;
    for_each_entry(unit.weapons, unit.equipment, [&](const Dict& entry) {
        if (explosive_in(entry, location)) out.push_back(&entry);
        // Always continues, since every match is wanted, not just the first.
        return true;
    });
    return out;
}

// The entries can be changed through the result. Setting "destroyed" to true on one drops it from
// later queries, because explosive_in accepts intact entries only.
std::vector<Dict*> ComponentDatabase::get_explosive_ammo_in_location(const MutableUnitEntryLists& unit,
                                                                     std::string_view location) {
    std::vector<Dict*> out;
    for_each_entry(unit.weapons, unit.equipment, [&](Dict& entry) {
        if (explosive_in(entry, location)) out.push_back(&entry);
        return true;
    });
    return out;
}

std::vector<const Dict*> ComponentDatabase::get_explosive_ammo_in_location(const Dict& unit_record,
                                                                           std::string_view location) {
    return get_explosive_ammo_in_location(entry_lists(unit_record), location);
}

// Chosen for a non-const record; a const record selects the read-only overload above.
std::vector<Dict*> ComponentDatabase::get_explosive_ammo_in_location(Dict& unit_record,
                                                                     std::string_view location) {
    return get_explosive_ammo_in_location(mutable_entry_lists(unit_record), location);
}

// Upper bounds are inclusive: 55 gives 0.5, 56 and 85 give 1.0, and 86 gives 2.0. There is no
// lower limit, so zero or a negative tonnage also gives 0.5.
double ComponentDatabase::calculate_jump_jet_weight(int mech_tonnage) {
    if (mech_tonnage <= 55) return 0.5;
    if (mech_tonnage <= 85) return 1.0;
    return 2.0;
}

// The distance is the largest difference along the three hex axes, the third being the sum q + r.
// From (0, 0) to (2, 1) the differences are 2, 1 and 3, so the distance is 3; to (2, -1) they are
// 2, 1 and 1, so it is 2.
int ComponentDatabase::hex_distance(int q1, int r1, int q2, int r2) {
    // 64-bit differences: no overflow for any pair of int coordinates.
    const int64_t dq = std::llabs(static_cast<int64_t>(q2) - q1);
    const int64_t dr = std::llabs(static_cast<int64_t>(r2) - r1);
    const int64_t ds = std::llabs((static_cast<int64_t>(q1) + r1) - (static_cast<int64_t>(q2) + r2));
    int64_t d = dq > dr ? dq : dr;
    if (ds > d) d = ds;
    return static_cast<int>(d);
}

} // namespace vordane
