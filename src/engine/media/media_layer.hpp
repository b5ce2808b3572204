// The media layer of the program's main loop: it installs the SDL resource backend, opens the window,
// pumps input before each frame, draws and presents after it, and takes the screenshot asked for with
// `--screenshot PATH` (after `--screenshot-frames N` frames, 5 by default; then the program quits).
// `--resolution WxH` sets the window size.
#pragma once

#include "engine/core/program_layer.hpp"
#include "engine/media/media_display.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vordane {

class SdlResourceBackend;

struct MediaLayerOptions {
    MediaDisplayOptions display;
    std::optional<std::string> screenshot_path;
    int screenshot_frames = 5;

    // From the command line.
    static MediaLayerOptions from_host();
};

class MediaLayer : public ProgramLayer {
  public:
    explicit MediaLayer(MediaLayerOptions options);
    ~MediaLayer() override;

    // A started layer when the run wants a window (or a screenshot), else nullptr: the headless server.
    // The window opens here, before the services start, so they already see a display.
    static std::unique_ptr<MediaLayer> create_if_wanted();
    // Installs the SDL resource backend and opens the window (once).
    void start();

    void on_services_ready(SceneTree& tree) override;
    void on_frame_begin(SceneTree& tree) override;
    void on_frame_end(SceneTree& tree) override;
    // Only while presenting really waits for the screen: some drivers (Xvfb) accept vertical sync and
    // then return at once, and the loop would spin.
    bool paces_frames() const override { return _display.is_vsync_active() && _vsync_effective; }
    void on_shutdown(SceneTree& tree) override;

    MediaDisplay& display() { return _display; }

  private:
    void take_screenshot();
    void check_vsync();

    MediaLayerOptions _options;
    MediaDisplay _display;
    std::shared_ptr<SdlResourceBackend> _backend;
    int _frames = 0;
    bool _screenshot_done = false;
    bool _vsync_effective = true;
    uint64_t _first_present_usec = 0;
};

} // namespace vordane
