// The client of the backend's matchmaking HTTP API, the child "MatchmakingClient" of the network service.
// It joins and leaves the backend's queue for one game mode, polls for a match every 2.0 s, gives up after
// 180 s in the queue, keeps the match the backend found, starts the connection to that match's game server
// and can cancel the match at the backend. Every request is an HTTP exchange of its own (a child node),
// with the bearer token, timing out after 10 s. The token never reaches a log line.
#pragma once

#include "online/network_children.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace vordane {

class HttpRequest;
struct HttpResponse;

class MatchmakingClient : public MatchmakingClientNode {
  public:
    enum class GameMode : int { MODE_1V1 = 0, MODE_2V2 = 1, MODE_4V4 = 2, PRACTICE = 3 };
    static constexpr double CHECK_INTERVAL = 2.0;
    static constexpr double MAX_QUEUE_TIME = 180.0;
    static constexpr double REQUEST_TIMEOUT = 10.0;
    // Used only without the backend client; ".invalid" never resolves.
    static constexpr const char* FALLBACK_API_BASE_URL = "https://api.vordane.invalid/api/v1";
    static const char* game_mode_name(GameMode mode);

    MatchmakingClient() = default;
    ~MatchmakingClient() override = default;

    bool is_in_queue = false;
    GameMode current_game_mode = GameMode::MODE_1V1;
    double queue_start_time = 0.0;
    int queue_position = -1;
    Dict last_match_data;

    void set_auth_token(const std::string& token) override { _token = token; }
    bool has_auth_token() const { return !_token.empty(); }
    bool can_join_queue() const override;
    void join_queue(int game_mode = 0) override;
    void leave_queue() override;
    double get_time_in_queue() const override;
    bool is_queued() const override { return is_in_queue; }
    NetResult connect_to_game_server(NetworkManager& network) override;
    void cancel_match() override;
    Dict get_match_data() const override { return last_match_data; }
    void get_queue_status();
    void get_matchmaking_stats();
    bool is_polling() const { return _polling; }
    int requests_in_flight() const { return _in_flight; }

    Signal<const Dict&> queue_status_updated;

    // The base URL every request is built on.
    std::string base_url() const;

  protected:
    void _process(double delta) override;

  private:
    using Completion = std::function<void(bool transport_ok, int status, const Dict& body)>;
    void _send(const char* method, const std::string& path, const std::string& body, Completion done);
    static Dict _read_body(const std::string& body);
    void _check_for_match();
    void _on_check_answer(bool ok, int status, const Dict& body, bool status_query);
    void _start_polling();
    void _stop_polling();
    static double _now();

    std::string _token;
    bool _polling = false;
    double _poll_elapsed = 0.0;
    int _in_flight = 0;
    // Joins sent so far: a leave's answer only ends the queue when no join followed the leave.
    uint64_t _joins_sent = 0;
};

} // namespace vordane
