/*
 * Runs the client's side of the backend queue as a small state machine around is_in_queue and
 * _polling. Requests pass through _send, which hands the outcome to a completion callback, so a
 * join takes effect when its answer arrives and not when join_queue is called. An accepted join
 * starts the polling that _process drives; _on_check_answer ends it on a match or a rejected
 * token. connect_to_game_server and cancel_match work on last_match_data, so they need a found
 * match first, and set_auth_token has to come before join_queue.
 */
#include "online/matchmaking_client.hpp"

#include "account/database_manager.hpp"
#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/net/http_request.hpp"
#include "foundation/error_handler.hpp"
#include "foundation/log.hpp"
#include "online/network_manager.hpp"

namespace vordane {

namespace {
constexpr const char* CATEGORY = "Matchmaking";

// Any name other than POST and DELETE becomes GET, so a new verb needs its own line here or it is
// sent as a GET.
HttpMethod method_of(const std::string& name) {
    if (name == "POST") return HttpMethod::METHOD_POST;
    if (name == "DELETE") return HttpMethod::METHOD_DELETE;
    return HttpMethod::METHOD_GET;
}
} // namespace

const char* MatchmakingClient::game_mode_name(GameMode mode) {
    switch (mode) {
    case GameMode::MODE_2V2:
        return "2v2";
    case GameMode::MODE_4V4:
        return "4v4";
    case GameMode::PRACTICE:
        return "practice";
    case GameMode::MODE_1V1:
        break;
    }
    // MODE_1V1 leaves the switch to share this return, so a value outside the enum also yields
    // "1v1" and never a null pointer.
    return "1v1";
}

// The host's tick count in seconds: 1500 ms becomes 1.5. Only the difference between two readings
// is used, as in get_time_in_queue.
double MatchmakingClient::_now() {
    return static_cast<double>(Host::get().ticks_msec()) / 1000.0;
}

std::string MatchmakingClient::base_url() const {
    SceneTree* tree = get_tree();
    if (auto* db = tree ? tree->get_service_as<DatabaseManager>(DatabaseManager::SERVICE_NAME) : nullptr)
        return db->get_api_url() + DatabaseManager::API_VERSION;
    return FALLBACK_API_BASE_URL;
}

// Failures do not reach the caller: an empty body, malformed JSON and JSON that is not an object
// all give an empty Dict, and callers read it with defaults. A join answered 200 with a broken
// body therefore counts as joined, at position 0 with an estimated wait of 30.0.
Dict MatchmakingClient::_read_body(const std::string& body) {
    if (body.empty()) return {};
    JsonParseResult parsed = parse_json(body);
    if (!parsed.ok) {
        ErrorHandler::report("Failed to parse matchmaking response", ErrorHandler::ErrorCategory::NETWORK,
                             ErrorHandler::ErrorSeverity::LOW, Dict{{"error", parsed.error_message}}, false);
        return {};
    }
    return parsed.value.is_dict() ? parsed.value.dict() : Dict{};
}

// Starts one request and reports its outcome through done. Transport and HTTP status stay apart: a
// 500 arrives as ok = true with status 500, while a failed transfer gives false, 0 and an empty
// Dict. If the request cannot start, done runs before _send returns, so a caller must have set its
// own state before calling.
void MatchmakingClient::_send(const char* method, const std::string& path, const std::string& body,
                              Completion done) {
    auto* request = add_child_as(std::make_unique<HttpRequest>("MatchmakingRequest"));
    request->set_timeout(REQUEST_TIMEOUT);
    const std::vector<std::string> headers = {"Content-Type: application/json",
                                              "Authorization: Bearer " + _token};
    request->request_completed.connect(
        [this, request, done](const HttpResponse& response) {
            --_in_flight;
            request->queue_free();
            const bool ok = response.result == HttpResult::SUCCESS;
            done(ok, ok ? response.status : 0, ok ? _read_body(response.body) : Dict{});
        },
        this, CONNECT_ONE_SHOT);
    // Counted before request() so that the decrement in either path already has its increment,
    // even if an answer came during the call.
    ++_in_flight;
    NetResult started = request->request(base_url() + path, headers, method_of(method), body);
    if (!started.ok) {
        --_in_flight;
        request->queue_free();
        done(false, 0, {});
    }
}

// Tests the token and the backend service, not whether the player is already queued; join_queue
// checks that itself.
bool MatchmakingClient::can_join_queue() const {
    SceneTree* tree = get_tree();
    return has_auth_token() && tree != nullptr &&
           tree->get_service_as<DatabaseManager>(DatabaseManager::SERVICE_NAME) != nullptr;
}

void MatchmakingClient::join_queue(int game_mode) {
    if (is_in_queue) {
        log_warning(CATEGORY, "Already in queue");
        return;
    }
    if (_token.empty()) {
        matchmaking_error.emit("No auth token set");
        return;
    }
    // Numbers outside 0 to 3 fall back to 1v1, so 7 asks for "1v1". The mode is stored before
    // sending because the leave, check and status paths are built from it later.
    current_game_mode =
        (game_mode >= 0 && game_mode <= 3) ? static_cast<GameMode>(game_mode) : GameMode::MODE_1V1;
    const std::string mode = game_mode_name(current_game_mode);
    ++_joins_sent;
    _send("POST", "/matchmaking/queue/join", to_json(Dict{{"game_mode", mode}}),
          [this, mode](bool ok, int status, const Dict& body) {
              if (!ok) {
                  log_error(CATEGORY, "Join queue request failed");
                  matchmaking_error.emit("Connection error");
                  return;
              }
              if (status == 200) {
                  // Set before queue_joined is emitted, so a listener that asks the client finds
                  // it queued.
                  is_in_queue = true;
                  queue_start_time = _now();
                  queue_position = static_cast<int>(body.get_int("position", 0));
                  log_info(CATEGORY, "Joined queue", Dict{{"mode", mode}, {"position", queue_position}});
                  queue_joined.emit(queue_position, body.get_float("estimated_wait", 30.0));
                  _start_polling();
              } else if (status == 409) {
                  // On 409 the backend already holds an entry, so the client adopts it and polls
                  // as after a normal join. The waiting time counts from now, and the error goes
                  // out last, when is_in_queue is already true.
                  is_in_queue = true;
                  queue_start_time = _now();
                  _start_polling();
                  matchmaking_error.emit("Already in queue");
              } else if (status == 401) {
                  // With the token gone, the next join_queue stops at its own token check until
                  // set_auth_token supplies a new one.
                  _token.clear();
                  log_error(CATEGORY, "Join queue rejected: invalid/expired session");
                  session_expired.emit();
              } else {
                  std::string message = body.get_string("detail");
                  if (message.empty()) message = body.get_string("error");
                  if (message.empty()) message = "Unknown error";
                  log_error(CATEGORY, "Failed to join queue", Dict{{"code", status}, {"error", message}});
                  matchmaking_error.emit(message);
              }
          });
}

void MatchmakingClient::leave_queue() {
    if (!is_in_queue) return;
    _stop_polling();
    // Cleared at once, not with the answer: a new join_queue is accepted straight away, and a
    // "found" from a check still under way is ignored by _on_check_answer.
    is_in_queue = false;
    // Example: the first join makes the count 1 and this leave keeps 1. If a second join raises it
    // to 2 before the answer comes, 2 differs from 1 and queue_left is not emitted.
    const uint64_t joins_before = _joins_sent;
    _send("DELETE", std::string("/matchmaking/queue/leave?game_mode=") + game_mode_name(current_game_mode),
          "", [this, joins_before](bool ok, int, const Dict&) {
              // A failed leave is only logged; the steps below still end the queue locally, so the
              // player is not held in it by a lost request.
              if (!ok) log_warning(CATEGORY, "Leave queue request may have failed");
              // A join sent since this leave has the last word: its queue entry must not be forgotten
              // (and its polling stopped) by the late answer to the leave before it.
              if (_joins_sent != joins_before) {
                  log_info(CATEGORY, "Left queue (a new join followed)");
                  return;
              }
              is_in_queue = false;
              queue_position = -1;
              log_info(CATEGORY, "Left queue");
              queue_left.emit();
          });
}

double MatchmakingClient::get_time_in_queue() const {
    return is_in_queue ? _now() - queue_start_time : 0.0;
}

void MatchmakingClient::_start_polling() {
    _polling = true;
    // Starting from zero puts the first check a full CHECK_INTERVAL after the join.
    _poll_elapsed = 0.0;
}

void MatchmakingClient::_stop_polling() {
    _polling = false;
    _poll_elapsed = 0.0;
}

void MatchmakingClient::_process(double delta) {
    if (_polling) {
        _poll_elapsed += delta;
        // A long frame is caught up: with 5.0 s elapsed, two checks go out and 1.0 s carries over.
        // _polling is tested again on each round because the body can stop it.
        while (_polling && _poll_elapsed >= CHECK_INTERVAL) {
            _poll_elapsed -= CHECK_INTERVAL;
            if (!is_in_queue) {
                _stop_polling();
                break;
            }
            _check_for_match();
        }
    }
    // The timeout is emitted once per stay, because leave_queue clears is_in_queue and the
    // condition fails on the next frame. The test is independent of polling.
    if (is_in_queue && get_time_in_queue() > MAX_QUEUE_TIME) {
        log_warning(CATEGORY, "Queue timeout", Dict{{"time_waited", MAX_QUEUE_TIME}});
        leave_queue();
        queue_timeout.emit();
    }
}

void MatchmakingClient::_check_for_match() {
    _send("GET", std::string("/matchmaking/queue/check-match?game_mode=") + game_mode_name(current_game_mode),
          "", [this](bool ok, int status, const Dict& body) { _on_check_answer(ok, status, body, false); });
}

void MatchmakingClient::_on_check_answer(bool ok, int status, const Dict& body, bool status_query) {
    // A lost check changes nothing; the next poll asks again.
    if (!ok) return;
    // Stands before the status_query test, so an expired session ends the queue whichever of the
    // two requests discovers it.
    if (status == 401) {
        _token.clear();
        _stop_polling();
        is_in_queue = false;
        log_error(CATEGORY, "Session expired while queued");
        session_expired.emit();
        return;
    }
    if (status != 200) return;
    if (status_query) {
        queue_status_updated.emit(body);
        return;
    }
    if (!body.get_bool("match_found", false)) return;
    // Several checks may be outstanding; once one has reported the match (or the player has left the
    // queue), a later "found" is the same match again and must not start a second accept.
    if (!is_in_queue) {
        log_debug(CATEGORY, "Match answer after the queue ended ignored");
        return;
    }
    // The queue is closed before match_found is emitted, so listeners see the client as no longer
    // queued.
    _stop_polling();
    is_in_queue = false;
    // Copies the answer under the names the rest of the game reads, with opponent_username
    // becoming opponent_name, and fills gaps with defaults. An empty server_ip is allowed, since
    // connect_to_game_server replaces it with PRODUCTION_SERVER_IP.
    Dict data;
    data.set("match_id", body.get("match_id", Value("")));
    data.set("opponent_id", body.get("opponent_id", Value("")));
    data.set("opponent_name", body.get("opponent_username", Value("Unknown")));
    data.set("opponent_elo", body.get("opponent_elo", Value(1000)));
    data.set("server_ip", body.get("server_ip", Value("")));
    data.set("server_port", body.get("server_port", Value(7777)));
    data.set("team", body.get("team", Value("player")));
    data.set("map_seed", body.has("map_seed") ? body.get("map_seed")
                                              : Value(static_cast<int64_t>(Random::global().randi())));
    last_match_data = data;
    log_info(CATEGORY, "Match found!",
             Dict{{"opponent", data.get("opponent_name")}, {"opponent_elo", data.get("opponent_elo")}});
    match_found.emit(last_match_data);
}

// Leaves last_match_data in place, so a failed attempt can be repeated with the same match.
NetResult MatchmakingClient::connect_to_game_server(NetworkManager& network) {
    if (last_match_data.empty()) {
        log_error(CATEGORY, "No match data available");
        return NetResult::failure("Invalid data");
    }
    std::string ip = last_match_data.get_string("server_ip");
    if (ip.empty()) ip = NetworkManager::PRODUCTION_SERVER_IP;
    const int port = static_cast<int>(last_match_data.get_int("server_port", NetworkManager::DEFAULT_PORT));
    log_info(CATEGORY, "Connecting to game server", Dict{{"ip", ip}, {"port", port}});
    return network.connect_to_server(ip, port, "Player");
}

// Does nothing without a usable id: a null or empty match_id cannot name a match in the path. A
// numeric id is turned into text first. The local match is dropped without waiting for the answer,
// which is ignored.
void MatchmakingClient::cancel_match() {
    const Value& id = last_match_data.get("match_id");
    if (id.is_null()) return;
    const std::string text = id.is_string() ? id.as_string() : id.to_string();
    if (text.empty()) return;
    _send("POST", "/matchmaking/match/" + text + "/cancel", "", [](bool, int, const Dict&) {});
    last_match_data = {};
}

void MatchmakingClient::get_queue_status() {
    if (!is_in_queue) return;
    _send("GET", std::string("/matchmaking/queue/status?game_mode=") + game_mode_name(current_game_mode), "",
          [this](bool ok, int status, const Dict& body) { _on_check_answer(ok, status, body, true); });
}

// Needs no queue entry, and its answer goes only to the debug log; a 401 here does not touch the
// token or the queue.
void MatchmakingClient::get_matchmaking_stats() {
    _send("GET", "/matchmaking/queue/stats", "", [](bool ok, int status, const Dict& body) {
        if (ok && status == 200) log_debug(CATEGORY, "Queue stats received", body);
    });
}

} // namespace vordane
