// The program's one logging service: the global service node "Log". Each line has a level, a category
// and a message with an optional context; lines that pass the filters go to the console, to the run's
// log file in "logs" under the per-user folder (in batches of ten) and, for errors, to the optional
// error-reporting add-on (crash_reporter.hpp). The file has a size cap: when a batch would take it past
// max_file_bytes it becomes "<name>.1.log" (the older ones moving to .2, .3, ...; the oldest beyond
// MAX_LOG_FILES dropped) and the run goes on in a fresh file of the run's own name.
//
// A line that is filtered out costs no formatting; a caller whose context is costly to build passes a
// function that builds it (the log_* overloads below), called only for a line that passes.
//
// Other code reaches it through Log::instance() or the free log_* helpers, which do nothing while the
// service is absent (tests of code that logs need no logger).
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/value.hpp"

#include <array>
#include <climits>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vordane {

class Log : public Node {
  public:
    enum class Level : int { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3, CRITICAL = 4 };

    static constexpr const char* SERVICE_NAME = "Log";
    static constexpr const char* VERSION = "0.1.0-alpha";
    // How the banner and the add-on lines name the error-reporting add-on.
    static constexpr const char* CRASH_REPORT_LABEL = "CrashReporter";
    static constexpr const char* LOGS_FOLDER = "logs";
    // Size cap of one log file, and how many files of a run are kept (the current one included).
    static constexpr size_t MAX_LOG_FILE_BYTES = 10 * 1024 * 1024;
    static constexpr int MAX_LOG_FILES = 5;
    static const std::array<const char*, 5> LEVEL_PREFIXES;
    static const std::array<const char*, 5> LEVEL_NAMES;
    static const std::array<const char*, 5> CRASH_REPORT_LEVEL_NAMES;
    static const std::vector<std::string> VALID_CATEGORIES;
    // 43 x U+2550.
    static const std::string SEPARATOR;
    // The hex pair that `movement` reads as "not given".
    static constexpr std::pair<int, int> NO_HEX{INT_MIN, INT_MIN};

    Log();
    ~Log() override;

    // The "Log" service of the running scene tree; nullptr when there is none.
    static Log* instance();
    // Plugs the logger into the engine's log sink: from then on the engine's lines go to the running
    // tree's "Log" service like any other line, and are not taken while there is none.
    static void connect_engine_log();

    Level min_level = Level::DEBUG;
    Level min_file_level = Level::INFO;
    // Allow-list (empty: all allowed) and block-list (checked first); exact, case-sensitive names.
    std::set<std::string> enabled_categories;
    std::set<std::string> disabled_categories;
    bool crash_report_enabled = true;
    Level crash_report_min_level = Level::ERROR;
    size_t max_file_bytes = MAX_LOG_FILE_BYTES;

    // Whether a line of this level and category passes the filters (and so would be formatted).
    bool is_enabled(Level level, const std::string& category) const;

    void debug(const std::string& category, const std::string& message, const Dict& context = {});
    void info(const std::string& category, const std::string& message, const Dict& context = {});
    void warning(const std::string& category, const std::string& message, const Dict& context = {});
    void error(const std::string& category, const std::string& message, const Dict& context = {});
    void critical(const std::string& category, const std::string& message, const Dict& context = {});
    void log_level(Level level, const std::string& category, const std::string& message,
                   const Dict& context = {});

    void network(const std::string& message, int64_t peer_id = 0, bool is_error = false);
    void match_event(const std::string& message, const std::string& match_id = "",
                     const std::string& player1 = "", const std::string& player2 = "");
    void combat(const std::string& message, const std::string& attacker = "",
                const std::string& defender = "", int64_t damage = -1);
    void movement(const std::string& message, const std::string& mech_name = "",
                  std::pair<int, int> from_hex = NO_HEX, std::pair<int, int> to_hex = NO_HEX);
    void heat(const std::string& message, const std::string& mech_name, int64_t current_heat,
              int64_t max_heat = 30);
    void ui(const std::string& message, const std::string& element = "");
    void test(const std::string& message, const Dict& context = {});

