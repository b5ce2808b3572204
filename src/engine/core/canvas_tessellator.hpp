// Turns draw commands into triangles in viewport pixels, ready for any rasteriser: thick and antialiased
// lines with mitred joints, filled polygons of any simple shape (ear clipping), circles, arcs, rectangles
// and texture rectangles. Text is laid out by the renderer, which knows the glyphs.
#pragma once

#include "engine/core/draw_command.hpp"

#include <vector>

namespace vordane {

struct CanvasVertex {
    float x, y;       // viewport pixels
    float u, v;       // normalised texture coordinates
    float r, g, b, a; // vertex colour times the item's modulate (may exceed 1)
    float lx, ly;     // the point in the item's local frame, for custom shaders
    // Filled by the renderer, not the tessellator: the layer of the material's texture array the draw
    // samples, plus one (0: the draw's own texture), and the item's instance data.
    float layer = 0.0f;
    float ir = 0.0f, ig = 0.0f, ib = 0.0f, ia = 0.0f;
};

struct TessellatedDraw {
    TextureHandle texture;     // null: untextured (the renderer samples white)
    bool needs_repeat = false; // a tiled texture rectangle
};

class CanvasTessellator {
  public:
    // Appends the triangles (three vertices each) of a drawing command; DrawString and DrawSetTransform
    // add nothing. `transform` maps the item's local frame to viewport pixels.
    static TessellatedDraw tessellate(const DrawCommand& command, const Transform2D& transform,
                                      const Color& modulate, std::vector<CanvasVertex>& out);

    // Triangle indices (three per triangle) covering a simple polygon of either winding; degenerate
    // input gives as many triangles as can be found, never more than n - 2.
    static std::vector<int> triangulate(const std::vector<Vector2>& polygon);
};

} // namespace vordane
