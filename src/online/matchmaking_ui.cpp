/*
 * Builds the matchmaking controls and keeps them in step with the network service. _build creates
 * the widgets, and _ready then finds the service and connects its signals and the buttons. Presses
 * become calls on the service, and the screen changes when its signals come back. _refresh sets
 * the controls and a standard status line from the service's queue state, so a handler with a
 * message of its own must call _status after _refresh.
 */
#include "online/matchmaking_ui.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "foundation/log.hpp"
#include "online/network_manager.hpp"
#include "online/online_screen_kit.hpp"

#include <cstdio>

namespace vordane {

using namespace online_ui;

// The widgets exist from construction on, so the public control pointers and set_player_elo can be
// used before _ready has run.
MatchmakingUI::MatchmakingUI() : Control("MatchmakingUI") {
    _build();
}

MatchmakingUI::~MatchmakingUI() = default;

void MatchmakingUI::register_scene() {
    // Registers a factory rather than an instance, so each time it is called a new screen with
    // empty state is built.
    SceneRegistry::register_scene(
        SCENE_PATH, []() -> std::unique_ptr<Node> { return std::make_unique<MatchmakingUI>(); });
}

// The table runs from the highest threshold down and the first one not above the rating wins, so
// its order must be kept. 1450 passes over 2800 to 1600 and stops at 1400, "Star Captain"; 499 and
// negative ratings reach "Recruit".
std::string MatchmakingUI::get_rank_name(int64_t elo) {
    struct Rank {
        int64_t from;
        const char* name;
    };
    static const Rank RANKS[] = {
        {2800, "Morrovan Prime"},   {2500, "Morrovan"},     {2200, "ilKhan"},       {2000, "Khan"},
        {1800, "Galaxy Commander"}, {1600, "Star Colonel"}, {1400, "Star Captain"}, {1200, "Elite"},
        {1000, "Veteran"},          {800, "Kestravin"},     {500, "Cadet"}};
    for (const Rank& r : RANKS)
        if (elo >= r.from) return r.name;
    return "Recruit";
}

// Creates widgets only: the mode entries and handlers are added in _ready. Children are stacked in
// the order they are added, so moving a block here moves it on the screen.
void MatchmakingUI::_build() {
    VBoxContainer* column = build_card(*this, &_card);
    add_label(column, "Title", "MULTIPLAYER", 30)->set_horizontal_alignment(HorizontalAlignment::CENTER);

    auto* status_panel = column->add_child_as(std::make_unique<VBoxContainer>("StatusPanel"));
    status_label = add_label(status_panel, "StatusLabel", "Ready to play", 20, STATUS_GREEN);
    // Errors and notices can be longer than the card is wide in portrait.
    status_label->set_autowrap(true);
    time_label = add_label(status_panel, "TimeLabel", "Time: 00:00", 16, CAPTION);
    position_label = add_label(status_panel, "PositionLabel", "Position: #0", 16, CAPTION);

    auto* controls = column->add_child_as(std::make_unique<VBoxContainer>("ControlsPanel"));
    controls->add_theme_constant_override("separation", 8);
    mode_selector = controls->add_child_as(std::make_unique<OptionButton>("ModeSelector"));
    mode_selector->set_custom_minimum_size({0.0f, 40.0f});
    find_match_button = add_button(controls, "FindMatchButton", "Find Match", true);
    leave_button = add_button(controls, "LeaveButton", "Leave Queue");
    advanced_lobby_button = add_button(controls, "AdvancedLobbyButton", "Advanced Lobby");
    back_button = add_button(controls, "BackButton", "Back");

    match_found_panel = column->add_child_as(std::make_unique<VBoxContainer>("MatchFoundPanel"));
    match_found_panel->add_theme_constant_override("separation", 6);
    add_label(match_found_panel, "MatchFoundTitle", "Match found!", 22, STATUS_YELLOW);
    opponent_name_label = add_label(match_found_panel, "OpponentNameLabel", "Opponent: ", 18);
    opponent_elo_label = add_label(match_found_panel, "OpponentEloLabel", "ELO: ", 16, CAPTION);
    auto* answers = match_found_panel->add_child_as(std::make_unique<HBoxContainer>("Answers"));
    answers->add_theme_constant_override("separation", 10);
    accept_button = add_button(answers, "AcceptButton", "Accept", true);
    decline_button = add_button(answers, "DeclineButton", "Decline");

    auto* rating = column->add_child_as(std::make_unique<VBoxContainer>("RatingPanel"));
    // These starting texts agree with each other: get_rank_name(1000) is "Veteran". They stand
    // until set_player_elo is called.
    player_elo_label = add_label(rating, "PlayerEloLabel", "ELO: 1000", 16, CAPTION);
    player_rank_label = add_label(rating, "PlayerRankLabel", "Veteran", 16, CAPTION);
}

void MatchmakingUI::_ready() {
    _network = get_tree()->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    // Returning here leaves the buttons without handlers, which is why the press handlers can use
    // _network without testing it.
    if (!_network) {
        EngineOutput::push_error("NetworkManager not found!");
        return;
    }
    NetworkManager& n = *_network;
    n.matchmaking_queue_joined.connect([this](int p, double w) { _on_queue_joined(p, w); }, this);
    n.matchmaking_queue_left.connect(
        [this] {
            _in_queue = false;
            _refresh();
        },
        this);
    n.api_match_found.connect([this](const Dict& m) { _on_match_found(m); }, this);
    n.matchmaking_error.connect([this](const std::string& e) { _on_error(e); }, this);
    n.api_session_expired.connect([this] { _on_session_expired(); }, this);
    n.match_ready.connect([this](int64_t id, const std::string& team) { _on_match_ready(id, team); }, this);
    on_press(*this, find_match_button, [this] { _on_find_match(); });
    on_press(*this, leave_button, [this] { _on_leave(); });
    on_press(*this, accept_button, [this] { _on_accept(); });
    on_press(*this, decline_button, [this] { _on_decline(); });
    on_press(*this, advanced_lobby_button, [this] {
        // The queue belongs to the service and not to this screen, so it would go on searching
        // after the scene change if it were not left first.
        _leave_if_queued();
        get_tree()->change_scene_to_file(LOBBY_SCENE);
    });
    on_press(*this, back_button, [this] {
        _leave_if_queued();
        back_pressed.emit();
        get_tree()->change_scene_to_file(MAIN_MENU_SCENE);
    });
    // Ids and order follow MatchmakingClient::GameMode, 0 to 3, because the selection is passed on
    // as a plain number: 2 is MODE_4V4. An entry inserted in the middle would shift the modes
    // after it.
    mode_selector->add_item("1v1 Match", 0);
    mode_selector->add_item("2v2 Match", 1);
    mode_selector->add_item("4v4 Match", 2);
    mode_selector->add_item("Practice", 3);
    mode_selector->select(0);
    _refresh();
    match_found_panel->set_visible(false);
}

void MatchmakingUI::_status(const std::string& text, Color color) {
    status_label->set_text(text);
    status_label->add_theme_color_override("font_color", color);
}

// Takes the queue state from the service, overwriting whatever a handler put in _in_queue just
// before. It also replaces the status text, but leaves match_found_panel alone.
void MatchmakingUI::_refresh() {
    if (!_network) return;
    _in_queue = _network->is_in_matchmaking_queue();
    find_match_button->set_disabled(_in_queue);
    find_match_button->set_text(_in_queue ? "Searching..." : "Find Match");
    leave_button->set_disabled(!_in_queue);
    mode_selector->set_disabled(_in_queue);
    _status(_in_queue ? "Searching for opponent..." : "Ready to play",
            _in_queue ? STATUS_YELLOW : STATUS_GREEN);
    time_label->set_visible(_in_queue);
    position_label->set_visible(_in_queue);
}

void MatchmakingUI::_process(double delta) {
    // Runs before the early return so that the card is fitted on frames outside the queue too.
    fit_card(*this, _card);
    if (!_in_queue || !_network) return;
    _accumulator += delta;
    if (_accumulator >= 1.0) {
        // Resetting to zero instead of subtracting loses a fraction of a second between updates,
        // but the shown time does not drift, because it is read from the service and not summed
        // here.
        _accumulator = 0.0;
        const int seconds = static_cast<int>(_network->get_matchmaking_time());
        char text[32];
        // Whole seconds split into minutes and rest: 125.7 s is cut to 125 and shown as "Time:
        // 02:05".
        std::snprintf(text, sizeof text, "Time: %02d:%02d", seconds / 60, seconds % 60);
        time_label->set_text(text);
    }
}

void MatchmakingUI::_on_find_match() {
    if (!_network->can_join_matchmaking()) {
        _show_online_play_needs("no backend or no signed-in account");
        return;
    }
    // A negative selection, meaning nothing chosen, becomes 0, the 1v1 entry.
    const int mode = mode_selector ? std::max(0, mode_selector->get_selected()) : 0;
    _network->join_matchmaking_queue(mode);
}

// Only asks; the controls change in the matchmaking_queue_left handler.
void MatchmakingUI::_on_leave() {
    _network->leave_matchmaking_queue();
}

void MatchmakingUI::_leave_if_queued() {
    if (_in_queue && _network) _network->leave_matchmaking_queue();
}

// _refresh comes first because it writes "Searching for opponent..."; the text with the estimate
// must replace it. The estimate is cut to whole seconds, so 30.0 reads "(est. 30s)".
void MatchmakingUI::_on_queue_joined(int position, double estimated_wait) {
    _in_queue = true;
    _refresh();
    position_label->set_text("Position: #" + std::to_string(position));
    _status("Searching... (est. " + std::to_string(static_cast<int>(estimated_wait)) + "s)", STATUS_YELLOW);
}

// Does not call _refresh: with the queue over, that would enable Find Match again while the offer
// is still open. Both queue buttons are switched off by hand instead, and _on_accept or
// _on_decline restores them through _refresh.
void MatchmakingUI::_on_match_found(const Dict& match) {
    _in_queue = false;
    log_info(LOG_CATEGORY, "Match found!", match);
    _match = match;
    const int64_t elo = match.get_int("opponent_elo", 1000);
    opponent_name_label->set_text("Opponent: " + match.get_string("opponent_name", "Unknown"));
    opponent_elo_label->set_text("ELO: " + std::to_string(elo) + " (" + get_rank_name(elo) + ")");
    match_found_panel->set_visible(true);
    find_match_button->set_disabled(true);
    leave_button->set_disabled(true);
}

// Accepting starts the connection to the game server; the battle scene opens later, from
// _on_match_ready. On failure the early return keeps _match and the panel, so Accept can be
// pressed again.
void MatchmakingUI::_on_accept() {
    if (!_match.empty()) {
        NetResult result = _network->connect_to_matched_game();
        if (!result.ok) {
            log_error(LOG_CATEGORY, "Failed to connect to game server", Dict{{"error", result.error}});
            _on_error("Failed to connect to game server");
            return;
        }
    }
    match_found_panel->set_visible(false);
    _match = {};
    _refresh();
    match_accepted.emit();
}

// _refresh gives back the Find Match button that _on_match_found had switched off.
void MatchmakingUI::_on_decline() {
    match_found_panel->set_visible(false);
    _match = {};
    _refresh();
    match_declined.emit();
}

// The cause goes to the log alone, while the player gets the fixed text. _status follows _refresh,
// or "Ready to play" would cover it.
void MatchmakingUI::_show_online_play_needs(const std::string& cause) {
    _in_queue = false;
    _refresh();
    _status(ONLINE_PLAY_NEEDS_TEXT, STATUS_RED);
    log_warning(LOG_CATEGORY, "Matchmaking needs a backend and a signed-in account", Dict{{"cause", cause}});
}

void MatchmakingUI::_on_error(const std::string& text) {
    // The client's own words for a missing token, service or connection are no text for a player.
    if (text == "No auth token set" || text == "Matchmaking not available" || text == "Connection error") {
        _show_online_play_needs(text);
        return;
    }
    // Provisional, as _refresh asks the service again. After "Already in queue" the client is
    // queued, so the search controls can stay active beneath the error text.
    _in_queue = false;
    _refresh();
    _status("Error: " + text, STATUS_RED);
    log_error(LOG_CATEGORY, "Matchmaking error", Dict{{"error", text}});
}

// The client has already dropped its token by the time it reports an expired session, so another
// search needs a new sign-in, and the screen moves on to AUTH_SCENE.
void MatchmakingUI::_on_session_expired() {
    _in_queue = false;
    _refresh();
    _status("Tu sesión ha caducado. Inicia sesión de nuevo.", STATUS_RED);
    log_warning(LOG_CATEGORY, "Session expired, returning to login");
    get_tree()->change_scene_to_file(AUTH_SCENE);
}

// The id and team are only logged here; the scene change carries neither of them.
void MatchmakingUI::_on_match_ready(int64_t match_id, const std::string& team) {
    log_info(LOG_CATEGORY, "Match ready! Transitioning to battle",
             Dict{{"match_id", match_id}, {"team", team}});
    get_tree()->change_scene_to_file(BATTLE_SCENE);
}

// Updates rating and rank together so that the two labels cannot disagree.
void MatchmakingUI::set_player_elo(int elo) {
    player_elo_label->set_text("ELO: " + std::to_string(elo));
    player_rank_label->set_text(get_rank_name(elo));
}

} // namespace vordane
