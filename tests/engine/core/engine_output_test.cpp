// The console: printed lines wait in stdout's buffer until the frame's flush; a warning or an error is
// written at once, after every line printed before it.
#include "engine/core/engine_output.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace vordane;

namespace {

// Standard output and standard error into one pipe while the object lives.
class ConsolePipe {
  public:
    ConsolePipe() {
        std::fflush(stdout);
        std::fflush(stderr);
        _saved_out = ::dup(STDOUT_FILENO);
        _saved_err = ::dup(STDERR_FILENO);
        int fds[2];
        if (::pipe(fds) != 0) return;
        _read = fds[0];
        ::fcntl(_read, F_SETFL, ::fcntl(_read, F_GETFL) | O_NONBLOCK);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
    }
    ~ConsolePipe() {
        std::fflush(stdout);
        ::dup2(_saved_out, STDOUT_FILENO);
        ::dup2(_saved_err, STDERR_FILENO);
        ::close(_saved_out);
        ::close(_saved_err);
        if (_read >= 0) ::close(_read);
    }
    ConsolePipe(const ConsolePipe&) = delete;
    ConsolePipe& operator=(const ConsolePipe&) = delete;

    // What reached the pipe so far.
    std::string written() {
        char buffer[512];
        while (true) {
            const ssize_t n = ::read(_read, buffer, sizeof buffer);
            if (n <= 0) break;
            _text.append(buffer, static_cast<size_t>(n));
        }
        return _text;
    }

  private:
    int _saved_out = -1;
    int _saved_err = -1;
    int _read = -1;
    std::string _text;
};

} // namespace

TEST(EngineOutput, PrintedLinesWaitForTheFlushAndWarningsAndErrorsGoOutAtOnceAfterThem) {
    // A terminal keeps stdout line-buffered: there every line goes out as it ends.
    if (::isatty(STDOUT_FILENO)) GTEST_SKIP() << "stdout is a terminal";
    EngineOutput::reset_sinks();
    ConsolePipe console;
    EngineOutput::print("[0.001] first");
    EngineOutput::print("[0.002] second");
    EXPECT_EQ(console.written(), "");
    EngineOutput::flush();
    EXPECT_EQ(console.written(), "[0.001] first\n[0.002] second\n");

    struct Case {
        void (*push)(const std::string&);
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {&EngineOutput::push_warning, "careful", "[0.003] before\nWARNING: careful\n"},
        {&EngineOutput::push_error, "broken", "[0.003] before\nERROR: broken\n"},
    };
    for (const Case& c : cases) {
        ConsolePipe fresh;
        EngineOutput::print("[0.003] before");
        c.push(c.message);
        EXPECT_EQ(fresh.written(), c.expected);
    }
}
