// The heat scale, the two heat checks (their opposite comparisons and when they draw), dissipation with
// restart, the description and the status colour.
#include "engine/core/random.hpp"
#include "rules/heat_system.hpp"
#include "rules/unit_view.hpp"
#include "support/scripted_dice.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace vordane;

namespace {

using test::script_2d6;

// Fixture for the tests that script dice or count draws. Tests of pure lookups and dissipation use
// plain TEST instead.
class HeatDraws : public test::ScriptedDice {};

} // namespace

TEST(HeatEffects, ThresholdRows) {
    struct Row {
        int heat;
        const char* name;
        int movement, to_hit, shutdown, ammo;
    };
    // A row applies from its threshold up to the next one, which is why 17 and 18, 26 and 29, and
    // 30 and 100 give the same effects. Heat below zero falls into the lowest row.
    const Row rows[] = {
        {-3, "Normal", 0, 0, 0, 0},
        {0, "Normal", 0, 0, 0, 0},
        {4, "Normal", 0, 0, 0, 0},
        {5, "Hot", 0, 1, 0, 0},
        {8, "Very Hot", 0, 1, 0, 0},
        {10, "Heating Up", 1, 1, 0, 0},
        {14, "Critical Heat", 2, 2, 0, 0},
        {17, "Dangerous", 3, 2, 0, 0},
        {18, "Dangerous", 3, 2, 0, 0},
        {19, "Ammo Risk", 4, 3, 6, 4},
        {23, "Shutdown Risk", 5, 4, 8, 5},
        {26, "Critical!", 6, 5, 10, 8},
        {29, "Critical!", 6, 5, 10, 8},
        {30, "SHUTDOWN!", 999, 999, 100, 10},
        {100, "SHUTDOWN!", 999, 999, 100, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.heat);
        HeatEffects e = HeatSystem::get_heat_effects(r.heat);
        EXPECT_EQ(e.name, r.name);
        EXPECT_EQ(e.movement_penalty, r.movement);
        EXPECT_EQ(e.to_hit_penalty, r.to_hit);
        EXPECT_EQ(e.shutdown_risk, r.shutdown);
        EXPECT_EQ(e.ammo_explosion_risk, r.ammo);
    }
}

// Changing a returned value must not reach the shared table, or one caller could alter the effects
// for every later lookup.
TEST(HeatEffects, ReturnsAnIndependentCopy) {
    HeatEffects e = HeatSystem::get_heat_effects(19);
    e.name = "changed";
    EXPECT_EQ(HeatSystem::get_heat_effects(19).name, "Ammo Risk");
}

TEST_F(HeatDraws, ShutdownDrawsOnlyWhenARollIsDue) {
    // At 18 the shutdown risk is still 0, so no dice are drawn. The automatic field has three
    // states: empty when no check was due, true for a forced shutdown, false when dice decided.
    ShutdownCheck none = HeatSystem::check_shutdown(18);
    EXPECT_FALSE(none.must_shutdown);
    EXPECT_EQ(none.roll, 0);
    EXPECT_EQ(none.target, 0);
    EXPECT_FALSE(none.automatic.has_value());
    EXPECT_EQ(Random::global().draw_count(), 0u);

    // At 30 the shutdown is certain, so no dice are drawn, and the target stays 0 instead of
    // showing the table's 100.
    ShutdownCheck automatic = HeatSystem::check_shutdown(30);
    EXPECT_TRUE(automatic.must_shutdown);
    EXPECT_EQ(automatic.automatic, std::optional<bool>(true));
    EXPECT_EQ(automatic.roll, 0);
    EXPECT_EQ(automatic.target, 0);
    EXPECT_EQ(Random::global().draw_count(), 0u);

    // The lowest roll, 2, is below the risk of 6 at 19 heat, so the unit shuts down.
    script_2d6(1, 1);
    ShutdownCheck rolled = HeatSystem::check_shutdown(19);
    EXPECT_EQ(Random::global().draw_count(), 2u);
    EXPECT_EQ(rolled.roll, 2);
    EXPECT_EQ(rolled.target, 6);
    EXPECT_TRUE(rolled.must_shutdown);
    EXPECT_EQ(rolled.automatic, std::optional<bool>(false));
}

