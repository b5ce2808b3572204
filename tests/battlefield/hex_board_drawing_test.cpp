// The board's surface list (tops, cliff faces, shadows), its colours and texture paths, the occlusion
// edge, the board's own sight queries, and the renderer child the drawing creates at start-up.
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_board_sight.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/scene_tree.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vordane {
namespace {

using T = TerrainType;
using Type = HexSurface::Type;

std::unique_ptr<HexGrid> flat_board() {
    auto grid = std::make_unique<HexGrid>();
    grid->hex_data = HexCellMap(12, 16);
    for (auto [hex, cell] : grid->hex_data)
        cell.set_map_walkable(true);
    return grid;
}

std::vector<HexSurface> of_type(const std::vector<HexSurface>& all, Type type) {
    std::vector<HexSurface> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [type](const HexSurface& s) { return s.type == type; });
    return out;
}

std::vector<HexSurface> faces_of(const std::vector<HexSurface>& all, HexCoord hex) {
    std::vector<HexSurface> out;
    for (const HexSurface& s : all)
        if (s.type == Type::SIDE && s.hex == hex) out.push_back(s);
    return out;
}

void expect_color(const Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-3);
    EXPECT_NEAR(c.g, g, 1e-3);
    EXPECT_NEAR(c.b, b, 1e-3);
    EXPECT_NEAR(c.a, a, 1e-3);
}

TEST(BoardSurfaces, FlatMapHasFacesOnlyAlongTheSouthernBorder) {
    auto g = flat_board();
    auto all = HexBoardDrawing::build_terrain_surfaces(*g);
    EXPECT_EQ(of_type(all, Type::TOP).size(), 192u);
    auto faces = of_type(all, Type::SIDE);
    // South-east faces on the last column, south faces on the last row, south-west faces on the first
    // column and the last row.
    EXPECT_EQ(faces.size(), 16u + 12u + 27u);
    for (const HexSurface& f : faces) {
        HexCoord h = *f.hex;
        int dir = *f.face_direction;
        EXPECT_EQ(*f.neighbor_elev, -2);
        HexCoord across = h + HEX_DIRECTIONS[static_cast<size_t>(dir)];
        EXPECT_FALSE(g->is_valid_hex(across)) << "face of " << h << " toward a hex on the board";
        ASSERT_EQ(f.points.size(), 4u);
        EXPECT_NEAR(f.points[0].y - f.points[3].y, 20.0f, 1e-3); // 2 levels down to the ground
        EXPECT_NEAR(f.points[1].y - f.points[2].y, 20.0f, 1e-3);
    }
    EXPECT_TRUE(faces_of(all, {5, 5}).empty());
    // The first tops come in the flat order: by screen row, then left to right.
    std::vector<HexCoord> expected = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {3, 0}};
    std::vector<HexCoord> first;
    for (const HexSurface& s : all)
        if (s.type == Type::TOP && first.size() < expected.size()) first.push_back(*s.hex);
    EXPECT_EQ(first, expected);
}

TEST(BoardSurfaces, TopRecordOfARaisedHex) {
    auto g = flat_board();
    g->hex_data.at({4, 6}).elevation = 3;
    g->hex_data.at({4, 6}).terrain = T::ROUGH;
    auto all = HexBoardDrawing::build_terrain_surfaces(*g);
    auto it = std::find_if(all.begin(), all.end(), [](const HexSurface& s) {
        return s.type == Type::TOP && s.hex == HexCoord{4, 6};
    });
    ASSERT_NE(it, all.end());
    Vector2 flat = g->hex_to_pixel({4, 6});
    EXPECT_NEAR(it->center->y, flat.y - 30.0f, 1e-3);
    ASSERT_EQ(it->top_vertices.size(), 6u);
    EXPECT_NEAR(it->top_vertices[0].x, flat.x + 64.0f, 1e-3);
    EXPECT_NEAR(it->depth, flat.y - 30.0f, 1e-3); // the mean of a hexagon's corners is its centre
    EXPECT_EQ(it->albedo_texture, "assets/textures/terrain/rough_albedo.png");
    EXPECT_EQ(it->normal_map, "assets/textures/terrain/rough_normal.png");
    EXPECT_EQ(it->top_vertices, HexBoardDrawing::get_hex_top_vertices(*g, {4, 6}));
    // Tops come in ascending level order whatever their screen position: the raised hex is last.
    auto tops = of_type(all, Type::TOP);
    EXPECT_EQ(*tops.back().hex, (HexCoord{4, 6}));
}

