// The catalogue check of deployed mechs: every mech the game itself builds passes unchanged in what
// matters, and each kind of inflated record is refused with its reason.
#include "battlefield/mech_factory.hpp"
#include "rules/lance_data.hpp"
#include "rules/weapons_database.hpp"
#include "server/mech_record_check.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vordane {
namespace {

std::vector<MechData> every_built_in_mech() {
    std::vector<MechData> rows = LanceData::get_player_lance();
    for (MechData& row : LanceData::get_enemy_lance())
        rows.push_back(std::move(row));
    return rows;
}

TEST(MechRecordCheck, EveryBuiltInLanceMechPassesWithItsNumbersKept) {
    for (const MechData& row : every_built_in_mech()) {
        const MechRecordCheckResult r = MechRecordCheck::standard().check(row);
        ASSERT_TRUE(r.valid) << row.get_string("name") << ": " << r.reason << " "
                             << Value(r.context).to_string();
        EXPECT_EQ(r.record.get("armor"), row.get("armor"));
        EXPECT_EQ(r.record.get("internal_structure"), row.get("internal_structure"));
        EXPECT_EQ(r.record.get("weapons").size(), row.get("weapons").size());
        EXPECT_EQ(r.record.get_int("heat_dissipation"), row.get_int("heat_dissipation"));
    }
}

TEST(MechRecordCheck, AMechBuiltFromACatalogueLoadoutPasses) {
    // What the unit builder makes of a mech-bay loadout: catalogue records as weapons, derived armor.
    Dict loadout{{"mech_name", "Test"},
                 {"mech_tonnage", 40},
                 {"engine_rating", 200},
                 {"heat_sinks", 12},
                 {"loadout", Dict{{"5", Array{WeaponsDatabase::get_weapon("medium_laser")}},
                                  {"2", Array{WeaponsDatabase::get_weapon("lrm10")}}}}};
    MechFactory factory;
    std::optional<Dict> data = factory.convert_loadout_to_mech_data(loadout);
    ASSERT_TRUE(data);
    Dict sent = *data;
    sent.set("internal_structure", sent.get("structure"));
    const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
    EXPECT_TRUE(r.valid) << r.reason << " " << Value(r.context).to_string();
}

TEST(MechRecordCheck, InflatedRecordsAreRefused) {
    struct Row {
        const char* what;
        std::function<void(MechData&)> change;
        std::string reason;
    };
    auto weapon = [](MechData& m) -> Dict& { return m["weapons"].array()[0].dict(); };
    const Row rows[] = {
        {"center torso armor 500", [](MechData& m) { m["armor"]["center_torso"].dict().set("max", 500); },
         "Invalid armor"},
        {"current above max", [](MechData& m) { m["armor"]["head"].dict().set("current", 10); },
         "Invalid armor"},
        {"negative armor", [](MechData& m) { m["armor"]["head"].dict().set("current", -1); },
         "Invalid armor"},
        {"an unknown armor location",
         [](MechData& m) { m["armor"].dict().set("tail", location_points(5, 5)); }, "Invalid armor"},
        {"structure of a heavier mech",
         [](MechData& m) { m["internal_structure"]["center_torso"].dict().set("max", 40); },
         "Invalid internal structure"},
        {"AC/20 doing 200", [&](MechData& m) { weapon(m).set("damage", 200); }, "Invalid weapon data"},
        {"AC/20 without heat", [&](MechData& m) { weapon(m).set("heat", 0); }, "Invalid weapon data"},
        {"AC/20 with its heat left out", [&](MechData& m) { weapon(m).erase("heat"); },
         "Invalid weapon data"},
        {"AC/20 reaching 30 hexes", [&](MechData& m) { weapon(m).set("long_range", 30); },
         "Invalid weapon data"},
        {"a weapon nobody makes", [&](MechData& m) { weapon(m).set("name", "Death Ray"); }, "Unknown weapon"},
        {"a weapon in a made-up location", [&](MechData& m) { weapon(m).set("location", "tail"); },
         "Invalid weapon data"},
        {"thirty weapons",
         [&](MechData& m) {
             for (int i = 0; i < 30; ++i)
                 m["weapons"].array().push_back(weapon(m));
         },
         "Too many weapons"},
        {"gunnery 0", [](MechData& m) { m.set("gunnery_skill", 0); }, "Invalid gunnery skill"},
        {"piloting 2", [](MechData& m) { m.set("piloting_skill", 2); }, "Invalid piloting skill"},
        {"dissipation 500", [](MechData& m) { m.set("heat_dissipation", 500); }, "Invalid heat dissipation"},
        {"dissipation as text", [](MechData& m) { m.set("heat_dissipation", "lots"); },
         "Invalid heat dissipation"},
        {"weapons as a number", [](MechData& m) { m.set("weapons", 7); }, "Invalid weapon data"},
    };
    for (const Row& row : rows) {
        MechData hunchback = LanceData::get_player_lance()[2];
        row.change(hunchback);
        const MechRecordCheckResult r = MechRecordCheck::standard().check(hunchback);
        EXPECT_FALSE(r.valid) << row.what;
        EXPECT_EQ(r.reason, row.reason) << row.what;
    }
}

TEST(MechRecordCheck, TheCheckedRecordKeepsKnownKeysAndCleansTexts) {
    MechData atlas = LanceData::get_player_lance()[0];
    atlas.set("name", "Atlas\n\x1b[31mFAKE LINE");
    atlas.set("secret_backdoor", Dict{{"deep", Array{1, 2, 3}}});
    atlas["weapons"].array()[0].dict().set("note", Dict{{"nested", true}});
    const MechRecordCheckResult r = MechRecordCheck::standard().check(atlas);
    ASSERT_TRUE(r.valid) << r.reason;
    EXPECT_EQ(r.record.get_string("name"), "Atlas[31mFAKE LINE");
    EXPECT_FALSE(r.record.has("secret_backdoor"));
    EXPECT_FALSE(r.record.get("weapons").array()[0].has("note"));
}

TEST(MechRecordCheck, AMechLibraryTeachesItsOwnWeaponRows) {
    MechRecordCheck check;
    MechData kit_fox = LanceData::get_enemy_lance()[3];
    Dict er_medium{{"name", "ER Medium Laser"}, {"damage", 5},        {"heat", 5},       {"min_range", 0},
                   {"range_short", 5},          {"range_medium", 10}, {"range_long", 15}};
    kit_fox["weapons"].array().push_back(er_medium);
    EXPECT_EQ(check.check(kit_fox).reason, "Invalid weapon data") << "longer than the weapon table's 12";
    check.learn_rows({MechData{{"weapons", Array{er_medium}}}});
    EXPECT_TRUE(check.check(kit_fox).valid);
}

} // namespace
} // namespace vordane
