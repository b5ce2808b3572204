// A canvas item with a position, a rotation and a scale, which its children inherit.
#pragma once

#include "engine/core/canvas_item.hpp"

namespace vordane {

class Node2D : public CanvasItem {
  public:
    explicit Node2D(std::string name = "") : CanvasItem(std::move(name)) {}

    void set_position(Vector2 p) { _position = p; }
    Vector2 get_position() const { return _position; }
    void set_rotation(float radians) { _rotation = radians; }
    float get_rotation() const { return _rotation; }
    void set_rotation_degrees(float degrees) { _rotation = static_cast<float>(deg_to_rad(degrees)); }
    float get_rotation_degrees() const { return static_cast<float>(rad_to_deg(_rotation)); }
    void set_scale(Vector2 s) { _scale = s; }
    Vector2 get_scale() const { return _scale; }

    void translate(Vector2 offset) { _position += offset; }
    void rotate(float radians) { _rotation += radians; }

    // In the canvas frame (through every canvas-item ancestor).
    Vector2 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(Vector2 p);
    float get_global_rotation() const { return get_global_transform().get_rotation(); }
    Vector2 to_local(Vector2 global_point) const {
        return get_global_transform().affine_inverse().xform(global_point);
    }
    Vector2 to_global(Vector2 local_point) const { return get_global_transform().xform(local_point); }
    // Turns the node so its +x axis points at a point of the canvas frame.
    void look_at(Vector2 global_point);

    Transform2D get_transform() const override { return Transform2D::from_trs(_position, _rotation, _scale); }

  private:
    Vector2 _position;
    float _rotation = 0.0f;
    Vector2 _scale{1.0f, 1.0f};
};

} // namespace vordane
