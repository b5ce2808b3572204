// The logging service: filters, the two line formats, the batched per-run file and the add-on hand-off.
#include "foundation/log.hpp"

#include "engine/core/engine_log.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/utf8.hpp"
#include "foundation/crash_reporter.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace vordane {

namespace {

// The console line's uptime: whole seconds, a point and three digits of milliseconds.
std::string uptime_text(uint64_t elapsed_ms) {
    // The text "%.3f" gives for elapsed_ms / 1000.0, written from the integer: no floating-point
    // formatting on every console line.
    char buf[32];
    // Four bytes of the buffer are held back for the point and three digits added below. An
    // unsigned 64-bit number has at most 20 digits, so the seconds always fit. For 61005 ms this
    // writes "61", leaves 5 as the remainder, and the result is "61.005".
    char* end = std::to_chars(buf, buf + sizeof buf - 4, elapsed_ms / 1000).ptr;
    const auto ms = static_cast<unsigned>(elapsed_ms % 1000);
    *end++ = '.';
    *end++ = static_cast<char>('0' + ms / 100);
    *end++ = static_cast<char>('0' + ms / 10 % 10);
    *end++ = static_cast<char>('0' + ms % 10);
    // The text is built from the pointer range because to_chars writes no terminating zero.
    return std::string(buf, end);
}

// A function-local static is built on first use, so install and obtain may come in either order.
// The reference lets install replace the pointer in place.
std::shared_ptr<CrashReporter>& crash_reporter_slot() {
    static std::shared_ptr<CrashReporter> slot;
    return slot;
}

// Loggers alive right now, so a process ended by std::exit (outside the tree's teardown) still closes
// their files with the closing lines and the last batch.
std::vector<Log*>& live_logs() {
    static std::vector<Log*> logs;
    return logs;
}

void close_live_logs_at_exit() {
    // The loop runs over a copy, so a change to the registry while a logger shuts down cannot
    // invalidate the iterators. The newest logger closes first, and one that never started or has
    // already closed returns at once from shutdown.
    std::vector<Log*> logs = live_logs();
    for (auto it = logs.rbegin(); it != logs.rend(); ++it)
        (*it)->shutdown();
}

// Changes the letters a to z and nothing else, whatever the locale. The bytes of multi-byte UTF-8
// characters stay as they are, so "música" becomes "MúSICA" and remains valid UTF-8.
std::string ascii_upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string ascii_lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string timestamp_text(const LocalDateTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// The size test must come first: with a text shorter than the suffix the unsigned subtraction
// would wrap round.
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int level_index(Log::Level level) {
    return static_cast<int>(level);
}

// The tables of prefixes and names have five entries each. A Level can be made by a cast from any
// int, so callers check here before they use it as an index.
bool valid_level(Log::Level level) {
    return level_index(level) >= 0 && level_index(level) < 5;
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// A null reporter empties the slot. The logger looks for a reporter once, in start(), and
// remembers whether it found one; a reporter installed after that is not used until the logger
// starts again.
void CrashReporter::install(std::shared_ptr<CrashReporter> reporter) {
    crash_reporter_slot() = std::move(reporter);
}

// Returns its own shared pointer, so the reporter stays alive for the caller even if install
// replaces it meanwhile.
std::shared_ptr<CrashReporter> CrashReporter::obtain() {
    return crash_reporter_slot();
}

// Indexed by the level number, as are the two tables below. The shorter words carry a trailing
// space so that the category column lines up on the console.
const std::array<const char*, 5> Log::LEVEL_PREFIXES = {"🔍 DEBUG", "\u2139\uFE0F INFO ", "\u26A0\uFE0F WARN ",
                                                        "❌ ERROR", "🔥 CRIT "};
const std::array<const char*, 5> Log::LEVEL_NAMES = {"DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL"};
const std::array<const char*, 5> Log::CRASH_REPORT_LEVEL_NAMES = {"debug", "info", "warning", "error",
                                                                  "fatal"};
const std::vector<std::string> Log::VALID_CATEGORIES = {"System",   "Combat", "Network", "UI", "Heat",
                                                        "Movement", "Save",   "Audio",   "AI", "Match",
                                                        "Mech",     "Input",  "Test"};
const std::string Log::SEPARATOR = repeat("\u2550", 43);

Log::Log() : Node(SERVICE_NAME) {
    // This call builds the registry before the exit handler is registered. At exit, handlers and
    // static destructors run in reverse order, so the vector is still alive when the handler reads
    // it.
    live_logs();
    // The static makes the registration happen once per process, however many loggers are created.
    static const bool registered = std::atexit(close_live_logs_at_exit) == 0;
    (void)registered;
    live_logs().push_back(this);
}

Log::~Log() {
    // Taking the logger out of the registry keeps the exit handler from calling shutdown on a
    // destroyed object.
    auto& logs = live_logs();
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
    // A logger destroyed without leaving a tree still owes its file the buffered lines.
    if (_log_file.is_open()) flush();
}

Log* Log::instance() {
    SceneTree* tree = SceneTree::current();
    if (!tree) return nullptr;
    return tree->get_service_as<Log>(SERVICE_NAME);
}

// The engine's levels are forwarded by number.
static_assert(static_cast<int>(EngineLog::Level::DEBUG) == static_cast<int>(Log::Level::DEBUG) &&
              static_cast<int>(EngineLog::Level::INFO) == static_cast<int>(Log::Level::INFO) &&
              static_cast<int>(EngineLog::Level::WARNING) == static_cast<int>(Log::Level::WARNING) &&
              static_cast<int>(EngineLog::Level::ERROR) == static_cast<int>(Log::Level::ERROR));

void Log::connect_engine_log() {
    EngineLog::set_sink([](EngineLog::Level level, const std::string& category, const std::string& message,
                           const Dict& context) {
        // The service is looked up again for each line and nothing is captured, so the sink stays
        // valid when a tree or its logger goes away. Returning false tells the engine that the
        // line was not taken.
        Log* log = instance();
        if (log == nullptr) return false;
        log->log_level(static_cast<Level>(static_cast<int>(level)), category, message, context);
        return true;
    });
}

std::string Log::level_file_name(Level level) {
    // A level outside the enum is written as its number, so level 7 gives "7" and not a read past
    // the table.
    if (!valid_level(level)) return std::to_string(level_index(level));
    return LEVEL_NAMES[static_cast<size_t>(level_index(level))];
}

// ---- lines ----

void Log::debug(const std::string& category, const std::string& message, const Dict& context) {
    log_level(Level::DEBUG, category, message, context);
}
void Log::info(const std::string& category, const std::string& message, const Dict& context) {
    log_level(Level::INFO, category, message, context);
}
void Log::warning(const std::string& category, const std::string& message, const Dict& context) {
    log_level(Level::WARNING, category, message, context);
}
void Log::error(const std::string& category, const std::string& message, const Dict& context) {
    log_level(Level::ERROR, category, message, context);
}
void Log::critical(const std::string& category, const std::string& message, const Dict& context) {
    log_level(Level::CRITICAL, category, message, context);
}

std::string Log::format_uptime() const {
    uint64_t now = Host::get().ticks_msec();
    // The comparison prevents unsigned wrap-round if the clock reads earlier than the start.
    // Before start() the start time is 0, so the uptime is then the host's whole tick count.
    uint64_t elapsed = now > _start_time ? now - _start_time : 0;
    return uptime_text(elapsed);
}

// min_level applies to every destination, so a min_file_level below it lets nothing more through.
// With "Combat" and "AI" enabled and "AI" disabled, "Combat" passes, "AI" is refused by the
// block-list and "Heat" is refused for not being on the allow-list.
bool Log::is_enabled(Level level, const std::string& category) const {
    if (level < min_level) return false;
    if (!disabled_categories.empty() && disabled_categories.count(category)) return false;
    return enabled_categories.empty() || enabled_categories.count(category) > 0;
}

const std::string& Log::timestamp_now() {
    const LocalDateTime t = Host::get().local_time();
    const std::array<int, 6> key{t.year, t.month, t.day, t.hour, t.minute, t.second};
    // The empty text marks the first call, when the stored key is still all zeros. Comparing for
    // inequality also renews the text when the clock is set back. The returned reference is to the
    // cached string, which a later call may rewrite.
    if (_stamp_text.empty() || key != _stamp_time) {
        _stamp_time = key;
        _stamp_text = timestamp_text(t);
    }
    return _stamp_text;
}

namespace {

// Value::to_string's text of a context value, appended.
void append_value_text(std::string& out, const Value& value) {
    // A string is appended without quotes, while arrays and dictionaries become compact JSON. That
    // keeps simple pairs readable, such as mech=Atlas.
    switch (value.type()) {
    case Value::Type::STRING:
        out += *value.get_if<std::string>();
        return;
    case Value::Type::ARRAY:
    case Value::Type::DICT:
        append_compact_json(out, value, false);
        return;
    default:
        out += value.to_string();
    }
}

} // namespace

// Takes one line through the filters, the console, the error-reporting add-on and the file buffer,
// in that order. The add-on step can re-enter this method through a debug line; the nesting ends
// there, because a DEBUG line captures no event and so logs no further id.
void Log::log_level(Level level, const std::string& category, const std::string& message,
                    const Dict& context) {
    // Filters come first so a dropped line costs no formatting.
    if (!is_enabled(level, category)) return;

    // Messages and contexts carry text from outside (a peer's call name, a file's content): one line
    // each, whatever that text holds, and no terminal control sequence reaches the console. Category and
    // message are cleaned once and shared by both lines (every piece is joined to the next by ASCII, so
    // cleaning the pieces reads as cleaning the whole line).
    const std::string category_text = escape_control_characters(ascii_upper(category));
    const std::string message_text = escape_control_characters(message);
    const char* prefix = valid_level(level) ? LEVEL_PREFIXES[static_cast<size_t>(level_index(level))] : "?";
    std::string console;
    console.reserve(32 + category_text.size() + message_text.size());
    console += '[';
    console += format_uptime();
    console += "] ";
    console += prefix;
    console += " [";
    console += category_text;
    console += "] ";
    console += message_text;
    // A context with heat 12 and mech Atlas adds " | heat=12, mech=Atlas", in the order in which
    // the dictionary yields its pairs. Escaping happens after the pairs are joined, so keys and
    // nested values are covered as well.
    if (!context.empty()) {
        std::string pairs;
        bool first = true;
        for (const auto& [key, value] : context) {
            if (!first) pairs += ", ";
            first = false;
            pairs += key;
            pairs += '=';
            append_value_text(pairs, value);
        }
        console += " | ";
        console += escape_control_characters(pairs);
    }
    if (level <= Level::INFO)
        EngineOutput::print(console);
    else if (level == Level::WARNING)
        EngineOutput::push_warning(console);
    else
        EngineOutput::push_error(console);

    // This has its own threshold, so a line can reach the add-on even when min_file_level keeps it
    // out of the file.
    if (level >= crash_report_min_level) send_to_crash_reporter(level, category, message, context);

    if (level >= min_file_level) {
        // Once started without a file there is nowhere for the line to wait for.
        if (_started && !_log_file.is_open()) return;
        // Stamp and session are fixed when the line is formatted, not when it is written. A line
        // logged before start() therefore carries an empty session field, even though it ends up
        // under that run's header.
        const std::string& stamp = timestamp_now();
        const std::string level_name = level_file_name(level);
        std::string line;
        line.reserve(stamp.size() + _session_id.size() + level_name.size() + category_text.size() +
                     message_text.size() + 8);
        line += stamp;
        line += '|';
        line += _session_id;
        line += '|';
        line += level_name;
        line += '|';
        line += category_text;
        line += '|';
        line += message_text;
        line += '|';
        // The separator before the context is written in any case, so a line without one ends in
        // "|" and still has its sixth, empty field.
        if (!context.empty()) append_compact_json(line, context, true);
        _log_buffer.push_back(std::move(line));
        // The tenth waiting line triggers the write. Before start() flush keeps the buffer, so it
        // can grow past ten until a file is open.
        if (_log_buffer.size() >= _buffer_flush_size) flush();
    }
}

// ---- convenience lines ----

void Log::network(const std::string& message, int64_t peer_id, bool is_error) {
    Dict context;
    // The default of 0, and any negative id, means that no peer is given, and the key is left out.
    if (peer_id > 0) context.set("peer_id", peer_id);
    log_level(is_error ? Level::ERROR : Level::INFO, "Network", message, context);
}

void Log::match_event(const std::string& message, const std::string& match_id, const std::string& player1,
                      const std::string& player2) {
    Dict context;
    if (!match_id.empty()) context.set("match_id", match_id);
    if (!player1.empty()) context.set("player1", player1);
    if (!player2.empty()) context.set("player2", player2);
    log_level(Level::INFO, "Match", message, context);
}

void Log::combat(const std::string& message, const std::string& attacker, const std::string& defender,
                 int64_t damage) {
    Dict context;
    if (!attacker.empty()) context.set("attacker", attacker);
    if (!defender.empty()) context.set("defender", defender);
    // Zero damage is a real result and is recorded; the default of -1 leaves the key out.
    if (damage >= 0) context.set("damage", damage);
    log_level(Level::INFO, "Combat", message, context);
}

void Log::movement(const std::string& message, const std::string& mech_name, std::pair<int, int> from_hex,
                   std::pair<int, int> to_hex) {
    auto hex_text = [](std::pair<int, int> hex) {
        return std::to_string(hex.first) + "," + std::to_string(hex.second);
    };
    Dict context;
    if (!mech_name.empty()) context.set("mech", mech_name);
    // NO_HEX is compared as a whole pair, so negative coordinates and (0, 0) are still recorded.
    // The pair (3, 7) is written as "3,7".
    if (from_hex != NO_HEX) context.set("from", hex_text(from_hex));
    if (to_hex != NO_HEX) context.set("to", hex_text(to_hex));
    log_level(Level::DEBUG, "Movement", message, context);
}

void Log::heat(const std::string& message, const std::string& mech_name, int64_t current_heat,
               int64_t max_heat) {
    // A capacity of zero has no ratio: any heat at all counts as the top of the scale.
    double ratio = max_heat != 0 ? static_cast<double>(current_heat) / static_cast<double>(max_heat)
                                 : (current_heat > 0 ? 1.0 : 0.0);
    // Both limits are inclusive. With a capacity of 30, heat 20 gives DEBUG, 21 gives INFO and 27
    // gives WARNING. With a capacity of 0, heat 5 gives a ratio of 1.0 and so WARNING.
    Level level = ratio >= 0.9 ? Level::WARNING : (ratio >= 0.7 ? Level::INFO : Level::DEBUG);
    log_level(level, "Heat", message, Dict{{"mech", mech_name}, {"heat", current_heat}, {"max", max_heat}});
}

void Log::ui(const std::string& message, const std::string& element) {
    Dict context;
    if (!element.empty()) context.set("element", element);
    log_level(Level::DEBUG, "UI", message, context);
}

void Log::test(const std::string& message, const Dict& context) {
    log_level(Level::INFO, "Test", message, context);
}

// ---- configuration ----

void Log::set_min_level(Level level) {
    // The new level is in force before the announcement, so raising it to WARNING also hides that
    // INFO line. min_file_level does not change: if it is INFO, lowering this one to DEBUG shows
    // debug lines on the console but not in the file.
    min_level = level;
    info("System", "Nivel de log cambiado a: " + level_file_name(level));
}

void Log::enable_only_categories(const std::vector<std::string>& categories) {
    // The new list replaces the old one, and an empty list allows every category again. Blocked
    // categories stay blocked. The announcement belongs to "System" and is itself dropped when the
    // list leaves that out.
    enabled_categories.clear();
    enabled_categories.insert(categories.begin(), categories.end());
    info("System", "Categorías habilitadas: " + std::to_string(categories.size()));
}

void Log::disable_categories(const std::vector<std::string>& categories) {
    // Adds to the categories already blocked; enable_all_categories is what clears them.
    disabled_categories.insert(categories.begin(), categories.end());
}

void Log::enable_all_categories() {
    enabled_categories.clear();
    disabled_categories.clear();
}

void Log::set_crash_report_enabled(bool enabled) {
    // Governs the forwarding of log lines. add_breadcrumb does not look at it, and turning it on
    // has no effect while no reporter was found at start.
    crash_report_enabled = enabled;
    info("System", std::string(CRASH_REPORT_LABEL) + " " + (enabled ? "habilitado" : "deshabilitado"));
}

// ---- the add-on ----

void Log::capture_exception(const std::string& error_message, const Dict& context) {
    // Goes through the filters like any other line. With the default threshold a CRITICAL line
    // that passes also becomes an event in the add-on.
    critical("System", error_message, context);
}

void Log::add_breadcrumb(const std::string& message, const std::string& category, const Dict& data) {
    // A breadcrumb goes straight to the add-on: it passes no filter and writes no log line.
    if (!_crash_report_available) return;
    auto reporter = CrashReporter::obtain();
    if (!reporter || !reporter->supports_breadcrumbs()) return;
    reporter->add_breadcrumb(CrashBreadcrumb{message, category, "default", "info", data});
}

// Needs the session id and the server flag, so start() sets both before calling it. Without a
// reporter the flag goes to false, which makes the later forwarding calls return early.
void Log::setup_crash_reporter() {
    auto reporter = CrashReporter::obtain();
    if (!reporter) {
        _crash_report_available = false;
        return;
    }
    _crash_report_available = true;
    Host& host = Host::get();
    reporter->set_tag("session_id", _session_id);
    reporter->set_tag("mode", _is_server ? "server" : "client");
    reporter->set_tag("build", host.is_debug_build() ? "debug" : "release");
    reporter->set_tag("os", host.os_name());
    reporter->set_tag("engine_version", host.engine_version_text());
    reporter->set_context("game",
                          Dict{{"name", "Vordane"}, {"version", VERSION}, {"session_id", _session_id}});
}

void Log::send_to_crash_reporter(Level level, const std::string& category, const std::string& message,
                                 const Dict& context) {
    if (!_crash_report_available || !crash_report_enabled) return;
    auto reporter = CrashReporter::obtain();
    if (!reporter) return;
    const std::string full_message = "[" + ascii_upper(category) + "] " + message;
    // The breadcrumb is left for each forwarded level, before the choice below. If the threshold
    // is lowered to WARNING, a warning leaves a breadcrumb but sends no event.
    if (reporter->supports_breadcrumbs()) {
        const char* level_name =
            valid_level(level) ? CRASH_REPORT_LEVEL_NAMES[static_cast<size_t>(level_index(level))] : "info";
        reporter->add_breadcrumb(
            CrashBreadcrumb{full_message, ascii_lower(category), "default", level_name, context});
    }
    int event_level = 0;
    if (level == Level::ERROR)
        event_level = 3;
    else if (level == Level::CRITICAL)
        event_level = 4;
    else
        return;
    std::string event_id = reporter->capture_message(full_message, event_level);
    // Logged before the caller's own file line, so the id precedes it in the file.
    if (!event_id.empty()) debug("System", std::string(CRASH_REPORT_LABEL) + " event enviado: " + event_id);
}

// ---- lifecycle ----

void Log::_enter_tree() {
    start();
}

void Log::_exit_tree() {
    shutdown();
}

// Begins a run: clock, session id and mode come first because the file header, the add-on's tags
// and the banner use them. The file is opened before the banner so that its lines have somewhere
// to go.
void Log::start() {
    Host& host = Host::get();
    _start_time = host.ticks_msec();
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    _session_id.clear();
    // The array also holds the terminating zero, so its size is 37; the remainder by 36 picks
    // among the letters and digits alone.
    for (int i = 0; i < 8; ++i)
        _session_id += ALPHABET[Random::global().randi() % 36];
    _is_server = host.has_feature("dedicated_server") || host.display_server_name() == "headless";
    const bool test_mode = _is_server && host.is_debug_build();
    // Both levels are overwritten here, so values set before the logger enters the tree are lost.
    // The category lists are kept.
    min_level = min_file_level = host.is_debug_build() ? Level::DEBUG : Level::INFO;
    // Clearing this lets a logger that re-enters a tree run again with a new file and a closing of
    // its own.
    _closed = false;
    open_log_file();
    // From here on a missing file means that lines are dropped. Until now they were kept for the
    // file to come.
    _started = true;
    if (test_mode) {
        crash_report_enabled = false;
        _crash_report_available = false;
    } else {
        setup_crash_reporter();
    }
    write_banner();
}

void Log::open_log_file() {
    // One reading of the clock serves both the file name and the "Started" line, so the two agree.
    const LocalDateTime now = Host::get().local_time();
    const std::string folder = UserDir::resolve(LOGS_FOLDER);
    UserDir::make_dirs(folder);
    char name[64];
    std::snprintf(name, sizeof name, "vordane_%04d%02d%02d_%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    const std::string base = folder + "/" + name;

    // Two runs started in the same second must not share (or wipe) one file: claim a free name atomically,
    // adding "_2", "_3", ... when the plain one is taken.
    std::string chosen;
    for (int n = 1; n <= 1000 && chosen.empty(); ++n) {
        std::string candidate = base + (n == 1 ? std::string() : "_" + std::to_string(n)) + ".log";
        // With O_CREAT and O_EXCL the call fails with EEXIST if the name is taken, so the test and
        // the creation are one step. The descriptor is then closed, and the stream reopens the
        // claimed, empty file by its path.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            chosen = candidate;
        } else if (errno != EEXIST) {
            // Any other error, such as a refused permission, ends the search, since another number
            // would not cure it.
            break;
        }
    }
    if (!chosen.empty()) _log_file.open(chosen, std::ios::out | std::ios::trunc | std::ios::binary);
    if (chosen.empty() || !_log_file.is_open()) {
        // An empty path tells export_logs that this run has no file. The run goes on with console
        // output.
        _log_path.clear();
        EngineOutput::push_error("[Logger] No se pudo crear archivo de log: " +
                                 (chosen.empty() ? base + ".log" : chosen));
        return;
    }
    _log_path = chosen;
    _started_text = timestamp_text(now);
    write_header();
}

void Log::write_header() {
    const std::string header = "# Vordane Log File\n# Session: " + _session_id +
                               "\n# Started: " + _started_text +
                               "\n# Format: timestamp|session|level|category|message|context\n#\n";
    _log_file << header;
    _log_file.flush();
    // Equal counters mean that the file holds nothing but its header, which flush relies on. The
    // stream is opened in binary mode, so each newline is one byte and the count matches the size
    // on disk.
    _header_bytes = _file_bytes = header.size();
}

std::string Log::rotated_path(const std::string& current_path, int index) {
    const std::string suffix = ".log";
    const std::string stem = ends_with(current_path, suffix)
                                 ? current_path.substr(0, current_path.size() - suffix.size())
                                 : current_path;
    // The number goes before the suffix, so rotated files still end in ".log" and cleanup_old_logs
    // finds them. A path without the suffix gains it: "run" with index 2 gives "run.2.log".
    return stem + "." + std::to_string(index) + suffix;
}

void Log::rotate_file() {
    // The run's own name always holds the newest lines; older ones move one number up, the oldest beyond
    // the kept number is dropped. A rename that fails leaves that file where it is: the cap holds either
    // way, since the current file starts again empty.
    _log_file.close();
    // With five files kept, ".4" is removed, then ".3" moves to ".4", ".2" to ".3" and ".1" to
    // ".2", and the current file becomes ".1". Counting down frees each target name before it is
    // needed.
    UserDir::remove(rotated_path(_log_path, MAX_LOG_FILES - 1));
    for (int i = MAX_LOG_FILES - 2; i >= 1; --i) {
        const std::string from = rotated_path(_log_path, i);
        if (UserDir::exists(from)) std::rename(from.c_str(), rotated_path(_log_path, i + 1).c_str());
    }
    if (MAX_LOG_FILES > 1) std::rename(_log_path.c_str(), rotated_path(_log_path, 1).c_str());
    _log_file.open(_log_path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!_log_file.is_open()) {
        EngineOutput::push_error("[Logger] No se pudo crear archivo de log: " + _log_path);
        return;
    }
    write_header();
}

// These are ordinary INFO lines, subject to the filters. The add-on must be set up first, because
// its state is part of the text.
void Log::write_banner() {
    Host& host = Host::get();
    const bool debug_build = host.is_debug_build();
    const bool test_mode = _is_server && debug_build;
    info("System", SEPARATOR);
    info("System", std::string("Logger inicializado - Vordane v") + VERSION);
    info("System", "Session ID: " + _session_id);
    info("System", std::string("Modo: ") + (_is_server ? "Servidor" : "Cliente") +
                       " | Build: " + (debug_build ? "Debug" : "Release"));
    info("System", "OS: " + host.os_name() + " | " + host.engine_name() + ": " + host.engine_version_text());
    std::string status = test_mode ? ": Deshabilitado (modo test)"
                                   : (_crash_report_available ? ": Activo" : ": No disponible");
    info("System", CRASH_REPORT_LABEL + status);
    info("System", SEPARATOR);
}

void Log::flush() {
    if (_log_buffer.empty()) return;
    if (!_log_file.is_open()) {
        // Before the start the lines wait for the file; afterwards there is none to wait for.
        if (_started) _log_buffer.clear();
        return;
    }
    for (const std::string& line : _log_buffer) {
        // A file that already holds lines moves aside before this one would take it past the cap.
        if (_file_bytes > _header_bytes && _file_bytes + line.size() + 1 > max_file_bytes) {
            // With a cap of 1000 bytes and 900 already written, a line of 120 needs 121 with its
            // newline; 1021 is over the cap, so the file rotates first. A line larger than the cap
            // is still written whole into a fresh file.
            _log_file.flush();
            rotate_file();
            // If the new file cannot be opened, the rest of the batch is discarded by the clear
            // below.
            if (!_log_file.is_open()) break;
        }
        _log_file << line << '\n';
        _file_bytes += line.size() + 1;
    }
    if (_log_file.is_open()) _log_file.flush();
    _log_buffer.clear();
}

void Log::shutdown() {
    // The exit handler, leaving the tree and a direct call can all arrive here, and the flags make
    // the closing lines appear once per run. A logger that never started has nothing to close.
    if (!_started || _closed) return;
    uint64_t now = Host::get().ticks_msec();
    double seconds = static_cast<double>(now > _start_time ? now - _start_time : 0) / 1000.0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "Logger cerrando - Sesión duró %.1f segundos", seconds);
    info("System", SEPARATOR);
    info("System", buf);
    info("System", SEPARATOR);
    // The closing lines must be in the buffer before this flush. Once the file is closed, later
    // lines still reach the console but are dropped for the file.
    flush();
    if (_log_file.is_open()) _log_file.close();
    _closed = true;
}

// ---- files ----

int Log::cleanup_old_logs(int days_to_keep) {
    const std::string folder = UserDir::resolve(LOGS_FOLDER);
    if (!UserDir::is_directory(folder)) return 0;
    const int64_t now = Host::get().unix_time();
    // The widening comes before the multiplication, because more than 24855 days in seconds would
    // overflow a 32-bit int. Seven days give 604800.
    const int64_t max_age = static_cast<int64_t>(days_to_keep) * 86400;
    int deleted = 0;
    for (const std::string& name : UserDir::list(folder)) {
        const std::string path = folder + "/" + name;
        if (UserDir::is_directory(path) || !ends_with(name, ".log")) continue;
        // The file this run is still writing is never old, whatever the limit says.
        if (path == _log_path) continue;
        auto modified = UserDir::modified_time(path);
        // A file whose time cannot be read is kept.
        if (!modified) continue;
        // The age must exceed the limit, so a file exactly 604800 seconds old survives a limit of
        // seven days. Removals that fail are not counted.
        if (now - *modified > max_age && UserDir::remove(path)) ++deleted;
    }
    if (deleted > 0) info("System", "Logs antiguos eliminados: " + std::to_string(deleted));
    return deleted;
}

bool Log::export_logs(const std::string& destination_path) {
    // Puts the waiting lines into the file first, so the copy includes them. The copy covers the
    // current file and not the ones already rotated away.
    flush();
    if (_log_path.empty() || !UserDir::exists(_log_path)) {
        error("System", "No hay archivo de log para exportar");
        return false;
    }
    auto text = UserDir::read_text(_log_path);
    if (!text) {
        error("System", "No se pudo abrir archivo de log");
        return false;
    }
    // Replacing the open log file by a copy of itself would detach the file this run writes to.
    if (UserDir::resolve(destination_path) != _log_path && !UserDir::write_atomic(destination_path, *text)) {
        error("System", "No se pudo crear archivo de destino: " + destination_path);
        return false;
    }
    // Logged after the copy is made, so the exported text does not contain this line. Exporting
    // onto the log file itself writes nothing and still counts as success.
    info("System", "Logs exportados a: " + destination_path);
    return true;
}

// ---- free helpers ----

bool log_enabled(Log::Level level, const std::string& category) {
    // True means that the line passes min_level and the category lists. Whether it also reaches
    // the file depends on min_file_level, which is not checked here.
    const Log* log = Log::instance();
    return log != nullptr && log->is_enabled(level, category);
}

void log_debug(const std::string& category, const std::string& message, const Dict& context) {
    if (Log* log = Log::instance()) log->debug(category, message, context);
}
void log_info(const std::string& category, const std::string& message, const Dict& context) {
    if (Log* log = Log::instance()) log->info(category, message, context);
}
void log_warning(const std::string& category, const std::string& message, const Dict& context) {
    if (Log* log = Log::instance()) log->warning(category, message, context);
}
void log_error(const std::string& category, const std::string& message, const Dict& context) {
    if (Log* log = Log::instance()) log->error(category, message, context);
}
void log_critical(const std::string& category, const std::string& message, const Dict& context) {
    if (Log* log = Log::instance()) log->critical(category, message, context);
}

} // namespace vordane
