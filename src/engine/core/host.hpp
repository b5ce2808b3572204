// Queries of the host the program runs on: display or headless, feature tags, build type, environment,
// command line, project settings, OS and engine names, clocks. One process-wide instance; tests override
// any answer (a manual clock, a fake environment, headless on or off).
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Monotonic time source. The system clock is real; tests install a ManualClock and advance it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual uint64_t ticks_usec() const = 0; // microseconds since the clock's start
};

class SystemClock : public Clock {
  public:
    SystemClock();
    uint64_t ticks_usec() const override;

  private:
    int64_t _start_ns;
};

class ManualClock : public Clock {
  public:
    uint64_t ticks_usec() const override { return _usec; }
    void advance_usec(uint64_t usec) { _usec += usec; }
    void advance_seconds(double seconds) { _usec += static_cast<uint64_t>(seconds * 1e6 + 0.5); }
    void set_usec(uint64_t usec) { _usec = usec; }

  private:
    uint64_t _usec = 0;
};

class Host {
  public:
    static constexpr const char* ENGINE_NAME = "Vordane Engine";
    static constexpr const char* ENGINE_VERSION = "1.0.0";

    static Host& get();

    // Parses the command line once at start-up (argv[0] excluded from args()).
    void init_from_command_line(int argc, char** argv);

    const std::vector<std::string>& args() const { return _args; }
    void set_args(std::vector<std::string> args) { _args = std::move(args); }
    bool has_arg(const std::string& arg) const;
    // "--name value" or "--name=value"; nullopt when absent.
    std::optional<std::string> arg_value(const std::string& name) const;

    // "headless" when no display is present or --headless was given; else the video driver's name.
    std::string display_server_name() const;
    bool is_headless() const { return display_server_name() == "headless"; }
    void set_display_available(bool available, const std::string& driver_name = "x11");

    // Feature tags: "dedicated_server" (from --server or a build option), "debug" or "release", the OS.
    bool has_feature(const std::string& tag) const;
    void set_feature(const std::string& tag, bool enabled);
    bool is_debug_build() const;
    void set_debug_build(bool debug) { _debug_override = debug; }

    // Environment (overridable for tests; an override of "" reads as set-but-empty).
    std::optional<std::string> env(const std::string& name) const;
    std::string env_or(const std::string& name, const std::string& fallback) const;
    void set_env_override(const std::string& name, std::optional<std::string> value);
    void clear_env_overrides() { _env_overrides.clear(); }

    // Project settings table ("vordane/api_url" and the like); absent keys give null.
    Value project_setting(const std::string& key) const;
    void set_project_setting(const std::string& key, Value value) { _settings.set(key, std::move(value)); }

    std::string os_name() const { return "Linux"; }
    std::string engine_name() const { return ENGINE_NAME; }
    std::string engine_version_text() const;

    // Time. ticks_* count from process start through the installed clock.
    uint64_t ticks_msec() const { return clock().ticks_usec() / 1000; }
    uint64_t ticks_usec() const { return clock().ticks_usec(); }
    const Clock& clock() const;
    void set_clock(Clock* clock) { _clock = clock; } // nullptr restores the system clock
    LocalDateTime local_time() const;
    void set_local_time_override(std::optional<LocalDateTime> t) { _local_override = t; }
    int64_t unix_time() const;
    void set_unix_time_override(std::optional<int64_t> t) { _unix_override = t; }

    // Quit request: the main loop ends at the next frame. quit_now ends the process at once.
    void request_quit(int exit_code = 0);
    bool quit_requested() const { return _quit_requested; }
    int exit_code() const { return _exit_code; }
    void clear_quit_request() {
        _quit_requested = false;
        _exit_code = 0;
    }
    // Overridable so tests can observe an immediate exit instead of dying.
    void set_quit_now_handler(std::function<void(int)> handler) { _quit_now = std::move(handler); }
    void quit_now(int exit_code);

    // Restores every override (tests call this between cases).
    void reset_overrides();

  private:
    Host();

    std::vector<std::string> _args;
    bool _display_available = false;
    std::string _display_driver = "offscreen";
    std::map<std::string, bool> _features;
    std::optional<bool> _debug_override;
    std::map<std::string, std::optional<std::string>> _env_overrides;
    Dict _settings;
    SystemClock _system_clock;
    Clock* _clock = nullptr;
    std::optional<LocalDateTime> _local_override;
    std::optional<int64_t> _unix_override;
    bool _quit_requested = false;
    int _exit_code = 0;
    std::function<void(int)> _quit_now;
};

} // namespace vordane
