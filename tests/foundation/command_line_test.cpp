// The command line's check: the options the README lists pass in both value forms, help wins over a run,
// and an unknown option, a flag given a value or a value option without one is refused with its name.
#include "foundation/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vordane;

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ChecksEachArgument) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{}, Action::RUN, ""},
        {{"--headless", "--port", "0"}, Action::RUN, ""},
        {{"--server", "--port=7778"}, Action::RUN, ""},
        {{"--scene", "scenes/team_setup", "--frames", "30"}, Action::RUN, ""},
        {{"--screenshot=/tmp/a.png", "--screenshot-frames", "5", "--resolution", "720x1280"},
         Action::RUN,
         ""},
        // A value that looks like an option is still the value.
        {{"--scene", "--help"}, Action::RUN, ""},
        {{"--help"}, Action::HELP, ""},
        {{"-h", "--headless"}, Action::HELP, ""},
        {{"--frames", "3", "--help"}, Action::HELP, ""},
        {{"--fullscreen"}, Action::REFUSE, "unknown option '--fullscreen'"},
        {{"--help", "--bogus"}, Action::REFUSE, "unknown option '--bogus'"},
        {{"battle"}, Action::REFUSE, "unknown option 'battle'"},
        {{"-x"}, Action::REFUSE, "unknown option '-x'"},
        {{"--headless=yes"}, Action::REFUSE, "--headless takes no value"},
        {{"--port"}, Action::REFUSE, "--port needs a value"},
        {{"--headless", "--frames"}, Action::REFUSE, "--frames needs a value"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const CommandLine::Verdict verdict = CommandLine::check(c.args);
        EXPECT_EQ(verdict.action, c.action);
        EXPECT_EQ(verdict.error, c.error);
    }
}

TEST(CommandLine, UsageListsEveryOption) {
    const std::string text = CommandLine::usage("vordane");
    EXPECT_EQ(text.rfind("Usage: vordane [OPTIONS]\n", 0), 0u);
    for (const char* option : {"--headless", "--server", "--port N", "--frames N", "--scene NAME",
                               "--screenshot PATH", "--screenshot-frames N", "--resolution WxH", "--help"})
        EXPECT_NE(text.find(std::string("  ") + option), std::string::npos) << option;
}

} // namespace
