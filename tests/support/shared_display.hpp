// One hidden GL window for a whole test or benchmark binary (opening a window per test costs more than
// the tests), a second one in portrait opened on first use, with the SDL resource backend installed, and
// small helpers to draw a tree, read the frame back, keep it as a screenshot and describe its pixels.
// Header-only: only binaries that link the media layer include it.
#pragma once

#include "engine/core/image.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/media/media_display.hpp"
#include "engine/media/sdl_resource_backend.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vordane::test {

// 1280 x 720, no vsync, fixed size. Without an explicit SDL_VIDEODRIVER the window is offscreen (EGL on
// llvmpipe when there is no GPU); benchmarks pass `use_display_server` so that a running X server is
// used instead. The first call decides. A resource backend installed earlier is kept, since installing
// one empties the resource caches.
inline MediaDisplay& shared_display(bool use_display_server = false) {
    static std::unique_ptr<MediaDisplay> display;
    static std::shared_ptr<SdlResourceBackend> backend;
    if (!display) {
        if (!std::getenv("SDL_VIDEODRIVER") && !(use_display_server && std::getenv("DISPLAY")))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!SdlResourceBackend::installed()) backend = SdlResourceBackend::install();
        display = std::make_unique<MediaDisplay>();
        MediaDisplayOptions options;
        options.hidden = true;
        options.vsync = false;
        options.resizable = false;
        options.width = 1280;
        options.height = 720;
        display->open(options);
    }
    return *display;
}

// 720 x 1280, opened once after the shared landscape window (which sets up the driver and the resource
// backend), for the portrait pictures. Opening a window sets the main viewport to its size, so a test sets
// its own size after this.
inline MediaDisplay& portrait_display() {
    static std::unique_ptr<MediaDisplay> display;
    if (!display) {
        shared_display();
        display = std::make_unique<MediaDisplay>();
        MediaDisplayOptions options;
        options.hidden = true;
        options.vsync = false;
        options.resizable = false;
        options.width = 720;
        options.height = 1280;
        display->open(options);
    }
    return *display;
}

// The window of the orientation of `size`: the shared landscape one when wider than tall, else the
// portrait one.
inline MediaDisplay& display_for(Vector2 size) {
    return size.x > size.y ? shared_display() : portrait_display();
}

// "1280x720", as screenshot files and parameterised tests name a size.
inline std::string size_name(Vector2 size) {
    return std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
}

// Draws the tree into the window and reads the frame back before presenting it; an empty image when GL
// is missing.
inline Image render_frame(MediaDisplay& d, SceneTree& tree) {
    d.render(tree);
    auto frame = d.capture_frame();
    d.present();
    return frame ? *frame : Image();
}

inline Image render_frame(SceneTree& tree) {
    return render_frame(shared_display(), tree);
}

// Where a test keeps a screenshot of that name: $VORDANE_SCREENSHOT_DIR when set (the test main sets it
// to "screenshots" in the build tree unless the caller did), else the system's temporary folder, never the
// working folder, which is the source tree when a test binary is run from there. The folder is made if
// missing.
inline std::string screenshot_path(const std::string& name) {
    namespace fs = std::filesystem;
    const char* env = std::getenv("VORDANE_SCREENSHOT_DIR");
    fs::path dir;
    if (env && *env) {
        dir = env;
    } else {
        std::error_code temp_error;
        dir = fs::temp_directory_path(temp_error) / "vordane-screenshots";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / name).string();
}

inline std::string describe(const Color& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buf;
}

inline float luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

} // namespace vordane::test
