/*
 * Sends messages to the engine log and, when the log reports an error or a warning as not taken,
 * writes a plain line to the engine's outputs instead; info lines have no such second way.
 */
#include "engine/media/media_log.hpp"

#include "engine/core/engine_log.hpp"
#include "engine/core/engine_output.hpp"

namespace vordane {

namespace {
const char* CATEGORY = "System";

std::string plain_line(const std::string& message, const Dict& context) {
    std::string line = "[SYSTEM] " + message;
    bool first = true;
    for (const auto& [key, value] : context) {
        // Two context pairs give "[SYSTEM] message | a=1, b=2"; an empty context adds nothing.
        line += (first ? " | " : ", ") + key + "=" + value.to_string();
        first = false;
    }
    return line;
}
} // namespace

void media_log_error(const std::string& message, const Dict& context) {
    if (!EngineLog::error(CATEGORY, message, context)) EngineOutput::push_error(plain_line(message, context));
}

void media_log_warning(const std::string& message, const Dict& context) {
    if (!EngineLog::warning(CATEGORY, message, context))
        EngineOutput::push_warning(plain_line(message, context));
}

void media_log_info(const std::string& message, const Dict& context) {
    EngineLog::info(CATEGORY, message, context);
}

} // namespace vordane
