// Start-up, pairing hand-over and shutdown of the dedicated server.
#include "server/server_main.hpp"

#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "online/network_manager.hpp"
#include "server/server_battle_manager.hpp"

namespace vordane {

namespace {

// Gives -1 for whatever is not a plain decimal from 0 to 65535, signs and spaces included. The
// limit of five characters keeps the value at 99999 or less, so the sum cannot overflow an int:
// "70000" is read in full and then refused, while "00080" gives 80.
int port_number(const std::string& text) {
    if (text.empty() || text.size() > 5) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : -1;
}

} // namespace

ServerMain::ServerMain() : Node(NODE_NAME) {}

void ServerMain::register_scene() {
    SceneRegistry::register_scene(SCENE_PATH, [] { return std::make_unique<ServerMain>(); });
}

int ServerMain::parse_port(const std::vector<std::string>& args) {
    int result = NetworkManager::DEFAULT_PORT;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--port") {
            // Advancing i consumes the value, so it is not examined as an option itself. A
            // trailing "--port" without a value keeps the earlier result, but a bad later value
            // replaces a good one: "--port 8000 --port x" gives -1.
            if (i + 1 < args.size()) result = port_number(args[++i]);
        } else if (arg.rfind("--port=", 0) == 0) {
            // Skips the seven characters of "--port=" and stops at a further '=', so
            // "--port=8000=x" gives 8000.
            const std::string rest = arg.substr(7);
            result = port_number(rest.substr(0, rest.find('=')));
        }
    }
    return result;
}

void ServerMain::_ready() {
    std::string line;
    for (int i = 0; i < 40; ++i)
        line += "\u2550";
    log_info("System", line);
    log_info("System", "  VORDANE DEDICATED SERVER");
    log_info("System", std::string("  Version: ") + VERSION);
    log_info("System", line);

    port = parse_port(Host::get().args());
    network_manager =
        get_tree() ? get_tree()->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME) : nullptr;
    // Leaving here means no signal is connected, which is why the handlers below use
    // network_manager and server_battle_manager without a null check.
    if (!network_manager) {
        log_critical("Network", "NetworkManager service not found: the server cannot run");
        Host::get().request_quit(1);
        return;
    }
    // The runner is created and the signals are connected before the server starts listening, so
    // no player can register or be paired while nobody handles it.
    server_battle_manager = add_child_as(std::make_unique<ServerBattleManager>());
    network_manager->player_registered.connect(this, &ServerMain::_on_player_registered);
    network_manager->match_paired.connect(this, &ServerMain::_on_match_paired);
    network_manager->peer_disconnected.connect(this, &ServerMain::_on_peer_disconnected);

    const NetResult started = network_manager->start_dedicated_server(port, bind_address);
    if (!started.ok) {
        log_critical("Network", "Failed to start server!", {{"port", port}});
        Host::get().request_quit(1);
        return;
    }
    // Logs the port the transport really bound, which differs from `port` when 0 was asked for.
    log_info("Network", "Server ready and listening",
             {{"port", network_manager->api().get_peer().get_bound_port()}});
    log_info("Network", "Waiting for connections...");
}

void ServerMain::_on_player_registered(int peer_id, const std::string& name) {
    _peer_lines.write(Log::Level::INFO, peer_id, "registered", "Network", "Player registered: " + name, [&] {
        return Dict{{"peer_id", peer_id}};
    });
    _peer_lines.write(Log::Level::INFO, peer_id, "player count", "Network", "Total players connected", [&] {
        return Dict{{"count", network_manager->get_player_count()}};
    });
}

void ServerMain::_on_match_paired(int player1, int player2) {
    if (Log* log = Log::instance())
        log->match_event("Match starting", "", std::to_string(player1), std::to_string(player2));
    log_info("Match", "Active matches", {{"count", network_manager->get_active_match_count()}});
    // The match id is taken from the first player's lobby entry, so the lobby must have stored it
    // before it emits match_paired. If that player is no longer listed, no match is started.
    auto entry = network_manager->connected_players.find(player1);
    if (entry == network_manager->connected_players.end()) return;
    const int64_t match_id = entry->second.match_id;
    auto match = network_manager->active_matches.find(match_id);
    // Without a lobby record of the match the seed is -1, which makes start_match pick a random
    // one.
    const int64_t seed = match == network_manager->active_matches.end() ? -1 : match->second.map_seed;
    server_battle_manager->start_match(player1, player2, match_id, seed);
}

void ServerMain::_on_peer_disconnected(int peer_id) {
    _peer_lines.write(Log::Level::INFO, peer_id, "disconnected", "Network", "Player disconnected", [&] {
        return Dict{{"peer_id", peer_id}};
    });
    _peer_lines.write(Log::Level::INFO, peer_id, "player count", "Network", "Total players remaining", [&] {
        return Dict{{"count", network_manager->get_player_count()}};
    });
    // Comes after both writes above, so they still go through what is kept for this peer.
    _peer_lines.forget(peer_id);
    // The lobby has told the opponent; the runner drops the match, so nothing of it lingers or waits.
    server_battle_manager->on_peer_left(peer_id);
}

// ServerLoopLayer calls this at shutdown when a stop was requested. The null check covers a start
// that ended early because the network service was missing.
void ServerMain::handle_close_request() {
    log_info("System", "Shutdown requested by system");
    if (network_manager) network_manager->stop_server();
    // A failure already on its way out keeps its status.
    if (!Host::get().quit_requested()) Host::get().request_quit(0);
}

} // namespace vordane
