// The map input router driven by synthetic input events on a board seen through a panned, zoomed camera:
// tap versus drag, one touch giving one tap, long press timing, right click, pinch and wheel zoom, pans,
// the deployment / battle gates and every tap blocker of the HUD.
#include "battle/battle_input_router.hpp"
#include "battle/support/recording_battle_hud.hpp"

#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_item.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/ui/button.hpp"
#include "foundation/log.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

// At half scale one screen pixel is two world units, so a 16 px pan has to move the camera by 16 /
// 0.5 = 32. At zoom 1 a pan that forgot to divide by the zoom would go unnoticed.
constexpr float ZOOM = 0.5f;

// A toolkit button at a fixed screen rectangle.
std::unique_ptr<Button> make_button(std::string name, std::string text, Rect2 rect) {
    // The caller owns the button and passes it on to add_child. The rectangle is in screen
    // coordinates, like the event positions, so a test can lay a button under the pointer without
    // asking the camera.
    auto button = std::make_unique<Button>(std::move(name), std::move(text));
    button->set_position(rect.position);
    button->set_size(rect.size);
    return button;
}

// Adds nothing to CanvasItem. Its type is what matters: FakeHud::is_facing_selector_node finds it
// by dynamic_cast, whatever name the node has.
class TestFacingDial : public CanvasItem {
  public:
    explicit TestFacingDial(std::string name) : CanvasItem(std::move(name)) {}
};

// The HUD's shielding answers, from plain fields; the facing selector is also known by its type.
class FakeHud : public test::RecordingBattleHud {
  public:
    FakeHud() : test::RecordingBattleHud("BattleUI") {}
    // A reference into the base class, so writing over_log here writes the base's own field;
    // facing_visible works the same way. root is the HUD node itself, so a node added to it
    // becomes a child of the HUD.
    bool& over_log = pointer_over_log;
    bool over_attack = false;
    bool& facing_visible = facing_selector_visible;
    Node& root = *this;
    // The point is ignored: the answer is a switch for the whole screen, which spares the tests
    // from laying out attack panels.
    bool is_point_over_attack_panels(Vector2) const override { return over_attack; }
    bool is_facing_selector_node(const Node& node) const override {
        return dynamic_cast<const TestFacingDial*>(&node) != nullptr;
    }
};

// Events go straight into process_input and time into process_delta, so no result depends on a
// real clock. The router is declared after the grid, camera and HUD whose addresses it is given,
// and is therefore destroyed before them.
class RouterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Neither the grid nor the camera sits at the origin, so a screen-to-hex conversion that
        // left out the grid offset, the camera position or the zoom would look up a shifted point.
        grid.set_position({40.0f, 24.0f});
        camera.set_position({500.0f, 600.0f});
        camera.set_zoom({ZOOM, ZOOM});
        router.setup(&grid, &camera, &hud);
        router.hex_clicked.connect([this](HexCoord h) { clicks.push_back(h); });
        router.hex_long_pressed.connect([this](HexCoord h) { long_presses.push_back(h); });
        router.movement_flag_reset_requested.connect([this] { ++resets; });
        // Opens the tap gate for the whole fixture; the tests about the gates set both flags
        // themselves.
        router.set_battle_started(true);
    }

    // Uses the camera as it stands at the time of the call. After a pan or zoom an earlier result
    // no longer lies on the hex, which is why loops that move the camera call this again in each
    // round.
    Vector2 screen_of(HexCoord hex) const {
        return camera.world_to_screen(grid.get_global_position() + grid.hex_to_pixel(hex));
    }
    bool send(const InputEvent& e) { return router.process_input(e); }
    bool touch(int finger, Vector2 pos, bool pressed) {
        return send(InputEvent::touch(finger, pos, pressed));
    }
    // The last argument stays empty, so the pan distances the tests measure can come only from the
    // event positions.
    bool drag(int finger, Vector2 pos) { return send(InputEvent::drag(finger, pos, {})); }
    bool left(Vector2 pos, bool pressed) {
        return send(InputEvent::mouse_button(MouseButton::LEFT, pos, pressed));
    }
    void click(Vector2 pos) {
        left(pos, true);
        left(pos, false);
    }
    // No frame passes between landing and lifting, so the long press timer gets no time. A mouse
    // click sent right after this still falls in the frame of the tap, so callers run a frame
    // first.
    void tap(Vector2 pos) {
        touch(0, pos, true);
        touch(0, pos, false);
    }
    // With the default step, 30 frames are about the half second of a long press and 40 frames
    // about 0.67 s, clearly past it. Where the exact limit matters, the tests call
    // update_long_press_timer themselves.
    void frames(int count, double delta = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i)
            router.process_delta(delta);
    }

    HexGrid grid;
    Camera2D camera;
    FakeHud hud;
    BattleInputRouter router;
    std::vector<HexCoord> clicks;
    std::vector<HexCoord> long_presses;
    int resets = 0;
};

