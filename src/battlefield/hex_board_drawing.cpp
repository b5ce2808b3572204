/*
 * Turns the board's cells and units into one list of surfaces and gets that list onto the screen.
 * A redraw builds tops and cliff faces from the grid, appends unit shadows, and then either passes
 * the list to the depth renderer stored on the grid or paints it here with canvas calls. The
 * start-up hooks prepare both routes: one loads the terrain icons the canvas route reads, the
 * other creates the renderer child. Heights use one scale throughout: a level lifts a point by 10
 * units, which means subtracting from y because screen y grows downward. Surface building, sorting
 * and bevel drawing depend on shared corner and neighbour numbering, so the two index tables below
 * must stay in step with the corner order.
 */
#include "battlefield/hex_board_drawing.hpp"

#include "battlefield/hex_geometry.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "rules/terrain_type.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace vordane {

// The two cliff colours are stored in each side surface and also serve as defaults in the fallback
// drawing when a surface carries no colour of its own.
const Color HexBoardDrawing::CLIFF_COLOR{0.4f, 0.25f, 0.15f, 1.0f};
const Color HexBoardDrawing::CLIFF_OUTLINE_COLOR = Color{0.4f, 0.25f, 0.15f, 1.0f}.darkened(0.3f);
const Color HexBoardDrawing::SHADOW_COLOR{0.0f, 0.0f, 0.0f, 0.55f};

namespace {

// The three southern edges (corners 0->1, 1->2, 2->3) and the board neighbour index across each.
constexpr std::array<int, 3> FACE_DIRECTIONS = {5, 3, 4};
// The neighbour across each of the six edges, by board neighbour index.
constexpr std::array<int, 6> EDGE_NEIGHBORS = {5, 3, 4, 2, 0, 1};
// The point count is tied to the 30 degree step in make_shadow: 12 times 30 closes the circle, so
// changing one requires changing the other.
constexpr int SHADOW_POINTS = 12;
constexpr double SHADOW_RADIUS_FACTOR = 0.6;

// The level beside a hex across one of its edges: the ground around the board when there is no cell.
int neighbor_level(const HexGrid& grid, HexCoord hex) {
    const HexCell* cell = grid.get_cell(hex);
    return cell ? cell->elevation : grid.base_elevation;
}

// Average y of a polygon, used as its sort depth. An empty list gives 0 instead of dividing by
// zero.
double mean_y(const std::vector<Vector2>& points) {
    double sum = 0.0;
    for (Vector2 p : points)
        sum += p.y;
    return points.empty() ? 0.0 : sum / static_cast<double>(points.size());
}

// The format string must contain exactly one int conversion. Output longer than 63 characters is
// cut off, not overrun.
std::string format(const char* fmt, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string format_depth(const char* kind, int e, double d) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s e=%d d=%.1f", kind, e, d);
    return buf;
}

// Converts a level into a screen position: a flat centre at y = 200 on level 3 becomes y = 170,
// and on level -1 becomes y = 210. The elevation is passed in, so the caller decides which level
// to use.
Vector2 raised_center(const HexGrid& grid, HexCoord hex, int elevation) {
    Vector2 flat = grid.hex_to_pixel(hex);
    return {flat.x, static_cast<float>(static_cast<double>(flat.y) - 10.0 * elevation)};
}

std::vector<Vector2> corners_of(Vector2 center, double size) {
    auto c = hex_geometry::hex_corners(center, size);
    return {c.begin(), c.end()};
}

} // namespace

// --- Seam ------------------------------------------------------------------------------------------

void HexBoardDrawing::board_starting(HexGrid& grid) {
    (void)grid;
    // A kind with no icon path, no file or a failed load gets no map entry, so the lookup in
    // draw_fallback simply finds nothing and draws no icon.
    ResourceCache& cache = ResourceCache::get();
    for (int kind = 0; kind < TerrainType::TYPE_COUNT; ++kind) {
        std::string path = TerrainType::get_icon(kind);
        if (path.empty() || !cache.exists(path)) continue;
        if (TextureHandle icon = cache.load_texture(path)) terrain_icons[kind] = icon;
    }
}

