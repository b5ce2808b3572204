// Team setup's figures for a saved loadout and its conversion into the lance row a battle fields.
#include "frontend/loadout_conversion.hpp"

#include "rules/component_types.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Makes one entry of a location's component list. The type decides whether an entry counts as a
// weapon, not the name: "AC/20 Ammo" below contains a weapon's name but is left out of the weapon
// rows.
Dict component(const std::string& name, int type) {
    return Dict{{"name", name}, {"type", type}};
}

} // namespace

// Walking is the engine rating divided by the tonnage, running is one and a half times that with
// the fraction dropped, and heat capacity is 20 plus the sinks. For the 35-ton case 245 / 35 gives
// 7, 7 * 1.5 = 10.5 gives 10, and 12 sinks give 32.
TEST(LoadoutConversion, MovementAndHeatFollowEngineTonnageAndSinks) {
    struct Case {
        int tonnage, engine, sinks, walk, run, heat_capacity;
    };
    for (const Case& c :
         std::vector<Case>{{100, 300, 10, 3, 4, 30}, {35, 245, 12, 7, 10, 32}, {50, 200, 10, 4, 6, 30}}) {
        Dict row = LoadoutConversion::convert("X", Dict{{"mech_tonnage", c.tonnage},
                                                        {"engine_rating", c.engine},
                                                        {"heat_sinks", c.sinks},
                                                        {"loadout", Dict{}}});
        EXPECT_EQ(row.get_int("walk_mp"), c.walk) << c.tonnage;
        EXPECT_EQ(row.get_int("run_mp"), c.run) << c.tonnage;
        EXPECT_EQ(row.get_int("heat_capacity"), c.heat_capacity) << c.tonnage;
        EXPECT_EQ(row.get_int("heat_dissipation"), c.sinks) << c.tonnage;
    }
    // A record without an engine moves at rating 200, while the slot shows no movement.
    EXPECT_EQ(LoadoutConversion::convert("X", Dict{{"mech_tonnage", 50}}).get_int("walk_mp"), 4);
    // Called directly, walk_mp fills in no default engine, so rating 0 gives 0. A tonnage of 0
    // also gives 0 instead of a division by zero.
    EXPECT_EQ(LoadoutConversion::walk_mp(0, 50), 0);
    EXPECT_EQ(LoadoutConversion::walk_mp(200, 0), 0);
}

// Without armor_weight the points follow from the tonnage, and heavier mechs get more per ton: 80
// / 20 is 4, 280 / 50 is 5.6, 720 / 100 is 7.2. A given weight takes over at 16 points a ton, so
// 9.5 gives 152. An empty record counts as 50 tons.
TEST(LoadoutConversion, ArmourPointsAndTheirSplit) {
    struct Case {
        Dict data;
        int points;
    };
    // The 45-ton case is sensitive to rounding: 45 * 5.6 is 252 on paper but 251 is expected, so
    // reordering the arithmetic or rounding to nearest can break it.
    for (const Case& c : std::vector<Case>{{Dict{{"mech_tonnage", 50}}, 280},
                                           {Dict{{"mech_tonnage", 45}}, 251},
                                           {Dict{{"mech_tonnage", 20}}, 80},
                                           {Dict{{"mech_tonnage", 75}}, 480},
                                           {Dict{{"mech_tonnage", 100}}, 720},
                                           {Dict{}, 280},
                                           {Dict{{"mech_tonnage", 50}, {"armor_weight", 9.5}}, 152}})
        EXPECT_EQ(LoadoutConversion::armor_points(c.data), c.points);

    Dict split = LoadoutConversion::armor_split(280);
    const std::vector<std::pair<const char*, int>> expected = {{"head", 8},
                                                               {"center_torso", 42},
                                                               {"center_torso_rear", 14},
                                                               {"left_torso", 33},
                                                               {"left_torso_rear", 11},
                                                               {"right_torso", 33},
                                                               {"right_torso_rear", 11},
                                                               {"left_arm", 30},
                                                               {"right_arm", 30},
                                                               {"left_leg", 33},
                                                               {"right_leg", 33}};
    int total = 0;
    // The loop looks up just the listed keys, so this size check is what catches an extra
    // location.
    ASSERT_EQ(split.size(), expected.size());
    for (const auto& [key, points] : expected) {
        EXPECT_EQ(split.get(key).get_int("max"), points) << key;
        EXPECT_EQ(split.get(key).get_int("current"), points) << key;
        total += points;
    }
    // The whole-number shares add up to 278, so 2 of the 280 points belong to no location. Code
    // that sums the split gets this lower figure.
    EXPECT_EQ(total, 278);
    // The head is not a fixed share of the total: 8 of 280 would scale to about 2.3 at 80 points,
    // yet 3 is expected.
    EXPECT_EQ(LoadoutConversion::armor_split(80).get("head").get_int("max"), 3);
}