// Lies on the board, in contrast to {12, 3} and {-3, 2}, which serve as points off it.
const HexCoord TARGET{5, 7};

} // namespace

TEST_F(RouterTest, NothingIsHandledBeforeTheCamera) {
    BattleInputRouter bare;
    int emitted = 0;
    bare.hex_clicked.connect([&](HexCoord) { ++emitted; });
    bare.hex_long_pressed.connect([&](HexCoord) { ++emitted; });
    bare.movement_flag_reset_requested.connect([&] { ++emitted; });
    // Neither a camera nor a HUD is passed. Only the camera is added later, so the right click at
    // the end also shows that inspecting a hex does not need a HUD.
    bare.setup(&grid);
    bare.set_battle_started(true);
    Vector2 p = screen_of(TARGET);
    const InputEvent events[] = {
        InputEvent::touch(0, p, true),
        InputEvent::drag(0, p + Vector2{40, 0}, {}),
        InputEvent::touch(0, p, false),
        InputEvent::mouse_button(MouseButton::LEFT, p, true),
        InputEvent::mouse_button(MouseButton::LEFT, p, false),
        InputEvent::mouse_button(MouseButton::RIGHT, p, true),
        InputEvent::mouse_button(MouseButton::WHEEL_UP, p, true),
        InputEvent::mouse_button(MouseButton::MIDDLE, p, true),
        InputEvent::mouse_motion(p + Vector2{50, 50}, {}),
    };
    for (const auto& e : events)
        EXPECT_FALSE(bare.process_input(e));
    // A full second is twice the long press time, so a press wrongly kept from the events above
    // would fire here.
    bare.process_delta(1.0);
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(camera.get_zoom(), (Vector2{ZOOM, ZOOM}));
    EXPECT_EQ(camera.get_position(), (Vector2{500.0f, 600.0f}));

    bare.set_camera(&camera);
    // The same event that was refused above is now handled. The count of exactly 1 also shows that
    // setting the camera replays none of the earlier input.
    EXPECT_TRUE(bare.process_input(InputEvent::mouse_button(MouseButton::RIGHT, p, true)));
    EXPECT_EQ(emitted, 1);
}

TEST_F(RouterTest, OneTouchGivesOneTapDespiteTheSynthesisedMouseRelease) {
    struct Case {
        const char* name;
        bool flagged; // the platform marks its synthesised mouse events
    };
    for (const Case& c : {Case{"flagged", true}, Case{"unflagged", false}}) {
        clicks.clear();
        resets = 0;
        Vector2 p = screen_of(TARGET);
        // 15 px is the far edge of the dead zone: the router's threshold is exceeded at 16 px but
        // not at 15, so this still has to end as a tap.
        Vector2 released = p + Vector2{15.0f, 0.0f};
        touch(0, p, true);
        InputEvent press = InputEvent::mouse_button(MouseButton::LEFT, p, true);
        press.emulated_from_touch = c.flagged;
        // The unflagged round sends no mouse press, only the release further down. That release
        // carries no mark, so it has to be recognised by arriving in the same frame as the touch
        // tap.
        if (c.flagged) send(press);
        EXPECT_FALSE(drag(0, released)) << c.name; // within the dead zone: no pan
        if (c.flagged) {
            // The pointer motion the platform makes of the same drag must not pan the armed finger pan.
            InputEvent motion = InputEvent::mouse_motion(released, released - p, 1);
            motion.emulated_from_touch = true;
            EXPECT_FALSE(send(motion));
        }
        // The finger's release is the event that is consumed and gives the tap. The mouse release
        // after it returns false, and the single entry in clicks shows that it added nothing.
        EXPECT_TRUE(touch(0, released, false)) << c.name;
        InputEvent release = InputEvent::mouse_button(MouseButton::LEFT, released, false);
        release.emulated_from_touch = c.flagged;
        EXPECT_FALSE(send(release));
        EXPECT_EQ(clicks, std::vector<HexCoord>{TARGET}) << c.name;
        // The reset is requested once per touch, not once per tap: a touch that pans and a tap off
        // the board each count one as well.
        EXPECT_EQ(resets, 1) << c.name;
        EXPECT_EQ(camera.get_position(), (Vector2{500.0f, 600.0f})) << c.name;
        // Ends the frame of the touch tap. Without it the mouse click after the loop would be
        // taken for a copy of that tap and dropped.
        frames(1);
    }

    // A later mouse click is a tap of its own.
    clicks.clear();
    click(screen_of(TARGET));
    EXPECT_EQ(clicks, std::vector<HexCoord>{TARGET});
}

