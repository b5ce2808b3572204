// Per-peer and per-kind budgets of log lines.
#include "foundation/peer_line_log.hpp"

#include "engine/core/host.hpp"

namespace vordane {

// Decides whether a peer's log line may be written, using one counting window per (peer, kind)
// pair and one per kind. _admit() finds both windows, restarts them through _roll() when their
// interval has passed, then charges the line to both or to neither. A window without lines starts
// at the current time, and restarting keeps the suppressed count.
void PeerLineLog::_roll(Window& w, uint64_t now) {
    if (w.lines == 0 || now - w.start_msec >= INTERVAL_MSEC) {
        w.start_msec = now;
        w.lines = 0;
    }
}

std::optional<uint64_t> PeerLineLog::_admit(int64_t peer, const std::string& kind) {
    const uint64_t now = Host::get().ticks_msec();
    auto key = std::make_pair(peer, kind);
    auto it = _peer_windows.find(key);
    if (it == _peer_windows.end()) {
        if (_peer_windows.size() >= MAX_WINDOWS) {
            ++_suppressed_total;
            return std::nullopt;
        }
        it = _peer_windows.emplace(std::move(key), Window{}).first;
    }
    Window& mine = it->second;
    Window& all = _kind_windows[kind];
    _roll(mine, now);
    _roll(all, now);
    if (mine.lines >= LINES_PER_PEER || all.lines >= LINES_PER_KIND) {
        ++mine.suppressed;
        ++_suppressed_total;
        return std::nullopt;
    }
    ++mine.lines;
    ++all.lines;
    // After five written lines, a sixth and seventh are refused; the next admitted line returns 2
    // and resets the count.
    const uint64_t passed_over = mine.suppressed;
    mine.suppressed = 0;
    return passed_over;
}

Value PeerLineLog::shown(const Array& values) {
    if (values.size() <= MAX_SHOWN_ITEMS) return Value(values);
    return Value("[" + std::to_string(values.size()) + " values]");
}

void PeerLineLog::forget(int64_t peer) {
    auto it = _peer_windows.lower_bound({peer, std::string()});
    while (it != _peer_windows.end() && it->first.first == peer)
        it = _peer_windows.erase(it);
}

} // namespace vordane
