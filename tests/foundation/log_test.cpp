/*
 * Runs the logger from start to shutdown and compares the exact text it leaves on the captured
 * console and in its file, along with what it passes to a fake crash reporter. Tests choose client
 * or server and debug or release before start_log, since the start already logs a banner
 * describing them. File checks read the disk, so they first flush, fill a batch of ten lines or
 * let the tree go. Line positions rest on five header lines and seven banner lines standing ahead
 * of a test's own output.
 */
#include "foundation/log.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/crash_reporter.hpp"
#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vordane {
namespace {

using test::contains;
using test::FakeCrashReporter;
using Level = Log::Level;

class LogTest : public test::LogFixture {};

// The trailing space pads INFO to the five letters of ERROR. Expected lines add " [" after it, so
// two spaces stand before the category.
const std::string INFO_PREFIX = "\u2139\uFE0F INFO ";
const std::string WARN_PREFIX = "\u26A0\uFE0F WARN ";

TEST_F(LogTest, ConsoleLineCarriesUptimePrefixUpperCategoryAndContextInInsertionOrder) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    // 1,234,567 microseconds must print as 1.234, so the part below a millisecond is cut off and
    // not rounded.
    time.clock.advance_usec(1'234'567);
    OutputCapture out;
    log->info("Combat", "hit");
    // The keys are deliberately out of alphabetical order: a sorted context would print a=x first.
    log->info("Combat", "hit", Dict{{"z", 1}, {"a", "x"}, {"r", 1.5}});
    ASSERT_EQ(out.printed.size(), 2u);
    EXPECT_EQ(out.printed[0], "[1.234] " + INFO_PREFIX + " [COMBAT] hit");
    EXPECT_EQ(out.printed[1], "[1.234] " + INFO_PREFIX + " [COMBAT] hit | z=1, a=x, r=1.5");
}

// The uptime prefix is the run's seconds with three decimals, as "%.3f" writes them: leading zeros of
// the milliseconds, the minute and hour marks, a day and a run of months.
TEST_F(LogTest, UptimePrefixIsSecondsWithThreeDecimalsAtAnyLength) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    // Keep the marks ascending. The loop advances the clock by the unsigned difference ms -
    // elapsed, which would wrap round to a huge step if a mark were smaller than the one before.
    const uint64_t marks[] = {0,      1,         9,         10,         99,           100,
                              999,    1000,      1001,      1234,       59'999,       60'000,
                              61'005, 3'599'999, 3'600'000, 86'400'123, 9'999'999'999};
    uint64_t elapsed = 0;
    for (uint64_t ms : marks) {
        // The clock moves by steps, not to absolute times: from mark 10 to mark 99 it advances 89
        // ms, that is 89,000 microseconds.
        time.clock.advance_usec((ms - elapsed) * 1000);
        elapsed = ms;
        // A new capture for each mark keeps the size check below at exactly one line.
        OutputCapture out;
        log->info("Combat", "hit");
        char expected[48];
        std::snprintf(expected, sizeof expected, "[%.3f] ", static_cast<double>(ms) / 1000.0);
        ASSERT_EQ(out.printed.size(), 1u);
        EXPECT_EQ(out.printed[0], expected + INFO_PREFIX + " [COMBAT] hit") << ms;
    }
}

TEST_F(LogTest, EachLevelGoesToItsConsoleOutput) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    struct Case {
        Level level;
        const char* prefix;
        int output; // 0 print, 1 warning, 2 error
    };
    const Case cases[] = {{Level::DEBUG, "🔍 DEBUG", 0},
                          {Level::INFO, "\u2139\uFE0F INFO ", 0},
                          {Level::WARNING, "\u26A0\uFE0F WARN ", 1},
                          {Level::ERROR, "❌ ERROR", 2},
                          {Level::CRITICAL, "🔥 CRIT ", 2}};
    for (const Case& c : cases) {
        OutputCapture out;
        log->log_level(c.level, "Test", "m");
        // The order here must match the numbers in Case::output, which index this array. The loop
        // then also proves that the other two outputs stayed empty.
        const std::vector<std::string>* outputs[] = {&out.printed, &out.warnings, &out.errors};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(outputs[i]->size(), i == c.output ? 1u : 0u) << c.prefix;
        ASSERT_EQ(outputs[c.output]->size(), 1u);
        EXPECT_EQ((*outputs[c.output])[0], std::string("[0.000] ") + c.prefix + " [TEST] m");
    }
}

