// The battle board while the camera moves, drawn by the real renderer under the offscreen GL driver at
// 1280 x 720 and 720 x 1280: the terrain's kept picture must look the same as the board drawn item by
// item, at rest, after a pan by whole pixels, during a tween by fractions of a pixel and once the tween
// has stopped. Each moment is kept as board_pan_<moment>_<W>x<H>.png.
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/image.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "support/screenshot.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace vordane {
namespace {

constexpr uint32_t BOARD_SEED = 1146;
constexpr float ZOOM = 0.8f;

class PanMarker : public Node2D {
  public:
    PanMarker() : Node2D("Unit") { add_to_group("mechs"); }
};

// How far two pictures of the same moment are apart: the largest channel difference (0..255) and the
// number of pixels whose channels differ by more than `tolerance`.
struct Difference {
    int largest = 0;
    int pixels_over = 0;
};

Difference compare(const Image& a, const Image& b, int tolerance) {
    Difference d;
    if (a.width != b.width || a.height != b.height) return {255, a.width * a.height};
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst =
                std::max(worst, std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])));
        d.largest = std::max(d.largest, worst);
        if (worst > tolerance) ++d.pixels_over;
    }
    return d;
}

class BoardPan : public ::testing::TestWithParam<Vector2> {
  protected:
    void SetUp() override {
        Viewport::main().set_size(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
        ASSERT_TRUE(display().is_open()) << "no offscreen window";
        ASSERT_TRUE(display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
        scene = h.tree->root()->add_child_as(std::make_unique<Node2D>("Battle"));
        camera = scene->add_child_as(std::make_unique<Camera2D>());
        camera->make_current();
        camera->set_zoom({ZOOM, ZOOM});
        Random::global().push_script({BOARD_SEED});
        grid = scene->add_child_as(std::make_unique<HexGrid>());
        renderer = HexBoardDrawing::get_renderer(*grid);
        ASSERT_NE(renderer, nullptr);
        // A unit, highlights around it and the elevation labels: items outside the kept picture too.
        const HexCoord unit_hex{5, 7};
        auto* unit = scene->add_child_as(std::make_unique<PanMarker>());
        unit->set_position(grid->hex_to_pixel(unit_hex, true) + grid->get_position());
        std::vector<HexOverlayEntry> reach;
        for (HexCoord hex : grid->get_hexes_in_range(unit_hex, 2))
            reach.push_back({hex, {0.2f, 0.8f, 1.0f, 0.35f}, 0});
        renderer->set_show_elevation_labels(true);
        renderer->render_overlays(reach, grid);
        centre = grid->hex_to_pixel(unit_hex) + grid->get_position();
    }
    void TearDown() override {
        HexGrid::set_drawing_factory({});
        Random::global().clear_script();
    }

    MediaDisplay& display() { return test::display_for(GetParam()); }
    // The camera `offset` screen pixels to the right of and below the centre.
    Image frame_at(Vector2 offset) {
        camera->set_position(centre + offset / ZOOM);
        Image img = test::render_frame(display(), *h.tree);
        pictures_drawn += display().renderer()->last_stats().pictures_drawn;
        items_tessellated += display().renderer()->last_stats().items_tessellated;
        return img;
    }
    // The same moment with the terrain drawn item by item instead of from its kept picture.
    Image direct_frame() {
        renderer->terrain_image->set_draw_cached(false);
        Image img = test::render_frame(display(), *h.tree);
        renderer->terrain_image->set_draw_cached(true);
        return img;
    }
    std::string shot(const std::string& what) const { return test::shot_name("board_pan", what, GetParam()); }

    test::TreeHarness h;
    Node2D* scene = nullptr;
    Camera2D* camera = nullptr;
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
    Vector2 centre;
    int pictures_drawn = 0, items_tessellated = 0; // what the renderer drew again, summed over frames
};

TEST_P(BoardPan, KeptPictureMatchesTheBoardDrawnDirectly) {
    frame_at({0, 0});
    Image rest = frame_at({0, 0});
    test::save_screenshot(rest, shot("rest"));
    // A few pixels of a frame may differ a little between the two ways (a unit's edge), never a part
    // of the board.
    const int few = 4;
    Difference at_rest = compare(rest, direct_frame(), 2);
    EXPECT_LE(at_rest.pixels_over, few) << "largest difference " << at_rest.largest;

    // Forty frames of a pan by one pixel a frame to the right and half as much down: the board's
    // picture is drawn once more at most (when the pan leaves what it held), the units and labels are
    // moved along without being tessellated again.
    Image moved;
    frame_at({1, 0});
    pictures_drawn = items_tessellated = 0;
    for (int step = 2; step <= 40; ++step)
        moved = frame_at({static_cast<float>(step), std::floor(static_cast<float>(step) * 0.5f)});
    EXPECT_LE(pictures_drawn, 1);
    EXPECT_EQ(items_tessellated, 0);
    test::save_screenshot(moved, shot("moved"));
    Difference after_pan = compare(moved, direct_frame(), 2);
    EXPECT_LE(after_pan.pixels_over, few) << "largest difference " << after_pan.largest;

    // A tween by fractions of a pixel shows the same picture on the nearest whole pixel: the board may
    // sit up to half a pixel from where it belongs. Where the textures' detail is fine that changes
    // many pixels a little: fewer than 1 % by more than 48 of 255.
    Image tween;
    Vector2 at{40, 20};
    pictures_drawn = 0;
    for (int step = 0; step < 12; ++step) {
        at += Vector2{0.37f, -0.23f};
        tween = frame_at(at);
    }
    EXPECT_EQ(pictures_drawn, 0);
    test::save_screenshot(tween, shot("tween"));
    Difference during_tween = compare(tween, direct_frame(), 48);
    EXPECT_LT(during_tween.pixels_over, tween.width * tween.height / 100)
        << "largest difference " << during_tween.largest;

    // Once the camera holds still the picture is drawn once more, exactly where the board lies.
    pictures_drawn = 0;
    frame_at(at);
    Image settled = frame_at(at);
    EXPECT_EQ(pictures_drawn, 1);
    test::save_screenshot(settled, shot("settled"));
    Difference at_end = compare(settled, direct_frame(), 2);
    EXPECT_LE(at_end.pixels_over, few) << "largest difference " << at_end.largest;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardPan, ::testing::ValuesIn(test::SCREEN_SIZES), test::size_param_name);

} // namespace
} // namespace vordane
