// The HUD's look: the style kit's boxes at several scale factors (what scales and what stays fixed, the
// hover boxes, fresh boxes per call) and the widget factory's controls (sizes, fonts, initial states).
#include "engine/core/ui/slider.hpp"
#include "hud/battle_ui_factory.hpp"
#include "hud/vordane_styles.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace vordane;

namespace {

// The measurements of a style box that the scale factor may change, copied out as plain numbers so
// that a table row can state them as one literal.
struct BoxShape {
    float border[4];
    float radius;
    float shadow;
};

// Reads only the first corner, so a box whose corners differed would pass here as if they were all
// alike. The border widths keep the index order of `border_width`, which lets a row expect unequal
// sides.
BoxShape shape(const StyleBoxHandle& b) {
    return {{b->border_width[0], b->border_width[1], b->border_width[2], b->border_width[3]},
            b->corner_radius[0],
            b->shadow_size};
}

} // namespace

// Each row builds a kit at its own factor, makes one box and compares its measurements with fixed
// numbers.
TEST(VordaneStyles, LargerBoxesScaleByTruncationAndSmallOnesStayFixed) {
    using Factory = std::function<StyleBoxHandle(const VordaneStyles&)>;
    struct Case {
        const char* name;
        // A callable rather than a pointer to member: the main panel's method has an optional
        // opacity parameter, and its default applies only in a direct call, which the lambda
        // makes.
        Factory make;
        float f;
        BoxShape expected;
    };
    // The three main panel rows fit a border of 3, a radius of 12 and a shadow of 10 at factor 1.
    // At 1.5 the border is 4.5 and becomes 4; at 0.3 it is 0.9 and becomes 0, so a small enough
    // factor removes the border, while the radius goes from 3.6 to 3. Rounding to nearest would
    // give 1 and 4 there. The collapse rows expect the same box at 1.5 and at 0.5, which shows
    // that it stays fixed.
    const Case cases[] = {
        {"main panel",
         [](const VordaneStyles& k) { return k.create_main_panel_style(); },
         1.5f,
         {{4, 4, 4, 4}, 18, 15}},
        {"main panel",
         [](const VordaneStyles& k) { return k.create_main_panel_style(); },
         0.5f,
         {{1, 1, 1, 1}, 6, 5}},
        {"main panel",
         [](const VordaneStyles& k) { return k.create_main_panel_style(); },
         0.3f,
         {{0, 0, 0, 0}, 3, 3}},
        {"info panel",
         [](const VordaneStyles& k) { return k.create_info_panel_style(); },
         0.5f,
         {{1, 1, 1, 1}, 4, 2}},
        {"collapse",
         [](const VordaneStyles& k) { return k.create_collapse_button_style(); },
         1.5f,
         {{1, 1, 1, 1}, 4, 0}},
        {"collapse",
         [](const VordaneStyles& k) { return k.create_collapse_button_style(); },
         0.5f,
         {{1, 1, 1, 1}, 4, 0}},
        {"end turn",
         [](const VordaneStyles& k) { return k.create_end_turn_button_style(); },
         2.0f,
         {{2, 1, 2, 2}, 4, 0}},
        {"header",
         [](const VordaneStyles& k) { return k.create_header_style(); },
         1.5f,
         {{0, 0, 0, 3}, 0, 0}},
        {"game over",
         [](const VordaneStyles& k) { return k.create_game_over_panel_style(); },
         2.0f,
         {{4, 4, 4, 4}, 0, 0}},
    };
    for (const Case& c : cases) {
        BoxShape got = shape(c.make(VordaneStyles(c.f)));
        // Exact comparison of floats is sound here because every expected value is a small whole
        // number.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got.border[i], c.expected.border[i]) << c.name << " at " << c.f << " side " << i;
        EXPECT_EQ(got.radius, c.expected.radius) << c.name << " at " << c.f;
        EXPECT_EQ(got.shadow, c.expected.shadow) << c.name << " at " << c.f;
    }
    // Offsets and skews never scale.
    auto main = VordaneStyles(2.0f).create_main_panel_style();
    // Checked at factor 2, where an offset that scaled would no longer be 3.
    EXPECT_EQ(main->shadow_offset, Vector2(0, 3));
    EXPECT_EQ(main->skew, Vector2(0.05f, 0));
    EXPECT_TRUE(main->border_blend);
    EXPECT_TRUE(main->anti_aliased);
}

