// The catalogue check of deployed mechs: every mech the game itself builds passes unchanged in what
// matters, and each kind of inflated record is refused with its reason.
#include "battle/battle_scene.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "frontend/loadout_conversion.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/mech_library.hpp"
#include "rules/component_database.hpp"
#include "rules/lance_data.hpp"
#include "rules/mech_loadout.hpp"
#include "rules/weapons_database.hpp"
#include "server/fielded_units.hpp"
#include "server/mech_record_check.hpp"
#include "server/saved_loadout_fixtures.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vordane {
namespace {

using test::deployment_record;
using test::every_built_in_mech;
using test::every_fieldable_row;

// The assertions stop the test at the first unit that fails to pass, so later rows go unexamined
// until it is mended. The two comparisons after it are expectations and let the loop go on.
TEST(MechRecordCheck, EveryUnitTheClientCanFieldPasses) {
    const std::vector<MechData> rows = every_fieldable_row();
    // Without this bound an empty or shortened list would let the loop pass having checked little.
    // 20 rows fail here, 21 are enough.
    ASSERT_GT(rows.size(), 20u);
    for (const MechData& row : rows) {
        const Dict sent = deployment_record(row);
        // The check hands back a record of its own next to the verdict. The comparisons below are
        // between that returned record and the one sent, so a unit that passes with altered points
        // still fails the test.
        const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
        ASSERT_TRUE(r.valid) << row.get_string("name") << ": " << r.reason << " "
                             << Value(r.context).to_string();
        // The maps are compared whole, so a lost location, an added one or a single changed point
        // shows up as a difference.
        EXPECT_EQ(r.record.get("armor"), sent.get("armor")) << row.get_string("name");
        EXPECT_EQ(r.record.get("internal_structure"), sent.get("internal_structure"))
            << row.get_string("name");
    }
}

// Starts from library units that pass untouched, then applies one change at a time, so that the
// refusal can be laid to that change and its reason compared.
TEST(MechRecordCheck, TamperedLibraryUnitsAreRefused) {
    struct Row {
        const char* what;
        std::function<void(Dict&)> change;
        std::string reason;
    };
    // Returns a reference into the record, so that setting a key changes the unit about to be
    // checked and not a copy of its weapon. It takes the first entry, so the unit must carry at
    // least one weapon.
    auto weapon = [](Dict& m) -> Dict& { return m["weapons"].array()[0].dict(); };
    // The rows need a first weapon that has both damage and heat: doubling a damage of 0 gives 0,
    // and setting a heat of 0 to 0 changes nothing, so such a record would still pass.
    const Row rows[] = {
        {"twice the damage", [&](Dict& m) { weapon(m).set("damage", 2 * weapon(m).get_int("damage")); },
         "Invalid weapon data"},
        {"less heat", [&](Dict& m) { weapon(m).set("heat", 0); }, "Invalid weapon data"},
        {"a longer long range", [&](Dict& m) { weapon(m).set("range_long", 40); }, "Invalid weapon data"},
        {"a weapon nobody makes", [&](Dict& m) { weapon(m).set("name", "Plasma Lance"); }, "Unknown weapon"},
        {"center torso armor above the chassis maximum",
         [](Dict& m) { m["armor"].dict().set("center_torso", location_points(60, 60)); }, "Invalid armor"},
        {"the 100-ton structure map on a light mech",
         [](Dict& m) { m.set("internal_structure", Mech::default_structure()); },
         "Invalid internal structure"},
    };
    // The pair type is spelled out on the first element so that the list has a type to deduce; the
    // bare braces of the second element then convert to it.
    for (const auto& [chassis, variant] :
         {std::pair<const char*, const char*>{"Locust", "LCT-1V"}, {"Kit Fox", ""}}) {
        const Dict library_unit = deployment_record(MechBayManager::library_row(chassis, variant));
        // Keeps the last row meaningful: the 100-ton structure map is wrong for a unit of at most
        // 35 tons, but would not be for a unit of 100.
        ASSERT_LE(library_unit.get_int("tonnage"), 35) << chassis;
        ASSERT_TRUE(MechRecordCheck::standard().check(library_unit).valid) << chassis;
        for (const Row& row : rows) {
            // A fresh copy for each row keeps the changes apart. If they piled up, the heat row
            // would still carry the doubled damage and would be refused for that.
            Dict sent = library_unit;
            row.change(sent);
            const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
            EXPECT_FALSE(r.valid) << chassis << ": " << row.what;
            // Comparing the reason as well shows that the intended rule refused the record and not
            // some other one that happened to trip first.
            EXPECT_EQ(r.reason, row.reason) << chassis << ": " << row.what;
        }
    }
}

TEST(MechRecordCheck, EveryBuiltInLanceMechPassesWithItsNumbersKept) {
    for (const MechData& row : every_built_in_mech()) {
        // Unlike the fieldable rows above, these go to the check as they stand in the lance data,
        // without passing through deployment_record.
        const MechRecordCheckResult r = MechRecordCheck::standard().check(row);
        ASSERT_TRUE(r.valid) << row.get_string("name") << ": " << r.reason << " "
                             << Value(r.context).to_string();
        EXPECT_EQ(r.record.get("armor"), row.get("armor"));
        EXPECT_EQ(r.record.get("internal_structure"), row.get("internal_structure"));
        // The count is compared instead of the entries, because the check may drop keys from a
        // weapon: a "note" added to one does not come back in the known-keys test below.
        EXPECT_EQ(r.record.get("weapons").size(), row.get("weapons").size());
        EXPECT_EQ(r.record.get_int("heat_dissipation"), row.get_int("heat_dissipation"));
    }
}

TEST(MechRecordCheck, AMechBuiltFromACatalogueLoadoutPasses) {
    // What the unit builder makes of a mech-bay loadout of each of the editor's chassis: catalogue
    // records as weapons, derived armor, movement from the chassis's engine, its jump jets.
    for (const MechBayUI::Chassis& chassis : MechBayUI::chassis_list()) {
        // The inner map is keyed by location number written as text. Location "6" holds two jump
        // jets, which the test counts again after the conversion.
        Dict loadout{{"mech_name", chassis.name},
                     {"mech_tonnage", chassis.tonnage},
                     {"engine_rating", chassis.engine_rating},
                     {"heat_sinks", 12},
                     {"loadout", Dict{{"5", Array{WeaponsDatabase::get_weapon("medium_laser")}},
                                      {"2", Array{WeaponsDatabase::get_weapon("lrm10")}},
                                      {"6", Array{ComponentDatabase::get_component("jump_jet"),
                                                  ComponentDatabase::get_component("jump_jet")}}}}};
        MechFactory factory;
        // The conversion can come back empty, so the result is asserted before it is dereferenced
        // on the following lines.
        std::optional<Dict> data = factory.convert_loadout_to_mech_data(loadout);
        ASSERT_TRUE(data) << chassis.name;
        // Two jets must give 2 jump points. This shows that the mounted components were read, so
        // that the pass below is not one for a unit whose equipment was lost on the way.
        ASSERT_EQ(data->get_int("jump_mp"), 2) << chassis.name;
        const Dict sent = deployment_record(*data);
        const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
        EXPECT_TRUE(r.valid) << chassis.name << ": " << r.reason << " " << Value(r.context).to_string();
    }
}

// Same scheme as for the library units, on one built-in mech and with a wider set of fields:
// points, weapon stats, weapon count, pilot skills, heat numbers and values of the wrong type.
TEST(MechRecordCheck, InflatedRecordsAreRefused) {
    struct Row {
        const char* what;
        std::function<void(MechData&)> change;
        std::string reason;
    };
    auto weapon = [](MechData& m) -> Dict& { return m["weapons"].array()[0].dict(); };
    // A left-out weapon heat is refused just as a heat of 0 is, so omission gives no free shots.
    // Values of the wrong type are refused too: "lots" as dissipation does not fall back to a
    // default, although a record with no dissipation key at all passes further down.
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
             // Adds 30 copies to the weapons already there, so the list has at least 31 entries.
             // The copied entry is one the check accepts by itself, which leaves the length as the
             // thing to refuse.
             for (int i = 0; i < 30; ++i)
                 m["weapons"].array().push_back(weapon(m));
         },
         "Too many weapons"},
        {"gunnery 0", [](MechData& m) { m.set("gunnery_skill", 0); }, "Invalid gunnery skill"},
        {"piloting 2", [](MechData& m) { m.set("piloting_skill", 2); }, "Invalid piloting skill"},
        {"dissipation 500", [](MechData& m) { m.set("heat_dissipation", 500); }, "Invalid heat dissipation"},
        {"dissipation as text", [](MechData& m) { m.set("heat_dissipation", "lots"); },
         "Invalid heat dissipation"},
        {"heat capacity 150", [](MechData& m) { m.set("heat_capacity", 150); }, "Invalid heat capacity"},
        {"weapons as a number", [](MechData& m) { m.set("weapons", 7); }, "Invalid weapon data"},
    };
    for (const Row& row : rows) {
        // The lance is fetched again for each row, so a change made by one row cannot reach the
        // next. The weapon rows speak of an AC/20 and so depend on it being the first weapon of
        // the mech at index 2.
        MechData hunchback = LanceData::get_player_lance()[2];
        row.change(hunchback);
        const MechRecordCheckResult r = MechRecordCheck::standard().check(hunchback);
        EXPECT_FALSE(r.valid) << row.what;
        EXPECT_EQ(r.reason, row.reason) << row.what;
    }
}

