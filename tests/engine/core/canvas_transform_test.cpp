// Transforms of the canvas: composition and inverse, inherited node transforms, the camera's
// screen <-> world mapping at several zooms, its exponential smoothing, and layers the camera leaves alone.
#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/canvas_render_list.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace vordane;

namespace {

// Compares each axis on its own, since float transforms seldom match exactly.
void expect_near(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// Draws a small rectangle so that the node gets an entry in the render list; the cameras in these
// tests add none.
class Mark : public Node2D {
  public:
    explicit Mark(std::string name) : Node2D(std::move(name)) {}

  protected:
    void _draw() override { draw_rect({0, 0, 1, 1}, colors::WHITE); }
};

} // namespace

TEST(Transform2D, ComposesAndInverts) {
    Transform2D a = Transform2D::from_trs({10, 20}, 0.5f, {2, 3});
    Transform2D b = Transform2D::from_trs({-4, 1}, -1.2f, {0.5f, 0.5f});
    Vector2 p{7, -3};
    // In a product the right-hand transform is applied first, so a * b takes a point through b and
    // then a.
    expect_near((a * b).xform(p), a.xform(b.xform(p)));
    expect_near(a.affine_inverse().xform(a.xform(p)), p);
    // Compared approximately, because the rotation and the division by the scale leave rounding
    // errors.
    EXPECT_TRUE((a * a.affine_inverse()).is_equal_approx(Transform2D::identity()));
    EXPECT_NEAR(a.get_rotation(), 0.5f, 1e-5f);
    expect_near(a.get_scale(), {2, 3});
    // Zero scale cannot be inverted; it gives identity rather than infinities.
    EXPECT_EQ(Transform2D::scaling({0, 0}).affine_inverse(), Transform2D::identity());
}

TEST(Node2DTransform, ChildrenInheritPositionRotationScale) {
    test::TreeHarness h;
    auto* parent = h.tree->root()->add_child_as(std::make_unique<Node2D>("P"));
    parent->set_position({100, 50});
    parent->set_rotation(static_cast<float>(PI / 2));
    parent->set_scale({2, 2});
    auto* child = parent->add_child_as(std::make_unique<Mark>("C"));
    child->set_position({10, 0});
    // The parent's scale turns (10, 0) into (20, 0), its quarter turn makes that (0, 20), and its
    // position adds (100, 50).
    expect_near(child->get_global_position(), {100, 70});
    expect_near(child->to_global({1, 0}), {100, 72});
    expect_near(child->to_local({100, 72}), {1, 0});
    // Setting a global position stores the matching local one: the offset from the parent is (-10,
    // 0), which turned back is (0, 10) and divided by the scale is (0, 5).
    child->set_global_position({90, 50});
    expect_near(child->get_position(), {0, 5});
    // The child stands at (90, 50) and y grows downwards, so the direction (0, -50) is an angle of
    // -PI / 2. That is the global angle, with the parent's quarter turn included.
    child->look_at({90, 0}); // straight up the screen
    EXPECT_NEAR(child->get_global_rotation(), static_cast<float>(-PI / 2), 1e-4f);
}

TEST(Camera2DMapping, ScreenWorldRoundTripAtSeveralZooms) {
    test::TreeHarness h;
    // The main viewport is shared between tests, so its size is set here; the expected centre
    // (640, 360) depends on it.
    Viewport::main().set_size(1280, 720);
    auto* camera = h.tree->root()->add_child_as(std::make_unique<Camera2D>());
    camera->set_position({576, 886.8f}); // the board's centre
    // The only camera in the tree becomes current without a call to make_current().
    ASSERT_EQ(Viewport::main().get_camera_2d(), camera);
    for (float zoom : {0.3f, 0.8f, 1.0f, 2.0f}) {
        camera->set_zoom({zoom, zoom});
        // The camera's position is the middle of the screen; world distances scale by the zoom.
        expect_near(camera->world_to_screen({576, 886.8f}), {640, 360});
        // At zoom 0.3 ten world units cover 3 pixels, at zoom 2 they cover 20.
        expect_near(camera->world_to_screen({586, 886.8f}), {640 + 10 * zoom, 360});
        for (Vector2 screen : {Vector2{0, 0}, Vector2{1279, 719}, Vector2{321.5f, 17}}) {
            Vector2 world = camera->screen_to_world(screen);
            expect_near(camera->world_to_screen(world), screen, 2e-3f);
        }
        // The visible area shrinks as the zoom grows: zoom 2 shows 640 x 360 world units around
        // the camera.
        Rect2 visible = camera->get_visible_world_rect();
        expect_near(visible.size, {1280 / zoom, 720 / zoom}, 1e-2f);
        expect_near(visible.center(), {576, 886.8f}, 1e-2f);
    }
}

TEST(Camera2DMapping, SmoothingClosesTheGapExponentially) {
    test::TreeHarness h;
    auto* camera = h.tree->root()->add_child_as(std::make_unique<Camera2D>());
    camera->set_position_smoothing_enabled(true);
    camera->set_position_smoothing_speed(10.0f);
    // This frame must come before the move. Without it the first step would snap straight to (100,
    // 0) and leave no gap to smooth.
    h.advance(1.0 / 60.0); // the first step snaps to the position
    expect_near(camera->get_screen_center_position(), {0, 0});
    camera->set_position({100, 0});
    // Speed 10 over 0.1 seconds gives an exponent of -1, so about 36.8 of the 100 units remain and
    // the centre stands near 63.2 after four steps.
    h.advance(0.1, 0.1 / 4);
    // After t seconds e^(-speed * t) of the gap remains, however the time was cut into frames.
    EXPECT_NEAR(camera->get_screen_center_position().x, 100.0f * (1.0f - std::exp(-1.0f)), 0.05f);
    // Takes effect at once, with no frame in between.
    camera->reset_smoothing();
    expect_near(camera->get_screen_center_position(), {100, 0});
}

TEST(Camera2DMapping, CurrentCameraMovesTheDefaultCanvasOnly) {
    test::TreeHarness h;
    Viewport::main().set_size(1280, 720);
    auto* first = h.tree->root()->add_child_as(std::make_unique<Camera2D>("First"));
    auto* second = h.tree->root()->add_child_as(std::make_unique<Camera2D>("Second"));
    second->set_position({1000, 0});
    // Adding a second camera does not take the view away from the first; that needs
    // make_current().
    EXPECT_TRUE(first->is_current());
    second->make_current();
    EXPECT_TRUE(second->is_current());
    auto* world = h.tree->root()->add_child_as(std::make_unique<Mark>("World"));
    world->set_position({1000, 0});
    auto* layer = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Hud", 100));
    layer->set_offset({5, 6});
    auto* hud = layer->add_child_as(std::make_unique<Mark>("Hud"));
    auto items = CanvasRenderList::build(*h.tree->root(), Viewport::main()).items;
    ASSERT_EQ(items.size(), 2u);
    // World sits where the second camera looks, so it lands mid-screen; through the first camera,
    // at the origin, it would be at x = 1640. The layer's item shows the layer offset alone.
    expect_near(items[0].transform.origin, {640, 360});
    expect_near(items[1].transform.origin, {5, 6});
    expect_near(hud->get_global_transform_with_canvas().origin, {5, 6});
    // remove_child() hands over ownership, and reset() destroys the camera at once.
    h.tree->root()->remove_child(second).reset();
    EXPECT_TRUE(first->is_current()); // the view falls back to the remaining camera
}
