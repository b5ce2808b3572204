// A polyline node: its points joined by a line of one width and colour, optionally closed.
#pragma once

#include "engine/core/node_2d.hpp"

#include <vector>

namespace vordane {

// The state is private and the getters give const access, so a change has to pass through a
// setter, which also requests the redraw.
class Line2D : public Node2D {
  public:
    explicit Line2D(std::string name = "") : Node2D(std::move(name)) {}

    void set_points(std::vector<Vector2> points);
    // Refers to the live list: a later add_point may reallocate it and invalidate iterators, so
    // copy it to keep a snapshot.
    const std::vector<Vector2>& get_points() const { return _points; }
    void add_point(Vector2 p);
    void clear_points();
    void set_width(float width);
    float get_width() const { return _width; }
    void set_default_color(const Color& color);
    const Color& get_default_color() const { return _color; }
    void set_closed(bool closed);
    bool is_closed() const { return _closed; }
    void set_antialiased(bool antialiased);
    bool is_antialiased() const { return _antialiased; }

  protected:
    void _draw() override;

  private:
    std::vector<Vector2> _points;
    float _width = 10.0f;
    Color _color = colors::WHITE;
    // Takes effect from three points on.
    bool _closed = false;
    bool _antialiased = false;
};

} // namespace vordane
