// The battle camera controller driven by synthetic input events on a board seen through a panned, zoomed
// camera in a tree on the manual clock (the controller itself stays outside the tree, as in a battle):
// wheel and pinch zoom within their limits, the one-finger pan and the tap it suppresses until the flag
// is reset, the tap debounce (same frame, 150 ms, the ignore timer), long presses, the HUD shield, and
// the camera moves with their tween.
#include "battle/battle_camera_controller.hpp"
#include "battle/support/recording_battle_hud.hpp"

#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/ui/button.hpp"
#include "foundation/log.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

constexpr float ZOOM = 0.5f;

class CameraControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        camera = static_cast<Camera2D*>(harness.tree->root()->add_child(std::make_unique<Camera2D>()));
        grid.set_position({40.0f, 24.0f});
        camera->set_position({500.0f, 600.0f});
        camera->set_zoom({ZOOM, ZOOM});
        controller.initialize(camera, &grid);
        controller.hex_clicked.connect([this](HexCoord h) { clicks.push_back(h); });
        controller.long_press_started.connect([this](HexCoord h) { presses_started.push_back(h); });
        controller.long_press_completed.connect([this](HexCoord h) { presses_completed.push_back(h); });
        controller.camera_moved.connect([this] { ++moves; });
        // The debounce time starts at 0: taps in the first 150 ms are dropped.
        harness.advance(1.0);
    }

    Vector2 screen_of(HexCoord hex) const {
        return camera->world_to_screen(grid.get_global_position() + grid.hex_to_pixel(hex));
    }
    bool send(const InputEvent& e) { return controller.handle_input(e); }
    void tap(Vector2 pos) {
        send(InputEvent::touch(0, pos, true));
        send(InputEvent::touch(0, pos, false));
    }
    // The next frame, `ms` later.
    void later(int ms) { harness.advance(ms / 1000.0, ms / 1000.0); }

    test::TreeHarness harness;
    Camera2D* camera = nullptr;
    HexGrid grid;
    BattleCameraController controller;
    std::vector<HexCoord> clicks;
    std::vector<HexCoord> presses_started;
    std::vector<HexCoord> presses_completed;
    int moves = 0;
};

TEST_F(CameraControllerTest, WheelNotchesZoomWithinTheLimits) {
    struct Case {
        float start;
        MouseButton wheel;
        int notches;
        float expected;
    };
    const Case cases[] = {
        {1.0f, MouseButton::WHEEL_UP, 1, 1.1f},
        {1.0f, MouseButton::WHEEL_DOWN, 1, 0.9f},
        {1.8f, MouseButton::WHEEL_UP, 4, 2.0f},    // held at the upper limit
        {0.32f, MouseButton::WHEEL_DOWN, 1, 0.3f}, // held at the lower limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " x" + std::to_string(c.notches));
        camera->set_zoom({c.start, c.start});
        moves = 0;
        controller.reset_movement_flag();
        for (int i = 0; i < c.notches; ++i) {
            // One notch is a press and a release: only the press zooms, both are consumed.
            EXPECT_TRUE(send(InputEvent::mouse_button(c.wheel, {300, 300}, true)));
            EXPECT_TRUE(send(InputEvent::mouse_button(c.wheel, {300, 300}, false)));
        }
        EXPECT_NEAR(camera->get_zoom().x, c.expected, 1e-4f);
        EXPECT_NEAR(camera->get_zoom().y, c.expected, 1e-4f);
        EXPECT_FLOAT_EQ(controller.get_zoom(), camera->get_zoom().x);
        EXPECT_EQ(moves, c.notches);
        EXPECT_TRUE(controller.did_move_significantly());
    }
}

TEST_F(CameraControllerTest, PinchScalesTheZoomFromItsStartAndASamePointPinchGoesToTheLimit) {
    send(InputEvent::touch(0, {100, 300}, true));
    send(InputEvent::touch(1, {200, 300}, true));
    EXPECT_FALSE(controller.is_dragging);
    EXPECT_FALSE(controller.is_long_press_active()); // the second finger cancels the long press
    EXPECT_TRUE(send(InputEvent::drag(1, {250, 300}, {50, 0})));
    EXPECT_NEAR(camera->get_zoom().x, ZOOM * 1.5f, 1e-4f);
    EXPECT_TRUE(send(InputEvent::drag(1, {600, 300}, {350, 0})));
    EXPECT_FLOAT_EQ(camera->get_zoom().x, BattleCameraController::MAX_ZOOM);
    EXPECT_EQ(moves, 2);
    // Lifting one finger hands the pan to the other, from the camera's current position.
    EXPECT_TRUE(send(InputEvent::touch(1, {600, 300}, false)));
    EXPECT_TRUE(controller.is_dragging);
    EXPECT_FALSE(send(InputEvent::touch(0, {100, 300}, false)));

    send(InputEvent::touch(0, {100, 100}, true));
    send(InputEvent::touch(1, {100, 100}, true));
    send(InputEvent::drag(1, {101, 100}, {1, 0}));
    EXPECT_FLOAT_EQ(camera->get_zoom().x, BattleCameraController::MAX_ZOOM);
}

