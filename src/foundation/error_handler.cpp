// The error toolkit's process-wide state and its operations.
#include "foundation/error_handler.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vordane {

using GameError = ErrorHandler::GameError;
using GameErrorPtr = ErrorHandler::GameErrorPtr;
using Result = ErrorHandler::Result;
using ErrorCategory = ErrorHandler::ErrorCategory;
using ErrorSeverity = ErrorHandler::ErrorSeverity;
using RecoveryStrategy = ErrorHandler::RecoveryStrategy;

namespace {

// Builds errors, remembers them and acts on them. An error given to handle_error() is stored,
// counted and shown to the callbacks, then logged, and then, if asked, recovered by the strategy
// it carries. The guarded calls and checks feed that same path, as do retries once their last
// attempt has failed, while the file functions only return a Result that the caller may pass to
// handle(). Errors travel as shared pointers, so the history, the callbacks and the caller hold
// the same object, and a change made by one is seen by the others.
struct RegisteredCallback {
    ErrorHandler::ErrorCallback callback;
    // An empty weak_ptr also counts as expired, so this flag tells a callback that never had an
    // owner from one whose owner is gone. Without it record() would skip the unowned ones.
    bool bound = false;
    std::weak_ptr<const void> owner;
};

struct HandlerState {
    std::deque<GameErrorPtr> history;
    // Errors per category name since the last clear_history(). A count is not lowered when an old
    // error drops out of the history: after 150 errors the counts add up to 150 while the history
    // holds 100.
    Dict counts;
    std::vector<RegisteredCallback> callbacks;
    ErrorHandler::UserNotificationCallback user_notification;
    std::function<void()> reconnect;
    std::function<void()> reload_state;
};

// The state is built on the first call, so code that runs during static initialisation can already
// report errors or register callbacks.
HandlerState& state() {
    static HandlerState s;
    return s;
}

// Used with the name lookups, which give "" for a value outside their enum; each caller picks the
// replacement that fits its own output.
std::string or_default(const std::string& text, const char* fallback) {
    return text.empty() ? fallback : text;
}

// Whole-file read that tells a missing file from one that cannot be read.
struct FileRead {
    // found without ok means that something is at the path but could not be read, and error then
    // holds the system's reason. With found false, error stays empty.
    bool found = false;
    bool ok = false;
    std::string text;
    std::string error;
};

FileRead read_file(const std::string& path) {
    FileRead out;
    const std::string resolved = UserDir::resolve(path);
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0) {
        // ENOENT and ENOTDIR both mean that nothing exists at this path. Another failure, such as
        // a folder that may not be searched, does not prove absence, so it counts as found but
        // unreadable.
        if (errno != ENOENT && errno != ENOTDIR) {
            out.found = true;
            out.error = std::strerror(errno);
        }
        return out;
    }
    out.found = true;
    // Opening a directory read-only can succeed and fail only at the first read, so it is turned
    // away here with the matching error text.
    if (S_ISDIR(st.st_mode)) {
        out.error = std::strerror(EISDIR);
        return out;
    }
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = std::strerror(errno);
        return out;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any data arrived; this is no failure, and the
            // same read is tried again.
            if (errno == EINTR) continue;
            out.error = std::strerror(errno);
            ::close(fd);
            return out;
        }
        // Zero bytes mark the end of the file. An empty file therefore ends with ok set and an
        // empty text.
        if (n == 0) break;
        out.text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out.ok = true;
    return out;
}

std::string two_digits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

// Indexed by the enum's number, so the order must follow ErrorCategory. These names are also the
// keys of the counts and the prefixes of the error codes, so renaming one changes both.
const std::array<const char*, 8> ErrorHandler::CATEGORY_NAMES = {
    "NETWORK", "FILE_SYSTEM", "GAME_STATE", "VALIDATION", "RESOURCE", "DATABASE", "AUTH", "UNKNOWN"};
const std::array<const char*, 4> ErrorHandler::SEVERITY_NAMES = {"LOW", "MEDIUM", "HIGH", "CRITICAL"};

std::string ErrorHandler::category_name(ErrorCategory category) {
    // The range check matters because an enum class variable can hold a number without an
    // enumerator, for instance after a cast from an int.
    int i = static_cast<int>(category);
    if (i < 0 || i >= static_cast<int>(CATEGORY_NAMES.size())) return "";
    return CATEGORY_NAMES[static_cast<size_t>(i)];
}

