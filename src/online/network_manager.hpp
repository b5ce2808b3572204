// The network service "NetworkManager", one global node in both roles of the program.
//
// Client role: owns the connection to the game server, keeps the connection state and the current
// match (id, team, opponent, map seed), registers and joins the server's lobby, and turns every server
// call of the protocol into a signal. It is also the front of the matchmaking client and of the
// automatic reconnection (network_children.hpp), which come with the online-client work. The main menu
// sees it as the front end's MatchConnectionService (leaves a match still open when the menu shows).
//
// Server role (start_dedicated_server): the table of connected players, a first-come-first-served
// waiting queue that pairs the two players who waited longest, the table of formed matches, the chat
// relay, the rejoin answers and the opponent-left notice; the eleven battle requests go to the match
// runner (BattleRequestHandler) found at /root/ServerMain/ServerBattleManager.
//
// Identity on the server is the transport's peer id alone. Names and chat are cleaned and capped
// (player_text.hpp), and chat is rate-limited per sender. A slot is earned by registering: a connection
// that has not registered within REGISTRATION_TIME_LIMIT is closed, and gives way earlier to a new
// connection when the server is full, so silent connections cannot hold the server's slots.
#pragma once

#include "account/network_token_receiver.hpp"
#include "engine/core/node.hpp"
#include "engine/core/random.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/value.hpp"
#include "engine/net/multiplayer_api.hpp"
#include "engine/net/refusal_log.hpp"
#include "foundation/peer_line_log.hpp"
#include "frontend/frontend_services.hpp"
#include "online/network_children.hpp"
#include "online/player_text.hpp"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace vordane {

class BattleRequestHandler;

enum class ConnectionState : int {
    DISCONNECTED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
    IN_LOBBY = 3,
    IN_MATCH = 4
};

class NetworkManager : public Node, public NetworkTokenReceiver, public MatchConnectionService {
  public:
    static constexpr const char* SERVICE_NAME = "NetworkManager";
    static constexpr int DEFAULT_PORT = 7777;
    static constexpr int MAX_CLIENTS = 32;
    // No production game server exists yet: the switch sends every connection to this machine.
    static constexpr const char* PRODUCTION_SERVER_IP = "127.0.0.1";
    static constexpr const char* BATTLE_HANDLER_PATH = "/root/ServerMain/ServerBattleManager";
    static constexpr double LOBBY_JOIN_DELAY = 0.5;
    static constexpr size_t MAX_PLAYER_NAME_LENGTH = 24;
    static constexpr size_t MAX_CHAT_LENGTH = 200;
    // A vanished peer (crash, cable) is noticed after about this long instead of ENet's 5 to 30 s.
    static constexpr PeerTimeout PEER_TIMEOUT{0, 1000, 3000};
    // The shipped client registers as soon as its connection is up; this leaves a slow link a wide margin.
    static constexpr double REGISTRATION_TIME_LIMIT = 10.0;
    // When every slot is taken, a new connection takes the slot of a connection that has not registered
    // after this long and whose address holds more such connections than the newcomer's (the transport's
    // rule, MultiplayerPeer::set_displace_unconfirmed_after), so connections that never register and come
    // back at once cannot keep a player out. The shipped client's registration reaches the server one
    // round trip after its connection is up: this covers round trips up to about a second, and a player
    // kept out waits about this long.
    static constexpr double UNREGISTERED_GIVES_WAY_AFTER = 1.0;

    struct ConnectedPlayerEntry {
        std::string name;
        std::string team;
        int64_t match_id = -1;
        std::string state = "connected"; // "connected", "lobby" or "in_match"
        MessageRateLimiter chat_limit;
        bool registered = false;
        uint64_t connected_usec = 0; // the host clock at the connection
    };
    struct ActiveMatchEntry {
        int player1 = 0;
        int player2 = 0;
        std::string state = "starting";
        int turn = 0;
        std::string phase = "deployment";
        int64_t map_seed = 0;
        Dict to_dict(int64_t match_id) const;
    };

    NetworkManager();
    ~NetworkManager() override;

    // Registers the makers of the client role's two children (the online-client work calls this at
    // start-up, before the service starts).
    static void set_child_factories(NetworkChildFactories factories);

