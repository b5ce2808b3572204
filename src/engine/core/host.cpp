/*
 * Answers questions about the running process from one shared instance. Most answers look for an
 * override first and then fall back to the system or the build, so a test can replace one without
 * touching the others. The command line is read once into the argument list, which later queries
 * search again. A quit request is only recorded for others to poll, whereas an immediate quit
 * calls the installed handler or exits.
 */
#include "engine/core/host.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace vordane {

SystemClock::SystemClock()
    : _start_ns(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count()) {}

// Only the difference from the construction time is returned, so the count starts near zero.
uint64_t SystemClock::ticks_usec() const {
    int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    return static_cast<uint64_t>((now - _start_ns) / 1000);
}

Host::Host() {}

Host& Host::get() {
    static Host instance;
    return instance;
}

void Host::init_from_command_line(int argc, char** argv) {
    _args.clear();
    for (int i = 1; i < argc; ++i)
        _args.emplace_back(argv[i]);
    // Only the exact argument sets the tag; a form with a value, such as "--server=x", does not
    // match.
    if (has_arg("--server")) set_feature("dedicated_server", true);
}

bool Host::has_arg(const std::string& arg) const {
    for (const auto& a : _args)
        if (a == arg) return true;
    return false;
}

std::optional<std::string> Host::arg_value(const std::string& name) const {
    for (size_t i = 0; i < _args.size(); ++i) {
        const std::string& a = _args[i];
        if (a == name) {
            // The following argument is taken as the value even if it looks like an option. A name
            // in last place has no value and ends the search.
            if (i + 1 < _args.size()) return _args[i + 1];
            return std::nullopt;
        }
        // The '=' must come right after the name: for "--port", "--port=80" gives "80" while
        // "--portable=1" is passed over.
        if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=')
            return a.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string Host::display_server_name() const {
    if (!_display_available || has_arg("--headless")) return "headless";
    return _display_driver;
}

void Host::set_display_available(bool available, const std::string& driver_name) {
    _display_available = available;
    _display_driver = driver_name;
}

bool Host::has_feature(const std::string& tag) const {
    auto it = _features.find(tag);
    // A tag set explicitly wins even when it is false, which lets a caller switch off a tag the
    // build would report.
    if (it != _features.end()) return it->second;
    if (tag == "debug") return is_debug_build();
    if (tag == "release") return !is_debug_build();
    if (tag == "linux" || tag == "Linux") return true;
#ifdef VORDANE_DEDICATED_SERVER
    if (tag == "dedicated_server") return true;
#endif
    return false;
}

void Host::set_feature(const std::string& tag, bool enabled) {
    _features[tag] = enabled;
}

bool Host::is_debug_build() const {
    if (_debug_override) return *_debug_override;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

std::optional<std::string> Host::env(const std::string& name) const {
    auto it = _env_overrides.find(name);
    // An override holding nullopt makes the variable read as unset, even if the real environment
    // has it.
    if (it != _env_overrides.end()) return it->second;
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string Host::env_or(const std::string& name, const std::string& fallback) const {
    auto v = env(name);
    return v ? *v : fallback;
}

void Host::set_env_override(const std::string& name, std::optional<std::string> value) {
    _env_overrides[name] = std::move(value);
}

Value Host::project_setting(const std::string& key) const {
    return _settings.get(key);
}

std::string Host::engine_version_text() const {
    return std::string(ENGINE_VERSION) + ".stable.custom_build";
}

const Clock& Host::clock() const {
    // The installed clock is held as a plain pointer and not owned, so it must outlive its use
    // here.
    if (_clock) return *_clock;
    return _system_clock;
}

LocalDateTime Host::local_time() const {
    if (_local_override) return *_local_override;
    // The conversion (the time zone's rules) once a second per thread: loggers ask for every line.
    thread_local std::time_t converted = -1;
    thread_local LocalDateTime local{};
    const std::time_t now = std::time(nullptr);
    if (now != converted) {
        std::tm tm{};
        localtime_r(&now, &tm);
        // The C library counts years from 1900 and months from 0, hence the two additions.
        local = LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
        converted = now;
    }
    return local;
}

int64_t Host::unix_time() const {
    if (_unix_override) return *_unix_override;
    return static_cast<int64_t>(std::time(nullptr));
}

void Host::request_quit(int exit_code) {
    _quit_requested = true;
    _exit_code = exit_code;
}

void Host::quit_now(int exit_code) {
    if (_quit_now) return _quit_now(exit_code);
    std::exit(exit_code);
}

// Features go too, including the tag set from "--server". The arguments and the display state are
// left as they are.
void Host::reset_overrides() {
    _features.clear();
    _debug_override.reset();
    _env_overrides.clear();
    _settings.clear();
    _clock = nullptr;
    _local_override.reset();
    _unix_override.reset();
    _quit_requested = false;
    _exit_code = 0;
    _quit_now = nullptr;
}

} // namespace vordane