    void set_min_level(Level level);
    void enable_only_categories(const std::vector<std::string>& categories);
    void disable_categories(const std::vector<std::string>& categories);
    void enable_all_categories();
    void set_crash_report_enabled(bool enabled);
    bool is_crash_report_available() const { return _crash_report_available; }

    void capture_exception(const std::string& error_message, const Dict& context = {});
    void add_breadcrumb(const std::string& message, const std::string& category = "custom",
                        const Dict& data = {});

    std::string get_log_path() const { return _log_path; }
    std::string get_session_id() const { return _session_id; }
    int cleanup_old_logs(int days_to_keep = 7);
    bool export_logs(const std::string& destination_path);

    // Writes the buffered file lines now.
    void flush();
    // The end of the run: the closing lines, a flush and the file closed. Exit paths that end the process
    // without tearing the tree down call it; leaving the tree afterwards does not repeat it.
    void shutdown();

    bool is_started() const { return _started; }
    size_t buffered_line_count() const { return _log_buffer.size(); }

    static std::string level_file_name(Level level);
    // The path the file of `index` back takes when the run's file at `current_path` is rotated (1: the
    // most recent; "vordane_X.log" -> "vordane_X.1.log").
    static std::string rotated_path(const std::string& current_path, int index);

  protected:
    void _enter_tree() override;
    void _exit_tree() override;

  private:
    void start();
    void open_log_file();
    void setup_crash_reporter();
    void send_to_crash_reporter(Level level, const std::string& category, const std::string& message,
                                const Dict& context);
    void write_banner();
    void write_header();
    void rotate_file();
    std::string format_uptime() const;
    const std::string& timestamp_now();

    std::ofstream _log_file;
    std::string _log_path;
    std::string _session_id;
    std::string _started_text;
    size_t _file_bytes = 0;
    size_t _header_bytes = 0;
    // The last local time a line was stamped with, and its text (one conversion per second).
    std::array<int, 6> _stamp_time{};
    std::string _stamp_text;
    std::vector<std::string> _log_buffer;
    size_t _buffer_flush_size = 10;
    bool _is_server = false;
    uint64_t _start_time = 0;
    bool _crash_report_available = false;
    bool _started = false;
    bool _closed = false;
};

// Forward to the "Log" service when it exists; nothing otherwise.
void log_debug(const std::string& category, const std::string& message, const Dict& context = {});
void log_info(const std::string& category, const std::string& message, const Dict& context = {});
void log_warning(const std::string& category, const std::string& message, const Dict& context = {});
void log_error(const std::string& category, const std::string& message, const Dict& context = {});
void log_critical(const std::string& category, const std::string& message, const Dict& context = {});

// Whether the running "Log" service would write a line of this level and category.
bool log_enabled(Log::Level level, const std::string& category);

// The same with a context built by `make_context` only when the line passes the filters.
template <class MakeContext>
concept LogContextMaker = std::is_invocable_r_v<Dict, MakeContext>;

template <LogContextMaker MakeContext>
void log_line(Log::Level level, const std::string& category, const std::string& message,
              MakeContext&& make_context) {
    Log* log = Log::instance();
    if (log && log->is_enabled(level, category)) log->log_level(level, category, message, make_context());
}
template <LogContextMaker MakeContext>
void log_debug(const std::string& category, const std::string& message, MakeContext&& make_context) {
    log_line(Log::Level::DEBUG, category, message, std::forward<MakeContext>(make_context));
}
template <LogContextMaker MakeContext>
void log_info(const std::string& category, const std::string& message, MakeContext&& make_context) {
    log_line(Log::Level::INFO, category, message, std::forward<MakeContext>(make_context));
}
template <LogContextMaker MakeContext>
void log_warning(const std::string& category, const std::string& message, MakeContext&& make_context) {
    log_line(Log::Level::WARNING, category, message, std::forward<MakeContext>(make_context));
}

} // namespace vordane
