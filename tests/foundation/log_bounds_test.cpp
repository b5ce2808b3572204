// What the logger costs and holds, whatever it is given: a line is formatted once and reads exactly as
// before, a filtered line builds nothing, the file rotates at its cap, and a peer's lines keep to their
// budget.
#include "engine/core/engine_output.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/utf8.hpp"
#include "foundation/log.hpp"
#include "foundation/peer_line_log.hpp"
#include "log_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace vordane {
namespace {

using Level = Log::Level;
using test::contains;

class LogBounds : public test::LogFixture {};

// The two lines as the logger wrote them when each was built on its own: the whole console line
// cleaned at once, the context through Value's text and a sorted JSON document.
std::string reference_console(const std::string& uptime, const std::string& prefix,
                              const std::string& category, const std::string& message, const Dict& context) {
    std::string upper = category;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string line = "[" + uptime + "] " + prefix + " [" + upper + "] " + message;
    if (!context.empty()) {
        line += " | ";
        bool first = true;
        for (const auto& [key, value] : context) {
            if (!first) line += ", ";
            first = false;
            line += key + "=" + value.to_string();
        }
    }
    return escape_control_characters(line);
}

std::string reference_file_tail(const std::string& category, const std::string& message,
                                const Dict& context) {
    std::string upper = category;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return escape_control_characters(upper) + "|" + escape_control_characters(message) + "|" +
           (context.empty() ? std::string() : to_json_sorted(Value(context)));
}

TEST_F(LogBounds, OneFormattingGivesBothLinesAsBefore) {
    set_run(false, true);
    SceneTree tree;
    Log* log = start_log(tree);
    log->flush();
    const std::string broken = std::string("half \xC3") + " and \xFF\xE2\x82 end";
    struct Row {
        std::string category;
        std::string message;
        Dict context;
    };
    const std::vector<Row> rows = {
        {"Combat", "plain", {}},
        {"Movement", "Mech moved",
         Dict{{"name", "Atlas AS7-D"}, {"from", Array{4, 13}}, {"to", Array{4, 11}}, {"facing", 2}}},
        {"net\x1b", "a|b\nforged\r\x7f", Dict{{"call\n", "x\ty"}, {"sender", 7}}},
        {"Match", "ñandú ☠",
         Dict{{"zeta", 1.5}, {"alpha", 0.1}, {"émile", "é"}, {"n", Value()}, {"b", true}}},
        {"Network", broken,
         Dict{{"reason", broken}, {"nested", Dict{{"y", Array{broken, 1e30, -0.0}}, {"a", Dict{}}}}}},
        {"Heat", "reals",
         Dict{{"nan", std::numeric_limits<double>::quiet_NaN()}, {"inf", 1.0 / 0.0}, {"whole", 3.0}}},
        {"UI", "", Dict{{"", ""}, {"empty", Array{}}}},
    };
    OutputCapture out;
    for (const Row& row : rows)
        log->warning(row.category, row.message, row.context);
    log->flush();
    ASSERT_EQ(out.warnings.size(), rows.size());
    const std::vector<std::string> lines = body_lines(log);
    ASSERT_EQ(lines.size(), 7 + rows.size()); // the banner, then ours
    const std::string head = "2026-03-14 15:09:26|" + log->get_session_id() + "|WARNING|";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(out.warnings[i],
                  reference_console("0.000", "\u26A0\uFE0F WARN ", row.category, row.message, row.context))
            << i;
        EXPECT_EQ(lines[7 + i], head + reference_file_tail(row.category, row.message, row.context)) << i;
    }
}

TEST_F(LogBounds, AFilteredLineBuildsNoContext) {
    EXPECT_FALSE(log_enabled(Level::CRITICAL, "System")) << "no service, no line";
    set_run(false, false); // release: DEBUG is off
    SceneTree tree;
    Log* log = start_log(tree);
    log->disable_categories({"Chat"});
    OutputCapture quiet;
    int built = 0;
    auto context = [&] {
        ++built;
        return Dict{{"n", built}};
    };
    log_debug("Network", "off by level", context);
    log_info("Chat", "off by category", context);
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(log_enabled(Level::DEBUG, "Network"));
    EXPECT_TRUE(log_enabled(Level::INFO, "Network"));
    log_info("Network", "on", context);
    log_warning("Network", "on", context);
    EXPECT_EQ(built, 2);
    ASSERT_EQ(quiet.printed.size(), 1u);
    EXPECT_EQ(quiet.printed.back(), "[0.000] \u2139\uFE0F INFO  [NETWORK] on | n=1");
    log->enable_only_categories({"Combat"});
    log_warning("Network", "off by the allow-list", context);
    EXPECT_EQ(built, 2);
}

