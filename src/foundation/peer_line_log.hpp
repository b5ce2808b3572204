// Log lines that a peer's calls cause, held to a rate whatever the peer sends: each (peer, kind) may
// write LINES_PER_PEER lines per interval and each kind LINES_PER_KIND over all peers together (so many
// short-lived connections cannot multiply the budget); a line over either budget is not written, and the
// peer's next written line of that kind carries "suppressed": n, the lines it lost since its last one.
// A line whose level or category is filtered out is neither counted nor formatted.
//
// The server role keeps one per component and forgets a peer when it leaves.
#pragma once

#include "foundation/log.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace vordane {

class PeerLineLog {
  public:
    static constexpr uint64_t INTERVAL_MSEC = 10'000;
    static constexpr uint32_t LINES_PER_PEER = 5;
    static constexpr uint32_t LINES_PER_KIND = 100;
    // (peer, kind) windows held at once; peers are forgotten when they leave, so this is only reached
    // by a caller that never forgets. Past it new pairs are suppressed.
    static constexpr size_t MAX_WINDOWS = 4096;

    // A line at `level` caused by `peer`; `kind` is one of the caller's fixed names, never peer text.
    template <LogContextMaker MakeContext>
    void write(Log::Level level, int64_t peer, const std::string& kind, const std::string& category,
               const std::string& message, MakeContext&& make_context) {
        Log* log = Log::instance();
        if (!log || !log->is_enabled(level, category)) return;
        const std::optional<uint64_t> passed_over = _admit(peer, kind);
        if (!passed_over) return;
        Dict context = make_context();
        if (*passed_over > 0) context.set("suppressed", static_cast<int64_t>(*passed_over));
        log->log_level(level, category, message, context);
    }
    void write(Log::Level level, int64_t peer, const std::string& kind, const std::string& category,
               const std::string& message, const Dict& context = {}) {
        write(level, peer, kind, category, message, [&] { return context; });
    }

    // Drops the peer's windows (its unreported count goes with it).
    void forget(int64_t peer);

    // A peer's list as a line shows it: itself while it is short, else only how long it is (a line
    // stays short whatever the peer sent).
    static constexpr size_t MAX_SHOWN_ITEMS = 8;
    static Value shown(const Array& values);

    // Lines not written since this log was made.
    uint64_t get_suppressed_count() const { return _suppressed_total; }

  private:
    struct Window {
        uint64_t start_msec = 0;
        uint32_t lines = 0;
        uint64_t suppressed = 0;
    };
    // The lines the peer's kind passed over since its last line; nothing when this one is over budget.
    std::optional<uint64_t> _admit(int64_t peer, const std::string& kind);
    static void _roll(Window& w, uint64_t now);

    std::map<std::pair<int64_t, std::string>, Window> _peer_windows;
    std::map<std::string, Window> _kind_windows;
    uint64_t _suppressed_total = 0;
};

} // namespace vordane
