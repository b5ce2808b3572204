// The three catalogue tables: row counts and order, absent keys, copies against own records, the
// ammunition binding and the lookups' answers for unknown ids.
#include "rules/ammo_database.hpp"
#include "rules/component_database.hpp"
#include "rules/equipment_database.hpp"
#include "rules/weapons_database.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vordane;
using CT = ComponentTypes;

namespace {

// Each pointer is dereferenced unchecked, so the rows must be non-null. The ids keep the order of
// the rows, which lets a test compare a lookup's content and order with one plain list.
std::vector<std::string> ids_of(const std::vector<const Dict*>& rows) {
    std::vector<std::string> out;
    for (const Dict* r : rows)
        out.push_back(r->get_string("id"));
    return out;
}

// Counts the rows where the key is present, whatever its value: a row holding false or 0 still
// counts. That is why requires_ammo is expected on all 62 weapons although medium_laser stores
// false there.
int count_rows_with(const Dict& table, const char* key) {
    int n = 0;
    for (const auto& [id, row] : table)
        n += row.has(key) ? 1 : 0;
    return n;
}

} // namespace

// Positions are part of what is pinned, so a row inserted in the middle of the table shifts the
// later indices and must be followed by new numbers here.
TEST(WeaponsCatalogueTest, RowsComeInCatalogueOrder) {
    auto all = WeaponsDatabase::get_all();
    // The assertion stops the test on a wrong size, since front() and the fixed indices up to 54
    // would otherwise read past the end of a shorter list.
    ASSERT_EQ(all.size(), 62u);
    EXPECT_EQ(all.front().get_string("id"), "small_laser");
    EXPECT_EQ(all.back().get_string("id"), "thunderbolt20");
    EXPECT_EQ(all[17].get_string("id"), "lrm20");
    EXPECT_EQ(all[18].get_string("id"), "small_pulse_laser");
    EXPECT_EQ(all[53].get_string("id"), "narc");
    EXPECT_EQ(all[54].get_string("id"), "tag");
    for (const auto& [id, row] : WeaponsDatabase::database())
        EXPECT_EQ(row.get_string("id"), id);

    struct CategoryCase {
        int category;
        size_t count;
        const char* first;
        const char* last;
    };
    // The counts add up to the whole table, 16 + 20 + 26 = 62. The filter keeps catalogue order,
    // so tag, at index 54 behind the missile row narc at 53, still comes last among the energy
    // rows.
    for (const auto& c : {CategoryCase{CT::ENERGY, 16, "small_laser", "tag"},
                          CategoryCase{CT::BALLISTIC, 20, "ac2", "heavy_mg"},
                          CategoryCase{CT::MISSILE, 26, "srm2", "thunderbolt20"}}) {
        auto rows = WeaponsDatabase::get_by_category(c.category);
        // An empty result must not reach front() and back(). A failed assertion leaves the whole
        // test, so the categories after it are not checked in that run.
        ASSERT_EQ(rows.size(), c.count) << c.first;
        EXPECT_EQ(rows.front().get_string("id"), c.first);
        EXPECT_EQ(rows.back().get_string("id"), c.last);
    }
    // A category that no weapon row carries gives an empty list, whether it is a named one or an
    // arbitrary number.
    EXPECT_TRUE(WeaponsDatabase::get_by_category(CT::PHYSICAL).empty());
    EXPECT_TRUE(WeaponsDatabase::get_by_category(99).empty());
}

// Type and category differ in just two rows: tag counts as energy and narc as missile by category,
// but both have the special type. Hence 15 energy and 25 missile rows by type against 16 and 26 by
// category.
TEST(WeaponsCatalogueTest, TypesFollowCategoriesExceptSpecialRows) {
    std::map<int, int> per_type;
    for (const auto& [id, value] : WeaponsDatabase::database()) {
        const Dict& row = value.dict();
        int type = static_cast<int>(row.get_int("type", -1));
        // Tallied before the special rows are skipped, so that they are counted too. A row without
        // a type lands under -1 and leaves one of the totals below short, even if its category is
        // missing as well and the two defaults compare equal.
        ++per_type[type];
        if (id == "narc" || id == "tag") {
            EXPECT_EQ(type, CT::WEAPON_SPECIAL) << id;
            continue;
        }
        EXPECT_EQ(type, row.get_int("category", -1)) << id; // WEAPON_ENERGY..MISSILE equal ENERGY..MISSILE
    }
    EXPECT_EQ(per_type[CT::WEAPON_ENERGY], 15);
    EXPECT_EQ(per_type[CT::WEAPON_BALLISTIC], 20);
    EXPECT_EQ(per_type[CT::WEAPON_MISSILE], 25);
    EXPECT_EQ(per_type[CT::WEAPON_SPECIAL], 2);
}

