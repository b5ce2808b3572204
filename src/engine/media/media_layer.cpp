/*
 * Connects the window to the program's main loop. create_if_wanted() reads the options and starts
 * the layer; after that the hooks feed input in before a frame, and render, capture and present
 * after it. _frames counts the rendered frames and times both the screenshot and the vsync
 * measurement. A screenshot run ends itself through a quit request, with 0 when the PNG was saved
 * and 1 when it could not be.
 */
#include "engine/media/media_layer.hpp"

#include "engine/core/audio_server.hpp"
#include "engine/core/engine_log.hpp"
#include "engine/media/audio_backend_sdl.hpp"

#include "engine/core/host.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/media/media_log.hpp"
#include "engine/media/sdl_resource_backend.hpp"

#include <cstdlib>

namespace vordane {

MediaLayerOptions MediaLayerOptions::from_host() {
    Host& host = Host::get();
    MediaLayerOptions o;
    o.screenshot_path = host.arg_value("--screenshot");
    // An empty path counts as not given, so code that finds screenshot_path set can rely on a
    // non-empty one.
    if (o.screenshot_path && o.screenshot_path->empty()) o.screenshot_path.reset();
    if (auto frames = host.arg_value("--screenshot-frames")) {
        int n = std::atoi(frames->c_str());
        // Text that is not a number makes atoi return 0, so "abc" and "0" both leave the default
        // in place.
        if (n > 0 && n < 100000) o.screenshot_frames = n;
    }
    if (auto res = host.arg_value("--resolution")) {
        int w = 0, h = 0;
        // Width and height are taken together or not at all: "1920x1080" yields two numbers and
        // passes, while "1920" yields one and "32x600" is too narrow, so both keep the default
        // size. Text after the second number is ignored.
        if (std::sscanf(res->c_str(), "%dx%d", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 8192 && h <= 8192) {
            o.display.width = w;
            o.display.height = h;
        }
    }
    // A screenshot run measures what is drawn, not how fast the screen refreshes.
    if (o.screenshot_path) o.display.vsync = false;
    return o;
}

MediaLayer::MediaLayer(MediaLayerOptions options) : _options(std::move(options)) {}

MediaLayer::~MediaLayer() = default;

std::unique_ptr<MediaLayer> MediaLayer::create_if_wanted() {
    MediaLayerOptions options = MediaLayerOptions::from_host();
    Host& host = Host::get();
    // A screenshot needs a window even where display_wanted() says no, as with --server; only
    // --headless overrules it.
    bool wanted = MediaDisplay::display_wanted() || (options.screenshot_path && !host.has_arg("--headless"));
    if (!wanted) return nullptr;
    auto layer = std::make_unique<MediaLayer>(std::move(options));
    // The outcome of opening is not checked here: the layer is returned without a window too, and
    // on_services_ready() reports that.
    layer->start();
    return layer;
}

void MediaLayer::start() {
    // on_services_ready() calls start() again, so an installed backend marks the work as done. A
    // window that failed to open is therefore not tried a second time.
    if (_backend) return;
    _backend = SdlResourceBackend::install();
    _display.open(_options.display);
}

void MediaLayer::on_services_ready(SceneTree&) {
    start();
    // Sound belongs to the window's run: a headless server keeps the null backend (muted).
    AudioOpenResult audio = install_sdl_audio_backend();
    if (audio.ok)
        EngineLog::info("Audio", "Audio device open", Dict{{"driver", audio.driver}});
    else
        EngineLog::warning("Audio", "No audio device: the game runs muted", Dict{{"reason", audio.error}});
    if (_display.is_open()) {
        media_log_info("Window open", Dict{{"driver", _display.get_driver_name()},
                                           {"width", _display.get_width()},
                                           {"height", _display.get_height()},
                                           {"renderer", _display.get_renderer_name()}});
    } else if (_options.screenshot_path) {
        // Without a window on_frame_end() returns early and would never reach the screenshot, so
        // the run has to be ended here.
        media_log_error("Screenshot not taken: no window", Dict{{"path", *_options.screenshot_path}});
        Host::get().request_quit(1);
    }
}

void MediaLayer::on_frame_begin(SceneTree& tree) {
    _display.pump_events(tree);
}

void MediaLayer::on_frame_end(SceneTree& tree) {
    if (!_display.is_open()) return;
    _display.render(tree);
    ++_frames;
    // The counter has already been raised, so with a setting of 5 the fifth rendered frame is
    // saved. The capture sits between render() and present() because the back buffer's content is
    // undefined after a swap.
    if (_options.screenshot_path && !_screenshot_done && _frames >= _options.screenshot_frames)
        take_screenshot();
    _display.present();
    check_vsync();
}

void MediaLayer::check_vsync() {
    // 30 frames in well under 30 refreshes of a 60 Hz screen: presenting does not wait.
    constexpr int SAMPLE_FRAMES = 30;
    if (!_display.is_vsync_active() || !_vsync_effective) return;
    uint64_t now = Host::get().ticks_usec();
    if (_frames == 1) _first_present_usec = now;
    // Frame 1 sets the start and frame 31 closes 30 intervals, so this is judged only once. At 60
    // Hz they take about 500 ms, or 16.7 ms each; if they take 60 ms, the 2 ms per frame fall
    // below the limit and paces_frames() answers false from then on.
    if (_frames == 1 + SAMPLE_FRAMES) {
        double per_frame_ms = static_cast<double>(now - _first_present_usec) / 1000.0 / SAMPLE_FRAMES;
        if (per_frame_ms < 8.0) {
            _vsync_effective = false;
            media_log_info("Presenting does not wait for the screen: the loop paces itself",
                           Dict{{"frame_ms", per_frame_ms}});
        }
    }
}

void MediaLayer::take_screenshot() {
    // Set before the attempt, so a failure is not repeated on the next frame.
    _screenshot_done = true;
    const std::string& path = *_options.screenshot_path;
    std::optional<Image> frame = _display.capture_frame();
    // Stands when no frame was captured; save_png() replaces it when the saving itself fails.
    std::string error = "no OpenGL renderer";
    if (frame && MediaDisplay::save_png(*frame, path, error)) {
        media_log_info("Screenshot saved", Dict{{"path", path}, {"frames", _frames}});
        Host::get().request_quit(0);
    } else {
        media_log_error("Screenshot not taken", Dict{{"path", path}, {"error", error}});
        Host::get().request_quit(1);
    }
}

void MediaLayer::on_shutdown(SceneTree&) {
    AudioServer::get().reset(); // before SDL's audio goes away
    _display.close();
}

} // namespace vordane