// The argument replaces the default alpha of 0.5 instead of multiplying it; a product would give
// 0.15 here, not 0.3.
TEST(VordaneStyles, OpacityArgumentChangesOnlyTheBackgroundAlpha) {
    VordaneStyles kit;
    auto plain = kit.create_main_panel_style();
    auto faint = kit.create_main_panel_style(0.3f);
    EXPECT_FLOAT_EQ(plain->bg_color.a, 0.5f);
    EXPECT_FLOAT_EQ(faint->bg_color.a, 0.3f);
    EXPECT_EQ(faint->border_color, plain->border_color);
    EXPECT_EQ(faint->shadow_color, plain->shadow_color);
    // Putting the default alpha back must give the plain background again, which proves that red,
    // green and blue were untouched.
    EXPECT_EQ(faint->bg_color.with_alpha(0.5f), plain->bg_color);
}

TEST(VordaneStyles, HoverBoxesDifferFromTheirBaseInTheBackgroundAlone) {
    // A factor other than 1, so that a hover box that missed its base's scaling shows up as a size
    // mismatch.
    VordaneStyles kit(1.5f);
    using Make = StyleBoxHandle (VordaneStyles::*)() const;
    // The base comes first in each pair, its hover box second. A new button style with a hover box
    // needs its own row to be covered.
    const std::pair<Make, Make> pairs[] = {
        {&VordaneStyles::create_positive_button_style, &VordaneStyles::create_positive_button_hover_style},
        {&VordaneStyles::create_negative_button_style, &VordaneStyles::create_negative_button_hover_style},
        {&VordaneStyles::create_close_button_style, &VordaneStyles::create_close_button_hover_style},
        {&VordaneStyles::create_collapse_button_style, &VordaneStyles::create_collapse_button_hover_style},
        {&VordaneStyles::create_end_turn_button_style, &VordaneStyles::create_end_turn_button_hover_style},
        {&VordaneStyles::create_eye_button_style, &VordaneStyles::create_eye_button_hover_style},
        {&VordaneStyles::create_cancel_movement_button_style,
         &VordaneStyles::create_cancel_movement_button_hover_style},
    };
    for (const auto& [base_make, hover_make] : pairs) {
        StyleBoxHandle base = (kit.*base_make)();
        StyleBoxHandle hover = (kit.*hover_make)();
        EXPECT_NE(base->bg_color, hover->bg_color);
        // A copy by value, so setting its background leaves the hover box itself alone.
        StyleBoxFlat same = *hover;
        same.bg_color = base->bg_color;
        EXPECT_EQ(same.border_color, base->border_color);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(same.border_width[i], base->border_width[i]);
            EXPECT_EQ(same.corner_radius[i], base->corner_radius[i]);
        }
        EXPECT_EQ(same.skew, base->skew);
        EXPECT_EQ(same.shadow_size, base->shadow_size);
    }
}

TEST(VordaneStyles, EveryCallMakesAFreshBoxAndSwitchKnobsShadowOnlyWhenEnabled) {
    VordaneStyles kit;
    auto a = kit.create_heat_bar_fill_style();
    auto b = kit.create_heat_bar_fill_style();
    // Stops the test if both handles point to one box, since the recolouring below would then mean
    // nothing.
    ASSERT_NE(a.get(), b.get());
    a->bg_color = colors::RED;
    // The extra parentheses keep the macro from splitting the braced colour at its commas.
    EXPECT_EQ(b->bg_color, (Color{0.2f, 0.7f, 0.3f, 1}));
    EXPECT_GT(kit.create_switch_slider_style(true)->shadow_size, 0.0f);
    EXPECT_EQ(kit.create_switch_slider_style(false)->shadow_size, 0.0f);
    // The two colour getters are static, so they can't depend on a kit's factor; they must match
    // the borders of the tick and cross buttons.
    EXPECT_EQ(VordaneStyles::get_positive_color(), kit.create_confirm_tick_button_style()->border_color);
    EXPECT_EQ(VordaneStyles::get_negative_color(), kit.create_cancel_cross_button_style()->border_color);
}

