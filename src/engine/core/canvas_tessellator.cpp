/*
 * Converts one draw command at a time into triangles appended to the caller's vertex list.
 * tessellate() picks the shape by command type: lines, arcs and outlines become point lists for
 * emit_polyline, while filled shapes and texture rectangles are emitted directly. Shapes are
 * worked out in the item's local units, and the Emitter maps the points to viewport pixels and
 * multiplies in the modulate. Sizes meant in screen pixels, such as the antialiasing fringe, are
 * first turned into local units with pixel_in_local. The returned TessellatedDraw tells the
 * renderer which texture to bind and whether it must repeat.
 */
#include "engine/core/canvas_tessellator.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {

// Width of the fading fringe on screen; it is multiplied by pixel_in_local before use, so it stays
// the same at any zoom.
constexpr float FEATHER_PIXELS = 1.0f;

// Holds references to the transform, colour and output list, so it must not outlive the call that
// made it.
struct Emitter {
    const Transform2D& xform;
    const Color& modulate;
    std::vector<CanvasVertex>& out;

    void vertex(Vector2 local, const Color& c, Vector2 uv = {}) {
        Vector2 p = xform.xform(local);
        out.push_back({p.x, p.y, uv.x, uv.y, c.r * modulate.r, c.g * modulate.g, c.b * modulate.b,
                       c.a * modulate.a, local.x, local.y});
    }
    void triangle(Vector2 a, const Color& ca, Vector2 b, const Color& cb, Vector2 c, const Color& cc) {
        vertex(a, ca);
        vertex(b, cb);
        vertex(c, cc);
    }
    // Corners must be given in order around the outline, because the split runs along the diagonal
    // from a to c.
    void quad(Vector2 a, const Color& ca, Vector2 b, const Color& cb, Vector2 c, const Color& cc, Vector2 d,
              const Color& cd) {
        triangle(a, ca, b, cb, c, cc);
        triangle(a, ca, c, cc, d, cd);
    }
};

// Local units per screen pixel, from the transform's area scale.
float pixel_in_local(const Transform2D& t) {
    // With uneven scaling this is the geometric mean: a scale of 4 by 1 has area 4 and root 2, so
    // a pixel counts as 0.5 local units. The absolute value admits mirrored transforms, and a
    // collapsed one falls back to 1 instead of dividing by zero.
    float s = std::sqrt(std::fabs(t.determinant()));
    return s > 1e-6f ? 1.0f / s : 1.0f;
}

Vector2 perp(Vector2 v) {
    return {-v.y, v.x};
}

// No colours means white, one colour serves all points, and a list that is too short repeats its
// last colour.
const Color& color_at(const std::vector<Color>& colors, size_t i) {
    static const Color white = colors::WHITE;
    if (colors.empty()) return white;
    return colors.size() == 1 ? colors[0] : colors[std::min(i, colors.size() - 1)];
}

