// The error toolkit: categorised, graded errors with a stable code and a suggested recovery, a result
// type holding a value or an error, a process-wide history (newest 100) with counts per category,
// callbacks, recovery by strategy, guarded calls and checks, safe file reading and writing, retries and
// a text report. Every recorded error is logged through the Log service at a level chosen by severity.
// Everything is static: the state is shared by the whole process.
#pragma once

#include "engine/core/value.hpp"
#include "foundation/method_table.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vordane {

class ErrorHandler {
  public:
    enum class ErrorCategory : int {
        NETWORK = 0,
        FILE_SYSTEM = 1,
        GAME_STATE = 2,
        VALIDATION = 3,
        RESOURCE = 4,
        DATABASE = 5,
        AUTHENTICATION = 6,
        UNKNOWN = 7
    };
    enum class ErrorSeverity : int { LOW = 0, MEDIUM = 1, HIGH = 2, CRITICAL = 3 };
    enum class RecoveryStrategy : int {
        NONE = 0,
        RETRY = 1,
        FALLBACK = 2,
        NOTIFY_USER = 3,
        RECONNECT = 4,
        RELOAD_STATE = 5,
        GRACEFUL_EXIT = 6
    };

    static const std::array<const char*, 8> CATEGORY_NAMES;
    static const std::array<const char*, 4> SEVERITY_NAMES;
    static constexpr int MAX_HISTORY_SIZE = 100;
    // Exit status of a graceful exit.
    static constexpr int GRACEFUL_EXIT_CODE = 1;

    // Display name of a category ("AUTH" for AUTHENTICATION); "" for a value outside the enum.
    static std::string category_name(ErrorCategory category);
    // "" for a value outside the enum.
    static std::string severity_name(ErrorSeverity severity);
    static RecoveryStrategy suggested_strategy(ErrorCategory category);

    class GameError {
      public:
        explicit GameError(std::string message, ErrorCategory category = ErrorCategory::UNKNOWN,
                           ErrorSeverity severity = ErrorSeverity::MEDIUM, Dict context = {});

        std::string message;
        ErrorCategory category = ErrorCategory::UNKNOWN;
        ErrorSeverity severity = ErrorSeverity::MEDIUM;
        Dict context;
        uint64_t timestamp = 0;
        // The host offers no call stack, so this stays "".
        std::string stack_trace;
        std::string error_code;
        RecoveryStrategy recovery_strategy = RecoveryStrategy::NONE;
        int retry_count = 0;
        int max_retries = 3;

        Dict to_dict() const;
        // "[code] CATEGORY: message".
        std::string to_string() const;
    };
    using GameErrorPtr = std::shared_ptr<GameError>;

    class Result {
      public:
        Result() = default;
        static Result ok(Value value = {});
        static Result err(GameErrorPtr game_error);
        static Result error(const std::string& message, ErrorCategory category = ErrorCategory::UNKNOWN,
                            ErrorSeverity severity = ErrorSeverity::MEDIUM, const Dict& context = {});

        bool is_ok() const { return _error == nullptr; }
        bool is_error() const { return _error != nullptr; }
        // The value; on an error result an engine error line and null.
        Value unwrap() const;
        Value unwrap_or(const Value& default_value) const;
        const GameErrorPtr& get_error() const { return _error; }
        const Result& on_ok(const std::function<void(const Value&)>& callback) const;
        const Result& on_error(const std::function<void(const GameErrorPtr&)>& callback) const;

      private:
        Value _value;
        GameErrorPtr _error;
    };

    using ErrorCallback = std::function<void(const GameErrorPtr&)>;
    using UserNotificationCallback = std::function<void(const std::string& message, ErrorSeverity severity)>;

    ErrorHandler() = delete;

    static GameErrorPtr report(const std::string& message, ErrorCategory category = ErrorCategory::UNKNOWN,
                               ErrorSeverity severity = ErrorSeverity::MEDIUM, const Dict& context = {},
                               bool auto_recover = true);
    static void handle_error(const GameErrorPtr& error, bool auto_recover = true);
    static void handle(const Result& result, bool auto_recover = true);

    // Calls the operation once. A Result it returns is passed on; any other value (null and false
    // included) becomes an ok result holding it; an operation returning nothing gives an ok result.
    template <class F> static Result try_operation(F&& operation) {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_same_v<std::decay_t<R>, Result>) {
            return operation();
        } else if constexpr (std::is_void_v<R>) {
            operation();
            return Result::ok();
        } else {
            return Result::ok(Value(operation()));
        }
    }

    // Calls the named method of the object's table. A missing object or method is reported (GAME_STATE,
    // with recovery) and gives the default.
    static Value safe_call(const MethodTable* object, const std::string& method, const Array& args = {},
                           const Value& default_value = {});
    static bool check(bool condition, const std::string& message,
                      ErrorCategory category = ErrorCategory::VALIDATION,
                      ErrorSeverity severity = ErrorSeverity::MEDIUM, const Dict& context = {});
    // A null value (or a null pointer) is missing.
    static bool check_not_null(const Value& value, const std::string& value_name,
                               ErrorCategory category = ErrorCategory::VALIDATION);
    static bool check_not_null(const void* value, const std::string& value_name,
                               ErrorCategory category = ErrorCategory::VALIDATION);

    // Paths resolve through UserDir. These return error results without recording or logging them.
    static Result safe_read_json(const std::string& path, const Value& default_value = {});
    static Result safe_write_json(const std::string& path, const Value& data,
                                  const std::string& indent = "\t");
    static Result safe_read_text(const std::string& path);

    static void on_error(ErrorCallback callback);
    // A callback bound to an owner's lifetime token; it stops being called once the owner is gone.
    static void on_error(ErrorCallback callback, std::weak_ptr<const void> owner);
    static void set_user_notification_callback(UserNotificationCallback callback);
    static void set_reconnect_callback(std::function<void()> callback);
    static void set_reload_state_callback(std::function<void()> callback);

    static std::vector<GameErrorPtr> get_error_history();
    static Dict get_error_counts();
    static GameErrorPtr get_last_error();
    static void clear_history();

    // Up to max_retries attempts, one after another. A count below 1 still makes one attempt: a result
    // that claimed success without ever running the operation would hide its failure. After the last
    // failed attempt the error is raised to HIGH and handled with recovery. delay_ms and category are
    // accepted and not used.
    template <class F>
    static Result retry_operation(F&& operation, int max_retries = 3, int delay_ms = 1000,
                                  ErrorCategory category = ErrorCategory::UNKNOWN) {
        (void)delay_ms;
        (void)category;
        return retry_attempts([&operation]() { return try_operation(operation); }, max_retries);
    }

    static std::string generate_error_report();

  private:
    static Result retry_attempts(const std::function<Result()>& attempt, int max_retries);
    static void record(const GameErrorPtr& error);
    static void log_error(const GameError& error);
    static void recover(const GameError& error);
};

} // namespace vordane