// Does nothing when the board does not want the depth renderer or already has one, so a repeated
// call cannot add a second child.
void HexBoardDrawing::board_ready(HexGrid& grid) {
    if (!grid.use_depth_renderer || get_renderer(grid)) return;
    auto renderer = std::make_unique<HexSurfaceRenderer>();
    renderer->set_name(RENDERER_NAME);
    // Ownership moves to the grid here. The returned raw pointer is a borrowed handle, kept in the
    // grid so that get_renderer can find it later.
    HexSurfaceRenderer* r = grid.add_child_as(std::move(renderer));
    r->set_depth_viewport_scale(DEPTH_VIEWPORT_SCALE);
    r->set_show_elevation_labels(false);
    r->set_hex_grid(&grid);
    grid._surface_renderer = r;
}

void HexBoardDrawing::redraw(HexGrid& grid) {
    _update_surface_renderer(grid);
}

HexSurfaceRenderer* HexBoardDrawing::get_renderer(const HexGrid& grid) {
    // The cast gives null both when no renderer is stored and when the stored node is of another
    // type; callers treat the two cases alike.
    return dynamic_cast<HexSurfaceRenderer*>(grid._surface_renderer);
}

// Rebuilds the complete list from the current grid and unit positions, with no caching between
// calls, so changes to cells or units show up at the next redraw.
void HexBoardDrawing::_update_surface_renderer(HexGrid& grid) {
    std::vector<HexSurface> surfaces = build_terrain_surfaces(grid);
    std::vector<HexSurface> shadows = build_unit_shadows(grid);
    // Shadows go after the terrain and are not merged into its elevation order; whoever draws the
    // list has to sort it.
    surfaces.insert(surfaces.end(), shadows.begin(), shadows.end());
    HexSurfaceRenderer* renderer = get_renderer(grid);
    // Both conditions are needed: a board that asks for the depth renderer but has none still gets
    // drawn, through the fallback, and clearing the flag switches to the fallback even while the
    // renderer child exists.
    if (grid.use_depth_renderer && renderer) {
        renderer->update_surfaces(surfaces, grid.base_elevation);
        return;
    }
    draw_fallback(grid, surfaces);
}

// --- The surface list ------------------------------------------------------------------------------

