// Suspicion scores, levels and bans.
#include "server/suspicious_activity_detector.hpp"

#include "engine/core/host.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <cstdio>

namespace vordane {

// Scores each peer's actions and bans the peer when the score or the number of impossible actions
// gets too high. record_action does the work: it refuses banned peers, lets the old score decay,
// updates the counters and history, adds points for each rule broken, and turns the total into a
// level. Records are filed by peer id but bans by identity, so a ban follows a bound identity to
// another peer id. The query methods read the same maps and add no points.
SuspiciousActivityDetector::SuspicionLevel SuspiciousActivityDetector::level_for_score(double score) {
    if (score >= 100.0) return CRITICAL;
    if (score >= 70.0) return HIGH;
    if (score >= 40.0) return MEDIUM;
    if (score >= 20.0) return LOW;
    return NONE;
}

// Milliseconds become seconds, so 1500 ticks read as 1.5. Activity times and ban ends all use this
// clock and can be subtracted directly.
double SuspiciousActivityDetector::_now() const {
    return static_cast<double>(Host::get().ticks_msec()) / 1000.0;
}

// A peer without a bound identity gets a text of its own, such as peer:7, so that it can be banned
// too.
std::string SuspiciousActivityDetector::_identity(int peer_id) const {
    auto it = _identities.find(peer_id);
    return it != _identities.end() ? it->second : "peer:" + std::to_string(peer_id);
}

void SuspiciousActivityDetector::bind_identity(int peer_id, const std::string& identity) {
    _identities[peer_id] = identity;
}

void SuspiciousActivityDetector::_write(const std::string& message) const {
    if (_log)
        _log(message);
    else
        log_warning("System", "[AntiCheat] " + message);
}

void SuspiciousActivityDetector::_ban(int peer_id, double now) {
    // The end time is overwritten, not extended: a second ban runs for the full duration from now
    // and does not add to what was left.
    _bans[_identity(peer_id)] = now + BAN_DURATION;
    char text[96];
    std::snprintf(text, sizeof text, "BANNED peer %d for %.0f seconds", peer_id, BAN_DURATION);
    _write(text);
}

// Looks for evenly spaced, quick actions. Ten actions 0.1 s apart have nine gaps with mean 0.1 and
// variance near 0, which matches; ten actions 1 s apart are just as even, but their mean of 1.0 is
// too slow. A variance of 0.001 means a spread of about 0.03 s.
bool SuspiciousActivityDetector::_has_repetitive_pattern(const PlayerActivityRecord& record) {
    // Also keeps the unsigned subtraction below from wrapping around and the gap count from being
    // zero.
    if (record.action_history.size() < 10) return false;
    std::vector<double> times;
    for (size_t i = record.action_history.size() - 10; i < record.action_history.size(); ++i)
        times.push_back(record.action_history[i].get_float("time"));
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    double mean = 0.0;
    for (double g : gaps)
        mean += g;
    mean /= static_cast<double>(gaps.size());
    double variance = 0.0;
    for (double g : gaps)
        variance += (g - mean) * (g - mean);
    variance /= static_cast<double>(gaps.size());
    return variance < 0.001 && mean < 0.5;
}

Dict SuspiciousActivityDetector::record_action(int peer_id, int action_type, bool was_valid,
                                               const Dict& details) {
    // Returns before the record is touched, so actions sent during a ban add no points and do not
    // refresh last_activity_time. The whole ban therefore counts as idle time when the score next
    // decays.
    if (is_banned(peer_id))
        return Dict{
            {"allowed", false}, {"suspicion_level", CRITICAL}, {"reason", "Player is temporarily banned"}};
    const double now = _now();
    auto [it, created] = _records.try_emplace(peer_id);
    PlayerActivityRecord& record = it->second;
    if (created) {
        record.peer_id = peer_id;
        record.last_reset_time = now;
        record.last_activity_time = now;
    }

    // The idle time since the previous action lowers the score before this action is judged.
    const double idle = std::max(0.0, now - record.last_activity_time);
    // An idle time of three times DECAY_SECONDS_PER_POINT takes off 3 points, and the score stops
    // at 0.
    record.suspicion_score = std::max(0.0, record.suspicion_score - idle / DECAY_SECONDS_PER_POINT);

    if (now - record.last_activity_time >= 1.0) record.actions_this_second = 0;
    // The window restarts with the first action that comes 60 s or more after the last reset, not
    // on a timer.
    if (now - record.last_reset_time >= 60.0) {
        record.invalid_actions_this_minute = 0;
        record.last_reset_time = now;
    }
    ++record.actions_this_second;
    if (!was_valid) ++record.invalid_actions_this_minute;
    record.last_activity_time = now;
    // Stored before the checks, so the pattern test includes the current action.
    record.action_history.push_back(
        Dict{{"type", action_type}, {"valid", was_valid}, {"time", now}, {"details", details}});
    while (record.action_history.size() > HISTORY_SIZE)
        record.action_history.pop_front();

    Dict result{{"allowed", true}, {"suspicion_level", NONE}, {"reason", ""}};
    // Points are added on every call, but a name is listed once. A later reason replaces an
    // earlier one: an action that is both too fast and impossible scores 55 and reports the
    // impossible action.
    auto flag = [&](double score, const std::string& name, const std::string& reason) {
        record.suspicion_score += score;
        if (std::find(record.flagged_reasons.begin(), record.flagged_reasons.end(), name) ==
            record.flagged_reasons.end())
            record.flagged_reasons.push_back(name);
        if (!reason.empty()) result.set("reason", reason);
    };
    if (record.actions_this_second > MAX_ACTIONS_PER_SECOND)
        flag(5.0, "excessive_action_rate", "Action rate too high");
    if (record.invalid_actions_this_minute > MAX_INVALID_ACTIONS_PER_MINUTE)
        flag(10.0, "many_invalid_actions", "Too many invalid actions");
    if (details.get_bool("impossible", false)) {
        ++record.impossible_actions;
        flag(50.0, "impossible_action", "Impossible action detected");
    }
    // The empty text leaves a reason set by an earlier check in place.
    if (_has_repetitive_pattern(record)) flag(15.0, "repetitive_pattern", "");
    if (record.impossible_actions >= MAX_IMPOSSIBLE_ACTIONS) _ban(peer_id, now);
    const SuspicionLevel level = level_for_score(record.suspicion_score);
    result.set("suspicion_level", level);
    // The ban does not reset the score; only idle time brings it down.
    if (level == CRITICAL) {
        result.set("allowed", false);
        _ban(peer_id, now);
    }
    // Relies on the levels being declared in rising order.
    if (level >= MEDIUM) {
        std::string reasons = "[";
        for (size_t i = 0; i < record.flagged_reasons.size(); ++i)
            reasons += (i ? ", " : "") + record.flagged_reasons[i];
        reasons += "]";
        char text[160];
        std::snprintf(text, sizeof text,
                      "Suspicious activity from peer %d: level=%d, score=%.1f, reasons=", peer_id,
                      static_cast<int>(level), record.suspicion_score);
        // The list is joined outside the fixed buffer, so its length cannot cut the message short.
        _write(text + reasons);
    }
    return result;
}

bool SuspiciousActivityDetector::is_banned(int peer_id) {
    auto it = _bans.find(_identity(peer_id));
    if (it == _bans.end()) return false;
    if (_now() < it->second) return true;
    // An expired ban is removed when it is next asked about, which is why this query is not const.
    _bans.erase(it);
    return false;
}

double SuspiciousActivityDetector::get_ban_remaining(int peer_id) const {
    auto it = _bans.find(_identity(peer_id));
    if (it == _bans.end()) return 0.0;
    return std::max(0.0, it->second - _now());
}

SuspiciousActivityDetector::SuspicionLevel
SuspiciousActivityDetector::get_suspicion_level(int peer_id) const {
    auto it = _records.find(peer_id);
    // Uses the score as of the last recorded action; idle time since then is not yet taken off.
    return it == _records.end() ? NONE : level_for_score(it->second.suspicion_score);
}

Dict SuspiciousActivityDetector::get_player_report(int peer_id) const {
    auto it = _records.find(peer_id);
    if (it == _records.end()) return Dict{{"peer_id", peer_id}, {"status", "no_data"}};
    const PlayerActivityRecord& r = it->second;
    Array flags;
    for (const std::string& f : r.flagged_reasons)
        flags.push_back(f);
    // One reading of the clock serves both fields, so is_banned and ban_remaining always agree.
    const double remaining = get_ban_remaining(peer_id);
    return Dict{{"peer_id", peer_id},
                {"suspicion_score", r.suspicion_score},
                {"suspicion_level", level_for_score(r.suspicion_score)},
                {"invalid_actions_this_minute", r.invalid_actions_this_minute},
                {"impossible_actions", r.impossible_actions},
                {"flagged_reasons", flags},
                {"is_banned", remaining > 0.0},
                {"ban_remaining", remaining}};
}

void SuspiciousActivityDetector::clear_all() {
    _records.clear();
    _bans.clear();
    _identities.clear();
}

// Forgets the score, counters and history only. A running ban and the bound identity stay, unlike
// in clear_all.
void SuspiciousActivityDetector::clear_player(int peer_id) {
    _records.erase(peer_id);
}

} // namespace vordane