std::string ErrorHandler::severity_name(ErrorSeverity severity) {
    int i = static_cast<int>(severity);
    if (i < 0 || i >= static_cast<int>(SEVERITY_NAMES.size())) return "";
    return SEVERITY_NAMES[static_cast<size_t>(i)];
}

// Only a starting value for a new error. GRACEFUL_EXIT is not suggested for any category; it takes
// effect only when someone sets it on the error itself.
RecoveryStrategy ErrorHandler::suggested_strategy(ErrorCategory category) {
    switch (category) {
    case ErrorCategory::NETWORK:
        return RecoveryStrategy::RECONNECT;
    case ErrorCategory::FILE_SYSTEM:
        return RecoveryStrategy::RETRY;
    case ErrorCategory::GAME_STATE:
        return RecoveryStrategy::RELOAD_STATE;
    case ErrorCategory::VALIDATION:
        return RecoveryStrategy::NOTIFY_USER;
    case ErrorCategory::RESOURCE:
        return RecoveryStrategy::FALLBACK;
    case ErrorCategory::DATABASE:
        return RecoveryStrategy::RETRY;
    case ErrorCategory::AUTHENTICATION:
        return RecoveryStrategy::NOTIFY_USER;
    default:
        return RecoveryStrategy::NONE;
    }
}

// ---- GameError ----

GameError::GameError(std::string message_, ErrorCategory category_, ErrorSeverity severity_, Dict context_)
    : message(std::move(message_)), category(category_), severity(severity_), context(std::move(context_)) {
    timestamp = Host::get().ticks_msec();
    // The code is the category name plus the first four decimal digits of the message's hash: a
    // NETWORK message hashing to 305419896 gets "NETWORK-3054". The same category and message give
    // the same code, but different messages can share one, so it is no unique key. "UNK" appears
    // only for a category outside the enum; UNKNOWN itself gives "UNKNOWN-".
    error_code = or_default(category_name(category), "UNK") + "-" +
                 std::to_string(string_hash32(message)).substr(0, 4);
    // Code and strategy are fixed from the constructor's arguments. Changing category or message
    // later updates neither.
    recovery_strategy = suggested_strategy(category);
}

Dict GameError::to_dict() const {
    return Dict{{"message", message},
                {"category", or_default(category_name(category), "UNKNOWN")},
                {"severity", or_default(severity_name(severity), "MEDIUM")},
                {"error_code", error_code},
                {"timestamp", timestamp},
                {"context", context},
                {"stack_trace", stack_trace},
                {"retry_count", retry_count}};
}

std::string GameError::to_string() const {
    return "[" + error_code + "] " + or_default(category_name(category), "UNK") + ": " + message;
}

// ---- Result ----

Result Result::ok(Value value) {
    Result r;
    r._value = std::move(value);
    return r;
}

// The error pointer alone decides the state of a Result, so a null pointer passed here gives one
// that counts as ok and holds a null value.
Result Result::err(GameErrorPtr game_error) {
    Result r;
    r._error = std::move(game_error);
    return r;
}

// Only builds the error. Nothing is recorded, logged or recovered until the Result goes through
// handle().
Result Result::error(const std::string& message, ErrorCategory category, ErrorSeverity severity,
                     const Dict& context) {
    return err(std::make_shared<GameError>(message, category, severity, context));
}

Value Result::unwrap() const {
    // The line goes straight to the engine output; the error is not added to the history or the
    // counts by being unwrapped.
    if (_error) {
        EngineOutput::push_error("Intentando unwrap un Result con error: " + _error->message);
        return Value();
    }
    return _value;
}

Value Result::unwrap_or(const Value& default_value) const {
    return _error ? default_value : _value;
}

// Returns the same object so that on_ok() and on_error() can be chained; for one Result at most
// one of the two runs its callback. An empty callback is skipped.
const Result& Result::on_ok(const std::function<void(const Value&)>& callback) const {
    if (!_error && callback) callback(_value);
    return *this;
}

const Result& Result::on_error(const std::function<void(const GameErrorPtr&)>& callback) const {
    if (_error && callback) callback(_error);
    return *this;
}

// ---- reporting ----

GameErrorPtr ErrorHandler::report(const std::string& message, ErrorCategory category, ErrorSeverity severity,
                                  const Dict& context, bool auto_recover) {
    auto error = std::make_shared<GameError>(message, category, severity, context);
    handle_error(error, auto_recover);
    return error;
}

void ErrorHandler::handle_error(const GameErrorPtr& error, bool auto_recover) {
    if (!error) return;
    // Recording comes first and runs the callbacks, so a callback that changes the error's
    // severity or recovery_strategy still affects the logging and recovery below. The category has
    // already been counted by then.
    record(error);
    log_error(*error);
    if (auto_recover) recover(*error);
}

