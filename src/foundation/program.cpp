// The program's start-up order, main loop and teardown.
#include "foundation/program.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <map>
#include <thread>

namespace vordane {

namespace {

// Runs the program from start-up to teardown around one scene tree, which exists only between
// start_up() and shut_down(). Services come from a table of factories shared by the whole process,
// so registration has to happen before start_up() walks the fixed order. After that, step() checks
// the reasons to end, calls the layers around one tree iteration and waits for the next frame. The
// stop flag is also process-wide, and signal handlers and request_stop() both set it.
std::atomic<bool> g_stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void handle_stop_signal(int) {
    g_stop_requested.store(true);
}

// The table is a local static, built on first use, so a service can be registered before anything
// else here has run. The logger is present from the start.
std::map<std::string, Program::ServiceFactory>& service_factories() {
    static std::map<std::string, Program::ServiceFactory> factories = {
        {Log::SERVICE_NAME, [] { return std::make_unique<Log>(); }},
    };
    return factories;
}

// Accepts plain decimal digits only: "120" builds up as 1, 12, 120, while "-5" or "12a" gives
// nothing, which means no frame limit.
std::optional<uint64_t> parse_frame_count(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before multiplying, so the next step stays far below the uint64_t maximum
        // however many digits follow.
        if (value > 1'000'000'000'000ULL) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

} // namespace

const std::vector<std::string>& Program::service_order() {
    // AuthManager's core looks DatabaseManager up as it starts, so the backend client comes first.
    static const std::vector<std::string> order = {"Log",
                                                   "DatabaseManager",
                                                   "AuthManager",
                                                   "PlayerData",
                                                   "AudioManager",
                                                   "NetworkManager",
                                                   "TutorialManager",
                                                   "MechBayManager",
                                                   "SelectedLoadoutManager"};
    return order;
}

void Program::register_service(const std::string& name, ServiceFactory factory) {
    // Registering a name again replaces its factory. A name that service_order() does not list is
    // stored but not created by start_up().
    service_factories()[name] = std::move(factory);
}

bool Program::has_service(const std::string& name) {
    return service_factories().count(name) > 0;
}

Program::~Program() {
    // Covers a program destroyed without shut_down(); after a normal run() the tree is already
    // gone and nothing happens twice.
    if (_tree) shut_down();
}

void Program::init_host(int argc, char** argv) {
    Host& host = Host::get();
    host.init_from_command_line(argc, argv);
    const bool x11 = !host.env_or("DISPLAY", "").empty();
    const bool wayland = !host.env_or("WAYLAND_DISPLAY", "").empty();
    const bool display = (x11 || wayland) && !host.has_arg("--headless");
    host.set_display_available(display, x11 ? "x11" : "wayland");
}

void Program::init_host(const std::vector<std::string>& args) {
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back("vordane");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once storage is complete, because a later reallocation could
    // leave them dangling.
    for (std::string& a : storage)
        argv.push_back(a.data());
    // A C argument vector ends with a null pointer, which argc does not count.
    argv.push_back(nullptr);
    init_host(static_cast<int>(storage.size()), argv.data());
}

int Program::run() {
    start_up();
    while (step()) {
    }
    return shut_down();
}

void Program::start_up() {
    // Comes before the services are created, so lines the engine writes while they start already
    // have their route to the logger.
    Log::connect_engine_log();
    _tree = std::make_unique<SceneTree>();
    _frames_run = 0;
    _frame_limit = parse_frame_count(Host::get().arg_value("--frames"));
    // A save interrupted by a kill leaves its temporary file behind for good; nothing of this run is
    // being written yet, and another program's write in progress is left alone.
    const int stale_temporaries = UserDir::remove_stale_temporaries();
    for (const std::string& name : service_order()) {
        auto it = service_factories().find(name);
        // Also skips an empty factory, since calling an empty std::function would throw.
        if (it == service_factories().end() || !it->second) continue;
        std::unique_ptr<Node> service = it->second();
        if (!service) continue;
        service->set_name(name);
        _tree->add_service(std::move(service));
    }
    // Reported only now because the logger did not exist when the files were removed.
    if (stale_temporaries > 0)
        log_info("System", "Stale temporary files removed", Dict{{"count", stale_temporaries}});
    for (auto& layer : _layers)
        layer->on_services_ready(*_tree);

    if (SceneRegistry::has_scene(_options.first_scene)) {
        _tree->change_scene_to_file(_options.first_scene);
    } else {
        log_info("System", "No scene is available yet (" + _options.first_scene +
                               " is not registered): ending after start-up");
        // The quit request makes the first step() return false, so run() goes straight on to
        // shut_down().
        Host::get().request_quit(0);
    }
    _next_frame = std::chrono::steady_clock::now();
}

bool Program::step() {
    if (!_tree) return false;
    if (Host::get().quit_requested() || stop_requested()) return false;
    // With "--frames 3" the counter goes through 0, 1 and 2, and the fourth call ends the loop. A
    // limit of 0 runs no frame.
    if (_frame_limit && _frames_run >= *_frame_limit) return false;
    for (auto& layer : _layers)
        layer->on_frame_begin(*_tree);
    _tree->iterate();
    for (auto& layer : _layers)
        layer->on_frame_end(*_tree);
    // The frame's console lines leave together, before the wait for the next frame.
    EngineOutput::flush();
    ++_frames_run;
    pace_frame();
    return true;
}

void Program::pace_frame() {
    // One layer that paces frames itself is enough to skip the wait here; waiting twice would slow
    // the loop.
    for (auto& layer : _layers)
        if (layer->paces_frames()) return;
    // Zero or a negative rate falls back to 60, which also keeps the division below valid.
    const double fps = _options.frames_per_second > 0.0 ? _options.frames_per_second : 60.0;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / fps));
    const auto now = std::chrono::steady_clock::now();
    // The deadline advances from the previous deadline, not from now, so small delays do not add
    // up. At 60 frames a second the period is about 16.7 ms, and 5 ms of work leaves about 11.7 ms
    // to wait.
    _next_frame += period;
    // After a long frame the loop starts afresh instead of racing to catch up.
    if (_next_frame < now) _next_frame = now;
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(_next_frame - now);
    if (wait.count() <= 0) return;
    if (_options.sleep)
        _options.sleep(wait);
    else
        std::this_thread::sleep_for(wait);
}

int Program::shut_down() {
    // A second call, or one without start_up(), only returns the exit code.
    if (!_tree) return Host::get().exit_code();
    for (auto& layer : _layers)
        layer->on_shutdown(*_tree);
    // The tree frees the scene, then the services in reverse order: the logger closes last.
    _tree.reset();
    // Flushed after the tree is gone, so console lines written while services close are included.
    EngineOutput::flush();
    return Host::get().exit_code();
}

void Program::install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = handle_stop_signal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Program::request_stop() {
    g_stop_requested.store(true);
}

bool Program::stop_requested() {
    return g_stop_requested.load();
}

void Program::clear_stop_request() {
    g_stop_requested.store(false);
}

} // namespace vordane
