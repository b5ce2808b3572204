// The program's lifecycle: host set-up from the command line, the scene tree with its global services in
// start-up order, the first scene, the main loop (about 60 frames a second) until a quit request or
// SIGINT/SIGTERM, and a teardown that lets every service close cleanly (the logger writes its closing
// lines and its last batch). Start-up plugs the logger into the engine's log sink, so the engine's lines
// reach the console and the log file. The window and input hook in through ProgramLayer; layers above
// this one register their services and scenes by name before run().
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/program_layer.hpp"
#include "engine/core/scene_tree.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

struct ProgramOptions {
    std::string first_scene = "scenes/main_menu";
    double frames_per_second = 60.0;
    // Waits between frames when no layer paces the loop; empty: a real sleep.
    std::function<void(std::chrono::nanoseconds)> sleep;
};

class Program {
  public:
    using ServiceFactory = std::function<std::unique_ptr<Node>()>;

    // The global services by name, in start-up order. A service whose factory is not registered (its
    // layer does not exist yet) is skipped.
    static const std::vector<std::string>& service_order();
    static void register_service(const std::string& name, ServiceFactory factory);
    static bool has_service(const std::string& name);

    Program() = default;
    explicit Program(ProgramOptions options) : _options(std::move(options)) {}
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Hands the command line to the host ("--headless", "--server", "--frames N", ...) and decides
    // whether a display is present: DISPLAY or WAYLAND_DISPLAY set and no --headless.
    static void init_host(int argc, char** argv);
    static void init_host(const std::vector<std::string>& args);

    void add_layer(std::unique_ptr<ProgramLayer> layer) { _layers.push_back(std::move(layer)); }

    // start_up, frames until the loop ends, shut_down; returns the exit code.
    int run();

    void start_up();
    // One frame; false (and no frame) once the loop should end.
    bool step();
    // Tears the tree down (services close in reverse order); returns the exit code.
    int shut_down();

    SceneTree* tree() const { return _tree.get(); }
    uint64_t frames_run() const { return _frames_run; }

    // SIGINT and SIGTERM only set a flag that the loop reads.
    static void install_signal_handlers();
    static void request_stop(); // async-signal-safe
    static bool stop_requested();
    static void clear_stop_request();

  private:
    void pace_frame();

    ProgramOptions _options;
    std::vector<std::unique_ptr<ProgramLayer>> _layers;
    std::unique_ptr<SceneTree> _tree;
    std::optional<uint64_t> _frame_limit;
    uint64_t _frames_run = 0;
    std::chrono::steady_clock::time_point _next_frame{};
};

} // namespace vordane