TEST(LoadoutConversion, WeaponRowsByName) {
    struct Case {
        const char* name;
        int type, damage, heat, min_range, short_range, long_range;
    };
    using T = ComponentTypes;
    // Names with a prefix still find their row ("ER Large Laser", "Ultra AC/20"), while unmatched
    // ones such as "Autocannon/20", "Large Pulse Laser" and "MRM-10" get the fallback of 5 damage,
    // 3 heat and ranges 0/3/9. Missile racks take their size from the number in the name: an SRM
    // does 2 damage a tube, an LRM 1. Without a number, SRM counts as 6 tubes and LRM as 20. LRM
    // heat fits 0.3 a tube rounded down, so 15 tubes give 4.
    for (const Case& c : std::vector<Case>{
             {"ER Large Laser", T::WEAPON_ENERGY, 8, 8, 0, 5, 15},
             {"Ultra AC/20", T::WEAPON_BALLISTIC, 20, 7, 0, 3, 9},
             {"AC/10", T::WEAPON_BALLISTIC, 10, 3, 0, 5, 15},
             {"AC5", T::WEAPON_BALLISTIC, 5, 1, 0, 6, 20},
             {"ER PPC", T::WEAPON_ENERGY, 10, 10, 0, 6, 18},
             {"Small Laser", T::WEAPON_ENERGY, 3, 1, 0, 1, 3},
             {"Autocannon/20", T::WEAPON_BALLISTIC, 5, 3, 0, 3, 9},
             {"Large Pulse Laser", T::WEAPON_ENERGY, 5, 3, 0, 3, 9},
             {"MRM-10", T::WEAPON_MISSILE, 5, 3, 0, 3, 9},
             {"Streak SRM-6", T::WEAPON_MISSILE, 12, 3, 0, 3, 9},
             {"SRM 4", T::WEAPON_MISSILE, 8, 2, 0, 3, 9},
             {"SRM", T::WEAPON_MISSILE, 12, 3, 0, 3, 9},
             {"LRM-15", T::WEAPON_MISSILE, 15, 4, 6, 7, 21},
             {"LRM 5", T::WEAPON_MISSILE, 5, 1, 6, 7, 21},
             {"LRM", T::WEAPON_MISSILE, 20, 6, 6, 7, 21},
         }) {
        Dict w = LoadoutConversion::weapon_entry(c.name, c.type);
        EXPECT_EQ(w.get_string("name"), c.name);
        EXPECT_EQ(w.get_int("damage"), c.damage) << c.name;
        EXPECT_EQ(w.get_int("heat"), c.heat) << c.name;
        EXPECT_EQ(w.get_int("min_range"), c.min_range) << c.name;
        EXPECT_EQ(w.get_int("short_range"), c.short_range) << c.name;
        EXPECT_EQ(w.get_int("long_range"), c.long_range) << c.name;
    }
    // The type text comes from the component type, even for names that have no row of their own.
    EXPECT_EQ(LoadoutConversion::weapon_entry("Gauss", T::WEAPON_BALLISTIC).get_string("type"), "ballistic");
    EXPECT_EQ(LoadoutConversion::weapon_entry("Laser", T::WEAPON_ENERGY).get_string("type"), "energy");
    EXPECT_EQ(LoadoutConversion::weapon_entry("Rocket", T::WEAPON_MISSILE).get_string("type"), "missile");
}

TEST(LoadoutConversion, ARecordOfTheLanceInKeyOrder) {
    using T = ComponentTypes;
    Dict loadout{{"mech_name", "Hunchback HBK-4G"},
                 {"mech_tonnage", 50},
                 {"engine_rating", 200},
                 {"heat_sinks", 12},
                 {"loadout", Dict{{"1", Array{component("AC/20", T::WEAPON_BALLISTIC),
                                              component("AC/20 Ammo", T::EQUIPMENT_AMMO)}},
                                  {"4", Array{component("Medium Laser", T::WEAPON_ENERGY)}},
                                  {"6", Array{component("Jump Jet", T::EQUIPMENT_JUMPJET)}},
                                  {"7", Array{component("Improved Jump Jet", T::EQUIPMENT_JUMPJET),
                                              component("Heat Sink", T::EQUIPMENT_HEATSINK)}}}}};
    Dict row = LoadoutConversion::convert("Brawler", loadout);
    // Comparing the whole key list fixes the order of the fields as well as their presence, so
    // adding or moving a field in the row fails here.
    EXPECT_EQ(row.keys(), (std::vector<std::string>{"name", "mech_type", "tonnage", "walk_mp", "run_mp",
                                                    "jump_mp", "armor", "weapons", "heat_capacity",
                                                    "heat_dissipation", "gunnery_skill"}));
    EXPECT_EQ(row.get_string("name"), "Brawler");
    EXPECT_EQ(row.get_string("mech_type"), "Hunchback HBK-4G");
    // Both jets count, the improved one included, although they sit in different locations.
    EXPECT_EQ(row.get_int("jump_mp"), 2);
    ASSERT_EQ(row.get("weapons").array().size(), 2u);
    // Weapons keep the order of the location keys, "1" before "4".
    EXPECT_EQ(row.get("weapons").array()[0].get_string("name"), "AC/20");
    EXPECT_EQ(row.get("weapons").array()[1].get_string("name"), "Medium Laser");
    EXPECT_EQ(LoadoutConversion::weapon_count(loadout), 2);
    // The counters also accept records without component lists: a stored jump_mp or weapons array
    // is then used directly, and an empty record counts 0 weapons.
    EXPECT_EQ(LoadoutConversion::jump_jet_count(Dict{{"jump_mp", 3}}), 3);
    EXPECT_EQ(LoadoutConversion::weapon_count(Dict{{"weapons", Array{Dict{}, Dict{}}}}), 2);
    EXPECT_EQ(LoadoutConversion::weapon_count(Dict{}), 0);
}
