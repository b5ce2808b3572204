/*
 * Builds the outlines of a box as point lists and records them into a canvas item as polygons.
 * draw works from back to front: the shadow, the fill, the border ring, then the feather, each
 * covering what came before. rounded_rect supplies each outline with the same number of points,
 * which lets the border and the feather be stitched point by point between two outlines. The slant
 * is applied last to the finished points, so sizes and radii are worked out on the upright box.
 */
#include "engine/core/ui/style_box_flat.hpp"

#include "engine/core/canvas_item.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

void StyleBoxFlat::set_border_width_all(float w) {
    std::fill(std::begin(border_width), std::end(border_width), std::max(0.0f, w));
}

// Negative radii become 0 here, as negative widths do for the border. Content margins are stored
// as given, because get_margin already treats 0 and below as not set.
void StyleBoxFlat::set_corner_radius_all(float r) {
    std::fill(std::begin(corner_radius), std::end(corner_radius), std::max(0.0f, r));
}

void StyleBoxFlat::set_content_margin_all(float m) {
    std::fill(std::begin(content_margin), std::end(content_margin), m);
}

// A side with a border cannot have a zero margin: margin 0 over border 2 gives 2, while margin 10
// gives 10.
float StyleBoxFlat::get_margin(int side) const {
    side = std::clamp(side, 0, 3);
    return content_margin[side] > 0.0f ? content_margin[side] : border_width[side];
}

Vector2 StyleBoxFlat::get_minimum_size() const {
    return {get_margin(0) + get_margin(2), get_margin(1) + get_margin(3)};
}

// Returns 4 * (corner_points + 1) points, 28 by default. corner_points must be at least 1, as the
// arc angle is divided by it.
std::vector<Vector2> StyleBoxFlat::rounded_rect(const Rect2& rect, const float radius[4], int corner_points) {
    // Radii never exceed half the shorter side, so opposite corners cannot cross.
    float limit = std::max(0.0f, std::min(rect.size.x, rect.size.y) * 0.5f);
    Vector2 p = rect.position, e = rect.end();
    struct Corner {
        Vector2 centre_from_edge; // sign of the centre offset from the corner point
        Vector2 corner;
        float start;
    };
    const float half_pi = static_cast<float>(PI / 2);
    // Each arc begins at its start angle and turns a quarter. With y pointing down, the top-left
    // one runs from PI, its leftmost point, to 3/2 PI, its topmost, which gives the clockwise
    // order.
    Corner corners[4] = {{{1, 1}, p, static_cast<float>(PI)},
                         {{-1, 1}, {e.x, p.y}, -half_pi},
                         {{-1, -1}, e, 0.0f},
                         {{1, -1}, {p.x, e.y}, half_pi}};
    std::vector<Vector2> out;
    for (int i = 0; i < 4; ++i) {
        // Every corner yields the same number of points, so an inner and an outer outline pair up.
        float r = std::min(radius[i], limit);
        if (r <= 0.5f) {
            out.insert(out.end(), static_cast<size_t>(corner_points + 1), corners[i].corner);
            continue;
        }
        Vector2 c{corners[i].corner.x + corners[i].centre_from_edge.x * r,
                  corners[i].corner.y + corners[i].centre_from_edge.y * r};
        for (int k = 0; k <= corner_points; ++k) {
            float a = corners[i].start + half_pi * static_cast<float>(k) / static_cast<float>(corner_points);
            out.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
        }
    }
    return out;
}

Vector2 StyleBoxFlat::skewed(Vector2 point, const Rect2& rect) const {
    Vector2 c = rect.center();
    // Both offsets use the point as it came in. With skew.x = 0.2, a point 10 above the centre
    // moves 2 to the right.
    return {point.x - skew.x * (point.y - c.y), point.y - skew.y * (point.x - c.x)};
}

