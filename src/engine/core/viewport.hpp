// Viewports: the surfaces a canvas is drawn into. `Viewport::main()` is the window (its size follows the
// window; 1280 x 720 until one opens); a `SubViewport` node draws its own subtree into a render target
// whose texture other drawing can sample. Each viewport knows its current 2D camera, which supplies the
// transform of its default canvas (canvas layers keep their own).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/texture_2d.hpp"
#include "engine/core/transform_2d.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Camera2D;

class Viewport : public Node {
  public:
    explicit Viewport(std::string name = "");
    ~Viewport() override;

    static Viewport& main();

    virtual void set_size(int width, int height);
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    Vector2 get_size() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    Rect2 get_visible_rect() const { return {Vector2{}, get_size()}; }

    void set_clear_color(const Color& c) { _clear_color = c; }
    const Color& get_clear_color() const { return _clear_color; }
    void set_transparent_background(bool transparent) { _transparent = transparent; }
    bool has_transparent_background() const { return _transparent; }

    // The current camera: the one made current while it is enabled and inside, else the first enabled
    // camera that entered. nullptr when none.
    Camera2D* get_camera_2d() const;
    // Default canvas -> viewport pixels: the current camera's transform, else the one set here.
    Transform2D get_canvas_transform() const;
    void set_canvas_transform(const Transform2D& t) { _canvas_transform = t; }

    // Pointer position in viewport pixels (the media layer keeps the main viewport's up to date).
    Vector2 get_mouse_position() const { return _mouse_position; }
    void set_mouse_position(Vector2 p) { _mouse_position = p; }

    // Camera bookkeeping, called by Camera2D.
    void register_camera(Camera2D* camera);
    void unregister_camera(Camera2D* camera);
    void make_camera_current(Camera2D* camera);

  private:
    struct CameraEntry {
        Camera2D* camera;
        std::weak_ptr<const void> token;
    };
    bool camera_alive(const CameraEntry& entry) const { return !entry.token.expired(); }

    int _width = 1280;
    int _height = 720;
    Color _clear_color{0.12f, 0.13f, 0.15f, 1.0f};
    bool _transparent = false;
    Transform2D _canvas_transform;
    Vector2 _mouse_position;
    std::vector<CameraEntry> _cameras;
    Camera2D* _current = nullptr;
    std::weak_ptr<const void> _current_token;
};

// Draws its descendants into a render target of its own size. The texture handle stays the same for
// the node's life; resizing changes the size it reports.
class SubViewport : public Viewport {
  public:
    enum class UpdateMode { DISABLED, ONCE, ALWAYS };

    explicit SubViewport(std::string name = "", int width = 512, int height = 512);

    void set_size(int width, int height) override;
    const TextureHandle& get_texture() const { return _texture; }

    // ALWAYS (the default) redraws every frame; ONCE redraws at the next frame, then stops.
    void set_update_mode(UpdateMode mode) { _update_mode = mode; }
    UpdateMode get_update_mode() const { return _update_mode; }
    // The renderer asks once per frame; ONCE turns into DISABLED on the first yes.
    bool consume_update();

  private:
    TextureHandle _texture;
    UpdateMode _update_mode = UpdateMode::ALWAYS;
};

} // namespace vordane
