// Rate-limited warnings about refused network input.
#include "engine/net/refusal_log.hpp"

#include "engine/core/engine_log.hpp"
#include "engine/core/host.hpp"

namespace vordane {

std::optional<uint64_t> RefusalLog::_admit(const std::string& kind) {
    const uint64_t now = Host::get().ticks_msec();
    auto [it, first] = _kinds.try_emplace(kind);
    Kind& k = it->second;
    // A new kind starts with last_logged_msec 0, so without `first` its first refusal would go
    // unlogged while the clock reads below 10000.
    if (!first && now - k.last_logged_msec < INTERVAL_MSEC) {
        ++k.suppressed;
        return std::nullopt;
    }
    // Read before the reset below: after a line at 20000, refusals at 21000 and 25000 are counted,
    // and one at 30000 returns 2.
    const uint64_t passed_over = k.suppressed;
    k.last_logged_msec = now;
    k.suppressed = 0;
    return passed_over;
}

void RefusalLog::_write(const std::string& message, Dict context, uint64_t passed_over) {
    if (passed_over > 0) context.set("suppressed", passed_over);
    EngineLog::warning("Network", message, context);
}

void RefusalLog::refuse(const std::string& kind, const std::string& message, Dict context) {
    // Tests for presence, not the count: an admitted 0 is still written.
    if (const std::optional<uint64_t> passed_over = _admit(kind))
        _write(message, std::move(context), *passed_over);
}

std::string RefusalLog::clip(const std::string& text) {
    if (text.size() <= MAX_TEXT_BYTES) return text;
    // The dots come on top of the limit: a cut text has 67 bytes.
    return text.substr(0, MAX_TEXT_BYTES) + "...";
}

} // namespace vordane