// A value that does not apply is left out of the row rather than stored as 0, so readers have to
// ask has() before they trust a number.
TEST(WeaponsCatalogueTest, OptionalKeysStandOnlyWhereTheyBelong) {
    const Dict& db = WeaponsDatabase::database();
    struct KeyCount {
        const char* key;
        int rows;
    };
    // These are counts of presence only. For example, 58 of the 62 rows have the range keys, and
    // mml5, checked below, is one of the four without them. Adding a weapon changes the last three
    // counts and those of each optional key it carries.
    for (const auto& k :
         {KeyCount{"missiles_per_salvo", 21}, KeyCount{"range_short", 58}, KeyCount{"range_medium", 58},
          KeyCount{"range_long", 58}, KeyCount{"range_minimum", 5}, KeyCount{"ammo_type", 43},
          KeyCount{"explosive", 3}, KeyCount{"to_hit_modifier", 3}, KeyCount{"heat_damage", 2},
          KeyCount{"cluster", 4}, KeyCount{"ultra", 4}, KeyCount{"rotary", 2}, KeyCount{"streak", 3},
          KeyCount{"multi_missile", 4}, KeyCount{"one_shot", 3}, KeyCount{"special_effect", 2},
          KeyCount{"requires_ammo", 62}, KeyCount{"description", 62}, KeyCount{"tech_base", 62}})
        EXPECT_EQ(count_rows_with(db, k.key), k.rows) << k.key;

    int clan = 0;
    for (const auto& [id, value] : db) {
        const Dict& row = value.dict();
        // Flag and key must agree in both directions: a weapon that needs ammunition names its
        // feed, and one that does not names none. With 43 rows holding ammo_type, the other 19
        // must store false.
        EXPECT_EQ(row.get_bool("requires_ammo"), row.has("ammo_type")) << id;
        if (row.has("ammo_type")) {
            // The feed must be an id in the ammunition table, so renaming a bin means changing the
            // weapons that name it too.
            EXPECT_TRUE(AmmoDatabase::has_ammo(row.get_string("ammo_type"))) << id;
        }
        clan += row.get_string("tech_base") == "Clan" ? 1 : 0;
    }
    EXPECT_EQ(clan, 3);

    Dict mml5 = WeaponsDatabase::get_weapon("mml5");
    EXPECT_FALSE(mml5.has("range_short"));
    EXPECT_FALSE(mml5.has("range_medium"));
    EXPECT_FALSE(mml5.has("range_long"));
    EXPECT_FALSE(WeaponsDatabase::get_weapon("medium_laser").has("range_minimum"));
    EXPECT_EQ(WeaponsDatabase::get_weapon("ppc").get_int("range_minimum"), 3);
    EXPECT_EQ(WeaponsDatabase::get_weapon("light_mg").get_int("range_long"), 2);
}

TEST(WeaponsCatalogueTest, MediumLaserAndSalvoRows) {
    Dict ml = WeaponsDatabase::get_weapon("medium_laser");
    EXPECT_EQ(ml.get_string("name"), "Medium Laser");
    // The kind of the value is pinned as well as its amount: the weight is held as a float even
    // where it is a whole number.
    EXPECT_TRUE(ml.get("weight").is_float());
    EXPECT_DOUBLE_EQ(ml.get_float("weight"), 1.0);
    EXPECT_EQ(ml.get_int("slots"), 1);
    EXPECT_EQ(ml.get_int("damage"), 5);
    EXPECT_EQ(ml.get_int("heat"), 5);
    EXPECT_EQ(ml.get_int("range_short"), 3);
    EXPECT_EQ(ml.get_int("range_medium"), 6);
    EXPECT_EQ(ml.get_int("range_long"), 9);
    // The default passed is true, so a missing key would fail here; only a stored false passes.
    EXPECT_FALSE(ml.get_bool("requires_ammo", true));

    // Salvo size and damage are separate values, 6 and 2 for srm6. thunderbolt20 has no salvo key
    // and carries its 20 in damage alone, so code reading the salvo size must allow for its
    // absence.
    Dict srm6 = WeaponsDatabase::get_weapon("srm6");
    EXPECT_EQ(srm6.get_int("missiles_per_salvo"), 6);
    EXPECT_EQ(srm6.get_int("damage"), 2);
    Dict tb = WeaponsDatabase::get_weapon("thunderbolt20");
    EXPECT_FALSE(tb.has("missiles_per_salvo"));
    EXPECT_EQ(tb.get_int("damage"), 20);
    // A one-shot launcher has no feed: it is marked by one_shot and must not be treated as a
    // weapon that draws on a bin.
    Dict rl = WeaponsDatabase::get_weapon("rocket_launcher_10");
    EXPECT_FALSE(rl.get_bool("requires_ammo", true));
    EXPECT_FALSE(rl.has("ammo_type"));
    EXPECT_TRUE(rl.get_bool("one_shot"));
}

