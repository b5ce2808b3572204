/*
 * Exercises the static error handler from report to recovery: history and counts, log output,
 * callbacks, Result values, retries, graceful exit, file helpers and the text report. The
 * handler's state is shared by the whole process, so the fixture resets it around each test. Most
 * tests create an error, then read it back through the history, the last error, or an
 * OutputCapture holding the engine's printed, warning and error lines. Passing false as the last
 * argument of a report leaves recovery out, which keeps its output and callbacks away from tests
 * that only look at recording.
 */
#include "foundation/error_handler.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "log_fixture.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using EH = ErrorHandler;
using Cat = EH::ErrorCategory;
using Sev = EH::ErrorSeverity;
using Strategy = EH::RecoveryStrategy;
using test::contains;

class ErrorHandlerTest : public test::LogFixture {
  protected:
    void SetUp() override {
        // The base fixture goes up first and comes down last, so the handler is reset while the
        // log fixture is still in place.
        LogFixture::SetUp();
        EH::clear_history();
        EH::set_user_notification_callback(nullptr);
        EH::set_reconnect_callback(nullptr);
        EH::set_reload_state_callback(nullptr);
    }
    void TearDown() override {
        // Callbacks in these tests capture locals of the test body by reference, and those locals
        // are already gone when TearDown runs. Nothing may report an error before these three
        // calls have dropped them.
        EH::set_user_notification_callback(nullptr);
        EH::set_reconnect_callback(nullptr);
        EH::set_reload_state_callback(nullptr);
        EH::clear_history();
        LogFixture::TearDown();
    }
    // Owner of the error callbacks a test registers; they stop with the test.
    std::shared_ptr<char> owner = std::make_shared<char>(0);
};

// The code is the category's short name plus the first four characters of the message hash in
// decimal: a hash of 3051234567 would give AUTH-3051. It depends on nothing else, so the same text
// in the same category repeats its code, and two different messages can share one.
TEST_F(ErrorHandlerTest, CodeIsCategoryNameAndFourDigitsOfTheMessageHash) {
    OutputCapture quiet;
    auto error = EH::report("Token rejected", Cat::AUTHENTICATION, Sev::LOW, {}, false);
    EXPECT_EQ(error->error_code, "AUTH-" + std::to_string(string_hash32("Token rejected")).substr(0, 4));
    EXPECT_EQ(EH::report("Token rejected", Cat::AUTHENTICATION, Sev::LOW, {}, false)->error_code,
              error->error_code);
    // A number outside the enum must still yield a usable code, so it falls back to the UNK
    // prefix.
    EXPECT_EQ(EH::GameError("x", static_cast<Cat>(42)).error_code.substr(0, 4), "UNK-");
    EXPECT_EQ(error->to_string(), "[" + error->error_code + "] AUTH: Token rejected");
    EXPECT_EQ(error->recovery_strategy, Strategy::NOTIFY_USER);
    EXPECT_EQ(error->stack_trace, "");
    Dict d = error->to_dict();
    EXPECT_EQ(d.get_string("category"), "AUTH");
    EXPECT_EQ(d.get_string("severity"), "LOW");
    // The comparison is by position, so the order in which to_dict lists its keys is fixed here as
    // well as their names.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"message", "category", "severity", "error_code",
                                                  "timestamp", "context", "stack_trace", "retry_count"}));
}

TEST_F(ErrorHandlerTest, HistoryKeepsTheNewestHundredWhileCountsKeepAdding) {
    OutputCapture quiet;
    // 101 reports are one more than the history holds: e0 falls out, e1 becomes the front and e100
    // is the last. The counts don't shrink with it: 51 even numbers go to DATABASE and 50 odd ones
    // to NETWORK, 101 together.
    for (int i = 0; i < 101; ++i)
        EH::report("e" + std::to_string(i), i % 2 ? Cat::NETWORK : Cat::DATABASE, Sev::LOW, {}, false);
    auto history = EH::get_error_history();
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(history.front()->message, "e1");
    EXPECT_EQ(EH::get_last_error()->message, "e100");
    Dict counts = EH::get_error_counts();
    // Categories appear in the order they were first reported, and i = 0 is a DATABASE error.
    EXPECT_EQ(counts.keys(), (std::vector<std::string>{"DATABASE", "NETWORK"}));
    EXPECT_EQ(counts.get_int("DATABASE") + counts.get_int("NETWORK"), 101);
}

