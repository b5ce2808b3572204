// The terrain table: kind numbers (the map format), both step-cost families and the defaults that
// getters give for keys a row does not carry.
#include "rules/terrain_type.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using T = TerrainType;

// Saved maps hold these numbers, so renumbering a kind would change what existing maps mean. The
// rows run from 0 to TYPE_COUNT - 1.
TEST(TerrainType, KindNumbersAreTheMapFormat) {
    const std::pair<int, std::string_view> kinds[] = {{T::CLEAR, "CLEAR"},
                                                      {T::FOREST, "FOREST"},
                                                      {T::WATER, "WATER"},
                                                      {T::ROUGH, "ROUGH"},
                                                      {T::PAVEMENT, "PAVEMENT"},
                                                      {T::SAND, "SAND"},
                                                      {T::ICE, "ICE"},
                                                      {T::BUILDING, "BUILDING"},
                                                      {T::HILL, "HILL"},
                                                      {T::LIGHT_WOODS, "LIGHT_WOODS"},
                                                      {T::HEAVY_WOODS, "HEAVY_WOODS"},
                                                      {T::BOG, "BOG"},
                                                      {T::ROAD, "ROAD"},
                                                      {T::RUBBLE, "RUBBLE"}};
    // The bound is TYPE_COUNT and not the length of the array above, so a new kind needs a row
    // there as well.
    for (int i = 0; i < T::TYPE_COUNT; ++i) {
        EXPECT_EQ(kinds[i].first, i);
        EXPECT_EQ(T::get_type_key(i), kinds[i].second);
    }
}

TEST(TerrainType, BoardCostAndRulesCostDifferOnlyOnHill) {
    // movement_cost, then the rules' walking cost after the modifier and the floor of 1.
    const int expected[T::TYPE_COUNT][2] = {{1, 1}, {2, 2}, {2, 2}, {2, 2}, {1, 1}, {2, 2}, {1, 1},
                                            {2, 2}, {2, 1}, {2, 2}, {3, 3}, {2, 2}, {1, 1}, {3, 3}};
    // Rows of the expected table are indexed by kind number. HILL, kind 8, is the row where the
    // two columns part: 2 on the board and 1 under the rules.
    for (int k = 0; k < T::TYPE_COUNT; ++k) {
        SCOPED_TRACE(T::get_type_key(k));
        EXPECT_EQ(T::get_movement_cost(k), expected[k][0]);
        for (int type : {1, 2}) {
            // The floor matters for ROAD: a cost of 0 and a modifier of -1 add up to -1, which is
            // raised to 1. Without it a road step would have a negative cost.
            int rules = std::max(1, T::get_movement_cost_by_type(k, type) + T::get_cost_modifier(k));
            EXPECT_EQ(rules, expected[k][1]);
        }
        // Movement type 3 pays 1 per step whatever the kind, even on HEAVY_WOODS and RUBBLE, where
        // types 1 and 2 pay 3.
        EXPECT_EQ(T::get_movement_cost_by_type(k, 3), 1);
    }
    EXPECT_EQ(T::get_movement_cost_by_type(T::HILL, 1), 1);
    EXPECT_EQ(T::get_movement_cost_by_type(T::ROAD, 1), 0);
    EXPECT_EQ(T::get_movement_cost_by_type(T::ROAD, 2), 0);
    // A movement type outside 1 to 3 falls back to the board cost, so 0 and 7 both give 2 on a
    // hill instead of the 1 that type 1 pays.
    EXPECT_EQ(T::get_movement_cost_by_type(T::HILL, 0), 2);
    EXPECT_EQ(T::get_movement_cost_by_type(T::HILL, 7), 2);
}