// Unknown keys and control characters do not get a record refused. It passes, and they are missing
// from the record that comes back.
TEST(MechRecordCheck, TheCheckedRecordKeepsKnownKeysAndCleansTexts) {
    MechData atlas = LanceData::get_player_lance()[0];
    // The text holds two control characters, a line feed and an escape. The hex escape ends at the
    // bracket, since that is no hex digit.
    atlas.set("name", "Atlas\n\x1b[31mFAKE LINE");
    atlas.set("secret_backdoor", Dict{{"deep", Array{1, 2, 3}}});
    // An unknown key inside a weapon entry, to show that the filtering reaches below the top level
    // of the record.
    atlas["weapons"].array()[0].dict().set("note", Dict{{"nested", true}});
    const MechRecordCheckResult r = MechRecordCheck::standard().check(atlas);
    ASSERT_TRUE(r.valid) << r.reason;
    // The two control characters are gone and the printable rest stays, including the "[31m" that
    // followed the escape: 20 characters become 18.
    EXPECT_EQ(r.record.get_string("name"), "Atlas[31mFAKE LINE");
    EXPECT_FALSE(r.record.has("secret_backdoor"));
    EXPECT_FALSE(r.record.get("weapons").array()[0].has("note"));
}

TEST(MechRecordCheck, AMechLibraryTeachesItsOwnWeaponRows) {
    // A check object of its own, because learn_rows changes what it accepts. The row taught here
    // must stay out of the standard() check that the other tests ask.
    MechRecordCheck check;
    MechData kit_fox = LanceData::get_enemy_lance()[3];
    // The ranges are given under range_short, range_medium and range_long, while other rows in
    // these tests use short_range and long_range. The check has to judge a weapon under both
    // spellings.
    Dict er_medium{{"name", "ER Medium Laser"}, {"damage", 5},        {"heat", 5},       {"min_range", 0},
                   {"range_short", 5},          {"range_medium", 10}, {"range_long", 15}};
    kit_fox["weapons"].array().push_back(er_medium);
    // Asked before learning, on purpose: 15 hexes against the table's 12 must fail first, or the
    // pass afterwards would not show that learning made the difference.
    EXPECT_EQ(check.check(kit_fox).reason, "Invalid weapon data") << "longer than the weapon table's 12";
    // A row with nothing but a weapon list is enough to learn from. Afterwards the same unchanged
    // kit_fox passes with its 15 hexes.
    check.learn_rows({MechData{{"weapons", Array{er_medium}}}});
    EXPECT_TRUE(check.check(kit_fox).valid);
}