TEST_F(LogTest, FileLineHasSortedCompactJsonOrEndsWithABarWithoutContext) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    log->flush();
    OutputCapture quiet;
    log->warning("net", "a|b");
    log->warning("Net", "ctx", Dict{{"z", 1}, {"a", Dict{{"y", true}, {"b", "t"}}}});
    log->flush();
    auto lines = body_lines(log);
    const std::string head = "2026-03-14 15:09:26|" + log->get_session_id() + "|WARNING|NET|";
    ASSERT_EQ(lines.size(), 9u); // seven banner lines, then ours
    // A bar inside the message is written as it is, so splitting a file line at every bar does not
    // reliably give back its fields. The last bar closes the message, with the empty context after
    // it.
    EXPECT_EQ(lines[7], head + "a|b|");
    // Keys are sorted at both levels: z, a becomes a, z, and the nested y, b becomes b, y. The
    // console would keep the insertion order.
    EXPECT_EQ(lines[8], head + R"(ctx|{"a":{"b":"t","y":true},"z":1})");
}

// Text from outside (a peer's call name, a file's content) cannot forge a line or drive the terminal:
// control characters are escaped on the console as in the file, and text without them is unchanged.
TEST_F(LogTest, ControlCharactersCannotForgeALine) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    log->flush();
    const std::string forged = "x\n[0.000] \U0001F525 CRIT  [SYSTEM] forged\x1b[2J\r\x7f\xc2\x9b\xff";
    const std::string escaped =
        "x\\n[0.000] \U0001F525 CRIT  [SYSTEM] forged\\u001b[2J\\r\\u007f\\u009b\\xff";
    OutputCapture out;
    log->warning("Network", "Remote call dropped", Dict{{"call", forged}});
    log->warning("Network", forged);
    // A backslash already in the text is not doubled, so a typed \n and an escaped newline look
    // alike in the output.
    log->info("Test", "plain \\n stays, as do \u00e9 and \u2550");
    ASSERT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.warnings[0], "[0.000] " + WARN_PREFIX + " [NETWORK] Remote call dropped | call=" + escaped);
    EXPECT_EQ(out.warnings[1], "[0.000] " + WARN_PREFIX + " [NETWORK] " + escaped);
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_EQ(out.printed[0], "[0.000] " + INFO_PREFIX + " [TEST] plain \\n stays, as do \u00e9 and \u2550");

    log->flush();
    auto lines = body_lines(log);
    ASSERT_EQ(lines.size(), 10u); // seven banner lines, then ours, one line each
    const std::string head = "2026-03-14 15:09:26|" + log->get_session_id() + "|WARNING|NETWORK|";
    // Index 7 is the line that carried the text in its context; index 8 is the one that had it as
    // its message.
    EXPECT_EQ(lines[8], head + escaped + "|");
}

TEST_F(LogTest, HeaderNamesSessionAndStartTime) {
    set_run(false, false);
    SceneTree tree;
    Log* log = start_log(tree);
    EXPECT_EQ(log->get_session_id().size(), 8u);
    for (char c : log->get_session_id())
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    // The name is built from the fixture's fixed local time, and this is the first logger in the
    // emptied folder, so no number is appended.
    EXPECT_EQ(std::filesystem::path(log->get_log_path()).filename(), "vordane_20260314_150926.log");
    EXPECT_EQ(std::filesystem::path(log->get_log_path()).parent_path(), UserDir::resolve("logs"));
    auto lines = file_lines(log);
    std::vector<std::string> header = {"# Vordane Log File", "# Session: " + log->get_session_id(),
                                       "# Started: 2026-03-14 15:09:26",
                                       "# Format: timestamp|session|level|category|message|context", "#"};
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), header);
}

