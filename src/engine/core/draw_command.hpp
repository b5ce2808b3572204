// The drawing a canvas item records in its `_draw()`: lines, polylines, polygons (per-vertex colours,
// texture with normalised coordinates), circles and arcs, rectangles, texture rectangles and text.
// Coordinates are in the item's local frame; the renderer places them with the item's transform.
#pragma once

#include "engine/core/font.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/texture_2d.hpp"
#include "engine/core/transform_2d.hpp"

#include <string>
#include <variant>
#include <vector>

namespace vordane {

struct DrawLine {
    Vector2 from, to;
    Color color;
    float width = 1.0f; // <= 0: one pixel wide
    bool antialiased = false;
};

struct DrawPolyline {
    std::vector<Vector2> points;
    std::vector<Color> colors; // one colour, or one per point
    float width = 1.0f;
    bool antialiased = false;
};

struct DrawPolygon {
    std::vector<Vector2> points;
    std::vector<Color> colors; // one colour, or one per point
    std::vector<Vector2> uvs;  // normalised (0..1 spans the texture once), one per point; empty: none
    TextureHandle texture;     // null: plain colour
};

struct DrawCircle {
    Vector2 center;
    float radius = 0.0f;
    Color color;
    bool filled = true;
    float width = 1.0f; // outline width when not filled
    bool antialiased = false;
};

struct DrawArc {
    Vector2 center;
    float radius = 0.0f;
    float start_angle = 0.0f, end_angle = 0.0f; // radians, +x toward +y
    int point_count = 32;
    Color color;
    float width = 1.0f;
    bool antialiased = false;
};

struct DrawRect {
    Rect2 rect;
    Color color;
    bool filled = true;
    float width = 1.0f;
};

struct DrawTextureRect {
    TextureHandle texture;
    Rect2 rect;   // destination, local pixels
    Rect2 source; // texels; an empty size takes the whole texture
    Color modulate;
    bool tile = false; // repeat the texture at its own size instead of stretching
};

struct DrawString {
    FontHandle font;  // null: the default font
    Vector2 position; // left end of the baseline (of the aligned line box when width > 0)
    std::string text; // one line
    HorizontalAlignment alignment = HorizontalAlignment::LEFT;
    float width = -1.0f; // box width for CENTER and RIGHT; <= 0: aligned on the position
    int font_size = 16;
    Color color;
    int outline_size = 0; // pixels; 0: no outline
    Color outline_color{0, 0, 0, 1};
};

// Later commands of the same item are drawn through this transform (relative to the item).
struct DrawSetTransform {
    Transform2D transform;
};

using DrawCommand = std::variant<DrawLine, DrawPolyline, DrawPolygon, DrawCircle, DrawArc, DrawRect,
                                 DrawTextureRect, DrawString, DrawSetTransform>;

} // namespace vordane
