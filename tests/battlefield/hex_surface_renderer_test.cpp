// The terrain renderer without a screen: entry depths and their stable order, pooled nodes that grow and
// hide, the depth image's size, texture coordinates, shader parameters and normals per face, borders,
// the highlight merge, hex labels, decorators and the F12 depth test.
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_label.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/line_2d.hpp"
#include "engine/core/polygon_2d.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/viewport.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

namespace vordane {
namespace {

using T = TerrainType;
using Type = HexSurface::Type;

// Builds a top by hand, so a test can choose its hex, level and terrain without touching the
// board's cells. The corners start at the east end and step by 60 degrees at a radius of 64; since
// y grows downwards, corner 1 is at the lower right and corner 4 at the upper left.
HexSurface top_at(const HexGrid& g, HexCoord hex, int elevation, int terrain = T::CLEAR) {
    HexSurface s;
    s.type = Type::TOP;
    Vector2 flat = g.hex_to_pixel(hex);
    // Ten pixels up for each level: at level 3 the centre lies 30 above the hex's ground point.
    // Flat point and level both matter to the depth checks, which expect this lift to be
    // cancelled.
    s.center = Vector2{flat.x, flat.y - 10.0f * static_cast<float>(elevation)};
    for (int i = 0; i < 6; ++i) {
        double a = deg_to_rad(60.0 * i);
        s.top_vertices.push_back({s.center->x + static_cast<float>(64.0 * std::cos(a)),
                                  s.center->y + static_cast<float>(64.0 * std::sin(a))});
    }
    s.colors = HexBoardDrawing::_get_terrain_colors(terrain, elevation);
    s.terrain = terrain;
    s.elevation = elevation;
    s.hex = hex;
    s.albedo_texture = HexBoardDrawing::_get_terrain_texture_path(terrain);
    s.normal_map = HexBoardDrawing::_get_terrain_normal_map_path(terrain);
    return s;
}

// Reads a shader parameter as exactly the type V. On a missing material, a missing name or another
// type it records a failure but lets the test run on with a default V, so callers that dereference
// the result still need their own ASSERT.
template <class V> V param(const Polygon2D* poly, const std::string& name) {
    const ShaderParam* p = poly->get_material() ? poly->get_material()->get_shader_parameter(name) : nullptr;
    if (!p || !std::holds_alternative<V>(*p)) {
        ADD_FAILURE() << "parameter " << name << " missing or of another kind";
        return V{};
    }
    return std::get<V>(*p);
}

// Gives each test a fresh tree, board and renderer, so cell edits, pool sizes and switches from
// one test cannot reach the next.
class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto board = std::make_unique<HexGrid>();
        board->set_drawing(std::make_unique<HexBoardDrawing>());
        // Ownership of the board moves into the tree here; afterwards it is reached through the
        // plain pointer that comes back.
        grid = h.tree->root()->add_child_as(std::move(board));
        // A known map: flat CLEAR at level 0.
        grid->hex_data = HexCellMap(12, 16);
        renderer = HexBoardDrawing::get_renderer(*grid);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use renderer
        // without checking it again.
        ASSERT_NE(renderer, nullptr);
    }
    // Counts shown nodes, because the pool's size says nothing about how many are in use: spare
    // nodes stay in it, hidden.
    int visible(const std::vector<Polygon2D*>& pool) const {
        int n = 0;
        for (auto* p : pool)
            n += p->is_visible() ? 1 : 0;
        return n;
    }
    // The main polygon that drew the entry of this hex's top.
    const Polygon2D* main_of(HexCoord hex, Type type = Type::TOP) const {
        // Relies on main_pool running parallel to the cached entries, slot i drawing entry i.
        // Highlights are passed over because they can carry the same hex as the top beneath them.
        const auto& entries = renderer->cached_surf_entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].is_overlay && entries[i].surf.type == type && entries[i].surf.hex == hex)
                return renderer->main_pool[i];
        // Null means that no surface of this type was found for the hex; callers assert on the
        // pointer before using it.
        return nullptr;
    }

    // Holds the tree, and through it the board; the two pointers below own nothing and are valid
    // while this member lives.
    test::TreeHarness h;
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
};

