/*
 * Checks the arguments against one constant table and builds the help text from that same table,
 * so a new option is accepted and documented by a single entry. The check only judges the
 * arguments; it returns a verdict and does not hand back option values.
 */
#include "foundation/command_line.hpp"

#include <array>
#include <string_view>

namespace vordane {

namespace {

struct Option {
    std::string_view name;
    // What follows the name in the help text; empty for a flag.
    std::string_view value;
    std::string_view help;
};

// The count must match the entries: too low does not compile, too high leaves empty options that
// show up as blank lines in the help.
constexpr std::array<Option, 9> OPTIONS{{
    {"--headless", "", "start the dedicated game server (no window)"},
    {"--server", "", "the same"},
    {"--port", "N", "the server's port (7777 by default; 0 lets the system choose)"},
    {"--frames", "N", "run N frames, then quit"},
    {"--scene", "NAME",
     "open a developer scene: map_preview, unit_preview, auth, battle, media_test, or a "
     "scene path such as scenes/team_setup"},
    {"--screenshot", "PATH", "save what the window shows after a few frames, then quit"},
    {"--screenshot-frames", "N", "the frames to run before that screenshot"},
    {"--resolution", "WxH", "the window's size, e.g. 720x1280"},
    {"--help", "", "print these options and exit (also -h)"},
}};

const Option* find_option(std::string_view name) {
    for (const Option& option : OPTIONS)
        if (option.name == name) return &option;
    return nullptr;
}

} // namespace

CommandLine::Verdict CommandLine::check(const std::vector<std::string>& args) {
    bool help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            // Help is only noted here, so the remaining arguments are still checked: "--help
            // --bogus" is refused.
            help = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // Without "=" the position is npos and the name is the whole argument. "--help=1" misses
        // the test above and is refused here as a flag given a value.
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const Option* option = arg.rfind("--", 0) == 0 ? find_option(name) : nullptr;
        if (option == nullptr) return {Action::REFUSE, "unknown option '" + arg + "'"};
        if (option->value.empty()) {
            if (equals != std::string::npos) return {Action::REFUSE, std::string(name) + " takes no value"};
            continue;
        }
        if (equals != std::string::npos) continue;
        if (i + 1 >= args.size()) return {Action::REFUSE, std::string(name) + " needs a value"};
        // Skips the value so that it isn't checked as an option; in "--port 7777" the loop goes on
        // after 7777.
        ++i;
    }
    return {help ? Action::HELP : Action::RUN, ""};
}

std::string CommandLine::usage(const std::string& program) {
    std::string text = "Usage: " + program +
                       " [OPTIONS]\n"
                       "Starts the game; with --headless or --server, the dedicated game server.\n\n";
    for (const Option& option : OPTIONS) {
        std::string left = "  " + std::string(option.name);
        if (!option.value.empty()) left += " " + std::string(option.value);
        // Pads the left column to 26 characters. The longest entry, "  --screenshot-frames N", has
        // 23; one of 26 or more would get two spaces instead, so the texts never touch.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + std::string(option.help) + "\n";
    }
    return text;
}

} // namespace vordane
