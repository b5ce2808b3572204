// The program's command line: the options it knows, the text `--help` prints, and the check that refuses
// anything else before a window or a socket is opened. Options with a value take it as the next argument
// or after "=" ("--port 7777", "--port=7777"), as the host's argument lookup reads them.
#pragma once

#include <string>
#include <vector>

namespace vordane {

class CommandLine {
  public:
    enum class Action { RUN, HELP, REFUSE };

    struct Verdict {
        Action action = Action::RUN;
        // Why the command line was refused; empty otherwise.
        std::string error;
    };

    // The arguments after the program's name.
    static Verdict check(const std::vector<std::string>& args);
    // The options and what they do, one per line, under a usage line naming `program`.
    static std::string usage(const std::string& program);
};

} // namespace vordane