TEST_F(HeatDraws, AmmoDrawsOnlyWhenThereIsARisk) {
    AmmoExplosionCheck none = HeatSystem::check_ammo_explosion(10);
    EXPECT_FALSE(none.explodes);
    EXPECT_EQ(none.roll, 0);
    EXPECT_EQ(none.target, 0);
    EXPECT_EQ(Random::global().draw_count(), 0u);

    // Unlike the shutdown, the ammunition risk at 30 is still rolled.
    script_2d6(6, 5);
    AmmoExplosionCheck at_30 = HeatSystem::check_ammo_explosion(30);
    EXPECT_EQ(Random::global().draw_count(), 2u);
    // 11 is above the risk of 10, so even at this heat the ammunition can survive. Rolls of 11 and
    // 12 are the ones that do not set it off.
    EXPECT_EQ(at_30.roll, 11);
    EXPECT_EQ(at_30.target, 10);
    EXPECT_FALSE(at_30.explodes);
}

// Shutdown: roll < risk. Ammunition: roll <= risk. The same roll of 6 at 19 heat keeps the unit running.
TEST_F(HeatDraws, ChecksCompareInOppositeDirections) {
    struct Case {
        int heat, d1, d2;
        bool shutdown, explodes;
    };
    const Case cases[] = {
        {19, 3, 3, false, false}, // 6: not below 6; above 4
        {19, 2, 3, true, false},  // 5
        {19, 2, 2, true, true},   // 4: at the ammunition risk
        {23, 4, 4, false, false}, // 8 against 8 / 5
        {23, 3, 4, true, false},  // 7
        {23, 2, 3, true, true},   // 5
        {26, 5, 5, false, false}, // 10 against 10 / 8
        {26, 4, 5, true, false},  // 9
        {26, 4, 4, true, true},   // 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heat << " " << c.d1 + c.d2);
        // Each check draws its own two dice, so the same pair is scripted again before the second
        // call.
        script_2d6(c.d1, c.d2);
        EXPECT_EQ(HeatSystem::check_shutdown(c.heat).must_shutdown, c.shutdown);
        script_2d6(c.d1, c.d2);
        EXPECT_EQ(HeatSystem::check_ammo_explosion(c.heat).explodes, c.explodes);
    }
    // Scripted values left over would mean that a check had skipped its draw.
    EXPECT_EQ(Random::global().scripted_left(), 0u);
}

TEST(HeatDissipation, LowersHeatAndRestartsOnlyUnitsShutBeforeThePhase) {
    struct Case {
        int heat;
        bool shut_before;
        int expected_heat, removed;
        bool restarted;
    };
    // With 10 dissipation, heat stops at 0, so 5 heat reports 5 removed. A restart needs both a
    // shutdown from before the phase and a result below 30: 35 falls to 25 and restarts, 45 falls
    // to 35 and stays off, and a unit shut down during this phase stays off even at 25.
    const Case cases[] = {
        {15, false, 5, 10, false}, {5, false, 0, 5, false},   {0, false, 0, 0, false},
        {35, true, 25, 10, true},  {45, true, 35, 10, false}, {35, false, 25, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heat);
        Dict record{{"heat", c.heat}, {"heat_dissipation", 10}, {"is_shutdown", c.heat >= 30}};
        DictUnitView unit(record);
        HeatDissipationResult r = HeatSystem::apply_heat_dissipation(unit, c.shut_before);
        EXPECT_EQ(r.initial_heat, c.heat);
        EXPECT_EQ(r.current_heat, c.expected_heat);
        EXPECT_EQ(r.heat_removed, c.removed);
        EXPECT_EQ(r.restarted, c.restarted);
        EXPECT_EQ(record.get_int("heat"), c.expected_heat);
        // The record's flag is cleared by a restart alone; cooling below 30 does not clear it.
        EXPECT_EQ(record.get_bool("is_shutdown"), c.heat >= 30 && !c.restarted);
    }
}

