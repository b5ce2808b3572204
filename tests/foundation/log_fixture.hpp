// Shared set-up for tests that start a logger: a manual clock, a fixed local time, an empty logs folder
// and no error-reporting add-on, all restored afterwards.
#pragma once

#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/crash_reporter.hpp"
#include "foundation/log.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vordane::test {

// Records every call the logger makes on the add-on.
class FakeCrashReporter : public CrashReporter {
  public:
    struct Capture {
        std::string message;
        int level;
    };
    // Set to false to play an add-on that takes events but no breadcrumbs.
    bool breadcrumbs = true;
    // Handed back by each capture_message call; a test sets it to see what the logger does with an
    // event ID.
    std::string next_event_id;
    std::vector<CrashBreadcrumb> crumbs;
    std::vector<Capture> captures;
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::pair<std::string, Dict>> contexts;
    // Counts the four recording calls together. The supports_breadcrumbs query is left out, so
    // asking it does not disturb a check for zero calls.
    int calls = 0;

    bool supports_breadcrumbs() const override { return breadcrumbs; }
    void add_breadcrumb(const CrashBreadcrumb& b) override {
        ++calls;
        crumbs.push_back(b);
    }
    std::string capture_message(const std::string& message, int level) override {
        ++calls;
        captures.push_back({message, level});
        return next_event_id;
    }
    void set_tag(const std::string& key, const std::string& value) override {
        ++calls;
        tags.emplace_back(key, value);
    }
    void set_context(const std::string& key, const Dict& context) override {
        ++calls;
        contexts.emplace_back(key, context);
    }
};

// Blank lines inside the text are kept, but a final newline adds no empty element: "a\n\nb\n"
// gives "a", "" and "b". Tests may therefore take back() as the last line written.
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool contains(const std::vector<std::string>& lines, const std::string& needle) {
    for (const auto& l : lines)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

class LogFixture : public ::testing::Test {
  protected:
    // Also fixes the log file's name: this moment gives vordane_20260314_150926.log.
    static constexpr LocalDateTime START{2026, 3, 14, 15, 9, 26};

    void SetUp() override {
        Host& host = Host::get();
        host.set_local_time_override(START);
        host.set_display_available(false);
        std::error_code ec;
        // Files left by an earlier test would change the names and counts that later tests expect.
        // The error_code overload keeps a failed removal from throwing.
        std::filesystem::remove_all(UserDir::resolve("logs"), ec);
        CrashReporter::install(nullptr);
    }
    void TearDown() override {
        CrashReporter::install(nullptr);
        Host::get().set_display_available(false);
    }

    // A client (display present) or a server run, debug or release.
    void set_run(bool server, bool debug) {
        // The run counts as a server when no display is available. Call this before start_log,
        // because the banner written at the start reports both choices.
        Host::get().set_display_available(!server, "x11");
        Host::get().set_debug_build(debug);
    }

    // The tree takes ownership, so the returned pointer is good only while the tree lives. The
    // cast relies on add_service returning the very object it was given.
    Log* start_log(SceneTree& tree) { return static_cast<Log*>(tree.add_service(std::make_unique<Log>())); }

    // Reads what is on disk, so lines still in the logger's buffer do not show up; flush first to
    // see them. An unreadable file gives an empty list.
    static std::vector<std::string> file_lines(const Log* log) {
        auto text = UserDir::read_text(log->get_log_path());
        return text ? split_lines(*text) : std::vector<std::string>{};
    }

    // The file lines after the five header lines.
    static std::vector<std::string> body_lines(const Log* log) {
        auto lines = file_lines(log);
        // Keeps begin() + 5 within the vector when the file holds no more than its header.
        if (lines.size() <= 5) return {};
        return std::vector<std::string>(lines.begin() + 5, lines.end());
    }

    ManualTime time;
};

} // namespace vordane::test