TEST_F(CameraControllerTest, OneFingerDragPansAndNoReleaseIsATapUntilTheFlagIsReset) {
    const Vector2 start = camera->get_position();
    const Vector2 press = screen_of({4, 5});
    EXPECT_TRUE(send(InputEvent::touch(0, press, true)));
    ASSERT_TRUE(controller.is_long_press_active());
    // The pan starts with the first drag event, however small: there is no threshold.
    EXPECT_TRUE(send(InputEvent::drag(0, press + Vector2{-3, 0}, {-3, 0})));
    EXPECT_TRUE(send(InputEvent::drag(0, press + Vector2{-40, 20}, {-37, 20})));
    EXPECT_NEAR(camera->get_position().x, start.x + 40.0f / ZOOM, 1e-3f);
    EXPECT_NEAR(camera->get_position().y, start.y - 20.0f / ZOOM, 1e-3f);
    EXPECT_FALSE(controller.is_long_press_active());
    EXPECT_EQ(moves, 2);

    EXPECT_FALSE(send(InputEvent::touch(0, press + Vector2{-40, 20}, false)));
    later(500);
    tap(screen_of({2, 2}));
    EXPECT_TRUE(clicks.empty()); // has_moved_significantly outlives the gesture

    controller.reset_movement_flag();
    later(16);
    tap(screen_of({2, 2}));
    EXPECT_EQ(clicks, std::vector<HexCoord>({{2, 2}}));
}

TEST_F(CameraControllerTest, MiddleButtonDragsPanTheCameraAndOtherButtonsPassThrough) {
    const Vector2 start = camera->get_position();
    EXPECT_TRUE(send(InputEvent::mouse_button(MouseButton::MIDDLE, {300, 300}, true)));
    EXPECT_TRUE(send(InputEvent::mouse_motion({310, 280}, {10, -20})));
    EXPECT_NEAR(camera->get_position().x, start.x - 10.0f / ZOOM, 1e-3f);
    EXPECT_NEAR(camera->get_position().y, start.y + 20.0f / ZOOM, 1e-3f);
    EXPECT_TRUE(send(InputEvent::mouse_button(MouseButton::MIDDLE, {310, 280}, false)));
    EXPECT_FALSE(send(InputEvent::mouse_motion({400, 400}, {90, 120})));
    EXPECT_FALSE(send(InputEvent::mouse_button(MouseButton::RIGHT, {300, 300}, true)));
    // The mouse starts no long press here.
    EXPECT_FALSE(send(InputEvent::mouse_button(MouseButton::LEFT, screen_of({3, 3}), true)));
    EXPECT_FALSE(controller.is_long_press_active());
}

