// The bars and glyphs a unit floats over itself: the health and heat fractions with their edge cases,
// the colour steps at their strict bounds, the glyphs and where they stand, the drawing of the bars, and
// the widget the unit creates once the HUD has installed it.
#include "battlefield/mech.hpp"
#include "hud/mech_status_indicators.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace vordane {
namespace {

using Indicators = MechStatusIndicators;

// Checks the status widget in two layers. The first tests call its static functions on bare units
// outside any scene tree, pinning the fractions, colours and glyphs to worked numbers. The later
// ones share a fixture that puts a unit into a tree, takes the widget the unit made for itself,
// and reads back the draw commands it records. Rectangles are identified by their position in that
// list, so a change in drawing order, or a fill that appears or disappears, shifts the indices the
// tests rely on.
TEST(MechStatusIndicators, HealthCountsStructureTwiceOverEveryEntry) {
    struct Case {
        const char* what;
        std::function<void(Mech&)> change;
        double health;
    };
    // Health is (armor + 2 x structure) over the same sum of the maxima, here 270 + 2 x 152 = 574.
    // Taking 44 off the left arm costs 34 armor and 10 structure, which weighs 34 + 20 = 54 and
    // leaves 520 / 574. With no entries the maximum is 0, and the result is 1.0 instead of a
    // division by zero.
    const Case cases[] = {
        {"a fresh unit (270 armor, 152 structure)", [](Mech&) {}, 1.0},
        {"34 armor and 10 structure off the left arm", [](Mech& m) { m.take_damage("left_arm", 44); },
         (574.0 - 34 - 20) / 574.0},
        {"everything at 0",
         [](Mech& m) {
             for (Dict* map : {&m.armor, &m.structure})
                 for (auto& [location, entry] : *map)
                     entry.dict().set("current", 0);
         },
         0.0},
        {"no maps at all", [](Mech& m) { m.armor = m.structure = Dict{}; }, 1.0},
        {"a rear entry counts",
         [](Mech& m) {
             // The rear entry adds to both sums: (10 + 0) / (10 + 10) = 0.5.
             m.armor = Dict{{"center_torso", Dict{{"current", 10}, {"max", 10}}},
                            {"center_torso_rear", Dict{{"current", 0}, {"max", 10}}}};
             m.structure = Dict{};
         },
         0.5},
        {"a missing max counts 1, a missing current 0",
         [](Mech& m) {
             // The head counts 1 of 1 and the arm 0 of 3, which gives 1 / 4 = 0.25.
             m.armor = Dict{{"head", Dict{{"current", 1}}}, {"left_arm", Dict{{"max", 3}}}};
             m.structure = Dict{};
         },
         0.25},
    };
    for (const Case& c : cases) {
        // A new unit for each case, since the change edits its maps in place.
        Mech unit;
        c.change(unit);
        EXPECT_NEAR(Indicators::health_fraction(unit), c.health, 1e-9) << c.what;
    }
}

TEST(MechStatusIndicators, ColourStepsAreStrict) {
    struct Case {
        double fraction;
        Color health;
        Color heat;
    };
    const Color good = Indicators::COLOR_HEALTH_GOOD, damaged = Indicators::COLOR_HEALTH_DAMAGED,
                critical = Indicators::COLOR_HEALTH_CRITICAL, low = Indicators::COLOR_HEAT_LOW,
                medium = Indicators::COLOR_HEAT_MEDIUM, high = Indicators::COLOR_HEAT_HIGH;
    // One fraction is run through both scales, whose bounds fall on opposite sides. A health of
    // exactly 0.6 or 0.3 keeps the better colour, while a heat of exactly 0.7 or 0.4 stays in the
    // lower step.
    for (const Case& c :
         {Case{1.0, good, high}, Case{0.71, good, high}, Case{0.7, good, medium}, Case{0.6, good, medium},
          Case{0.59, damaged, medium}, Case{0.41, damaged, medium}, Case{0.4, damaged, low},
          Case{0.3, damaged, low}, Case{0.29, critical, low}, Case{0.0, critical, low}}) {
        EXPECT_EQ(Indicators::health_color(c.fraction), c.health) << c.fraction;
        EXPECT_EQ(Indicators::heat_color(c.fraction), c.heat) << c.fraction;
    }
}

TEST(MechStatusIndicators, HeatFractionAndGlyphs) {
    struct Case {
        int heat, capacity;
        double fraction;
        bool fire;
    };
    // The fire glyph needs more than 0.7: 21 / 30 sits on the bound and shows none, 22 / 30 does.
    // The fraction is held between 0 and 1, so 90 / 30 gives 1.0 and -5 gives 0.0, and a capacity
    // of 0 gives 0.0.
    for (const Case& c : {Case{21, 30, 0.7, false}, Case{22, 30, 22.0 / 30.0, true}, Case{15, 0, 0.0, false},
                          Case{90, 30, 1.0, true}, Case{-5, 30, 0.0, false}}) {
        Mech unit;
        unit.heat = c.heat;
        unit.heat_capacity = c.capacity;
        EXPECT_NEAR(Indicators::heat_fraction(unit), c.fraction, 1e-9) << c.heat << "/" << c.capacity;
        // The unit is otherwise fresh, so any glyph at all must be the one for heat.
        EXPECT_EQ(!Indicators::icons_for(unit).empty(), c.fire) << c.heat << "/" << c.capacity;
    }

    // Shut down, prone, at 25 of 30 heat and full health: three glyphs in their order, centred.
    Mech unit;
    unit.heat = 25;
    unit.set_is_shutdown(true);
    unit.is_prone = true;
    const std::vector<Indicators::Icon> three = {
        {"\u26A1", Color{1.0f, 0.647f, 0.0f}}, {"\u2193", colors::YELLOW}, {"\U0001F525", colors::RED}};
    EXPECT_EQ(Indicators::icons_for(unit), three);
    // Slots are 18 apart and centred on 0, so x = (index - (count - 1) / 2) x 18. The first of
    // four stands at -1.5 x 18 = -27.
    EXPECT_FLOAT_EQ(Indicators::icon_x(0, 3), -18.0f);
    EXPECT_FLOAT_EQ(Indicators::icon_x(1, 3), 0.0f);
    EXPECT_FLOAT_EQ(Indicators::icon_x(2, 3), 18.0f);
    EXPECT_FLOAT_EQ(Indicators::icon_x(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(Indicators::icon_x(0, 4), -27.0f);
    // Everything at 0 adds the warning glyph last.
    for (Dict* map : {&unit.armor, &unit.structure})
        for (auto& [location, entry] : *map)
            entry.dict().set("current", 0);
    EXPECT_EQ(Indicators::icons_for(unit).back(), (Indicators::Icon{"\u26A0", colors::RED}));
}

// Holds a unit in a scene tree together with its widget. The harness owns the tree and through it
// both nodes, so the two pointers are plain references that must not be deleted.
struct DrawnIndicators : ::testing::Test {
    test::TreeHarness harness;
    Mech* unit = nullptr;
    Indicators* widget = nullptr;
    void SetUp() override {
        // The factory has to be in place before the unit is created, or the unit gets no widget.
        // It is static on Mech and thus shared by all tests, so it is cleared again as soon as the
        // unit exists.
        Indicators::install();
        unit = harness.tree->root()->add_child_as(std::make_unique<Mech>());
        Mech::set_status_indicators_factory({});
        // The cast gives null if the unit has no widget or one of another type, and the assertion
        // then stops the test before it is used.
        widget = dynamic_cast<Indicators*>(unit->status_indicators);
        ASSERT_NE(widget, nullptr);
    }
    // Updates the command list and returns the commands of one type in drawing order. Their order
    // relative to other types is lost.
    template <class T> std::vector<T> drawn() {
        widget->update_draw_commands();
        std::vector<T> out;
        for (const DrawCommand& c : widget->get_draw_commands())
            if (auto* x = std::get_if<T>(&c)) out.push_back(*x);
        return out;
    }
};

TEST_F(DrawnIndicators, UnitsCreateThemOnceInstalled) {
    EXPECT_EQ(widget->get_name(), "StatusIndicators");
    EXPECT_EQ(widget->get_parent(), unit);
    EXPECT_EQ(widget->get_unit(), unit);
    EXPECT_EQ(widget->get_z_index(), Indicators::Z_OFFSET);
    EXPECT_TRUE(widget->is_z_relative());
    // Hidden with the unit that owns them.
    unit->set_visibility(false);
    // Hiding the unit is seen through the tree, whereas set_indicators_visible() below changes the
    // widget's own flag.
    EXPECT_FALSE(widget->is_visible_in_tree());
    widget->set_indicators_visible(false);
    EXPECT_FALSE(widget->is_visible());
}

TEST_F(DrawnIndicators, AFreshUnitShowsAFullBarAnEmptyHeatBarWithItsTickAndNoGlyph) {
    std::vector<DrawRect> rects = drawn<DrawRect>();
    // Health: background, fill, outline; heat: background, outline (no fill at 0).
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0].rect, Rect2(-30, -55, 60, 6));
    EXPECT_EQ(rects[0].color, Indicators::COLOR_BAR_BG);
    EXPECT_EQ(rects[1].rect, Rect2(-30, -55, 60, 6));
    EXPECT_EQ(rects[1].color, Indicators::COLOR_HEALTH_GOOD);
    EXPECT_FALSE(rects[2].filled);
    EXPECT_EQ(rects[2].color, Indicators::COLOR_BAR_BORDER);
    // With no heat fill, index 3 is the heat background. It starts 2 below the health bar, which
    // ends at -55 + 6 = -49.
    EXPECT_EQ(rects[3].rect, Rect2(-30, -47, 60, 4));
    EXPECT_FALSE(rects[4].filled);
    std::vector<DrawLine> lines = drawn<DrawLine>();
    ASSERT_EQ(lines.size(), 1u);
    // The tick marks 0.7 of the bar: -30 + 0.7 x 60 = 12. It spans the bar's height, from -47 to
    // -43.
    EXPECT_EQ(lines[0].from, Vector2(12, -47));
    EXPECT_EQ(lines[0].to, Vector2(12, -43));
    EXPECT_EQ(lines[0].color, Color(1, 0, 0));
    EXPECT_TRUE(drawn<DrawString>().empty());
}

TEST_F(DrawnIndicators, HeatChangesRedrawAndTheBarsFollow) {
    // Clears the request left from creation, so the one seen after add_heat() must come from the
    // heat change.
    widget->update_draw_commands();
    EXPECT_FALSE(widget->is_redraw_queued());
    unit->add_heat(22);
    EXPECT_TRUE(widget->is_redraw_queued());
    std::vector<DrawRect> rects = drawn<DrawRect>();
    // The heat fill is the sixth rectangle and sits at index 4, between background and outline.
    // Its width is 22 / 30 x 60 = 44.
    ASSERT_EQ(rects.size(), 6u);
    EXPECT_EQ(rects[4].rect.position, Vector2(-30, -47));
    EXPECT_NEAR(rects[4].rect.size.x, 44.0f, 1e-4);
    EXPECT_EQ(rects[4].color, Indicators::COLOR_HEAT_HIGH);
    std::vector<DrawString> glyphs = drawn<DrawString>();
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].text, "\U0001F525");
    // One glyph: its slot is centred over the unit, above the unit's name.
    EXPECT_FLOAT_EQ(glyphs[0].position.x + glyphs[0].width / 2, 0.0f);
    EXPECT_EQ(glyphs[0].alignment, HorizontalAlignment::CENTER);
    EXPECT_FLOAT_EQ(glyphs[0].position.y, Indicators::ICON_BASELINE);
    EXPECT_EQ(glyphs[0].font_size, 14);
}

TEST_F(DrawnIndicators, AWreckStillDrawsItsBarsWithoutAHealthFill) {
    for (Dict* map : {&unit->armor, &unit->structure})
        for (auto& [location, entry] : *map)
            entry.dict().set("current", 0);
    // The maps were edited directly and not through the unit's methods, so the redraw is requested
    // by hand.
    unit->queue_redraw();
    std::vector<DrawRect> rects = drawn<DrawRect>();
    ASSERT_GE(rects.size(), 2u);
    // Unlike the heat fill, the health fill stays in the list at 0, with no width. Were it
    // dropped, index 1 would be the outline, 60 wide.
    EXPECT_FLOAT_EQ(rects[1].rect.size.x, 0.0f);
    std::vector<DrawString> glyphs = drawn<DrawString>();
    // The unit has no heat, so the warning glyph stands alone.
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].text, "\u26A0");
}

} // namespace
} // namespace vordane