TEST_F(ErrorHandlerTest, SeverityChoosesTheLogLevelAndCategoryTheLogCategory) {
    set_run(false, true);
    SceneTree tree;
    start_log(tree);
    struct Case {
        Sev severity;
        int output; // 1 warning, 2 error
        const char* tag;
    };
    const Case cases[] = {{Sev::LOW, 1, "WARN "},
                          {Sev::MEDIUM, 2, "❌ ERROR"},
                          {Sev::HIGH, 2, "🔥 CRIT "},
                          {Sev::CRITICAL, 2, "🔥 CRIT "}};
    // A new capture for each case keeps the line count to that case's single report. HIGH and
    // CRITICAL share one log level, so only the severity field at the end of the line tells them
    // apart.
    for (const Case& c : cases) {
        OutputCapture out;
        auto e = EH::report("bad", Cat::AUTHENTICATION, c.severity, Dict{{"user", "ann"}}, false);
        const auto& lines = c.output == 1 ? out.warnings : out.errors;
        ASSERT_EQ(lines.size(), 1u) << c.tag;
        // The caller's context comes first in the line, then the error_code and severity that the
        // handler adds. A search is used because the tag need not start the line.
        EXPECT_NE(lines[0].find(std::string(c.tag) + " [AUTH] bad | user=ann, error_code=" + e->error_code +
                                ", severity=" + EH::severity_name(c.severity)),
                  std::string::npos)
            << lines[0];
    }
}

// No logger is started here, so the handler writes to the engine itself: LOW as a warning, MEDIUM
// and HIGH as errors, with HIGH marked by a [CRITICAL] prefix. The added fields follow as JSON
// instead of the logger's key=value form.
TEST_F(ErrorHandlerTest, WithoutTheLoggerErrorsGoToTheEngineOutputs) {
    OutputCapture out;
    auto low = EH::report("low", Cat::UNKNOWN, Sev::LOW, {}, false);
    auto medium = EH::report("medium", Cat::UNKNOWN, Sev::MEDIUM, {}, false);
    auto high = EH::report("high", Cat::UNKNOWN, Sev::HIGH, {}, false);
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0], "[" + low->error_code + "] low | {\"error_code\":\"" + low->error_code +
                                   "\",\"severity\":\"LOW\"}");
    ASSERT_EQ(out.errors.size(), 2u);
    EXPECT_EQ(out.errors[0].rfind("[" + medium->error_code + "] medium | ", 0), 0u);
    EXPECT_EQ(out.errors[1].rfind("[CRITICAL][" + high->error_code + "] high | ", 0), 0u);
}

