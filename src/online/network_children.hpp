// The two children of the network service in the client role: the matchmaking API client
// ("MatchmakingClient") and the automatic reconnection ("ReconnectionManager"). They come with the
// online-client work; the service reaches them only through these interfaces, and every operation that
// goes through a child does nothing (or gives its stated default) while that child is absent. Their
// makers register factories here, as the program's services do.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/net/net_result.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vordane {

class NetworkManager;

class MatchmakingClientNode : public Node {
  public:
    static constexpr const char* NODE_NAME = "MatchmakingClient";

    MatchmakingClientNode() : Node(NODE_NAME) {}

    virtual void set_auth_token(const std::string& token) = 0;
    // A backend to ask and a signed-in account's token to ask with: without both a join cannot succeed.
    virtual bool can_join_queue() const = 0;
    virtual void join_queue(int game_mode) = 0;
    virtual void leave_queue() = 0;
    virtual bool is_queued() const = 0;
    virtual double get_time_in_queue() const = 0;
    // The match the backend found (`MatchFoundData`); empty while none.
    virtual Dict get_match_data() const = 0;
    // Connects the service to the found match's game server (its connect_to_server).
    virtual NetResult connect_to_game_server(NetworkManager& network) = 0;
    virtual void cancel_match() = 0;

    Signal<int, double> queue_joined; // position, estimated wait
    Signal<> queue_left;
    Signal<const Dict&> match_found;
    Signal<> queue_timeout;
    Signal<const std::string&> matchmaking_error;
    Signal<> session_expired;
};

class ReconnectionManagerNode : public Node {
  public:
    static constexpr const char* NODE_NAME = "ReconnectionManager";

    ReconnectionManagerNode() : Node(NODE_NAME) {}

    virtual void initialize(NetworkManager& network) = 0;
    virtual void save_connection_data(const std::string& address, int port,
                                      const std::string& player_name) = 0;
    virtual void save_match_data(int64_t match_id, const std::string& team) = 0;
    virtual void start_reconnection() = 0;
    virtual void cancel_reconnection() = 0;
    virtual bool is_reconnecting() const = 0;
    // {"current", "max", "time_until_next", "was_in_match"}.
    virtual Dict get_progress() const = 0;
    virtual void configure(int max_attempts, double initial_delay, double max_delay,
                           double backoff_multiplier) = 0;

    Signal<> reconnection_started;
    Signal<int, int> reconnection_attempt; // attempt, max attempts
    Signal<> reconnection_success;
    Signal<> reconnection_failed;
    Signal<> reconnection_cancelled;
};

struct NetworkChildFactories {
    std::function<std::unique_ptr<MatchmakingClientNode>()> matchmaking_client;
    std::function<std::unique_ptr<ReconnectionManagerNode>()> reconnection_manager;
};

} // namespace vordane