std::vector<HexSurface> HexBoardDrawing::build_terrain_surfaces(const HexGrid& grid) {
    // The coordinates are copied out first so they can be sorted without touching the grid's own
    // storage.
    std::vector<HexCoord> hexes;
    hexes.reserve(grid.hex_data.size());
    for (auto [hex, cell] : grid.hex_data)
        hexes.push_back(hex);
    // Low hexes come first, so the elevations of the finished list never decrease: a hex's faces
    // carry the same elevation as its top and follow it directly.
    std::stable_sort(hexes.begin(), hexes.end(),
                     [&grid](HexCoord a, HexCoord b) { return _compare_hex_elevation(grid, a, b); });

    std::vector<HexSurface> out;
    // Two surfaces per hex is just a size estimate. A hex yields between one and four, and the
    // vector grows if needed.
    out.reserve(hexes.size() * 2);
    const double size = grid.hex_size;
    for (HexCoord hex : hexes) {
        const HexCell& cell = grid.hex_data.at(hex);
        const int e = cell.elevation;
        const int terrain = static_cast<int>(cell.terrain);

        HexSurface top;
        top.type = HexSurface::Type::TOP;
        top.center = raised_center(grid, hex, e);
        top.top_vertices = corners_of(*top.center, size);
        top.depth = mean_y(top.top_vertices);
        top.colors = _get_terrain_colors(terrain, e);
        top.terrain = terrain;
        top.elevation = e;
        top.hex = hex;
        top.albedo_texture = _get_terrain_texture_path(terrain);
        top.normal_map = _get_terrain_normal_map_path(terrain);
        // Copied before the top is moved into the list, because the faces below still need its
        // corners.
        const std::vector<Vector2> vertices = top.top_vertices;
        out.push_back(std::move(top));

        // Hexes at or below the surrounding ground level contribute a top and no faces.
        if (e <= grid.base_elevation) continue;
        for (int edge = 0; edge < 3; ++edge) {
            const int direction = FACE_DIRECTIONS[static_cast<size_t>(edge)];
            const int level = neighbor_level(grid, hex + HEX_DIRECTIONS[static_cast<size_t>(direction)]);
            // An equal or higher neighbour leaves no exposed wall on this edge.
            if (level >= e) continue;
            // The face reaches down exactly to the neighbour's level. For a hex on level 3 beside
            // level 1 the drop is 20: the upper edge is raised by 30 and the lower edge by 10,
            // which is where the neighbour's top lies.
            const float drop = static_cast<float>((e - level) * 10);
            Vector2 a = vertices[static_cast<size_t>(edge)];
            Vector2 b = vertices[static_cast<size_t>(edge + 1)];
            HexSurface side;
            side.type = HexSurface::Type::SIDE;
            // The points run around the quad: lower a, lower b, upper b, upper a. Swapping two of
            // them would make the polygon cross itself.
            side.points = {a + Vector2{0, drop}, b + Vector2{0, drop}, b, a};
            // The depth is the middle height of the wall. With both upper corners at y = 100 and a
            // drop of 20 it is (120 + 120 + 100 + 100) / 4 = 110.
            side.depth = mean_y(side.points);
            side.color = CLIFF_COLOR;
            side.outline_color = CLIFF_OUTLINE_COLOR;
            side.elevation = e;
            side.hex = hex;
            side.neighbor_elev = level;
            side.face_direction = direction;
            out.push_back(std::move(side));
        }
    }
    return out;
}

// Builds the circle around the hex centre, not the unit's exact position, so a unit between two
// centres has its shadow on the hex it is assigned to. With a hex size of 50 the radius is 30.
HexSurface HexBoardDrawing::make_shadow(const HexGrid& grid, HexCoord hex) {
    Vector2 g = grid.hex_to_pixel(hex, true);
    const double radius = SHADOW_RADIUS_FACTOR * grid.hex_size;
    HexSurface shadow;
    shadow.type = HexSurface::Type::SHADOW;
    shadow.depth = g.y;
    // Centred where the unit stands, on its raised hex top: the renderer sorts it just above that top.
    for (int k = 0; k < SHADOW_POINTS; ++k) {
        // Point 0 lies to the right of the centre and point 3, at 90 degrees, below it, since y
        // grows downward.
        double angle = deg_to_rad(30.0 * k);
        shadow.top_vertices.push_back({static_cast<float>(g.x + radius * std::cos(angle)),
                                       static_cast<float>(g.y + radius * std::sin(angle))});
    }
    shadow.color = SHADOW_COLOR;
    shadow.elevation = grid.get_elevation(hex);
    shadow.hex = hex;
    return shadow;
}

// Maps each unit in the group to a hex and makes a shadow there. Two units on one hex give two
// overlapping shadows. A grid outside a scene tree has no group to search and yields an empty
// list.
std::vector<HexSurface> HexBoardDrawing::build_unit_shadows(const HexGrid& grid) {
    std::vector<HexSurface> out;
    SceneTree* tree = grid.get_tree();
    if (!tree) return out;
    const Vector2 board_origin = grid.get_global_position();
    for (Node* node : tree->get_nodes_in_group(UNIT_GROUP)) {
        // A global position depends on the node's ancestors in the tree, so a detached node is
        // skipped before its position is read.
        if (!node->is_inside_tree()) continue;
        HexCoord hex;
        // The drawn position takes precedence over a stored hex, so the shadow follows the unit on
        // screen while it moves. Subtracting the board's origin turns the global position into one
        // relative to the board, which pixel_to_hex is given here.
        if (auto* placed = dynamic_cast<Node2D*>(node)) {
            hex = grid.pixel_to_hex(placed->get_global_position() - board_origin);
        } else if (auto* unit = dynamic_cast<Mech*>(node)) {
            // A unit without a drawn position stands where its own hex says.
            hex = unit->hex_position;
        } else {
            continue;
        }
        // Units standing off the board, such as one dragged past its edge, cast no shadow.
        if (!grid.is_valid_hex(hex)) continue;
        out.push_back(make_shadow(grid, hex));
    }
    return out;
}

