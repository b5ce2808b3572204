// The server scene "scenes/server_main": its root ServerMain prints the banner, reads the listening
// port from the command line, creates the match runner "ServerBattleManager" as its child, wires itself
// to the lobby of the network service and starts listening; every pair the lobby forms goes to the
// runner. It keeps no game state. A close request (SIGINT, SIGTERM) stops the server and ends the
// process with status 0; a missing network service or a port that cannot be opened ends it with 1.
#pragma once

#include "engine/core/node.hpp"
#include "foundation/peer_line_log.hpp"

#include <string>
#include <vector>

namespace vordane {

class NetworkManager;
class ServerBattleManager;

class ServerMain : public Node {
  public:
    static constexpr const char* NODE_NAME = "ServerMain";
    static constexpr const char* SCENE_PATH = "scenes/server_main";
    static constexpr const char* VERSION = "1.0.0";

    ServerMain();

    // "--port N" or "--port=N", the last one winning; 7777 without. A text that is no port number
    // gives -1, which the transport refuses. 0 lets the system choose a free port.
    static int parse_port(const std::vector<std::string>& args);
    // Registers the scene path.
    static void register_scene();

    // The platform asked the program to close.
    void handle_close_request();

    // Where the server listens; every interface unless set before the scene starts (tests bind it to the
    // loopback address).
    std::string bind_address = "*";
    NetworkManager* network_manager = nullptr;
    ServerBattleManager* server_battle_manager = nullptr;
    int port = 0;

  protected:
    void _ready() override;

  private:
    void _on_player_registered(int peer_id, const std::string& name);
    void _on_match_paired(int player1, int player2);
    void _on_peer_disconnected(int peer_id);

    PeerLineLog _peer_lines;
};

} // namespace vordane