// A polyline as a strip with mitred joints; a path whose ends meet is closed all round.
void emit_polyline(Emitter& e, std::vector<Vector2> points, std::vector<Color> colors, float width,
                   bool antialiased) {
    float px = pixel_in_local(e.xform);
    // A width of zero or less asks for a line one screen pixel thick at whatever scale.
    if (width <= 0.0f) width = px;
    // Drop repeated points, which have no direction.
    std::vector<Vector2> pts;
    std::vector<Color> cols;
    for (size_t i = 0; i < points.size(); ++i) {
        // The comparison is with the last point kept, and colours are looked up by the original
        // index, so they stay matched to their points when some are dropped.
        if (!pts.empty() && (points[i] - pts.back()).length_squared() < 1e-12f) continue;
        pts.push_back(points[i]);
        cols.push_back(color_at(colors, i));
    }
    size_t n = pts.size();
    if (n < 2) return;
    // The duplicate end point is removed, since the modulo below already leads from the last point
    // back to the first. Two points alone never count as closed.
    bool closed = n > 2 && (pts.front() - pts.back()).length_squared() < 1e-8f;
    if (closed) {
        pts.pop_back();
        cols.pop_back();
        n = pts.size();
    }
    float half = width * 0.5f;
    float feather = antialiased ? FEATHER_PIXELS * px : 0.0f;
    std::vector<Vector2> miter(n);
    for (size_t i = 0; i < n; ++i) {
        // The end of an open path has one neighbour and borrows its direction, which cuts the line
        // off square.
        bool has_prev = closed || i > 0;
        bool has_next = closed || i + 1 < n;
        Vector2 d_prev = has_prev ? (pts[i] - pts[(i + n - 1) % n]).normalized() : Vector2{};
        Vector2 d_next = has_next ? (pts[(i + 1) % n] - pts[i]).normalized() : Vector2{};
        if (!has_prev) d_prev = d_next;
        if (!has_next) d_next = d_prev;
        Vector2 normal = perp(d_prev + d_next).normalized();
        // When the path turns straight back the two directions cancel and leave no bisector, so
        // the next segment's perpendicular stands in.
        if (normal.length_squared() < 1e-12f) normal = perp(d_next);
        float cos_half = normal.dot(perp(d_next));
        float scale = std::fabs(cos_half) > 0.25f ? 1.0f / cos_half : (cos_half < 0 ? -4.0f : 4.0f);
        miter[i] = normal * scale;
    }
    size_t segments = closed ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
        size_t a = s, b = (s + 1) % n;
        // Neighbouring segments use the same two edge points at their joint, so no gap opens
        // between them.
        Vector2 la = pts[a] + miter[a] * half, ra = pts[a] - miter[a] * half;
        Vector2 lb = pts[b] + miter[b] * half, rb = pts[b] - miter[b] * half;
        e.quad(la, cols[a], lb, cols[b], rb, cols[b], ra, cols[a]);
        if (feather > 0.0f) {
            // The fringe lies outside the full width and fades to zero alpha along both sides; the
            // ends of an open path get none.
            Color ta = cols[a].with_alpha(0.0f), tb = cols[b].with_alpha(0.0f);
            Vector2 loa = pts[a] + miter[a] * (half + feather), lob = pts[b] + miter[b] * (half + feather);
            Vector2 roa = pts[a] - miter[a] * (half + feather), rob = pts[b] - miter[b] * (half + feather);
            e.quad(loa, ta, lob, tb, lb, cols[b], la, cols[a]);
            e.quad(ra, cols[a], rb, cols[b], rob, tb, roa, ta);
        }
    }
}

int segments_for(float radius, const Transform2D& xform) {
    float screen_radius = radius / pixel_in_local(xform);
    // Aims at one segment per 4 pixels of circumference: a screen radius of 20 gives 125.7 / 4,
    // rounded up to 32. The clamp keeps tiny circles round and limits the vertices of huge ones.
    int n = static_cast<int>(std::ceil(2.0f * static_cast<float>(PI) * screen_radius / 4.0f));
    return std::clamp(n, 12, 128);
}

void emit_polygon(Emitter& e, const DrawPolygon& poly) {
    if (poly.points.size() < 3) return;
    // tessellate() repeats this condition when it reports the texture; the two must agree, or a
    // polygon would be drawn textured with all its coordinates at zero.
    bool textured = poly.texture && poly.uvs.size() == poly.points.size();
    for (int idx : CanvasTessellator::triangulate(poly.points)) {
        auto i = static_cast<size_t>(idx);
        e.vertex(poly.points[i], color_at(poly.colors, i), textured ? poly.uvs[i] : Vector2{});
    }
}