using test::SAVED_LOADOUTS;
using test::SavedLoadout;
using Loc = MechLoadout::MechLocation;

// What the battle sends for a team-setup slot holding that saved loadout.
Dict converted_record(const SavedLoadout& saved) {
    return deployment_record(test::team_setup_row(saved));
}

TEST(MechRecordCheck, TeamSetupsSavedLoadoutsPass) {
    for (const SavedLoadout& saved : SAVED_LOADOUTS) {
        const Dict sent = converted_record(saved);
        // A saved loadout that lost its weapons in conversion could still pass the check, so the
        // test first makes sure that there is something to judge.
        ASSERT_FALSE(sent.get("weapons").array_or_empty().empty()) << saved.name;
        const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
        ASSERT_TRUE(r.valid) << saved.name << ": " << r.reason << " " << Value(r.context).to_string();
        EXPECT_EQ(r.record.get("armor"), sent.get("armor")) << saved.name;
        // Here the weapon entries are compared whole and not just counted: what team setup writes
        // for a weapon must come back key for key.
        EXPECT_EQ(r.record.get("weapons"), sent.get("weapons")) << saved.name;
    }
    // Every ranged weapon the editor can mount, alone on a medium chassis.
    int weapons = 0;
    for (const Dict& record : ComponentDatabase::get_all_weapons()) {
        // A record without a type reads as -1 and is asked about as such. Melee weapons and other
        // entries that are not ranged are left out of the count as well.
        if (!ComponentTypes::is_ranged_weapon_type(static_cast<int>(record.get_int("type", -1)))) continue;
        // Kept in a named string that outlives the loadout built from it, so the pointer from
        // c_str() stays valid however the loadout holds it.
        const std::string id = record.get_string("id");
        const SavedLoadout single{"Single", "Hunchback HBK-4G", 50, 200, {{Loc::RIGHT_TORSO, id.c_str()}}};
        const Dict sent = converted_record(single);
        // Exactly one weapon must survive the conversion. If it were dropped, the check would
        // judge an unarmed mech and say nothing about this id.
        ASSERT_EQ(sent.get("weapons").size(), 1u) << id;
        const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
        EXPECT_TRUE(r.valid) << id << ": " << r.reason << " " << Value(r.context).to_string();
        ++weapons;
    }
    // Guards the filter above: if it let nothing through, the loop would pass without having
    // checked a weapon. At least 41 are needed.
    EXPECT_GT(weapons, 40);
}