TEST(TerrainType, AbsentKeysGiveTheirDefaults) {
    EXPECT_EQ(T::get_blocks_after_count(T::CLEAR), 1);
    EXPECT_EQ(T::get_blocks_after_count(T::FOREST), 2);
    EXPECT_EQ(T::get_blocks_after_count(T::HEAVY_WOODS), 2);
    EXPECT_EQ(T::get_special_rule(T::CLEAR), "");
    EXPECT_FALSE(T::has_special_rule(T::CLEAR));
    // The rule text and the piloting flag are separate entries: ICE names a check in its special
    // rule, yet requires_piloting_check is false for it. Code that wants both must ask both.
    EXPECT_EQ(T::get_special_rule(T::ICE), "piloting_check_on_move");
    EXPECT_EQ(T::get_special_rule(T::HILL), "height_advantage");
    EXPECT_FALSE(T::requires_piloting_check(T::ICE));
    EXPECT_EQ(T::get_water_depth(T::BOG), 0);
    EXPECT_EQ(T::get_water_depth(T::WATER), 1);
    EXPECT_EQ(T::get_los_height(T::CLEAR), 0);
    EXPECT_EQ(T::get_los_height(T::BUILDING), 3);
    // FOREST and HEAVY_WOODS differ here, so one cannot stand in for the other in line-of-sight
    // code.
    EXPECT_FALSE(T::reduces_los(T::FOREST));
    EXPECT_TRUE(T::reduces_los(T::HEAVY_WOODS));
    EXPECT_EQ(T::get_cost_modifier(T::ROAD), -1);
    EXPECT_EQ(T::get_cost_modifier(T::CLEAR), 0);

    // Sweeping all kinds pins the negative answers too: giving one of these flags to another kind
    // fails here.
    for (int k = 0; k < T::TYPE_COUNT; ++k) {
        EXPECT_EQ(T::prohibits_running(k), k == T::ROUGH) << T::get_type_key(k);
        EXPECT_EQ(T::requires_piloting_check(k), k == T::BUILDING || k == T::BOG || k == T::RUBBLE);
        EXPECT_EQ(T::blocks_line_of_sight(k), k == T::BUILDING);
        EXPECT_EQ(T::has_special_rule(k), k == T::ICE || k == T::HILL);
    }
    // Present-and-false is still a key of its own in the row.
    EXPECT_TRUE(T::get_row_dict(T::HEAVY_WOODS).has("prohibits_running"));
    // A getter returns false both for a missing key and for a stored false, so only the row
    // dictionary can tell FOREST from HEAVY_WOODS on this point.
    EXPECT_FALSE(T::get_row_dict(T::FOREST).has("prohibits_running"));
    // The fallback of -1 differs from the expected 1, so a missing key cannot pass unnoticed.
    EXPECT_EQ(T::get_row_dict(T::HILL).get_int("elevation_cost_per_level", -1), 1);
}

TEST(TerrainType, PresentationRows) {
    // With one argument the name comes in Spanish; passing false as the second gives the English
    // one.
    EXPECT_EQ(T::get_name(T::CLEAR), "Despejado");
    EXPECT_EQ(T::get_name(T::CLEAR, false), "Clear");
    EXPECT_EQ(T::get_name(T::BOG, false), "Bog/Swamp");
    EXPECT_EQ(T::get_name(T::ROUGH), "Difícil");
    EXPECT_EQ(T::get_symbol(T::CLEAR), "\u00B7");
    EXPECT_EQ(T::get_symbol(T::ROAD), "\u2550");
    EXPECT_EQ(T::get_icon(T::CLEAR), "");
    EXPECT_EQ(T::get_icon(T::SAND), "assets/sprites/terrain/cactus.svg");
    EXPECT_EQ(T::get_color(T::WATER), Color(0.2f, 0.4f, 0.8f, 1.0f));
    // FOREST and HEAVY_WOODS look alike but are different kinds.
    EXPECT_EQ(T::get_color(T::FOREST), T::get_color(T::HEAVY_WOODS));
    EXPECT_EQ(T::get_description(T::FOREST), T::get_description(T::HEAVY_WOODS));
    // The defence bonus is what keeps the two kinds apart here, although colour and description
    // are the same.
    EXPECT_NE(T::get_defense_bonus(T::FOREST), T::get_defense_bonus(T::HEAVY_WOODS));
    EXPECT_EQ(T::get_to_hit_modifier(T::HILL), -1);
}

TEST(TerrainType, NumbersThatAreNoKindReadAsClear) {
    // Picks the number just below the first kind, the one just past RUBBLE (13) and one far
    // outside. Each must give CLEAR's values instead of indexing outside the table.
    for (int bad : {-1, 14, 1000}) {
        EXPECT_EQ(T::get_movement_cost(bad), 1);
        EXPECT_EQ(T::get_name(bad, false), "Clear");
        EXPECT_FALSE(T::blocks_line_of_sight(bad));
    }
}

} // namespace
} // namespace vordane