TEST_F(RendererTest, DepthKeysAndTheirStableOrder) {
    // One raised hex on a flat map is enough to produce side faces, so the SIDE branch below has
    // something to check.
    grid->hex_data.at({2, 2}).elevation = 3;
    grid->hex_data.at({2, 2}).terrain = T::HILL;
    std::vector<HexSurface> list = HexBoardDrawing::build_terrain_surfaces(*grid);
    // The shadow goes in at the very end of the list, so it reaches its place right after its own
    // top through the sort and not through the input order.
    list.push_back(HexBoardDrawing::make_shadow(*grid, {2, 2}));
    renderer->update_surfaces(list, -2);
    const auto& entries = renderer->cached_surf_entries();
    ASSERT_EQ(entries.size(), list.size());

    for (const SurfaceDrawEntry& e : entries) {
        HexCoord hex = *e.surf.hex;
        // The flat position, without the lift for elevation. Passing true as second argument, as
        // later tests do, gives the raised centre instead.
        float ground_y = grid->hex_to_pixel(hex).y;
        if (e.surf.type == Type::TOP) {
            // The raised polygon and its height cancel: a top sorts by its ground row.
            EXPECT_NEAR(e.depth, ground_y + 20.0, 1e-3) << hex;
        } else if (e.surf.type == Type::SIDE) {
            // A face has four corners, hence the division by 4. Its key is their mean height on
            // screen plus 10 for each level it drops: a face from level 3 down to level 0 gets 30
            // added.
            double mean = 0;
            for (Vector2 p : e.surf.points)
                mean += p.y / 4.0;
            EXPECT_NEAR(e.depth, mean + (*e.surf.elevation - *e.surf.neighbor_elev) * 10.0, 1e-3);
        } else {
            // A shadow lies just above its own top and below anything further south.
            EXPECT_GT(e.depth, ground_y + 20.0);
            EXPECT_LT(e.depth, ground_y + 20.0 + 1.0);
        }
        EXPECT_EQ(e.zkey, e.depth);
    }
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LE(entries[i - 1].zkey, entries[i].zkey);

    // Equal keys keep the order they came in: the tops of one screen row, handed over in two orders.
    auto order_of = [&](const std::vector<HexCoord>& hexes) {
        // The tops are built by hand with (2, 2) at level 3 and the others at 0. As the lift
        // cancels out of the key, the raised hex still ties with its neighbours on the row.
        std::vector<HexSurface> row;
        for (HexCoord hex : hexes)
            row.push_back(top_at(*grid, hex, hex == HexCoord{2, 2} ? 3 : 0));
        renderer->update_surfaces(row, -2);
        std::vector<HexCoord> out;
        for (const auto& e : renderer->cached_surf_entries())
            out.push_back(*e.surf.hex);
        return out;
    };
    // Going two up in the first coordinate and one down in the second stays on the same screen
    // row, so these four hexes have equal keys.
    std::vector<HexCoord> row_a = {{0, 3}, {2, 2}, {4, 1}, {6, 0}};
    std::vector<HexCoord> row_b = {{6, 0}, {4, 1}, {2, 2}, {0, 3}};
    EXPECT_EQ(order_of(row_a), row_a);
    // The reversed list is what proves stability: a tie broken by coordinates would give the same
    // result for both lists and fail one of the two checks.
    EXPECT_EQ(order_of(row_b), row_b);
    // Run a third time after the reversed list, so an order left over from the previous update
    // would show.
    EXPECT_EQ(order_of(row_a), row_a) << "the same list draws the same way every time";
    // Equal depths share a draw key; the pool order is the list order.
    EXPECT_EQ(renderer->main_pool[0]->get_z_index(), renderer->main_pool[3]->get_z_index());
}

TEST_F(RendererTest, PoolsGrowThenHideAndNeverShrink) {
    std::vector<HexSurface> ten;
    for (int q = 0; q < 10; ++q)
        ten.push_back(top_at(*grid, {q, 0}, 0));
    renderer->update_surfaces(ten, -2);
    // The three pools grow in step, one node of each kind per entry, which lets one index address
    // an entry's polygon, depth polygon and border.
    EXPECT_EQ(renderer->main_pool.size(), 10u);
    EXPECT_EQ(renderer->depth_pool.size(), 10u);
    EXPECT_EQ(renderer->border_pool.size(), 10u);
    EXPECT_EQ(visible(renderer->main_pool), 10);

    // Iterators cannot turn into surfaces, so the braces pick the vector's range constructor and
    // pass the first three tops.
    renderer->update_surfaces({ten.begin(), ten.begin() + 3}, -2);
    // Seven nodes are now spare; they are hidden and kept for reuse, not freed.
    EXPECT_EQ(renderer->main_pool.size(), 10u);
    EXPECT_EQ(visible(renderer->main_pool), 3);
    EXPECT_EQ(visible(renderer->depth_pool), 3);
    EXPECT_FALSE(renderer->border_pool[5]->is_visible());

    // The cap: only the first entries in depth order are drawn.
    renderer->max_polygons_per_frame = 4;
    renderer->update_surfaces(ten, -2);
    EXPECT_EQ(renderer->drawn_slot_count(), 4);
    EXPECT_EQ(visible(renderer->main_pool), 4);
    // Lifts the cap again, so the empty results below come from the lists themselves and not from
    // the limit.
    renderer->max_polygons_per_frame = 4096;

    // A surface without any polygon is dropped; an empty list hides everything.
    HexSurface empty;
    empty.type = Type::TOP;
    renderer->update_surfaces({empty}, -2);
    EXPECT_EQ(renderer->cached_surf_entries().size(), 0u);
    renderer->update_surfaces({}, -2);
    EXPECT_EQ(visible(renderer->main_pool), 0);
    EXPECT_EQ(visible(renderer->depth_pool), 0);
    for (auto* line : renderer->border_pool)
        EXPECT_FALSE(line->is_visible());
}

