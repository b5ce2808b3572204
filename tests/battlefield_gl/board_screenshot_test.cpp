// The battle board drawn by the real renderer under the offscreen GL driver, at 1280 x 720, from a fixed
// seed: screenshots are saved (board_overview.png, board_battle_view.png, ... in the build tree's
// screenshots folder, or in $VORDANE_SCREENSHOT_DIR) and probed: a raised hex's top sits above its cliff
// face, water reads as water, a unit's shadow darkens its hex, highlights tint their hex and labels appear
// when switched on.
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_geometry.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "battlefield/map_generator_preview.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/image.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "rules/terrain_type.hpp"
#include "support/screenshot.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace vordane {
namespace {

using T = TerrainType;

// A map with water, woods, buildings and hills (checked by the test itself).
constexpr uint32_t BOARD_SEED = 1146;

using test::describe;
using test::luminance;
using test::shared_display;

class UnitMarker : public Node2D {
  public:
    UnitMarker() : Node2D("Unit") { add_to_group("mechs"); }
};

class BoardScreenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(shared_display().is_open()) << "no offscreen window";
        ASSERT_TRUE(shared_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
        scene = h.tree->root()->add_child_as(std::make_unique<Node2D>("Battle"));
        camera = scene->add_child_as(std::make_unique<Camera2D>());
        camera->make_current();
        Random::global().push_script({BOARD_SEED});
        grid = scene->add_child_as(std::make_unique<HexGrid>());
        renderer = HexBoardDrawing::get_renderer(*grid);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override { HexGrid::set_drawing_factory({}); }

    Image frame() { return test::render_frame(*h.tree); }
    // The frame with the camera centred on a point of the board's frame.
    Image frame_at(Vector2 board_point, float zoom) {
        camera->set_zoom({zoom, zoom});
        camera->set_position(board_point + grid->get_position());
        return frame();
    }
    Vector2 to_screen(Vector2 board_point) const {
        return camera->world_to_screen(board_point + grid->get_position());
    }
    Color pixel(const Image& img, Vector2 board_point) const {
        Vector2 s = to_screen(board_point);
        return img.get_pixel(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
    }
    std::optional<HexCoord> find_hex(const std::function<bool(HexCoord, const HexCell&)>& pred) const {
        for (auto [hex, cell] : grid->hex_data)
            if (pred(hex, cell)) return hex;
        return std::nullopt;
    }
    // A point a fraction of the way from the raised centre of a hex toward one of its corners.
    Vector2 toward_corner(HexCoord hex, int corner, float fraction) const {
        Vector2 c = grid->hex_to_pixel(hex, true);
        return c + (hex_geometry::hex_corner(c, grid->hex_size, corner) - c) * fraction;
    }

    test::TreeHarness h;
    Node2D* scene = nullptr;
    Camera2D* camera = nullptr;
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
};

TEST_F(BoardScreenshot, FixedSeedBoardLooksRight) {
    ASSERT_EQ(grid->terrain_seed, BOARD_SEED);
    // Some variety to look at: highlights over the reach of a unit, a unit with its shadow.
    auto unit_hex = find_hex([](HexCoord hex, const HexCell& c) {
        return c.terrain == T::CLEAR && c.elevation == 0 && hex.q >= 3 && hex.r >= 3;
    });
    ASSERT_TRUE(unit_hex);
    auto* unit = scene->add_child_as(std::make_unique<UnitMarker>());
    unit->set_position(grid->hex_to_pixel(*unit_hex, true) + grid->get_position());
    std::vector<HexOverlayEntry> reach;
    for (HexCoord hex : grid->get_hexes_in_range(*unit_hex, 2))
        if (hex != *unit_hex) reach.push_back({hex, {0.2f, 0.8f, 1.0f, 0.35f}, 0});
    reach.push_back({*unit_hex, {1.0f, 0.85f, 0.1f, 0.45f}, 0});

    // The whole board.
    Vector2 lo = grid->hex_to_pixel({0, 0}), hi = grid->hex_to_pixel({11, 15});
    renderer->render_overlays(reach, grid);
    Image overview = frame_at((lo + hi) * 0.5f, 0.29f);
    ASSERT_FALSE(overview.is_empty());
    test::save_screenshot(overview, "board_overview.png");

    // A battle view around the unit, with elevation and coordinate labels.
    renderer->set_show_elevation_labels(true);
    renderer->render_overlays(reach, grid);
    Image battle = frame_at(grid->hex_to_pixel(*unit_hex), 0.8f);
    test::save_screenshot(battle, "board_battle_view.png");
    renderer->set_show_elevation_labels(false);

    // The highest ground, close up.
    HexCoord highest{0, 0};
    for (auto [hex, cell] : grid->hex_data)
        if (cell.elevation > grid->get_elevation(highest)) highest = hex;
    Image heights = frame_at(grid->hex_to_pixel(highest), 1.0f);
    test::save_screenshot(heights, "board_heights.png");
}

TEST_F(BoardScreenshot, RaisedTopAboveItsCliffFace) {
    // A hex two or more levels above its southern neighbour: its south face is 20 px or taller.
    auto raised = find_hex([this](HexCoord hex, const HexCell& c) {
        const HexCell* south = grid->get_cell(hex + HexCoord{0, 1});
        return south && c.terrain != T::BUILDING && c.elevation - south->elevation >= 2;
    });
    ASSERT_TRUE(raised) << "the map has no cliff to look at";
    const int e = grid->get_elevation(*raised);
    const int drop = (e - grid->get_elevation(*raised + HexCoord{0, 1})) * 10;
    Image img = frame_at(grid->hex_to_pixel(*raised, true), 1.0f);
    auto top = HexBoardDrawing::get_hex_top_vertices(*grid, *raised);
    Vector2 edge_mid = (top[1] + top[2]) * 0.5f;
    // Inside the top just above its south edge, and inside the face halfway down.
    Color on_top = pixel(img, edge_mid - Vector2{0, 6});
    Color on_face = pixel(img, edge_mid + Vector2{0, drop * 0.5f});
    // The south face is lit by the ambient share only: the cliff brown at 0.4.
    EXPECT_NEAR(on_face.r, 0.16f, 0.05f) << describe(on_face);
    EXPECT_NEAR(on_face.g, 0.10f, 0.05f) << describe(on_face);
    EXPECT_NEAR(on_face.b, 0.06f, 0.05f) << describe(on_face);
    EXPECT_GT(luminance(on_top), luminance(on_face) + 0.1f) << describe(on_top);
    // Below the face begins the lower neighbour's top, not more cliff.
    Color below = pixel(img, edge_mid + Vector2{0, static_cast<float>(drop) + 8});
    EXPECT_GT(luminance(below), luminance(on_face) + 0.05f) << describe(below);
}

TEST_F(BoardScreenshot, WaterReadsAsWater) {
    auto water = find_hex([](HexCoord, const HexCell& c) { return c.terrain == T::WATER; });
    ASSERT_TRUE(water) << "the map has no water";
    Image img = frame_at(grid->hex_to_pixel(*water, true), 1.0f);
    // Away from the decorator in the middle.
    for (int corner : {0, 2, 4}) {
        Color c = pixel(img, toward_corner(*water, corner, 0.7f));
        EXPECT_GT(c.b, c.r + 0.15f) << describe(c);
        EXPECT_GT(c.b, c.g) << describe(c);
    }
}

TEST_F(BoardScreenshot, ShadowAndHighlightDrawOverTheirHex) {
    auto hex = find_hex([](HexCoord h, const HexCell& c) {
        return c.terrain == T::CLEAR && c.elevation == 0 && h.q >= 2 && h.r >= 2;
    });
    ASSERT_TRUE(hex);
    const Vector2 centre = grid->hex_to_pixel(*hex, true);
    const Vector2 probe = centre + Vector2{-20, 14}; // inside the shadow circle, off the middle
    Image plain = frame_at(centre, 1.0f);
    auto* unit = scene->add_child_as(std::make_unique<UnitMarker>());
    unit->set_position(centre + grid->get_position());
    grid->queue_redraw();
    Image shaded = frame_at(centre, 1.0f);
    EXPECT_LT(luminance(pixel(shaded, probe)), luminance(pixel(plain, probe)) * 0.7f)
        << describe(pixel(plain, probe)) << " -> " << describe(pixel(shaded, probe));

    renderer->render_overlays({{*hex, {1.0f, 0.0f, 0.0f, 0.6f}, 0}}, grid);
    Image lit = frame_at(centre, 1.0f);
    Color c = pixel(lit, toward_corner(*hex, 5, 0.8f));
    EXPECT_GT(c.r, c.g + 0.2f) << describe(c);
}

TEST_F(BoardScreenshot, LabelsAppearWhenSwitchedOn) {
    auto raised = find_hex([](HexCoord h, const HexCell& c) {
        return c.elevation >= 1 && c.terrain != T::BUILDING && h.q > 0 && h.r > 0;
    });
    ASSERT_TRUE(raised);
    const Vector2 centre = grid->hex_to_pixel(*raised, true);
    auto count_yellow = [&](const Image& img) {
        int n = 0;
        Vector2 s = to_screen(centre);
        for (int y = static_cast<int>(s.y) - 12; y <= static_cast<int>(s.y) + 12; ++y)
            for (int x = static_cast<int>(s.x) - 20; x <= static_cast<int>(s.x) + 20; ++x) {
                Color c = img.get_pixel(x, y);
                if (c.r > 0.8f && c.g > 0.8f && c.b < 0.3f) ++n;
            }
        return n;
    };
    renderer->show_terrain_decorators = false;
    Image off = frame_at(centre, 1.0f);
    renderer->set_show_elevation_labels(true);
    Image on = frame_at(centre, 1.0f);
    EXPECT_EQ(count_yellow(off), 0);
    EXPECT_GT(count_yellow(on), 15) << "the \"+" << grid->get_elevation(*raised) << "\" label in yellow";
}

TEST(BoardFallbackScreenshot, BoardDrawsItselfWithoutARenderer) {
    ASSERT_TRUE(shared_display().is_open() && shared_display().has_renderer());
    test::TreeHarness h;
    auto* camera = h.tree->root()->add_child_as(std::make_unique<Camera2D>());
    camera->make_current();
    Random::global().push_script({BOARD_SEED});
    auto board = std::make_unique<HexGrid>();
    board->use_depth_renderer = false;
    board->set_drawing(std::make_unique<HexBoardDrawing>());
    HexGrid* grid = h.tree->root()->add_child_as(std::move(board));
    HexCoord flat{-1, -1};
    for (auto [hex, cell] : grid->hex_data)
        if (cell.terrain == T::CLEAR && cell.elevation == 0 && hex.q > 2 && hex.r > 2) flat = hex;
    ASSERT_TRUE(grid->is_valid_hex(flat));
    camera->set_position(grid->hex_to_pixel(flat));
    Image img = test::render_frame(*h.tree);
    ASSERT_FALSE(img.is_empty());
    test::save_screenshot(img, "board_fallback.png");
    // The gradient's centre colour of a flat clear hex, at the middle of the screen.
    Color c = img.get_pixel(640, 360);
    EXPECT_NEAR(c.r, 0.52f, 0.05f) << describe(c);
    EXPECT_NEAR(c.g, 0.91f, 0.05f) << describe(c);
    EXPECT_NEAR(c.b, 0.39f, 0.05f) << describe(c);
}

TEST(MapPreviewScreenshot, ShowsAGeneratedMap) {
    ASSERT_TRUE(shared_display().is_open() && shared_display().has_renderer());
    test::TreeHarness h;
    Viewport::main().set_canvas_transform(Transform2D::identity());
    Random::global().push_script({BOARD_SEED});
    auto* preview = h.tree->root()->add_child_as(std::make_unique<MapGeneratorPreview>());
    ASSERT_EQ(preview->current_seed, BOARD_SEED);
    Image img = test::render_frame(*h.tree);
    ASSERT_FALSE(img.is_empty());
    test::save_screenshot(img, "map_preview.png");
    // Every hex shows its terrain colour (scaled by elevation) at its centre, scaled to fit the window.
    int matched = 0;
    for (auto [hex, cell] : preview->map_data) {
        Vector2 p =
            preview->map_to_screen(preview->_hex_to_pixel(hex) + Vector2{8.0f, -10.0f}); // off the text
        Color c = img.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        Color t = TerrainType::get_color(cell.terrain);
        float m = 1.0f + 0.1f * static_cast<float>(cell.elevation);
        if (std::fabs(c.r - t.r * m) < 0.06f && std::fabs(c.g - t.g * m) < 0.06f &&
            std::fabs(c.b - t.b * m) < 0.06f)
            ++matched;
    }
    EXPECT_GT(matched, 180) << "of 192 hexes";
}

} // namespace
} // namespace vordane