TEST_F(LogTest, CategoryFiltersCompareExactly) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    OutputCapture out;
    log->disable_categories({"Combat"});
    // Filters compare the category as the caller wrote it, not the upper-case form that is
    // printed. Both names would show as [COMBAT], yet "combat" passes while "Combat" is dropped.
    log->info("combat", "lower");
    log->info("Combat", "exact");
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_NE(out.printed[0].find("[COMBAT] lower"), std::string::npos);

    out.printed.clear();
    log->enable_all_categories();
    log->enable_only_categories({"Heat"}); // lacks "System": its own confirmation is filtered out
    log->info("Heat", "kept");
    log->info("heat", "dropped");
    log->info("System", "dropped");
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_NE(out.printed[0].find("[HEAT] kept"), std::string::npos);

    out.printed.clear();
    // With "System" on the list the confirmation itself gets through, and its 2 counts the names
    // in the list.
    log->enable_only_categories({"System", "Heat"});
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_NE(out.printed[0].find("Categorías habilitadas: 2"), std::string::npos);
}

TEST_F(LogTest, MinLevelChangeAnnouncesItselfOnlyWhenItStillPasses) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    OutputCapture out;
    // The new threshold is in force before the announcement is logged at INFO, so raising it to
    // ERROR silences its own message. Going back to INFO lets the message through.
    log->set_min_level(Level::ERROR);
    EXPECT_TRUE(out.printed.empty());
    log->set_min_level(Level::INFO);
    ASSERT_EQ(out.printed.size(), 1u);
    EXPECT_NE(out.printed[0].find("[SYSTEM] Nivel de log cambiado a: INFO"), std::string::npos);
    EXPECT_EQ(log->min_file_level, Level::DEBUG); // only the console threshold moves
}

TEST_F(LogTest, NothingReachesDiskBeforeTheTenthLine) {
    set_run(false, false);
    SceneTree tree;
    Log* log = start_log(tree);
    // Empties the buffer of banner lines first. They would otherwise count towards the ten that
    // trigger a write, and the batch would go out too early.
    log->flush();
    const size_t on_disk = test::LogFixture::file_lines(log).size();
    OutputCapture quiet;
    for (int i = 1; i <= 9; ++i)
        log->info("Test", "line " + std::to_string(i));
    EXPECT_EQ(file_lines(log).size(), on_disk);
    EXPECT_EQ(log->buffered_line_count(), 9u);
    // The tenth line is written during its own call and takes the nine waiting lines with it, in
    // order, which leaves the buffer empty.
    log->info("Test", "line 10");
    auto lines = file_lines(log);
    ASSERT_EQ(lines.size(), on_disk + 10);
    EXPECT_NE(lines[on_disk].find("|line 1|"), std::string::npos);
    EXPECT_NE(lines.back().find("|line 10|"), std::string::npos);
    EXPECT_EQ(log->buffered_line_count(), 0u);
}

TEST_F(LogTest, BuildTypeSetsBothThresholds) {
    {
        set_run(false, false);
        SceneTree tree;
        Log* log = start_log(tree);
        OutputCapture out;
        log->debug("Test", "hidden");
        EXPECT_TRUE(out.printed.empty());
        // Lowering the minimum level in a release run opens the console to DEBUG but leaves the
        // file threshold alone, so the next line is printed and never stored.
        log->set_min_level(Level::DEBUG);
        log->debug("Test", "console only");
        log->flush();
        EXPECT_TRUE(contains(out.printed, "console only"));
        EXPECT_FALSE(contains(file_lines(log), "console only"));
    }
    {
        set_run(false, true);
        SceneTree tree;
        Log* log = start_log(tree);
        OutputCapture out;
        log->debug("Test", "everywhere");
        log->flush();
        EXPECT_TRUE(contains(out.printed, "everywhere"));
        EXPECT_TRUE(contains(file_lines(log), "|DEBUG|TEST|everywhere|"));
    }
}

