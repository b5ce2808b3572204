// The unit builder: MechData onto units (deep copies, defaults, control and side), units from the server,
// loadout conversion, and the default armor and structure rows by tonnage.
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/core/random.hpp"
#include "rules/mech_data.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace vordane;

namespace {

// Armor and structure maps hold a small map for each location, with "current" and "max"; this
// reads the points left there.
int current(const Dict& map, const char* loc) {
    return static_cast<int>(map.get(loc, Value()).get_int("current"));
}

// One loadout entry. `type` decides which list the conversion files it in, and `extra` adds keys
// that only some components carry, such as a sink's "heat_dissipation".
Dict component(const char* id, int type, Dict extra = {}) {
    Dict c{{"id", id}, {"name", id}, {"type", type}};
    c.merge(extra);
    return c;
}

} // namespace

TEST(DefaultArmor, RowsByTonnage) {
    struct Row {
        int tonnage, head, center, center_rear, side, side_rear, arm, leg;
    };
    // Every tonnage from 20 to 100 in steps of 5. Paired locations share one column, and the loop
    // reads only one side of each pair.
    const Row rows[] = {
        {20, 9, 12, 3, 8, 2, 6, 5},       {25, 9, 16, 4, 10, 3, 8, 7},       {30, 9, 19, 4, 12, 3, 9, 8},
        {35, 9, 22, 5, 14, 4, 11, 10},    {40, 9, 25, 6, 16, 5, 12, 11},     {45, 9, 28, 7, 18, 5, 14, 12},
        {50, 9, 32, 8, 20, 6, 16, 14},    {55, 9, 35, 8, 22, 7, 17, 15},     {60, 9, 38, 9, 24, 7, 19, 17},
        {65, 9, 41, 10, 27, 8, 20, 18},   {70, 9, 44, 11, 29, 8, 22, 20},    {75, 9, 48, 12, 31, 9, 24, 21},
        {80, 10, 51, 12, 33, 10, 25, 23}, {85, 10, 54, 13, 35, 10, 27, 24},  {90, 11, 57, 14, 37, 11, 28, 25},
        {95, 12, 60, 15, 39, 12, 30, 27}, {100, 12, 64, 16, 41, 12, 32, 28},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tonnage);
        Dict armor = MechFactory::generate_default_armor(r.tonnage);
        // Compares the key order as well as the names, so reordering the locations fails here. It
        // is an ASSERT because the reads below rely on these keys.
        ASSERT_EQ(armor.keys(),
                  (std::vector<std::string>(ARMOR_LOCATION_NAMES.begin(), ARMOR_LOCATION_NAMES.end())));
        EXPECT_EQ(current(armor, "head"), r.head);
        EXPECT_EQ(current(armor, "center_torso"), r.center);
        EXPECT_EQ(current(armor, "center_torso_rear"), r.center_rear);
        EXPECT_EQ(current(armor, "left_torso"), r.side);
        EXPECT_EQ(current(armor, "right_torso_rear"), r.side_rear);
        EXPECT_EQ(current(armor, "right_arm"), r.arm);
        EXPECT_EQ(current(armor, "left_leg"), r.leg);
        // A new unit starts undamaged, so the maximum equals the current points.
        EXPECT_EQ(armor.get("left_leg", Value()).get_int("max"), r.leg);
    }
}

TEST(DefaultStructure, NearestTableRow) {
    struct Row {
        int tonnage, head, center, side, arm, leg;
    };
    // Tonnages between rows go to the nearer one: 52 takes the 50-ton row (center 16) and 53 the
    // 55-ton row (center 18), while 72 is closer to 70 than to 75. Values outside the table stop
    // at its ends, so 15 and -5 give the 20-ton row and 130 the 100-ton row.
    const Row rows[] = {
        {15, 3, 6, 5, 3, 4},     {20, 3, 6, 5, 3, 4},     {52, 3, 16, 12, 8, 12},   {53, 3, 18, 13, 9, 13},
        {65, 3, 21, 15, 10, 15}, {72, 3, 22, 15, 11, 15}, {130, 3, 31, 21, 17, 21}, {-5, 3, 6, 5, 3, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tonnage);
        Dict s = MechFactory::generate_default_structure(r.tonnage);
        // Structure has no rear entries, hence LOCATION_NAMES and not the longer list used for
        // armor.
        ASSERT_EQ(s.keys(), (std::vector<std::string>(LOCATION_NAMES.begin(), LOCATION_NAMES.end())));
        EXPECT_EQ(current(s, "head"), r.head);
        EXPECT_EQ(current(s, "center_torso"), r.center);
        EXPECT_EQ(current(s, "left_torso"), r.side);
        EXPECT_EQ(current(s, "right_torso"), r.side);
        EXPECT_EQ(current(s, "left_arm"), r.arm);
        EXPECT_EQ(current(s, "right_leg"), r.leg);
    }
}