TEST_F(RendererTest, UpdatesOutsideTheTreeAreIgnored) {
    // Never added to a tree. The surface handed to it is a valid one, so being outside the tree is
    // the reason that nothing is cached and no node is made.
    HexSurfaceRenderer loose;
    loose.update_surfaces({top_at(*grid, {0, 0}, 0)}, -2);
    EXPECT_TRUE(loose.cached_surf_entries().empty());
    EXPECT_TRUE(loose.main_pool.empty());
}

// The scale is held between 0.1 and 2, and the image is then limited to 2048 pixels in each
// direction.
TEST_F(RendererTest, DepthImageScaleIsClampedAndSizedFromTheMainViewport) {
    Vector2 main = Viewport::main().get_size();
    renderer->set_depth_viewport_scale(5.0f);
    EXPECT_FLOAT_EQ(renderer->depth_viewport_scale, 2.0f);
    // The two sides are capped separately, so a large window can change the image's proportions:
    // 1280 by 720 at scale 2 would give 2048 by 1440.
    EXPECT_EQ(renderer->depth_viewport->get_width(), std::min(2048, static_cast<int>(main.x * 2)));
    EXPECT_EQ(renderer->depth_viewport->get_height(), std::min(2048, static_cast<int>(main.y * 2)));
    // Zero is raised to 0.1, which keeps the image from shrinking to nothing. Fractions are cut
    // off: a width of 1366 would give 136.
    renderer->set_depth_viewport_scale(0.0f);
    EXPECT_FLOAT_EQ(renderer->depth_viewport_scale, 0.1f);
    EXPECT_EQ(renderer->depth_viewport->get_width(), static_cast<int>(main.x * 0.1f));
    // Corner 2 is the far corner of the background. It has to follow each resize, or the
    // background would no longer match the image it fills.
    EXPECT_EQ(renderer->depth_bg->get_polygon()[2],
              Vector2(static_cast<float>(renderer->depth_viewport->get_width()),
                      static_cast<float>(renderer->depth_viewport->get_height())));
}

TEST_F(RendererTest, TexturesUvsAndColours) {
    HexSurface textured = top_at(*grid, {1, 1}, 0, T::CLEAR);
    HexSurface missing = top_at(*grid, {3, 1}, 0, T::CLEAR);
    // A path is set but no such file exists. This must end up like having no path at all: no
    // picture, the surface's own light colour and no error output.
    missing.albedo_texture = "assets/textures/terrain/no_such_texture.png";
    HexSurface plain = top_at(*grid, {5, 1}, 0, T::ROAD); // no texture for roads
    HexSurface bare;
    bare.type = Type::OTHER;
    // An outline of zero height, with no colours and no texture set. It still gets an entry and
    // falls back to the default colour.
    bare.points = {{0, 900}, {50, 900}, {25, 900}}; // all on one line
    bare.hex = HexCoord{9, 9};
    // Must exist before the update, since it collects the output written while it is alive.
    OutputCapture capture;
    renderer->update_surfaces({textured, missing, plain, bare}, -2);
    EXPECT_TRUE(capture.errors.empty()) << "a missing texture falls back silently";

    const Polygon2D* t = main_of({1, 1});
    ASSERT_TRUE(t && t->get_texture());
    // White replaces the surface's own light colour when there is a picture; the untextured
    // surface below keeps the light colour.
    EXPECT_EQ(t->get_color(), colors::WHITE);
    ASSERT_EQ(t->get_uv().size(), 6u);
    // The polygon's bounding box spans 1000 x 1000 texels: corner 0 is at the east end, middle height.
    EXPECT_NEAR(t->get_uv()[0].x, 1000.0f, 1e-2);
    // The hex is 128 wide and about 110.9 high, and each span is stretched to 1000. Corner 0 lies
    // at 0 between -55.4 and 55.4, which is half way, so 500; corners 1 and 4 lie at the two ends
    // and give 1000 and 0.
    EXPECT_NEAR(t->get_uv()[0].y, 500.0f, 1e-2);
    EXPECT_NEAR(t->get_uv()[3].x, 0.0f, 1e-2);
    EXPECT_NEAR(t->get_uv()[4].y, 0.0f, 1e-2);
    EXPECT_NEAR(t->get_uv()[1].y, 1000.0f, 1e-2);
    EXPECT_TRUE(t->is_texture_repeat_enabled());

    const Polygon2D* m = main_of({3, 1});
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->get_texture());
    EXPECT_EQ(m->get_color(), missing.colors->light);
    const Polygon2D* p = main_of({5, 1});
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->get_texture());
    EXPECT_TRUE(p->get_uv().empty());
    const Polygon2D* b = main_of({9, 9}, Type::OTHER);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->get_color(), HexSurfaceRenderer::DEFAULT_SURFACE_COLOR);
}

