/*
 * Keeps a size and a list of cameras, and picks the camera that supplies the canvas transform.
 * Cameras are raw pointers paired with life tokens, so a destroyed one can be passed over and
 * pruned later. The sub-viewport adds a render target texture that follows its size.
 */
#include "engine/core/viewport.hpp"

#include "engine/core/camera_2d.hpp"
#include "engine/core/resource_cache.hpp"

#include <algorithm>

namespace vordane {

Viewport::Viewport(std::string name) : Node(std::move(name)) {}

Viewport::~Viewport() = default;

Viewport& Viewport::main() {
    static Viewport viewport("MainViewport");
    return viewport;
}

void Viewport::set_size(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
}

Camera2D* Viewport::get_camera_2d() const {
    // The token is tested before the pointer is dereferenced; a current camera that is disabled or
    // unregistered gives way to the first enabled one below.
    if (_current && !_current_token.expired() && _current->is_enabled()) {
        for (const auto& e : _cameras)
            if (e.camera == _current && camera_alive(e)) return _current;
    }
    for (const auto& e : _cameras)
        if (camera_alive(e) && e.camera->is_enabled()) return e.camera;
    return nullptr;
}

Transform2D Viewport::get_canvas_transform() const {
    if (Camera2D* cam = get_camera_2d()) return cam->get_canvas_transform();
    return _canvas_transform;
}

void Viewport::register_camera(Camera2D* camera) {
    // Dropping the old entry first avoids duplicates and moves a re-registered camera to the end
    // of the fallback order.
    std::erase_if(_cameras, [&](const CameraEntry& e) { return e.camera == camera || !camera_alive(e); });
    _cameras.push_back({camera, camera->life_token()});
}

void Viewport::unregister_camera(Camera2D* camera) {
    std::erase_if(_cameras, [&](const CameraEntry& e) { return e.camera == camera || !camera_alive(e); });
    if (_current == camera) {
        _current = nullptr;
        _current_token.reset();
    }
}

void Viewport::make_camera_current(Camera2D* camera) {
    _current = camera;
    _current_token = camera ? camera->life_token() : std::weak_ptr<const void>();
}

SubViewport::SubViewport(std::string name, int width, int height) : Viewport(std::move(name)) {
    _texture = ResourceCache::get().create_render_target_texture(get_name(), std::max(1, width),
                                                                 std::max(1, height));
    Viewport::set_size(width, height);
}

void SubViewport::set_size(int width, int height) {
    Viewport::set_size(width, height);
    // Uses the clamped size: a request for 0 by 50 gives a 1 by 50 texture.
    _texture->set_size(get_width(), get_height());
}

bool SubViewport::consume_update() {
    switch (_update_mode) {
    case UpdateMode::ALWAYS:
        return true;
    case UpdateMode::ONCE:
        // Asking spends the request, so a second call returns false.
        _update_mode = UpdateMode::DISABLED;
        return true;
    case UpdateMode::DISABLED:
        break;
    }
    return false;
}

} // namespace vordane