    // --- Client role ---
    bool USE_PRODUCTION_SERVER = true;
    ConnectionState connection_state = ConnectionState::DISCONNECTED;
    bool is_server = false;
    std::string local_player_name = "Player";
    int server_peer_id = MultiplayerPeer::SERVER_PEER_ID;
    int64_t current_match_id = -1;
    std::string current_team;
    std::string opponent_name;
    int64_t current_map_seed = 0;

    NetResult connect_to_server(const std::string& address = "", int port = DEFAULT_PORT,
                                const std::string& player_name = "Player");
    void disconnect_from_server() override;
    void send_chat_message(const std::string& message);
    std::string get_local_player_name() const { return local_player_name; }
    int get_my_peer_id() const { return _api.get_unique_id(); }
    bool is_connected_to_server() const { return connection_state >= ConnectionState::CONNECTED; }
    bool is_in_match() const override { return connection_state == ConnectionState::IN_MATCH; }
    int64_t get_current_match_id() const { return current_match_id; }
    std::string get_current_team() const { return current_team; }
    std::string get_opponent_name() const { return opponent_name; }

    // From the authentication service after each sign-in that brought a backend token ("" at sign-out).
    void set_api_auth_token(const std::string& token) override;
    void join_matchmaking_queue(int game_mode = 0);
    void leave_matchmaking_queue();
    bool is_in_matchmaking_queue() const;
    // Whether a search can start at all: a matchmaking client with a backend and a signed-in account.
    bool can_join_matchmaking() const { return _matchmaking && _matchmaking->can_join_queue(); }
    double get_matchmaking_time() const;
    Dict get_api_match_data() const;
    NetResult connect_to_matched_game();
    void request_match_rejoin(int64_t match_id);
    void start_reconnection();
    void cancel_reconnection();
    bool is_reconnecting() const;
    Dict get_reconnection_progress() const;
    void configure_reconnection(int max_attempts = 5, double initial_delay = 1.0, double max_delay = 30.0,
                                double backoff_multiplier = 2.0);
    void enable_auto_reconnection(bool enabled = true);

    MatchmakingClientNode* matchmaking_client() const { return _matchmaking; }
    ReconnectionManagerNode* reconnection_manager() const { return _reconnection; }

    // Any declared call, to one peer: a client sends server_ calls to peer 1, the server client_ calls
    // to one player. A call to a peer that has left is not delivered (and reported as failed).
    NetResult send_call(int peer_id, std::string_view name, const Array& args = {});
    // The same call to each peer in turn, encoded once.
    NetResult send_call(std::initializer_list<int> peer_ids, std::string_view name, const Array& args = {});

    // Services the transport and runs what arrived; the node does this every frame, and a server loop
    // that waits on the socket between frames calls it at each arrival.
    void poll_network(uint32_t wait_ms = 0) { _api.poll(wait_ms); }
    // A main loop that waits on the socket between frames, services every arrival and services the host
    // at least once a frame says so: the node's own poll at each frame then has nothing left to do.
    void set_serviced_between_frames(bool serviced) { _serviced_between_frames = serviced; }
    MultiplayerApi& api() { return _api; }
    const MultiplayerApi& api() const { return _api; }

    // Client-role signals.
    Signal<> connected_to_server;
    Signal<> connection_failed;
    Signal<> server_disconnected;
    Signal<int64_t, const std::string&> match_ready; // match id, team
    Signal<const Dict&> match_rejoined;              // MatchRejoinData
    Signal<const std::string&> match_rejoin_failed;  // the server's reason
    Signal<const std::string&> opponent_reconnected;
    Signal<const Dict&> api_match_found;
    Signal<int, double> matchmaking_queue_joined;
    Signal<> matchmaking_queue_left;
    Signal<const std::string&> matchmaking_error;
    Signal<> api_session_expired;
    Signal<> reconnection_started;
    Signal<int, int> reconnection_attempt;
    Signal<> reconnection_success;
    Signal<> reconnection_failed;
    Signal<> reconnection_cancelled;
    // Battle signals, one per server call.
    Signal<int64_t, const std::string&> battle_deployment_started; // match id, team
    Signal<int64_t, const Dict&, const Array&, int64_t, const std::string&> battle_mech_deployed;
    Signal<const Dict&> battle_initiative_result;
    Signal<const std::string&, int64_t> battle_phase_changed;
    Signal<int64_t, bool> battle_unit_activated;
    Signal<const Dict&> battle_mech_moved;
    Signal<const Dict&> battle_mech_rotated;
    Signal<const Dict&> battle_weapons_fired;
    Signal<const Dict&> battle_physical_result;
    Signal<const Array&> battle_heat_result;
    Signal<const std::string&, const std::string&> battle_ended; // winner team, reason
    Signal<const std::string&> battle_action_rejected;
    Signal<int64_t, int64_t, const std::string&> initiative_waiting_update; // ready, total, "roll"/"start"
    Signal<> battle_all_deployed;
    Signal<> battle_opponent_disconnected;
    Signal<const std::string&, const std::string&> chat_message_received; // sender name, message