// --- Colours, paths, orderings ---------------------------------------------------------------------

TerrainColors HexBoardDrawing::_get_terrain_colors(int terrain, int elevation) {
    Color base = TerrainType::get_color(terrain);
    if (terrain == TerrainType::LIGHT_WOODS) base = base.lightened(0.15f);
    if (terrain == TerrainType::HEAVY_WOODS) base = base.darkened(0.15f);
    // On level 2 the factor is 1.24, so light is 1.612 times and dark 0.868 times the base; below
    // level 0 the factor drops under 1. Channels are not clamped here and light can exceed 1.
    // Alpha keeps its base value.
    const float b = 1.0f + 0.12f * static_cast<float>(elevation);
    TerrainColors c;
    c.light = {base.r * b * 1.3f, base.g * b * 1.3f, base.b * b * 1.3f, base.a};
    c.dark = {base.r * b * 0.7f, base.g * b * 0.7f, base.b * b * 0.7f, base.a};
    c.highlight = c.light.lightened(0.3f).with_alpha(0.8f);
    c.shadow = c.dark.darkened(0.4f).with_alpha(0.6f);
    return c;
}

// Both woods kinds share one forest texture and differ on screen through their colours. A kind
// without a case gets an empty path.
std::string HexBoardDrawing::_get_terrain_texture_path(int terrain) {
    switch (terrain) {
    case TerrainType::CLEAR:
        return "assets/textures/terrain/clear_albedo.png";
    case TerrainType::LIGHT_WOODS:
    case TerrainType::HEAVY_WOODS:
        return "assets/textures/terrain/forest_albedo.png";
    case TerrainType::WATER:
        return "assets/textures/terrain/water_albedo.png";
    case TerrainType::ROUGH:
        return "assets/textures/terrain/rough_albedo.png";
    case TerrainType::PAVEMENT:
        return "assets/textures/terrain/pavement_albedo.png";
    case TerrainType::SAND:
        return "assets/textures/terrain/sand_albedo.png";
    case TerrainType::ICE:
        return "assets/textures/terrain/ice_albedo.png";
    case TerrainType::BUILDING:
        return "assets/textures/terrain/building_albedo.png";
    case TerrainType::HILL:
        return "assets/textures/terrain/hill_albedo.png";
    default:
        return "";
    }
}

// The grouping differs from the albedo table: hills reuse the clear normal map, and buildings have
// no case here although they do have an albedo texture.
std::string HexBoardDrawing::_get_terrain_normal_map_path(int terrain) {
    switch (terrain) {
    case TerrainType::CLEAR:
    case TerrainType::HILL:
        return "assets/textures/terrain/clear_normal.png";
    case TerrainType::LIGHT_WOODS:
    case TerrainType::HEAVY_WOODS:
        return "assets/textures/terrain/forest_normal.png";
    case TerrainType::WATER:
        return "assets/textures/terrain/water_normal.png";
    case TerrainType::ROUGH:
        return "assets/textures/terrain/rough_normal.png";
    case TerrainType::PAVEMENT:
        return "assets/textures/terrain/pavement_normal.png";
    case TerrainType::SAND:
        return "assets/textures/terrain/sand_normal.png";
    case TerrainType::ICE:
        return "assets/textures/terrain/ice_normal.png";
    default:
        return "";
    }
}