TEST_F(RouterTest, TouchMovedBeyondTheThresholdPansTheFullDistanceAndDoesNotTap) {
    Vector2 p = screen_of(TARGET);
    touch(0, p, true);
    EXPECT_FALSE(drag(0, p + Vector2{10.0f, 0.0f}));
    EXPECT_EQ(camera.get_position(), (Vector2{500.0f, 600.0f}));
    // Once past the threshold, the pan covers the whole way from the press, not just the part
    // beyond the dead zone: 16 / 0.5 = 32, so x goes from 500 to 468. The camera moves against the
    // finger, so the map follows it.
    EXPECT_TRUE(drag(0, p + Vector2{16.0f, 0.0f}));
    EXPECT_EQ(camera.get_position(), (Vector2{500.0f - 16.0f / ZOOM, 600.0f}));
    EXPECT_TRUE(router.has_moved_significantly);
    touch(0, p + Vector2{16.0f, 0.0f}, false);
    // About a second passes after the release, so a press that was still being timed would show up
    // as a long press.
    frames(60);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(long_presses.empty());
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(router.is_dragging);
}

TEST_F(RouterTest, LongPressFiresOnceAtHalfASecondAndItsReleaseIsNoTap) {
    struct Case {
        const char* name;
        bool touch;
        double second_step; // held 0.25 s, then this
        bool fires;
    };
    const Case cases[] = {
        {"touch held 0.5 s", true, 0.25, true},
        {"touch released at 0.49 s", true, 0.24, false},
        {"mouse held 0.5 s", false, 0.25, true},
        {"mouse released at 0.49 s", false, 0.24, false},
    };
    for (const Case& c : cases) {
        clicks.clear();
        long_presses.clear();
        Vector2 p = screen_of(TARGET);
        c.touch ? touch(0, p, true) : left(p, true);
        // The call returns true only on the step that fires. 0.25 + 0.25 is exact in binary, so
        // the first case hits the limit itself and shows that 0.5 s is long enough; 0.25 + 0.24 =
        // 0.49 stays short, with a progress of 0.49 / 0.5 = 0.98.
        EXPECT_FALSE(router.update_long_press_timer(0.25)) << c.name;
        EXPECT_DOUBLE_EQ(router.get_long_press_progress(), 0.5) << c.name;
        EXPECT_EQ(router.update_long_press_timer(c.second_step), c.fires) << c.name;
        if (c.fires) {
            frames(30); // once per press
            EXPECT_EQ(long_presses, std::vector<HexCoord>{TARGET}) << c.name;
            // After firing, the two readings part: the timer stands still at 0.5 through 30 more
            // frames, while the progress drops to 0. A timer above zero is thus no sign that a
            // press is still pending.
            EXPECT_DOUBLE_EQ(router.long_press_timer, 0.5) << "the ring still reads the timer";
            EXPECT_EQ(router.get_long_press_progress(), 0.0) << c.name;
        } else {
            EXPECT_NEAR(router.get_long_press_progress(), 0.98, 1e-9) << c.name;
        }
        if (c.touch)
            touch(0, p, false);
        else
            left(p, false);
        EXPECT_FALSE(router.is_long_press_active()) << c.name;
        frames(30); // a released press is no longer timed
        EXPECT_EQ(long_presses.size(), c.fires ? 1u : 0u) << c.name;
        // A long press only inspects; a shorter press is a tap.
        EXPECT_EQ(clicks, c.fires ? std::vector<HexCoord>{} : std::vector<HexCoord>{TARGET}) << c.name;
        frames(1);
        // The next press taps as usual.
        c.touch ? touch(0, p, true) : left(p, true);
        c.touch ? touch(0, p, false) : left(p, false);
        frames(1);
        // clicks was not cleared since the first press, so a fired long press leaves 0 + 1 taps
        // and a short press 1 + 1.
        EXPECT_EQ(clicks.size(), c.fires ? 1u : 2u) << c.name;
        frames(30);
    }
}

