/*
 * Drives a retry loop through signals and frame processing. _attempt closes the old connection and
 * raises a flag, the next _process opens the new one, and the result comes back as a network
 * signal or as a timeout. A failed attempt goes through _schedule_next, whose wait ends in
 * _attempt again; a success ends the run and asks for the match back. The state decides which
 * signals count, so it is set before the manager's own signals go out. save_connection_data has to
 * come before start_reconnection, which fails at once on an empty address.
 */
#include "online/reconnection_manager.hpp"

#include "foundation/log.hpp"
#include "online/network_manager.hpp"

#include <algorithm>

namespace vordane {

namespace {
constexpr const char* CATEGORY = "Reconnection";
}

// Keeps a bare pointer, so the network manager must outlive its use here. Without this call each
// attempt ends as "Unconfigured" in _connect_now.
void ReconnectionManager::initialize(NetworkManager& network_manager) {
    _network = &network_manager;
    network_manager.connected_to_server.connect([this] { _on_connected(); }, this);
    network_manager.connection_failed.connect([this] { _on_connection_failed(); }, this);
    network_manager.server_disconnected.connect([this] { _on_server_disconnected(); }, this);
    log_info(CATEGORY, "ReconnectionManager initialized");
}

// A changed limit is seen by the next attempt, even in a run under way. The initial delay takes
// effect only when a run starts or _reset runs, because `current_delay` is left alone here.
void ReconnectionManager::configure(int p_max_attempts, double p_initial_delay, double p_max_delay,
                                    double p_backoff_multiplier) {
    max_attempts = p_max_attempts;
    initial_delay = p_initial_delay;
    max_delay = p_max_delay;
    backoff_multiplier = p_backoff_multiplier;
}

void ReconnectionManager::save_connection_data(const std::string& address, int port,
                                               const std::string& player_name) {
    _address = address;
    _port = port;
    _player_name = player_name;
    log_debug(CATEGORY, "Connection data saved");
}

void ReconnectionManager::save_match_data(int64_t match_id, const std::string& team) {
    _match_id = match_id;
    _team = team;
    // Ids of zero or below mean no match, and _success then skips the rejoin.
    _was_in_match = match_id > 0;
    log_debug(CATEGORY, "Match data saved");
}

bool ReconnectionManager::is_reconnecting() const {
    return state == ReconnectionState::RECONNECTING || state == ReconnectionState::WAITING_DELAY;
}

double ReconnectionManager::get_time_until_next_attempt() const {
    // A stopped timer holds -1, which is reported as 0. Zero therefore means that no wait is
    // running, not that an attempt is due.
    return _delay_left > 0.0 ? _delay_left : 0.0;
}

Dict ReconnectionManager::get_match_data() const {
    return Dict{{"match_id", _match_id}, {"team", _team}, {"was_in_match", _was_in_match}};
}

Dict ReconnectionManager::get_progress() const {
    return Dict{{"current", current_attempt},
                {"max", max_attempts},
                {"time_until_next", get_time_until_next_attempt()},
                {"was_in_match", _was_in_match}};
}

void ReconnectionManager::_on_server_disconnected() {
    // The attempts themselves disconnect, so a drop reported during a run must not start a second
    // one.
    if (state != ReconnectionState::IDLE && state != ReconnectionState::CONNECTED) return;
    // The match is copied first, because start_reconnection disconnects within the same call.
    if (_network && _network->current_match_id > 0)
        save_match_data(_network->current_match_id, _network->current_team);
    log_info(CATEGORY, "Server disconnected, starting auto-reconnection");
    start_reconnection();
}

void ReconnectionManager::start_reconnection() {
    if (is_reconnecting()) {
        log_warning(CATEGORY, "Already attempting to reconnect");
        return;
    }
    // This failure is reported without reconnection_started, so listeners must cope with a failure
    // that had no start.
    if (_address.empty()) {
        log_error(CATEGORY, "No connection data saved, cannot reconnect");
        state = ReconnectionState::FAILED;
        reconnection_failed.emit();
        return;
    }
    log_info(CATEGORY, "Starting reconnection process",
             Dict{{"server", _address}, {"port", _port}, {"max_attempts", max_attempts}});
    state = ReconnectionState::RECONNECTING;
    // _attempt counts up before it reports, so the first attempt is announced as 1.
    current_attempt = 0;
    current_delay = initial_delay;
    reconnection_started.emit();
    _attempt();
}

void ReconnectionManager::_reset() {
    current_attempt = 0;
    current_delay = initial_delay;
}

void ReconnectionManager::_attempt() {
    ++current_attempt;
    // The limit is checked on entry, after the wait that follows the last attempt. With a limit of
    // 5, the sixth entry makes the counter 6, reports failure and logs 6 - 1 = 5 attempts.
    if (current_attempt > max_attempts) {
        log_error(CATEGORY, "Max reconnection attempts reached", Dict{{"attempts", current_attempt - 1}});
        state = ReconnectionState::FAILED;
        reconnection_failed.emit();
        _reset();
        return;
    }
    log_info(CATEGORY, "Attempting reconnection",
             Dict{{"attempt", current_attempt}, {"max", max_attempts}, {"server", _address}});
    reconnection_attempt.emit(current_attempt, max_attempts);
    if (_network) _network->disconnect_from_server();
    // One frame lets the transport release the old connection before the new one opens.
    _connect_next_frame = true;
}

void ReconnectionManager::_connect_now() {
    if (state != ReconnectionState::RECONNECTING) return;
    NetResult result = _network ? _network->connect_to_server(_address, _port, _player_name)
                                : NetResult::failure("Unconfigured");
    if (!result.ok) {
        log_warning(CATEGORY, "Connection attempt failed immediately", Dict{{"error", result.error}});
        _schedule_next();
        return;
    }
    // The timeout starts only once the connection request has been accepted; an immediate failure
    // goes straight to the wait.
    _connection_left = CONNECTION_TIMEOUT;
}

void ReconnectionManager::_schedule_next() {
    state = ReconnectionState::WAITING_DELAY;
    log_info(CATEGORY, "Scheduling next attempt",
             Dict{{"delay", current_delay}, {"next_attempt", current_attempt + 1}});
    _delay_left = current_delay;
    // The wait just set uses the old value, and only the following one grows. With the defaults
    // the waits are 1, 2, 4, 8 and 16 s; a longer run would go on with 30, since 32 is capped.
    current_delay = std::min(current_delay * backoff_multiplier, max_delay);
}

void ReconnectionManager::_process(double delta) {
    if (_connect_next_frame) {
        _connect_next_frame = false;
        _connect_now();
        // Leaving here keeps this frame's delta from being taken off the timeout that _connect_now
        // has just started.
        return;
    }
    if (_connection_left >= 0.0) {
        _connection_left -= delta;
        // The small tolerance absorbs the rounding of repeated subtraction, which could otherwise
        // delay the expiry by a frame.
        if (_connection_left <= 1e-9) {
            _connection_left = -1.0;
            if (state == ReconnectionState::RECONNECTING) {
                log_warning(CATEGORY, "Connection attempt timed out", Dict{{"attempt", current_attempt}});
                if (_network) _network->disconnect_from_server();
                _schedule_next();
            }
        }
    }
    // Zero counts as running, so a configured delay of 0 still expires and leads to the next
    // attempt.
    if (_delay_left >= 0.0) {
        _delay_left -= delta;
        if (_delay_left <= 1e-9) {
            _delay_left = -1.0;
            if (state == ReconnectionState::WAITING_DELAY) {
                state = ReconnectionState::RECONNECTING;
                _attempt();
            }
        }
    }
}

void ReconnectionManager::_on_connection_failed() {
    // Failures of an ordinary connection, made outside a run, are left to others.
    if (state != ReconnectionState::RECONNECTING) return;
    // The timeout is stopped so that the same attempt cannot fail a second time.
    _connection_left = -1.0;
    _schedule_next();
}

void ReconnectionManager::_on_connected() {
    // An ordinary first connection arrives here with the state IDLE and leaves it unchanged.
    if (state != ReconnectionState::RECONNECTING) return;
    _success();
}

void ReconnectionManager::_success() {
    _connection_left = -1.0;
    state = ReconnectionState::CONNECTED;
    log_info(CATEGORY, "Reconnection successful!", Dict{{"attempts_needed", current_attempt}});
    reconnection_success.emit();
    if (_was_in_match && _match_id > 0) {
        log_info(CATEGORY, "Attempting to rejoin match", Dict{{"match_id", _match_id}});
        if (_network) _network->request_match_rejoin(_match_id);
    }
    // The reset comes last, so the log line and the success listeners can still read the number of
    // attempts.
    _reset();
}

void ReconnectionManager::cancel_reconnection() {
    if (!is_reconnecting()) return;
    log_info(CATEGORY, "Reconnection cancelled by user");
    // An attempt still under way is closed, or it could connect, register and join the lobby after the
    // player said no.
    const bool attempt_open = state == ReconnectionState::RECONNECTING && _connection_left >= 0.0;
    if (attempt_open && _network) _network->disconnect_from_server();
    _delay_left = -1.0;
    _connection_left = -1.0;
    _connect_next_frame = false;
    state = ReconnectionState::CANCELLED;
    reconnection_cancelled.emit();
    _reset();
}

} // namespace vordane