TEST_F(ErrorHandlerTest, RecoveryFollowsTheCategorysStrategy) {
    std::vector<std::string> calls;
    EH::set_user_notification_callback(
        [&](const std::string& m, Sev s) { calls.push_back("notify:" + m + ":" + EH::severity_name(s)); });
    EH::set_reconnect_callback([&] { calls.push_back("reconnect"); });
    EH::set_reload_state_callback([&] { calls.push_back("reload"); });
    struct Case {
        Cat category;
        std::vector<std::string> expected;
    };
    // An empty list means that none of the three callbacks is called for the category, not that
    // its strategy does nothing else.
    const Case cases[] = {{Cat::NETWORK, {"reconnect"}},
                          {Cat::FILE_SYSTEM, {}},
                          {Cat::GAME_STATE, {"reload"}},
                          {Cat::VALIDATION, {"notify:m:HIGH"}},
                          {Cat::RESOURCE, {}},
                          {Cat::DATABASE, {}},
                          {Cat::AUTHENTICATION, {"notify:m:HIGH"}},
                          {Cat::UNKNOWN, {}}};
    OutputCapture quiet;
    for (const Case& c : cases) {
        calls.clear();
        EH::report("m", c.category, Sev::HIGH);
        EXPECT_EQ(calls, c.expected) << EH::category_name(c.category);
        calls.clear();
        // The same report without recovery must leave the list empty, which shows that the calls
        // above come from the recovery step and not from recording.
        EH::report("m", c.category, Sev::HIGH, {}, false);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(ErrorHandlerTest, MissingRecoveryCallbacksDegradeToOneWarning) {
    const std::pair<Cat, std::string> cases[] = {{Cat::NETWORK, "Reconnect callback not set"},
                                                 {Cat::GAME_STATE, "Reload state callback not set"},
                                                 {Cat::VALIDATION, "User notification pending: m"}};
    for (const auto& [category, warning] : cases) {
        OutputCapture out;
        // MEDIUM matters here: its own report goes to the error output, so the one warning counted
        // is the recovery's. A LOW report would add a second warning.
        EH::report("m", category, Sev::MEDIUM);
        ASSERT_EQ(out.warnings.size(), 1u);
        EXPECT_EQ(out.warnings[0], warning);
    }
}

TEST_F(ErrorHandlerTest, ChecksRecordButOnlyTheNullCheckRecovers) {
    int notified = 0;
    EH::set_user_notification_callback([&](const std::string&, Sev) { ++notified; });
    OutputCapture quiet;
    EXPECT_TRUE(EH::check(true, "fine"));
    EXPECT_TRUE(EH::get_error_history().empty());
    EXPECT_FALSE(EH::check(false, "broken"));
    EXPECT_EQ(EH::get_last_error()->message, "broken");
    EXPECT_EQ(notified, 0);
    // Only null fails this check; zero is a value like any other and records nothing.
    EXPECT_TRUE(EH::check_not_null(Value(0), "zero"));
    EXPECT_FALSE(EH::check_not_null(Value(), "unit"));
    EXPECT_EQ(EH::get_last_error()->message, "Valor 'unit' es null");
    EXPECT_EQ(EH::get_last_error()->context.get_string("value_name"), "unit");
    EXPECT_FALSE(EH::check_not_null(nullptr, "pointer"));
    // Both null failures notified the user, while the failed plain check before them was recorded
    // without doing so.
    EXPECT_EQ(notified, 2);
}

TEST_F(ErrorHandlerTest, SafeCallReachesOnlyTheObjectsOwnMethods) {
    MethodTable table("Mech");
    table.add("add", [](const Array& args) { return Value(args.at(0).as_int() + args.at(1).as_int()); });
    OutputCapture out;
    EXPECT_EQ(EH::safe_call(&table, "add", Array{2, 3}), Value(5));
    EXPECT_TRUE(EH::get_error_history().empty());

    // An unknown method gives back the caller's fallback instead of throwing, but it is still
    // recorded as a GAME_STATE error and recovery runs, hence the reload warning below.
    EXPECT_EQ(EH::safe_call(&table, "explode", {}, Value("fallback")), Value("fallback"));
    auto e = EH::get_last_error();
    EXPECT_EQ(e->message, "Método 'explode' no existe en Mech");
    EXPECT_EQ(e->category, Cat::GAME_STATE);
    EXPECT_EQ(e->context.get_string("class"), "Mech");
    EXPECT_TRUE(contains(out.warnings, "Reload state callback not set"));

    // With no fallback passed, the result is null.
    EXPECT_TRUE(EH::safe_call(nullptr, "add").is_null());
    EXPECT_EQ(EH::get_last_error()->message, "Objeto null al llamar 'add'");
}

TEST_F(ErrorHandlerTest, ResultsCarryAValueOrAnError) {
    OutputCapture out;
    EH::handle(EH::Result::ok(1));
    EXPECT_TRUE(EH::get_error_history().empty());

    auto failed = EH::Result::error("nope", Cat::RESOURCE);
    EXPECT_TRUE(EH::get_error_history().empty()); // making a result records nothing
    // Unwrapping an error yields null and prints a message, so a null result alone doesn't tell
    // failure from an ok value that is null.
    EXPECT_TRUE(failed.unwrap().is_null());
    EXPECT_EQ(out.errors, std::vector<std::string>{"Intentando unwrap un Result con error: nope"});
    EXPECT_EQ(failed.unwrap_or(7), Value(7));
    int seen = 0;
    // Only the branch that matches the result runs: the failed one adds 10 through on_error, the
    // ok one below adds 100 through on_ok, giving 110.
    failed.on_ok([&](const Value&) { seen += 1; }).on_error([&](const EH::GameErrorPtr&) { seen += 10; });
    EH::Result::ok("v").on_ok([&](const Value& v) { seen += v == Value("v") ? 100 : 0; });
    EXPECT_EQ(seen, 110);

    // An operation that returns a Result has it passed through as it is, not wrapped in a second
    // one.
    EXPECT_EQ(EH::try_operation([] { return EH::Result::error("inner"); }).get_error()->message, "inner");
    // A plain return value is always wrapped as ok, even false. An operation signals failure by
    // returning an error Result.
    auto wrapped = EH::try_operation([] { return false; });
    EXPECT_TRUE(wrapped.is_ok());
    EXPECT_EQ(wrapped.unwrap(), Value(false));
    // An operation that returns nothing counts as ok with a null value.
    EXPECT_TRUE(EH::try_operation([] {}).unwrap().is_null());
}

TEST_F(ErrorHandlerTest, RetryStopsAtTheFirstSuccess) {
    int attempts = 0;
    OutputCapture out;
    // No limit is passed, and the warnings show the default of 3. Attempts 1 and 2 fail with one
    // warning each, attempt 3 succeeds, and the failures on the way never reach the history.
    auto result = EH::retry_operation([&] {
        ++attempts;
        return attempts < 3 ? EH::Result::error("flaky") : EH::Result::ok("done");
    });
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(result.unwrap(), Value("done"));
    EXPECT_EQ(out.warnings, (std::vector<std::string>{"Retry 1/3 for: flaky", "Retry 2/3 for: flaky"}));
    EXPECT_TRUE(EH::get_error_history().empty());
}

TEST_F(ErrorHandlerTest, RetryGivesUpWithAHighSeverityRecordedError) {
    int attempts = 0;
    OutputCapture out;
    auto result = EH::retry_operation(
        [&] {
            ++attempts;
            // The operation reports LOW, yet the final error is HIGH: giving up raises the
            // severity whatever the operation chose.
            return EH::Result::error("down", Cat::NETWORK, Sev::LOW);
        },
        2);
    EXPECT_EQ(attempts, 2);
    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.get_error()->retry_count, 2);
    EXPECT_EQ(result.get_error()->severity, Sev::HIGH);
    ASSERT_EQ(EH::get_error_history().size(), 1u);
    // The caller receives the very error that was recorded. Two failed attempts leave one history
    // entry, because only the final failure is reported.
    EXPECT_EQ(EH::get_last_error(), result.get_error());
    EXPECT_TRUE(contains(out.warnings, "Reconnect callback not set")); // recovery ran
    EXPECT_TRUE(contains(out.errors, "[CRITICAL]["));                  // logged as critical
}

TEST_F(ErrorHandlerTest, RetryWithoutRetriesStillTriesOnce) {
    for (int max_retries : {0, -3}) {
        // SetUp runs once for the whole test, so the failure recorded with 0 retries has to be
        // cleared before the pass with -3 counts its own.
        EH::clear_history();
        int attempts = 0;
        OutputCapture quiet;
        auto failed = EH::retry_operation(
            [&] {
                ++attempts;
                return EH::Result::error("never worked");
            },
            max_retries);
        // A limit of zero or less still means one attempt, counted as 1 in retry_count, and
        // without any "Retry" line.
        EXPECT_EQ(attempts, 1);
        EXPECT_TRUE(failed.is_error()); // never a success that did not happen
        EXPECT_EQ(failed.get_error()->retry_count, 1);
        EXPECT_EQ(EH::get_error_history().size(), 1u);
        EXPECT_FALSE(contains(quiet.warnings, "Retry "));

        auto worked = EH::retry_operation([] { return 5; }, max_retries);
        EXPECT_EQ(worked.unwrap(), Value(5));
    }
}

TEST_F(ErrorHandlerTest, GracefulExitFlushesTheLogBeforeEndingARelease) {
    // The second flag is what differs from the debug-build test below; with it false, the graceful
    // exit really ends the run.
    set_run(false, false);
    SceneTree tree;
    Log* log = start_log(tree);
    const std::string path = log->get_log_path();
    OutputCapture out;
    log->info("Test", "still buffered");
    std::vector<int> exits;
    std::string file_at_exit;
    // This handler takes the place of the real quit and reads the log file at that very moment.
    // Reading it after handle_error returned would not prove that the buffered lines were written
    // before the exit.
    Host::get().set_quit_now_handler([&](int code) {
        exits.push_back(code);
        file_at_exit = *UserDir::read_text(path);
    });
    auto error = std::make_shared<EH::GameError>("corrupt state", Cat::GAME_STATE, Sev::CRITICAL);
    // Set by hand, because a GAME_STATE error would otherwise ask for a reload.
    error->recovery_strategy = Strategy::GRACEFUL_EXIT;
    EH::handle_error(error);
    // The file checks below depend on this, since file_at_exit is filled only when the handler
    // runs.
    ASSERT_EQ(exits, std::vector<int>{EH::GRACEFUL_EXIT_CODE});
    EXPECT_TRUE(contains(out.errors, "CRITICAL ERROR - Exiting: corrupt state"));
    auto lines = test::split_lines(file_at_exit);
    EXPECT_TRUE(contains(lines, "|still buffered|"));
    EXPECT_TRUE(contains(lines, "|CRITICAL|SYSTEM|Graceful exit due to: corrupt state|"));
    EXPECT_TRUE(contains(lines, "|Logger cerrando - Sesión duró"));
}

TEST_F(ErrorHandlerTest, GracefulExitInADebugBuildCarriesOn) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    int exits = 0;
    Host::get().set_quit_now_handler([&](int) { ++exits; });
    OutputCapture out;
    auto error = std::make_shared<EH::GameError>("odd", Cat::UNKNOWN);
    error->recovery_strategy = Strategy::GRACEFUL_EXIT;
    EH::handle_error(error);
    // In a debug build the exit is logged but not carried out, and the logger stays open, as the
    // message below shows.
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(contains(out.errors, "Graceful exit due to: odd"));
    log->info("Test", "still running");
    EXPECT_TRUE(contains(out.printed, "still running"));
}