TEST(LoadoutConversion, EmptyLoadout) {
    MechFactory factory;
    auto data = factory.convert_loadout_to_mech_data(
        Dict{{"mech_name", "Test"}, {"mech_tonnage", 50}, {"engine_rating", 200}, {"loadout", Dict{}}});
    ASSERT_TRUE(data.has_value());
    // The order of the keys is part of the check. All of them are there even for an empty loadout,
    // so readers need not test for a missing list.
    EXPECT_EQ(data->keys(), (std::vector<std::string>{"name", "tonnage", "walk_mp", "run_mp", "jump_mp",
                                                      "weapons", "equipment", "critical_slots", "ammo",
                                                      "heat_capacity", "heat_dissipation", "gunnery_skill",
                                                      "piloting_skill", "armor", "structure"}));
    // 200 / 50 = 4 walking points, and running is one and a half times that, 6. With no heat sinks
    // in the loadout, capacity and dissipation keep their base values of 30 and 10.
    EXPECT_EQ(data->get_int("walk_mp"), 4);
    EXPECT_EQ(data->get_int("run_mp"), 6);
    EXPECT_EQ(data->get_int("jump_mp"), 0);
    EXPECT_EQ(data->get_int("heat_capacity"), 30);
    EXPECT_EQ(data->get_int("heat_dissipation"), 10);
    EXPECT_EQ(data->get_int("gunnery_skill"), 4);
    EXPECT_EQ(data->get_int("piloting_skill"), 5);
    EXPECT_TRUE(data->get("weapons").array().empty());
    const Dict& slots = data->get("critical_slots").dict();
    EXPECT_EQ(slots.keys(), (std::vector<std::string>(LOCATION_NAMES.begin(), LOCATION_NAMES.end())));
    // Every location has its list of slots even when nothing is mounted there.
    for (const auto& [loc, list] : slots)
        EXPECT_TRUE(list.array().empty()) << loc;
    EXPECT_EQ(data->get("armor"), Value(MechFactory::generate_default_armor(50)));
    EXPECT_EQ(data->get("structure"), Value(MechFactory::generate_default_structure(50)));

    // Without an engine rating: 200. 300 / 100 and 250 / 35 truncate.
    EXPECT_EQ(factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 50}})->get_int("walk_mp"), 4);
    auto atlas = factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 100}, {"engine_rating", 300}});
    EXPECT_EQ(atlas->get_int("walk_mp"), 3);
    // 3 x 1.5 = 4.5, rounded down.
    EXPECT_EQ(atlas->get_int("run_mp"), 4);
    // 250 / 35 is a little over 7. Running follows from the truncated 7, so 10.5 becomes 10.
    auto light = factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 35}, {"engine_rating", 250}});
    EXPECT_EQ(light->get_int("walk_mp"), 7);
    EXPECT_EQ(light->get_int("run_mp"), 10);
    // A missing tonnage is not a tonnage of 0: the empty loadout falls back to defaults and
    // converts, while an explicit 0 gives no result, as the walking points divide by the tonnage.
    EXPECT_EQ(factory.convert_loadout_to_mech_data(Dict{})->get_string("name"), "Custom Mech");
    // No movement points follow from no tonnage.
    EXPECT_FALSE(factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 0}}).has_value());
}

