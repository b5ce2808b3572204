// The bars and icons a unit floats over itself: fractions, colour thresholds, icons, and the widget the
// unit creates once the HUD has installed it.
#include "battlefield/mech.hpp"
#include "hud/mech_status_indicators.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace vordane {
namespace {

using Indicators = MechStatusIndicators;

TEST(MechStatusIndicators, HealthCountsStructureTwice) {
    Mech unit;
    EXPECT_DOUBLE_EQ(Indicators::health_fraction(unit), 1.0);
    // 270 armor + 2 x 152 structure at full strength.
    unit.take_damage("left_arm", 34 + 10);
    EXPECT_NEAR(Indicators::health_fraction(unit), (574.0 - 34 - 20) / 574.0, 1e-9);
    unit.armor = Dict{};
    unit.structure = Dict{};
    EXPECT_DOUBLE_EQ(Indicators::health_fraction(unit), 0.0);
}

TEST(MechStatusIndicators, ColourThresholds) {
    struct Case {
        double fraction;
        Color health;
        Color heat;
    };
    const Color green = colors::GREEN, yellow = colors::YELLOW, blue = Color(0.0f, 0.0f, 1.0f);
    for (const Case& c :
         {Case{1.0, green, colors::RED}, Case{0.71, green, colors::RED}, Case{0.7, green, colors::ORANGE},
          Case{0.6, green, colors::ORANGE}, Case{0.59, yellow, colors::ORANGE},
          Case{0.41, yellow, colors::ORANGE}, Case{0.4, yellow, blue}, Case{0.3, yellow, blue},
          Case{0.29, colors::RED, blue}, Case{0.0, colors::RED, blue}}) {
        EXPECT_EQ(Indicators::health_color(c.fraction), c.health) << c.fraction;
        EXPECT_EQ(Indicators::heat_color(c.fraction), c.heat) << c.fraction;
    }
}

TEST(MechStatusIndicators, HeatFractionAndIcons) {
    Mech unit;
    unit.heat = 15;
    EXPECT_DOUBLE_EQ(Indicators::heat_fraction(unit), 0.5);
    unit.heat_capacity = 0; // taken as 30
    EXPECT_DOUBLE_EQ(Indicators::heat_fraction(unit), 0.5);
    unit.heat = 90;
    EXPECT_DOUBLE_EQ(Indicators::heat_fraction(unit), 1.0);
    unit.heat_capacity = 30;

    unit.heat = 5;
    EXPECT_TRUE(Indicators::icons_for(unit).empty());
    unit.heat = 22;
    unit.set_is_shutdown(true);
    unit.is_prone = true;
    // Armor gone and structure down to a point per location: well below 0.3.
    for (auto& [location, entry] : unit.armor)
        entry.dict().set("current", 0);
    for (auto& [location, entry] : unit.structure)
        entry.dict().set("current", 1);
    const std::vector<Indicators::Icon> expected = {{"\u26A1", colors::ORANGE},
                                                    {"\u2193", colors::YELLOW},
                                                    {"\U0001F525", colors::RED},
                                                    {"\u26A0", colors::RED}};
    EXPECT_EQ(Indicators::icons_for(unit), expected);
}

TEST(MechStatusIndicators, UnitsCreateThemOnceInstalled) {
    test::TreeHarness harness;
    Indicators::install();
    Mech* unit = harness.tree->root()->add_child_as(std::make_unique<Mech>());
    Mech::set_status_indicators_factory({});
    ASSERT_NE(unit->status_indicators, nullptr);
    auto* widget = dynamic_cast<Indicators*>(unit->status_indicators);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->get_name(), "StatusIndicators");
    EXPECT_EQ(widget->get_parent(), unit);
    EXPECT_EQ(widget->get_unit(), unit);
    EXPECT_EQ(widget->get_z_index(), Indicators::Z_OFFSET);
    EXPECT_TRUE(widget->is_z_relative());

    // Heat changes ask for a redraw; the bars follow the unit's state.
    widget->update_draw_commands();
    EXPECT_FALSE(widget->is_redraw_queued());
    unit->add_heat(21);
    EXPECT_TRUE(widget->is_redraw_queued());
    widget->update_draw_commands();
    const auto& commands = widget->get_draw_commands();
    ASSERT_GE(commands.size(), 5u);
    const auto& health = std::get<DrawRect>(commands[1]);
    EXPECT_EQ(health.rect, Rect2(-30.0f, -55.0f, 60.0f, 6.0f));
    const auto& heat = std::get<DrawRect>(commands[3]);
    EXPECT_EQ(heat.rect.position, Vector2(-30.0f, -48.0f));
    EXPECT_NEAR(heat.rect.size.x, 42.0f, 1e-4);
    EXPECT_EQ(heat.color, colors::ORANGE);
    const auto& mark = std::get<DrawLine>(commands[4]);
    EXPECT_NEAR(mark.from.x, 12.0f, 1e-4);
    EXPECT_EQ(mark.color, colors::RED);

    // Hidden with the unit that owns them.
    unit->set_visibility(false);
    EXPECT_FALSE(widget->is_visible_in_tree());
    widget->set_indicators_visible(false);
    EXPECT_FALSE(widget->is_visible());
}

} // namespace
} // namespace vordane