TEST_F(RouterTest, MouseMovedBeyondTheThresholdCancelsLongPressAndTap) {
    // The two distances lie on either side of the threshold. At 15 px the press counts as held
    // still, and the 40 frames turn it into a long press; at 16 px the motion becomes a pan and
    // neither signal comes.
    for (float distance : {15.0f, 16.0f}) {
        clicks.clear();
        long_presses.clear();
        Vector2 p = screen_of(TARGET);
        left(p, true);
        // Beyond the threshold the motion pans the map, as a finger does.
        EXPECT_EQ(send(InputEvent::mouse_motion(p + Vector2{0.0f, distance}, {}, 1)),
                  distance > BattleInputRouter::TOUCH_MOVE_THRESHOLD)
            << distance;
        frames(40);
        left(p, false);
        const size_t expected = distance > BattleInputRouter::TOUCH_MOVE_THRESHOLD ? 0u : 1u;
        EXPECT_EQ(long_presses.size(), expected) << distance;
        // Moved away: no tap; held still that long: a long press, which is no tap either.
        EXPECT_TRUE(clicks.empty()) << distance;
        frames(1);
    }
}

TEST_F(RouterTest, RightClickInspectsTheHexUnderThePointerOnceTheGatesOpen) {
    struct Case {
        const char* name;
        bool deployment;
        bool battle;
        HexCoord hex;
        bool emitted;
    };
    const Case cases[] = {
        {"before deployment", false, false, TARGET, false},
        {"deployment", true, false, TARGET, true},
        {"battle", false, true, TARGET, true},
        {"off the board", false, true, {-3, 2}, true},
    };
    // Over a HUD button: the right click has no HUD test.
    hud.root.add_child(make_button("B", "END", Rect2{0, 0, 5000, 5000}));
    // Either flag alone opens the gate. {-3, 2} is emitted although it lies off the board, where a
    // tap emits nothing, so whoever listens to hex_long_pressed has to expect hexes that are not
    // on the map.
    for (const Case& c : cases) {
        long_presses.clear();
        router.set_deployment_phase(c.deployment);
        router.set_battle_started(c.battle);
        // Only the press is sent: a right click acts at once and does not wait for its release.
        auto e = InputEvent::mouse_button(MouseButton::RIGHT, screen_of(c.hex), true);
        EXPECT_EQ(send(e), c.emitted) << c.name;
        EXPECT_EQ(long_presses, c.emitted ? std::vector<HexCoord>{c.hex} : std::vector<HexCoord>{}) << c.name;
    }
}

TEST_F(RouterTest, TapsWaitForDeploymentOrTheBattle) {
    struct Case {
        bool deployment;
        bool battle;
        bool taps;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                          Case{true, true, true}}) {
        clicks.clear();
        router.set_deployment_phase(c.deployment);
        router.set_battle_started(c.battle);
        tap(screen_of(TARGET));
        // Keeps the mouse click out of the frame of the touch tap, where it would be dropped as a
        // copy and the count would be 1 instead of 2.
        frames(1);
        click(screen_of(TARGET));
        EXPECT_EQ(clicks.size(), c.taps ? 2u : 0u) << c.deployment << c.battle;
        frames(1);
    }
}

TEST_F(RouterTest, TapOffTheBoardEmitsNothing) {
    tap(screen_of({12, 3}));
    EXPECT_TRUE(clicks.empty());
    // The gesture still asks for the reset although no hex was hit, so a reset does not imply a
    // tap.
    EXPECT_EQ(resets, 1);
}

