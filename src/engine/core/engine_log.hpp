// The engine's log lines: a level, a category, a message and an optional context. The program's logger
// lives a layer above the engine, so the engine hands its lines to one sink that the program plugs in at
// start-up; while none is plugged in (or the sink has no logger to write to) a line is not taken, and the
// caller decides whether it matters enough for the engine's own error or warning output.
#pragma once

#include "engine/core/value.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vordane {

class EngineLog {
  public:
    // The same numbers as the program logger's levels.
    enum class Level : int { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3 };
    // True when the line was taken (a logger wrote or filtered it).
    using Sink = std::function<bool(Level level, const std::string& category, const std::string& message,
                                    const Dict& context)>;

    // An empty function unplugs the sink.
    static void set_sink(Sink sink);
    static const Sink& sink();

    // Each returns whether the line was taken.
    static bool write(Level level, const std::string& category, const std::string& message,
                      const Dict& context = {});
    static bool debug(const std::string& category, const std::string& message, const Dict& context = {});
    static bool info(const std::string& category, const std::string& message, const Dict& context = {});
    static bool warning(const std::string& category, const std::string& message, const Dict& context = {});
    static bool error(const std::string& category, const std::string& message, const Dict& context = {});
};

// Takes the engine's log lines for its lifetime, in place of the plugged-in sink, which it then puts
// back (tests).
class EngineLogCapture {
  public:
    struct Line {
        EngineLog::Level level;
        std::string category;
        std::string message;
        Dict context;
    };

    EngineLogCapture();
    ~EngineLogCapture();
    EngineLogCapture(const EngineLogCapture&) = delete;
    EngineLogCapture& operator=(const EngineLogCapture&) = delete;

    std::vector<Line> lines;

  private:
    EngineLog::Sink _previous;
};

} // namespace vordane
