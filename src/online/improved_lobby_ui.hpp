// The advanced lobby ("scenes/improved_lobby", opened from the matchmaking screen): pick a game mode, set up
// a custom match, search for an opponent through the backend's queue, watch the game server's waiting list
// and chat. A custom match without a connection is played locally (team setup); the battle scene opens
// once the game server has put the player into a match. Its texts are Spanish.
//
// Everything goes through the network service; without one nothing is subscribed and the screen counts
// as not connected. Text from the server, the backend or the other player is shown literally: it is
// escaped before it goes into the chat's markup.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/value.hpp"

#include <string>

namespace vordane {

class Button;
class GridContainer;
class Label;
class LineEdit;
class NetworkManager;
class OptionButton;
class PanelContainer;
class RichTextLabel;
class ScrollContainer;
class SpinBox;
class VBoxContainer;

class ImprovedLobbyUI : public Control {
  public:
    static constexpr const char* SCENE_PATH = "scenes/improved_lobby";
    static constexpr const char* BATTLE_SCENE = "scenes/battle_scene";
    static constexpr const char* AUTH_SCENE = "scenes/auth_screen";
    static constexpr const char* TEAM_SETUP_SCENE = "scenes/team_setup";
    static constexpr const char* MAIN_MENU_SCENE = "scenes/main_menu";
    static constexpr double MATCH_START_DELAY = 1.0;

    enum GameMode { MODE_1V1 = 0, MODE_2V2 = 1, PRACTICE = 2, CUSTOM_MATCH = 3 };

    ImprovedLobbyUI();
    ~ImprovedLobbyUI() override;

    static void register_scene();
    // The matchmaking client's mode number a search in this screen's mode uses.
    static int matchmaking_mode_for(int mode);

    // A LobbyMatchConfig as the controls stand now (five keys; the map type as shown).
    Dict read_config() const;

    Signal<const Dict&> match_started;
    Signal<> back_pressed;

    // The configuration as the controls last wrote it (the map type in lower case).
    Dict match_config;

    // Controls, by the names the scene gives them.
    OptionButton* mode_selector = nullptr;
    Label* status_label = nullptr;
    Label* queue_time_label = nullptr;
    Label* player_count_label = nullptr;
    VBoxContainer* player_list = nullptr;
    RichTextLabel* chat_display = nullptr;
    LineEdit* chat_input = nullptr;
    Button* send_button = nullptr;
    PanelContainer* config_panel = nullptr;
    SpinBox* turn_time_spin_box = nullptr;
    SpinBox* lance_size_spin_box = nullptr;
    SpinBox* bv_limit_spin_box = nullptr;
    OptionButton* map_type_selector = nullptr;
    Button* find_match_button = nullptr;
    Button* cancel_button = nullptr;
    Button* back_button = nullptr;

    GridContainer* columns() const { return _columns; }
    bool is_searching() const { return _searching; }
    const Array& lobby_players() const { return _lobby_players; }

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    void _build();
    void _connect_network();
    bool _connected() const;
    void _refresh();
    void _status(const std::string& text, Color color);
    void _on_mode_selected(int index);
    void _on_find();
    void _start_local_match();
    void _on_cancel();
    void _on_back();
    void _on_match_found(const Dict& match);
    Task<> _on_match_ready(int64_t match_id, std::string team);
    void _rebuild_lobby_list(const Array& players);
    void _send_chat();
    void _add_system_line(const std::string& text);
    void _add_player_line(const std::string& sender, const std::string& text);
    static std::string _time_stamp();

    NetworkManager* _network = nullptr;
    GridContainer* _columns = nullptr;
    bool _searching = false;
    double _search_started = 0.0;
    Array _lobby_players;
};

} // namespace vordane
