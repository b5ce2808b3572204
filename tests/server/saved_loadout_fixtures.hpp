// Saved loadouts as the loadout editor writes them and team setup turns them into lance rows: a light,
// a medium, a heavy and an assault chassis, each with energy, ballistic and missile weapons.
#pragma once

#include "frontend/loadout_conversion.hpp"
#include "rules/component_database.hpp"
#include "rules/mech_loadout.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vordane::test {

// A loadout as the editor saves it: chassis, then catalogue components mounted location by location.
struct SavedLoadout {
    const char* name;
    const char* chassis;
    int tonnage;
    int engine_rating;
    std::vector<std::pair<int, const char*>> mounts;
};

inline Dict saved_entry(const SavedLoadout& saved) {
    MechLoadout loadout;
    loadout.mech_name = saved.chassis;
    loadout.mech_tonnage = saved.tonnage;
    loadout.engine_rating = saved.engine_rating;
    for (const auto& [location, id] : saved.mounts)
        EXPECT_TRUE(loadout.add_component(location, ComponentDatabase::get_component(id)))
            << saved.name << id;
    loadout._recalculate_weight();
    Dict entry = loadout.to_dict();
    entry.set("name", saved.name);
    return entry;
}

// The row team setup hands to the battle for a slot holding that loadout.
inline Dict team_setup_row(const SavedLoadout& saved) {
    return LoadoutConversion::convert(saved.name, saved_entry(saved));
}

using Loc = MechLoadout::MechLocation;
// Light, medium, heavy and assault, each with energy, ballistic and missile weapons (the first weapon
// of each is one whose team-setup stats are no weaker than the weapon table's), ammunition, heat sinks
// and jump jets.
inline const SavedLoadout SAVED_LOADOUTS[] = {
    {"Scout",
     "Locust LCT-1V",
     20,
     160,
     {{Loc::RIGHT_ARM, "medium_laser"},
      {Loc::LEFT_ARM, "machine_gun"},
      {Loc::LEFT_TORSO, "srm2"},
      {Loc::LEFT_TORSO, "srm_ammo"},
      {Loc::LEFT_LEG, "jump_jet"}}},
    {"Brawler",
     "Hunchback HBK-4G",
     50,
     200,
     {{Loc::LEFT_ARM, "medium_laser"},
      {Loc::RIGHT_TORSO, "ac20"},
      {Loc::RIGHT_TORSO, "ac20_ammo"},
      {Loc::HEAD, "small_laser"},
      {Loc::LEFT_TORSO, "srm4"},
      {Loc::LEFT_TORSO, "heat_sink"}}},
    {"Sniper",
     "Warhammer WHM-6R",
     70,
     280,
     {{Loc::LEFT_ARM, "ppc"},
      {Loc::RIGHT_ARM, "ppc"},
      {Loc::LEFT_TORSO, "srm6"},
      {Loc::RIGHT_TORSO, "ac5"},
      {Loc::RIGHT_TORSO, "medium_pulse_laser"},
      {Loc::LEFT_TORSO, "double_heat_sink"}}},
    {"Anvil",
     "Atlas AS7-D",
     100,
     300,
     {{Loc::LEFT_TORSO, "lrm20"},
      {Loc::RIGHT_TORSO, "ac20"},
      {Loc::LEFT_TORSO, "lrm_ammo"},
      {Loc::LEFT_ARM, "large_laser"},
      {Loc::RIGHT_ARM, "er_large_laser"},
      {Loc::RIGHT_TORSO, "srm6"},
      {Loc::LEFT_TORSO, "streak_srm6"},
      {Loc::CENTER_TORSO, "heat_sink"}}},
};

} // namespace vordane::test