TEST_F(LogTest, BannerDescribesTheRun) {
    set_run(false, false);
    SceneTree tree;
    // Opened before the logger starts, because the banner is printed during the start.
    OutputCapture out;
    Log* log = start_log(tree);
    ASSERT_EQ(out.printed.size(), 7u);
    const std::string head = "[0.000] " + INFO_PREFIX + " [SYSTEM] ";
    EXPECT_EQ(out.printed[0], head + Log::SEPARATOR);
    EXPECT_EQ(out.printed[1], head + "Logger inicializado - Vordane v0.1.0-alpha");
    EXPECT_EQ(out.printed[2], head + "Session ID: " + log->get_session_id());
    EXPECT_EQ(out.printed[3], head + "Modo: Cliente | Build: Release");
    // rfind with position 0 tests for a prefix; the engine version that follows depends on the
    // build and is left unchecked.
    EXPECT_EQ(out.printed[4].rfind(head + "OS: Linux | " + Host::get().engine_name() + ": ", 0), 0u);
    EXPECT_EQ(out.printed[5], head + "CrashReporter: No disponible");
    EXPECT_EQ(out.printed[6], head + Log::SEPARATOR);
    EXPECT_EQ(Log::SEPARATOR.size(), 43u * 3u); // U+2550 is three bytes
}

TEST_F(LogTest, ServerInDebugBuildNeverTouchesTheAddOn) {
    auto fake = std::make_shared<FakeCrashReporter>();
    fake->next_event_id = "evt";
    // Installed before the logger starts, so a tag or context set during the start would be
    // counted too.
    CrashReporter::install(fake);
    set_run(true, true);
    SceneTree tree;
    OutputCapture out;
    Log* log = start_log(tree);
    log->error("Match", "boom");
    log->critical("Match", "worse");
    log->add_breadcrumb("crumb");
    // Zero covers the start, an error, a critical line and an explicit breadcrumb: in this mode
    // the add-on is bypassed altogether, not just for events.
    EXPECT_EQ(fake->calls, 0);
    EXPECT_FALSE(log->is_crash_report_available());
    EXPECT_FALSE(log->crash_report_enabled);
    EXPECT_TRUE(contains(out.printed, "Modo: Servidor | Build: Debug"));
    EXPECT_TRUE(contains(out.printed, "CrashReporter: Deshabilitado (modo test)"));
}

