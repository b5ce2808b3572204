// Weapon to-hit numbers (the worked example line for line, each term, range bands from both key
// families, the out-of-range and line-of-sight cases), the hit check, hit locations and cluster hits.
#include "engine/core/random.hpp"
#include "rules/board_view.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_attack_system.hpp"
#include "support/scripted_dice.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace vordane;

namespace {

using test::script_2d6;

} // namespace

// The terms add up as 4 + 1 + 3 + 2 + 2 - 1 = 11. The movement term of 3 is made of 2 for five
// hexes and 1 for a jump (type 3), and heat 12 gives 2. The attacker stands behind a target with
// facing 0, which gives the -1.
TEST(ToHit, WorkedExampleLineForLine) {
    Dict attacker{
        {"pilot_skill", 4}, {"movement_type_used", 1}, {"heat", 12}, {"hex_position", Array{5, 10}}};
    Dict target{{"hexes_moved_this_turn", 5},
                {"last_movement_type", 3},
                {"facing", 0},
                {"hex_position", Array{5, 5}}};
    DictUnitView a(attacker), t(target);
    // Working out the number must not use the dice; otherwise asking for it would change the rolls
    // that follow.
    Random::global().reset_draw_count();
    ToHitResult r = WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 5);
    EXPECT_EQ(Random::global().draw_count(), 0u);
    EXPECT_EQ(r.target_number, 11);
    EXPECT_TRUE(r.can_shoot);
    // The modifier keys keep the order in which the terms are applied, and the breakdown text
    // below lists its lines in the same order.
    EXPECT_EQ(r.modifiers.keys(), (std::vector<std::string>{"gunnery_skill", "attacker_moved", "target_tmm",
                                                            "range", "heat", "rear_arc"}));
    EXPECT_EQ(r.modifiers.get_int("gunnery_skill"), 4);
    EXPECT_EQ(r.modifiers.get_int("attacker_moved"), 1);
    EXPECT_EQ(r.modifiers.get_int("target_tmm"), 3);
    EXPECT_EQ(r.modifiers.get_int("range"), 2);
    EXPECT_EQ(r.modifiers.get_int("heat"), 2);
    EXPECT_EQ(r.modifiers.get_int("rear_arc"), -1);
    // The text is compared whole, so labels, signs, the rule and the line breaks are all fixed.
    // The walk and the range band are named in words, so a change of movement type or distance
    // alters the label as well as the number.
    EXPECT_EQ(r.breakdown, "Gunnery Skill: +4\n"
                           "Attacker Walked: +1\n"
                           "Target Movement: +3\n"
                           "Medium Range: +2\n"
                           "Heat Penalty: +2\n"
                           "Rear Arc: -1\n"
                           "─────────────────\n"
                           "Target Number: 11\n"
                           "Need 11+ on 2D6 to hit");
}

TEST(ToHit, TermsTable) {
    struct Case {
        const char* what;
        Dict attacker, target;
        int range;
        int expected;
    };
    // Expected numbers start from the default skill of 4. The second row is 4 + 2 for running + 1
    // for heat 5 + 1 for three hexes + 2 for medium range = 10. The heat rows fit one point per
    // full 5: 4 gives 0, 10 gives 2 and 30 gives 6. Target movement steps up at the distances
    // tried: 3 hexes give 1, 7 give 3 and 10 give 4, while a jump adds 1 even when two hexes give
    // nothing.
    const Case cases[] = {
        {"standing, short", Dict{}, Dict{}, 3, 4},
        {"ran, hot, target moved 3, medium", Dict{{"movement_type_used", 2}, {"heat", 5}},
         Dict{{"hexes_moved_this_turn", 3}}, 5, 10},
        {"heat 4 adds nothing", Dict{{"heat", 4}}, Dict{}, 1, 4},
        {"heat 10", Dict{{"heat", 10}}, Dict{}, 1, 6},
        {"heat 30", Dict{{"heat", 30}}, Dict{}, 1, 10},
        {"jumped 2 hexes", Dict{}, Dict{{"hexes_moved_this_turn", 2}, {"last_movement_type", 3}}, 1, 5},
        {"walked 10 hexes", Dict{}, Dict{{"hexes_moved_this_turn", 10}, {"last_movement_type", 1}}, 1, 8},
        {"movement_this_turn fallback", Dict{}, Dict{{"movement_this_turn", 7}}, 1, 7},
        {"long range", Dict{{"pilot_skill", 3}}, Dict{}, 9, 7},
        {"jumped attacker", Dict{{"movement_type_used", 3}}, Dict{}, 6, 9},
        {"absurd skill saturates", Dict{{"pilot_skill", std::numeric_limits<int>::max()}, {"heat", 30}},
         Dict{}, 5, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dict attacker = c.attacker, target = c.target;
        DictUnitView a(attacker), t(target);
        // An empty weapon record means the default bands, and no board is passed, so line of sight
        // plays no part in these cases.
        EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, c.range).target_number, c.expected);
    }
}