// The changes here are the smallest possible, a single point or hex, so the limits are shown to
// sit exactly at what team setup produces and not merely somewhere above it.
TEST(MechRecordCheck, InflatedSavedLoadoutsAreRefused) {
    struct Row {
        const char* what;
        std::function<void(Dict&)> change;
        std::string reason;
    };
    auto weapon = [](Dict& m) -> Dict& { return m["weapons"].array()[0].dict(); };
    auto raise = [](Dict& entry, const char* key) { entry.set(key, entry.get_int(key) + 1); };
    // Builds the change for a given location. The inner lambda captures the pointer by value,
    // because the parameter is gone by the time a row runs it.
    auto more_armor = [](const char* location) {
        return [location](Dict& m) {
            // Raises max by one and writes the same number as current, for example 20/20 becomes
            // 21/21. The pair stays consistent, so the refusal comes from the limit and not from
            // current exceeding max.
            const int64_t points = m["armor"][location].get_int("max") + 1;
            m["armor"].dict().set(location,
                                  location_points(static_cast<int>(points), static_cast<int>(points)));
        };
    };
    // The unknown-weapon row replaces the whole entry with one that team setup's own conversion
    // makes, so the stats are of the usual form and the name is what is left to refuse.
    const Row rows[] = {
        {"one more damage", [&](Dict& m) { raise(weapon(m), "damage"); }, "Invalid weapon data"},
        {"one less heat", [&](Dict& m) { weapon(m).set("heat", weapon(m).get_int("heat") - 1); },
         "Invalid weapon data"},
        {"one more hex of long range", [&](Dict& m) { raise(weapon(m), "long_range"); },
         "Invalid weapon data"},
        {"one more hex of short range", [&](Dict& m) { raise(weapon(m), "short_range"); },
         "Invalid weapon data"},
        {"a name the catalogue lacks, with the stats team setup gives one",
         [&](Dict& m) { weapon(m) = LoadoutConversion::weapon_entry("Plasma Lance", 0); }, "Unknown weapon"},
        {"a point more on the center torso", more_armor("center_torso"), "Invalid armor"},
        {"a point more on the left arm", more_armor("left_arm"), "Invalid armor"},
        {"a point more on the right leg", more_armor("right_leg"), "Invalid armor"},
    };
    for (const SavedLoadout& saved : SAVED_LOADOUTS) {
        const Dict converted = converted_record(saved);
        // The unchanged conversion must pass first; otherwise the refusals below could come from
        // the loadout itself.
        ASSERT_TRUE(MechRecordCheck::standard().check(converted).valid) << saved.name;
        for (const Row& row : rows) {
            Dict sent = converted;
            row.change(sent);
            const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
            EXPECT_FALSE(r.valid) << saved.name << ": " << row.what;
            EXPECT_EQ(r.reason, row.reason) << saved.name << ": " << row.what;
        }
    }
    // The assault's head holds more than the catalogue's 9 only because team setup gives it that.
    Dict atlas = converted_record(SAVED_LOADOUTS[3]);
    // If this stopped holding, the step after it would no longer show that the head limit follows
    // team setup's numbers above 9.
    EXPECT_GT(atlas["armor"]["head"].get_int("max"), 9);
    // more_armor returns a change, which is called at once on the record. The converted head
    // points pass in the loop above, and one more is refused.
    more_armor("head")(atlas);
    EXPECT_EQ(MechRecordCheck::standard().check(atlas).reason, "Invalid armor");
}