// Orders by level, then by flat screen y from back to front, then by x from left to right. The
// unraised position is used because hexes reaching that step share a level, so raising both would
// change nothing.
bool HexBoardDrawing::_compare_hex_elevation(const HexGrid& grid, HexCoord a, HexCoord b) {
    const HexCell* ca = grid.hex_data.find(a);
    const HexCell* cb = grid.hex_data.find(b);
    // A coordinate without a cell counts as level 0 here, unlike in neighbor_level, which uses the
    // board's ground level.
    int ea = ca ? ca->elevation : 0;
    int eb = cb ? cb->elevation : 0;
    if (ea != eb) return ea < eb;
    Vector2 pa = grid.hex_to_pixel(a);
    Vector2 pb = grid.hex_to_pixel(b);
    if (pa.y != pb.y) return pa.y < pb.y;
    return pa.x < pb.x;
}

// Meant for surfaces of one level: sides come before everything else, so a top is painted over the
// walls of its own level. Otherwise the smaller depth, further up the screen, comes first.
bool HexBoardDrawing::_compare_surfaces_by_screen_depth(const HexSurface& a, const HexSurface& b) {
    const bool a_side = a.type == HexSurface::Type::SIDE;
    const bool b_side = b.type == HexSurface::Type::SIDE;
    if (a_side != b_side) return a_side;
    return a.depth < b.depth;
}

// Compares levels and ignores the depth field. A surface without an elevation counts as level 0.
bool HexBoardDrawing::_compare_surfaces_by_depth(const HexSurface& a, const HexSurface& b) {
    return a.elevation.value_or(0) < b.elevation.value_or(0);
}

// --- Board geometry --------------------------------------------------------------------------------

std::vector<Vector2> HexBoardDrawing::get_hex_top_vertices(const HexGrid& grid, HexCoord hex) {
    return corners_of(raised_center(grid, hex, grid.get_elevation(hex)), grid.hex_size);
}

std::vector<Vector2> HexBoardDrawing::get_occlusion_edge(const HexGrid& grid, HexCoord hex,
                                                         HexCoord observer_hex) {
    const int e = grid.get_elevation(hex);
    // With the observer on level 1, a hex on level 2 gives an empty result and one on level 3
    // gives the edge.
    if (e < grid.get_elevation(observer_hex) + 2) return {};
    // Adding the board's own position moves the points from board coordinates into those of its
    // parent.
    const Vector2 p = grid.hex_to_pixel(hex) + grid.get_position();
    const float h = static_cast<float>(10 * e);
    std::vector<Vector2> out;
    for (int i = 2; i <= 5; ++i)
        out.push_back(hex_geometry::hex_corner(p, grid.hex_size, i) - Vector2{0, h});
    return out;
}

// --- Fallback drawing ------------------------------------------------------------------------------

void HexBoardDrawing::_draw_hex_with_gradient(CanvasItem& canvas, Vector2 center, float size,
                                              const Color& color_center, const Color& color_edge) {
    // Splits the hex into six triangles meeting at the centre, so colour blends from the centre
    // outward. The modulo closes the ring: the last triangle uses corners 5 and 0.
    auto c = hex_geometry::hex_corners(center, size);
    for (size_t i = 0; i < 6; ++i)
        canvas.draw_polygon({center, c[i], c[(i + 1) % 6]}, {color_center, color_edge, color_edge});
}

// Draws the bevel just where the ground falls away, so neighbouring hexes of equal height merge
// into one plateau without lines between them.
void HexBoardDrawing::_draw_hex_beveled_border_segmented(const HexGrid& grid, CanvasItem& canvas,
                                                         Vector2 center, float size,
                                                         const Color& highlight_color,
                                                         const Color& shadow_color, HexCoord hex_coord,
                                                         int elevation) {
    auto outer = hex_geometry::hex_corners(center, size);
    auto inner = hex_geometry::hex_corners(center, 0.95 * size);
    for (size_t i = 0; i < 6; ++i) {
        HexCoord across = hex_coord + HEX_DIRECTIONS[static_cast<size_t>(EDGE_NEIGHBORS[i])];
        // A hex on level 2 gets a line beside level 1 but none beside level 2 or 3. Beyond the
        // board's rim the comparison uses the ground level.
        if (neighbor_level(grid, across) >= elevation) continue;
        // Edges 5, 0 and 1 adjoin one another and form the bright half of the bevel; 2, 3 and 4
        // form the dark half. The unsegmented variant uses the same split, so change both
        // together.
        const bool lit = i == 0 || i == 1 || i == 5;
        canvas.draw_line(outer[i], outer[(i + 1) % 6], lit ? highlight_color : shadow_color, 2.5f);
        canvas.draw_line(inner[i], inner[(i + 1) % 6], Color{0.1f, 0.1f, 0.1f, 0.3f}, 1.5f);
    }
}