TEST(BattleUIFactory, EndButtonAndFontsFollowTheScaleWhileUnitPanelLabelsKeepTheirSize) {
    struct Case {
        float f;
        Vector2 end_size;
        int end_font;
    };
    // The sizes are 100 by 38 with font 16, times the factor: at 1.5 that is 150 by 57 with font
    // 24. `Case` is spelled out in each entry because a range-for can't deduce a type from bare
    // braces.
    for (const Case& c : {Case{1.5f, {150, 57}, 24}, Case{0.5f, {50, 19}, 8}, Case{1.0f, {100, 38}, 16}}) {
        BattleUIFactory factory(c.f, 10 * c.f);
        auto end = factory.create_end_turn_button({});
        EXPECT_EQ(end->get_custom_minimum_size(), c.end_size) << c.f;
        EXPECT_EQ(end->get_theme_font_size("font_size"), c.end_font) << c.f;
        EXPECT_EQ(end->get_text(), "END ▶");
        // The caller's font size is used as given: scaled by 1.5, the 11 would no longer be 11.
        EXPECT_EQ(factory.create_mech_name_label(11)->get_theme_font_size("font_size"), 11) << c.f;
        EXPECT_EQ(factory.create_heat_label(9)->get_theme_font_size("font_size"), 9) << c.f;
    }
}

TEST(BattleUIFactory, InitialStatesOfTheBuiltControls) {
    BattleUIFactory factory(1.0f, 10.0f);
    auto bar = factory.create_heat_bar();
    EXPECT_EQ(bar->get_max(), 30.0);
    EXPECT_EQ(bar->get_ratio(), 0.0) << "a fresh heat bar shows no fill";
    // Controls that start hidden stay unseen until their owner shows them; the game over panel
    // below starts visible instead.
    EXPECT_FALSE(factory.create_cancel_button({})->is_visible());
    auto confirmation = factory.create_confirmation_panel(420, 90);
    EXPECT_FALSE(confirmation->is_visible());
    EXPECT_EQ(confirmation->get_z_index(), 200);
    EXPECT_TRUE(factory.create_game_over_panel(300, 200)->is_visible());
    EXPECT_EQ(factory.create_confirmation_message()->get_text(), "Confirm action?");
    EXPECT_FALSE(factory.create_mp_dot(16, nullptr)->is_visible());
    EXPECT_EQ(factory.create_help_label()->get_custom_minimum_size(), Vector2(200, 40));

    // The confirm button's hover box is its own: changing it leaves the normal box alone.
    auto tick = factory.create_confirm_icon_button(45, {});
    StyleBoxHandle normal = tick->get_theme_stylebox("normal");
    StyleBoxHandle hover = tick->get_theme_stylebox("hover");
    ASSERT_NE(normal.get(), hover.get());
    hover->bg_color = colors::RED;
    EXPECT_EQ(normal->bg_color, (Color{0.05f, 0.3f, 0.05f, 0.8f}));

    // An icon button's hover box is its style lightened 20 % toward white, alpha kept.
    auto icon =
        factory.create_icon_button("?", 40, colors::WHITE, make_style_box({0.5f, 0.0f, 0.25f, 0.6f}), {});
    // Each channel moves a fifth of the way to 1: 0.5 becomes 0.6, 0 becomes 0.2 and 0.25 becomes
    // 0.4. The colour checks allow for float rounding.
    Color h = icon->get_theme_stylebox("hover")->bg_color;
    EXPECT_NEAR(h.r, 0.6f, 1e-6f);
    EXPECT_NEAR(h.g, 0.2f, 1e-6f);
    EXPECT_NEAR(h.b, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(h.a, 0.6f);
}

// The callbacks add different amounts, so a wrong total tells what happened: 1 means only the end
// button fired, 10 only the movement button, and 12 that the end button fired twice.
TEST(BattleUIFactory, PressesReachTheirCallbacks) {
    BattleUIFactory factory(1.0f, 10.0f);
    int presses = 0;
    auto end = factory.create_end_turn_button([&] { ++presses; });
    auto move = factory.create_movement_button("WALK", [&] { presses += 10; });
    end->press();
    move->press();
    EXPECT_EQ(presses, 11);
}
