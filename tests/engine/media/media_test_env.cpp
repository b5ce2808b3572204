/*
 * Opens one hidden window on first use, shares it between later calls, and turns a scene tree into
 * an image by drawing it there.
 */
#include "engine/media/media_test_env.hpp"

#include "engine/core/viewport.hpp"
#include "engine/media/sdl_resource_backend.hpp"

#include <cstdlib>
#include <memory>

namespace vordane::test {

MediaDisplay& media_display() {
    static std::unique_ptr<MediaDisplay> display;
    static std::shared_ptr<SdlResourceBackend> backend;
    if (!display) {
        // Must precede opening the window, as SDL reads it when video starts; a preset driver
        // wins.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        backend = SdlResourceBackend::install();
        display = std::make_unique<MediaDisplay>();
        MediaDisplayOptions options;
        options.hidden = true;
        options.vsync = false;
        options.resizable = false;
        display->open(options);
    }
    return *display;
}

Image render_frame(SceneTree& tree) {
    MediaDisplay& d = media_display();
    d.render(tree);
    auto frame = d.capture_frame();
    // Presented only after the capture, since a buffer swap can leave the back buffer undefined.
    d.present();
    return frame ? *frame : Image();
}

} // namespace vordane::test