void ErrorHandler::handle(const Result& result, bool auto_recover) {
    if (result.is_ok()) return;
    handle_error(result.get_error(), auto_recover);
}

void ErrorHandler::record(const GameErrorPtr& error) {
    HandlerState& s = state();
    s.history.push_back(error);
    // The newest error is added before trimming, so the 101st pushes out the oldest and the
    // history stays at 100.
    while (s.history.size() > static_cast<size_t>(MAX_HISTORY_SIZE))
        s.history.pop_front();
    const std::string key = or_default(category_name(error->category), "UNKNOWN");
    s.counts.set(key, s.counts.get_int(key, 0) + 1);
    // A callback may register another one; the copy keeps this round to the ones registered before.
    std::vector<RegisteredCallback> callbacks = s.callbacks;
    for (const RegisteredCallback& c : callbacks) {
        // Ownership is checked right before each call, so a callback whose owner was destroyed by
        // an earlier callback in this same round is skipped too.
        if (!c.callback || (c.bound && c.owner.expired())) continue;
        c.callback(error);
    }
}

void ErrorHandler::log_error(const GameError& error) {
    const std::string category = or_default(category_name(error.category), "System");
    Dict context = error.context;
    context.set("error_code", error.error_code);
    context.set("severity", or_default(severity_name(error.severity), "MEDIUM"));
    if (!error.stack_trace.empty()) context.set("stack", error.stack_trace);

    Log* log = Log::instance();
    const bool low = error.severity == ErrorSeverity::LOW;
    // A severity outside the enum has no name and is treated as MEDIUM, matching the name put into
    // the context above. HIGH and CRITICAL both end up at the critical level.
    const bool medium = error.severity == ErrorSeverity::MEDIUM || severity_name(error.severity).empty();
    if (log) {
        if (low)
            log->warning(category, error.message, context);
        else if (medium)
            log->error(category, error.message, context);
        else
            log->critical(category, error.message, context);
        return;
    }
    // Without a logger the line goes to the engine output. The text lacks its opening bracket
    // because the branches below add it, which lets the severe one read "[CRITICAL][NETWORK-3054]
    // message | context".
    const std::string text = error.error_code + "] " + error.message + " | " + Value(context).to_string();
    if (low)
        EngineOutput::push_warning("[" + text);
    else if (medium)
        EngineOutput::push_error("[" + text);
    else
        EngineOutput::push_error("[CRITICAL][" + text);
}

// Acts on the strategy stored in the error, not on its category. A missing callback leaves a
// warning instead, so an unconfigured recovery remains visible.
void ErrorHandler::recover(const GameError& error) {
    HandlerState& s = state();
    switch (error.recovery_strategy) {
    case RecoveryStrategy::NOTIFY_USER:
        if (s.user_notification)
            s.user_notification(error.message, error.severity);
        else
            EngineOutput::push_warning("User notification pending: " + error.message);
        break;
    case RecoveryStrategy::RECONNECT:
        if (s.reconnect)
            s.reconnect();
        else
            EngineOutput::push_warning("Reconnect callback not set");
        break;
    case RecoveryStrategy::RELOAD_STATE:
        if (s.reload_state)
            s.reload_state();
        else
            EngineOutput::push_warning("Reload state callback not set");
        break;
    case RecoveryStrategy::GRACEFUL_EXIT: {
        EngineOutput::push_error("CRITICAL ERROR - Exiting: " + error.message);
        log_critical("System", "Graceful exit due to: " + error.message);
        Host& host = Host::get();
        // In a debug build the error is only logged and the program carries on, so callers must
        // not count on this branch ending the process.
        if (!host.is_debug_build()) {
            // The process ends without the tree's teardown: the logger must write its closing lines and
            // the batch still in memory now, or they are lost.
            if (Log* log = Log::instance()) log->shutdown();
            host.quit_now(GRACEFUL_EXIT_CODE);
        }
        break;
    }
    // NONE, RETRY and FALLBACK do nothing here. An error carrying RETRY is not repeated by the
    // handler; the caller has to use retry_operation() for that.
    default:
        break;
    }
}

// ---- guarded calls and checks ----