TEST(LoadoutConversion, ComponentsFiledByTypeAndLocation) {
    MechFactory factory;
    // Location keys come as whole numbers, as decimals in text ("2.0"), as names, and as a number
    // outside the known ones ("9"). "4" and "left_arm" mean the same place, so their components
    // must end up together.
    Dict loadout{{"mech_tonnage", 50},
                 {"loadout", Dict{{"4", Array{component("medium_laser", 0), component("jump_jet", 6)}},
                                  {"2.0", Array{component("ac10_ammo", 10), component("case", 12)}},
                                  {"left_arm", Array{component("srm4", 2)}},
                                  {"9", Array{component("heat_sink", 5, Dict{{"heat_dissipation", 2}}),
                                              component("jump_jet", 6)}},
                                  {"6", Array{component("heat_sink", 5, Dict{{"heat_dissipation", 2}}),
                                              component("jump_jet", 6), component("ecm_suite", 7)}}}}};
    auto data = factory.convert_loadout_to_mech_data(loadout);
    ASSERT_TRUE(data.has_value());
    // One point for each jump jet: keys 4, 9 and 6 hold one each.
    EXPECT_EQ(data->get_int("jump_mp"), 3);
    // Two sinks of 2 points each raise both values: 10 + 4 = 14 and 30 + 4 = 34. The sink under
    // the unknown key 9 counts too.
    EXPECT_EQ(data->get_int("heat_dissipation"), 14);
    EXPECT_EQ(data->get_int("heat_capacity"), 34);
    const Array& weapons = data->get("weapons").array();
    ASSERT_EQ(weapons.size(), 2u);
    EXPECT_EQ(weapons[0].get_string("location"), "left_arm");
    EXPECT_EQ(weapons[1].get_string("id"), "srm4");
    EXPECT_EQ(weapons[1].get_string("location"), "left_arm");
    ASSERT_EQ(data->get("ammo").array().size(), 1u);
    EXPECT_EQ(data->get("ammo").array()[0].get_string("location"), "left_torso");
    const Array& equipment = data->get("equipment").array();
    // Only "case" and "ecm_suite" are equipment. Sinks and jump jets go into the movement and heat
    // numbers and the critical slots, but not into this list.
    ASSERT_EQ(equipment.size(), 2u);
    EXPECT_EQ(equipment[0].get_string("id"), "case");
    EXPECT_EQ(equipment[1].get_string("location"), "left_leg");
    const Dict& slots = data->get("critical_slots").dict();
    // Two components from key 4 and one from "left_arm".
    EXPECT_EQ(slots.get("left_arm", Value()).array().size(), 3u);
    EXPECT_EQ(slots.get("center_torso", Value()).array().size(), 2u); // key 9
    EXPECT_EQ(slots.get("left_leg", Value()).array().size(), 3u);
    EXPECT_EQ(MechFactory::convert_location_to_string(Value(7)), "right_leg");
    // An unknown number or no value at all falls back to the center torso, while a text that is no
    // number comes back unchanged, even if it names no real location.
    EXPECT_EQ(MechFactory::convert_location_to_string(Value(12)), "center_torso");
    EXPECT_EQ(MechFactory::convert_location_to_string(Value("arm")), "arm");
    EXPECT_EQ(MechFactory::convert_location_to_string(Value()), "center_torso");
}

TEST(UnitBuilding, DataOntoTheUnitWithDefaults) {
    MechFactory factory;
    Dict armor = MechFactory::generate_default_armor(55);
    // Carries two different structures, of 55 and of 20 tons, so the center torso tells which key
    // was read: 18 or 6. Jump points, piloting skill and heat capacity are left out to show their
    // defaults.
    Dict data{{"name", "Hunchback HBK-4G"},
              {"tonnage", 55},
              {"walk_mp", 4},
              {"run_mp", 6},
              {"armor", armor},
              {"internal_structure", MechFactory::generate_default_structure(55)},
              {"structure", MechFactory::generate_default_structure(20)},
              {"weapons", Array{Dict{{"name", "AC/20"}, {"location", "right_torso"}}}},
              {"equipment", Array{Dict{{"name", "CASE"}, {"location", "right_torso"}}}},
              {"ammo", Array{Dict{{"name", "AC/20 Ammo"}, {"location", "right_torso"}}}},
              {"gunnery_skill", 3},
              {"heat_dissipation", 12.0}};
    std::unique_ptr<Mech> mech = factory.create_for_deployment(data, "enemy");
    EXPECT_EQ(mech->mech_name, "Hunchback HBK-4G");
    // A new unit starts with its walking points as movement.
    EXPECT_EQ(mech->current_movement, 4);
    EXPECT_EQ(mech->jump_mp, 0);
    EXPECT_EQ(current(mech->structure, "center_torso"), 18); // "internal_structure" wins
    ASSERT_EQ(mech->equipment.size(), 2u);
    EXPECT_EQ(mech->equipment[1].get_string("name"), "AC/20 Ammo"); // bins after the equipment
    EXPECT_EQ(mech->pilot_skill, 3);
    EXPECT_EQ(mech->piloting_skill, 5);
    EXPECT_EQ(mech->heat_dissipation, 12);
    EXPECT_EQ(mech->heat_capacity, 30);
    EXPECT_EQ(mech->get_team(), "enemy");
    EXPECT_FALSE(mech->is_player_controlled);
    // With no "pilot_name" in the record, the name comes from the side.
    EXPECT_EQ(mech->pilot_name, "Enemy");
    EXPECT_EQ(mech->get_z_index(), MechFactory::UNIT_Z_INDEX);
    // -1 marks a unit that has no network id.
    EXPECT_EQ(mech->get_network_id(), -1);

    // Nothing in the record is required: an empty one still gives a complete 50-ton unit.
    std::unique_ptr<Mech> bare = factory.create_for_deployment(Dict{}, "player");
    EXPECT_EQ(bare->mech_name, "Unknown");
    EXPECT_EQ(bare->tonnage, 50);
    EXPECT_EQ(bare->walk_mp, 4);
    EXPECT_EQ(bare->run_mp, 6);
    EXPECT_EQ(bare->armor, Mech::default_armor());
    EXPECT_EQ(bare->pilot_name, "Player");
    EXPECT_TRUE(bare->is_player_controlled);
}

