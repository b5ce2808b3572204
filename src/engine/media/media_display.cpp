/*
 * Opens an SDL window with an OpenGL context and a canvas renderer, and falls back in steps when
 * GL cannot be had. Everything depends on how far open() got: pump_events() needs video
 * initialised, render() and the captures need the renderer, and present() needs the context. In a
 * frame, events pass through the input translator into the tree, then the tree is rendered,
 * optionally read back, and swapped to the screen. update_size() gives the main viewport and the
 * input translator the same size that the renderer is called with.
 */
#include "engine/media/media_display.hpp"

#include "engine/core/canvas_render_list.hpp"
#include "engine/core/host.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_log.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace vordane {

MediaDisplay::MediaDisplay() = default;

MediaDisplay::~MediaDisplay() {
    // Each handle is tested and cleared in close(), so an earlier explicit close leaves nothing to
    // do here.
    close();
}

bool MediaDisplay::display_wanted() {
    Host& host = Host::get();
    // The switches win over the environment: with --server the answer is false even when
    // SDL_VIDEODRIVER is set.
    if (host.has_arg("--headless") || host.has_arg("--server") || host.has_feature("dedicated_server"))
        return false;
    if (!host.is_headless()) return true;
    // Naming a driver such as "offscreen" asks for a window even on a headless host; a variable
    // that is set but empty counts as unset.
    auto driver = host.env("SDL_VIDEODRIVER");
    return driver && !driver->empty();
}

std::string MediaDisplay::get_driver_name() const {
    // SDL returns null when no driver is running, and a std::string must not be built from null,
    // so both cases end as an empty name.
    const char* name = _video_initialised ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

bool MediaDisplay::open(const MediaDisplayOptions& options) {
    // A second call keeps the existing window and ignores the new options.
    if (_window) return true;
    Host& host = Host::get();
    // Without a display server SDL would try Wayland first and complain; go straight to offscreen.
    if (host.env_or("SDL_VIDEODRIVER", "").empty() && host.env_or("DISPLAY", "").empty() &&
        host.env_or("WAYLAND_DISPLAY", "").empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL counts initialisations per subsystem, so each success needs one matching quit;
    // _video_initialised remembers that this object owes one.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        media_log_error("No window: video could not start", Dict{{"error", std::string(SDL_GetError())}});
        return false;
    }
    _video_initialised = true;
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | (options.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (options.hidden ? SDL_WINDOW_HIDDEN : 0);
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!_window) {
        // Copied now because the second attempt may overwrite SDL's error text, and the log line
        // further down should tell why GL failed.
        std::string gl_error = SDL_GetError();
        // Same window without the OpenGL flag. _context then stays null, which turns present() and
        // make_current() into no-ops.
        _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags & ~SDL_WINDOW_OPENGL);
        if (!_window) {
            media_log_error("No window could be created", Dict{{"error", std::string(SDL_GetError())}});
            // Undoes the initialisation, so a later open() starts afresh and close() has nothing
            // left to quit.
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            _video_initialised = false;
            return false;
        }
        media_log_error("OpenGL is not available: the window shows nothing", Dict{{"error", gl_error}});
    } else {
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            media_log_error("OpenGL is not available: the window shows nothing",
                            Dict{{"error", std::string(SDL_GetError())}});
        } else {
            SDL_GL_MakeCurrent(_window, _context);
            std::string driver = get_driver_name();
            // True only if vsync was asked for, SDL accepted the interval (it returns 0) and the
            // driver has a real screen to wait for. The driver test comes last, so the interval is
            // requested on the offscreen driver as well.
            _vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0 && driver != "offscreen";
            if (!options.vsync) SDL_GL_SetSwapInterval(0);
            auto renderer = std::make_unique<GlCanvasRenderer>();
            std::string error;
            if (renderer->init(error)) {
                _renderer = std::move(renderer);
            } else {
                media_log_error("OpenGL is not usable: the window shows nothing", Dict{{"error", error}});
                SDL_GL_DeleteContext(_context);
                _context = nullptr;
            }
        }
    }
    // Comes after the GL attempts, because the presence of a context decides which size is read.
    update_size();
    // Zero point of the time that render() passes to the renderer.
    _start_ticks = host.ticks_usec();
    host.set_display_available(true, get_driver_name());
    return true;
}