Value ErrorHandler::safe_call(const MethodTable* object, const std::string& method, const Array& args,
                              const Value& default_value) {
    if (!object) {
        // Reported with recovery on, and GAME_STATE suggests RELOAD_STATE, so a call on a null
        // object also runs the reload callback if one is set.
        report("Objeto null al llamar '" + method + "'", ErrorCategory::GAME_STATE, ErrorSeverity::MEDIUM,
               Dict{{"method", method}});
        return default_value;
    }
    const MethodTable::Method* fn = object->find(method);
    // An entry that exists but holds an empty function is treated like a missing method, since
    // calling it would throw.
    if (!fn || !*fn) {
        report("Método '" + method + "' no existe en " + object->get_class_name(), ErrorCategory::GAME_STATE,
               ErrorSeverity::MEDIUM, Dict{{"method", method}, {"class", object->get_class_name()}});
        return default_value;
    }
    return (*fn)(args);
}

bool ErrorHandler::check(bool condition, const std::string& message, ErrorCategory category,
                         ErrorSeverity severity, const Dict& context) {
    // Recovery is off: a failed check is recorded and logged but does not notify the user or
    // reconnect, whatever its category. check_not_null() does recover, and its default category
    // VALIDATION leads to the user notification.
    if (!condition) report(message, category, severity, context, false);
    return condition;
}

bool ErrorHandler::check_not_null(const Value& value, const std::string& value_name, ErrorCategory category) {
    if (!value.is_null()) return true;
    report("Valor '" + value_name + "' es null", category, ErrorSeverity::MEDIUM,
           Dict{{"value_name", value_name}}, true);
    return false;
}

bool ErrorHandler::check_not_null(const void* value, const std::string& value_name, ErrorCategory category) {
    // Only whether the pointer is null matters, so it is mapped to a plain true or a null value
    // and shares the check above.
    return check_not_null(value ? Value(true) : Value(), value_name, category);
}

// ---- files ----

Result ErrorHandler::safe_read_json(const std::string& path, const Value& default_value) {
    (void)default_value;
    FileRead read = read_file(path);
    if (!read.found) {
        return Result::error("Archivo no encontrado: " + path, ErrorCategory::FILE_SYSTEM,
                             ErrorSeverity::MEDIUM, Dict{{"path", path}});
    }
    if (!read.ok) {
        return Result::error("No se puede abrir archivo: " + path + " (Error: " + read.error + ")",
                             ErrorCategory::FILE_SYSTEM, ErrorSeverity::MEDIUM,
                             Dict{{"path", path}, {"error_code", read.error}});
    }
    JsonParseResult parsed = parse_json(read.text);
    if (!parsed.ok) {
        return Result::error("JSON inválido en " + path + ": " + parsed.error_message + " (línea " +
                                 std::to_string(parsed.error_line) + ")",
                             ErrorCategory::FILE_SYSTEM, ErrorSeverity::MEDIUM,
                             Dict{{"path", path}, {"error_line", parsed.error_line}});
    }
    return Result::ok(std::move(parsed.value));
}

Result ErrorHandler::safe_write_json(const std::string& path, const Value& data, const std::string& indent) {
    namespace fs = std::filesystem;
    const std::string resolved = UserDir::resolve(path);
    const std::string folder = fs::path(resolved).parent_path().string();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        // Checks the folder again even when creation reported no error, because a non-directory
        // may occupy the path. In that case there is no error code to quote, and the ENOTDIR text
        // stands in for it.
        if (ec || !fs::is_directory(folder)) {
            std::string reason = ec ? ec.message() : std::strerror(ENOTDIR);
            return Result::error("No se puede crear directorio: " + folder, ErrorCategory::FILE_SYSTEM,
                                 ErrorSeverity::HIGH, Dict{{"path", folder}, {"error_code", reason}});
        }
    }
    std::string reason;
    // The folder has to exist by now. Write failures are graded HIGH, while the readers grade
    // theirs MEDIUM, so passing one to handle() logs it as critical.
    if (!UserDir::write_atomic(resolved, to_json(data, JsonOptions{true, indent}), &reason)) {
        return Result::error("No se puede escribir archivo: " + path + " (Error: " + reason + ")",
                             ErrorCategory::FILE_SYSTEM, ErrorSeverity::HIGH,
                             Dict{{"path", path}, {"error_code", reason}});
    }
    return Result::ok(true);
}

Result ErrorHandler::safe_read_text(const std::string& path) {
    FileRead read = read_file(path);
    if (!read.found) {
        return Result::error("Archivo no encontrado: " + path, ErrorCategory::FILE_SYSTEM,
                             ErrorSeverity::MEDIUM, Dict{{"path", path}});
    }
    // Unlike the JSON reader's, this message carries no error text; the context still does.
    if (!read.ok) {
        return Result::error("No se puede abrir archivo: " + path, ErrorCategory::FILE_SYSTEM,
                             ErrorSeverity::MEDIUM, Dict{{"path", path}, {"error_code", read.error}});
    }
    return Result::ok(std::move(read.text));
}