TEST_F(RouterTest, PinchZoomFollowsTheFingerRatioWithinBounds) {
    struct Case {
        float second_finger_to; // x of the second finger, 100 px right of the first at landing
        float zoom;
    };
    // The fingers land 100 px apart at zoom 0.5. Spread to 150 px they give 0.5 * 1.5 = 0.75;
    // closed to 50 px, 0.25, which is raised to 0.3; spread to 500 px, 2.5, which is cut to 2.0.
    for (const Case& c : {Case{650.0f, ZOOM * 1.5f}, Case{550.0f, 0.3f}, Case{1000.0f, 2.0f}}) {
        clicks.clear();
        camera.set_zoom({ZOOM, ZOOM});
        Vector2 camera_before = camera.get_position();
        touch(0, {500.0f, 300.0f}, true);
        EXPECT_TRUE(touch(1, {600.0f, 300.0f}, true));
        // The second finger ends the pan the first one armed; otherwise the map would slide while
        // it is being zoomed.
        EXPECT_FALSE(router.is_dragging);
        EXPECT_TRUE(drag(1, {c.second_finger_to, 300.0f}));
        EXPECT_FLOAT_EQ(camera.get_zoom().x, c.zoom);
        EXPECT_FLOAT_EQ(camera.get_zoom().y, c.zoom);

        // Lifting one finger: no tap, no jump; the pan resumes from the remaining finger.
        EXPECT_TRUE(touch(1, {c.second_finger_to, 300.0f}, false));
        EXPECT_TRUE(router.is_dragging);
        EXPECT_EQ(camera.get_position(), camera_before);
        // The dead zone starts afresh at the remaining finger's place, x = 500. 10 px do nothing;
        // 20 px pan by the full 20 at the new zoom, which is 20 / 0.75, about 26.7 world units, in
        // the first case.
        EXPECT_FALSE(drag(0, {510.0f, 300.0f}));
        EXPECT_EQ(camera.get_position(), camera_before);
        EXPECT_TRUE(drag(0, {520.0f, 300.0f}));
        EXPECT_FLOAT_EQ(camera.get_position().x, camera_before.x - 20.0f / c.zoom);
        touch(0, {520.0f, 300.0f}, false);
        EXPECT_TRUE(clicks.empty());
        camera.set_position(camera_before);
        frames(1);
    }
}

TEST_F(RouterTest, WheelZoomsInStepsClampedAndWorksBeforeDeployment) {
    // With neither deployment nor battle under way, taps are refused, but zooming must still work.
    router.set_battle_started(false);
    Vector2 p{640.0f, 360.0f};
    auto wheel = [&](MouseButton b, bool pressed = true) {
        return send(InputEvent::mouse_button(b, p, pressed));
    };

    camera.set_zoom({1.0f, 1.0f});
    // The platform reports a notch as a press and a release: one step per notch.
    EXPECT_TRUE(wheel(MouseButton::WHEEL_UP));
    EXPECT_TRUE(wheel(MouseButton::WHEEL_UP, false));
    EXPECT_FLOAT_EQ(camera.get_zoom().x, 1.1f);
    EXPECT_TRUE(wheel(MouseButton::WHEEL_DOWN));
    EXPECT_TRUE(wheel(MouseButton::WHEEL_DOWN, false));
    // Steps multiply, so one up and one down end at 1.1 * 0.9 = 0.99 and not back at 1.
    EXPECT_FLOAT_EQ(camera.get_zoom().x, 1.1f * 0.9f);
    // Unclamped, 20 steps up from 0.99 would pass 6 and the 40 steps down from 2.0 would end near
    // 0.03. The exact comparisons require the zoom to stop on the bound itself.
    for (int i = 0; i < 20; ++i)
        wheel(MouseButton::WHEEL_UP);
    EXPECT_EQ(camera.get_zoom(), (Vector2{2.0f, 2.0f}));
    for (int i = 0; i < 40; ++i)
        wheel(MouseButton::WHEEL_DOWN);
    EXPECT_EQ(camera.get_zoom(), (Vector2{0.3f, 0.3f}));

    hud.over_log = true;
    // At the lower bound a step up would show as 0.33, so the unchanged 0.3 proves that the wheel
    // was left to the log panel.
    EXPECT_FALSE(wheel(MouseButton::WHEEL_UP));
    EXPECT_EQ(camera.get_zoom(), (Vector2{0.3f, 0.3f}));
}