void StyleBoxFlat::draw(CanvasItem& item, const Rect2& rect) const {
    if (rect.size.x <= 0 || rect.size.y <= 0) return;
    const bool slanted = skew.x != 0.0f || skew.y != 0.0f;
    // Takes a copy and slants it about the centre of rect, also for the shadow, inner and grown
    // outlines. Using their own centres would shift them against each other when the borders are
    // uneven.
    auto slant = [&](std::vector<Vector2> points) {
        if (slanted)
            for (Vector2& p : points)
                p = skewed(p, rect);
        return points;
    };
    // A ring between two outlines with one colour per outline (equal colours: a plain ring).
    auto ring = [&](const std::vector<Vector2>& outer, const std::vector<Vector2>& in,
                    const Color& outer_color, const Color& inner_color) {
        for (size_t i = 0; i < outer.size() && i < in.size(); ++i) {
            size_t j = (i + 1) % outer.size();
            // Sharp corners repeat one point, and quads between such repeats have no area. With
            // four sharp corners on both outlines, 24 of the 28 pairs are skipped and four sides
            // remain.
            if (outer[i] == outer[j] && in[i] == in[j]) continue;
            if (outer_color == inner_color)
                item.draw_colored_polygon({outer[i], outer[j], in[j], in[i]}, outer_color);
            else
                item.draw_polygon({outer[i], outer[j], in[j], in[i]},
                                  {outer_color, outer_color, inner_color, inner_color});
        }
    };
    if (shadow_size > 0.0f && shadow_color.a > 0.0f) {
        Rect2 s{rect.position + shadow_offset - Vector2{shadow_size, shadow_size},
                rect.size + Vector2{shadow_size * 2, shadow_size * 2}};
        float r[4];
        for (int i = 0; i < 4; ++i)
            r[i] = corner_radius[i] + shadow_size;
        item.draw_colored_polygon(slant(rounded_rect(s, r)), shadow_color.with_alpha(shadow_color.a * 0.5f));
    }
    Rect2 inner{rect.position + Vector2{border_width[0], border_width[1]},
                rect.size - Vector2{border_width[0] + border_width[2], border_width[1] + border_width[3]}};
    // Borders wider than the box leave an empty inner rectangle instead of a negative size.
    inner.size = {std::max(0.0f, inner.size.x), std::max(0.0f, inner.size.y)};
    float widest = std::max({border_width[0], border_width[1], border_width[2], border_width[3]});
    float inner_radius[4];
    for (int i = 0; i < 4; ++i)
        inner_radius[i] = std::max(0.0f, corner_radius[i] - widest);
    bool any_border = widest > 0.0f && border_color.a > 0.0f;
    std::vector<Vector2> outer = slant(rounded_rect(rect, corner_radius));
    if (draw_center && bg_color.a > 0.0f) {
        // The fill stops at the inner outline whenever a border width is set, so the background
        // does not show through a translucent border. A fully transparent border still narrows the
        // fill.
        if (widest > 0.0f)
            item.draw_colored_polygon(slant(rounded_rect(inner, inner_radius)), bg_color);
        else
            item.draw_colored_polygon(outer, bg_color);
    }
    if (any_border) {
        // The border is a ring between the outer and the inner outline, so a see-through centre stays so.
        Color inner_color =
            border_blend ? (draw_center ? bg_color : border_color.with_alpha(0)) : border_color;
        ring(outer, slant(rounded_rect(inner, inner_radius)), border_color, inner_color);
    }
    if (anti_aliased) {
        Color edge = any_border ? border_color : (draw_center ? bg_color : colors::TRANSPARENT);
        if (edge.a > 0.0f) {
            Rect2 grown{rect.position - Vector2{1, 1}, rect.size + Vector2{2, 2}};
            float grown_radius[4];
            // A radius of 4 becomes 5 so the feather keeps its width around the arc; a sharp
            // corner stays sharp.
            for (int i = 0; i < 4; ++i)
                grown_radius[i] = corner_radius[i] > 0.0f ? corner_radius[i] + 1.0f : 0.0f;
            ring(slant(rounded_rect(grown, grown_radius)), outer, edge.with_alpha(0), edge);
        }
    }
}

} // namespace vordane