// ---- callbacks and state ----

void ErrorHandler::on_error(ErrorCallback callback) {
    state().callbacks.push_back({std::move(callback), false, {}});
}

void ErrorHandler::on_error(ErrorCallback callback, std::weak_ptr<const void> owner) {
    state().callbacks.push_back({std::move(callback), true, std::move(owner)});
}

void ErrorHandler::set_user_notification_callback(UserNotificationCallback callback) {
    state().user_notification = std::move(callback);
}

// Setting an empty function removes the callback, and recover() goes back to its warning. The same
// holds for the other two setters.
void ErrorHandler::set_reconnect_callback(std::function<void()> callback) {
    state().reconnect = std::move(callback);
}

void ErrorHandler::set_reload_state_callback(std::function<void()> callback) {
    state().reload_state = std::move(callback);
}

// The list is a snapshot, oldest first, that later reports do not alter. Its entries are still the
// shared error objects.
std::vector<GameErrorPtr> ErrorHandler::get_error_history() {
    return std::vector<GameErrorPtr>(state().history.begin(), state().history.end());
}

Dict ErrorHandler::get_error_counts() {
    return state().counts;
}

GameErrorPtr ErrorHandler::get_last_error() {
    return state().history.empty() ? nullptr : state().history.back();
}

void ErrorHandler::clear_history() {
    // History and counts are cleared together; registered callbacks and recovery hooks stay.
    state().history.clear();
    state().counts.clear();
}

// ---- retries and the report ----

Result ErrorHandler::retry_attempts(const std::function<Result()>& attempt, int max_retries) {
    // At least one attempt also guarantees that last is set when the loop ends, which the lines
    // after it rely on.
    const int attempts = std::max(1, max_retries);
    GameErrorPtr last;
    for (int n = 1; n <= attempts; ++n) {
        Result result = attempt();
        if (result.is_ok()) return result;
        last = result.get_error();
        // Holds the number of the attempt that failed, so after three failures the final error
        // says 3.
        last->retry_count = n;
        // Only failures with another attempt to follow get a warning: three attempts give "1/3"
        // and "2/3". The last one is reported through handle_error() instead, and the earlier
        // errors are not recorded here.
        if (n < attempts)
            EngineOutput::push_warning("Retry " + std::to_string(n) + "/" + std::to_string(attempts) +
                                       " for: " + last->message);
    }
    // Raised before handling, because log_error() picks its level from the severity; afterwards
    // would be too late for the log line.
    last->severity = ErrorSeverity::HIGH;
    handle_error(last, true);
    return Result::err(last);
}

std::string ErrorHandler::generate_error_report() {
    const std::string separator = Log::SEPARATOR;
    const LocalDateTime t = Host::get().local_time();
    char generated[48];
    std::snprintf(generated, sizeof generated, "%04d-%s-%sT%s:%s:%s", t.year, two_digits(t.month).c_str(),
                  two_digits(t.day).c_str(), two_digits(t.hour).c_str(), two_digits(t.minute).c_str(),
                  two_digits(t.second).c_str());
    std::vector<std::string> lines = {
        separator, "ERROR REPORT - Vordane",   std::string("Generated: ") + generated, separator,
        "",        "ERROR COUNTS BY CATEGORY:"};
    for (const auto& [category, count] : state().counts)
        lines.push_back("  " + category + ": " + std::to_string(count.as_int()));
    lines.push_back("");
    lines.push_back("RECENT ERRORS (last 10):");
    const auto& history = state().history;
    // Index of the oldest error to show: with 37 in the history it is 27, so entries 27 to 36 are
    // listed, the newest last. Ten or fewer are all shown.
    const size_t first = history.size() > 10 ? history.size() - 10 : 0;
    for (size_t i = first; i < history.size(); ++i) {
        const GameError& e = *history[i];
        lines.push_back("  [" + e.error_code + "] " + e.message);
        if (e.stack_trace.empty()) continue;
        size_t start = 0;
        for (;;) {
            // Splits the trace at line breaks so that each part gets its own indent. When no
            // further break is found, the rest of the text is the last part.
            size_t end = e.stack_trace.find('\n', start);
            lines.push_back("    " +
                            e.stack_trace.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    lines.push_back("");
    lines.push_back(separator);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\n";
        out += lines[i];
    }
    return out;
}

} // namespace vordane