// The editor's loadout of a chassis with as much heat-sink dissipation as its add list lets a player
// mount: location by location, the offered heat sink that dissipates most (on a tie the one taking
// fewest slots), chosen and added through the editor until no location is offered another.
Dict heaviest_sinked_entry(MechBayUI& editor, int chassis) {
    // Comes first because the tests use one editor for several chassis, and the popups and the
    // loadout read below belong to the chassis chosen here.
    editor.choose_chassis(chassis);
    for (int location = 0; location < MechLoadout::LOCATION_COUNT; ++location) {
        for (;;) {
            // Opened again after each addition, since a mounted sink uses up slots and weight and
            // so changes what may still be offered. The loop ends when no heat sink is left in the
            // list.
            editor.open_add_popup(location);
            int best = -1;
            // Strictly better, so on a full tie the earlier row stays. A sink of 2 beats one of 1
            // whatever its slots; between two sinks of 2, the one with 2 slots beats the one with
            // 3. A record without a dissipation counts as 1.
            auto better = [](const Dict& a, const Dict& b) {
                if (a.get_int("heat_dissipation", 1) != b.get_int("heat_dissipation", 1))
                    return a.get_int("heat_dissipation", 1) > b.get_int("heat_dissipation", 1);
                return a.get_int("slots", 0) < b.get_int("slots", 0);
            };
            for (int row = 0; row < editor.component_list()->get_item_count(); ++row) {
                const Dict* record = editor.component_row_record(row);
                // Rows can have no component record behind them, hence the null test before the
                // type is read. It also means that best refers to a row with a record.
                if (!record || record->get_int("type", -1) != ComponentTypes::EQUIPMENT_HEATSINK) continue;
                // The test for a first find must stand on the left, as it keeps row -1 from being
                // looked up and dereferenced.
                if (best < 0 || better(*record, *editor.component_row_record(best))) best = row;
            }
            if (best < 0) break;
            editor.choose_component_row(best);
            editor.add_selected_component();
        }
        // The search leaves the popup open when it finds nothing more to add, so it is closed
        // before the next location.
        editor.add_popup()->close();
    }
    const MechLoadout* loadout = editor.get_current_loadout();
    // An expectation and not an assertion, because the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    EXPECT_TRUE(loadout->is_valid_loadout().get_bool("valid")) << loadout->mech_name;
    Dict entry = loadout->to_dict();
    entry.set("name", "Radiator");
    return entry;
}

TEST(MechRecordCheck, TheMostHeatSinkedSavedLoadoutsPassAndOneMorePointIsRefused) {
    test::TreeHarness harness;
    // The tree takes ownership of the editor. The plain pointer is good for as long as the harness
    // declared above it lives.
    auto* editor = harness.tree->root()->add_child_as(std::make_unique<MechBayUI>());
    struct Row {
        int chassis;
        int dissipation; // what the editor's model counts for the filled chassis
    };
    // Lights (free weight binds; the small engine takes no slots and leaves 54), a medium and an assault
    // (the 48 free slots bind).
    const Row rows[] = {{0, 24}, {2, 54}, {3, 34}, {4, 58}, {16, 58}};
    for (const Row& row : rows) {
        const MechBayUI::Chassis& chassis = MechBayUI::chassis_list()[static_cast<size_t>(row.chassis)];
        const Dict entry = heaviest_sinked_entry(*editor, row.chassis);
        // heat_sinks in a saved entry is compared with dissipation points, not with a number of
        // parts, and the same figure comes back as heat_dissipation in the sent record below.
        ASSERT_EQ(entry.get_int("heat_sinks"), row.dissipation) << chassis.name;
        // The filled chassis must exceed the catalogue's figure for its tonnage. Otherwise it
        // would pass on the catalogue alone and say nothing about the room given to editor
        // loadouts.
        ASSERT_GT(entry.get_int("heat_sinks"), MechRecordCheck::catalogue_heat_dissipation(chassis.tonnage))
            << chassis.name;
        // Team setup's slot and the loadout Apply hands to the next battle.
        MechFactory factory;
        // Both ways into a battle must give the same dissipation. A failed conversion turns into
        // an empty record, which then fails the assertion on its dissipation instead of an empty
        // optional being dereferenced.
        for (const Dict& fielded : {LoadoutConversion::convert("Radiator", entry),
                                    factory.convert_loadout_to_mech_data(entry).value_or(Dict{})}) {
            const Dict sent = deployment_record(fielded);
            ASSERT_EQ(sent.get_int("heat_dissipation"), row.dissipation) << chassis.name;
            const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
            ASSERT_TRUE(r.valid) << chassis.name << ": " << r.reason << " " << Value(r.context).to_string();
            EXPECT_EQ(r.record.get_int("heat_dissipation"), sent.get_int("heat_dissipation"));
            EXPECT_EQ(r.record.get_int("heat_capacity"), sent.get_int("heat_capacity"));
            // Ties the limit to the editor's fullest loadout as an equality. For the first row 24
            // passes and 25 is refused below; a looser limit would fail here already.
            EXPECT_EQ(MechRecordCheck::standard().max_heat_dissipation(chassis.tonnage), row.dissipation);
            EXPECT_EQ(MechRecordCheck::standard().max_heat_capacity(chassis.tonnage),
                      sent.get_int("heat_capacity"))
                << chassis.name;
            // One key is raised at a time in a fresh copy, so each limit has to refuse by itself
            // and under its own reason.
            for (const char* key : {"heat_dissipation", "heat_capacity"}) {
                Dict more = sent;
                more.set(key, sent.get_int(key) + 1);
                // Wrapping the literal in a std::string makes this a comparison of text; two plain
                // char pointers would be compared by address.
                EXPECT_EQ(MechRecordCheck::standard().check(more).reason,
                          key == std::string("heat_dissipation") ? "Invalid heat dissipation"
                                                                 : "Invalid heat capacity")
                    << chassis.name << " " << key;
            }
        }
    }
}