TEST_F(CameraControllerTest, TheDebounceRefusesTapsInOrder) {
    struct Case {
        std::string name;
        int wait_ms;       // before the second tap; 0 is the same frame
        int ignore_ms;     // an ignore timer started after the first tap; 0 for none
        size_t clicks;     // taps reported in total
        bool second_eaten; // the refused second tap is still consumed
    };
    const Case cases[] = {
        {"same frame", 0, 0, 1, true},
        {"within 150 ms", 100, 0, 1, true},
        {"after 150 ms", 160, 0, 2, false},
        {"ignore timer running", 160, 200, 1, true},
        {"ignore timer over", 260, 200, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        later(1000);
        tap(screen_of({1, 1}));
        ASSERT_EQ(clicks.size(), 1u);
        if (c.ignore_ms) controller.start_ignore_click_timer(c.ignore_ms);
        if (c.wait_ms) later(c.wait_ms);
        send(InputEvent::touch(0, screen_of({2, 3}), true));
        const bool consumed = send(InputEvent::touch(0, screen_of({2, 3}), false));
        EXPECT_EQ(clicks.size(), c.clicks);
        EXPECT_TRUE(consumed || !c.second_eaten);
        if (c.ignore_ms) {
            EXPECT_EQ(controller.ignore_next_click, c.clicks == 1);
            later(c.ignore_ms);
            EXPECT_FALSE(controller.ignore_next_click);
        }
    }
}

TEST_F(CameraControllerTest, ARefusedTapDoesNotMoveTheDebounceTimeForward) {
    tap(screen_of({1, 1}));
    later(100);
    tap(screen_of({1, 1})); // refused, 100 ms after the accepted one
    later(60);
    tap(screen_of({1, 2})); // 160 ms after the accepted one
    EXPECT_EQ(clicks, std::vector<HexCoord>({{1, 1}, {1, 2}}));
}

TEST_F(CameraControllerTest, LongPressCompletesOnTheHexWhereItBeganAfterHalfASecond) {
    const Vector2 press = screen_of({5, 6});
    send(InputEvent::touch(0, press, true));
    EXPECT_EQ(presses_started, std::vector<HexCoord>({{5, 6}}));
    controller.step_long_press(0.25);
    EXPECT_NEAR(controller.get_long_press_progress(), 0.5, 1e-9);
    EXPECT_TRUE(presses_completed.empty());
    controller.step_long_press(0.25);
    EXPECT_EQ(presses_completed, std::vector<HexCoord>({{5, 6}}));
    EXPECT_FALSE(controller.is_long_press_active());
    EXPECT_EQ(controller.get_long_press_progress(), 0.0);
    controller.step_long_press(1.0);
    EXPECT_EQ(presses_completed.size(), 1u);
}

TEST_F(CameraControllerTest, WithoutACameraNothingIsConsumedOrMoved) {
    BattleCameraController bare;
    bare.initialize(nullptr, &grid);
    int bare_moves = 0;
    bare.camera_moved.connect([&] { ++bare_moves; });
    EXPECT_FALSE(bare.handle_input(InputEvent::touch(0, {10, 10}, true)));
    EXPECT_FALSE(bare.handle_input(InputEvent::mouse_button(MouseButton::WHEEL_UP, {10, 10}, true)));
    EXPECT_FALSE(bare.handle_input(InputEvent::touch(0, {10, 10}, false)));
    bare.pan_to_position({100, 100});
    bare.center_on_hex({2, 2});
    bare.set_zoom(1.5f);
    EXPECT_EQ(bare.get_zoom(), 1.0f);
    EXPECT_EQ(bare_moves, 0);
}

TEST_F(CameraControllerTest, PanToPositionEasesOverFourTenthsOfASecondAndCameraMovesAtOnceOtherwise) {
    const Vector2 from = camera->get_position();
    const Vector2 to = from + Vector2{400, -200};
    controller.pan_to_position(to);
    EXPECT_EQ(moves, 1);
    harness.advance(0.2);
    // Quadratic ease-out at half time: three quarters of the way.
    EXPECT_NEAR(camera->get_position().x, from.x + 300.0f, 2.0f);
    EXPECT_NEAR(camera->get_position().y, from.y - 150.0f, 2.0f);
    harness.advance(0.25);
    EXPECT_NEAR(camera->get_position().x, to.x, 1e-3f);
    EXPECT_NEAR(camera->get_position().y, to.y, 1e-3f);

    // A new pan replaces a running one.
    controller.pan_to_position(from);
    harness.advance(0.1);
    controller.pan_to_position({0, 0}, false);
    EXPECT_EQ(camera->get_position(), Vector2(0, 0));
    harness.advance(0.5);
    EXPECT_EQ(camera->get_position(), Vector2(0, 0));
    EXPECT_EQ(moves, 3);

    controller.center_on_hex({3, 4});
    EXPECT_EQ(camera->get_position(), grid.hex_to_pixel({3, 4}));
    controller.set_zoom(5.0f, true);
    EXPECT_EQ(camera->get_zoom(), Vector2(2.0f, 2.0f));
    controller.set_zoom(0.1f);
    EXPECT_EQ(camera->get_zoom(), Vector2(0.3f, 0.3f));
}

// A toolkit button at a fixed screen rectangle.
std::unique_ptr<Button> make_button(std::string name, std::string text, Rect2 rect) {
    auto button = std::make_unique<Button>(std::move(name), std::move(text));
    button->set_position(rect.position);
    button->set_size(rect.size);
    return button;
}

TEST_F(CameraControllerTest, TheHudShieldsTapsOverItsPanelsAndButtonsButNotOverTheFacingSelector) {
    test::RecordingBattleHud hud("BattleUI");
    hud.add_child(make_button("EndButton", "END", Rect2{10, 10, 100, 40}));
    Node* selector = hud.add_child(std::make_unique<Node>("Dial"));
    selector->add_child(make_button("North", "N", Rect2{200, 10, 40, 40}));
    hud.attack_panels = Rect2{400, 400, 200, 100};
    BattleCameraController shielded;
    shielded.initialize(camera, &grid, &hud);
    shielded.set_facing_selector(selector);

    EXPECT_FALSE(controller.is_click_over_ui({20, 20})); // the battle's controller has no HUD
    struct Case {
        std::string name;
        Vector2 point;
        bool over_log;
        bool shielded;
    };
    const Case cases[] = {
        {"button", {20, 20}, false, true},         {"facing selector button", {210, 20}, false, false},
        {"attack panel", {450, 450}, false, true}, {"log panel", {800, 600}, true, true},
        {"open board", {800, 600}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud.pointer_over_log = c.over_log;
        EXPECT_EQ(shielded.is_click_over_ui(c.point), c.shielded);
    }

    // The blocking button is named in the debug log with its rectangle.
    OutputCapture output;
    Host::get().set_debug_build(true);
    harness.tree->add_service(std::make_unique<Log>());
    hud.pointer_over_log = false;
    EXPECT_TRUE(shielded.is_click_over_ui({20, 20}));
    bool printed = false;
    for (const auto& line : output.printed)
        printed = printed || line.find("Click blocked - over button: END at [P: (10, 10), S: (100, 40)]") !=
                                 std::string::npos;
    EXPECT_TRUE(printed);
}

} // namespace