std::string MediaDisplay::get_renderer_name() const {
    if (!_renderer) return "none";
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "unknown";
}

void MediaDisplay::close() {
    if (_context) {
        // The renderer has to go while its own context exists and is current, so that any GL call
        // made on its destruction reaches this window's context. Then follow the context, the
        // window and finally the video subsystem, each before the thing it depends on.
        SDL_GL_MakeCurrent(_window, _context);
        _renderer.reset();
        SDL_GL_DeleteContext(_context);
        _context = nullptr;
    }
    _renderer.reset();
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_video_initialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        _video_initialised = false;
    }
}

void MediaDisplay::update_size() {
    if (!_window) return;
    int w = 0, h = 0;
    // With GL the size is that of the drawable in pixels, which is what gets rendered; without it
    // the window's own size has to do.
    if (_context)
        SDL_GL_GetDrawableSize(_window, &w, &h);
    else
        SDL_GetWindowSize(_window, &w, &h);
    // SDL may report 0, for instance for a minimised window; a floor of 1 keeps the viewport from
    // becoming empty.
    _width = std::max(1, w);
    _height = std::max(1, h);
    Viewport::main().set_size(_width, _height);
    _input.set_window_size(_width, _height);
}

void MediaDisplay::handle_event(const SDL_Event& event, SceneTree& tree) {
    if (event.type == SDL_QUIT) {
        // Only asks the host to quit. The window stays open until close() runs.
        Host::get().request_quit(0);
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        // SDL can send both events for one resize; the second merely reads the same size again.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED)
            update_size();
        return;
    }
    for (InputEvent& e : _input.translate(event)) {
        // The viewport learns the position before the event is pushed, so a handler that asks for
        // the mouse position during push_input() gets the one belonging to this event.
        if (e.type == InputEvent::Type::MOUSE_MOTION || e.type == InputEvent::Type::MOUSE_BUTTON)
            Viewport::main().set_mouse_position(e.position);
        tree.push_input(e);
    }
}

void MediaDisplay::pump_events(SceneTree& tree) {
    if (!_video_initialised) return;
    SDL_Event event;
    // Drains the whole queue, so several events can reach the tree before the next frame is drawn.
    while (SDL_PollEvent(&event))
        handle_event(event, tree);
}

void MediaDisplay::render(SceneTree& tree) {
    if (!_renderer) {
        // Still record every item's drawing, so the tree behaves the same with and without GL.
        CanvasRenderList::build(*tree.root(), Viewport::main());
        return;
    }
    make_current();
    // The division is done in double and only the result is narrowed: 2,500,000 microseconds after
    // open() become 2.5 seconds.
    _renderer->set_time(static_cast<float>((Host::get().ticks_usec() - _start_ticks) / 1e6));
    _renderer->render(tree, Viewport::main(), _width, _height);
}

void MediaDisplay::make_current() {
    if (_window && _context) SDL_GL_MakeCurrent(_window, _context);
}

std::optional<Image> MediaDisplay::capture_frame() {
    if (!_renderer) return std::nullopt;
    make_current();
    return _renderer->read_framebuffer(_width, _height);
}

std::optional<Image> MediaDisplay::capture_render_target(const TextureHandle& target) {
    if (!_renderer || !target) return std::nullopt;
    make_current();
    return _renderer->read_render_target(*target);
}

void MediaDisplay::present() {
    // With a swap interval of 1 this call may block until the screen refreshes.
    if (_window && _context) SDL_GL_SwapWindow(_window);
}

bool MediaDisplay::save_png(const Image& image, const std::string& path, std::string& error) {
    if (image.is_empty()) {
        error = "empty image";
        return false;
    }
    // The surface borrows the image's pixels instead of copying them, so the image must outlive
    // it; the cast only satisfies SDL's signature, as saving just reads. A row takes width * 4
    // bytes, 5120 for 1280 pixels. ABGR8888 names a packed 32-bit value, whose bytes lie in memory
    // as R, G, B, A on a little-endian machine.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    // The error text is fetched before the surface is freed, and stays untouched on success.
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace vordane