TEST_F(RouterTest, ReleasesOverTheLogPanelStillLiftFingersAndButtons) {
    const Vector2 p = screen_of(TARGET);
    // Two fingers lifted over the panel: a later single touch is a tap, not a pinch.
    touch(0, {300, 300}, true);
    touch(1, {400, 300}, true);
    hud.over_log = true;
    // False leaves the event to the panel, yet the finger must still leave touch_points. Kept
    // there, it would make the next single touch count as the second finger of a pinch.
    EXPECT_FALSE(touch(1, {400, 300}, false));
    EXPECT_FALSE(touch(0, {300, 300}, false));
    hud.over_log = false;
    EXPECT_TRUE(router.touch_points.empty());
    tap(p);
    EXPECT_EQ(clicks, std::vector<HexCoord>{TARGET});

    // A middle button released over the panel leaves no pan armed.
    send(InputEvent::mouse_button(MouseButton::MIDDLE, {300, 300}, true));
    hud.over_log = true;
    send(InputEvent::mouse_button(MouseButton::MIDDLE, {300, 300}, false));
    hud.over_log = false;
    const Vector2 camera_before = camera.get_position();
    // The middle button pans without a dead zone, so this motion would move the camera at once if
    // the button still counted as held.
    EXPECT_FALSE(send(InputEvent::mouse_motion({350, 350}, {})));
    EXPECT_EQ(camera.get_position(), camera_before);

    // A press released over the panel is no longer timed.
    left(p, true);
    hud.over_log = true;
    left(p, false);
    hud.over_log = false;
    frames(40);
    EXPECT_TRUE(long_presses.empty());
}

TEST_F(RouterTest, ALeftButtonDragPansAsAFingerDoesAndAShortOneStaysATap) {
    struct Case {
        const char* what;
        bool finger;
    };
    const Vector2 start{500.0f, 600.0f};
    for (const Case& k : {Case{"finger", true}, Case{"left button", false}}) {
        SCOPED_TRACE(k.what);
        camera.set_position(start);
        clicks.clear();
        const Vector2 p = screen_of(TARGET);
        // press and move hide the device, so the finger and the left button go through the same
        // assertions with the same distances.
        auto press = [&](Vector2 at, bool down) { return k.finger ? touch(0, at, down) : left(at, down); };
        auto move = [&](Vector2 at) {
            return k.finger ? drag(0, at) : send(InputEvent::mouse_motion(at, {}, 1));
        };
        // Within the dead zone the map stays and the release is a tap on the hex pressed.
        press(p, true);
        // 9 px on each axis are about 12.7 px in a straight line, which is below the threshold.
        EXPECT_FALSE(move(p + Vector2{9.0f, 9.0f}));
        EXPECT_EQ(camera.get_position(), start);
        press(p + Vector2{9.0f, 9.0f}, false);
        EXPECT_EQ(clicks, std::vector<HexCoord>{TARGET});

        // Past it, the camera jumps by the whole distance from the press and follows; no tap.
        clicks.clear();
        press(p, true);
        EXPECT_TRUE(move(p + Vector2{20.0f, 0.0f}));
        EXPECT_EQ(camera.get_position(), (start - Vector2{20.0f, 0.0f} / ZOOM));
        EXPECT_TRUE(move(p + Vector2{60.0f, -30.0f}));
        // Measured from the press again, not added to the previous step: (60, -30) / 0.5 = (120,
        // -60), so the camera stands at (380, 660). Adding up the two motions would overshoot.
        EXPECT_EQ(camera.get_position(), (start - Vector2{60.0f, -30.0f} / ZOOM));
        press(p + Vector2{60.0f, -30.0f}, false);
        EXPECT_TRUE(clicks.empty());
        EXPECT_TRUE(long_presses.empty());
        // Up again: moving the bare pointer pans nothing.
        const Vector2 after = camera.get_position();
        EXPECT_FALSE(move(p + Vector2{200.0f, 0.0f}));
        EXPECT_EQ(camera.get_position(), after);
        // The next case in a later frame: a left release in the frame of a touch tap is the platform's
        // copy of that tap.
        frames(1);
    }
    // A left press whose release went to a control (the router never saw it) leaves no pan armed.
    camera.set_position(start);
    const Vector2 p = screen_of(TARGET);
    left(p, true);
    // The motion with 0 ends the armed pan for good: the next one, with 1 and 80 px away from the
    // press, does not revive it.
    EXPECT_FALSE(send(InputEvent::mouse_motion(p + Vector2{50.0f, 0.0f}, {}, 0)));
    EXPECT_FALSE(send(InputEvent::mouse_motion(p + Vector2{80.0f, 0.0f}, {}, 1)));
    EXPECT_EQ(camera.get_position(), start);
}

