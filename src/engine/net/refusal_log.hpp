// Warnings about refused network input that a flood of it cannot turn into a flood of log lines: the
// first refusal of each kind is logged at once; later ones of that kind at most once per interval, each
// such line saying how many went unlogged since the last. Counting is the caller's (every refusal counts,
// logged or not).
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

namespace vordane {

class RefusalLog {
  public:
    static constexpr uint64_t INTERVAL_MSEC = 10'000;
    // Peer-chosen text (a call name) is cut to this many bytes in a log line.
    static constexpr size_t MAX_TEXT_BYTES = 64;

    // A warning `message` (category "Network", through the engine's log sink) with `context`, plus
    // "suppressed": n when n refusals of this `kind` went unlogged since its last line; nothing while the
    // kind's interval runs. `kind` is one of the caller's fixed names, never text from a peer.
    void refuse(const std::string& kind, const std::string& message, Dict context);
    // The same with the context built by `make_context` only when the line is written: a flood of
    // refusals costs a count each, not a context each.
    template <class MakeContext>
    requires std::is_invocable_r_v<Dict, MakeContext>
    void refuse(const std::string& kind, const std::string& message, MakeContext&& make_context) {
        if (const std::optional<uint64_t> passed_over = _admit(kind))
            _write(message, make_context(), *passed_over);
    }

    // `text` cut to MAX_TEXT_BYTES (with "..." when cut).
    static std::string clip(const std::string& text);

  private:
    // The refusals of `kind` passed over since its last line; nothing while its interval runs.
    std::optional<uint64_t> _admit(const std::string& kind);
    static void _write(const std::string& message, Dict context, uint64_t passed_over);

    struct Kind {
        uint64_t last_logged_msec = 0;
        uint64_t suppressed = 0;
    };
    std::map<std::string, Kind> _kinds;
};

} // namespace vordane