// Divides by the texture size, so the texture must not be null; tessellate() returns before
// calling it in that case.
void emit_texture_rect(Emitter& e, const DrawTextureRect& cmd) {
    Vector2 tex = cmd.texture->get_size();
    Vector2 uv0, uv1;
    if (cmd.tile) {
        uv0 = {0, 0};
        // Coordinates beyond 1 make the texture repeat: a rectangle 256 wide with a texture 64
        // wide runs from 0 to 4, which is why the result asks for needs_repeat.
        uv1 = {cmd.rect.size.x / tex.x, cmd.rect.size.y / tex.y};
    } else if (cmd.source.size.x != 0.0f && cmd.source.size.y != 0.0f) {
        // A source region is in texels: x 16 and width 16 in a texture 64 wide give 0.25 to 0.5. A
        // region with a zero side means the whole texture.
        uv0 = {cmd.source.position.x / tex.x, cmd.source.position.y / tex.y};
        uv1 = {(cmd.source.position.x + cmd.source.size.x) / tex.x,
               (cmd.source.position.y + cmd.source.size.y) / tex.y};
    } else {
        uv0 = {0, 0};
        uv1 = {1, 1};
    }
    Vector2 p0 = cmd.rect.position, p1 = cmd.rect.end();
    const Color& c = cmd.modulate;
    e.vertex(p0, c, uv0);
    e.vertex({p1.x, p0.y}, c, {uv1.x, uv0.y});
    e.vertex(p1, c, uv1);
    e.vertex(p0, c, uv0);
    e.vertex(p1, c, uv1);
    e.vertex({p0.x, p1.y}, c, {uv0.x, uv1.y});
}

void emit_filled_circle(Emitter& e, const DrawCircle& c) {
    int n = segments_for(c.radius, e.xform);
    float feather = c.antialiased ? FEATHER_PIXELS * pixel_in_local(e.xform) : 0.0f;
    // Keeps the circle's red, green and blue and drops just the alpha, so the rim fades out
    // without shifting towards another colour.
    Color edge = c.color.with_alpha(0.0f);
    for (int i = 0; i < n; ++i) {
        float a0 = static_cast<float>(TAU) * i / n, a1 = static_cast<float>(TAU) * (i + 1) / n;
        Vector2 d0 = Vector2::from_angle(a0), d1 = Vector2::from_angle(a1);
        e.triangle(c.center, c.color, c.center + d0 * c.radius, c.color, c.center + d1 * c.radius, c.color);
        if (feather > 0.0f)
            e.quad(c.center + d0 * c.radius, c.color, c.center + d0 * (c.radius + feather), edge,
                   c.center + d1 * (c.radius + feather), edge, c.center + d1 * c.radius, c.color);
    }
}

} // namespace

TessellatedDraw CanvasTessellator::tessellate(const DrawCommand& command, const Transform2D& transform,
                                              const Color& modulate, std::vector<CanvasVertex>& out) {
    Emitter e{transform, modulate, out};
    TessellatedDraw result;
    if (auto* line = std::get_if<DrawLine>(&command)) {
        emit_polyline(e, {line->from, line->to}, {line->color}, line->width, line->antialiased);
    } else if (auto* pl = std::get_if<DrawPolyline>(&command)) {
        emit_polyline(e, pl->points, pl->colors, pl->width, pl->antialiased);
    } else if (auto* poly = std::get_if<DrawPolygon>(&command)) {
        emit_polygon(e, *poly);
        if (poly->texture && poly->uvs.size() == poly->points.size()) result.texture = poly->texture;
    } else if (auto* circle = std::get_if<DrawCircle>(&command)) {
        if (circle->radius <= 0.0f) return result;
        if (circle->filled) {
            emit_filled_circle(e, *circle);
        } else {
            int n = segments_for(circle->radius, transform);
            std::vector<Vector2> pts;
            // Runs to n inclusive, so the last point returns to the first and emit_polyline can
            // join the ring without a seam.
            for (int i = 0; i <= n; ++i)
                pts.push_back(circle->center +
                              Vector2::from_angle(static_cast<float>(TAU) * i / n) * circle->radius);
            emit_polyline(e, pts, {circle->color}, circle->width, circle->antialiased);
        }
    } else if (auto* arc = std::get_if<DrawArc>(&command)) {
        // At least two points, since the division by n - 1 needs them. With 5 points t takes 0,
        // 0.25, 0.5, 0.75 and 1, so both end angles are hit.
        int n = std::max(2, arc->point_count);
        std::vector<Vector2> pts;
        for (int i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / (n - 1);
            float a = arc->start_angle + (arc->end_angle - arc->start_angle) * t;
            pts.push_back(arc->center + Vector2::from_angle(a) * arc->radius);
        }
        emit_polyline(e, pts, {arc->color}, arc->width, arc->antialiased);
    } else if (auto* rect = std::get_if<DrawRect>(&command)) {
        Vector2 p0 = rect->rect.position, p1 = rect->rect.end();
        if (rect->filled) {
            e.quad(p0, rect->color, {p1.x, p0.y}, rect->color, p1, rect->color, {p0.x, p1.y}, rect->color);
        } else {
            // p0 is repeated to close the outline and mitre its fourth corner. The line is centred
            // on the rectangle's edge, so half its width falls outside.
            emit_polyline(e, {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}, p0}, {rect->color}, rect->width, false);
        }
    } else if (auto* tr = std::get_if<DrawTextureRect>(&command)) {
        if (!tr->texture) return result;
        emit_texture_rect(e, *tr);
        result.texture = tr->texture;
        result.needs_repeat = tr->tile;
    }
    return result;
}