TEST_F(RouterTest, MiddleButtonPansWithoutDeadZone) {
    Vector2 p{640.0f, 360.0f};
    EXPECT_TRUE(send(InputEvent::mouse_button(MouseButton::MIDDLE, p, true)));
    // Even 5 px pan at once: (3, 4) / 0.5 = (6, 8).
    EXPECT_TRUE(send(InputEvent::mouse_motion(p + Vector2{3.0f, 4.0f}, {})));
    EXPECT_EQ(camera.get_position(), (Vector2{500.0f - 6.0f, 600.0f - 8.0f}));
    EXPECT_TRUE(send(InputEvent::mouse_button(MouseButton::MIDDLE, p, false)));
    EXPECT_FALSE(send(InputEvent::mouse_motion(p + Vector2{30.0f, 40.0f}, {})));
    EXPECT_EQ(camera.get_position(), (Vector2{500.0f - 6.0f, 600.0f - 8.0f}));
}

TEST_F(RouterTest, DegenerateCameraAndPinchStayFinite) {
    // A camera zoomed to nothing by another owner pans as at zoom 1 instead of flying off to infinity.
    camera.set_zoom({0.0f, 0.0f});
    // Dividing the pan distance by a zoom of 0 would give infinity. Taken as zoom 1 instead, 10 px
    // move the camera by 10, from 500 to 490.
    send(InputEvent::mouse_button(MouseButton::MIDDLE, {100, 100}, true));
    send(InputEvent::mouse_motion({110, 100}, {}));
    EXPECT_EQ(camera.get_position(), (Vector2{490.0f, 600.0f}));
    send(InputEvent::mouse_button(MouseButton::MIDDLE, {110, 100}, false));

    // Two fingers landing on one spot give no ratio: the zoom stays.
    camera.set_zoom({ZOOM, ZOOM});
    touch(0, {300, 300}, true);
    touch(1, {300, 300}, true);
    // The starting distance is 0, so there is no ratio to scale by. The drag still counts as
    // handled, which keeps it from being used for anything else.
    EXPECT_TRUE(drag(1, {400, 300}));
    EXPECT_EQ(camera.get_zoom(), (Vector2{ZOOM, ZOOM}));
}