TEST_F(RendererTest, ShaderParametersAndNormalsPerFace) {
    // Fatal on purpose: the material checks further down mean nothing without the shaders.
    ASSERT_TRUE(renderer->occlusion_shader) << "shaders/surface_occlusion must load";
    ASSERT_TRUE(renderer->depth_shader) << "shaders/depth_write must load";
    grid->hex_data.at({5, 5}).elevation = 4;
    grid->hex_data.at({5, 5}).terrain = T::BUILDING;
    renderer->update_surfaces(HexBoardDrawing::build_terrain_surfaces(*grid), -2);
    const auto& entries = renderer->cached_surf_entries();
    // Counts the side faces met, so that the loop cannot pass merely because the list held none.
    int faces_checked = 0;
    const MaterialHandle& shared = renderer->terrain_material();
    ASSERT_TRUE(shared);
    for (size_t i = 0; i < entries.size(); ++i) {
        const HexSurface& s = entries[i].surf;
        const Polygon2D* poly = renderer->main_pool[i];
        // One material for the whole board; what differs per surface travels with the item.
        EXPECT_EQ(poly->get_material(), shared);
        // With one shared material, the normal, depth and normal map cannot be read from material
        // parameters; they are decoded from the polygon itself.
        HexSurfaceRenderer::SurfaceShading shading = renderer->shading_of(*poly);
        ASSERT_TRUE(shading.lit);
        if (s.type == Type::SIDE) {
            EXPECT_EQ(shading.normal, HexSurfaceRenderer::surface_normal_for(s.face_direction));
            ++faces_checked;
        } else {
            EXPECT_EQ(shading.normal, Vector3(0, 0, 1));
        }
        float d = shading.depth;
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 1.0f);
        // The depth polygon carries the same depth as its grey.
        EXPECT_FLOAT_EQ(renderer->depth_pool[i]->get_modulate().r, d);
        // Draw keys are whole numbers, so depths of 75.2 and 75.6 both become 75. Within such a
        // tie the slot order, which follows the exact depth, decides.
        EXPECT_EQ(renderer->depth_pool[i]->get_z_index(), static_cast<int>(std::trunc(entries[i].depth)));
        EXPECT_EQ(poly->get_z_index(), static_cast<int>(std::trunc(entries[i].depth)));
        // Its picture and normal map are layers of the material's stacks.
        if (poly->get_texture()) {
            auto layers = param<TextureLayersHandle>(poly, "TEXTURE_LAYERS");
            ASSERT_TRUE(layers);
            // An index of zero or more means that the picture is in the stack; a picture left out
            // of it could not be drawn through the shared material.
            EXPECT_GE(layers->find(poly->get_texture().get()), 0);
        }
        if (shading.normal_map) {
            auto normals = param<TextureLayersHandle>(poly, "normal_layers");
            ASSERT_TRUE(normals);
            EXPECT_GE(normals->find(shading.normal_map.get()), 0);
        }
    }
    EXPECT_GT(faces_checked, 55);
    EXPECT_EQ(HexSurfaceRenderer::surface_normal_for(3), Vector3(0, 1, 0));
    // The slanted faces use cos 30 = 0.866 and sin 30 = 0.5, so their normals have length 1 like
    // the straight ones. Positive y points down the screen, and z points out of it, as for tops.
    EXPECT_EQ(HexSurfaceRenderer::surface_normal_for(4), Vector3(-0.866f, 0.5f, 0));
    EXPECT_EQ(HexSurfaceRenderer::surface_normal_for(5), Vector3(0.866f, 0.5f, 0));
    EXPECT_EQ(HexSurfaceRenderer::surface_normal_for(0), Vector3(0, -1, 0));
    EXPECT_EQ(HexSurfaceRenderer::surface_normal_for(std::nullopt), Vector3(0, 0, 1));

    const Polygon2D* clear = main_of({0, 0});
    ASSERT_TRUE(clear);
    TextureHandle clear_normal = renderer->shading_of(*clear).normal_map;
    ASSERT_TRUE(clear_normal);
    EXPECT_EQ(clear_normal->get_path(), HexBoardDrawing::_get_terrain_normal_map_path(T::CLEAR));
    EXPECT_FLOAT_EQ(param<float>(clear, "occlusion_eps"), 999.0f);
    // Ambient and diffuse add up to 1; changing one without the other shifts the overall
    // brightness.
    EXPECT_FLOAT_EQ(param<float>(clear, "ambient_intensity"), 0.4f);
    EXPECT_FLOAT_EQ(param<float>(clear, "diffuse_intensity"), 0.6f);
    EXPECT_EQ(param<Vector3>(clear, "light_direction"), Vector3(-0.707f, 0.0f, 0.707f));
    // The material must sample the very image that the depth polygons are drawn into, so the
    // handles are compared and not just their contents.
    EXPECT_EQ(param<TextureHandle>(clear, "depth_tex"), renderer->depth_viewport->get_texture());
    // Buildings have no normal map; a surface must not keep one from another surface.
    const Polygon2D* building = main_of({5, 5});
    ASSERT_TRUE(building);
    EXPECT_FALSE(renderer->shading_of(*building).normal_map);

    // Borders, highlights and decorators share the material and draw plainly, so nothing splits the board
    // into more draw calls.
    for (size_t i = 0; i < entries.size(); ++i) {
        const Line2D* line = renderer->border_pool[i];
        // Slots that hold side faces have a hidden line, which says nothing about shading.
        if (!line->is_visible()) continue;
        EXPECT_EQ(line->get_material(), shared);
        EXPECT_FALSE(renderer->shading_of(*line).lit);
    }
}