// Cuts off one ear at a time: a corner that bends outwards and whose triangle holds no other
// remaining vertex. Each cut gives one triangle and removes the corner's vertex, and the fan at
// the end covers the rest, so a pentagon gives two ears and one last triangle. The indices refer
// to the input polygon.
std::vector<int> CanvasTessellator::triangulate(const std::vector<Vector2>& polygon) {
    std::vector<int> out;
    int n = static_cast<int>(polygon.size());
    if (n < 3) return out;
    double area = 0.0;
    for (int i = 0; i < n; ++i)
        area += static_cast<double>(polygon[i].cross(polygon[(i + 1) % n]));
    // The sign of the area gives the winding; multiplying the cross products by it lets the same
    // tests serve both directions.
    float orient = area >= 0.0 ? 1.0f : -1.0f;
    std::vector<int> remaining(n);
    for (int i = 0; i < n; ++i)
        remaining[i] = i;

    // Points on an edge count as inside, so an ear that another vertex merely touches is refused.
    auto inside = [](Vector2 p, Vector2 a, Vector2 b, Vector2 c, float o) {
        return (b - a).cross(p - a) * o >= 0.0f && (c - b).cross(p - b) * o >= 0.0f &&
               (a - c).cross(p - c) * o >= 0.0f;
    };
    int guard = 0;
    while (remaining.size() > 3 && guard < 4 * n * n) {
        ++guard;
        bool clipped = false;
        int m = static_cast<int>(remaining.size());
        for (int k = 0; k < m; ++k) {
            int ia = remaining[(k + m - 1) % m], ib = remaining[k], ic = remaining[(k + 1) % m];
            Vector2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
            if ((b - a).cross(c - b) * orient <= 0.0f) continue; // reflex or flat corner
            bool empty = true;
            for (int j : remaining) {
                if (j == ia || j == ib || j == ic) continue;
                if (inside(polygon[j], a, b, c, orient)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            // The search starts again from the first corner, because removing a vertex changes the
            // corners on either side of it.
            remaining.erase(remaining.begin() + k);
            clipped = true;
            break;
        }
        if (!clipped) break; // self-intersecting or degenerate: fan what is left
    }
    // Normally three vertices are left and this adds one triangle. If cutting stopped early with r
    // left, it adds r - 2, which keeps the total at n - 2.
    for (size_t k = 1; k + 1 < remaining.size(); ++k)
        out.insert(out.end(), {remaining[0], remaining[k], remaining[k + 1]});
    return out;
}

} // namespace vordane