TEST(UnitBuilding, ARecordWithoutStructureTakesTheRowOfItsTonnage) {
    struct Case {
        int tonnage;
        int center_torso, side_torso, arm, leg;
    };
    // Light units show a wrong fallback most clearly: the 50-ton row has 16 in the center torso
    // where 20 tons has 6.
    const Case cases[] = {{20, 6, 5, 3, 4}, {25, 8, 6, 4, 6}, {30, 10, 7, 5, 7}, {35, 11, 8, 6, 8}};
    MechFactory factory;
    for (const Case& c : cases) {
        // No structure key at all, and an armor map that is present but empty.
        const Dict library_like{{"name", "Light"}, {"tonnage", c.tonnage}, {"armor", Dict{}}};
        std::unique_ptr<Mech> mech = factory.create_for_deployment(library_like, "player");
        EXPECT_EQ(mech->structure, MechFactory::generate_default_structure(c.tonnage)) << c.tonnage;
        EXPECT_EQ(current(mech->structure, "center_torso"), c.center_torso) << c.tonnage;
        EXPECT_EQ(current(mech->structure, "left_torso"), c.side_torso) << c.tonnage;
        EXPECT_EQ(current(mech->structure, "right_arm"), c.arm) << c.tonnage;
        EXPECT_EQ(current(mech->structure, "left_leg"), c.leg) << c.tonnage;
        EXPECT_EQ(current(mech->structure, "head"), 3) << c.tonnage;

        // Structure that is no map counts as none; a unit the server announces is built the same way.
        Dict broken = library_like;
        broken.set("internal_structure", 7);
        EXPECT_EQ(factory.create_for_deployment(broken, "enemy")->structure, mech->structure) << c.tonnage;
        // The four ways to build a unit tried here have to agree on the structure for a tonnage,
        // or the same unit would differ between a local game and an online one.
        EXPECT_EQ(factory.create_from_network(1, library_like, {0, 0}, 0, "enemy")->structure,
                  mech->structure)
            << c.tonnage;
        EXPECT_EQ(factory.create_basic("Light", {0, 0}, c.tonnage, 6, 9, 0, "enemy")->structure,
                  mech->structure)
            << c.tonnage;
    }
}

TEST(UnitBuilding, CopiesAreIndependent) {
    MechFactory factory;
    Dict data{
        {"armor", MechFactory::generate_default_armor(50)},
        {"weapons", Array{Dict{{"name", "PPC"}, {"location", "right_arm"}}}},
        {"critical_slots", Dict{{"right_arm", Array{Dict{{"name", "PPC"}, {"location", "right_arm"}}}}}}};
    // A separate copy taken before any unit is built, to compare the source record with after the
    // damage.
    const Dict original = data;
    std::unique_ptr<Mech> a = factory.create_for_deployment(data, "player");
    std::unique_ptr<Mech> b = factory.create_for_deployment(data, "player");
    // At the default 50 tons the arm has 16 armor and 8 structure, so 40 points destroy it and
    // mark the weapon there. If the lists were shared, the mark would also show in the record and
    // in the second unit.
    a->take_damage("right_arm", 40);
    EXPECT_TRUE(a->weapons[0].get_bool("destroyed"));
    EXPECT_EQ(data, original);
    EXPECT_EQ(b->armor, original.get("armor").dict());
    EXPECT_FALSE(b->weapons[0].get_bool("destroyed"));
    // The unit's own lists are separate too.
    EXPECT_FALSE(a->critical_slots.get("right_arm", Value()).array()[0].get_bool("destroyed"));
}