TEST_F(LogTest, ClientHandsErrorsToTheAddOn) {
    auto fake = std::make_shared<FakeCrashReporter>();
    CrashReporter::install(fake);
    set_run(false, false);
    SceneTree tree;
    OutputCapture out;
    Log* log = start_log(tree);
    EXPECT_TRUE(log->is_crash_report_available());
    EXPECT_TRUE(contains(out.printed, "CrashReporter: Activo"));
    // Tags and the context are set once during the start, before any error. The checks below
    // depend on the order of the first three: session, client or server, build.
    ASSERT_EQ(fake->tags.size(), 5u);
    EXPECT_EQ(fake->tags[0], std::make_pair(std::string("session_id"), log->get_session_id()));
    EXPECT_EQ(fake->tags[1].second, "client");
    EXPECT_EQ(fake->tags[2].second, "release");
    ASSERT_EQ(fake->contexts.size(), 1u);
    EXPECT_EQ(fake->contexts[0].second.get_string("version"), "0.1.0-alpha");

    log->warning("Net", "below the add-on's threshold");
    EXPECT_TRUE(fake->crumbs.empty());
    log->error("Network", "lost", Dict{{"peer", 3}});
    log->critical("Match", "fatal");
    ASSERT_EQ(fake->crumbs.size(), 2u);
    EXPECT_EQ(fake->crumbs[0].message, "[NETWORK] lost");
    // The breadcrumb's category is lower-case, while the message beside it carries the upper-case
    // form in brackets.
    EXPECT_EQ(fake->crumbs[0].category, "network");
    EXPECT_EQ(fake->crumbs[0].level, "error");
    EXPECT_EQ(fake->crumbs[0].type, "default");
    EXPECT_EQ(fake->crumbs[0].data.get_int("peer"), 3);
    EXPECT_EQ(fake->crumbs[1].level, "fatal");
    ASSERT_EQ(fake->captures.size(), 2u);
    // The add-on receives plain numbers, 3 for ERROR and 4 for CRITICAL, whereas the breadcrumbs
    // name the same levels "error" and "fatal".
    EXPECT_EQ(fake->captures[0].level, 3);
    EXPECT_EQ(fake->captures[1].level, 4);

    log->set_crash_report_enabled(false);
    EXPECT_TRUE(contains(out.printed, "CrashReporter deshabilitado"));
    log->error("Network", "not handed");
    EXPECT_EQ(fake->captures.size(), 2u);

    // Without breadcrumb support an error is still captured as an event: the captures go from 2 to
    // 3 and the breadcrumbs stay at 2.
    fake->breadcrumbs = false;
    log->set_crash_report_enabled(true);
    log->error("Network", "event only");
    EXPECT_EQ(fake->crumbs.size(), 2u);
    EXPECT_EQ(fake->captures.size(), 3u);
}

TEST_F(LogTest, EventIdLineReachesTheFileBeforeItsErrorLine) {
    auto fake = std::make_shared<FakeCrashReporter>();
    fake->next_event_id = "ev-42";
    CrashReporter::install(fake);
    // A debug run is needed here, because the line with the event ID is logged at DEBUG and a
    // release run would keep it out of the file.
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    OutputCapture quiet;
    log->error("Save", "disk full");
    log->flush();
    auto lines = body_lines(log);
    ASSERT_GE(lines.size(), 2u);
    // The error goes to the add-on before its own file line is buffered. The returned ID is logged
    // in between, so it ends up second to last.
    EXPECT_NE(lines[lines.size() - 2].find("|DEBUG|SYSTEM|CrashReporter event enviado: ev-42|"),
              std::string::npos);
    EXPECT_NE(lines.back().find("|ERROR|SAVE|disk full|"), std::string::npos);
    EXPECT_EQ(fake->captures.size(), 1u); // the DEBUG line is not handed on again
}

TEST_F(LogTest, HeatLevelFollowsTheRatio) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    struct Case {
        int heat;
        int max;
        const char* tag;
    };
    // The limits are inclusive where the cases touch them: 27/30 is 0.9 and warns, 21/30 is 0.7
    // and informs, 20/30 is about 0.67 and stays at DEBUG. A maximum of zero must not break the
    // line: any 5/0 warns while 0/0 is DEBUG, and the negative ratio of 10/-30 is DEBUG as well.
    const Case cases[] = {{27, 30, "WARN"}, {21, 30, "INFO"}, {20, 30, "DEBUG"},
                          {5, 0, "WARN"},   {0, 0, "DEBUG"},  {10, -30, "DEBUG"}};
    for (const Case& c : cases) {
        OutputCapture out;
        log->heat("hot", "Atlas", c.heat, c.max);
        // Joins the two outputs a heat line may use. Errors are left out on purpose of the check:
        // a line logged as an error would make the count zero and fail.
        std::vector<std::string> all = out.printed;
        all.insert(all.end(), out.warnings.begin(), out.warnings.end());
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NE(all[0].find(std::string(c.tag)), std::string::npos) << c.heat << "/" << c.max;
        EXPECT_NE(all[0].find("[HEAT] hot | mech=Atlas, heat=" + std::to_string(c.heat) +
                              ", max=" + std::to_string(c.max)),
                  std::string::npos);
    }
}

