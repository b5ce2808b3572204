/*
 * Keeps a polygon's inputs and turns them into one draw_polygon call. The setters only store a
 * value and queue a redraw, so they can run in any order; list lengths are compared when drawing.
 */
#include "engine/core/polygon_2d.hpp"

namespace vordane {

void Polygon2D::set_polygon(std::vector<Vector2> points) {
    _points = std::move(points);
    queue_redraw();
}

void Polygon2D::set_color(const Color& color) {
    _color = color;
    queue_redraw();
}

void Polygon2D::set_vertex_colors(std::vector<Color> colors) {
    _vertex_colors = std::move(colors);
    queue_redraw();
}

void Polygon2D::set_uv(std::vector<Vector2> uv) {
    _uv = std::move(uv);
    queue_redraw();
}

void Polygon2D::set_texture(TextureHandle texture) {
    _texture = std::move(texture);
    queue_redraw();
}

void Polygon2D::set_offset(Vector2 offset) {
    _offset = offset;
    queue_redraw();
}

void Polygon2D::_draw() {
    if (_points.size() < 3) return;
    std::vector<Vector2> points = _points;
    for (auto& p : points)
        p += _offset;
    std::vector<Color> colors =
        _vertex_colors.size() == _points.size() ? _vertex_colors : std::vector<Color>{_color};
    std::vector<Vector2> uvs;
    if (_texture) {
        Vector2 size = _texture->get_size();
        const std::vector<Vector2>& texels = _uv.size() == _points.size() ? _uv : _points;
        uvs.reserve(texels.size());
        // On a texture 64 texels wide, 32 becomes 0.5 and 96 becomes 1.5.
        for (Vector2 t : texels)
            uvs.push_back({t.x / size.x, t.y / size.y});
    }
    draw_polygon(points, colors, uvs, _texture);
}

} // namespace vordane