TEST_F(ErrorHandlerTest, SafeFileOperationsReturnErrorsWithoutRecordingThem) {
    OutputCapture out;
    auto missing = EH::safe_read_json("nothing.json");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.get_error()->message, "Archivo no encontrado: nothing.json");
    EXPECT_EQ(missing.get_error()->category, Cat::FILE_SYSTEM);

    ASSERT_TRUE(UserDir::write_atomic("bad.json", "{ invalid json }"));
    auto bad = EH::safe_read_json("bad.json");
    ASSERT_TRUE(bad.is_error());
    EXPECT_EQ(bad.get_error()->message.rfind("JSON inválido en bad.json: ", 0), 0u);
    EXPECT_EQ(bad.get_error()->context.get_int("error_line"), 1);

    // A directory exists but can't be opened as a file, so this passes the not-found check and
    // reaches the separate open error.
    ASSERT_TRUE(UserDir::make_dirs("a_dir"));
    auto dir = EH::safe_read_text("a_dir");
    ASSERT_TRUE(dir.is_error());
    EXPECT_EQ(dir.get_error()->message, "No se puede abrir archivo: a_dir");
    EXPECT_FALSE(dir.get_error()->context.get_string("error_code").empty());
    auto dir_json = EH::safe_read_json("a_dir");
    ASSERT_TRUE(dir_json.is_error());
    // The JSON reader puts the error code into the message too, while the text reader leaves it in
    // the context only.
    EXPECT_EQ(dir_json.get_error()->message, "No se puede abrir archivo: a_dir (Error: " +
                                                 dir_json.get_error()->context.get_string("error_code") +
                                                 ")");

    auto write_dir = EH::safe_write_json("a_dir", Dict{});
    ASSERT_TRUE(write_dir.is_error());
    EXPECT_EQ(write_dir.get_error()->message.rfind("No se puede escribir archivo: a_dir (Error: ", 0), 0u);
    EXPECT_EQ(write_dir.get_error()->severity, Sev::HIGH);

    // A plain file sits where a folder is needed, so the write fails while creating the directory,
    // before any file is opened.
    ASSERT_TRUE(UserDir::write_atomic("blocker", "x"));
    auto no_folder = EH::safe_write_json("blocker/inner/x.json", Dict{});
    ASSERT_TRUE(no_folder.is_error());
    EXPECT_EQ(no_folder.get_error()->message.rfind("No se puede crear directorio: ", 0), 0u);

    // These helpers only return their errors; none of the failures above touched the history, the
    // counts' callbacks or the outputs.
    EXPECT_TRUE(EH::get_error_history().empty());
    EXPECT_TRUE(out.errors.empty() && out.warnings.empty());
}

