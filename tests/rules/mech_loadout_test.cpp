// Slot, mount, weight and validation rules of the loadout model and its dictionary round trip.
#include "rules/component_database.hpp"
#include "rules/mech_loadout.hpp"

#include "engine/core/json.hpp"

#include <gtest/gtest.h>

using namespace vordane;
using L = MechLoadout;

namespace {

// Gives the test its own dictionary, which it may alter before mounting.
Dict catalogue(const char* id) {
    return ComponentDatabase::get_component(id);
}

// Flattens a list of messages, so that wording, number and order are checked in one comparison.
std::vector<std::string> texts(const Value& list) {
    std::vector<std::string> out;
    for (const Value& v : list.array_or_empty())
        out.push_back(v.as_string());
    return out;
}

} // namespace

TEST(MechLoadoutTest, NewLoadoutSlotsAndWeight) {
    MechLoadout loadout;
    // Indexed by location number. The second entry is the center torso: 12 slots less 6 for the
    // engine and 4 for the gyro leaves 2.
    const int free_slots[] = {2, 2, 12, 12, 8, 8, 2, 2};
    for (int location = 0; location < L::LOCATION_COUNT; ++location) {
        EXPECT_EQ(loadout.get_available_slots(location), free_slots[location]) << location;
        EXPECT_TRUE(loadout.components_in(location).empty());
    }
    EXPECT_EQ(loadout.loadout.keys(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    // Made up of structure 5.0, engine 8.5, gyro 2 and a fixed 3.0, with no armor yet; 50 - 18.5
    // leaves the 31.5 checked next.
    EXPECT_DOUBLE_EQ(loadout.current_weight, 18.5);
    EXPECT_DOUBLE_EQ(loadout.get_available_weight(), 31.5);
    EXPECT_DOUBLE_EQ(loadout.structure_weight, 5.0);
    EXPECT_DOUBLE_EQ(loadout.engine_weight, 8.5);
    // A location number outside 0 to 7 has no free slots; it is not an error.
    EXPECT_EQ(loadout.get_available_slots(-1), 0);
    EXPECT_EQ(loadout.get_available_slots(8), 0);

    EXPECT_EQ(L::fixed_components(L::HEAD).size(), 3u);
    EXPECT_EQ(L::fixed_components(L::HEAD)[1].get_string("name"), "Sensors");
    EXPECT_EQ(L::fixed_components(L::HEAD)[1].get_int("slots"), 2);
    EXPECT_EQ(L::fixed_components(L::RIGHT_LEG)[3].get_string("name"), "Foot Actuator");
    // Engine and gyro are not listed as fixed components. Their slots are worked out from the
    // engine rating, as the next test shows.
    EXPECT_TRUE(L::fixed_components(L::CENTER_TORSO).empty());
}

// The ratings sit on both sides of each step. The engine takes no slots up to 100, 6 up to 400 and
// 12 above. The free center torso slots are 12 less engine less 4 for the gyro, but not below
// zero: at 401 that would be -4 and reads 0.
TEST(MechLoadoutTest, EngineTables) {
    struct Case {
        int rating;
        int engine_slots;
        int free_center_torso;
        double engine_tons;
        int gyro_tons;
    };
    // Ratings such as 200 or 320 have a weight of their own. The others follow a formula: 65
    // weighs a twentieth of its rating, 3.25, while 101, 201 and 401 weigh a tenth, such as 20.1.
    // The gyro weighs one ton for each hundred of rating begun, so 100 gives 1, 101 gives 2, and 0
    // gives 0.
    const Case cases[] = {
        {10, 0, 8, 0.5, 1},    {60, 0, 8, 1.0, 1},   {65, 0, 8, 3.25, 1},  {70, 0, 8, 1.0, 1},
        {100, 0, 8, 3.0, 1},   {101, 6, 2, 10.1, 2}, {200, 6, 2, 8.5, 2},  {201, 6, 2, 20.1, 3},
        {250, 6, 2, 14.5, 3},  {300, 6, 2, 22.5, 3}, {320, 6, 2, 27.5, 4}, {400, 6, 2, 61.5, 4},
        {401, 12, 0, 40.1, 5}, {0, 0, 8, 0.0, 0},
    };
    for (const auto& c : cases) {
        MechLoadout loadout;
        loadout.engine_rating = c.rating;
        // Fields written directly do not update current_weight, which is a stored total; it has to
        // be recalculated after such a change.
        loadout._recalculate_weight();
        SCOPED_TRACE(c.rating);
        EXPECT_EQ(loadout._calculate_engine_slots(), c.engine_slots);
        EXPECT_EQ(loadout._calculate_gyro_slots(), 4);
        EXPECT_EQ(loadout.get_available_slots(L::CENTER_TORSO), c.free_center_torso);
        EXPECT_NEAR(loadout.calculate_engine_weight(), c.engine_tons, 1e-9);
        EXPECT_EQ(loadout.calculate_gyro_weight(), c.gyro_tons);
        // The tonnage stays at its default of 50, so the structure stays at 5.0 while engine and
        // gyro vary.
        EXPECT_NEAR(loadout.current_weight, 5.0 + c.engine_tons + c.gyro_tons + 3.0, 1e-9);
    }
}

// The rule looks at what a component is, not just at whether it is a weapon: lasers, autocannon
// and SRM launchers are refused in a leg, but "narc" is accepted there. "case" belongs in the side
// torsos, while "case2" may even go into the head.
TEST(MechLoadoutTest, MountRules) {
    struct Case {
        const char* id;
        int location;
        bool allowed;
    };
    const Case cases[] = {
        {"medium_laser", L::LEFT_LEG, false},
        {"ac20", L::RIGHT_LEG, false},
        {"srm2", L::LEFT_LEG, false},
        {"narc", L::LEFT_LEG, true},
        {"heat_sink", L::LEFT_LEG, true},
        {"jump_jet", L::RIGHT_LEG, true},
        {"case", L::LEFT_TORSO, true},
        {"case", L::RIGHT_TORSO, true},
        {"case", L::CENTER_TORSO, false},
        {"case", L::LEFT_ARM, false},
        {"case", L::HEAD, false},
        {"case2", L::HEAD, true},
        {"medium_laser", L::HEAD, true},
        {"ac10_ammo", L::LEFT_LEG, true},
    };
    // Asked without a loadout, so free slots play no part in these answers.
    for (const auto& c : cases)
        EXPECT_EQ(L::can_mount_in_location(catalogue(c.id), c.location), c.allowed)
            << c.id << " " << c.location;
    // A physical weapon may go into a leg.
    EXPECT_TRUE(L::can_mount_in_location(Dict{{"type", 3}, {"slots", 1}}, L::LEFT_LEG));
}

TEST(MechLoadoutTest, MountingChecksSlotsThenTheRule) {
    MechLoadout loadout;
    EXPECT_FALSE(loadout.add_component(L::HEAD, catalogue("ac20"))); // 10 slots, 2 free
    EXPECT_FALSE(loadout.add_component(L::LEFT_LEG, catalogue("medium_laser")));
    EXPECT_FALSE(loadout.add_component(L::CENTER_TORSO, catalogue("case")));
    // Location 9 does not exist; the call returns false instead of adding a list for it.
    EXPECT_FALSE(loadout.add_component(9, catalogue("heat_sink")));
    // A refused component must leave the total as it was.
    EXPECT_DOUBLE_EQ(loadout.current_weight, 18.5);

    Dict laser = catalogue("medium_laser");
    // Asserted, because the lines below read the first component of this arm.
    ASSERT_TRUE(loadout.add_component(L::LEFT_ARM, laser));
    laser.set("damage", 50); // the loadout keeps its own copy
    EXPECT_EQ(loadout.components_in(L::LEFT_ARM)[0].get_int("damage"), 5);
    EXPECT_EQ(loadout.get_available_slots(L::LEFT_ARM), 7);
    // The laser adds its 1.0 ton without a separate recalculation.
    EXPECT_DOUBLE_EQ(loadout.current_weight, 19.5);
    ASSERT_TRUE(loadout.add_component(L::LEFT_ARM, catalogue("heat_sink")));

    // Two components are mounted, so -1 and 2 are the nearest indexes outside the valid 0 and 1.
    // The empty arm and the unknown location 12 must be refused as well.
    EXPECT_FALSE(loadout.remove_component(L::LEFT_ARM, -1));
    EXPECT_FALSE(loadout.remove_component(L::LEFT_ARM, 2));
    EXPECT_FALSE(loadout.remove_component(L::RIGHT_ARM, 0));
    EXPECT_FALSE(loadout.remove_component(12, 0));
    EXPECT_EQ(loadout.components_in(L::LEFT_ARM).size(), 2u);
    ASSERT_TRUE(loadout.remove_component(L::LEFT_ARM, 0));
    // The later components move down by one, so an index remembered from before a removal now
    // means another component.
    EXPECT_EQ(loadout.components_in(L::LEFT_ARM)[0].get_string("id"), "heat_sink");
    // Laser and heat sink brought the total to 20.5; taking the laser away removes its ton at
    // once.
    EXPECT_DOUBLE_EQ(loadout.current_weight, 19.5);
}

TEST(MechLoadoutTest, EditedSaveNumbersCannotWrapTotals) {
    // A saved loadout is a file a player can edit; numbers past the int range must not wrap into
    // negative counts that free slots or hide heat.
    MechLoadout loadout;
    // Three billion is above the 32-bit limit of 2,147,483,647 and would wrap to a negative
    // number. Three sinks are used rather than one, because even values capped one by one can
    // overflow when they are summed.
    loadout.from_dict(Dict{
        {"mech_tonnage", 100},
        {"loadout",
         Dict{{"2", Array{Dict{{"id", "huge"},
                               {"type", 0},
                               {"slots", 3'000'000'000LL},
                               {"heat", 3'000'000'000LL},
                               {"damage", 3'000'000'000LL}}}},
              {"3", Array{Dict{{"id", "sink"}, {"type", 5}, {"heat_dissipation", 5'000'000'000LL}},
                          Dict{{"id", "sink"}, {"type", 5}, {"heat_dissipation", 5'000'000'000LL}},
                          Dict{{"id", "sink"}, {"type", 5}, {"heat_dissipation", 5'000'000'000LL}}}}}},
    });
    // The oversized component fills the torso: the free count stops at 0 and does not turn
    // negative or large, so even a small laser is refused.
    EXPECT_EQ(loadout.get_available_slots(L::LEFT_TORSO), 0);
    EXPECT_FALSE(loadout.add_component(L::LEFT_TORSO, catalogue("small_laser")));
    Dict summary = loadout.get_loadout_summary();
    // These checks ask for a plausible sign and size, not for an exact capped value.
    EXPECT_GT(summary.get_int("total_heat"), 0);
    EXPECT_GT(summary.get_int("total_damage"), 0);
    EXPECT_GT(loadout.get_total_heat_sinks(), 10);
}

TEST(MechLoadoutTest, JumpJetsWeighByTonnageAndHeatSinksByDissipation) {
    MechLoadout loadout;
    loadout.mech_tonnage = 60;
    // Structure weight depends on tonnage, so the total is brought up to date before it is taken
    // as the baseline.
    loadout._recalculate_weight();
    const double before = loadout.current_weight;
    ASSERT_TRUE(loadout.add_component(L::LEFT_LEG, catalogue("jump_jet")));
    ASSERT_TRUE(loadout.add_component(L::RIGHT_LEG, catalogue("jump_jet")));
    // At 60 tons a jump jet weighs 1.0, so two add 2.0.
    EXPECT_DOUBLE_EQ(loadout.current_weight - before, 2.0);
    // Whatever a jump jet's record says, it weighs the per-tonnage value.
    Dict heavy_record = catalogue("jump_jet");
    heavy_record.set("weight", 5.0);
    ASSERT_TRUE(loadout.add_component(L::LEFT_TORSO, heavy_record));
    EXPECT_DOUBLE_EQ(loadout.current_weight - before, 3.0);

    loadout.heat_sinks = 99; // stored only
    // The total is 10 plus the mounted sinks; the field with 99 in it is not read.
    EXPECT_EQ(loadout.get_total_heat_sinks(), 10);
    ASSERT_TRUE(loadout.add_component(L::LEFT_TORSO, catalogue("heat_sink")));
    ASSERT_TRUE(loadout.add_component(L::LEFT_TORSO, catalogue("double_heat_sink")));
    ASSERT_TRUE(loadout.add_component(L::RIGHT_TORSO, Dict{{"id", "odd_sink"}, {"type", 5}, {"slots", 1}}));
    // 10 + 1 for the single sink + 2 for the double + 1 for the record without a heat_dissipation,
    // which counts as an ordinary sink.
    EXPECT_EQ(loadout.get_total_heat_sinks(), 14);
    // Saving writes the computed number under this key, not the value stored in the field.
    EXPECT_EQ(loadout.to_dict().get_int("heat_sinks"), 14);
    EXPECT_EQ(loadout.get_loadout_summary().get_int("heat_sinks"), 14);
}

TEST(MechLoadoutTest, ValidationTexts) {
    MechLoadout overweight;
    overweight.armor_weight = 34.0; // 18.5 + 34 = 52.5 on 50 tons
    overweight._recalculate_weight();
    // Mounting succeeds although the mech is already too heavy. add_component checks slots and the
    // mount rule; weight is judged by is_valid_loadout.
    ASSERT_TRUE(overweight.add_component(L::LEFT_ARM, catalogue("small_laser")));
    Dict v = overweight.is_valid_loadout();
    // The default is true, so a missing "valid" entry fails the check instead of passing for an
    // invalid loadout.
    EXPECT_FALSE(v.get_bool("valid", true));
    EXPECT_EQ(texts(v.get("errors")), (std::vector<std::string>{"Sobrepeso: 53.0 / 50 tons"}));
    // Three tons over the limit reads as 0.0 available, not as -3.0.
    EXPECT_DOUBLE_EQ(overweight.get_available_weight(), 0.0);

    MechLoadout exact;
    exact.armor_weight = 34.0;
    exact._recalculate_weight();
    EXPECT_EQ(texts(exact.is_valid_loadout().get("errors")),
              (std::vector<std::string>{"Sobrepeso: 52.5 / 50 tons"}));

    // Filled exactly to the tonnage: valid.
    for (int tonnage : {30, 70}) {
        // The armor takes up exactly what is left. Structure, engine and armor are fractions that
        // are added again, and a tiny rounding error in that sum must not be reported as
        // overweight. The first recalculation takes in the tonnage, the second the armor.
        MechLoadout full;
        full.mech_tonnage = tonnage;
        full._recalculate_weight();
        full.armor_weight = tonnage - full.current_weight;
        full._recalculate_weight();
        EXPECT_TRUE(full.is_valid_loadout().get_bool("valid")) << tonnage << " " << full.current_weight;
    }

    MechLoadout ammo;
    // A heavy frame keeps weight out of the result, so the warnings can be looked at alone.
    ammo.mech_tonnage = 100;
    ammo._recalculate_weight();
    ASSERT_TRUE(ammo.add_component(L::RIGHT_TORSO, catalogue("ac10")));
    ASSERT_TRUE(ammo.add_component(L::LEFT_TORSO, catalogue("lrm5")));
    ASSERT_TRUE(ammo.add_component(L::LEFT_TORSO, catalogue("lrm10")));
    ASSERT_TRUE(ammo.add_component(L::LEFT_ARM, catalogue("srm2")));
    // The SRM launcher has its ammunition and raises no warning. LRM 5 and LRM 10 use the same
    // type, so that type is reported once.
    ASSERT_TRUE(ammo.add_component(L::LEFT_ARM, catalogue("srm_ammo")));
    v = ammo.is_valid_loadout();
    // Missing ammunition and excess heat are warnings; they do not make the loadout invalid.
    EXPECT_TRUE(v.get_bool("valid"));
    // Locations in map order (left torso before right torso), ammunition before heat.
    EXPECT_EQ(texts(v.get("warnings")),
              (std::vector<std::string>{"Armas de tipo lrm_ammo no tienen munición",
                                        "Armas de tipo ac10_ammo no tienen munición",
                                        "Calor generado (11) excede disipación (10)"}));

    MechLoadout hot;
    hot.mech_tonnage = 100;
    hot._recalculate_weight();
    // 10 heat from the PPC and 8 from the large laser make 18. Neither weapon needs ammunition, so
    // heat is the one warning.
    ASSERT_TRUE(hot.add_component(L::RIGHT_TORSO, catalogue("ppc")));
    ASSERT_TRUE(hot.add_component(L::LEFT_TORSO, catalogue("large_laser")));
    EXPECT_EQ(texts(hot.is_valid_loadout().get("warnings")),
              (std::vector<std::string>{"Calor generado (18) excede disipación (10)"}));
    for (int location : {L::LEFT_TORSO, L::LEFT_TORSO, L::RIGHT_TORSO, L::RIGHT_TORSO})
        ASSERT_TRUE(hot.add_component(location, catalogue("double_heat_sink")));
    // The base 10 plus four double sinks at 2 each.
    EXPECT_EQ(hot.get_total_heat_sinks(), 18);
    EXPECT_TRUE(texts(hot.is_valid_loadout().get("warnings")).empty()); // 18 does not exceed 18
}

TEST(MechLoadoutTest, SummaryCountsRangedWeaponsOnly) {
    MechLoadout loadout;
    ASSERT_TRUE(loadout.add_component(L::LEFT_ARM, catalogue("medium_laser")));
    ASSERT_TRUE(loadout.add_component(L::RIGHT_ARM, catalogue("srm6")));
    ASSERT_TRUE(loadout.add_component(L::RIGHT_ARM, catalogue("srm_ammo")));
    ASSERT_TRUE(loadout.add_component(L::LEFT_TORSO, catalogue("narc")));
    Dict s = loadout.get_loadout_summary();
    // Laser and SRM launcher count as weapons; the ammunition and "narc" do not.
    EXPECT_EQ(s.get_int("weapons_count"), 2);
    EXPECT_EQ(s.get_int("total_heat"), 9);
    EXPECT_EQ(s.get_int("total_damage"), 7); // per missile for launchers
    EXPECT_EQ(s.get_int("tonnage"), 50);
    EXPECT_EQ(s.get_int("engine_rating"), 200);
    // Everything mounted is weighed, counted as a weapon or not: laser 1, launcher 3, ammunition 1
    // and "narc" 3 on top of 18.5 make 26.5.
    EXPECT_NEAR(s.get_float("current_weight"), 18.5 + 1.0 + 3.0 + 1.0 + 3.0, 1e-9);
    EXPECT_NEAR(s.get_float("available_weight"), 50 - 26.5, 1e-9);
}

TEST(MechLoadoutTest, FromDictRecalculates) {
    MechLoadout loadout;
    // The saved current_weight of 1.0 is deliberately false: loading must ignore it and add up the
    // parts, which come to 52.5.
    loadout.from_dict(Dict{{"mech_tonnage", 80},
                           {"engine_rating", 320},
                           {"armor_weight", 10.0},
                           {"current_weight", 1.0},
                           {"loadout", Dict{}}});
    EXPECT_NEAR(loadout.current_weight, 8.0 + 27.5 + 4 + 3.0 + 10.0, 1e-9);
    // An empty table stays empty rather than being filled with eight lists. Slots must still read
    // correctly without a list, and mounting creates the one it needs.
    EXPECT_TRUE(loadout.loadout.empty());
    EXPECT_EQ(loadout.get_available_slots(L::LEFT_ARM), 8);
    ASSERT_TRUE(loadout.add_component(L::LEFT_ARM, catalogue("medium_laser")));
    EXPECT_EQ(loadout.components_in(L::LEFT_ARM).size(), 1u);

    MechLoadout defaults;
    // Missing keys fall back to the values of a new loadout, and the weight is worked out from
    // those.
    defaults.from_dict(Dict{});
    EXPECT_EQ(defaults.mech_tonnage, 50);
    EXPECT_EQ(defaults.engine_rating, 200);
    EXPECT_EQ(defaults.heat_sinks, 10);
    EXPECT_DOUBLE_EQ(defaults.current_weight, 18.5);
}

TEST(MechLoadoutTest, JsonRoundTripKeepsPerLocationAccess) {
    MechLoadout original;
    original.mech_name = "Hunchback HBK-4G";
    original.mech_tonnage = 50;
    original.armor_weight = 8.0;
    ASSERT_TRUE(original.add_component(L::RIGHT_TORSO, catalogue("ac20")));
    ASSERT_TRUE(original.add_component(L::RIGHT_TORSO, catalogue("ac20_ammo")));
    ASSERT_TRUE(original.add_component(L::LEFT_TORSO, catalogue("case")));
    ASSERT_TRUE(original.add_component(L::LEFT_LEG, catalogue("jump_jet")));
    original._recalculate_weight();

    // The player data's save writes reals for every number; parse them back as such.
    Dict saved = original.to_dict();
    std::string json = to_json(Value(saved));
    // Turns two of the integers in the text into reals, for example 50 into 50.0, by adding the
    // fraction right after the first match.
    for (const char* from : {"\"mech_tonnage\":50", "\"slots\":10"}) {
        std::string f = from;
        auto at = json.find(f);
        // Asserted, since inserting at a position that was not found would be out of range.
        ASSERT_NE(at, std::string::npos) << f;
        json.insert(at + f.size(), ".0");
    }
    auto parsed = parse_json(json);
    ASSERT_TRUE(parsed.ok) << parsed.error_message;
    // Makes sure the parser really delivered a real; with an integer the test would not exercise
    // the conversion.
    ASSERT_TRUE(parsed.value["mech_tonnage"].is_float());

    MechLoadout back;
    back.from_dict(parsed.value.dict());
    EXPECT_EQ(back.mech_name, "Hunchback HBK-4G");
    EXPECT_EQ(back.mech_tonnage, 50);
    EXPECT_NEAR(back.current_weight, original.current_weight, 1e-9);
    EXPECT_EQ(back.get_available_slots(L::RIGHT_TORSO), original.get_available_slots(L::RIGHT_TORSO));
    // The autocannon takes 10 slots and its ammunition 1, which leaves 1 of 12. With slots read
    // back from 10.0 this also shows that the real was accepted.
    EXPECT_EQ(back.get_available_slots(L::RIGHT_TORSO), 1);
    ASSERT_EQ(back.components_in(L::RIGHT_TORSO).size(), 2u);
    EXPECT_TRUE(back.remove_component(L::RIGHT_TORSO, 1));
    EXPECT_EQ(back.get_available_slots(L::RIGHT_TORSO), 2);
    EXPECT_EQ(back.components_in(L::LEFT_TORSO)[0].get_string("id"), "case");
    // Keys must come back in the same order too, because validation lists its messages in the
    // order of this map.
    EXPECT_EQ(back.to_dict().get("loadout").dict().keys(), original.loadout.keys());
}

// A key counts when it is a whole number from 0 to 7, surrounding spaces and a zero fraction
// allowed. Anything else gives -1, which includes location names, the empty string and numbers
// with trailing letters.
TEST(MechLoadoutTest, LocationKeysReadLeniently) {
    struct Case {
        const char* key;
        int location;
    };
    for (const auto& c :
         {Case{"0", 0}, Case{"7", 7}, Case{"3.0", 3}, Case{" 2 ", 2}, Case{"8", -1}, Case{"-1", -1},
          Case{"10", -1}, Case{"HEAD", -1}, Case{"", -1}, Case{"3.5", -1}, Case{"1x", -1}})
        EXPECT_EQ(L::parse_location_key(c.key), c.location) << c.key;

    MechLoadout loadout;
    // "4.0" and "4" name the same arm, so their lists are read together: two lasers of one slot
    // each leave 6 of 8 slots. The list under "junk" belongs to no location and takes no slots.
    loadout.from_dict(Dict{{"loadout", Dict{{"4.0", Array{catalogue("medium_laser")}},
                                            {"4", Array{catalogue("small_laser")}},
                                            {"junk", Array{catalogue("ppc")}}}}});
    EXPECT_EQ(loadout.components_in(L::LEFT_ARM).size(), 2u);
    EXPECT_EQ(loadout.get_available_slots(L::LEFT_ARM), 6);
    // A list under a key that names no location is still weighed.
    EXPECT_NEAR(loadout.current_weight, 18.5 + 1.0 + 0.5 + 7.0, 1e-9);
}