TEST(BoardSurfaces, CliffFacesDropToTheLowerNeighbour) {
    auto g = flat_board();
    g->hex_data.at({5, 5}).elevation = 2;
    // Its south-east and south-west neighbours stand as high, so only the south face remains.
    g->hex_data.at({6, 5}).elevation = 2;
    g->hex_data.at({4, 6}).elevation = 2;
    auto all = HexBoardDrawing::build_terrain_surfaces(*g);
    auto faces = faces_of(all, {5, 5});
    ASSERT_EQ(faces.size(), 1u);
    const HexSurface& f = faces[0];
    EXPECT_EQ(*f.face_direction, 3);
    EXPECT_EQ(*f.neighbor_elev, 0);
    EXPECT_EQ(*f.elevation, 2);
    auto top = HexBoardDrawing::get_hex_top_vertices(*g, {5, 5});
    // Lower end of corner 1, lower end of corner 2, corner 2, corner 1.
    EXPECT_NEAR(f.points[0].y, top[1].y + 20.0f, 1e-3);
    EXPECT_NEAR(f.points[1].y, top[2].y + 20.0f, 1e-3);
    EXPECT_EQ(f.points[2], top[2]);
    EXPECT_EQ(f.points[3], top[1]);
    expect_color(*f.color, 0.4f, 0.25f, 0.15f, 1.0f);
    expect_color(*f.outline_color, 0.28f, 0.175f, 0.105f, 1.0f);

    // At the edge: a hex at -2 has no faces, one at -1 drops 10 px to the ground.
    g->hex_data.at({0, 15}).elevation = -2;
    g->hex_data.at({11, 15}).elevation = -1;
    all = HexBoardDrawing::build_terrain_surfaces(*g);
    EXPECT_TRUE(faces_of(all, {0, 15}).empty());
    auto low = faces_of(all, {11, 15});
    ASSERT_FALSE(low.empty());
    for (const HexSurface& s : low)
        EXPECT_NEAR(s.points[0].y - s.points[3].y, 10.0f, 1e-3);
}

TEST(BoardSurfaces, TerrainColours) {
    TerrainColors c = HexBoardDrawing::_get_terrain_colors(T::CLEAR, 0);
    expect_color(c.light, 0.52f, 0.91f, 0.39f, 1.0f);
    expect_color(c.dark, 0.28f, 0.49f, 0.21f, 1.0f);
    expect_color(c.highlight, 0.664f, 0.937f, 0.573f, 0.8f);
    expect_color(c.shadow, 0.168f, 0.294f, 0.126f, 0.6f);
    // Components are not limited to 1.
    EXPECT_NEAR(HexBoardDrawing::_get_terrain_colors(T::CLEAR, 2).light.g, 1.1284f, 1e-3);
    // Light woods are lightened and heavy woods darkened before the shading.
    Color lw = T::get_color(T::LIGHT_WOODS).lightened(0.15f);
    EXPECT_NEAR(HexBoardDrawing::_get_terrain_colors(T::LIGHT_WOODS, 0).light.r, lw.r * 1.3f, 1e-4);
    Color hw = T::get_color(T::HEAVY_WOODS);
    EXPECT_NEAR(HexBoardDrawing::_get_terrain_colors(T::HEAVY_WOODS, 0).dark.g, hw.g * 0.85f * 0.7f, 1e-4);
}

