// The 2D camera of a viewport: its global position is the world point shown at the centre of the
// viewport, `zoom` magnifies (2 shows things twice as large, 0.8 shows more of the world). With position
// smoothing the view glides toward the camera's position, closing the gap exponentially at `speed` per
// second. The camera's canvas transform maps the default canvas (world) to viewport pixels.
#pragma once

#include "engine/core/node_2d.hpp"

namespace vordane {

class Viewport;

class Camera2D : public Node2D {
  public:
    explicit Camera2D(std::string name = "Camera2D");
    ~Camera2D() override;

    // An enabled camera can be current; the first enabled one to enter a viewport becomes current.
    void set_enabled(bool enabled) { _enabled = enabled; }
    bool is_enabled() const { return _enabled; }
    void make_current();
    bool is_current() const;

    void set_zoom(Vector2 zoom) { _zoom = zoom; }
    Vector2 get_zoom() const { return _zoom; }
    void set_offset(Vector2 offset) { _offset = offset; }
    Vector2 get_offset() const { return _offset; }

    void set_position_smoothing_enabled(bool enabled);
    bool is_position_smoothing_enabled() const { return _smoothing; }
    void set_position_smoothing_speed(float speed) { _smoothing_speed = speed; }
    float get_position_smoothing_speed() const { return _smoothing_speed; }
    // Jumps the view to the camera's position.
    void reset_smoothing();
    // One smoothing step (run every frame by the camera itself).
    void advance_smoothing(double delta);

    // The world point at the centre of the view (after smoothing, plus the offset).
    Vector2 get_screen_center_position() const;
    Transform2D get_canvas_transform() const;
    Vector2 world_to_screen(Vector2 world) const { return get_canvas_transform().xform(world); }
    Vector2 screen_to_world(Vector2 screen) const {
        return get_canvas_transform().affine_inverse().xform(screen);
    }
    // The part of the world the viewport shows.
    Rect2 get_visible_world_rect() const;
    Vector2 get_viewport_size() const;

  protected:
    void _process(double delta) override;

  private:
    void on_entered();
    void on_exiting();

    bool _enabled = true;
    Vector2 _zoom{1.0f, 1.0f};
    Vector2 _offset;
    bool _smoothing = false;
    float _smoothing_speed = 5.0f;
    Vector2 _smoothed;
    bool _smoothed_valid = false;
    Viewport* _registered_with = nullptr;
};

} // namespace vordane