TEST_F(ErrorHandlerTest, WrittenJsonIsSortedAndReadsBack) {
    Dict data{{"b", 2}, {"a", Dict{{"z", true}, {"c", "t"}}}};
    auto written = EH::safe_write_json("saves/deep/data.json", data);
    ASSERT_TRUE(written.is_ok());
    EXPECT_EQ(written.unwrap(), Value(true));
    EXPECT_EQ(*UserDir::read_text("saves/deep/data.json"), to_json(data, JsonOptions{true, "\t"}));
    // Character 0 is the brace, 1 the line break and 2 the tab, so "a" is the first key in the
    // file although the data lists "b" first.
    EXPECT_EQ(UserDir::read_text("saves/deep/data.json")->find("\t\"a\""), 2u);
    auto read = EH::safe_read_json("user://saves/deep/data.json");
    ASSERT_TRUE(read.is_ok());
    EXPECT_EQ(read.unwrap(), Value(data));
    EXPECT_EQ(EH::safe_read_text("saves/deep/data.json").unwrap().as_string(),
              *UserDir::read_text("saves/deep/data.json"));
}

TEST_F(ErrorHandlerTest, CallbacksSeeEveryRecordedErrorAndSurviveAClear) {
    std::vector<std::string> seen;
    EH::on_error([&](const EH::GameErrorPtr& e) { seen.push_back("a:" + e->message); }, owner);
    EH::on_error([&](const EH::GameErrorPtr& e) { seen.push_back("b:" + e->message); }, owner);
    OutputCapture quiet;
    EH::report("one", Cat::UNKNOWN, Sev::LOW, {}, false);
    // Clearing drops errors and counts but keeps the registered callbacks, which go on running in
    // the order they were added.
    EH::clear_history();
    EXPECT_TRUE(EH::get_error_history().empty());
    EXPECT_TRUE(EH::get_error_counts().empty());
    EH::report("two", Cat::UNKNOWN, Sev::LOW, {}, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:one", "b:one", "a:two", "b:two"}));
    // This releases the test's only reference to the owner. The handler must not keep it alive
    // itself, or the third report would still reach both callbacks.
    owner.reset();
    EH::report("three", Cat::UNKNOWN, Sev::LOW, {}, false);
    EXPECT_EQ(seen.size(), 4u); // the owner is gone, so are its callbacks
}

TEST_F(ErrorHandlerTest, ReportListsCountsAndTheLastTenErrors) {
    OutputCapture quiet;
    for (int i = 0; i < 12; ++i)
        EH::report("e" + std::to_string(i), i < 2 ? Cat::NETWORK : Cat::DATABASE, Sev::LOW, {}, false);
    auto lines = test::split_lines(EH::generate_error_report());
    // The counts cover all 12 errors, with NETWORK first because e0 and e1 were reported first.
    // The timestamp is compared as fixed text, so the test relies on a clock that stands still.
    const std::vector<std::string> head = {Log::SEPARATOR,
                                           "ERROR REPORT - Vordane",
                                           "Generated: 2026-03-14T15:09:26",
                                           Log::SEPARATOR,
                                           "",
                                           "ERROR COUNTS BY CATEGORY:",
                                           "  NETWORK: 2",
                                           "  DATABASE: 10",
                                           "",
                                           "RECENT ERRORS (last 10):"};
    // Ten error lines follow the heading, then a blank line and the closing separator.
    ASSERT_EQ(lines.size(), head.size() + 10 + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    auto history = EH::get_error_history();
    // The last ten of 12 begin at index 2, so e0 and e1 show up in the counts but not in this
    // list.
    EXPECT_EQ(lines[head.size()], "  [" + history[2]->error_code + "] e2");
    EXPECT_EQ(lines[head.size() + 9], "  [" + history[11]->error_code + "] e11");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), Log::SEPARATOR);
}

} // namespace
} // namespace vordane
