// One drawable polygon of the board: a hex top, a cliff face or a unit's shadow. The board rebuilds the
// whole list on every redraw and hands it to its terrain renderer (or draws it itself when it has none).
// Keys that only some kinds carry are optionals, so readers can tell "absent" from a zero value; points
// are in the board's own pixel frame.
#pragma once

#include "engine/core/math_types.hpp"
#include "rules/hex_coord.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vordane {

// The four shades of a hex top: its centre and edge fill, and its bevel's lit and shaded sides.
struct TerrainColors {
    Color light;
    Color dark;
    Color highlight;
    Color shadow;
    bool operator==(const TerrainColors&) const = default;
};

struct HexSurface {
    enum class Type { TOP, SIDE, SHADOW, OTHER };

    Type type = Type::OTHER;
    // The board's own ordering value (mean y of the polygon; the raised centre's y for a shadow). The
    // renderer computes its own depth; only the fallback drawing reads this one.
    double depth = 0.0;

    // Tops.
    std::optional<Vector2> center;
    std::optional<TerrainColors> colors;
    std::optional<int> terrain;        // a TerrainType::Type
    std::vector<Vector2> top_vertices; // tops: the six raised corners; shadows: a twelve-point circle
    std::string albedo_texture;        // "" when the terrain has none
    std::string normal_map;

    // Faces (and shadows, for "color").
    std::vector<Vector2> points; // lower end of corner i, lower end of corner i + 1, corner i + 1, corner i
    std::optional<Color> color;
    std::optional<Color> outline_color;
    std::optional<int> neighbor_elev;  // the level the face drops to
    std::optional<int> face_direction; // board neighbour index of the hex across the edge (3, 4 or 5)

    // Every kind.
    std::optional<int> elevation;
    std::optional<HexCoord> hex;

    // The polygon the renderer draws: the top vertices when there are any, else the points.
    const std::vector<Vector2>& polygon() const { return top_vertices.empty() ? points : top_vertices; }
    bool has_polygon() const { return !top_vertices.empty() || !points.empty(); }
};

} // namespace vordane