TEST_F(RendererTest, TopsHaveBordersAndFacesDoNot) {
    grid->hex_data.at({4, 4}).elevation = 2;
    renderer->update_surfaces(HexBoardDrawing::build_terrain_surfaces(*grid), -2);
    const auto& entries = renderer->cached_surf_entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Line2D* line = renderer->border_pool[i];
        if (entries[i].surf.type == Type::TOP) {
            ASSERT_TRUE(line->is_visible());
            // Six corners and the first one again, which closes the outline.
            ASSERT_EQ(line->get_points().size(), 7u);
            EXPECT_EQ(line->get_points().front(), line->get_points().back());
            // One above the polygon's own key, so the outline is not covered by the top it belongs
            // to: depth 75.6 puts the polygon at 75 and the line at 76.
            EXPECT_EQ(line->get_z_index(), static_cast<int>(std::trunc(entries[i].depth)) + 1);
            EXPECT_EQ(line->get_default_color(), HexSurfaceRenderer::BORDER_COLOR);
        } else {
            // The line exists in this slot because the pools grow together, so it has to be hidden
            // and cannot simply be absent.
            EXPECT_FALSE(line->is_visible());
        }
    }
}

TEST_F(RendererTest, HighlightsMergeOverTheirTops) {
    grid->hex_data.at({3, 3}).elevation = 2;
    std::vector<HexOverlayEntry> first = {{{1, 1}, {1, 0, 0, 0.5f}, 0}};
    // Covers three cases at once: a raised hex, a hex outside the 12 by 16 map, and a second
    // highlight on the same hex in another colour.
    std::vector<HexOverlayEntry> second = {
        {{3, 3}, {0, 1, 0, 0.4f}, 0}, {{40, 2}, {0, 0, 1, 0.4f}, 0}, {{3, 3}, {0, 0, 1, 0.3f}, 0}};
    renderer->render_overlays(first, grid);
    EXPECT_TRUE(grid->is_redraw_queued());
    // Comes before any redraw has run, so it replaces the waiting list; the highlight on (1, 1)
    // must not appear.
    renderer->render_overlays(second, grid);
    EXPECT_EQ(second.size(), 3u) << "the caller's list is left as it was";
    // Runs the queued redraw at once. This is where the waiting highlights are merged into the
    // entries and the waiting list is emptied.
    grid->update_draw_commands();
    EXPECT_TRUE(renderer->pending_overlays.empty());

    const auto& entries = renderer->cached_surf_entries();
    std::vector<size_t> overlays;
    double top_depth = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].is_overlay) overlays.push_back(i);
        if (!entries[i].is_overlay && entries[i].surf.type == Type::TOP &&
            entries[i].surf.hex == HexCoord{3, 3})
            top_depth = entries[i].depth;
    }
    // Only the last list; the hex off the board is skipped; both highlights of (3, 3) follow its top.
    ASSERT_EQ(overlays.size(), 2u);
    for (size_t i : overlays) {
        EXPECT_EQ(entries[i].hex, (HexCoord{3, 3}));
        // Half a step sorts the highlight after its own top. With a top at 75.2 the highlight is
        // at 75.7, and its draw key below becomes 75 + 1 = 76, above the polygon's 75.
        EXPECT_NEAR(entries[i].depth, top_depth + 0.5, 1e-9);
        EXPECT_EQ(entries[i].elevation, 2);
        const Polygon2D* poly = renderer->main_pool[i];
        EXPECT_TRUE(poly->is_visible());
        EXPECT_EQ(poly->get_material(), renderer->terrain_material());
        EXPECT_EQ(poly->get_instance_data(), HexSurfaceRenderer::PLAIN_INSTANCE);
        EXPECT_FALSE(poly->get_texture());
        EXPECT_EQ(poly->get_z_index(), static_cast<int>(std::trunc(entries[i].depth)) + 1);
        EXPECT_EQ(poly->get_polygon(), HexBoardDrawing::get_hex_top_vertices(*grid, {3, 3}));
        // The highlight still occupies a slot in all three pools, but it writes no depth and has
        // no outline, so those two nodes stay hidden.
        EXPECT_FALSE(renderer->depth_pool[i]->is_visible());
        EXPECT_FALSE(renderer->border_pool[i]->is_visible());
    }
    // Two highlights on one hex are both drawn, in the order of the caller's list; the later one
    // does not replace the earlier.
    EXPECT_EQ(renderer->main_pool[overlays[0]]->get_color(), (Color{0, 1, 0, 0.4f}));
    EXPECT_EQ(renderer->main_pool[overlays[1]]->get_color(), (Color{0, 0, 1, 0.3f}));

    // Without a board nothing is taken; the next redraw has no highlights.
    renderer->render_overlays(first, nullptr);
    EXPECT_TRUE(renderer->pending_overlays.empty());
    // Queued by hand, so the redraw takes place whatever the call without a board did.
    grid->queue_redraw();
    grid->update_draw_commands();
    for (const auto& e : renderer->cached_surf_entries())
        EXPECT_FALSE(e.is_overlay);
}