// Variant for a surface that has no hex coordinate: neighbours cannot be looked up, so the bevel
// runs around all six edges.
void HexBoardDrawing::_draw_hex_beveled_border(CanvasItem& canvas, Vector2 center, float size,
                                               const Color& highlight_color, const Color& shadow_color) {
    auto outer = hex_geometry::hex_corners(center, size);
    auto inner = hex_geometry::hex_corners(center, 0.95 * size);
    for (size_t i = 0; i < 6; ++i) {
        const bool lit = i == 0 || i == 1 || i == 5;
        canvas.draw_line(outer[i], outer[(i + 1) % 6], lit ? highlight_color : shadow_color, 2.5f);
        canvas.draw_line(inner[i], inner[(i + 1) % 6], Color{0.1f, 0.1f, 0.1f, 0.3f}, 1.5f);
    }
}

void HexBoardDrawing::_draw_hex_filled(CanvasItem& canvas, Vector2 center, float size, const Color& color) {
    canvas.draw_colored_polygon(corners_of(center, size), color);
}

void HexBoardDrawing::_draw_hex_outline(CanvasItem& canvas, Vector2 center, float size, const Color& color) {
    auto c = hex_geometry::hex_corners(center, size);
    for (size_t i = 0; i < 6; ++i)
        canvas.draw_line(c[i], c[(i + 1) % 6], color, 2.0f);
}