// What the battle sends for every unit the client can field: the fieldable rows, team setup's saved
// loadouts, and a mech-bay loadout of each of the editor's chassis as the unit builder converts it.
std::vector<std::pair<std::string, Dict>> every_sent_record() {
    // Each record travels with a name, so a failure in the tests that loop over this list tells
    // which unit it was.
    std::vector<std::pair<std::string, Dict>> out;
    for (const MechData& row : every_fieldable_row())
        out.emplace_back(row.get_string("name"), deployment_record(row));
    for (const SavedLoadout& saved : SAVED_LOADOUTS)
        out.emplace_back(saved.name, converted_record(saved));
    MechFactory factory;
    for (const MechBayUI::Chassis& chassis : MechBayUI::chassis_list()) {
        std::optional<Dict> data =
            factory.convert_loadout_to_mech_data(Dict{{"mech_name", chassis.name},
                                                      {"mech_tonnage", chassis.tonnage},
                                                      {"engine_rating", chassis.engine_rating}});
        EXPECT_TRUE(data) << chassis.name;
        // A chassis that fails to convert is reported by the expectation above and then left out,
        // so the empty optional is not dereferenced.
        if (data) out.emplace_back(chassis.name, deployment_record(*data));
    }
    return out;
}

// Missing parts have a reason of their own, apart from the wrong values above. Armor, structure
// and the weapon list must be present, and the first two must name their locations, whereas
// left-out movement, heat and skill numbers are filled in.
TEST(MechRecordCheck, IncompleteRecordsAreRefused) {
    struct Row {
        const char* what;
        std::function<void(Dict&)> change;
    };
    // These helpers return the change to run later, so they capture their arguments by value; a
    // reference to a parameter would dangle by then.
    auto erase = [](const char* key) { return [key](Dict& m) { m.erase(key); }; };
    auto erase_in = [](const char* map, const char* location) {
        return [map, location](Dict& m) { m[map].dict().erase(location); };
    };
    const Row rows[] = {
        {"only a tonnage",
         [](Dict& m) {
             // The tonnage is read into the new record before the assignment replaces the old one,
             // so the unit keeps its own valid tonnage and lacks everything else.
             m = Dict{{"tonnage", m.get_int("tonnage")}};
         }},
        {"no armour", erase("armor")},
        {"no structure", erase("internal_structure")},
        {"no weapon list", erase("weapons")},
        {"no rear center torso armour", erase_in("armor", "center_torso_rear")},
        {"no head armour", erase_in("armor", "head")},
        {"no right leg structure", erase_in("internal_structure", "right_leg")},
        {"empty armour", [](Dict& m) { m.set("armor", Dict{}); }},
    };
    for (const auto& [name, sent] : every_sent_record()) {
        ASSERT_TRUE(MechRecordCheck::standard().check(sent).valid) << name;
        for (const Row& row : rows) {
            Dict changed = sent;
            row.change(changed);
            const MechRecordCheckResult r = MechRecordCheck::standard().check(changed);
            EXPECT_FALSE(r.valid) << name << ": " << row.what;
            EXPECT_EQ(r.reason, "Incomplete unit record") << name << ": " << row.what;
        }
    }
}

TEST(MechRecordCheck, StructureIsReadUnderEitherKeyAsTheUnitBuilderReadsIt) {
    for (const auto& [name, sent] : every_sent_record()) {
        // Moves the structure map from one key to the other and leaves the rest alone, so a
        // difference in the result can come from the key alone.
        Dict other_key = sent;
        other_key.set("structure", sent.get("internal_structure"));
        other_key.erase("internal_structure");
        const MechRecordCheckResult r = MechRecordCheck::standard().check(other_key);
        ASSERT_TRUE(r.valid) << name << ": " << r.reason << " " << Value(r.context).to_string();
        // Stored and echoed under the key the server's damage rules and the opponent's builder read.
        EXPECT_EQ(r.record.get("internal_structure"), sent.get("internal_structure")) << name;
        // The other key must not come back as well, or the returned record would carry two
        // structure maps that could differ.
        EXPECT_FALSE(r.record.has("structure")) << name;
        MechFactory factory;
        // The unit builder is given the record with the renamed key too, and has to arrive at the
        // same structure as the check.
        EXPECT_EQ(factory.create_for_deployment(other_key, "player")->structure,
                  r.record.get("internal_structure").dict())
            << name;
        // Checked like the other key: no other tonnage's row.
        other_key["structure"]["center_torso"].dict().set("max", 45);
        // Current is raised along with max so that the pair stays consistent and the refusal rests
        // on the tonnage's structure values.
        other_key["structure"]["center_torso"].dict().set("current", 45);
        EXPECT_EQ(MechRecordCheck::standard().check(other_key).reason, "Invalid internal structure") << name;
    }
}

