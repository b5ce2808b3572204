// The warnings and errors the game logs while a HUD test runs: a logger service in the test's tree and
// the engine's warning and error outputs caught, restored when the capture ends.
#pragma once

#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

struct LogCapture {
    std::vector<std::string> warnings;
    std::vector<std::string> errors;

    explicit LogCapture(SceneTree& tree) {
        if (!Log::instance()) tree.add_service(std::make_unique<Log>());
        EngineOutput::set_warning_sink([this](const std::string& line) { warnings.push_back(line); });
        EngineOutput::set_error_sink([this](const std::string& line) { errors.push_back(line); });
    }
    ~LogCapture() { EngineOutput::reset_sinks(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static bool contains(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    bool warned(const std::string& part) const { return contains(warnings, part); }
    bool erred(const std::string& part) const { return contains(errors, part); }
};

} // namespace vordane::test