// Each file holds at most the cap; the run's own name has the newest lines, .1 the ones before, and so
// on; past the kept number the oldest go. Every file starts with the header, and no line is lost from
// the files that are kept.
TEST_F(LogBounds, TheFileRotatesAtItsCapKeepingTheNewestFiles) {
    set_run(true, false);
    SceneTree tree;
    Log* log = start_log(tree);
    constexpr size_t CAP = 2000;
    log->max_file_bytes = CAP;
    const std::string path = log->get_log_path();
    EXPECT_EQ(Log::rotated_path(path, 1), path.substr(0, path.size() - 4) + ".1.log");
    OutputCapture quiet;
    constexpr int LINES = 400;
    for (int i = 0; i < LINES; ++i)
        log->info("Test", "line " + std::to_string(i), Dict{{"peer_id", i}});
    log->flush();

    std::vector<std::string> kept; // oldest first
    for (int index = Log::MAX_LOG_FILES - 1; index >= 0; --index) {
        const std::string file = index == 0 ? path : Log::rotated_path(path, index);
        ASSERT_TRUE(UserDir::exists(file)) << file;
        EXPECT_LE(std::filesystem::file_size(file), CAP) << file;
        const std::vector<std::string> lines = test::split_lines(*UserDir::read_text(file));
        ASSERT_GT(lines.size(), 5u) << file;
        EXPECT_EQ(lines[0], "# Vordane Log File") << file;
        EXPECT_EQ(lines[2], "# Started: 2026-03-14 15:09:26") << file;
        kept.insert(kept.end(), lines.begin() + 5, lines.end());
    }
    EXPECT_FALSE(UserDir::exists(Log::rotated_path(path, Log::MAX_LOG_FILES)));
    int expected = LINES - static_cast<int>(kept.size());
    ASSERT_GT(expected, 0) << "the oldest lines were dropped";
    for (const std::string& line : kept)
        EXPECT_NE(line.find("|line " + std::to_string(expected++) + "|"), std::string::npos) << line;
    EXPECT_EQ(expected, LINES);
    // Export copies the current file only; the run keeps writing to its own name.
    log->info("Test", "after");
    log->flush();
    EXPECT_TRUE(contains(file_lines(log), "|after|"));
}

class PeerLines : public test::LogFixture {};

// Five lines per peer and kind in an interval, then nothing until the next one, whose first line says
// how many were passed over; other peers and kinds keep their own budgets; a forgotten peer starts
// afresh; a filtered level is neither counted nor built.
TEST_F(PeerLines, EachPeerAndKindKeepsItsBudget) {
    set_run(true, false);
    SceneTree tree;
    start_log(tree);
    PeerLineLog lines;
    OutputCapture out;
    auto count = [&](const std::string& needle) {
        return static_cast<int>(
            std::count_if(out.printed.begin(), out.printed.end(),
                          [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
    };
    for (int i = 0; i < 50; ++i) {
        lines.write(Level::INFO, 2, "registered", "Network", "Player registered: A");
        lines.write(Level::INFO, 3, "registered", "Network", "Player registered: B");
        lines.write(Level::INFO, 2, "joined lobby", "Match", "Player added to lobby");
    }
    EXPECT_EQ(count("registered: A"), 5);
    EXPECT_EQ(count("registered: B"), 5);
    EXPECT_EQ(count("added to lobby"), 5);
    EXPECT_EQ(lines.get_suppressed_count(), 135u);
    int built = 0;
    lines.write(Level::DEBUG, 2, "chat", "Network", "Chat message", [&] {
        ++built;
        return Dict{};
    });
    EXPECT_EQ(built, 0);

    time.clock.advance_usec(PeerLineLog::INTERVAL_MSEC * 1000);
    lines.write(Level::INFO, 2, "registered", "Network", "Player registered: A", Dict{{"peer_id", 2}});
    EXPECT_EQ(out.printed.back().substr(out.printed.back().find('|')), "| peer_id=2, suppressed=45");
    lines.write(Level::INFO, 2, "registered", "Network", "Player registered: A", Dict{{"peer_id", 2}});
    EXPECT_EQ(out.printed.back().find("suppressed"), std::string::npos);

    lines.forget(3);
    lines.write(Level::INFO, 3, "registered", "Network", "Player registered: B", Dict{{"peer_id", 3}});
    EXPECT_EQ(out.printed.back().substr(out.printed.back().find('|')), "| peer_id=3");
}

// Many short-lived peers cannot multiply the budget: a kind has one over all peers together.
TEST_F(PeerLines, AKindHasOneBudgetOverAllPeers) {
    set_run(true, false);
    SceneTree tree;
    start_log(tree);
    PeerLineLog lines;
    OutputCapture out;
    for (int peer = 2; peer < 2 + 1000; ++peer) {
        lines.write(Level::INFO, peer, "connected", "Network", "Peer connected");
        lines.forget(peer);
    }
    EXPECT_EQ(
        std::count_if(out.printed.begin(), out.printed.end(),
                      [](const std::string& l) { return l.find("Peer connected") != std::string::npos; }),
        static_cast<long>(PeerLineLog::LINES_PER_KIND));
}

} // namespace
} // namespace vordane
