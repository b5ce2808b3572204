// The automatic reconnection, child "ReconnectionManager" of the network service. When the game server
// drops the client it tries again on its own: at most `max_attempts` attempts, each given 10 s, with waits
// that start at 1 s and grow by the back-off factor up to 30 s; when a connection comes back and the player
// was in a match it asks the server to rejoin it. From FAILED or CANCELLED a later drop starts nothing (only
// start_reconnection does); after a success every new drop starts a new run. A cancel also closes an
// attempt under way, so nothing connects after the player said no.
//
// Both timers count down in the node's frame processing, so the manual clock of the tests drives them
// exactly.
#pragma once

#include "online/network_children.hpp"

#include <cstdint>
#include <string>

namespace vordane {

class ReconnectionManager : public ReconnectionManagerNode {
  public:
    static constexpr int DEFAULT_MAX_ATTEMPTS = 5;
    static constexpr double DEFAULT_INITIAL_DELAY = 1.0;
    static constexpr double DEFAULT_MAX_DELAY = 30.0;
    static constexpr double DEFAULT_BACKOFF_MULTIPLIER = 2.0;
    static constexpr double CONNECTION_TIMEOUT = 10.0;

    enum class ReconnectionState { IDLE, RECONNECTING, WAITING_DELAY, CONNECTED, FAILED, CANCELLED };

    ReconnectionManager() = default;
    ~ReconnectionManager() override = default;

    ReconnectionState state = ReconnectionState::IDLE;
    int current_attempt = 0;
    int max_attempts = DEFAULT_MAX_ATTEMPTS;
    double current_delay = DEFAULT_INITIAL_DELAY;
    double initial_delay = DEFAULT_INITIAL_DELAY;
    double max_delay = DEFAULT_MAX_DELAY;
    double backoff_multiplier = DEFAULT_BACKOFF_MULTIPLIER;

    void initialize(NetworkManager& network_manager) override;
    void configure(int p_max_attempts = DEFAULT_MAX_ATTEMPTS, double p_initial_delay = DEFAULT_INITIAL_DELAY,
                   double p_max_delay = DEFAULT_MAX_DELAY,
                   double p_backoff_multiplier = DEFAULT_BACKOFF_MULTIPLIER) override;
    void save_connection_data(const std::string& address, int port, const std::string& player_name) override;
    void save_match_data(int64_t match_id, const std::string& team) override;
    void start_reconnection() override;
    void cancel_reconnection() override;
    bool is_reconnecting() const override;
    int get_current_attempt() const { return current_attempt; }
    int get_max_attempts() const { return max_attempts; }
    double get_time_until_next_attempt() const;
    bool was_in_match() const { return _was_in_match; }
    Dict get_match_data() const;
    Dict get_progress() const override;

  protected:
    void _process(double delta) override;

  private:
    void _on_server_disconnected();
    void _on_connected();
    void _on_connection_failed();
    void _attempt();
    void _connect_now();
    void _schedule_next();
    void _success();
    void _reset();

    NetworkManager* _network = nullptr;
    std::string _address;
    int _port = 7777;
    std::string _player_name = "Player";
    bool _was_in_match = false;
    int64_t _match_id = -1;
    std::string _team;
    // Seconds left on the two one-shot timers; below 0 when stopped.
    double _delay_left = -1.0;
    double _connection_left = -1.0;
    bool _connect_next_frame = false;
};

} // namespace vordane
