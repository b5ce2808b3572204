// A flat panel look: a filled rectangle with optional rounded corners, borders, a drop shadow and the
// content margins containers keep free inside it. Shared between controls through a handle.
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

    void set_border_width_all(float w);
    void set_corner_radius_all(float r);
    void set_content_margin_all(float m);
    // Room the content keeps free on each side: the content margin, or the border where none is set.
    float get_margin(int side) const;
    Vector2 get_minimum_size() const;

    // Records the box into the item's drawing.
    void draw(CanvasItem& item, const Rect2& rect) const;
    // The outline of a rounded rectangle, clockwise from the top-left corner.
    static std::vector<Vector2> rounded_rect(const Rect2& rect, const float radius[4], int corner_points = 6);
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
