/*
 * Each setter stores its value and calls queue_redraw; _draw later reads the stored state and
 * issues one draw_polyline call.
 */
#include "engine/core/line_2d.hpp"

namespace vordane {

void Line2D::set_points(std::vector<Vector2> points) {
    _points = std::move(points);
    queue_redraw();
}

void Line2D::add_point(Vector2 p) {
    _points.push_back(p);
    queue_redraw();
}

void Line2D::clear_points() {
    _points.clear();
    queue_redraw();
}

void Line2D::set_width(float width) {
    _width = width;
    queue_redraw();
}

void Line2D::set_default_color(const Color& color) {
    _color = color;
    queue_redraw();
}

void Line2D::set_closed(bool closed) {
    _closed = closed;
    queue_redraw();
}

void Line2D::set_antialiased(bool antialiased) {
    _antialiased = antialiased;
    queue_redraw();
}

void Line2D::_draw() {
    if (_points.size() < 2) return;
    std::vector<Vector2> points = _points;
    // The closing point goes on a copy, so _points stays as set: A, B, C is drawn as A, B, C, A.
    // Two points stay open.
    if (_closed && points.size() > 2) points.push_back(points.front());
    draw_polyline(points, _color, _width, _antialiased);
}

} // namespace vordane
