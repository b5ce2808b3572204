// The facing dial: the cost labels and enabled arrows for a current facing and the movement points left,
// where the arrows stand, the panel kept 10 pixels inside the screen, following its hex every third
// frame past a 2-pixel threshold, cancel, the tutorial's single facing, and hover.
#include "hud/facing_selector.hpp"
#include "hud/hud_test_support.hpp"

#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"

#include <cmath>
#include <limits>

using namespace vordane;
using namespace vordane::test;

namespace {

// Holds the HUD's own facing dial and records each facing it emits, so a test can check both the
// value and how often it was sent. The dial pointer stays null until build() has run, which is why
// every test calls that first.
struct FacingDial : HudFixture {
    FacingSelector* dial = nullptr;
    std::vector<int> chosen;
    // Hides the base fixture's build() and calls it first, because the dial is taken from the HUD
    // which that call creates.
    void build(Vector2 size = {1280, 720}) {
        HudFixture::build(size);
        dial = dynamic_cast<FacingSelector*>(ui->facing_selector);
        ASSERT_TRUE(dial);
        dial->facing_selected.connect([this](int f) { chosen.push_back(f); });
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(dial->get_arrow(i).cost_label->get_text());
        return out;
    }
    // Read from the buttons themselves, whereas the colour checks use each arrow's `look`;
    // together they show that what is drawn agrees with what can be pressed.
    std::vector<bool> enabled() const {
        std::vector<bool> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(!dial->get_arrow(i).button->is_disabled());
        return out;
    }
};

} // namespace

TEST_F(FacingDial, CostLabelsAndEnabledArrowsFollowTheFacingAndThePointsLeft) {
    build();
    struct Case {
        int facing, mp;
        std::vector<std::string> labels;
        std::vector<bool> enabled;
        const char* info;
    };
    // With facing 0 and 2 points the costs run 0, 1, 2, 3, 2, 1, so just the opposite arrow is out
    // of reach and gets the cross. The current facing costs nothing and stays enabled even with 0
    // points. Facing -1 stands for no current facing: every arrow is free and the 99 points are
    // not shown.
    const Case cases[] = {
        {0, 2, {"CURRENT", "1 MP", "2 MP", "✗ 3 MP", "2 MP", "1 MP"}, {1, 1, 1, 0, 1, 1}, "Available MPs: 2"},
        {4,
         1,
         {"✗ 2 MP", "✗ 3 MP", "✗ 2 MP", "1 MP", "CURRENT", "1 MP"},
         {0, 0, 0, 1, 1, 1},
         "Available MPs: 1"},
        {2,
         0,
         {"✗ 2 MP", "✗ 1 MP", "CURRENT", "✗ 1 MP", "✗ 2 MP", "✗ 3 MP"},
         {0, 0, 1, 0, 0, 0},
         "Available MPs: 0"},
        {-1,
         99,
         {"FREE", "FREE", "FREE", "FREE", "FREE", "FREE"},
         {1, 1, 1, 1, 1, 1},
         "Deployment - No MP cost"},
    };
    // One dial serves all the cases without being rebuilt, so each opening must also overwrite the
    // labels, dimming and colours left by the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.facing) + " with " + std::to_string(c.mp) + " MP");
        dial->show_at_position({640, 360}, c.facing, c.mp);
        EXPECT_EQ(labels(), c.labels);
        EXPECT_EQ(enabled(), c.enabled);
        EXPECT_EQ(dial->get_info_text(), c.info);
        for (int i = 0; i < 6; ++i) {
            const auto& look = dial->get_arrow(i).look;
            EXPECT_EQ(dial->get_arrow(i).container->get_modulate(),
                      look.enabled ? colors::WHITE : Color(0.6f, 0.6f, 0.6f, 1.0f));
            // In the deployment case the facing is -1, which no index matches, so no arrow is
            // checked for the current facing's green.
            if (i == c.facing) {
                EXPECT_EQ(look.fill, Color(0.3f, 1.0f, 0.3f, 1.0f));
            }
        }
    }
    // The cost is the shorter way round from the current facing.
    for (auto [from, to, cost] : {std::tuple{0, 3, 3}, {1, 5, 2}, {5, 0, 1}, {-1, 4, 0}, {3, 3, 0}})
        EXPECT_EQ(FacingSelector::rotation_cost(from, to), cost) << from << " -> " << to;
}