TEST(MechRecordCheck, MovementAndTonnageAreThoseOfAUnitTheGameFields) {
    // Every unit, with each number raised beyond any unit of its tonnage or moved to another tonnage.
    struct Row {
        const char* what;
        std::function<void(Dict&)> change;
        std::string reason;
    };
    // The first row breaks several numbers and expects the reason for walk_mp, so walking is
    // judged before running. The second row shows that a run of 20 is refused by itself when the
    // walk is left as it was.
    const Row rows[] = {
        {"walk, run and jump 20, 20, 10",
         [](Dict& m) {
             m.set("walk_mp", 20);
             m.set("run_mp", 20);
             m.set("jump_mp", 10);
         },
         "Invalid walk_mp"},
        {"run 20", [](Dict& m) { m.set("run_mp", 20); }, "Invalid run_mp"},
        {"a tonnage no unit has", [](Dict& m) { m.set("tonnage", 45); }, "Invalid tonnage"},
        {"tonnage as text", [](Dict& m) { m.set("tonnage", "heavy"); }, "Invalid tonnage"},
    };
    for (const auto& [name, sent] : every_sent_record()) {
        const MechRecordCheckResult kept = MechRecordCheck::standard().check(sent);
        ASSERT_TRUE(kept.valid) << name << ": " << kept.reason;
        // The numbers of an accepted unit must come back as sent, not adjusted to some limit.
        for (const char* key : {"tonnage", "walk_mp", "run_mp", "jump_mp"})
            EXPECT_EQ(kept.record.get_int(key), sent.get_int(key)) << name << " " << key;
        for (const Row& row : rows) {
            Dict changed = sent;
            row.change(changed);
            EXPECT_EQ(MechRecordCheck::standard().check(changed).reason, row.reason)
                << name << ": " << row.what;
        }
        // Any other tonnage: its structure row or its movement gives it away.
        const int64_t other = sent.get_int("tonnage") == 100 ? 20 : 100;
        // 100-ton units are relabelled as 20 tons and the others as 100, so the new tonnage
        // differs from the real one for each unit. The structure map is still that of the real
        // tonnage at this point.
        Dict heavier = sent;
        heavier.set("tonnage", other);
        EXPECT_FALSE(MechRecordCheck::standard().check(heavier).valid) << name << " as " << other << " t";
        // Even with that tonnage's structure row, a light or medium unit does not move like an assault.
        heavier.set("internal_structure", MechFactory::generate_default_structure(static_cast<int>(other)));
        // With the structure row swapped as well, movement is what remains to tell. A unit that
        // walks 3 or less could pass for a real 100-ton one and is not asked; one that walks 4, or
        // a 100-ton unit posing as 20, must be refused.
        if (sent.get_int("walk_mp") > 3 || other == 20)
            EXPECT_FALSE(MechRecordCheck::standard().check(heavier).valid) << name << " as " << other << " t";
    }
    // The catalogue's own units, each number one past the unit: where no other unit of the tonnage
    // reaches it, it is refused.
    MechData hunchback = LanceData::get_player_lance()[2];
    ASSERT_EQ(hunchback.get_int("walk_mp"), 4);
    // A walk of 5 would not do here, since another 50-ton unit has it and the check would accept
    // it. 6 is the first number past both.
    hunchback.set("walk_mp", 6); // the 50-ton chassis walk 4 or 5
    EXPECT_EQ(MechRecordCheck::standard().check(hunchback).reason, "Invalid walk_mp");
    MechData kit_fox = LanceData::get_enemy_lance()[3];
    ASSERT_EQ(kit_fox.get_int("walk_mp"), 8);
    // The jump limit depends on the walk as well as on the tonnage: editor chassis are accepted
    // with as many as ten jump points, yet a single one is refused here.
    kit_fox.set("jump_mp", 1); // no 30-ton unit that walks 8 jumps
    EXPECT_EQ(MechRecordCheck::standard().check(kit_fox).reason, "Invalid jump_mp");
    MechData atlas = LanceData::get_player_lance()[0];
    atlas.set("run_mp", 6); // 100 tons run at most 5
    EXPECT_EQ(MechRecordCheck::standard().check(atlas).reason, "Invalid run_mp");
}