TEST_F(RendererTest, LabelTextsAndColours) {
    // Together with the untouched hexes at 0, these give one level above, one below and one at
    // ground, the three cases for sign and colour.
    grid->hex_data.at({2, 2}).elevation = 2;
    grid->hex_data.at({4, 4}).elevation = -1;
    grid->hex_data.at({4, 4}).terrain = T::HEAVY_WOODS;
    // Switched on before the first update: nothing to show yet.
    renderer->set_show_elevation_labels(true);
    EXPECT_TRUE(renderer->get_labels().empty());
    renderer->update_surfaces(HexBoardDrawing::build_terrain_surfaces(*grid), -2);
    // One label for each of the 12 times 16 tops; side faces get none.
    EXPECT_EQ(renderer->get_labels().size(), 192u);
    // Labels sit on the raised centre; look them up by the flat hex under that point.
    auto by_centre = [&](HexCoord hex) -> HexLabel* {
        // Searches the current labels on each call, so the test holds no label pointer across a
        // switch that may rebuild them. The small tolerance allows for float rounding.
        for (HexLabel* l : renderer->get_labels())
            if ((l->get_position() - grid->hex_to_pixel(hex, true)).length() < 0.01f) return l;
        return nullptr;
    };
    ASSERT_TRUE(by_centre({0, 0}) && by_centre({2, 2}) && by_centre({4, 4}));
    EXPECT_EQ(by_centre({0, 0})->get_text(), "0");
    EXPECT_EQ(by_centre({0, 0})->get_font_color(), colors::WHITE);
    EXPECT_EQ(by_centre({2, 2})->get_text(), "+2");
    EXPECT_EQ(by_centre({2, 2})->get_font_color(), colors::YELLOW);
    EXPECT_EQ(by_centre({4, 4})->get_text(), "-1");
    EXPECT_EQ(by_centre({4, 4})->get_font_color(), colors::CYAN);
    EXPECT_EQ(by_centre({0, 0})->get_font_size(), 16);
    EXPECT_EQ(by_centre({0, 0})->get_box_size(), Vector2(40, 30));
    EXPECT_EQ(by_centre({0, 0})->get_outline_size(), 4);
    EXPECT_EQ(renderer->label_root->get_z_index(), 4096);

    // Elevation goes off before coordinates come on, so text and colour below come from the
    // coordinates alone. No update_surfaces call follows: the switches act on the surfaces already
    // cached.
    renderer->set_show_elevation_labels(false);
    renderer->set_show_coordinates(true);
    EXPECT_EQ(by_centre({4, 4})->get_text(), "4,4");
    EXPECT_EQ(by_centre({4, 4})->get_font_color(), (Color{0.6f, 0.8f, 1.0f, 1.0f}));

    renderer->set_show_elevation_labels(true);
    renderer->set_show_terrain_type(true);
    renderer->set_show_movement_cost(true);
    HexLabel* all = by_centre({4, 4});
    // The lines come in a fixed order, whatever order the switches were set in: elevation,
    // coordinates, terrain, movement cost.
    EXPECT_EQ(all->get_text(), "-1\n4,4\nHVWD\nMP:3");
    // When elevation is shown, its colour wins over the light blue used for coordinates alone. The
    // font drops from 16 to 14 and the box grows to make room for four lines.
    EXPECT_EQ(all->get_font_color(), colors::CYAN);
    EXPECT_EQ(all->get_font_size(), 14);
    EXPECT_EQ(all->get_box_size(), Vector2(50, 90));

    // Terrain and movement cost need a board; the other items still show.
    renderer->set_hex_grid(nullptr);
    // Called directly, so the check does not depend on whether dropping the board refreshes the
    // labels. The level still shows as -1 because it is taken from the cached surface.
    renderer->_refresh_labels();
    EXPECT_EQ(by_centre({4, 4})->get_text(), "-1\n4,4");
    // All switches off: no labels.
    renderer->set_show_elevation_labels(false);
    renderer->set_show_coordinates(false);
    renderer->set_show_terrain_type(false);
    renderer->set_show_movement_cost(false);
    EXPECT_TRUE(renderer->get_labels().empty());
    EXPECT_EQ(HexSurfaceRenderer::_terrain_type_to_abbrev(13), "RUB");
    // 13 is the last known terrain number; one past it, and a negative one, must give a question
    // mark and not read outside the names.
    EXPECT_EQ(HexSurfaceRenderer::_terrain_type_to_abbrev(14), "?");
    EXPECT_EQ(HexSurfaceRenderer::_terrain_type_to_abbrev(-1), "?");
}