TEST_F(FacingDial, ArrowsStandClockwiseFromStraightAboveTheCentre) {
    build({720, 1280});
    dial->show_at_position({360, 640}, 0, 3);
    frame();
    // The expected sizes are design values times this scale, 300 for the panel and 70 for the ring
    // of arrows, so the test holds at whatever scale the dial picks for a portrait screen.
    const float s = dial->get_local_scale();
    EXPECT_FLOAT_EQ(dial->get_size().x, 300.0f * s);
    // The centre is given relative to the panel, so the panel's global position is added before
    // comparing it with global rectangles.
    const Vector2 centre = dial->get_global_rect().position + dial->get_center_pos();
    for (int i = 0; i < 6; ++i) {
        // Screen y grows downwards, so -90 degrees points up and rising angles turn clockwise:
        // arrow 1 lies at -30 degrees, up and to the right, and arrow 3 at 90, straight below.
        const double theta = (60.0 * i - 90.0) * PI / 180.0;
        const Vector2 expected =
            centre +
            Vector2{static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))} * (70.0f * s);
        const Vector2 at = dial->get_arrow(i).container->get_global_rect().center();
        EXPECT_NEAR(at.x, expected.x, 0.01f) << i;
        EXPECT_NEAR(at.y, expected.y, 0.01f) << i;
        // Each arrow's tip points away from the centre.
        const Vector2 tip =
            dial->get_arrow(i).container->get_global_rect().position + dial->arrow_points(i)[0];
        EXPECT_GT(tip.distance_to(centre), at.distance_to(centre) - 1.0f) << i;
    }
    EXPECT_LT(dial->get_arrow(0).container->get_global_rect().center().y, centre.y) << "north is up";
}

TEST_F(FacingDial, ThePanelStaysTenPixelsInsideTheScreen) {
    build();
    // The dial on its own, without the band and the areas the HUD keeps it off.
    dial->set_placement_limits(0.0f, std::numeric_limits<float>::max(), {});
    struct Case {
        Vector2 at;
        Vector2 top_left;
    };
    const float w = dial->get_size().x, h = dial->get_size().y;
    // The panel is centred on the given point and then each axis is limited by itself: {5, 700} is
    // held at the left edge and at the bottom edge at once. The last case puts the centre where
    // the top left corner falls exactly on {10, 10}, the limit that needs no shift.
    const Case cases[] = {
        {{0, 0}, {10, 10}},
        {{1280, 720}, {1280 - 10 - w, 720 - 10 - h}},
        {{5, 700}, {10, 720 - 10 - h}},
        {{640, 360}, {640 - w / 2, 360 - h / 2}},
        {{10 + w / 2, 10 + h / 2}, {10, 10}},
    };
    for (const Case& c : cases) {
        dial->show_at_position(c.at, 0, 2);
        EXPECT_NEAR(dial->get_position().x, c.top_left.x, 0.01f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(dial->get_position().y, c.top_left.y, 0.01f) << c.at.x << "," << c.at.y;
    }
}

TEST_F(FacingDial, FollowsItsHexEveryThirdFrameBeyondTwoPixels) {
    build();
    scene->hex_screen_position = {500, 300};
    // The position passed is {0, 0}, yet the dial opens at 500: with a hex given, the place comes
    // from the scene's position for that hex.
    ui->show_facing_selector_with_current({0, 0}, 0, 2, HexCoord{4, 5});
    const Vector2 start = dial->get_global_rect().center();
    EXPECT_NEAR(start.x, 500, 0.01f);
    // Exactly 2 pixels is still within the threshold. Six frames cover two whole rounds of three,
    // so the move that follows starts at the beginning of a round and is picked up on its third
    // frame.
    scene->hex_screen_position = {502, 300}; // 2 px: stays
    frame(6);
    EXPECT_NEAR(dial->get_global_rect().center().x, 500, 0.01f);
    scene->hex_screen_position = {540, 280};
    frame(1);
    frame(1);
    EXPECT_NEAR(dial->get_global_rect().center().x, 500, 0.01f) << "not before the third frame";
    frame(1);
    EXPECT_NEAR(dial->get_global_rect().center().x, 540, 0.01f);
    EXPECT_NEAR(dial->get_global_rect().center().y, 280, 0.01f);

    // Cancel: -1 once, and the hex is no longer followed.
    tap(dial->get_cancel_button());
    EXPECT_EQ(chosen, std::vector<int>{-1});
    EXPECT_EQ(dial->get_target_hex(), HexCoord::invalid());
    EXPECT_FALSE(dial->is_visible());
    // The extra frames would show a second -1 if closing were reported again later.
    frame(5);
    EXPECT_EQ(chosen, std::vector<int>{-1});
}

TEST_F(FacingDial, TheTutorialAllowsOneFacingAndAChoiceEndsIt) {
    build();
    scene->hex_screen_position = {300, 300};
    ui->show_facing_selector_tutorial({0, 0}, 0, HexCoord{5, 14});
    EXPECT_TRUE(dial->is_tutorial_mode());
    EXPECT_EQ(dial->get_info_text(), "Select NORTH");
    EXPECT_NEAR(dial->get_global_rect().center().x, 300, 0.01f) << "placed at the scene's hex position";
    EXPECT_EQ(labels(), (std::vector<std::string>{"N", "✗", "✗", "✗", "✗", "✗"}));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false, false, false}));
    // The tutorial dims its barred arrows to 0.5, darker than the 0.6 used for facings that cost
    // too much.
    EXPECT_EQ(dial->get_arrow(3).container->get_modulate(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    tap(dial->get_arrow(3).button);
    EXPECT_TRUE(chosen.empty()) << "a disabled arrow does nothing";
    tap(dial->get_arrow(0).button);
    EXPECT_EQ(chosen, std::vector<int>{0});
    EXPECT_FALSE(dial->is_tutorial_mode());
    // The next opening shows costs again, nothing left dimmed.
    dial->show_at_position({640, 360}, -1, 99);
    EXPECT_EQ(labels(), (std::vector<std::string>(6, "FREE")));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dial->get_arrow(i).container->get_modulate(), colors::WHITE);
}

