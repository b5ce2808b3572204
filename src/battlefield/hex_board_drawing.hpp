// How the battle board is drawn. On every redraw the board's visible terrain is described as a list of
// HexSurface records: the top of every hex, a cliff face wherever a hex stands above the neighbour across
// one of its three southern edges (or above the ground around the board), and a shadow under every unit
// of the scene group "mechs". The list goes to the board's HexSurfaceRenderer child, which orders and
// draws it; a board without a renderer draws the same list itself, level by level (the fallback).
//
// The pure parts (the surface list, colours, texture paths, orderings, the occlusion edge) are static so
// tests and tools can use them on any board; the drawing object itself is what the client attaches to
// each board (HexGrid::set_drawing_factory).
#pragma once

#include "battlefield/hex_grid_drawing.hpp"
#include "battlefield/hex_surface.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/texture_2d.hpp"
#include "rules/hex_coord.hpp"

#include <map>
#include <string>
#include <vector>

namespace vordane {

class CanvasItem;
class HexGrid;
class HexSurfaceRenderer;

class HexBoardDrawing : public HexGridDrawing {
  public:
    static constexpr const char* RENDERER_NAME = "__hex_surface_renderer";
    static constexpr const char* UNIT_GROUP = "mechs";
    static constexpr float DEPTH_VIEWPORT_SCALE = 0.75f;
    static const Color CLIFF_COLOR;
    static const Color CLIFF_OUTLINE_COLOR;
    static const Color SHADOW_COLOR;

    // Icon of each terrain kind that has one, loaded at start-up; only the fallback drawing shows them.
    std::map<int, TextureHandle> terrain_icons;

    void board_starting(HexGrid& grid) override;
    void board_ready(HexGrid& grid) override;
    void redraw(HexGrid& grid) override;

    // The redraw: builds the list and hands it to the renderer, or draws it on the board.
    void _update_surface_renderer(HexGrid& grid);
    // The renderer child the board created, if any.
    static HexSurfaceRenderer* get_renderer(const HexGrid& grid);

    // Tops and faces of the whole board, in _compare_hex_elevation order (no shadows).
    static std::vector<HexSurface> build_terrain_surfaces(const HexGrid& grid);
    // One shadow per unit of the group "mechs" standing on the board, in group order.
    static std::vector<HexSurface> build_unit_shadows(const HexGrid& grid);
    // A shadow's twelve-point circle, centred on the raised centre of the unit's hex.
    static HexSurface make_shadow(const HexGrid& grid, HexCoord hex);

    static TerrainColors _get_terrain_colors(int terrain, int elevation);
    static std::string _get_terrain_texture_path(int terrain);
    static std::string _get_terrain_normal_map_path(int terrain);

    static bool _compare_hex_elevation(const HexGrid& grid, HexCoord a, HexCoord b);
    static bool _compare_surfaces_by_screen_depth(const HexSurface& a, const HexSurface& b);
    static bool _compare_surfaces_by_depth(const HexSurface& a, const HexSurface& b);

    // The corners of the raised top of the hex (the same points as its top surface's "top_vertices").
    static std::vector<Vector2> get_hex_top_vertices(const HexGrid& grid, HexCoord hex);
    // The upper edge of the faces seen from the south-west to the north (corners 2 to 5, raised), in the
    // coordinates of the board's parent; [] unless the hex stands at least 2 levels above the observer.
    static std::vector<Vector2> get_occlusion_edge(const HexGrid& grid, HexCoord hex, HexCoord observer_hex);

    // The fallback drawing, on the board itself (from inside its draw callback).
    void draw_fallback(HexGrid& grid, const std::vector<HexSurface>& surfaces) const;
    static void _draw_hex_with_gradient(CanvasItem& canvas, Vector2 center, float size,
                                        const Color& color_center, const Color& color_edge);
    static void _draw_hex_beveled_border_segmented(const HexGrid& grid, CanvasItem& canvas, Vector2 center,
                                                   float size, const Color& highlight_color,
                                                   const Color& shadow_color, HexCoord hex_coord,
                                                   int elevation);
    static void _draw_hex_beveled_border(CanvasItem& canvas, Vector2 center, float size,
                                         const Color& highlight_color, const Color& shadow_color);
    static void _draw_hex_filled(CanvasItem& canvas, Vector2 center, float size, const Color& color);
    static void _draw_hex_outline(CanvasItem& canvas, Vector2 center, float size, const Color& color);
};

} // namespace vordane
