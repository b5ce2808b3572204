// Cheat scoring: the behaviour of each peer, from the actions reported to it, raises a suspicion score
// (too many actions per second, too many refused actions per minute, actions the rules could never
// allow, machine-like regularity); the score gives a level, and the worst level or repeated impossible
// actions ban the player for 300 seconds. Self-contained: nothing in the match flow reports to it yet.
//
// Two differences from a plain per-peer table. The score decays by the idle time since the peer's
// previous action (a thirtieth of a point per second) before the new action is judged, so a score
// falls again when the behaviour stops. And bans are kept under the player's identity, not the
// transport's peer id, which a reconnect changes: the caller binds each peer to something that
// survives a reconnect (its network address, or an account once the server checks tokens); without a
// binding the peer id is the identity.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vordane {

class SuspiciousActivityDetector {
  public:
    enum ActionCategory : int {
        MOVEMENT = 0,
        ATTACK = 1,
        WEAPON_SELECT = 2,
        TARGET_SELECT = 3,
        PHASE_CHANGE = 4,
        CHAT = 5
    };
    enum SuspicionLevel : int { NONE = 0, LOW = 1, MEDIUM = 2, HIGH = 3, CRITICAL = 4 };

    static constexpr double MAX_ACTIONS_PER_SECOND = 5.0;
    static constexpr int MAX_INVALID_ACTIONS_PER_MINUTE = 10;
    static constexpr int MAX_IMPOSSIBLE_ACTIONS = 3;
    static constexpr double BAN_DURATION = 300.0;
    static constexpr size_t HISTORY_SIZE = 100;
    static constexpr double DECAY_SECONDS_PER_POINT = 30.0;

    struct PlayerActivityRecord {
        int peer_id = 0;
        std::string username;
        double suspicion_score = 0.0;
        double last_activity_time = 0.0;
        int actions_this_second = 0;
        int invalid_actions_this_minute = 0;
        int impossible_actions = 0;
        std::deque<Dict> action_history; // oldest first
        std::vector<std::string> flagged_reasons;
        double last_reset_time = 0.0;
    };

    using LogCallback = std::function<void(const std::string&)>;
    explicit SuspiciousActivityDetector(LogCallback log = {}) : _log(std::move(log)) {}

    // {"allowed", "suspicion_level", "reason"}.
    Dict record_action(int peer_id, int action_type, bool was_valid, const Dict& details = {});
    bool is_banned(int peer_id);
    double get_ban_remaining(int peer_id) const;
    SuspicionLevel get_suspicion_level(int peer_id) const;
    Dict get_player_report(int peer_id) const;
    void clear_all();
    // Forgets the peer's record; a ban stays (with the peer's identity).
    void clear_player(int peer_id);

    // The identity the peer's bans are kept under (e.g. its address); survives the peer's reconnects.
    void bind_identity(int peer_id, const std::string& identity);

    static SuspicionLevel level_for_score(double score);

  private:
    std::string _identity(int peer_id) const;
    double _now() const;
    void _ban(int peer_id, double now);
    void _write(const std::string& message) const;
    static bool _has_repetitive_pattern(const PlayerActivityRecord& record);

    LogCallback _log;
    std::map<int, PlayerActivityRecord> _records;
    std::map<int, std::string> _identities;
    std::map<std::string, double> _bans; // identity -> time the ban ends
};

} // namespace vordane