TEST(ToHit, RangeBandsFromEitherKeyFamily) {
    Dict attacker, target;
    DictUnitView a(attacker), t(target);
    const Dict catalogue{{"range_short", 7}, {"range_medium", 14}, {"range_long", 21}};
    const Dict roster{{"short_range", 7}, {"medium_range", 14}, {"long_range", 21}};
    // The same bands under two spellings must give the same numbers. Each distance is the last one
    // of its band: 7 adds nothing, 14 adds 2 and 21 adds 4, and one hex further the shot is
    // refused.
    for (const Dict& weapon : {catalogue, roster}) {
        EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, weapon, 7).target_number, 4);
        EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, weapon, 14).target_number, 6);
        EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, weapon, 21).target_number, 8);
        EXPECT_FALSE(WeaponAttackSystem::calculate_to_hit(a, t, weapon, 22).can_shoot);
    }
    // Without either family the bands are 3/6/9 and a band's bound belongs to it.
    EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 3).modifiers.has("range"), false);
    // Distance 4 is the first hex past the default short band and already pays the medium +2.
    EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 4).modifiers.get_int("range"), 2);
}

// Beyond long range the shot cannot be made: not even a 12 hits, and no bonus brings it back.
TEST(ToHit, TargetOutOfRangeCannotBeHit) {
    Dict attacker{{"pilot_skill", 0}}, target;
    DictUnitView a(attacker), t(target);
    // Distance 10 is one past the default long range of 9. With skill 0 and terrain -5 a plain sum
    // would be 0 + 999 - 5 = 994, yet the number must stay at 999 or more.
    ToHitResult r = WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 10, -5);
    EXPECT_EQ(r.modifiers.get_int("range"), 999);
    EXPECT_GE(r.target_number, 999);
    EXPECT_FALSE(r.can_shoot);
    EXPECT_NE(r.breakdown.find("Out of Range: CANNOT FIRE"), std::string::npos);
    // This is the exception to the rule that a 12 hits: it holds against 13 but not against an
    // out-of-range number. Both overloads, the one taking a number and the one taking the whole
    // result, have to honour it.
    EXPECT_FALSE(WeaponAttackSystem::check_hit(12, r.target_number));
    EXPECT_FALSE(WeaponAttackSystem::check_hit(12, r));
}

TEST(ToHit, NegativeTerrainLowersWithoutATerm) {
    Dict attacker, target;
    DictUnitView a(attacker), t(target);
    ToHitResult r = WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 1, -2);
    // The bonus is applied, 4 - 2 = 2, but gets no entry, so the listed modifiers do not add up to
    // the target number here. A positive value, as in the last line, is listed under "terrain".
    EXPECT_EQ(r.target_number, 2);
    EXPECT_FALSE(r.modifiers.has("terrain"));
    EXPECT_EQ(WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 1, 2).modifiers.get_int("terrain"), 2);
}

TEST(ToHit, LineOfSightBlockedByAUnitBetween) {
    CellMapBoard board(12, 16);
    UnitView blocker;
    // The board stores only a pointer, so the blocking unit must live as long as the board is
    // queried.
    board.cells.at({5, 6}).unit = &blocker;
    Dict attacker{{"hex_position", Array{5, 5}}}, target{{"hex_position", Array{5, 8}}};
    DictUnitView a(attacker), t(target);
    // From (5,5) to (5,8) the line runs through (5,6), so the unit there stops the shot even at
    // short range.
    ToHitResult r = WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 3, 0, &board);
    EXPECT_EQ(r.target_number, 999);
    EXPECT_FALSE(r.can_shoot);
    // A blocked line ends the calculation: the usual skill and range terms are absent, and the one
    // entry is a flag instead of a number.
    EXPECT_EQ(r.modifiers, (Dict{{"los_blocked", true}}));
    EXPECT_EQ(r.los_message, "Mech blocking line of sight");
    EXPECT_EQ(r.breakdown, "LINE OF SIGHT BLOCKED\nMech blocking line of sight");

    // Light woods between: cover, first among the terms.
    board.cells.at({5, 6}).unit = nullptr;
    board.cells.at({5, 6}).terrain = TerrainType::LIGHT_WOODS;
    r = WeaponAttackSystem::calculate_to_hit(a, t, Dict{}, 3, 0, &board);
    // The default skill 4 plus 1 for cover gives 5; range 3 is still short and adds nothing.
    EXPECT_EQ(r.target_number, 5);
    EXPECT_EQ(r.modifiers.keys().front(), "los_cover");
    EXPECT_EQ(r.breakdown.substr(0, 15), "Cover/Woods: +1");
}

