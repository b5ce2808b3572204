// The editable loadout of one mech in the mech bay: the components mounted in each of its eight
// locations, the slot and mount rules, the weight, validation, a summary and the dictionary form
// (LoadoutData) in which loadouts are saved and handed on.
//
// The loadout map is keyed by the location's number as text ("0" .. "7"): dictionary keys are text
// in the value model, and a loadout read back from a JSON save has exactly those keys, so the
// per-location operations find its components whichever way it was stored.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <string>
#include <string_view>

namespace vordane {

class MechLoadout {
  public:
    enum MechLocation : int {
        HEAD = 0,
        CENTER_TORSO = 1,
        LEFT_TORSO = 2,
        RIGHT_TORSO = 3,
        LEFT_ARM = 4,
        RIGHT_ARM = 5,
        LEFT_LEG = 6,
        RIGHT_LEG = 7,
    };
    static constexpr int LOCATION_COUNT = 8;

    // Critical slots of each location, by MechLocation.
    static constexpr std::array<int, LOCATION_COUNT> CRITICAL_SLOTS = {6, 12, 12, 12, 12, 12, 6, 6};

    // The fixed parts of a location: {"name": text, "slots": integer} each, in order.
    static const Array& fixed_components(int location);
    // Slots the fixed parts take.
    static int fixed_slots(int location);
    // The member name ("HEAD", "CENTER_TORSO", ...); "UNKNOWN" outside 0 .. 7.
    static std::string location_member_name(int location);
    // The loadout map key of a location ("0" .. "7").
    static std::string location_key(int location);
    // The location a map key names: "3", "3.0" or " 3" -> 3; -1 for anything else.
    static int parse_location_key(std::string_view key);

    MechLoadout();

    std::string mech_name;
    int mech_tonnage = 50;
    int engine_rating = 200;
    // Stored and restored only; every calculation counts the mounted heat sinks instead.
    int heat_sinks = 10;
    // location key -> Array of MountedComponent, in mounting order.
    Dict loadout;
    double current_weight = 0.0;
    double armor_weight = 0.0;
    double structure_weight = 0.0;
    double engine_weight = 0.0;

    // Free critical slots, never below 0.
    int get_available_slots(int location) const;
    int _calculate_engine_slots() const;
    int _calculate_gyro_slots() const;
    // Tons of the gyroscope: engine_rating / 100 rounded up.
    int calculate_gyro_weight() const;
    double calculate_engine_weight() const;

    // Mounts a deep copy when the slots suffice and the mount rule allows it.
    bool add_component(int location, const Dict& component_data);
    // The index counts mounted components of that location in mounting order.
    bool remove_component(int location, int component_index);
    // The mount rule alone (legs take no energy, ballistic or missile weapon; CASE only in a side torso).
    static bool can_mount_in_location(const Dict& component, int location);

    // The components mounted in a location (empty when it has none).
    const Array& components_in(int location) const;

    void _recalculate_weight();
    double get_available_weight() const;

    // {"valid", "errors", "warnings"}
    Dict is_valid_loadout() const;
    // {"tonnage", "current_weight", "available_weight", "weapons_count", "total_heat", "total_damage",
    //  "engine_rating", "heat_sinks"}
    Dict get_loadout_summary() const;
    int get_total_heat_sinks() const;

    // LoadoutData: "mech_name", "mech_tonnage", "engine_rating", "heat_sinks", "armor_weight",
    // "current_weight", "loadout".
    Dict to_dict() const;
    // Numbers are read leniently (a JSON round trip turns them into reals); location keys are brought
    // back to "0" .. "7"; the weight is recalculated.
    void from_dict(const Dict& data);

  private:
    Array* _list_for(int location, bool create);
};

} // namespace vordane
