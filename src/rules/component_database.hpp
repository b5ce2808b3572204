// Front end of the component catalogue: the weapon, ammunition and equipment lookups, a search across
// the three tables, and questions about the components mounted on a unit (ECM, probes, CASE,
// explosive entries), besides the per-tonnage jump-jet weight and the hex distance.
//
// A unit is anything that holds its mounted entries in a "weapons" and an "equipment" list: the battle
// unit passes its two arrays through UnitEntryLists, the server passes its mech record (a dictionary
// with those keys) as it stands. The questions search both lists, weapons first, because the unit
// builder files ECM suites, probes, CASE and ammunition under "equipment".
#pragma once

#include "engine/core/value.hpp"
#include "rules/component_types.hpp"

#include <string_view>
#include <vector>

namespace vordane {

// Read-only view of a unit's two entry lists; a missing list counts as empty.
struct UnitEntryLists {
    const Array* weapons = nullptr;
    const Array* equipment = nullptr;
};

// The same with write access, for callers that mark the entries they get back.
struct MutableUnitEntryLists {
    Array* weapons = nullptr;
    Array* equipment = nullptr;
};

class ComponentDatabase {
  public:
    ComponentDatabase() = delete;

    using ComponentType = ComponentTypes::ComponentType;
    using WeaponCategory = ComponentTypes::WeaponCategory;

    // Read-only views of the three tables (id -> record, catalogue order).
    static const Dict& weapons_database();
    static const Dict& ammo_database();
    static const Dict& equipment_database();

    // Weapons: independent copies.
    static Dict get_weapon(std::string_view weapon_id);
    static std::vector<Dict> get_all_weapons();
    static std::vector<Dict> get_weapons_by_category(int category);
    static bool has_weapon(std::string_view weapon_id);

    // Ammunition and equipment: the tables' own records.
    static const Dict& get_ammo(std::string_view ammo_id);
    static const Dict& get_ammo_for_weapon(std::string_view weapon_ammo_type);
    static bool has_ammo(std::string_view ammo_id);
    static int get_shots_per_ton(std::string_view ammo_id);
    static const Dict& get_equipment(std::string_view equipment_id);
    static bool has_equipment(std::string_view equipment_id);
    static std::vector<const Dict*> get_equipment_by_type(int type);
    static std::vector<const Dict*> get_heat_sinks();
    static std::vector<const Dict*> get_jump_jets();
    static std::vector<const Dict*> get_armor_types();
    static std::vector<const Dict*> get_engines();
    static std::vector<const Dict*> get_structures();

    // Independent copies of every ammunition / equipment row, in catalogue order.
    static std::vector<Dict> get_all_ammo();
    static std::vector<Dict> get_all_equipment();

    // Weapons first, then ammunition, then equipment; an empty record when no table holds the id.
    // The result is a copy in every case (the tables stay untouched whatever the caller does).
    static Dict get_component(std::string_view component_id);
    // The same search without a copy: the table's own record, or nullptr.
    static const Dict* find_component(std::string_view component_id);
    static bool has_component(std::string_view component_id);

    // Views of a mech record's "weapons" and "equipment" lists (absent or non-list values: none).
    static UnitEntryLists entry_lists(const Dict& unit_record);
    static MutableUnitEntryLists mutable_entry_lists(Dict& unit_record);

    // An intact entry with "id" "ecm_suite" in either list.
    static bool has_ecm_suite(const UnitEntryLists& unit);
    static bool has_ecm_suite(const Dict& unit_record);
    // An intact entry with "id" "beagle_probe" in either list.
    static bool has_beagle_probe(const UnitEntryLists& unit);
    static bool has_beagle_probe(const Dict& unit_record);
    // An intact entry with "id" "case" whose "location" equals `location` exactly.
    static bool has_case_in_location(const UnitEntryLists& unit, std::string_view location);
    static bool has_case_in_location(const Dict& unit_record, std::string_view location);
    // Every intact entry flagged "explosive" whose "location" equals `location`: weapons first, then
    // equipment, each in list order. The entries themselves, not copies.
    static std::vector<const Dict*> get_explosive_ammo_in_location(const UnitEntryLists& unit,
                                                                   std::string_view location);
    static std::vector<Dict*> get_explosive_ammo_in_location(const MutableUnitEntryLists& unit,
                                                             std::string_view location);
    static std::vector<const Dict*> get_explosive_ammo_in_location(const Dict& unit_record,
                                                                   std::string_view location);
    static std::vector<Dict*> get_explosive_ammo_in_location(Dict& unit_record, std::string_view location);

    // Tons of one jump jet on a mech of that tonnage: 0.5 up to 55 t, 1.0 up to 85 t, 2.0 above.
    static double calculate_jump_jet_weight(int mech_tonnage);

    // Hex steps between two axial hexes (q, r).
    static int hex_distance(int q1, int r1, int q2, int r2);
    template <class Hex> static int hex_distance(const Hex& a, const Hex& b) {
        return hex_distance(a.q, a.r, b.q, b.r);
    }
};

} // namespace vordane
