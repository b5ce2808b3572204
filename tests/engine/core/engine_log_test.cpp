// The engine's log sink: lines reach the plugged-in sink with their level, category, message and
// context; with no sink, or one without a logger behind it, a line is reported as not taken.
#include "engine/core/engine_log.hpp"

#include <gtest/gtest.h>

using namespace vordane;

TEST(EngineLog, LinesReachThePluggedSinkAndSayWhetherTheyWereTaken) {
    // The sink is static state, so it is cleared first to make sure that nobody is listening.
    EngineLog::set_sink({});
    EXPECT_FALSE(EngineLog::error("System", "nobody listens"));

    bool logger_present = false;
    std::vector<std::string> seen;
    // The sink's return value becomes the result of the logging call. It captures locals by
    // reference, so it has to be removed before the test ends.
    EngineLog::set_sink([&](EngineLog::Level level, const std::string& category, const std::string& message,
                            const Dict& context) {
        seen.push_back(std::to_string(static_cast<int>(level)) + " " + category + " " + message + " " +
                       context.get_string("call", "-"));
        return logger_present;
    });
    // The line is reported as not taken, yet the sink has still seen it: it is the first entry in
    // the list below.
    EXPECT_FALSE(EngineLog::warning("Network", "Remote call dropped", Dict{{"call", "ping"}}));
    logger_present = true;
    EXPECT_TRUE(EngineLog::debug("Audio", "a"));
    EXPECT_TRUE(EngineLog::info("Audio", "b"));
    EXPECT_TRUE(EngineLog::error("System", "c"));
    // The leading digits are the numeric levels, from 0 for debug to 3 for error.
    EXPECT_EQ(seen, (std::vector<std::string>{"2 Network Remote call dropped ping", "0 Audio a -",
                                              "1 Audio b -", "3 System c -"}));
    EngineLog::set_sink({});
}

TEST(EngineLog, CapturesNestAndPutTheSinkBeforeThemBack) {
    EngineLog::set_sink({});
    {
        // A capture installs itself as the sink for its scope and counts its lines as taken.
        EngineLogCapture outer;
        {
            EngineLogCapture inner;
            EXPECT_TRUE(EngineLog::warning("Network", "inner", Dict{{"id", 3}}));
            ASSERT_EQ(inner.lines.size(), 1u);
            EXPECT_EQ(inner.lines[0].level, EngineLog::Level::WARNING);
            EXPECT_EQ(inner.lines[0].category, "Network");
            EXPECT_EQ(inner.lines[0].message, "inner");
            EXPECT_EQ(inner.lines[0].context, (Dict{{"id", 3}}));
        }
        EngineLog::info("System", "outer");
        // One line only: what the inner capture took was not passed on to the outer one.
        ASSERT_EQ(outer.lines.size(), 1u);
        EXPECT_EQ(outer.lines[0].message, "outer");
    }
    // With both captures gone the empty sink is back, so the line is not taken.
    EXPECT_FALSE(EngineLog::info("System", "after"));
}
