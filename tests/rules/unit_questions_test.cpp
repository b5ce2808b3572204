// Unit questions of the component front end over both entry lists, jump-jet weight and hex distance.
#include "rules/component_database.hpp"
#include "rules/hex_coord.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// The flags are written only when true, so an ordinary entry has no such key at all, and the
// searches must take a missing flag as false.
Dict entry(const char* id, const char* location, bool explosive = false, bool destroyed = false) {
    Dict d{{"id", id}, {"location", location}};
    if (explosive) d.set("explosive", true);
    if (destroyed) d.set("destroyed", true);
    return d;
}

// A server mech record as the unit builder files it: weapons apart, electronics, CASE and ammunition
// under "equipment".
Dict server_record() {
    // The explosive gauss rifle sits among the weapons, which makes the explosive search cover
    // both lists.
    Array weapons{entry("medium_laser", "left_arm"), entry("gauss_rifle", "right_torso", true)};
    // Other tests reach into this list by position (0 is the ECM suite, 2 the CASE, 3 the AC/10
    // ammunition), so a new entry belongs at the end. The last one is already destroyed and must
    // never be returned.
    Array equipment{entry("ecm_suite", "center_torso"),
                    entry("beagle_probe", "head"),
                    entry("case", "left_torso"),
                    entry("ac10_ammo", "left_torso", true),
                    entry("lrm_ammo", "right_torso", true),
                    entry("srm_ammo", "left_torso", true, true)};
    return Dict{{"weapons", weapons}, {"equipment", equipment}};
}

} // namespace

TEST(UnitQuestionsTest, SearchBothEntryLists) {
    Dict record = server_record();
    EXPECT_TRUE(ComponentDatabase::has_ecm_suite(record));
    EXPECT_TRUE(ComponentDatabase::has_beagle_probe(record));
    // CASE counts only for the location it is mounted in: the left torso has it, the right torso
    // does not.
    EXPECT_TRUE(ComponentDatabase::has_case_in_location(record, "left_torso"));
    EXPECT_FALSE(ComponentDatabase::has_case_in_location(record, "right_torso"));
    EXPECT_FALSE(ComponentDatabase::has_case_in_location(record, ""));

    // The battle unit hands its two arrays over as a view.
    const Array& weapons = record["weapons"].array();
    const Array& equipment = record["equipment"].array();
    // The view holds pointers to the arrays and copies nothing, so the record has to stay alive
    // and keep its arrays in place while the view is used.
    UnitEntryLists view{&weapons, &equipment};
    EXPECT_TRUE(ComponentDatabase::has_ecm_suite(view));
    // A null list is skipped like an empty one: here the suite sits in the equipment that was left
    // out, so the answer is no.
    EXPECT_FALSE(ComponentDatabase::has_ecm_suite(UnitEntryLists{&weapons, nullptr}));
    EXPECT_FALSE(ComponentDatabase::has_ecm_suite(UnitEntryLists{}));
    // ECM listed among the weapons counts too.
    Array ecm_weapon{entry("ecm_suite", "left_arm")};
    EXPECT_TRUE(ComponentDatabase::has_ecm_suite(UnitEntryLists{&ecm_weapon, nullptr}));
}

TEST(UnitQuestionsTest, DestroyedAndRosterEntriesNeverCount) {
    Dict record = server_record();
    // Marks the ECM suite and the CASE by position. The probe between them stays intact and shows
    // that the flag is read per entry.
    record["equipment"].array()[0].dict().set("destroyed", true);
    record["equipment"].array()[2].dict().set("destroyed", true);
    EXPECT_FALSE(ComponentDatabase::has_ecm_suite(record));
    EXPECT_FALSE(ComponentDatabase::has_case_in_location(record, "left_torso"));
    EXPECT_TRUE(ComponentDatabase::has_beagle_probe(record));

    // Roster entries carry no "id"; a CASE without "location" matches only the empty location.
    Dict roster{{"weapons", Array{Dict{{"name", "Medium Laser"}, {"location", "left_arm"}}}},
                {"equipment", Array{Dict{{"id", "case"}}, Value(3)}}};
    // The searches must pass over a weapon without an id and over a list element that is a plain
    // number, and not stop at either.
    EXPECT_FALSE(ComponentDatabase::has_ecm_suite(roster));
    EXPECT_FALSE(ComponentDatabase::has_beagle_probe(roster));
    EXPECT_TRUE(ComponentDatabase::has_case_in_location(roster, ""));
    EXPECT_FALSE(ComponentDatabase::has_case_in_location(roster, "left_torso"));
    // A value under "weapons" that is not an array is treated as having no entries.
    EXPECT_FALSE(ComponentDatabase::has_ecm_suite(Dict{{"weapons", "not a list"}}));
}

