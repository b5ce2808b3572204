// A filled polygon node: one colour or one colour per vertex, optionally textured with texture
// coordinates in texels (repeating past the texture's edge when the item's texture repeat is on).
#pragma once

#include "engine/core/node_2d.hpp"

#include <vector>

namespace vordane {

class Polygon2D : public Node2D {
  public:
    explicit Polygon2D(std::string name = "") : Node2D(std::move(name)) {}

    void set_polygon(std::vector<Vector2> points);
    const std::vector<Vector2>& get_polygon() const { return _points; }
    void set_color(const Color& color);
    const Color& get_color() const { return _color; }
    // Used when there is one per point; otherwise the colour applies.
    void set_vertex_colors(std::vector<Color> colors);
    const std::vector<Color>& get_vertex_colors() const { return _vertex_colors; }
    // Texels, one per point; without them a texture is mapped by the points themselves.
    void set_uv(std::vector<Vector2> uv);
    const std::vector<Vector2>& get_uv() const { return _uv; }
    void set_texture(TextureHandle texture);
    const TextureHandle& get_texture() const { return _texture; }
    // Added to every point.
    void set_offset(Vector2 offset);
    Vector2 get_offset() const { return _offset; }

  protected:
    void _draw() override;

  private:
    std::vector<Vector2> _points;
    Color _color = colors::WHITE;
    std::vector<Color> _vertex_colors;
    std::vector<Vector2> _uv;
    TextureHandle _texture;
    Vector2 _offset;
};

} // namespace vordane