TEST(WeaponsCatalogueTest, UnknownIdsAndIndependentCopies) {
    // Ids match exactly, including case: Medium_Laser does not find medium_laser. A miss is an
    // empty row, not an error.
    for (const char* id : {"nonexistent_weapon", "", "Medium_Laser"}) {
        EXPECT_TRUE(WeaponsDatabase::get_weapon(id).empty()) << id;
        EXPECT_FALSE(WeaponsDatabase::has_weapon(id)) << id;
    }
    // Copies from three different calls are damaged in different ways: a value overwritten, a key
    // added, a value zeroed, a key erased. The row is then read afresh, and none of it may show.
    Dict copy = WeaponsDatabase::get_weapon("medium_laser");
    copy.set("damage", 99);
    copy.set("location", "left_arm");
    auto all = WeaponsDatabase::get_all();
    // The heat and name checks below depend on medium_laser standing second both in the full list
    // and among the energy rows. If the order changes, these indices must change with it.
    all[1].set("heat", 0);
    auto energy = ComponentDatabase::get_weapons_by_category(CT::ENERGY);
    energy[1].erase("name");
    Dict again = ComponentDatabase::get_weapon("medium_laser");
    EXPECT_EQ(again.get_int("damage"), 5);
    EXPECT_EQ(again.get_int("heat"), 5);
    EXPECT_EQ(again.get_string("name"), "Medium Laser");
    EXPECT_FALSE(again.has("location"));
}

TEST(AmmoCatalogueTest, RowsAndLookups) {
    auto ids = AmmoDatabase::get_all_ids();
    ASSERT_EQ(ids.size(), 27u);
    EXPECT_EQ(ids.front(), "ac2_ammo");
    EXPECT_EQ(ids[25], "narc_ammo");
    EXPECT_EQ(ids.back(), "thunderbolt_ammo");
    for (const auto& [id, value] : AmmoDatabase::database()) {
        // Bound by reference on purpose: the address of this row is compared below with what the
        // feed lookup returns, and a local copy would never match.
        const Dict& row = value.dict();
        EXPECT_EQ(row.get_int("type", -1), CT::EQUIPMENT_AMMO) << id;
        EXPECT_DOUBLE_EQ(row.get_float("weight"), 1.0);
        EXPECT_EQ(row.get_int("slots"), 1);
        EXPECT_EQ(row.get_string("ammo_type"), id);
        EXPECT_FALSE(row.has("description"));
        EXPECT_FALSE(row.has("damage"));
        // The lookup by a weapon's feed finds the row of that id.
        EXPECT_EQ(&AmmoDatabase::get_ammo_for_weapon(id), &row);
    }

    EXPECT_EQ(AmmoDatabase::get_ammo("ac10_ammo").get_int("shots_per_ton"), 10);
    EXPECT_TRUE(AmmoDatabase::get_ammo("ammo_ac10").empty());
    EXPECT_EQ(AmmoDatabase::get_ammo_for_weapon("lrm_ammo").get_string("id"), "lrm_ammo");
    // The argument is the ammunition id as stored in a weapon's ammo_type, such as lrm_ammo. A
    // weapon's type name or an id in capitals finds nothing.
    EXPECT_TRUE(AmmoDatabase::get_ammo_for_weapon("AC10").empty());
    EXPECT_TRUE(AmmoDatabase::get_ammo_for_weapon("LRM_AMMO").empty());
    EXPECT_TRUE(AmmoDatabase::get_ammo_for_weapon("FAKE_WEAPON_TYPE").empty());
    EXPECT_EQ(AmmoDatabase::get_shots_per_ton("mrm_ammo"), 240);
    // An unknown id yields 0 shots, so a caller that divides by the result has to check it first.
    EXPECT_EQ(AmmoDatabase::get_shots_per_ton("nothing"), 0);
    EXPECT_FALSE(AmmoDatabase::has_ammo("medium_laser"));

    auto explosive = ids_of(AmmoDatabase::get_explosive_ammo());
    // 26 of the 27 bins are explosive, and the next check shows narc_ammo to be the one left out.
    EXPECT_EQ(explosive.size(), 26u);
    EXPECT_EQ(std::count(explosive.begin(), explosive.end(), "narc_ammo"), 0);
}