TEST(UnitBuilding, ControlLocalAndOnline) {
    MechFactory local;
    // Without a configuration only the "player" side is controlled here.
    EXPECT_FALSE(local.create_for_deployment(Dict{}, "enemy")->is_player_controlled);

    MechFactory online;
    // Online, control follows the side named here, so "enemy" is the local player's and "player"
    // the opponent's.
    online.configure(nullptr, true, "enemy");
    std::unique_ptr<Mech> mine = online.create_for_deployment(Dict{}, "enemy");
    EXPECT_TRUE(mine->is_player_controlled);
    // The default pilot name goes by side, not by control, so the local player's unit is still
    // called "Enemy". A name in the record wins over it.
    EXPECT_EQ(mine->pilot_name, "Enemy");
    std::unique_ptr<Mech> theirs = online.create_for_deployment(Dict{{"pilot_name", "Vega"}}, "player");
    EXPECT_FALSE(theirs->is_player_controlled);
    EXPECT_EQ(theirs->pilot_name, "Vega");
}

TEST(UnitBuilding, UnconfiguredPlacementLeavesTheUnitUnplaced) {
    MechFactory factory;
    // The hex passed in is not used while the factory is unconfigured. The unit keeps (0,0), but
    // its side and control are still set.
    std::unique_ptr<Mech> mech = factory.create_player_mech(Dict{}, {4, 7});
    EXPECT_EQ(mech->get_team(), "player");
    EXPECT_TRUE(mech->is_player_controlled);
    EXPECT_EQ(mech->hex_position, (HexCoord{0, 0}));

    // After the hex come tonnage, walking, running and jumping points, then the side.
    std::unique_ptr<Mech> basic = factory.create_basic("Locust", {2, 2}, 20, 8, 12, 0, "enemy");
    EXPECT_EQ(basic->tonnage, 20);
    EXPECT_EQ(basic->current_movement, 8);
    EXPECT_EQ(basic->pilot_name, "Enemy");
    // The default armor is the same map at any tonnage, unlike the default structure, which
    // follows the tonnage.
    EXPECT_EQ(basic->armor, Mech::default_armor());
}

TEST(UnitBuilding, FromTheServer) {
    // A type of its own, so the cast below proves that the unit came from mech_scene.
    struct Marked : Mech {};
    MechFactory factory;
    int built = 0;
    // Replaces the way the bare unit is made; the factory then fills it in. It must be called
    // exactly once for each unit.
    factory.mech_scene = [&] {
        ++built;
        return std::make_unique<Marked>();
    };
    std::unique_ptr<Mech> mech = factory.create_from_network(7, Dict{{"name", "Atlas"}}, {3, 9}, 4, "enemy");
    EXPECT_EQ(built, 1);
    EXPECT_NE(dynamic_cast<Marked*>(mech.get()), nullptr);
    EXPECT_EQ(mech->get_network_id(), 7);
    EXPECT_EQ(mech->get_team(), "enemy");
    // Unlike create_player_mech above, this call sets the hex even on an unconfigured factory.
    EXPECT_EQ(mech->hex_position, (HexCoord{3, 9}));
    EXPECT_EQ(mech->facing, 4);
    // Units from the server keep z index 0, while create_for_deployment sets UNIT_Z_INDEX.
    EXPECT_EQ(mech->get_z_index(), 0);
}

TEST(UnitBuilding, ConvertedLoadoutWithoutWeaponsGetsDefaultWeapons) {
    test::TreeHarness harness;
    MechFactory factory;
    auto data = factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 50}});
    // The converted record has an empty weapon list. The four weapons are read after the unit has
    // joined the tree, which now owns it.
    Mech* mech = harness.tree->root()->add_child_as(factory.create_for_deployment(*data, "player"));
    EXPECT_EQ(mech->weapons.size(), 4u);
    EXPECT_EQ(current(mech->structure, "center_torso"), 16);
}