TEST(ToHit, EcmAgainstMissilesAndBeagleProbe) {
    // The empty equipment array is needed: the probe is pushed into it further down.
    Dict attacker{{"hex_position", Array{0, 0}}, {"equipment", Array{}}};
    Dict target{{"hex_position", Array{0, 4}},
                {"equipment", Array{Dict{{"id", "ecm_suite"}, {"location", "left_torso"}}}}};
    DictUnitView a(attacker), t(target);
    const Dict missile{{"type", 2}, {"range_short", 7}, {"range_medium", 14}, {"range_long", 21}};
    // Distance 4 is short for this weapon, so only the ECM term raises the skill of 4 to 5. The
    // suite is the target's own, and weapon type 2 is what counts as a missile weapon.
    ToHitResult r = WeaponAttackSystem::calculate_to_hit(a, t, missile, 4);
    EXPECT_EQ(r.modifiers.get_int("ecm"), 1);
    EXPECT_EQ(r.target_number, 5);
    // A roster entry's text type never counts as a missile weapon.
    EXPECT_FALSE(
        WeaponAttackSystem::calculate_to_hit(a, t, Dict{{"type", "missile"}}, 4).modifiers.has("ecm"));

    // The view reads through to the dictionary, so the added probe takes effect without building a
    // new view.
    attacker["equipment"].array().push_back(Dict{{"id", "beagle_probe"}, {"location", "head"}});
    r = WeaponAttackSystem::calculate_to_hit(a, t, missile, 4);
    EXPECT_FALSE(r.modifiers.has("ecm"));
    EXPECT_EQ(r.modifiers.get_int("bap"), -1);
    // The probe moves the number by 2 in all: the ECM +1 disappears and its own -1 comes in, so 5
    // becomes 3.
    EXPECT_EQ(r.target_number, 3);
    EXPECT_NE(r.breakdown.find("BAP Targeting: -1"), std::string::npos);
}

TEST(HitCheck, TwoMissesAndTwelveHits) {
    // A 2 misses even when the target number is 2 or negative, so the rule for 2 comes before the
    // comparison. A 12 beats 13 the same way, and the remaining rolls need to reach the number.
    EXPECT_FALSE(WeaponAttackSystem::check_hit(2, 2));
    EXPECT_FALSE(WeaponAttackSystem::check_hit(2, -5));
    EXPECT_TRUE(WeaponAttackSystem::check_hit(12, 13));
    EXPECT_TRUE(WeaponAttackSystem::check_hit(7, 7));
    EXPECT_FALSE(WeaponAttackSystem::check_hit(6, 7));
}

TEST(HitLocation, TablesByScriptedRoll) {
    // Indexed by the sum less 2, so the entries stand for sums 2 to 12.
    const char* full[] = {"center_torso", "right_arm",    "right_arm",  "right_leg",
                          "right_torso",  "center_torso", "left_torso", "left_leg",
                          "left_arm",     "left_arm",     "head"};
    // Differs from the full table in two places: sums 5 and 9, which are legs there, become the
    // torso on the same side.
    const char* upper[] = {"center_torso", "right_arm",    "right_arm",  "right_torso",
                           "right_torso",  "center_torso", "left_torso", "left_torso",
                           "left_arm",     "left_arm",     "head"};
    Random::global().reset_draw_count();
    for (int sum = 2; sum <= 12; ++sum) {
        // Picks one pair of faces per sum, for instance 1 and 4 for 5, or 5 and 6 for 11, so
        // neither die leaves the range 1 to 6.
        const int first = sum <= 7 ? 1 : sum - 6;
        // Each roll uses up its two scripted dice, so the same pair is scripted again before the
        // second table is asked.
        script_2d6(first, sum - first);
        EXPECT_EQ(WeaponAttackSystem::roll_hit_location(), full[sum - 2]) << sum;
        script_2d6(first, sum - first);
        EXPECT_EQ(WeaponAttackSystem::roll_hit_location_upper_only(), upper[sum - 2]) << sum;
    }
    // Eleven sums, two tables and two dice give 44: a location roll costs exactly two draws, on
    // either table.
    EXPECT_EQ(Random::global().draw_count(), 44u);
    script_2d6(3, 4);
    EXPECT_EQ(WeaponAttackSystem::roll_to_hit(), 7);
}

TEST(Cluster, TableRowsAndGroups) {
    struct Case {
        int missiles, roll, hits;
    };
    // Most rows read the table, such as 10 missiles on a roll of 7 giving 7 hits. The rest show
    // the fallback: a salvo of 8 scores all 8 even on a 2, and rolls of 1 or 13, outside what two
    // dice can show, let all 10 missiles hit.
    const Case cases[] = {
        {10, 2, 3}, {10, 7, 7}, {10, 12, 10}, {20, 9, 18}, {20, 2, 6}, {2, 6, 1}, {2, 7, 2},    {4, 4, 2},
        {5, 6, 3},  {6, 5, 3},  {15, 8, 12},  {8, 2, 8},   {8, 12, 8}, {3, 7, 3}, {10, 13, 10}, {10, 1, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeaponAttackSystem::get_cluster_hits(c.missiles, c.roll), c.hits);

    // Missiles are split into groups of five with the remainder last, so 12 becomes 5, 5 and 2. An
    // exact multiple gets no empty group at the end, and zero or a negative count gives no groups
    // at all.
    EXPECT_EQ(WeaponAttackSystem::group_missiles(12), (std::vector<int>{5, 5, 2}));
    EXPECT_EQ(WeaponAttackSystem::group_missiles(5), (std::vector<int>{5}));
    EXPECT_TRUE(WeaponAttackSystem::group_missiles(0).empty());
    EXPECT_TRUE(WeaponAttackSystem::group_missiles(-3).empty());
}