// Paints level by level from the lowest up, so higher terrain covers lower terrain behind it. It
// draws on the grid itself and therefore has to run while the grid is being drawn.
void HexBoardDrawing::draw_fallback(HexGrid& grid, const std::vector<HexSurface>& surfaces) const {
    const FontHandle font = ResourceCache::get().get_default_font();
    const float size = static_cast<float>(grid.hex_size);

    if (grid.debug_draw_surfaces) {
        // Debug check of the incoming order: reports each neighbouring pair whose elevation drops,
        // on the board and in the output. Writing the bound as k + 1 < size keeps an empty list
        // from wrapping around.
        for (size_t k = 0; k + 1 < surfaces.size(); ++k) {
            int here = surfaces[k].elevation.value_or(0);
            int next = surfaces[k + 1].elevation.value_or(0);
            if (here <= next) continue;
            const HexSurface& s = surfaces[k];
            // The label sits at the surface's centre, or at its first polygon point if it has no
            // centre, or at the origin if it has neither.
            Vector2 anchor = s.center ? *s.center : (!s.polygon().empty() ? s.polygon().front() : Vector2{});
            char text[96];
            std::snprintf(text, sizeof text, "ORDER VIOLATION %d>%d idx=%d", here, next, static_cast<int>(k));
            grid.draw_string(font, anchor + Vector2{0, 6}, text, HorizontalAlignment::LEFT, -1.0f, 12,
                             Color{1.0f, 0.2f, 0.2f, 1.0f});
            std::snprintf(text, sizeof text,
                          "ORDER VIOLATION: index %d elevation %d before index %d elevation %d",
                          static_cast<int>(k), here, static_cast<int>(k + 1), next);
            EngineOutput::print(text);
        }
    }

    // The map iterates its keys in ascending order, which gives the painting order of the levels.
    // The groups hold pointers into the caller's list, so that list must not change until drawing
    // ends.
    std::map<int, std::vector<const HexSurface*>> groups;
    for (const HexSurface& s : surfaces)
        groups[s.elevation.value_or(0)].push_back(&s);

    int tops_drawn = 0;
    for (auto& [level, group] : groups) {
        // The sort is stable, so surfaces of equal depth keep the order in which they were built.
        std::stable_sort(group.begin(), group.end(), [](const HexSurface* a, const HexSurface* b) {
            return _compare_surfaces_by_screen_depth(*a, *b);
        });
        for (const HexSurface* s : group) {
            if (s->type == HexSurface::Type::SIDE) {
                // Fewer than three points make no polygon, so such a side is skipped whole,
                // outline included.
                if (s->points.size() < 3) continue;
                grid.draw_colored_polygon(s->points, s->color.value_or(CLIFF_COLOR));
                std::vector<Vector2> outline = s->points;
                // A polyline does not close by itself; repeating the first point draws the last
                // edge.
                outline.push_back(s->points.front());
                grid.draw_polyline(outline, s->outline_color.value_or(CLIFF_OUTLINE_COLOR), 1.0f);
                if (grid.debug_draw_surfaces) {
                    Vector2 mean;
                    for (Vector2 p : s->points)
                        mean += p;
                    mean = mean / static_cast<float>(s->points.size());
                    grid.draw_string(font, mean + Vector2{0, -6}, format_depth("side", level, s->depth),
                                     HorizontalAlignment::LEFT, -1.0f, 12, colors::WHITE);
                }
            } else if (s->type == HexSurface::Type::TOP) {
                const Vector2 c = s->center.value_or(Vector2{});
                const TerrainColors colors_ =
                    s->colors.value_or(_get_terrain_colors(s->terrain.value_or(0), level));
                _draw_hex_with_gradient(grid, c, size, colors_.light, colors_.dark);
                const int e = s->elevation.value_or(0);
                if (s->hex) {
                    _draw_hex_beveled_border_segmented(grid, grid, c, size, colors_.highlight, colors_.shadow,
                                                       *s->hex, e);
                } else {
                    _draw_hex_beveled_border(grid, c, size, colors_.highlight, colors_.shadow);
                }
                // A surface without a terrain is looked up as -1, a key that board_starting never
                // fills, so it gets no icon.
                auto icon = terrain_icons.find(s->terrain.value_or(-1));
                if (icon != terrain_icons.end() && icon->second) {
                    // The 32 by 32 icon is placed by its upper left corner, hence the offset of 16
                    // to centre it on the top.
                    grid.draw_texture_rect(icon->second, Rect2{c - Vector2{16, 16}, Vector2{32, 32}}, false,
                                           Color{1, 1, 1, 0.85f});
                }
                // Level 0 stays unlabelled. Other levels show their sign, such as +2 or -1. The
                // dark copy is drawn first and one unit lower right, giving the coloured text a
                // readable edge.
                if (e != 0) {
                    std::string label = format("%+d", e);
                    grid.draw_string(font, c + Vector2{-7, 21}, label, HorizontalAlignment::LEFT, -1.0f, 14,
                                     Color{0, 0, 0, 0.6f});
                    grid.draw_string(font, c + Vector2{-8, 20}, label, HorizontalAlignment::LEFT, -1.0f, 14,
                                     e > 0 ? colors::YELLOW : colors::CYAN);
                }
                if (grid.debug_draw_surfaces) {
                    grid.draw_string(font, c + Vector2{0, -30}, format_depth("top", e, s->depth),
                                     HorizontalAlignment::LEFT, -1.0f, 12, Color{1, 1, 0, 1});
                    grid.draw_string(font, c + Vector2{0, -14}, format("#%d", tops_drawn),
                                     HorizontalAlignment::LEFT, -1.0f, 12, Color{1, 0.8f, 0, 1});
                }
                // Counts tops in painting order. The debug label above reads it before the
                // increment, so the first top painted shows #0.
                ++tops_drawn;
            }
            // Shadows are not drawn by the fallback.
        }
    }
}

} // namespace vordane