// The reverse of the check on the weapons' feeds: there each feed must exist as a bin, here each
// bin must be used by some weapon.
TEST(AmmoCatalogueTest, EveryBinFeedsAWeapon) {
    std::set<std::string> fed;
    for (const auto& [id, value] : WeaponsDatabase::database())
        if (value.has("ammo_type")) fed.insert(value.get_string("ammo_type"));
    // The set folds the 43 weapons with a feed into 27 distinct ids, as many as there are bins,
    // since several weapons may share one.
    EXPECT_EQ(fed.size(), 27u);
    for (const auto& id : AmmoDatabase::get_all_ids())
        EXPECT_TRUE(fed.count(id)) << id;
}

TEST(EquipmentCatalogueTest, RowsKindsAndAbsentKeys) {
    auto ids = EquipmentDatabase::get_all_ids();
    ASSERT_EQ(ids.size(), 41u);
    EXPECT_EQ(ids.front(), "heat_sink");
    EXPECT_EQ(ids[18], "case");
    EXPECT_EQ(ids.back(), "partial_wing");
    const Dict& db = EquipmentDatabase::database();
    // So 17 rows have no weight and 3 have no slots; xl_engine lacks both.
    EXPECT_EQ(count_rows_with(db, "weight"), 24);
    EXPECT_EQ(count_rows_with(db, "slots"), 38);
    EXPECT_EQ(count_rows_with(db, "description"), 41);

    const Dict& xl = EquipmentDatabase::get_equipment("xl_engine");
    EXPECT_FALSE(xl.has("weight"));
    EXPECT_FALSE(xl.has("slots"));
    EXPECT_TRUE(xl.get_bool("side_torso_critical"));
    EXPECT_EQ(EquipmentDatabase::get_equipment("heat_sink").get_int("heat_dissipation"), 1);
    EXPECT_EQ(EquipmentDatabase::get_equipment("double_heat_sink").get_int("heat_dissipation"), 2);
    EXPECT_TRUE(EquipmentDatabase::get_equipment("heatsink").empty());
    EXPECT_FALSE(EquipmentDatabase::has_equipment("heatsink"));
    const Dict& jj = EquipmentDatabase::get_equipment("jump_jet");
    // Zero and absent are kept apart: jump_jet stores a weight of 0.0, while tsm has no weight at
    // all but stores 0 slots. The default of -1 in these reads keeps a missing key from passing as
    // a zero.
    ASSERT_TRUE(jj.has("weight"));
    EXPECT_DOUBLE_EQ(jj.get_float("weight", -1.0), 0.0);
    EXPECT_FALSE(EquipmentDatabase::get_equipment("tsm").has("weight"));
    EXPECT_EQ(EquipmentDatabase::get_equipment("tsm").get_int("slots", -1), 0);
    EXPECT_TRUE(EquipmentDatabase::get_equipment("stealth_armor").get_bool("ecm_bonus"));

    struct KindCase {
        std::vector<const Dict*> rows;
        std::vector<std::string> expected;
    };
    // Kind and technology are independent filters, so laser_heat_sink appears under both. Weapon,
    // ammunition and actuator types match no equipment row, and the technology name is
    // case-sensitive: clan finds nothing where Clan finds four.
    const KindCase kinds[] = {
        {EquipmentDatabase::get_heat_sinks(),
         {"heat_sink", "double_heat_sink", "compact_heat_sink", "laser_heat_sink"}},
        {EquipmentDatabase::get_jump_jets(), {"jump_jet", "improved_jump_jet"}},
        {EquipmentDatabase::get_armor_types(),
         {"case", "case2", "ferro_fibrous", "ferro_fibrous_clan", "light_ferro_fibrous",
          "heavy_ferro_fibrous", "hardened_armor", "reactive_armor", "reflective_armor", "stealth_armor"}},
        {EquipmentDatabase::get_engines(), {"xl_engine", "light_engine", "compact_engine"}},
        {EquipmentDatabase::get_structures(),
         {"endo_steel", "endo_steel_clan", "composite_structure", "reinforced_structure"}},
        {EquipmentDatabase::get_equipment_by_type(CT::EQUIPMENT_SENSOR),
         {"beagle_probe", "active_probe", "bloodhound_probe", "light_active_probe", "c3_master", "c3_slave",
          "c3i"}},
        {EquipmentDatabase::get_equipment_by_tech("Clan"),
         {"laser_heat_sink", "artemis_v", "endo_steel_clan", "ferro_fibrous_clan"}},
        {EquipmentDatabase::get_equipment_by_type(CT::EQUIPMENT_AMMO), {}},
        {EquipmentDatabase::get_equipment_by_type(CT::WEAPON_ENERGY), {}},
        {EquipmentDatabase::get_equipment_by_type(CT::ACTUATOR), {}},
        {EquipmentDatabase::get_equipment_by_tech("clan"), {}},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(ids_of(k.rows), k.expected);
    // Together with the four Clan rows this makes 41, the whole table.
    EXPECT_EQ(EquipmentDatabase::get_equipment_by_tech("IS").size(), 37u);
    // Own records, not copies.
    EXPECT_EQ(EquipmentDatabase::get_heat_sinks().front(), &EquipmentDatabase::get_equipment("heat_sink"));
}

TEST(ComponentDatabaseTest, SearchOrderAcrossTables) {
    struct SearchCase {
        const char* id;
        int type; // -1: not found
    };
    for (const auto& c :
         {SearchCase{"medium_laser", CT::WEAPON_ENERGY}, SearchCase{"case", CT::EQUIPMENT_ARMOR},
          SearchCase{"ac10_ammo", CT::EQUIPMENT_AMMO}, SearchCase{"narc", CT::WEAPON_SPECIAL},
          SearchCase{"fake_component_xyz", -1}, SearchCase{"", -1}}) {
        Dict found = ComponentDatabase::get_component(c.id);
        // A miss returns an empty row, whose type reads as the default -1. The expected type thus
        // also tells whether the id should be found, which works as long as real types are 0 or
        // more.
        EXPECT_EQ(found.get_int("type", -1), c.type) << c.id;
        EXPECT_EQ(ComponentDatabase::has_component(c.id), c.type >= 0) << c.id;
        EXPECT_EQ(found.empty(), c.type < 0) << c.id;
    }
    // Ids are unique across the three tables, so the order of the search never hides a row.
    std::set<std::string> all;
    size_t total = 0;
    for (const Dict* table : {&ComponentDatabase::weapons_database(), &ComponentDatabase::ammo_database(),
                              &ComponentDatabase::equipment_database()})
        for (const auto& [id, row] : *table) {
            all.insert(id);
            ++total;
        }
    // The set drops repeated ids while total counts every row, so an id used in two tables makes
    // the two differ. The sum is 62 weapons + 27 bins + 41 pieces of equipment = 130.
    EXPECT_EQ(all.size(), total);
    EXPECT_EQ(total, 130u);
}

TEST(ComponentDatabaseTest, AllAmmoAndEquipmentAreCopies) {
    auto ammo = ComponentDatabase::get_all_ammo();
    ASSERT_EQ(ammo.size(), 27u);
    // Index 2 must be the ac10_ammo row for the next check to prove anything, so it has to follow
    // any change in the order of the bins.
    ammo[2].set("shots_per_ton", 1);
    EXPECT_EQ(ComponentDatabase::get_ammo("ac10_ammo").get_int("shots_per_ton"), 10);
    auto equipment = ComponentDatabase::get_all_equipment();
    ASSERT_EQ(equipment.size(), 41u);
    EXPECT_EQ(equipment.front().get_string("id"), "heat_sink");
    // Unlike the pointers from EquipmentDatabase's lookups by kind, these rows belong to the
    // caller, so a change to them stays out of the table.
    equipment.front().set("heat_dissipation", 7);
    EXPECT_EQ(ComponentDatabase::get_equipment("heat_sink").get_int("heat_dissipation"), 1);
}
