/*
 * Registers a camera with its viewport while it is in the tree and derives the world-to-pixel
 * mapping from position, offset and zoom. Each process step moves `_smoothed` toward the global
 * position; get_screen_center_position() picks the smoothed or the real point, and both the canvas
 * transform and the visible rectangle build on it.
 */
#include "engine/core/camera_2d.hpp"

#include "engine/core/viewport.hpp"

#include <cmath>

namespace vordane {

Camera2D::Camera2D(std::string name) : Node2D(std::move(name)) {
    tree_entered.connect([this]() { on_entered(); }, this);
    tree_exiting.connect([this]() { on_exiting(); }, this);
}

// A camera destroyed without leaving the tree drops out of its viewport through its life token; its
// viewport may already be gone at this point (a sub-viewport destroys its children last).
Camera2D::~Camera2D() = default;

void Camera2D::on_entered() {
    _registered_with = get_viewport();
    _registered_with->register_camera(this);
    _smoothed_valid = false;
}

void Camera2D::on_exiting() {
    if (_registered_with) _registered_with->unregister_camera(this);
    _registered_with = nullptr;
}

void Camera2D::make_current() {
    _enabled = true;
    get_viewport()->make_camera_current(this);
}

bool Camera2D::is_current() const {
    // get_viewport() falls back to the main viewport for a detached node, hence the tree test
    // first.
    return is_inside_tree() && get_viewport()->get_camera_2d() == this;
}

void Camera2D::set_position_smoothing_enabled(bool enabled) {
    // Only switching from off to on restarts at the camera's position; enabling again leaves a
    // running glide alone.
    if (enabled && !_smoothing) _smoothed_valid = false;
    _smoothing = enabled;
}

void Camera2D::reset_smoothing() {
    _smoothed = get_global_position();
    _smoothed_valid = true;
}

void Camera2D::advance_smoothing(double delta) {
    Vector2 target = get_global_position();
    if (!_smoothing || !_smoothed_valid) {
        _smoothed = target;
        _smoothed_valid = true;
        return;
    }
    // The share of the gap that remains: at speed 5 and 0.1 s it is exp(-0.5), about 0.61, so 100
    // units shrink to 61. A negative delta counts as 0, since it would widen the gap.
    double keep = std::exp(-static_cast<double>(_smoothing_speed) * std::max(0.0, delta));
    _smoothed = target + (_smoothed - target) * static_cast<float>(keep);
}

void Camera2D::_process(double delta) {
    advance_smoothing(delta);
}

Vector2 Camera2D::get_screen_center_position() const {
    Vector2 centre = (_smoothing && _smoothed_valid) ? _smoothed : get_global_position();
    return centre + _offset;
}

Vector2 Camera2D::get_viewport_size() const {
    return get_viewport()->get_size();
}

Transform2D Camera2D::get_canvas_transform() const {
    Vector2 half = get_viewport_size() * 0.5f;
    Vector2 centre = get_screen_center_position();
    // With an 800x600 viewport, zoom 2 and centre (100, 50) the origin is (200, 200), so the
    // centre maps to (400, 300), the middle.
    return {{_zoom.x, 0.0f}, {0.0f, _zoom.y}, {half.x - centre.x * _zoom.x, half.y - centre.y * _zoom.y}};
}

Rect2 Camera2D::get_visible_world_rect() const {
    Vector2 size = get_viewport_size();
    Vector2 world_size{size.x / (_zoom.x != 0.0f ? _zoom.x : 1.0f),
                       size.y / (_zoom.y != 0.0f ? _zoom.y : 1.0f)};
    return {get_screen_center_position() - world_size * 0.5f, world_size};
}

} // namespace vordane
