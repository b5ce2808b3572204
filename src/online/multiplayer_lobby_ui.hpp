// The direct-connect lobby ("scenes/multiplayer_lobby"): connect straight to a game server under a name,
// join or leave its waiting lobby, see who waits there, and go to the battle scene when the server pairs
// the player. No backend is involved. What it shows follows the network service's connection state at
// the moments it refreshes (start, each button, a connection made or lost, a lobby list received).
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/value.hpp"

#include <string>

namespace vordane {

class Button;
class Label;
class LineEdit;
class NetworkManager;
class PanelContainer;
class VBoxContainer;

class MultiplayerLobbyUI : public Control {
  public:
    static constexpr const char* SCENE_PATH = "scenes/multiplayer_lobby";
    static constexpr const char* BATTLE_SCENE = "scenes/battle_scene";
    static constexpr const char* MAIN_MENU_SCENE = "scenes/main_menu";
    static constexpr double MATCH_START_DELAY = 1.0;

    MultiplayerLobbyUI();
    ~MultiplayerLobbyUI() override;

    static void register_scene();

    // The game server's port; the screen has no field for it.
    int server_port = 7777;

    Label* status_label = nullptr;
    LineEdit* player_name_input = nullptr;
    LineEdit* server_address_input = nullptr;
    Button* connect_button = nullptr;
    Button* join_lobby_button = nullptr;
    Button* leave_lobby_button = nullptr;
    Button* back_button = nullptr;
    VBoxContainer* lobby_list = nullptr;
    PanelContainer* card() const { return _card; }

    // Draws for the "Player_%d" names (tests script it).
    Random& name_dice() { return _dice; }

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    void _build();
    // Buttons, fields and (unless `keep_status`) the status line from the connection state.
    void _refresh(bool keep_status = false);
    void _status(const std::string& text, Color color);
    std::string _player_name(bool short_number);
    void _auto_connect();
    void _on_connect_pressed();
    void _on_join_lobby();
    void _on_leave_lobby();
    void _on_back();
    // False (and the failure on the status line) when the connection could not be started.
    bool _connect(const std::string& address, const std::string& name);
    void _rebuild_lobby_list(const Array& players);
    void _clear_lobby_list();
    Task<> _on_match_ready();

    NetworkManager* _network = nullptr;
    PanelContainer* _card = nullptr;
    Random _dice;
};

} // namespace vordane