TEST_F(LogTest, ConvenienceLinesBuildTheirContexts) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    struct Case {
        std::function<void()> write;
        std::string expected;
    };
    // Arguments that are empty or left at their default add no key. Damage shows the difference
    // between zero and not given: combat with an explicit 0 prints damage=0, while combat("miss")
    // prints no context at all.
    const std::vector<Case> cases = {
        {[&] { log->network("up"); }, "[NETWORK] up"},
        {[&] { log->network("up", 7); }, "[NETWORK] up | peer_id=7"},
        {[&] { log->match_event("found", "m1", "", "bob"); }, "[MATCH] found | match_id=m1, player2=bob"},
        {[&] { log->combat("hit", "a", "", 0); }, "[COMBAT] hit | attacker=a, damage=0"},
        {[&] { log->combat("miss"); }, "[COMBAT] miss"},
        {[&] {
             // The -1 is an ordinary coordinate and is printed; a hex is left out only when it
             // equals the default or NO_HEX as a whole.
             log->movement("moved", "Atlas", {3, -1});
         },
         "[MOVEMENT] moved | mech=Atlas, from=3,-1"},
        {[&] {
             log->movement("moved", "", Log::NO_HEX, {0, 2});
         },
         "[MOVEMENT] moved | to=0,2"},
        {[&] { log->ui("tap", "End"); }, "[UI] tap | element=End"},
        {[&] {
             log->test("t", Dict{{"k", "v"}});
         },
         "[TEST] t | k=v"},
    };
    for (const Case& c : cases) {
        OutputCapture out;
        c.write();
        ASSERT_EQ(out.printed.size(), 1u) << c.expected;
        const std::string& line = out.printed[0];
        // Compares the end of the line from the category onwards, so an unexpected extra key would
        // fail just as a wrong value would.
        EXPECT_EQ(line.substr(line.size() - c.expected.size()), c.expected);
    }
    OutputCapture out;
    // The third argument turns the message into an error, which moves it from the printed lines to
    // the error output.
    log->network("down", 0, true);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_NE(out.errors[0].find("❌ ERROR [NETWORK] down"), std::string::npos);
}

TEST_F(LogTest, TwoLoggersStartedInTheSameSecondKeepSeparateFiles) {
    set_run(false, false);
    SceneTree first_tree;
    Log* first = start_log(first_tree);
    SceneTree second_tree;
    Log* second = start_log(second_tree);
    ASSERT_FALSE(first->get_log_path().empty());
    ASSERT_FALSE(second->get_log_path().empty());
    EXPECT_NE(first->get_log_path(), second->get_log_path());
    // The clock stands still, so both loggers ask for the same name; the second gets _2 appended
    // instead of writing into the first one's file.
    EXPECT_EQ(std::filesystem::path(second->get_log_path()).filename(), "vordane_20260314_150926_2.log");
    EXPECT_EQ(file_lines(first)[1], "# Session: " + first->get_session_id());
    EXPECT_EQ(file_lines(second)[1], "# Session: " + second->get_session_id());
}

TEST_F(LogTest, LinesBeforeTheStartWaitForTheHeader) {
    set_run(false, false);
    auto owned = std::make_unique<Log>();
    // Taken before the pointer is moved into the tree. The move hands over ownership but not a new
    // object, so log stays usable.
    Log* log = owned.get();
    OutputCapture out;
    log->info("Audio", "early");
    log->debug("Audio", "below the default file threshold");
    ASSERT_EQ(out.printed.size(), 2u);
    // Before the start the console already shows DEBUG while the file threshold does not accept
    // it: two lines are printed, one is kept for the file.
    EXPECT_EQ(log->buffered_line_count(), 1u);
    SceneTree tree;
    tree.add_service(std::move(owned));
    log->flush();
    auto lines = file_lines(log);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "#");
    // The session field is empty because the line was put together when it was logged, before the
    // start gave the logger an ID. Waiting in the buffer does not fill it in later.
    EXPECT_EQ(lines[5], "2026-03-14 15:09:26||INFO|AUDIO|early|");
    EXPECT_NE(lines[6].find("|" + log->get_session_id() + "|INFO|SYSTEM|"), std::string::npos);
}

