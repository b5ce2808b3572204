// The network service: transport notifications, the client role's state and signals, and the server
// role's lobby (registration, queue, pairing, chat relay, rejoin answers, departures).
#include "online/network_manager.hpp"

#include "account/auth_manager.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/utf8.hpp"
#include "foundation/log.hpp"
#include "online/battle_request_handler.hpp"
#include "online/network_protocol.hpp"

#include <algorithm>
#include <cctype>

namespace vordane {

namespace {

// Holds the one set of factories for the process, built on the first call, so a maker can register
// during start-up without depending on the order in which static objects are built. Each
// NetworkManager reads this same set.
NetworkChildFactories& child_factories() {
    static NetworkChildFactories factories;
    return factories;
}

// Writes through the Log service and does nothing while no Log exists, so the transport callbacks
// can run before logging is up or after it is gone.
void network_line(const std::string& message, int64_t peer_id = 0, bool is_error = false) {
    if (Log* log = Log::instance()) log->network(message, peer_id, is_error);
}

void match_event(const std::string& message, const std::string& match_id, const std::string& p1,
                 const std::string& p2) {
    if (Log* log = Log::instance()) log->match_event(message, match_id, p1, p2);
}

// Lowercases byte by byte. The lambda takes an unsigned char because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name a peer carries until it registers, and keeps if its own name is empty after sanitizing;
// peer 7 becomes "Player_7".
std::string default_name(int peer_id) {
    return "Player_" + std::to_string(peer_id);
}

} // namespace

// The entry does not hold its own id, since that is the key in active_matches; the caller passes
// the key so that the dictionary is complete.
Dict NetworkManager::ActiveMatchEntry::to_dict(int64_t match_id) const {
    return Dict{{"match_id", match_id}, {"player1", player1}, {"player2", player2},  {"state", state},
                {"turn", turn},         {"phase", phase},     {"map_seed", map_seed}};
}

// The call table must be set before _bind_handlers, which attaches its handlers to the entries of
// that table. Both roles are bound here, because is_server is decided later by connect_to_server
// or start_dedicated_server.
NetworkManager::NetworkManager() : Node(SERVICE_NAME) {
    _api.set_table(NetworkProtocol::make_table());
    _bind_handlers();
    MultiplayerPeer& peer = _api.get_peer();
    peer.peer_connected.connect([this](int id) { _on_peer_connected(id); }, this);
    peer.peer_disconnected.connect([this](int id) { _on_peer_disconnected(id); }, this);
    peer.connected_to_server.connect([this] { _on_connected_to_server(); }, this);
    peer.connection_failed.connect([this] { _on_connection_failed(); }, this);
    peer.server_disconnected.connect([this] { _on_server_disconnected(); }, this);
}

NetworkManager::~NetworkManager() {
    // Tell the other side goodbye rather than leave it waiting for the time-out.
    _api.get_peer().close();
}

// Replaces the whole set at once. It has to run before the service enters the tree, because
// _enter_tree reads the factories one time and a later change does not reach children already
// made.
void NetworkManager::set_child_factories(NetworkChildFactories factories) {
    child_factories() = std::move(factories);
}

// Settles the production-server switch, then builds the optional children and re-emits their
// signals as the service's own, so the rest of the program listens here and need not know whether
// a child exists.
void NetworkManager::_enter_tree() {
    // An unset or empty variable leaves the switch as it was. Otherwise "false" and "0" turn it
    // off in either case of letters, and other text turns it on: "FALSE" gives off, "1" gives on.
    if (auto value = Host::get().env("VORDANE_USE_PRODUCTION_SERVER"); value && !value->empty()) {
        const std::string v = lower(*value);
        USE_PRODUCTION_SERVER = !(v == "false" || v == "0");
    }
    // Entering the tree a second time must not add a second pair of children, hence the flag. A
    // dedicated server stops here too, so on it _matchmaking and _reconnection stay null and the
    // operations that go through them fall back to their defaults.
    if (_children_made || Host::get().has_feature("dedicated_server")) return;
    _children_made = true;
    const NetworkChildFactories& factories = child_factories();
    if (factories.matchmaking_client) {
        // A factory may return null. The pointer then stays null, just as if no factory had been
        // registered.
        if (auto child = factories.matchmaking_client()) {
            _matchmaking = add_child_as(std::move(child));
            _matchmaking->queue_joined.connect(
                [this](int position, double wait) {
                    log_info("Network", "Joined matchmaking queue", {{"position", position}, {"wait", wait}});
                    matchmaking_queue_joined.emit(position, wait);
                },
                this);
            _matchmaking->queue_left.connect(
                [this] {
                    log_info("Network", "Left matchmaking queue");
                    matchmaking_queue_left.emit();
                },
                this);
            _matchmaking->match_found.connect(
                [this](const Dict& data) {
                    log_info(
                        "Network", "Match found via API!",
                        {{"opponent", data.get_string("opponent_name")}, {"match_id", data.get("match_id")}});
                    api_match_found.emit(data);
                },
                this);
            _matchmaking->queue_timeout.connect(
                [this] {
                    log_warning("Network", "Matchmaking queue timeout");
                    // Waiting in the queue had put the state at IN_LOBBY, in which
                    // connect_to_server refuses to run. Going back to CONNECTED lifts that before
                    // listeners hear of the time-out, which reaches them as an ordinary
                    // matchmaking error.
                    connection_state = ConnectionState::CONNECTED;
                    matchmaking_error.emit("Queue timeout - no opponents found");
                },
                this);
            _matchmaking->matchmaking_error.connect(
                [this](const std::string& error) {
                    log_error("Network", "Matchmaking error", {{"error", error}});
                    matchmaking_error.emit(error);
                },
                this);
            _matchmaking->session_expired.connect(
                [this] {
                    log_warning("Network", "API session expired/invalid - clearing local auth state");
                    connection_state = ConnectionState::CONNECTED;
                    // The account service is told before api_session_expired goes out, so
                    // listeners run after it has handled the expiry. Outside a tree, or without
                    // that service, the signal is still emitted.
                    if (SceneTree* tree = get_tree()) {
                        if (auto* auth = tree->get_service_as<AuthManager>(AuthManager::SERVICE_NAME))
                            auth->_on_network_session_expired();
                    }
                    api_session_expired.emit();
                },
                this);
            log_info("Network", "MatchmakingClient initialized");
        }
    }
    if (factories.reconnection_manager) {
        if (auto child = factories.reconnection_manager()) {
            _reconnection = add_child_as(std::move(child));
            // The child gets its reference to this service before its signals are connected and
            // before anything can ask it to reconnect.
            _reconnection->initialize(*this);
            _reconnection->reconnection_started.connect(
                [this] {
                    log_info("Network", "Reconnection process started");
                    reconnection_started.emit();
                },
                this);
            _reconnection->reconnection_attempt.connect(
                [this](int attempt, int max_attempts) {
                    log_info("Network", "Reconnection attempt",
                             {{"attempt", attempt}, {"max", max_attempts}});
                    reconnection_attempt.emit(attempt, max_attempts);
                },
                this);
            _reconnection->reconnection_success.connect(
                [this] {
                    log_info("Network", "Reconnection successful!");
                    reconnection_success.emit();
                },
                this);
            _reconnection->reconnection_failed.connect(
                [this] {
                    log_error("Network", "Reconnection failed after all attempts");
                    reconnection_failed.emit();
                },
                this);
            _reconnection->reconnection_cancelled.connect(
                [this] {
                    log_info("Network", "Reconnection cancelled");
                    reconnection_cancelled.emit();
                },
                this);
            log_info("Network", "ReconnectionManager initialized");
        }
    }
}

// Runs each frame. When the transport is already serviced between frames, polling here is left
// out. The registration check comes after the poll, so a registration that arrives in this frame's
// poll counts before the peer is judged late.
void NetworkManager::_process(double) {
    if (!_serviced_between_frames) poll_network(0);
    if (is_server) _close_unregistered();
}

NetResult NetworkManager::send_call(int peer_id, std::string_view name, const Array& args) {
    return _api.rpc_id(peer_id, name, args);
}

NetResult NetworkManager::send_call(std::initializer_list<int> peer_ids, std::string_view name,
                                    const Array& args) {
    return _api.rpc_ids(peer_ids, name, args);
}

// --- Transport notifications ---

void NetworkManager::_on_peer_connected(int peer_id) {
    if (is_server) {
        _peer_lines.write(Log::Level::INFO, peer_id, "connected", "Network", "Peer connected", [&] {
            return Dict{{"peer_id", peer_id}};
        });
        ConnectedPlayerEntry entry;
        entry.name = default_name(peer_id);
        // Start of the time the peer has to register; _close_unregistered measures from here.
        entry.connected_usec = Host::get().ticks_usec();
        // Moves the next check forward if this peer's limit falls before it. With a limit of 10 s,
        // a peer arriving at 3 s sets the check to 13 s, and one arriving at 5 s leaves it at 13
        // s.
        _next_registration_check_usec =
            std::min(_next_registration_check_usec, entry.connected_usec + registration_limit_usec());
        connected_players[peer_id] = entry;
        peer_connected.emit(peer_id);
        return;
    }
    network_line("Peer connected", peer_id);
    peer_connected.emit(peer_id);
}

// On the server a departure is undone in order: queue place, match, player record, then the
// signal. Listeners of peer_disconnected therefore find the peer already gone, and
// get_opponent_peer_id gives -1 for it; whatever they need from the match must have been kept
// elsewhere.
void NetworkManager::_on_peer_disconnected(int peer_id) {
    if (!is_server) {
        network_line("Peer disconnected", peer_id);
        peer_disconnected.emit(peer_id);
        return;
    }
    _peer_lines.write(Log::Level::INFO, peer_id, "disconnected", "Network", "Peer disconnected", [&] {
        return Dict{{"peer_id", peer_id}};
    });
    auto queued = std::find(lobby_queue.begin(), lobby_queue.end(), peer_id);
    if (queued != lobby_queue.end()) {
        lobby_queue.erase(queued);
        // Those still waiting get the shortened list. The peer has already left the queue, so
        // nothing is sent to it.
        _send_lobby_list();
    }
    auto entry = connected_players.find(peer_id);
    if (entry != connected_players.end()) {
        // A player who was never paired, or whose match has been closed by end_match, has an id
        // with no entry here, so no opponent is notified.
        auto match = active_matches.find(entry->second.match_id);
        if (match != active_matches.end()) {
            const int opponent =
                match->second.player1 == peer_id ? match->second.player2 : match->second.player1;
            // The opponent may have left as well, so it is looked up before sending. Its own
            // record keeps the old match_id, but once the match is erased that id finds nothing
            // and the opponent may join the lobby again.
            if (connected_players.count(opponent)) send_call(opponent, rpc::CLIENT_OPPONENT_DISCONNECTED);
            // Written before the erase below, since it reads the id through the match iterator.
            _peer_lines.write(Log::Level::INFO, peer_id, "match ended", "Match",
                              "Match ended due to disconnect", [&] {
                                  return Dict{{"match_id", match->first}};
                              });
            active_matches.erase(match);
        }
        connected_players.erase(entry);
    }
    // Comes after the last line written for this peer, so that nothing logged during the departure
    // starts a fresh record for an id that is gone.
    _peer_lines.forget(peer_id);
    peer_disconnected.emit(peer_id);
}

// Registration is sent at once, because the server closes peers that do not register in time. The
// lobby join follows separately after a delay.
void NetworkManager::_on_connected_to_server() {
    network_line("Connected to server!");
    connection_state = ConnectionState::CONNECTED;
    send_call(server_peer_id, rpc::SERVER_REGISTER_PLAYER, {local_player_name});
    connected_to_server.emit();
    _join_lobby_after_delay();
}

// A coroutine: it returns to the caller at the wait and resumes later, so the state must be read
// again after the wait and not before. Without a tree there is no wait and the check is made
// immediately.
Task<> NetworkManager::_join_lobby_after_delay() {
    if (SceneTree* tree = get_tree()) co_await tree->wait(LOBBY_JOIN_DELAY);
    // A granted rejoin (or anything else) in the meantime moves the state on and suppresses the join.
    if (connection_state == ConnectionState::CONNECTED && !is_server)
        send_call(server_peer_id, rpc::SERVER_JOIN_LOBBY);
}

void NetworkManager::_on_connection_failed() {
    log_error("Network", "Connection failed!");
    // Set before the signal so that a listener may call connect_to_server straight away; while the
    // state was CONNECTING that call would be refused.
    connection_state = ConnectionState::DISCONNECTED;
    connection_failed.emit();
}

void NetworkManager::_on_server_disconnected() {
    log_warning("Network", "Server disconnected!");
    // As with a failed connection, the state changes first so that listeners can begin a new
    // attempt. The match fields are left as they were.
    connection_state = ConnectionState::DISCONNECTED;
    server_disconnected.emit();
}

// --- Client role ---

NetResult NetworkManager::connect_to_server(const std::string& address, int port,
                                            const std::string& player_name) {
    if (connection_state == ConnectionState::CONNECTING) {
        log_warning("Network", "Already connecting to server");
        return NetResult::failure("Already in use");
    }
    if (connection_state == ConnectionState::IN_LOBBY || connection_state == ConnectionState::IN_MATCH) {
        log_warning("Network", "Already in lobby or match");
        return NetResult::failure("Already in use");
    }
    // Any earlier connection is dropped before a new client is created on the same peer object.
    _api.get_peer().close();
    std::string target = address;
    // The production switch wins over an address the caller gave; an empty address falls back to
    // the same server even with the switch off.
    if (target.empty() || USE_PRODUCTION_SERVER) target = PRODUCTION_SERVER_IP;
    // Kept for later: _on_connected_to_server sends it when registering, so it must be set before
    // the connection can complete.
    local_player_name = player_name;
    NetResult result = _api.get_peer().create_client(target, port);
    if (!result.ok) {
        log_error("Network", "Failed to connect", {{"address", target}, {"error", result.error}});
        return result;
    }
    _api.get_peer().set_timeout(PEER_TIMEOUT);
    is_server = false;
    connection_state = ConnectionState::CONNECTING;
    // Stores the address really used, after the production switch was applied, so a reconnection
    // goes to the same server. Nothing is stored when the client could not be created.
    if (_reconnection) _reconnection->save_connection_data(target, port, player_name);
    log_info("Network", "Connecting to server",
             {{"address", target}, {"port", port}, {"player", player_name}});
    return NetResult::success();
}

void NetworkManager::disconnect_from_server() {
    _api.get_peer().close();
    is_server = false;
    connection_state = ConnectionState::DISCONNECTED;
    connected_players.clear();
    log_info("Network", "Disconnected from server");
}

// Ignored outside a match. The match id goes along because the server relays a message only when
// that id equals the one in the sender's record.
void NetworkManager::send_chat_message(const std::string& message) {
    if (connection_state != ConnectionState::IN_MATCH) return;
    send_call(server_peer_id, rpc::SERVER_SEND_CHAT, {current_match_id, message});
}

// Without a matchmaking child the token is dropped, not kept for later. The log line states that a
// token was set and leaves out its value.
void NetworkManager::set_api_auth_token(const std::string& token) {
    if (_matchmaking) _matchmaking->set_auth_token(token);
    log_debug("Network", "API auth token set");
}

void NetworkManager::join_matchmaking_queue(int game_mode) {
    if (!_matchmaking) {
        log_error("Network", "MatchmakingClient not available");
        matchmaking_error.emit("Matchmaking not available");
        return;
    }
    _matchmaking->join_queue(game_mode);
    // From here connect_to_server refuses, until leaving the queue, a time-out or
    // connect_to_matched_game moves the state on.
    connection_state = ConnectionState::IN_LOBBY;
}

void NetworkManager::leave_matchmaking_queue() {
    if (!_matchmaking) return;
    _matchmaking->leave_queue();
    connection_state = ConnectionState::CONNECTED;
}

bool NetworkManager::is_in_matchmaking_queue() const {
    return _matchmaking && _matchmaking->is_queued();
}

double NetworkManager::get_matchmaking_time() const {
    return _matchmaking ? _matchmaking->get_time_in_queue() : 0.0;
}

Dict NetworkManager::get_api_match_data() const {
    return _matchmaking ? _matchmaking->get_match_data() : Dict{};
}

// Takes the match found by the matchmaking API and connects to its game server. The opponent's
// name and the team are filled in first, so they can be shown while connecting; CLIENT_MATCH_FOUND
// overwrites both when the server sends it.
NetResult NetworkManager::connect_to_matched_game() {
    if (!_matchmaking) return NetResult::failure("Unconfigured");
    Dict data = _matchmaking->get_match_data();
    if (data.empty()) return NetResult::failure("Invalid data");
    opponent_name = data.get_string("opponent_name", "Unknown");
    current_team = data.get_string("team", "player");
    // The queue left the state at IN_LOBBY, and the child connects through this service's
    // connect_to_server, which would answer "Already in use". CONNECTED is a state it accepts.
    connection_state = ConnectionState::CONNECTED;
    NetResult result = _matchmaking->connect_to_game_server(*this);
    if (!result.ok) {
        // A failed start gives up the found match too, and the state goes to DISCONNECTED so that
        // a fresh attempt is possible.
        _matchmaking->cancel_match();
        connection_state = ConnectionState::DISCONNECTED;
    }
    return result;
}

// Must be sent while merely connected, before the delayed lobby join turns the state to IN_LOBBY.
// The answer arrives in _run_client_call as a success or a failure with its reason.
void NetworkManager::request_match_rejoin(int64_t match_id) {
    if (is_server || connection_state != ConnectionState::CONNECTED) return;
    log_info("Network", "Requesting match rejoin", {{"match_id", match_id}});
    send_call(server_peer_id, rpc::SERVER_REQUEST_REJOIN, {match_id});
}

void NetworkManager::start_reconnection() {
    if (_reconnection) _reconnection->start_reconnection();
}

void NetworkManager::cancel_reconnection() {
    if (_reconnection) _reconnection->cancel_reconnection();
}

bool NetworkManager::is_reconnecting() const {
    return _reconnection && _reconnection->is_reconnecting();
}

Dict NetworkManager::get_reconnection_progress() const {
    if (!_reconnection) return Dict{{"current", 0}, {"max", 0}, {"time_until_next", 0.0}};
    return _reconnection->get_progress();
}

// Takes effect only once _enter_tree has made the child; settings given earlier are not
// remembered.
void NetworkManager::configure_reconnection(int max_attempts, double initial_delay, double max_delay,
                                            double backoff_multiplier) {
    if (_reconnection) _reconnection->configure(max_attempts, initial_delay, max_delay, backoff_multiplier);
}

void NetworkManager::enable_auto_reconnection(bool enabled) {
    log_info("Network", enabled ? "Auto-reconnection enabled" : "Auto-reconnection disabled");
    if (!enabled) cancel_reconnection();
}

// --- Server role ---

NetResult NetworkManager::start_dedicated_server(int port, const std::string& bind_address) {
    if (_api.get_peer().is_active()) {
        log_warning("Network", "Server already running");
        return NetResult::failure("Already in use");
    }
    NetResult result = _api.get_peer().create_server(port, MAX_CLIENTS, bind_address);
    if (!result.ok) {
        log_error("Network", "Failed to start server", {{"error", result.error}});
        return result;
    }
    _api.get_peer().set_timeout(PEER_TIMEOUT);
    // The constant is in seconds and the transport takes microseconds: 2.5 s would be passed as
    // 2,500,000. Registration is what confirms a peer, through confirm_peer in
    // _server_register_player.
    _api.get_peer().set_displace_unconfirmed_after(
        static_cast<uint64_t>(UNREGISTERED_GIVES_WAY_AFTER * 1'000'000.0));
    is_server = true;
    connection_state = ConnectionState::CONNECTED;
    log_info("Network", "Dedicated server started",
             {{"port", _api.get_peer().get_bound_port()}, {"max_clients", MAX_CLIENTS}});
    log_info("Network", "Waiting for players...");
    return NetResult::success();
}

// Clears all lobby records directly, with no signal from here. next_match_id is not reset, so a
// server started again in the same process does not reuse the ids of earlier matches.
void NetworkManager::stop_server() {
    _api.get_peer().close();
    is_server = false;
    connection_state = ConnectionState::DISCONNECTED;
    connected_players.clear();
    lobby_queue.clear();
    active_matches.clear();
    log_info("Network", "Server stopped");
}

// Goes from the peer's record to its match id and then to the match. Either step may miss: an
// unknown peer, one not yet paired and one whose match was closed all give an empty dictionary.
Dict NetworkManager::get_match_for_peer(int peer_id) const {
    auto entry = connected_players.find(peer_id);
    if (entry == connected_players.end()) return {};
    auto match = active_matches.find(entry->second.match_id);
    if (match == active_matches.end()) return {};
    return match->second.to_dict(match->first);
}

int NetworkManager::get_opponent_peer_id(int peer_id) const {
    auto entry = connected_players.find(peer_id);
    if (entry == connected_players.end()) return -1;
    auto match = active_matches.find(entry->second.match_id);
    if (match == active_matches.end()) return -1;
    if (match->second.player1 == peer_id) return match->second.player2;
    if (match->second.player2 == peer_id) return match->second.player1;
    // Reached when the record names a match that lists the peer on neither side.
    return -1;
}

// The team stays in the record after the match ends, until the next pairing or the departure, so a
// team alone does not prove that a match is live. An unknown peer gives an empty text.
std::string NetworkManager::get_team_for_peer(int peer_id) const {
    auto entry = connected_players.find(peer_id);
    return entry == connected_players.end() ? "" : entry->second.team;
}

// Safe to repeat: erase returns 0 for an id already gone, and nothing is logged. The players'
// records keep the old id, which no longer finds a match, so both may queue again and a later
// departure is not reported to the other.
void NetworkManager::end_match(int64_t match_id) {
    if (active_matches.erase(match_id))
        log_info("Match", "Match record closed after battle end", {{"match_id", match_id}});
}

// Names the peer and ends its registration countdown. Registering again reuses the same record:
// the name changes, while state, team and match stay.
void NetworkManager::_server_register_player(int sender, const std::string& player_name) {
    std::string name = sanitize_player_text(player_name, MAX_PLAYER_NAME_LENGTH);
    if (name.empty()) name = default_name(sender);
    ConnectedPlayerEntry& entry = connected_players[sender];
    entry.name = name;
    entry.registered = true;
    // Tells the transport that this peer has registered, so it no longer counts among the
    // unconfirmed ones set up in start_dedicated_server.
    _api.get_peer().confirm_peer(sender);
    _peer_lines.write(Log::Level::INFO, sender, "registered", "Network", "Player registered: " + name, [&] {
        return Dict{{"peer_id", sender}};
    });
    player_registered.emit(sender, name);
    send_call(sender, rpc::CLIENT_REGISTRATION_CONFIRMED, {sender});
}

void NetworkManager::_server_join_lobby(int sender) {
    auto entry = connected_players.find(sender);
    if (entry == connected_players.end()) {
        _peer_lines.write(Log::Level::WARNING, sender, "unregistered join", "Network",
                          "Unregistered player trying to join lobby", [&] {
                              return Dict{{"peer_id", sender}};
                          });
        return;
    }
    // A repeated join keeps the place already held; a second entry could pair a player with
    // itself.
    if (std::find(lobby_queue.begin(), lobby_queue.end(), sender) != lobby_queue.end()) return;
    // A player already in a live match stays there; it cannot be paired twice.
    if (active_matches.count(entry->second.match_id)) return;
    lobby_queue.push_back(sender);
    entry->second.state = "lobby";
    _peer_lines.write(Log::Level::INFO, sender, "joined lobby", "Match", "Player added to lobby", [&] {
        return Dict{{"peer_id", sender}, {"queue_size", static_cast<int64_t>(lobby_queue.size())}};
    });
    // The list goes out before pairing. A client turns IN_LOBBY on the list and IN_MATCH on the
    // match, so sending them in this order leaves a paired client in the match state.
    _send_lobby_list();
    _try_pairing();
}

// Does nothing for a peer that is not queued. That also protects a player already paired, whose
// "in_match" state must not be set back to "connected".
void NetworkManager::_server_leave_lobby(int sender) {
    auto queued = std::find(lobby_queue.begin(), lobby_queue.end(), sender);
    if (queued == lobby_queue.end()) return;
    lobby_queue.erase(queued);
    if (auto entry = connected_players.find(sender); entry != connected_players.end())
        entry->second.state = "connected";
    _send_lobby_list();
    _peer_lines.write(Log::Level::INFO, sender, "left lobby", "Match", "Player left lobby", [&] {
        return Dict{{"peer_id", sender}};
    });
}

void NetworkManager::_close_unregistered() {
    const uint64_t now = Host::get().ticks_usec();
    // Nobody's time can have run out before the earliest limit of those connected since the last look.
    if (now < _next_registration_check_usec) return;
    const uint64_t limit = registration_limit_usec();
    // Starts from "no check needed" and is lowered for each unregistered peer still within its
    // time. If none remain it stays at the maximum, and the scan rests until _on_peer_connected
    // lowers it.
    _next_registration_check_usec = std::numeric_limits<uint64_t>::max();
    // Late peers are gathered first and closed afterwards, because closing one erases its record
    // from connected_players, which would break the loop running over that map.
    std::vector<int> late;
    for (const auto& [peer, entry] : connected_players) {
        if (entry.registered) continue;
        // Both values are unsigned ticks of the same clock, so the difference is the waiting time
        // as long as connected_usec is not later than now.
        if (now - entry.connected_usec >= limit)
            late.push_back(peer);
        else
            _next_registration_check_usec =
                std::min(_next_registration_check_usec, entry.connected_usec + limit);
    }
    for (int peer : late) {
        ++_unregistered_closed;
        _refusals.refuse("not registered", "Connection closed: not registered in time",
                         Dict{{"peer_id", peer}, {"limit_s", REGISTRATION_TIME_LIMIT}});
        // At once: the departure (queue, match, entry) is handled before this returns and the slot is free.
        _api.get_peer().disconnect_peer(peer, true);
        connected_players.erase(peer); // a peer the transport no longer knew
    }
}

// Builds one list in queue order and sends that same list to each queued peer. An id without a
// record is left out of the list.
void NetworkManager::_send_lobby_list() {
    Array list;
    for (int peer : lobby_queue) {
        auto entry = connected_players.find(peer);
        if (entry == connected_players.end()) continue;
        list.push_back(Dict{{"id", peer}, {"name", entry->second.name}});
    }
    for (int peer : lobby_queue)
        send_call(peer, rpc::CLIENT_LOBBY_UPDATE, Array{Value(list)});
    lobby_updated.emit(list);
}

// Returns a value from 1 to 4294967295. The unsigned 32-bit draw is widened to 64 bits, so a large
// seed does not turn negative on its way to the clients.
int64_t NetworkManager::_draw_map_seed() {
    // Clients read a seed of 0 as "no seed" and would each build a random map of their own.
    uint32_t seed = 0;
    while (seed == 0)
        seed = _seed_rng.randi();
    return static_cast<int64_t>(seed);
}

// Pairs from the front, so those who waited longest play first, and goes on until fewer than two
// remain. Five queued players give two matches and leave the fifth waiting.
void NetworkManager::_try_pairing() {
    while (lobby_queue.size() >= 2) {
        const int first = lobby_queue[0];
        const int second = lobby_queue[1];
        lobby_queue.erase(lobby_queue.begin(), lobby_queue.begin() + 2);
        const bool first_ok = connected_players.count(first) > 0;
        const bool second_ok = connected_players.count(second) > 0;
        // Only the id still connected goes back, to the front, so it does not lose its turn. With
        // 4, 9, 12 queued and 4 gone, the queue becomes 9, 12 and the next pass pairs them. Each
        // such pass drops at least one id, so the loop ends.
        if (!first_ok || !second_ok) {
            if (second_ok) lobby_queue.insert(lobby_queue.begin(), second);
            if (first_ok) lobby_queue.insert(lobby_queue.begin(), first);
            continue;
        }
        const int64_t match_id = next_match_id++;
        ActiveMatchEntry match;
        match.player1 = first;
        match.player2 = second;
        match.map_seed = _draw_map_seed();
        // The match and both records are complete before anything is sent or emitted, so whoever
        // reacts to match_paired can already use get_match_for_peer and get_opponent_peer_id.
        active_matches[match_id] = match;
        ConnectedPlayerEntry& p1 = connected_players[first];
        ConnectedPlayerEntry& p2 = connected_players[second];
        p1.match_id = match_id;
        p1.state = "in_match";
        // The peer that queued first is "player" and the other "enemy", for the whole match. Both
        // clients receive the same names, so "player" means a side of the board and not the local
        // user.
        p1.team = "player";
        p2.match_id = match_id;
        p2.state = "in_match";
        p2.team = "enemy";
        match_event("Match created", std::to_string(match_id), p1.name, p2.name);
        log_debug("Match", "Match details",
                  {{"seed", match.map_seed}, {"p1_peer", first}, {"p2_peer", second}});
        // Each side gets its own team and the other's name, but the same seed, since both must
        // build the same map.
        send_call(first, rpc::CLIENT_MATCH_FOUND, {match_id, "player", p2.name, match.map_seed});
        send_call(second, rpc::CLIENT_MATCH_FOUND, {match_id, "enemy", p1.name, match.map_seed});
        match_paired.emit(first, second);
    }
}

void NetworkManager::_server_send_chat(int sender, int64_t match_id, const std::string& message) {
    auto entry = connected_players.find(sender);
    // The id sent by the client must match the one the server recorded, so a message cannot reach
    // a match the sender does not belong to.
    if (entry == connected_players.end() || entry->second.match_id != match_id) return;
    auto match = active_matches.find(match_id);
    if (match == active_matches.end()) return;
    // Asked before the text is sanitized, so a message that turns out empty has passed through the
    // limit as well.
    if (!entry->second.chat_limit.allow(Host::get().ticks_usec())) {
        _peer_lines.write(Log::Level::DEBUG, sender, "chat over limit", "Network",
                          "Chat message over the rate limit dropped", [&] {
                              return Dict{{"peer_id", sender}};
                          });
        return;
    }
    const std::string text = sanitize_player_text(message, MAX_CHAT_LENGTH);
    if (text.empty()) return;
    const int opponent = match->second.player1 == sender ? match->second.player2 : match->second.player1;
    const std::string name = entry->second.name.empty() ? "Unknown" : entry->second.name;
    if (connected_players.count(opponent)) send_call(opponent, rpc::CLIENT_CHAT_MESSAGE, {name, text});
    _peer_lines.write(Log::Level::DEBUG, sender, "chat", "Network", "Chat message", [&] {
        // The log takes the length and not the text. It counts decoded characters, not bytes: "é"
        // is two bytes in UTF-8 and counts as one.
        return Dict{{"from", name}, {"length", static_cast<int64_t>(utf8_decode(text).size())}};
    });
}

void NetworkManager::_server_request_rejoin(int sender, int64_t match_id) {
    _peer_lines.write(Log::Level::INFO, sender, "rejoin", "Network", "Rejoin request received", [&] {
        return Dict{{"peer_id", sender}, {"match_id", match_id}};
    });
    // Tells a match that is gone apart from one still running; the client receives the reason as
    // text either way.
    if (!active_matches.count(match_id)) {
        send_call(sender, rpc::CLIENT_REJOIN_FAILED, {"Match not found or already ended"});
        return;
    }
    // A match lives only while both its players are connected (a departure removes it), so it never
    // has a free slot; and a new peer could not prove it is the player who left. Every rejoin of a live
    // match is refused until such a proof exists.
    send_call(sender, rpc::CLIENT_REJOIN_FAILED, {"No available slot in match"});
}

// Looked up by path on each call, so the handler may be added or removed while the server runs.
// Gives null when the node is absent or is of another type.
BattleRequestHandler* NetworkManager::_battle_handler() const {
    Node* node = get_node_or_null(BATTLE_HANDLER_PATH);
    return dynamic_cast<BattleRequestHandler*>(node);
}

// Turns a battle call into the matching handler method. Arguments are read by position, so the
// array must already have the shape declared for that call. A new battle call needs a branch here
// and its name in the list in _bind_handlers. With no handler in the tree the call is dropped
// without an answer.
void NetworkManager::_forward_battle_call(int sender, const std::string& name, const Array& a) {
    BattleRequestHandler* handler = _battle_handler();
    if (!handler) return;
    if (name == rpc::SERVER_CLIENT_READY)
        handler->_handle_client_ready(sender, a[0].as_int());
    else if (name == rpc::SERVER_REQUEST_DEPLOY_MECH)
        handler->_handle_deploy_request(sender, a[0].as_int(), a[1].dict(), a[2].array(), a[3].as_int());
    else if (name == rpc::SERVER_DEPLOYMENT_COMPLETE)
        handler->_handle_deployment_complete(sender, a[0].as_int());
    else if (name == rpc::SERVER_INITIATIVE_ROLL_READY)
        handler->_handle_initiative_roll_ready(sender, a[0].as_int());
    else if (name == rpc::SERVER_START_BATTLE_READY)
        handler->_handle_start_battle_ready(sender, a[0].as_int());
    else if (name == rpc::SERVER_REQUEST_MOVE)
        handler->_handle_move_request(sender, a[0].as_int(), a[1].as_int(), a[2].array(), a[3].as_int());
    else if (name == rpc::SERVER_REQUEST_STAND_UP)
        handler->_handle_stand_up_request(sender, a[0].as_int(), a[1].as_int());
    else if (name == rpc::SERVER_REQUEST_ROTATE)
        handler->_handle_rotate_request(sender, a[0].as_int(), a[1].as_int(), a[2].as_int());
    else if (name == rpc::SERVER_REQUEST_FIRE)
        handler->_handle_fire_request(sender, a[0].as_int(), a[1].as_int(), a[2].as_int(), a[3].array());
    else if (name == rpc::SERVER_REQUEST_PHYSICAL_ATTACK)
        handler->_handle_physical_request(sender, a[0].as_int(), a[1].as_int(), a[2].as_int(),
                                          a[3].as_string());
    else if (name == rpc::SERVER_REQUEST_END_ACTIVATION)
        handler->_handle_end_activation(sender, a[0].as_int(), a[1].as_int());
}

// --- Call handlers ---

void NetworkManager::_bind_handlers() {
    RpcTable& table = _api.get_table();
    // Wraps a handler so that it does nothing unless this is the server. The handler is captured
    // by copy, as the table keeps it long after this function has returned.
    auto server_only = [this](auto fn) {
        return [this, fn](int sender, const Array& args) {
            if (is_server) fn(sender, args);
        };
    };
    table.set_handler(rpc::SERVER_REGISTER_PLAYER, server_only([this](int s, const Array& a) {
                          _server_register_player(s, a[0].as_string());
                      }));
    table.set_handler(rpc::SERVER_JOIN_LOBBY,
                      server_only([this](int s, const Array&) { _server_join_lobby(s); }));
    table.set_handler(rpc::SERVER_LEAVE_LOBBY,
                      server_only([this](int s, const Array&) { _server_leave_lobby(s); }));
    table.set_handler(rpc::SERVER_SEND_CHAT, server_only([this](int s, const Array& a) {
                          _server_send_chat(s, a[0].as_int(), a[1].as_string());
                      }));
    table.set_handler(rpc::SERVER_REQUEST_REJOIN, server_only([this](int s, const Array& a) {
                          _server_request_rejoin(s, a[0].as_int());
                      }));
    // These calls share one handler that passes the name on. Each lambda needs its own copy of the
    // name, because the loop variable is gone by the time a call arrives.
    for (const char* name :
         {rpc::SERVER_REQUEST_DEPLOY_MECH, rpc::SERVER_REQUEST_MOVE, rpc::SERVER_REQUEST_STAND_UP,
          rpc::SERVER_REQUEST_ROTATE, rpc::SERVER_REQUEST_FIRE, rpc::SERVER_REQUEST_PHYSICAL_ATTACK,
          rpc::SERVER_REQUEST_END_ACTIVATION, rpc::SERVER_DEPLOYMENT_COMPLETE, rpc::SERVER_CLIENT_READY,
          rpc::SERVER_INITIATIVE_ROLL_READY, rpc::SERVER_START_BATTLE_READY}) {
        const std::string call = name;
        table.set_handler(
            call, server_only([this, call](int s, const Array& a) { _forward_battle_call(s, call, a); }));
    }
    // Client calls are taken from the protocol's own list, so a newly declared one is bound
    // without a change here; it still needs a branch in _run_client_call, where an unknown name
    // has no effect. The sender is ignored.
    for (const RpcCall& call : NetworkProtocol::calls()) {
        if (call.direction != RpcDirection::TO_CLIENT) continue;
        const std::string name = call.name;
        table.set_handler(name, [this, name](int, const Array& args) {
            if (!is_server) _run_client_call(name, args);
        });
    }
}

// Applies a server call on the client. Fields and connection_state are updated before the signal,
// so a listener that reads the service sees the new values.
void NetworkManager::_run_client_call(const std::string& name, const Array& a) {
    if (name == rpc::CLIENT_REGISTRATION_CONFIRMED) {
        connection_state = ConnectionState::CONNECTED;
        log_info("Network", "Registration confirmed", {{"peer_id", a[0]}});
    } else if (name == rpc::CLIENT_LOBBY_UPDATE) {
        // This also makes the delayed lobby join skip its request if the list arrives first, and
        // connect_to_server refuses from now on.
        connection_state = ConnectionState::IN_LOBBY;
        lobby_updated.emit(a[0].array());
    } else if (name == rpc::CLIENT_MATCH_FOUND) {
        connection_state = ConnectionState::IN_MATCH;
        current_match_id = a[0].as_int();
        current_team = a[1].as_string();
        opponent_name = a[2].as_string();
        current_map_seed = a[3].as_int();
        // Saved before match_ready is emitted, so the reconnection child knows the match even if
        // the connection drops while listeners are still setting it up.
        if (_reconnection) _reconnection->save_match_data(current_match_id, current_team);
        match_event("Match found!", std::to_string(current_match_id), local_player_name, opponent_name);
        log_info("Match", "Match details", {{"team", current_team}, {"map_seed", current_map_seed}});
        match_ready.emit(current_match_id, current_team);
    } else if (name == rpc::CLIENT_OPPONENT_DISCONNECTED) {
        log_warning("Match", "Opponent disconnected!");
        battle_opponent_disconnected.emit();
    } else if (name == rpc::CLIENT_START_DEPLOYMENT) {
        // The signal below carries the match id and team but not the seed, so a listener building
        // the map reads it from current_map_seed, which must be set first.
        current_map_seed = a[2].as_int();
        log_info("Match", "Deployment started", {{"match_id", a[0]}, {"team", a[1]}});
        battle_deployment_started.emit(a[0].as_int(), a[1].as_string());
    } else if (name == rpc::CLIENT_MECH_DEPLOYED) {
        log_debug("Mech", "Mech deployed", {{"name", a[1].get_string("name", "Unknown")}});
        battle_mech_deployed.emit(a[0].as_int(), a[1].dict(), a[2].array(), a[3].as_int(), a[4].as_string());
    } else if (name == rpc::CLIENT_INITIATIVE_RESULT) {
        log_debug("Combat", "Initiative result received");
        battle_initiative_result.emit(a[0].dict());
    } else if (name == rpc::CLIENT_PHASE_CHANGED) {
        log_info("Match", "Phase changed", {{"phase", a[0]}, {"turn", a[1]}});
        battle_phase_changed.emit(a[0].as_string(), a[1].as_int());
    } else if (name == rpc::CLIENT_UNIT_ACTIVATED) {
        log_debug("Combat", "Unit activated", {{"mech_id", a[0]}, {"is_mine", a[1]}});
        battle_unit_activated.emit(a[0].as_int(), a[1].as_bool());
    } else if (name == rpc::CLIENT_MECH_MOVED) {
        log_debug("Movement", "Mech moved");
        battle_mech_moved.emit(a[0].dict());
    } else if (name == rpc::CLIENT_MECH_ROTATED) {
        log_debug("Movement", "Mech rotated");
        battle_mech_rotated.emit(a[0].dict());
    } else if (name == rpc::CLIENT_WEAPONS_FIRED) {
        log_debug("Combat", "Weapons fired");
        battle_weapons_fired.emit(a[0].dict());
    } else if (name == rpc::CLIENT_PHYSICAL_ATTACK_RESULT) {
        log_debug("Combat", "Physical attack result");
        battle_physical_result.emit(a[0].dict());
    } else if (name == rpc::CLIENT_HEAT_PHASE_RESULT) {
        log_debug("Heat", "Heat phase result");
        battle_heat_result.emit(a[0].array());
    } else if (name == rpc::CLIENT_BATTLE_ENDED) {
        log_info("Match", "Battle ended", {{"winner", a[0]}, {"reason", a[1]}});
        battle_ended.emit(a[0].as_string(), a[1].as_string());
    } else if (name == rpc::CLIENT_ACTION_REJECTED) {
        log_warning("Combat", "Action rejected", {{"reason", a[0]}});
        battle_action_rejected.emit(a[0].as_string());
    } else if (name == rpc::CLIENT_WAITING_FOR_ROLLS) {
        // Waiting for rolls and waiting for the start share one signal with the same two counts;
        // the last argument, "roll" or "start", tells them apart.
        initiative_waiting_update.emit(a[0].as_int(), a[1].as_int(), "roll");
    } else if (name == rpc::CLIENT_WAITING_FOR_START) {
        initiative_waiting_update.emit(a[0].as_int(), a[1].as_int(), "start");
    } else if (name == rpc::CLIENT_ALL_DEPLOYED) {
        log_info("Match", "Both players deployed!");
        battle_all_deployed.emit();
    } else if (name == rpc::CLIENT_CHAT_MESSAGE) {
        log_debug("Network", "Chat received");
        chat_message_received.emit(a[0].as_string(), a[1].as_string());
    } else if (name == rpc::CLIENT_REJOIN_SUCCESS) {
        current_match_id = a[0].as_int();
        current_team = a[1].as_string();
        opponent_name = a[2].as_string();
        current_map_seed = a[3].as_int();
        // IN_MATCH allows chat again and stops the pending lobby join from being sent.
        connection_state = ConnectionState::IN_MATCH;
        log_info("Network", "Rejoin successful!", {{"match_id", current_match_id}});
        match_rejoined.emit(Dict{{"match_id", current_match_id},
                                 {"team", current_team},
                                 {"opponent", opponent_name},
                                 {"map_seed", current_map_seed}});
    } else if (name == rpc::CLIENT_REJOIN_FAILED) {
        // Back to plain CONNECTED, from which another rejoin may be requested; the reason goes to
        // listeners as the server worded it.
        connection_state = ConnectionState::CONNECTED;
        log_warning("Network", "Rejoin failed", {{"reason", a[0]}});
        match_rejoin_failed.emit(a[0].as_string());
    } else if (name == rpc::CLIENT_OPPONENT_RECONNECTED) {
        log_info("Network", "Opponent reconnected!");
        opponent_reconnected.emit(a[0].as_string());
    }
}

} // namespace vordane