TEST_F(RendererTest, DecoratorChoiceScaleAndTilt) {
    // Fatal, because the lookups by name further down would throw on an empty table.
    ASSERT_FALSE(renderer->decorator_textures.empty()) << "decorator pictures under assets/sprites/terrain";
    const HexCoord woods{3, 5}, building{6, 2}, water{1, 7}, clear{0, 0};
    grid->hex_data.at(woods).terrain = T::LIGHT_WOODS;
    grid->hex_data.at(building).terrain = T::BUILDING;
    grid->hex_data.at(building).elevation = 4;
    grid->hex_data.at(water).terrain = T::WATER;
    renderer->update_surfaces(HexBoardDrawing::build_terrain_surfaces(*grid), -2);

    std::vector<Sprite2D*> shown;
    // The pool may hold hidden spares as well, so only visible sprites count as placed.
    for (Sprite2D* s : renderer->decorator_pool)
        if (s->is_visible()) shown.push_back(s);
    ASSERT_EQ(shown.size(), 3u) << "only woods, building and water get a decorator here";
    auto at = [&](HexCoord hex) -> Sprite2D* {
        for (Sprite2D* s : shown)
            if ((s->get_position() - grid->hex_to_pixel(hex, true)).length() < 0.01f) return s;
        return nullptr;
    };
    ASSERT_TRUE(at(woods) && at(building) && at(water));
    EXPECT_EQ(at(clear), nullptr);
    EXPECT_EQ(at(water)->get_texture(), renderer->decorator_textures.at("water_shallow"));
    // Drawn from the terrain material's picture stack, in the board's one draw call.
    EXPECT_EQ(at(water)->get_material(), renderer->terrain_material());
    EXPECT_EQ(at(water)->get_instance_data(), HexSurfaceRenderer::PLAIN_INSTANCE);
    const ShaderParam* stack = renderer->terrain_material()->get_shader_parameter("TEXTURE_LAYERS");
    ASSERT_TRUE(stack && std::holds_alternative<TextureLayersHandle>(*stack));
    EXPECT_GE(std::get<TextureLayersHandle>(*stack)->find(at(water)->get_texture().get()), 0);
    // The tilt is worked out from the hex, so it stays the same on every redraw. For (3, 5): 21 +
    // 65 = 86, minus 50 is 36, times 0.003 is 0.108 radians. On this map it stays between -0.15
    // and 0.147.
    EXPECT_FLOAT_EQ(at(woods)->get_rotation(), static_cast<float>((7 * 3 + 13 * 5) % 100 - 50) * 0.003f);
    // The formula would give (6, 2) a tilt of 0.054, so zero shows that buildings are exempt and
    // stand upright.
    EXPECT_FLOAT_EQ(at(building)->get_rotation(), 0.0f);
    Vector2 size = at(woods)->get_texture()->get_size();
    // The longer side is fitted to 80 pixels and the proportions are kept: a picture of 160 by 120
    // would get a scale of 0.5.
    EXPECT_FLOAT_EQ(at(woods)->get_scale().x, 80.0f / std::max(size.x, size.y));
    EXPECT_EQ(at(building)->get_z_index(),
              static_cast<int>(std::trunc(grid->hex_to_pixel(building, true).y)) + 10);

    // A plain field with no setter, so it takes effect at the next update, which hides the pooled
    // sprites.
    renderer->show_terrain_decorators = false;
    renderer->update_surfaces(HexBoardDrawing::build_terrain_surfaces(*grid), -2);
    for (Sprite2D* s : renderer->decorator_pool)
        EXPECT_FALSE(s->is_visible());
    EXPECT_EQ(renderer->_get_decorator_for_terrain(T::CLEAR), nullptr);
    // The second argument picks the water picture: 1 gives the deep one, while the water hex at
    // level 0 above was given the shallow one.
    EXPECT_EQ(renderer->_get_decorator_for_terrain(T::WATER, 1),
              renderer->decorator_textures.at("water_deep"));
}

