// The matchmaking screen ("scenes/matchmaking_screen", opened by the main menu's Multiplayer button): pick a
// game mode, join the backend's queue, watch the time and position, see the opponent the backend found with
// rating and rank, accept (which connects to the game server) or decline. The battle opens when the game
// server announces the match. It talks only to the network service; without one it stays inert.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/value.hpp"

#include <string>

namespace vordane {

class Button;
class Label;
class NetworkManager;
class OptionButton;
class PanelContainer;
class VBoxContainer;

class MatchmakingUI : public Control {
  public:
    static constexpr const char* SCENE_PATH = "scenes/matchmaking_screen";
    static constexpr const char* BATTLE_SCENE = "scenes/battle_scene";
    static constexpr const char* AUTH_SCENE = "scenes/auth_screen";
    static constexpr const char* LOBBY_SCENE = "scenes/improved_lobby";
    static constexpr const char* MAIN_MENU_SCENE = "scenes/main_menu";
    static constexpr const char* LOG_CATEGORY = "MatchmakingUI";
    // Shown instead of a search that cannot succeed: no backend, no connection or nobody signed in.
    static constexpr const char* ONLINE_PLAY_NEEDS_TEXT =
        "El juego en línea necesita conexión con el servidor y una sesión iniciada.";

    MatchmakingUI();
    ~MatchmakingUI() override;

    static void register_scene();
    // The rank name of a rating.
    static std::string get_rank_name(int64_t elo);

    Signal<> match_accepted;
    Signal<> match_declined;
    Signal<> back_pressed;

    void set_player_elo(int elo);

    // Controls, for tests and screenshots.
    Label* status_label = nullptr;
    Label* time_label = nullptr;
    Label* position_label = nullptr;
    OptionButton* mode_selector = nullptr;
    Button* find_match_button = nullptr;
    Button* leave_button = nullptr;
    Button* advanced_lobby_button = nullptr;
    Button* back_button = nullptr;
    VBoxContainer* match_found_panel = nullptr;
    Label* opponent_name_label = nullptr;
    Label* opponent_elo_label = nullptr;
    Button* accept_button = nullptr;
    Button* decline_button = nullptr;
    Label* player_elo_label = nullptr;
    Label* player_rank_label = nullptr;
    PanelContainer* card() const { return _card; }
    bool in_queue() const { return _in_queue; }

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    void _build();
    void _refresh();
    void _on_find_match();
    void _on_leave();
    void _on_queue_joined(int position, double estimated_wait);
    void _on_match_found(const Dict& match);
    void _on_accept();
    void _on_decline();
    void _on_error(const std::string& text);
    void _show_online_play_needs(const std::string& cause);
    void _on_session_expired();
    void _on_match_ready(int64_t match_id, const std::string& team);
    void _leave_if_queued();
    void _status(const std::string& text, Color color);

    NetworkManager* _network = nullptr;
    PanelContainer* _card = nullptr;
    double _accumulator = 0.0;
    bool _in_queue = false;
    Dict _match;
};

} // namespace vordane