// A record without the dissipation key counts as 10, so 12 heat falls to 2.
TEST(HeatDissipation, MissingDissipationRemovesTen) {
    Dict record{{"heat", 12}};
    DictUnitView unit(record);
    EXPECT_EQ(HeatSystem::apply_heat_dissipation(unit).current_heat, 2);
}

// The server's records hold what a client sent: extreme values saturate instead of overflowing.
TEST(HeatDissipation, ExtremeRecordValuesSaturate) {
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr int MAX = std::numeric_limits<int>::max();
    // Subtracting the smallest int would give 10 + 2147483648, beyond the range, so the heat stops
    // at MAX. The removed amount is then negative, because heat was gained.
    Dict record{{"heat", 10}, {"heat_dissipation", MIN}};
    DictUnitView unit(record);
    HeatDissipationResult r = HeatSystem::apply_heat_dissipation(unit);
    EXPECT_EQ(r.current_heat, MAX);
    EXPECT_EQ(record.get_int("heat"), MAX);
    EXPECT_EQ(r.heat_removed, 10 - MAX);

    // The opposite end: the difference lies far below the int range, and the heat ends at 0.
    // Removed is initial minus current, MIN - 0, which still fits.
    Dict cold{{"heat", MIN}, {"heat_dissipation", MAX}};
    DictUnitView cold_unit(cold);
    r = HeatSystem::apply_heat_dissipation(cold_unit);
    EXPECT_EQ(r.current_heat, 0);
    EXPECT_EQ(r.heat_removed, MIN);
}

TEST(HeatText, DescriptionAndColour) {
    EXPECT_EQ(HeatSystem::get_heat_description(0), "Normal");
    // Parts whose value is 0 are left out, so no shutdown or ammunition text appears at 10 heat.
    EXPECT_EQ(HeatSystem::get_heat_description(10), "Heating Up (+1 to-hit) (-1 MP)");
    EXPECT_EQ(HeatSystem::get_heat_description(19),
              "Ammo Risk (+3 to-hit) (-4 MP) (Shutdown: 6+) (Ammo: 4-)");
    EXPECT_EQ(HeatSystem::get_heat_description(30),
              "SHUTDOWN! (+999 to-hit) (-999 MP) (Shutdown: 100+) (Ammo: 10-)");

    // The colour depends on the share of the maximum, not on the heat itself: 5/30 is about 0.17,
    // 9/30 is 0.3, 15/30 is 0.5, 25/30 is about 0.83 and 27/30 is 0.9.
    EXPECT_EQ(HeatSystem::get_heat_status_color(5, 30), Color(0, 1, 0));
    EXPECT_EQ(HeatSystem::get_heat_status_color(9, 30), Color(1, 1, 0));
    EXPECT_EQ(HeatSystem::get_heat_status_color(15, 30), Color(1, 0.647059f, 0));
    EXPECT_EQ(HeatSystem::get_heat_status_color(25, 30), Color(1, 0, 0));
    EXPECT_EQ(HeatSystem::get_heat_status_color(27, 30), Color(0.545098f, 0, 0));
    // No maximum: no division, dark red.
    EXPECT_EQ(HeatSystem::get_heat_status_color(0, 0), Color(0.545098f, 0, 0));
}

TEST(HeatText, MovementHeat) {
    // The second argument is the same throughout, so the first decides: 0 and 1 add no heat, 2
    // adds 2, and 3 adds 5, as much as the second argument here.
    EXPECT_EQ(HeatSystem::calculate_movement_heat(1, 5), 0);
    EXPECT_EQ(HeatSystem::calculate_movement_heat(2, 5), 2);
    EXPECT_EQ(HeatSystem::calculate_movement_heat(3, 5), 5);
    EXPECT_EQ(HeatSystem::calculate_movement_heat(0, 5), 0);
}
