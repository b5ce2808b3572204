// Rate-limited warnings about refused network input.
#include "engine/net/refusal_log.hpp"

#include "engine/core/engine_log.hpp"
#include "engine/core/host.hpp"

namespace vordane {

void RefusalLog::refuse(const std::string& kind, const std::string& message, Dict context) {
    const uint64_t now = Host::get().ticks_msec();
    auto [it, first] = _kinds.try_emplace(kind);
    Kind& k = it->second;
    if (!first && now - k.last_logged_msec < INTERVAL_MSEC) {
        ++k.suppressed;
        return;
    }
    if (k.suppressed > 0) context.set("suppressed", k.suppressed);
    k.last_logged_msec = now;
    k.suppressed = 0;
    EngineLog::warning("Network", message, context);
}

std::string RefusalLog::clip(const std::string& text) {
    if (text.size() <= MAX_TEXT_BYTES) return text;
    return text.substr(0, MAX_TEXT_BYTES) + "...";
}

} // namespace vordane
