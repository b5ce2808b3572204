// The engine's log sink.
#include "engine/core/engine_log.hpp"

namespace vordane {

namespace {
// The sink is a function-local static, built on first use, so a line logged while other globals
// are still being constructed finds a valid, empty sink.
EngineLog::Sink& plugged_sink() {
    static EngineLog::Sink sink;
    return sink;
}
} // namespace

void EngineLog::set_sink(Sink sink) {
    plugged_sink() = std::move(sink);
}

const EngineLog::Sink& EngineLog::sink() {
    return plugged_sink();
}

bool EngineLog::write(Level level, const std::string& category, const std::string& message,
                      const Dict& context) {
    const Sink& sink = plugged_sink();
    // An empty std::function would throw when called, so with no sink plugged in the line is
    // reported as not taken.
    return sink ? sink(level, category, message, context) : false;
}

bool EngineLog::debug(const std::string& category, const std::string& message, const Dict& context) {
    return write(Level::DEBUG, category, message, context);
}
bool EngineLog::info(const std::string& category, const std::string& message, const Dict& context) {
    return write(Level::INFO, category, message, context);
}
bool EngineLog::warning(const std::string& category, const std::string& message, const Dict& context) {
    return write(Level::WARNING, category, message, context);
}
bool EngineLog::error(const std::string& category, const std::string& message, const Dict& context) {
    return write(Level::ERROR, category, message, context);
}

// The member initialiser copies the current sink before the body replaces it. Nested captures must
// end in reverse order of creation, or an older sink is put back too early.
EngineLogCapture::EngineLogCapture() : _previous(EngineLog::sink()) {
    // The lambda holds this object's address, which stays valid because captures cannot be copied
    // and the destructor replaces the sink.
    EngineLog::set_sink([this](EngineLog::Level level, const std::string& category,
                               const std::string& message, const Dict& context) {
        lines.push_back({level, category, message, context});
        return true;
    });
}

EngineLogCapture::~EngineLogCapture() {
    EngineLog::set_sink(std::move(_previous));
}

} // namespace vordane