// MechData from outside (an edited save, a team setup, the server) is brought into the catalogue's ranges,
// so no rule meets a number no catalogue unit has: a fall on a "two-billion-ton" unit draws ten times.
TEST(UnitBuilding, NumbersAreBoundedToTheCatalogueRanges) {
    // `field` points to the member that the key fills, so one loop can check a different number in
    // each row.
    struct Case {
        const char* key;
        Value value;
        int expected;
        int Mech::*field;
    };
    // Each key gets values below, above or inside its range, as int, 64-bit and floating point.
    // The limit has to be applied before narrowing to int: the low 32 bits of 2^40 are all 0, so
    // cutting first would give 0 running points and not 20, and 1e300 fits no integer type.
    const Case cases[] = {
        {"tonnage", 2'000'000'000, 100, &Mech::tonnage},
        {"tonnage", 1e300, 100, &Mech::tonnage},
        {"tonnage", -5, 20, &Mech::tonnage},
        {"tonnage", 75, 75, &Mech::tonnage},
        {"walk_mp", 2'000'000'000, 20, &Mech::walk_mp},
        {"walk_mp", 5, 5, &Mech::walk_mp},
        {"run_mp", -1, 0, &Mech::run_mp},
        {"run_mp", int64_t{1} << 40, 20, &Mech::run_mp},
        {"jump_mp", 99, 10, &Mech::jump_mp},
        {"heat_capacity", 5'000'000'000LL, 120, &Mech::heat_capacity},
        {"heat_dissipation", -3, 0, &Mech::heat_dissipation},
        {"heat_dissipation", 12.0, 12, &Mech::heat_dissipation},
        {"gunnery_skill", 1e12, 8, &Mech::pilot_skill},
        {"piloting_skill", -7, 0, &Mech::piloting_skill},
    };
    MechFactory factory;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value.to_string());
        std::unique_ptr<Mech> mech = factory.create_for_deployment(Dict{{c.key, c.value}}, "enemy");
        EXPECT_EQ((*mech).*c.field, c.expected);
        // The server's record has to pass through the same limits as a local one.
        std::unique_ptr<Mech> online =
            factory.create_from_network(1, Dict{{c.key, c.value}}, {0, 0}, 0, "enemy");
        EXPECT_EQ((*online).*c.field, c.expected);
    }
    std::unique_ptr<Mech> huge = factory.create_for_deployment(Dict{{"tonnage", 2'000'000'000}}, "enemy");
    ASSERT_EQ(huge->tonnage, 100);
    EXPECT_EQ(huge->current_movement, 4);
    // Starts the count at 0, so that only the draws of the fall are measured. At the bounded 100
    // tons it does 10 points with 10 draws.
    Random::global().reset_draw_count();
    EXPECT_EQ(huge->fall_prone().points, 10);
    EXPECT_EQ(Random::global().draw_count(), 10u);
}

// A loadout is a file a player can edit: an absurd engine or tonnage gives the catalogue's extremes, and
// heat sinks of any size cannot overflow the sums.
TEST(LoadoutConversion, AbsurdNumbersStayInRange) {
    MechFactory factory;
    // The tonnage is raised to 20 and the engine rating cut to 400 before dividing. Running is
    // derived from the 20 walking points and may reach 30 here; the limit of 20 on "run_mp" is
    // applied when a unit is built from the record.
    auto fast = factory.convert_loadout_to_mech_data(
        Dict{{"mech_tonnage", 1}, {"engine_rating", std::numeric_limits<int>::max()}});
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(fast->get_int("tonnage"), 20);
    EXPECT_EQ(fast->get_int("walk_mp"), 20); // 400 / 20
    EXPECT_EQ(fast->get_int("run_mp"), 30);
    EXPECT_EQ(
        factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 5'000'000'000LL}})->get_int("tonnage"),
        100);
    // A negative rating gives no movement, not negative points.
    EXPECT_EQ(factory.convert_loadout_to_mech_data(Dict{{"engine_rating", -300}})->get_int("walk_mp"), 0);

    // Three sinks add up to 6,000,000,000, more than a 32-bit int can hold, so the sum must be
    // kept in range before it is narrowed. The results stop at the upper limits of 100 and 120.
    Array sinks;
    for (int i = 0; i < 3; ++i)
        sinks.push_back(component("heat_sink", 5, Dict{{"heat_dissipation", 2'000'000'000}}));
    auto hot =
        factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 50}, {"loadout", Dict{{"1", sinks}}}});
    EXPECT_EQ(hot->get_int("heat_dissipation"), 100);
    EXPECT_EQ(hot->get_int("heat_capacity"), 120);
    // The same in the other direction: a huge negative sink takes both values down to 0 and no
    // further.
    Array cold{component("heat_sink", 5, Dict{{"heat_dissipation", -2'000'000'000}})};
    auto frozen =
        factory.convert_loadout_to_mech_data(Dict{{"mech_tonnage", 50}, {"loadout", Dict{{"1", cold}}}});
    EXPECT_EQ(frozen->get_int("heat_dissipation"), 0);
    EXPECT_EQ(frozen->get_int("heat_capacity"), 0);
}