    // --- Both roles ---
    Signal<int> peer_connected;
    Signal<int> peer_disconnected;
    Signal<const Array&> lobby_updated;

    // --- Server role ---
    std::map<int, ConnectedPlayerEntry> connected_players;
    std::vector<int> lobby_queue;
    std::map<int64_t, ActiveMatchEntry> active_matches;
    int64_t next_match_id = 1;

    NetResult start_dedicated_server(int port = DEFAULT_PORT, const std::string& bind_address = "*");
    void stop_server();
    int get_player_count() const { return static_cast<int>(connected_players.size()); }
    int get_active_match_count() const { return static_cast<int>(active_matches.size()); }
    // The peer's ActiveMatchEntry as a dictionary; {} without an entry, a match or a live match.
    Dict get_match_for_peer(int peer_id) const;
    int get_opponent_peer_id(int peer_id) const;
    std::string get_team_for_peer(int peer_id) const;
    // Map seeds drawn from this seed instead of the system's entropy (reproducible tests and load runs).
    // Map seeds are public: both players receive them.
    void seed_map_seeds(uint64_t seed) { _seed_rng.set_seed(seed); }
    // The match runner ended a battle: the lobby's match goes too, so a later departure of either
    // player gives no forfeit notice and chat and rejoins find no match.
    void end_match(int64_t match_id);

    // Connections closed because they had not registered in time.
    uint64_t get_unregistered_closed_count() const { return _unregistered_closed; }

    Signal<int, const std::string&> player_registered; // peer id, name
    Signal<int, int> match_paired;                     // first player (plays "player"), second

  protected:
    void _enter_tree() override;
    void _process(double delta) override;

  private:
    void _bind_handlers();
    Task<> _join_lobby_after_delay();

    // Transport notifications.
    void _on_peer_connected(int peer_id);
    void _on_peer_disconnected(int peer_id);
    void _on_connected_to_server();
    void _on_connection_failed();
    void _on_server_disconnected();

    // Server-role calls.
    void _server_register_player(int sender, const std::string& player_name);
    void _server_join_lobby(int sender);
    void _server_leave_lobby(int sender);
    void _server_send_chat(int sender, int64_t match_id, const std::string& message);
    void _server_request_rejoin(int sender, int64_t match_id);
    void _forward_battle_call(int sender, const std::string& name, const Array& args);
    void _close_unregistered();
    static uint64_t registration_limit_usec() {
        return static_cast<uint64_t>(REGISTRATION_TIME_LIMIT * 1'000'000.0);
    }
    void _send_lobby_list();
    void _try_pairing();
    int64_t _draw_map_seed();

    // Client-role calls.
    void _run_client_call(const std::string& name, const Array& args);

    BattleRequestHandler* _battle_handler() const;

    MultiplayerApi _api;
    // The server role's lines caused by a peer (connects, registrations, lobby calls, chat, rejoins).
    PeerLineLog _peer_lines;
    Random _seed_rng; // map seeds only; the dice of a match are the runner's
    MatchmakingClientNode* _matchmaking = nullptr;
    ReconnectionManagerNode* _reconnection = nullptr;
    bool _children_made = false;
    uint64_t _unregistered_closed = 0;
    bool _serviced_between_frames = false;
    // When the earliest registration limit of a peer not yet registered runs out (max: none waiting).
    uint64_t _next_registration_check_usec = std::numeric_limits<uint64_t>::max();
    RefusalLog _refusals;
};

} // namespace vordane