TEST_F(RendererTest, F12TogglesTheDepthTest) {
    OutputCapture capture;
    InputEvent press = InputEvent::key(keys::F12, true);
    h.tree->push_input(press);
    // The event is marked on the test's own object, which shows that the renderer consumed the
    // key.
    EXPECT_TRUE(press.handled);
    EXPECT_TRUE(renderer->debug_depth_test);
    // The key flips the flag; one frame is run before looking for the test quads, and again after
    // switching off before checking that they are gone.
    h.advance(1.0 / 60.0);
    EXPECT_TRUE(renderer->debug_test_created());
    EXPECT_EQ(renderer->debug_quads().size(), 4u);
    // A repeat does nothing.
    InputEvent repeat = InputEvent::key(keys::F12, true, true);
    // The third argument marks a key being held down. Were repeats accepted, holding F12 would
    // flip the test on and off.
    h.tree->push_input(repeat);
    EXPECT_TRUE(renderer->debug_depth_test);

    InputEvent again = InputEvent::key(keys::F12, true);
    h.tree->push_input(again);
    EXPECT_FALSE(renderer->debug_depth_test);
    h.advance(1.0 / 60.0);
    EXPECT_FALSE(renderer->debug_test_created());
    EXPECT_TRUE(renderer->debug_quads().empty());
    // Compares whole lines, so a changed word or prefix in the output fails the check. The capture
    // has been running since before the first key press and holds the output of both toggles.
    auto printed = [&](const std::string& line) {
        return std::find(capture.printed.begin(), capture.printed.end(), line) != capture.printed.end();
    };
    EXPECT_TRUE(printed("HexSurfaceRenderer: debug_depth_test toggled -> true"));
    EXPECT_TRUE(printed("HexSurfaceRenderer: debug_depth_test toggled -> false"));
    EXPECT_TRUE(printed("[TEST] Debug test disabled and cleared"));
    EXPECT_TRUE(printed("[TEST] Debug quads cleaned up"));
}

} // namespace
} // namespace vordane
