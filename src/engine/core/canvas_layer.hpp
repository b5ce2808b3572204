// A canvas of its own above or below the default one: the items under it are drawn by layer number
// (the default canvas is layer 0 and comes first among equal numbers) and placed by the layer's own
// offset, rotation and scale, not by the camera. The HUD lives on such layers (100, 200).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/transform_2d.hpp"

namespace vordane {

class CanvasLayer : public Node {
  public:
    explicit CanvasLayer(std::string name = "", int layer = 1) : Node(std::move(name)), _layer(layer) {}

    void set_layer(int layer) { _layer = layer; }
    int get_layer() const { return _layer; }
    void set_visible(bool visible) { _visible = visible; }
    bool is_visible() const { return _visible; }
    void show() { _visible = true; }
    void hide() { _visible = false; }

    void set_offset(Vector2 offset) { _offset = offset; }
    Vector2 get_offset() const { return _offset; }
    void set_rotation(float radians) { _rotation = radians; }
    float get_rotation() const { return _rotation; }
    void set_scale(Vector2 scale) { _scale = scale; }
    Vector2 get_scale() const { return _scale; }
    Transform2D get_transform() const { return Transform2D::from_trs(_offset, _rotation, _scale); }

  private:
    int _layer;
    bool _visible = true;
    Vector2 _offset;
    float _rotation = 0.0f;
    Vector2 _scale{1.0f, 1.0f};
};

} // namespace vordane
