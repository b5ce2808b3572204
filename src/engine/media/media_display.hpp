// The window of the client: SDL video, an OpenGL 3.3 core context (through EGL on the offscreen driver
// when there is no screen), the canvas renderer, the event pump feeding the scene tree's input, frame
// read-back for screenshots and presenting. Without GL the window still delivers input and the tree
// still records its drawing: the no-op renderer, reported once.
#pragma once

#include "engine/core/image.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/media/gl_canvas_renderer.hpp"
#include "engine/media/sdl_input_translator.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vordane {

struct MediaDisplayOptions {
    std::string title = "Vordane";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
};

class MediaDisplay {
  public:
    MediaDisplay();
    ~MediaDisplay();
    MediaDisplay(const MediaDisplay&) = delete;
    MediaDisplay& operator=(const MediaDisplay&) = delete;

    // A window is wanted unless the run is headless (--headless, --server, the dedicated-server build)
    // or there is neither a display server nor an explicitly chosen SDL video driver.
    static bool display_wanted();

    // False when no window could be made at all (logged). Tells the host a display exists.
    bool open(const MediaDisplayOptions& options);
    void close();
    bool is_open() const { return _window != nullptr; }
    bool has_renderer() const { return _renderer != nullptr; }
    GlCanvasRenderer* renderer() { return _renderer.get(); }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    std::string get_driver_name() const;
    // The GL renderer's name ("llvmpipe ..."), or "none".
    std::string get_renderer_name() const;
    // Presenting waits for the screen's refresh.
    bool is_vsync_active() const { return _vsync; }

    // Hands the pending SDL events to the tree (input) and the host (close -> quit request).
    void pump_events(SceneTree& tree);
    // One SDL event, as the pump handles it.
    void handle_event(const SDL_Event& event, SceneTree& tree);
    void render(SceneTree& tree);
    // The frame just rendered; call before present().
    std::optional<Image> capture_frame();
    std::optional<Image> capture_render_target(const TextureHandle& target);
    void present();

    static bool save_png(const Image& image, const std::string& path, std::string& error);

    // Makes this window's GL context the current one (several windows may be open, as in tests).
    void make_current();

  private:
    void update_size();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::unique_ptr<GlCanvasRenderer> _renderer;
    SdlInputTranslator _input;
    int _width = 0;
    int _height = 0;
    bool _vsync = false;
    bool _video_initialised = false;
    uint64_t _start_ticks = 0;
};

} // namespace vordane
