// A flat panel look: a filled rectangle with optional rounded corners, borders, a drop shadow, a
// horizontal slant and the content margins containers keep free inside it. Shared between controls
// through a handle; copy() gives a box a caller may change without touching the others.
#pragma once

#include "engine/core/math_types.hpp"

#include <memory>
#include <vector>

namespace vordane {

class CanvasItem;

class StyleBoxFlat {
  public:
    Color bg_color{0.2f, 0.2f, 0.2f, 1.0f};
    bool draw_center = true;
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    float border_width[4] = {0, 0, 0, 0};   // left, top, right, bottom
    float corner_radius[4] = {0, 0, 0, 0};  // top-left, top-right, bottom-right, bottom-left
    float content_margin[4] = {0, 0, 0, 0}; // left, top, right, bottom
    Color shadow_color{0, 0, 0, 0.6f};
    float shadow_size = 0.0f;
    Vector2 shadow_offset;
    // Slant: each point moves by -skew.x * (its height above the box centre) sideways, so a positive x
    // leans the top to the right like italics (and skew.y likewise vertically). Not scaled.
    Vector2 skew;
    // The border fades from its colour at the outer edge into the background at the inner edge.
    bool border_blend = false;
    // A one-pixel feather around the outline, so slanted and rounded edges do not look stepped.
    bool anti_aliased = false;

    void set_border_width_all(float w);
    void set_corner_radius_all(float r);
    void set_content_margin_all(float m);
    // Room the content keeps free on each side: the content margin, or the border where none is set.
    float get_margin(int side) const;
    Vector2 get_minimum_size() const;
    std::shared_ptr<StyleBoxFlat> copy() const { return std::make_shared<StyleBoxFlat>(*this); }

    // Records the box into the item's drawing.
    void draw(CanvasItem& item, const Rect2& rect) const;
    // The outline of a rounded rectangle, clockwise from the top-left corner.
    static std::vector<Vector2> rounded_rect(const Rect2& rect, const float radius[4], int corner_points = 6);
    // The point moved by this box's slant about the centre of `rect`.
    Vector2 skewed(Vector2 point, const Rect2& rect) const;
};

using StyleBoxHandle = std::shared_ptr<StyleBoxFlat>;

inline StyleBoxHandle make_style_box(const Color& bg, float corner_radius = 0.0f, float border = 0.0f,
                                     const Color& border_color = Color{0.8f, 0.8f, 0.8f, 1.0f}) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = bg;
    box->set_corner_radius_all(corner_radius);
    box->set_border_width_all(border);
    box->border_color = border_color;
    return box;
}

} // namespace vordane