TEST(UnitQuestionsTest, ExplosiveEntriesAreTheUnitsOwn) {
    Dict record = server_record();
    struct Case {
        const char* location;
        std::vector<std::string> ids;
    };
    // Expected ids are listed in search order: the gauss rifle from the weapons comes before the
    // LRM ammunition from the equipment. The destroyed SRM ammunition is missing from the left
    // torso row.
    for (const auto& c : {Case{"left_torso", {"ac10_ammo"}}, Case{"right_torso", {"gauss_rifle", "lrm_ammo"}},
                          Case{"left_arm", {}}, Case{"", {}}}) {
        // The record is passed as const below, which selects the overload returning pointers to
        // const entries; the mutable one is exercised after the loop.
        std::vector<std::string> ids;
        for (const Dict* e :
             ComponentDatabase::get_explosive_ammo_in_location(std::as_const(record), c.location))
            ids.push_back(e->get_string("id"));
        EXPECT_EQ(ids, c.ids) << c.location;
    }
    // Marking what came back marks the record itself.
    auto found = ComponentDatabase::get_explosive_ammo_in_location(record, "left_torso");
    ASSERT_EQ(found.size(), 1u);
    // The pointer leads into the record's own array, so it is valid only while that array is
    // neither resized nor destroyed.
    found[0]->set("destroyed", true);
    EXPECT_TRUE(record["equipment"].array()[3].get_bool("destroyed"));
    // Nothing is left for the left torso: the AC/10 ammunition was just marked, and the SRM
    // ammunition was destroyed from the start.
    EXPECT_TRUE(ComponentDatabase::get_explosive_ammo_in_location(record, "left_torso").empty());
}

TEST(UnitQuestionsTest, JumpJetWeightByTonnage) {
    struct Case {
        int tonnage;
        double tons;
    };
    // The cases sit on both sides of each step: up to 55 tons a jet weighs 0.5, from 56 to 85 it
    // weighs 1.0, and from 86 on 2.0.
    for (const auto& c : {Case{20, 0.5}, Case{35, 0.5}, Case{55, 0.5}, Case{56, 1.0}, Case{75, 1.0},
                          Case{85, 1.0}, Case{86, 2.0}, Case{100, 2.0}})
        EXPECT_DOUBLE_EQ(ComponentDatabase::calculate_jump_jet_weight(c.tonnage), c.tons) << c.tonnage;
}

TEST(UnitQuestionsTest, HexDistance) {
    struct Case {
        int q1, r1, q2, r2, distance;
    };
    // Coordinates are axial: the distance is the largest of |dq|, |dr| and |dq + dr|. From (0,0)
    // to (3,3) the sum 6 decides, while to (3,-3) the sum is 0 and 3 remains.
    for (const auto& c : {Case{5, 5, 5, 5, 0}, Case{5, 5, 5, 6, 1}, Case{0, 0, 3, 3, 6}, Case{0, 0, 3, -3, 3},
                          Case{3, -3, 0, 0, 3}, Case{11, 0, 0, 15, 15}, Case{0, 15, 11, 0, 15},
                          Case{0, 0, 11, 0, 11}, Case{-2, 1, 1, -1, 3}}) {
        EXPECT_EQ(ComponentDatabase::hex_distance(c.q1, c.r1, c.q2, c.r2), c.distance);
        // Swapping the ends must not change the result.
        EXPECT_EQ(ComponentDatabase::hex_distance(c.q2, c.r2, c.q1, c.r1), c.distance);
    }
    struct Hex {
        int q, r;
    };
    // The overload takes any type with q and r members, so a struct local to this test is accepted
    // without conversion to HexCoord.
    EXPECT_EQ(ComponentDatabase::hex_distance(Hex{0, 0}, Hex{3, 3}), 6);
}

TEST(UnitQuestionsTest, HexDistanceAgreesWithTheBoard) {
    // The starting hexes also run through negative coordinates, so both functions must agree there
    // as well. The first mismatch ends the test and prints its coordinates.
    for (int q1 = -2; q1 < 13; ++q1)
        for (int r1 = -2; r1 < 17; r1 += 3)
            for (int q2 = 0; q2 < 12; q2 += 2)
                for (int r2 = 0; r2 < 16; ++r2)
                    ASSERT_EQ(ComponentDatabase::hex_distance(HexCoord{q1, r1}, HexCoord{q2, r2}),
                              hex_distance(HexCoord{q1, r1}, HexCoord{q2, r2}))
                        << q1 << "," << r1 << " " << q2 << "," << r2;
}