// A left-out number is no ground for refusal, but it must not stay open either: the returned
// record has to name the value that the builder will use.
TEST(MechRecordCheck, LeftOutNumbersTakeTheUnitBuildersDefaults) {
    // The stored and echoed record says what each client's unit builder makes of the record sent.
    MechData hunchback = LanceData::get_player_lance()[2];
    // Tonnage is not among the erased keys, though it is compared below with the others.
    const char* left_out[] = {"walk_mp",          "run_mp",        "jump_mp",       "heat_capacity",
                              "heat_dissipation", "gunnery_skill", "piloting_skill"};
    for (const char* key : left_out)
        hunchback.erase(key);
    const MechRecordCheckResult r = MechRecordCheck::standard().check(hunchback);
    ASSERT_TRUE(r.valid) << r.reason << " " << Value(r.context).to_string();
    MechFactory factory;
    // Built from the same shortened record, so the expected numbers come from the builder itself.
    // A changed default there must be followed by the check, or this test fails.
    const std::unique_ptr<Mech> built = factory.create_for_deployment(hunchback, "player");
    const std::pair<const char*, int> expected[] = {
        {"tonnage", built->tonnage},
        {"walk_mp", built->walk_mp},
        {"run_mp", built->run_mp},
        {"jump_mp", built->jump_mp},
        {"heat_capacity", built->heat_capacity},
        {"heat_dissipation", built->heat_dissipation},
        {"gunnery_skill", built->pilot_skill},
        {"piloting_skill", built->piloting_skill},
    };
    for (const auto& [key, value] : expected) {
        // Presence is asked first, so a key missing altogether fails as such and is not hidden by
        // whatever get_int reads for it.
        ASSERT_TRUE(r.record.has(key)) << key;
        EXPECT_EQ(r.record.get_int(key), value) << key;
    }
}

TEST(MechRecordCheck, TenJumpJetsMountedInTheEditorPassOnEveryChassis) {
    // The editor offers a jump jet wherever its slots and the free weight allow, so every chassis can
    // be fielded with the ten jump points the unit builder's range allows: those stay accepted.
    test::TreeHarness harness;
    auto* editor = harness.tree->root()->add_child_as(std::make_unique<MechBayUI>());
    for (int index = 0; index < static_cast<int>(MechBayUI::chassis_list().size()); ++index) {
        const MechBayUI::Chassis& chassis = MechBayUI::chassis_list()[static_cast<size_t>(index)];
        editor->choose_chassis(index);
        // Counted across locations, since one location need not have room for ten jets. Both loops
        // below stop at ten, so an eleventh is not tried.
        int mounted = 0;
        for (int location = 0; location < MechLoadout::LOCATION_COUNT && mounted < 10; ++location) {
            while (mounted < 10) {
                editor->open_add_popup(location);
                int jet = -1;
                // The condition on jet ends the scan at the first match. Finding none means that
                // this location takes no more, and the outer loop moves on.
                for (int row = 0; row < editor->component_list()->get_item_count() && jet < 0; ++row) {
                    const Dict* record = editor->component_row_record(row);
                    if (record && record->get_string("id", "") == "jump_jet") jet = row;
                }
                if (jet < 0) break;
                editor->choose_component_row(jet);
                editor->add_selected_component();
                ++mounted;
            }
            // Reached both when the location is full and when the tenth jet is in, and closes the
            // popup in either case.
            editor->add_popup()->close();
        }
        // Fewer than ten would mean that the editor ran out of slots or weight, and the claim
        // about this chassis would go untested.
        ASSERT_EQ(mounted, 10) << chassis.name;
        Dict entry = editor->get_current_loadout()->to_dict();
        entry.set("name", "Grasshopper");
        MechFactory factory;
        for (const Dict& fielded : {LoadoutConversion::convert("Grasshopper", entry),
                                    factory.convert_loadout_to_mech_data(entry).value_or(Dict{})}) {
            const Dict sent = deployment_record(fielded);
            // Each jet gives one jump point, so ten must arrive as 10 by both ways of conversion
            // before the check is asked to accept them.
            ASSERT_EQ(sent.get_int("jump_mp"), 10) << chassis.name;
            const MechRecordCheckResult r = MechRecordCheck::standard().check(sent);
            EXPECT_TRUE(r.valid) << chassis.name << ": " << r.reason << " " << Value(r.context).to_string();
        }
    }
}

} // namespace
} // namespace vordane