TEST_F(FacingDial, HoverLightsEnabledArrowsAndTheCancelCross) {
    build();
    // With 2 points at facing 0 the dial offers all three kinds of arrow needed below: 1 is
    // affordable, 3 costs too much and 0 is the current facing.
    dial->show_at_position({640, 360}, 0, 2);
    frame();
    // Sets the viewport's mouse position as well as sending the motion event, so that code asking
    // for the position and code handling the event get the same point. Moving to one control also
    // makes the pointer leave the last one, which the colour checks rely on.
    auto move_to = [&](const Control* c) {
        const Vector2 p = c->get_global_rect().center();
        Viewport::main().set_mouse_position(p);
        InputEvent motion = InputEvent::mouse_motion(p, {}, 0);
        h.tree->push_input(motion);
    };
    move_to(dial->get_arrow(1).button);
    EXPECT_EQ(dial->get_arrow(1).look.fill, Color(0.4f, 0.7f, 1.0f, 1.0f));
    move_to(dial->get_arrow(3).button);
    EXPECT_EQ(dial->get_arrow(1).look.fill, Color(0.3f, 0.6f, 1.0f, 0.9f)) << "left: back to blue";
    EXPECT_EQ(dial->get_arrow(3).look.fill, Color(0.25f, 0.25f, 0.3f, 0.6f)) << "disabled: a lighter grey";
    move_to(dial->get_arrow(0).button);
    // This is the disabled arrow's resting grey, restored once the pointer has gone on to arrow 0.
    EXPECT_EQ(dial->get_arrow(3).look.fill, Color(0.2f, 0.2f, 0.2f, 0.5f));
    move_to(dial->get_cancel_button());
    EXPECT_TRUE(dial->is_cancel_hovered());
    EXPECT_EQ(dial->get_arrow(0).look.fill, Color(0.3f, 1.0f, 0.3f, 1.0f))
        << "the current facing's green again";
    // A press on the background closes nothing and is taken.
    const Vector2 corner = dial->get_global_rect().position + Vector2{6, 6};
    // Six pixels in from the corner is on the panel but clear of the arrows and the cross. The
    // true result means that the dial used up the press.
    EXPECT_TRUE(tap(corner));
    EXPECT_TRUE(dial->is_visible());
    EXPECT_TRUE(chosen.empty());
}