TEST(BoardSurfaces, TexturePathsByTerrain) {
    struct Row {
        T::Type terrain;
        const char* albedo;
        const char* normal;
    };
    const std::string dir = "assets/textures/terrain/";
    const Row rows[] = {
        {T::CLEAR, "clear_albedo.png", "clear_normal.png"},
        {T::LIGHT_WOODS, "forest_albedo.png", "forest_normal.png"},
        {T::HEAVY_WOODS, "forest_albedo.png", "forest_normal.png"},
        {T::WATER, "water_albedo.png", "water_normal.png"},
        {T::BUILDING, "building_albedo.png", ""},
        {T::HILL, "hill_albedo.png", "clear_normal.png"},
        {T::FOREST, "", ""},
        {T::BOG, "", ""},
        {T::ROAD, "", ""},
        {T::RUBBLE, "", ""},
    };
    for (const Row& row : rows) {
        auto full = [&dir](const char* name) {
            return std::string(name).empty() ? std::string() : dir + name;
        };
        EXPECT_EQ(HexBoardDrawing::_get_terrain_texture_path(row.terrain), full(row.albedo)) << row.terrain;
        EXPECT_EQ(HexBoardDrawing::_get_terrain_normal_map_path(row.terrain), full(row.normal))
            << row.terrain;
    }
}

TEST(BoardSurfaces, OcclusionEdgeOfAHighHex) {
    auto g = flat_board();
    g->set_position({100, 50});
    g->hex_data.at({3, 3}).elevation = 3;
    g->hex_data.at({3, 5}).elevation = 1;
    g->hex_data.at({4, 5}).elevation = 2;
    auto edge = HexBoardDrawing::get_occlusion_edge(*g, {3, 3}, {3, 5});
    ASSERT_EQ(edge.size(), 4u);
    Vector2 p = g->hex_to_pixel({3, 3}) + Vector2{100, 50};
    // Corner 2 (lower left) first, corner 5 (upper right) last, each raised by 30 px.
    EXPECT_NEAR(edge[0].x, p.x - 32.0f, 1e-3);
    EXPECT_NEAR(edge[0].y, p.y + 55.4256f - 30.0f, 1e-3);
    EXPECT_NEAR(edge[3].x, p.x + 32.0f, 1e-3);
    EXPECT_NEAR(edge[3].y, p.y - 55.4256f - 30.0f, 1e-3);
    EXPECT_TRUE(HexBoardDrawing::get_occlusion_edge(*g, {3, 3}, {4, 5}).empty());
}

TEST(BoardSight, BlockersAndCover) {
    auto g = flat_board();
    EXPECT_TRUE(HexBoardSight::has_line_of_sight(*g, {2, 2}, {2, 3}));
    g->hex_data.at({2, 3}).terrain = T::BUILDING;
    g->hex_data.at({2, 3}).elevation = 5;
    EXPECT_TRUE(HexBoardSight::has_line_of_sight(*g, {2, 2}, {2, 3}))
        << "adjacent hexes always see each other";
    // A building at level 0 between two level-0 hexes blocks; light woods do not.
    g->hex_data.at({5, 5}).terrain = T::BUILDING;
    EXPECT_FALSE(HexBoardSight::has_line_of_sight(*g, {5, 4}, {5, 6}));
    g->hex_data.at({5, 5}).terrain = T::LIGHT_WOODS;
    EXPECT_TRUE(HexBoardSight::has_line_of_sight(*g, {5, 4}, {5, 6}));
    g->hex_data.at({5, 5}).terrain = T::FOREST;
    EXPECT_FALSE(HexBoardSight::has_line_of_sight(*g, {5, 4}, {5, 6}));
    EXPECT_FALSE(HexBoardSight::has_line_of_sight(*g, {5, 4}, {-1, 6}));

    EXPECT_EQ(HexBoardSight::_get_line_between({1, 1}, {1, 1}), (std::vector<HexCoord>{{1, 1}}));
    EXPECT_EQ(HexBoardSight::_get_line_between({0, 0}, {0, 3}),
              (std::vector<HexCoord>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));

    g->hex_data.at({8, 8}).elevation = 2;
    EXPECT_EQ(HexBoardSight::get_height_modifier(*g, {8, 7}, {8, 8}), 2);
    EXPECT_EQ(HexBoardSight::get_height_modifier(*g, {8, 7}, {20, 8}), 0);
    // Adjacent: the attacker's own hex is the one before the target.
    EXPECT_TRUE(HexBoardSight::provides_partial_cover(*g, {8, 8}, {8, 9}));
    EXPECT_FALSE(HexBoardSight::provides_partial_cover(*g, {8, 9}, {8, 8}));
    EXPECT_FALSE(HexBoardSight::provides_partial_cover(*g, {8, 8}, {8, 8}));
}