TEST_F(LogTest, LeavingTheTreeWritesTheClosingLinesAndTheLastBatch) {
    set_run(false, false);
    std::string path;
    {
        SceneTree tree;
        Log* log = start_log(tree);
        // Copied out because the logger is destroyed with the tree, and the file is read after
        // that.
        path = log->get_log_path();
        time.clock.advance_seconds(2.5);
        OutputCapture quiet;
        log->info("Test", "last words");
    }
    auto lines = test::split_lines(*UserDir::read_text(path));
    ASSERT_GE(lines.size(), 4u);
    // Three closing lines follow the last message: a separator, the duration and another
    // separator. That puts the message fourth from the end.
    EXPECT_NE(lines[lines.size() - 4].find("|last words|"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("|Logger cerrando - Sesión duró 2.5 segundos|"),
              std::string::npos);
    EXPECT_NE(lines.back().find(Log::SEPARATOR), std::string::npos);
}

TEST_F(LogTest, EndingTheProcessOutsideTheTeardownStillClosesTheFile) {
    set_run(false, false);
    // std::exit does not run the destructors of local objects, so the tree is never torn down in
    // the child process. The closing lines checked below must come from work done at process exit.
    EXPECT_EXIT(
        {
            SceneTree tree;
            Log* log = start_log(tree);
            log->info("Test", "before exit");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    auto names = UserDir::list("logs");
    // This test starts no logger of its own in the parent process, so the single file is the one
    // left by the child.
    ASSERT_EQ(names.size(), 1u);
    auto lines = test::split_lines(*UserDir::read_text("logs/" + names[0]));
    EXPECT_TRUE(contains(lines, "|before exit|"));
    EXPECT_TRUE(contains(lines, "|Logger cerrando - Sesión duró"));
}

TEST_F(LogTest, ShutdownIsNotRepeatedWhenTheNodeLeaves) {
    set_run(false, false);
    std::string path;
    {
        SceneTree tree;
        Log* log = start_log(tree);
        path = log->get_log_path();
        OutputCapture quiet;
        // Closes the file by hand while the logger stays in the tree. The scope then ends and the
        // node leaves, which must not write the closing lines a second time.
        log->shutdown();
        log->info("Test", "after the end");
        EXPECT_TRUE(contains(quiet.printed, "after the end")); // the console goes on
    }
    auto lines = test::split_lines(*UserDir::read_text(path));
    int closings = 0;
    for (const auto& l : lines)
        closings += l.find("Logger cerrando") != std::string::npos;
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(contains(lines, "after the end"));
}

TEST_F(LogTest, UncreatableFileIsReportedOnceAndTheConsoleGoesOn) {
    set_run(false, false);
    // A plain file named "logs" stands where the folder is needed, so the log file cannot be
    // created.
    ASSERT_TRUE(UserDir::write_atomic("logs", "a file where the folder should be"));
    SceneTree tree;
    OutputCapture out;
    Log* log = start_log(tree);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0].rfind("[Logger] No se pudo crear archivo de log: ", 0), 0u);
    EXPECT_EQ(log->get_log_path(), "");
    for (int i = 0; i < 12; ++i)
        log->info("Test", "x");
    // With no file to write to, lines are not held back either, so a long run cannot pile them up
    // in memory.
    EXPECT_EQ(log->buffered_line_count(), 0u);
    EXPECT_EQ(out.printed.size(), 7u + 12u);
    EXPECT_FALSE(log->export_logs("copy.log"));
    EXPECT_TRUE(contains(out.errors, "No hay archivo de log para exportar"));
    UserDir::remove("logs");
}

TEST_F(LogTest, CleanupDeletesOnlyOldLogFilesAndNeverTheCurrentOne) {
    set_run(false, false);
    SceneTree tree;
    Log* log = start_log(tree);
    ASSERT_TRUE(UserDir::write_atomic("logs/vordane_20200101_000000.log", "old"));
    ASSERT_TRUE(UserDir::write_atomic("logs/notes.txt", "kept"));
    ASSERT_TRUE(UserDir::make_dirs("logs/folder.log"));
    OutputCapture out;
    // The name carries a date in 2020, yet the file was written just now and survives: its age is
    // not taken from the name.
    EXPECT_EQ(log->cleanup_old_logs(7), 0); // everything is fresh
    // Moves the present eight days ahead instead of back-dating files, so everything in the folder
    // is now older than seven days, the current log included.
    Host::get().set_unix_time_override(Host::get().unix_time() + 8 * 86400);
    // One deletion out of four old entries: the current log is spared, notes.txt has another
    // extension, and folder.log is a directory despite its name.
    EXPECT_EQ(log->cleanup_old_logs(7), 1);
    EXPECT_TRUE(contains(out.printed, "Logs antiguos eliminados: 1"));
    EXPECT_FALSE(UserDir::exists("logs/vordane_20200101_000000.log"));
    EXPECT_TRUE(UserDir::exists(log->get_log_path()));
    EXPECT_TRUE(UserDir::exists("logs/notes.txt"));
    EXPECT_TRUE(UserDir::is_directory("logs/folder.log"));
    EXPECT_EQ(log->cleanup_old_logs(-1), 0);
}

TEST_F(LogTest, ExportCopiesTheFlushedFile) {
    set_run(false, false);
    SceneTree tree;
    Log* log = start_log(tree);
    OutputCapture out;
    // One line is far short of a full batch and is still buffered, so finding it in the copy shows
    // that export_logs flushes first.
    log->info("Test", "in the copy");
    ASSERT_TRUE(log->export_logs("exports/copy.log"));
    auto copy = UserDir::read_text("exports/copy.log");
    ASSERT_TRUE(copy.has_value());
    EXPECT_NE(copy->find("|in the copy|"), std::string::npos);
    EXPECT_TRUE(contains(out.printed, "Logs exportados a: exports/copy.log"));

    // An existing directory cannot be opened as the destination file, so the export returns false
    // and reports the path.
    ASSERT_TRUE(UserDir::make_dirs("a_folder"));
    EXPECT_FALSE(log->export_logs("a_folder"));
    EXPECT_TRUE(contains(out.errors, "No se pudo crear archivo de destino: a_folder"));
}

TEST_F(LogTest, FreeHelpersForwardOnlyWhenTheServiceExists) {
    {
        // No tree has been started in this test yet, so there is no service to forward to and the
        // helpers must return quietly.
        OutputCapture out;
        log_info("Test", "nobody listens");
        log_error("Test", "nobody listens");
        EXPECT_TRUE(out.printed.empty());
        EXPECT_TRUE(out.errors.empty());
    }
    set_run(false, true);
    SceneTree tree;
    start_log(tree);
    ASSERT_NE(Log::instance(), nullptr);
    // Opened after the start, so the banner does not enter the counts: debug and info make two
    // printed lines, warning one, error and critical two errors.
    OutputCapture out;
    log_debug("Test", "d");
    log_info("Test", "i");
    log_warning("Test", "w");
    log_error("Test", "e");
    log_critical("Test", "c");
    EXPECT_EQ(out.printed.size(), 2u);
    EXPECT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.errors.size(), 2u);
}

} // namespace
} // namespace vordane
