/*
 * Solves for the local position or rotation that gives a wanted one in the canvas frame.
 */
#include "engine/core/node_2d.hpp"

namespace vordane {

void Node2D::set_global_position(Vector2 p) {
    auto* parent = dynamic_cast<CanvasItem*>(get_parent());
    _position = parent ? parent->get_global_transform().affine_inverse().xform(p) : p;
}

void Node2D::look_at(Vector2 global_point) {
    Vector2 from = get_global_position();
    // The ancestors' share: 90° global less 30° own leaves 60°.
    float parent_rotation = get_global_rotation() - _rotation;
    _rotation = (global_point - from).angle() - parent_rotation;
}

} // namespace vordane
