// A small text box laid over a hex top (elevation, coordinates, terrain, movement cost): lines centred
// horizontally and vertically in a box whose centre is the node's position, with a dark outline so it
// reads on any terrain.
#pragma once

#include "engine/core/node_2d.hpp"

#include <string>

namespace vordane {

class HexLabel : public Node2D {
  public:
    explicit HexLabel(std::string name = "");

    void set_text(const std::string& text);
    const std::string& get_text() const { return _text; }
    int get_line_count() const;
    void set_font_color(const Color& color);
    const Color& get_font_color() const { return _color; }
    void set_font_size(int size);
    int get_font_size() const { return _font_size; }
    void set_outline(int size, const Color& color);
    int get_outline_size() const { return _outline_size; }
    const Color& get_outline_color() const { return _outline_color; }
    // Box size in pixels, centred on the position.
    void set_box_size(Vector2 size);
    Vector2 get_box_size() const { return _box; }

  protected:
    void _draw() override;

  private:
    std::string _text;
    Color _color = colors::WHITE;
    int _font_size = 16;
    int _outline_size = 0;
    Color _outline_color{0.0f, 0.0f, 0.0f, 1.0f};
    Vector2 _box{40.0f, 30.0f};
};

} // namespace vordane
