// The dedicated server's command line: the port argument in both forms, the last one winning.
#include "server/server_main.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(ServerMainPort, BothFormsAndTheLastWins) {
    struct Case {
        std::vector<std::string> args;
        int port;
    };
    const Case cases[] = {
        {{}, 7777},
        {{"--headless"}, 7777},
        {{"--port", "9000"}, 9000},
        {{"--port=9100"}, 9100},
        {{"--port", "9000", "--port=9100"}, 9100},
        {{"--port=9100", "--port", "9000"}, 9000},
        {{"--port"}, 7777},                // last, with no number: ignored
        {{"--port=9100", "--port"}, 9100}, // the earlier one stands
        {{"--port=9200=5"}, 9200},         // up to the next "="
        {{"--port", "abc"}, -1},           // no number: the transport refuses it
        {{"--port", "70000"}, -1},
        {{"--port", "0"}, 0}, // the system chooses
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& a : c.args)
            text += a + " ";
        EXPECT_EQ(ServerMain::parse_port(c.args), c.port) << text;
    }
}

} // namespace
} // namespace vordane
