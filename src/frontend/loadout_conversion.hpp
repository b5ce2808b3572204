// Team setup's reading of a saved loadout: the figures its slots show (movement, jump jets, armour
// points, weapon count) and the conversion of a loadout into the MechData of the lance it hands to the
// battle, with weapon stats looked up by name.
#pragma once

#include "engine/core/value.hpp"

#include <string>

namespace vordane {

class LoadoutConversion {
  public:
    LoadoutConversion() = delete;

    // Whole part of engine / tonnage, 0 unless both are above 0.
    static int walk_mp(int engine_rating, int tonnage);
    static int run_mp(int walk);
    // Without a "loadout" map the data's "jump_mp"; otherwise components whose name holds "jump jet".
    static int jump_jet_count(const Dict& data);
    // Armour tons ("armor_weight", else a share of "mech_tonnage") x 16, truncated.
    static int armor_points(const Dict& data);
    // "weapons" length; otherwise the ranged weapons among the components.
    static int weapon_count(const Dict& data);
    // The eleven armour locations split from the total.
    static Dict armor_split(int total_points);
    // One weapon entry for a component name and its ComponentType.
    static Dict weapon_entry(const std::string& name, int component_type);
    // The lance row of a saved loadout stored under `name`.
    static Dict convert(const std::string& name, const Dict& loadout);
};

} // namespace vordane