TEST_F(RouterTest, HudAndDialogsBlockTaps) {
    const Vector2 p = screen_of(TARGET);
    // A 40 x 40 square centred on the tapped point; the other rectangle starts 100 px to the
    // right, so only the first can be hit.
    const Rect2 under{p.x - 20.0f, p.y - 20.0f, 40.0f, 40.0f};
    const Rect2 elsewhere{p.x + 100.0f, p.y, 40.0f, 40.0f};
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool blocked;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"log panel", [this] { hud.over_log = true; }, true},
        {"attack panel", [this] { hud.over_attack = true; }, true},
        {"facing dial open", [this] { hud.facing_visible = true; }, true},
        {"ignore flag", [this] { router.start_ignore_click_timer(); }, true},
        {"cool-down", [this] { router.notify_ui_interaction(); }, true},
        {"visible button", [&] { hud.root.add_child(make_button("B", "END", under)); }, true},
        {"nested visible button",
         [&] {
             // A plain Node sits between the panel and the button, so the search has to pass
             // through nodes that are not canvas items. The button has no text either, and still
             // blocks.
             auto* panel = hud.root.add_child_as(std::make_unique<CanvasItem>("Panel"));
             panel->add_child(std::make_unique<Node>("Plain"))->add_child(make_button("B", "", under));
         },
         true},
        {"button elsewhere", [&] { hud.root.add_child(make_button("B", "END", elsewhere)); }, false},
        {"hidden button", [&] { hud.root.add_child_as(make_button("B", "END", under))->hide(); }, false},
        {"button under a hidden panel",
         [&] {
             // The button itself is not hidden; only its parent is. A check of the button's own
             // flag alone would wrongly block the tap.
             auto* panel = hud.root.add_child_as(std::make_unique<CanvasItem>("Panel"));
             panel->add_child(make_button("B", "END", under));
             panel->hide();
         },
         false},
        {"button in the FacingSelector",
         [&] {
             // A selector is recognised by this node name, by being registered with the router, or
             // by its type. The three cases use one way each, and buttons inside such a node do
             // not block.
             hud.root.add_child(std::make_unique<CanvasItem>("FacingSelector"))
                 ->add_child(make_button("B", "N", under));
         },
         false},
        {"button in the registered selector",
         [&] {
             auto* dial = hud.root.add_child(std::make_unique<CanvasItem>("Dial"));
             dial->add_child(make_button("B", "N", under));
             router.set_local_facing_selector(dial);
         },
         false},
        {"button in a selector known by type",
         [&] {
             hud.root.add_child(std::make_unique<TestFacingDial>("Dial"))
                 ->add_child(make_button("B", "N", under));
         },
         false},
    };
    for (const Case& c : cases) {
        for (bool by_touch : {false, true}) {
            // A fresh HUD and router state for every case.
            hud.over_log = hud.over_attack = hud.facing_visible = false;
            while (hud.root.get_child_count() > 0)
                hud.root.remove_child(hud.root.get_child(0));
            router.set_local_facing_selector(nullptr);
            // The ignore flag does not wear off, and the single frame at the end of a round is too
            // short for the cool-down, so both are cleared by hand to keep one case from blocking
            // the next.
            router.clear_ignore_click();
            router.ui_interaction_cooldown = 0.0;
            clicks.clear();

            c.arrange();
            by_touch ? tap(p) : click(p);
            EXPECT_EQ(clicks.empty(), c.blocked) << c.name << (by_touch ? " (touch)" : " (mouse)");
            frames(1);
        }
    }
}

TEST_F(RouterTest, BlockersWearOff) {
    const Vector2 p = screen_of(TARGET);
    router.notify_ui_interaction();
    // The cool-down is still running after 0.05 s and over after 0.1 s, so the first click is
    // refused and the second goes through.
    frames(1, 0.05);
    click(p);
    EXPECT_TRUE(clicks.empty());
    frames(1, 0.05);
    click(p);
    EXPECT_EQ(clicks.size(), 1u);

    router.start_ignore_click_timer(200);
    frames(60); // the duration is not a timer: the flag stays until cleared
    click(p);
    EXPECT_EQ(clicks.size(), 1u);
    router.stop_ignore_click();
    click(p);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST(RouterLog, InitialisationAndButtonBlockLines) {
    test::TreeHarness harness;
    OutputCapture output;
    Host::get().set_debug_build(true);
    // The Log service joins the tree before the router is set up, because the first expected line
    // is printed by setup itself.
    harness.tree->add_service(std::make_unique<Log>());

    HexGrid grid;
    Camera2D camera;
    FakeHud hud;
    // The button spans (10, 20) to (40, 60), so the click at (15, 25) lands on it. It has no text,
    // and the log line identifies it by its node name.
    hud.root.add_child(make_button("EndButton", "", Rect2{10, 20, 30, 40}));
    BattleInputRouter router;
    router.setup(&grid, &camera, &hud);
    // Opens the tap gate, so the button is what refuses the click.
    router.set_deployment_phase(true);
    router.process_input(InputEvent::mouse_button(MouseButton::LEFT, {15, 25}, true));
    router.process_input(InputEvent::mouse_button(MouseButton::LEFT, {15, 25}, false));

    auto printed = [&](const std::string& text) {
        for (const auto& line : output.printed)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(printed("[INPUT] BattleInputRouter initialized"));
    EXPECT_TRUE(printed("Click blocked - over button: EndButton at [P: (10, 20), S: (30, 40)]"));
}