class UnitMarker : public Node2D {
  public:
    UnitMarker() : Node2D("Unit") { add_to_group("mechs"); }
};

TEST(BoardSurfaces, ShadowsUnderUnitsOnTheBoard) {
    test::TreeHarness h;
    auto* scene = h.tree->root()->add_child_as(std::make_unique<Node2D>("Scene"));
    auto board = flat_board();
    board->set_position({40, 30});
    HexGrid* g = scene->add_child_as(std::move(board));
    // The map was replaced at start-up; lay the test map again.
    g->hex_data = HexCellMap(12, 16);
    g->hex_data.at({3, 4}).elevation = 2;
    auto* unit = scene->add_child_as(std::make_unique<UnitMarker>());
    unit->set_position(g->hex_to_pixel({3, 4}) + Vector2{40, 30});
    auto* away = scene->add_child_as(std::make_unique<UnitMarker>());
    away->set_position({-500, -500});

    auto shadows = HexBoardDrawing::build_unit_shadows(*g);
    ASSERT_EQ(shadows.size(), 1u) << "a unit off the board casts no shadow";
    const HexSurface& s = shadows[0];
    EXPECT_EQ(s.type, Type::SHADOW);
    EXPECT_EQ(*s.hex, (HexCoord{3, 4}));
    EXPECT_EQ(*s.elevation, 2);
    Vector2 g_raised = g->hex_to_pixel({3, 4}, true);
    EXPECT_NEAR(s.depth, g_raised.y, 1e-3);
    ASSERT_EQ(s.top_vertices.size(), 12u);
    EXPECT_NEAR(s.top_vertices[0].x, g_raised.x + 38.4f, 1e-3);
    expect_color(*s.color, 0, 0, 0, 0.55f);
}

TEST(BoardDrawing, StartUpCreatesTheRendererChild) {
    test::TreeHarness h;
    auto board = std::make_unique<HexGrid>();
    board->set_drawing(std::make_unique<HexBoardDrawing>());
    HexGrid* g = h.tree->root()->add_child_as(std::move(board));
    auto* r = dynamic_cast<HexSurfaceRenderer*>(g->find_child(HexBoardDrawing::RENDERER_NAME, false));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(g->_surface_renderer, r);
    EXPECT_EQ(r->hex_grid_ref, g);
    EXPECT_FLOAT_EQ(r->depth_viewport_scale, 0.75f);
    EXPECT_FALSE(r->show_elevation_labels());
    // The first redraw hands every top and face to the renderer.
    EXPECT_TRUE(g->is_redraw_queued());
    g->update_draw_commands();
    auto expected = HexBoardDrawing::build_terrain_surfaces(*g).size();
    EXPECT_EQ(r->cached_surf_entries().size(), expected);
    EXPECT_EQ(static_cast<size_t>(r->drawn_slot_count()), expected);
    // The board draws nothing itself while it has a renderer.
    EXPECT_TRUE(g->get_draw_commands().empty());
}

TEST(BoardDrawing, FallbackDrawsOnTheBoardWithoutARenderer) {
    test::TreeHarness h;
    auto board = std::make_unique<HexGrid>();
    board->use_depth_renderer = false;
    board->set_drawing(std::make_unique<HexBoardDrawing>());
    HexGrid* g = h.tree->root()->add_child_as(std::move(board));
    EXPECT_EQ(g->_surface_renderer, nullptr);
    g->update_draw_commands();
    // At least the six gradient triangles of every top.
    EXPECT_GE(g->get_draw_commands().size(), 192u * 6u);
}

} // namespace
} // namespace vordane
