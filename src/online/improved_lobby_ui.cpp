/*
 * Builds and runs the multiplayer lobby: mode choice, match settings, queue search, player list
 * and chat. The constructor creates the controls, then _ready finds the network service, fills the
 * lists and connects the handlers. Button and network handlers change `_searching` or the
 * selection and mostly finish with _refresh, which derives the visible state from the mode, the
 * connection and that flag. An online search goes from the queue to a found match, then to the
 * game server, and its match-ready signal opens the battle. A custom match without a connection
 * goes straight to team setup.
 */
#include "online/improved_lobby_ui.hpp"

#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/spin_box.hpp"
#include "engine/core/ui/style_box_flat.hpp"
#include "foundation/log.hpp"
#include "online/network_manager.hpp"
#include "online/online_screen_kit.hpp"
#include "online/player_text.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cctype>

namespace vordane {

using namespace online_ui;

namespace {

// The position becomes the item's id in _ready, and that id is compared with the mode constants,
// so the order must follow their values.
constexpr const char* MODE_TEXTS[] = {"⚔\uFE0F 1v1 Match", "👥 2v2 Match", "🎯 Practice",
                                      "⚙\uFE0F Custom Match"};
// The item text itself is what the configuration carries as `map_type`, so renaming an entry
// changes the data as well as the label.
constexpr const char* MAP_TEXTS[] = {"Random", "Plains", "Forest", "Urban", "Desert", "Mountain"};
const Color ORANGE_STATUS{1.0f, 0.62f, 0.20f};
const Color GREY_RATING{0.7f, 0.7f, 0.7f};
// Lobby names and chat arrive from other players: shown on one line, capped.
constexpr size_t MAX_SHOWN_NAME = 32;

// Goes through unsigned char because std::tolower is undefined for negative values, which the
// bytes of non-ASCII text can be where char is signed.
std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Adds two cells, caption and box, so one call fills one row of the two-column grid. The limits
// and step are set before the value, so the start value meets this row's range and not the box's
// default one.
SpinBox* add_spin_row(GridContainer* grid, const std::string& name, const std::string& caption, double min,
                      double max, double step, double value) {
    add_label(grid, name + "Caption", caption, 16, CAPTION)
        ->set_vertical_alignment(VerticalAlignment::CENTER);
    auto* box = grid->add_child_as(std::make_unique<SpinBox>(name));
    box->set_min(min);
    box->set_max(max);
    box->set_step(step);
    box->set_value(value);
    box->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    box->get_value_label()->add_theme_font_size_override("font_size", 18);
    return box;
}

} // namespace

// These defaults repeat the start values that _build gives the controls (120 seconds, 4 mechs, no
// BV limit). No handler is connected until _ready, so nothing would bring the two into line if
// only one were changed.
ImprovedLobbyUI::ImprovedLobbyUI() : Control("ImprovedLobbyUI") {
    match_config = Dict{{"game_mode", static_cast<int>(MODE_1V1)},
                        {"turn_time_limit", 120},
                        {"map_type", "random"},
                        {"lance_size", 4},
                        {"battle_value_limit", 0},
                        {"allow_spectators", false}};
    _build();
}

ImprovedLobbyUI::~ImprovedLobbyUI() = default;

void ImprovedLobbyUI::register_scene() {
    SceneRegistry::register_scene(
        SCENE_PATH, []() -> std::unique_ptr<Node> { return std::make_unique<ImprovedLobbyUI>(); });
}

// Passing the list id on unmapped would ask for the wrong queue: Practice is third in the list, id
// 2, which the matchmaking client reads as 4v4, so it has to go out as 3.
int ImprovedLobbyUI::matchmaking_mode_for(int mode) {
    // The matchmaking client numbers 1v1 0, 2v2 1, 4v4 2, practice 3; a custom match searches as 1v1.
    switch (mode) {
    case MODE_2V2:
        return 1;
    case PRACTICE:
        return 3;
    default:
        return 0;
    }
}

// Runs from the constructor, before the screen is in a tree, so it uses no service. Each control
// is owned by its parent; the member pointers only refer to controls that live as long as this
// screen keeps them.
void ImprovedLobbyUI::_build() {
    set_anchors_preset(LayoutPreset::FULL_RECT);
    auto* backdrop = add_child_as(std::make_unique<ColorRect>("Backdrop"));
    backdrop->set_color({0.035f, 0.04f, 0.06f, 1.0f});
    backdrop->set_anchors_preset(LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(MouseFilter::IGNORE);
    auto* margin = add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_anchors_preset(LayoutPreset::FULL_RECT);
    margin->set_margin_all(24);
    margin->set_mouse_filter(MouseFilter::IGNORE);
    // Two columns put the cards side by side; _process drops to one when the window is taller than
    // wide.
    _columns = margin->add_child_as(std::make_unique<GridContainer>("Columns", 2));
    _columns->add_theme_constant_override("h_separation", 20);
    _columns->add_theme_constant_override("v_separation", 16);

    // Returns the outer panel together with the inner column: the caller sets size flags on the
    // first and adds content to the second.
    auto card = [&](const std::string& name) {
        auto* panel = _columns->add_child_as(std::make_unique<PanelContainer>(name));
        panel->add_theme_stylebox_override(
            "panel", make_style_box({0.11f, 0.12f, 0.16f, 1.0f}, 10, 1, Color{0.28f, 0.32f, 0.42f, 1.0f}));
        panel->set_h_size_flags(SIZE_EXPAND_FILL);
        auto* inner = panel->add_child_as(std::make_unique<MarginContainer>("Margin"));
        inner->set_margin_all(18);
        auto* column = inner->add_child_as(std::make_unique<VBoxContainer>("Column"));
        column->add_theme_constant_override("separation", 10);
        return std::pair{panel, column};
    };

    auto [match_card, match] = card("MatchCard");
    // In a wide window the match card keeps its own height at the top; the social card fills the rest.
    match_card->set_v_size_flags(0);
    add_label(match, "Title", "LOBBY MULTIJUGADOR", 28)
        ->set_horizontal_alignment(HorizontalAlignment::CENTER);
    mode_selector = match->add_child_as(std::make_unique<OptionButton>("ModeSelector"));
    mode_selector->set_custom_minimum_size({0.0f, 40.0f});
    // Left empty here, like the queue time: _refresh writes the status and _process the time.
    status_label = add_label(match, "StatusLabel", "", 20, STATUS_RED);
    queue_time_label = add_label(match, "QueueTimeLabel", "", 16, CAPTION);

    config_panel = match->add_child_as(std::make_unique<PanelContainer>("ConfigPanel"));
    config_panel->add_theme_stylebox_override("panel", make_style_box({0.08f, 0.09f, 0.12f, 1.0f}, 8));
    auto* config_margin = config_panel->add_child_as(std::make_unique<MarginContainer>("Margin"));
    config_margin->set_margin_all(12);
    auto* grid = config_margin->add_child_as(std::make_unique<GridContainer>("Settings", 2));
    grid->add_theme_constant_override("h_separation", 14);
    grid->add_theme_constant_override("v_separation", 8);
    // Steps of 30 from 30 to 300 give ten choices of turn time.
    turn_time_spin_box = add_spin_row(grid, "TurnTimeSpinBox", "Tiempo por turno (s)", 30, 300, 30, 120);
    lance_size_spin_box = add_spin_row(grid, "LanceSizeSpinBox", "Mechs por lanza", 1, 8, 1, 4);
    bv_limit_spin_box =
        add_spin_row(grid, "BVLimitSpinBox", "Límite de BV (0 = sin límite)", 0, 50000, 1000, 0);
    add_label(grid, "MapTypeCaption", "Mapa", 16, CAPTION)->set_vertical_alignment(VerticalAlignment::CENTER);
    map_type_selector = grid->add_child_as(std::make_unique<OptionButton>("MapTypeSelector"));
    map_type_selector->set_custom_minimum_size({0.0f, 36.0f});
    map_type_selector->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* buttons = match->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    buttons->add_theme_constant_override("separation", 10);
    find_match_button = add_button(buttons, "FindMatchButton", "🔍 Buscar Partida", true);
    cancel_button = add_button(buttons, "CancelButton", "Cancelar");
    back_button = add_button(buttons, "BackButton", "Volver");

    auto [social_card, social] = card("SocialCard");
    social_card->set_v_size_flags(SIZE_EXPAND_FILL);
    player_count_label = add_label(social, "PlayerCountLabel", "👥 Jugadores en cola: 0", 18);
    auto* scroll = social->add_child_as(std::make_unique<ScrollContainer>("PlayerScroll"));
    scroll->set_custom_minimum_size({0.0f, 120.0f});
    player_list = scroll->add_child_as(std::make_unique<VBoxContainer>("PlayerList"));
    player_list->set_h_size_flags(SIZE_EXPAND_FILL);
    add_label(social, "ChatCaption", "Chat", 16, CAPTION);
    chat_display = social->add_child_as(std::make_unique<RichTextLabel>("ChatDisplay"));
    chat_display->set_custom_minimum_size({0.0f, 140.0f});
    chat_display->set_v_size_flags(SIZE_EXPAND_FILL);
    chat_display->set_scroll_following(true);
    chat_display->add_theme_font_size_override("normal_font_size", 15);
    auto* chat_row = social->add_child_as(std::make_unique<HBoxContainer>("ChatRow"));
    chat_row->add_theme_constant_override("separation", 8);
    chat_input = chat_row->add_child_as(std::make_unique<LineEdit>("ChatInput"));
    chat_input->set_h_size_flags(SIZE_EXPAND_FILL);
    chat_input->set_custom_minimum_size({0.0f, 40.0f});
    chat_input->set_placeholder("Escribe un mensaje...");
    // The same cap is applied again when a message is sent and when one is shown, so this limit
    // only spares the player from typing text that would be cut.
    chat_input->set_max_length(static_cast<int>(NetworkManager::MAX_CHAT_LENGTH));
    send_button = add_button(chat_row, "SendButton", "Enviar");
    send_button->set_h_size_flags(SIZE_FILL);
    send_button->set_custom_minimum_size({96.0f, 40.0f});
}

// The service is looked up here because the tree is needed for it. It may be absent: `_network`
// then stays null, the network signals are not connected and the screen works as if offline.
void ImprovedLobbyUI::_ready() {
    _network = get_tree()->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    if (_network) _connect_network();
    // The id equals the index, which ties each row to its mode constant. The loop bound must match
    // the length of MODE_TEXTS, as the one below must match MAP_TEXTS.
    for (int i = 0; i < 4; ++i)
        mode_selector->add_item(MODE_TEXTS[i], i);
    mode_selector->select(0);
    for (int i = 0; i < 6; ++i)
        map_type_selector->add_item(MAP_TEXTS[i], i);
    map_type_selector->select(0);

    // Connected after the first select(0), so filling the lists cannot run the mode handler and
    // put a "Modo seleccionado" line in the chat before the player has chosen anything.
    mode_selector->item_selected.connect([this](int index) { _on_mode_selected(index); }, this);
    map_type_selector->item_selected.connect(
        [this](int index) {
            match_config.set("map_type", lower_case(map_type_selector->get_item_text(index)));
        },
        this);
    // The box reports a double; the cast stores a whole number, as in the defaults.
    turn_time_spin_box->value_changed.connect(
        [this](double v) { match_config.set("turn_time_limit", static_cast<int64_t>(v)); }, this);
    lance_size_spin_box->value_changed.connect(
        [this](double v) { match_config.set("lance_size", static_cast<int64_t>(v)); }, this);
    bv_limit_spin_box->value_changed.connect(
        [this](double v) { match_config.set("battle_value_limit", static_cast<int64_t>(v)); }, this);
    on_press(*this, find_match_button, [this] { _on_find(); });
    on_press(*this, cancel_button, [this] { _on_cancel(); });
    on_press(*this, back_button, [this] { _on_back(); });
    on_press(*this, send_button, [this] { _send_chat(); });
    // Submitting the text field does the same as the send button.
    chat_input->text_submitted.connect([this](const std::string&) { _send_chat(); }, this);
    // Sets the first visible state, since the handlers only refresh on a change.
    _refresh();
}

void ImprovedLobbyUI::_connect_network() {
    NetworkManager& n = *_network;
    n.lobby_updated.connect([this](const Array& players) { _rebuild_lobby_list(players); }, this);
    n.match_ready.connect([this](int64_t id, const std::string& team) { _on_match_ready(id, team); }, this);
    n.connected_to_server.connect(
        [this] {
            _add_system_line("Conectado al servidor");
            _refresh();
        },
        this);
    // A drop ends the search as well. If the flag stayed set, a later connection would show a
    // search in progress with the old clock still running.
    n.server_disconnected.connect(
        [this] {
            _searching = false;
            _add_system_line("Desconectado del servidor");
            _refresh();
        },
        this);
    // The service confirms the queue here. The clock keeps the start time taken in _on_find, so
    // the time shown includes the wait for this answer. Position 3 with a wait of 12.4 reads
    // "Posición: 3, Espera estimada: 12s".
    n.matchmaking_queue_joined.connect(
        [this](int position, double wait) {
            _searching = true;
            _add_system_line(format_text("En cola - Posición: %d, Espera estimada: %.0fs", position, wait));
            _refresh();
        },
        this);
    n.matchmaking_queue_left.connect(
        [this] {
            _searching = false;
            _refresh();
        },
        this);
    // Clearing the flag lets _refresh offer the search button again, so the player can retry after
    // an error.
    n.matchmaking_error.connect(
        [this](const std::string& error) {
            _searching = false;
            _add_system_line("Error: " + error);
            _refresh();
        },
        this);
    // Without a valid session there is nothing to search with, so the search state is dropped
    // first and the login scene is requested last.
    n.api_session_expired.connect(
        [this] {
            _searching = false;
            _add_system_line("Tu sesión ha caducado. Inicia sesión de nuevo.");
            _refresh();
            get_tree()->change_scene_to_file(AUTH_SCENE);
        },
        this);
    n.chat_message_received.connect(
        [this](const std::string& sender, const std::string& message) { _add_player_line(sender, message); },
        this);
    n.api_match_found.connect([this](const Dict& match) { _on_match_found(match); }, this);
}

// Relies on the order of ConnectionState: CONNECTED and every state declared after it count as
// connected. A missing service counts as not connected.
bool ImprovedLobbyUI::_connected() const {
    return _network && _network->connection_state >= ConnectionState::CONNECTED;
}

void ImprovedLobbyUI::_status(const std::string& text, Color color) {
    status_label->set_text(text);
    status_label->add_theme_color_override("font_color", color);
}

// Cases are tested in order: custom mode, no connection, searching, ready. Each branch sets the
// status, both buttons, the mode list, the settings panel and the queue time, because a control
// left out would keep its look from the previous state. It holds no state of its own, so it can be
// called after any change.
void ImprovedLobbyUI::_refresh() {
    const bool custom = mode_selector->get_selected_id() == CUSTOM_MATCH;
    const bool connected = _connected();
    auto find = [this](bool shown, bool enabled, const char* text) {
        find_match_button->set_visible(shown);
        find_match_button->set_disabled(!enabled);
        find_match_button->set_text(text);
    };
    // Hidden and disabled go together here, while `find` takes them apart because the offline
    // state shows a disabled button.
    auto cancel = [this](bool shown) {
        cancel_button->set_visible(shown);
        cancel_button->set_disabled(!shown);
    };
    if (custom) {
        if (connected) {
            _status("✅ Conectado - Partida personalizada", STATUS_GREEN);
            find(true, true, "🔍 Buscar Oponente");
        } else {
            // The button stays enabled without a connection because _on_find starts a local match
            // in exactly this case.
            _status("🎮 Modo Local - Sin conexión", ORANGE_STATUS);
            find(true, true, "🎮 Iniciar Partida Local");
        }
        cancel(false);
        mode_selector->set_disabled(false);
        config_panel->set_visible(true);
        queue_time_label->set_visible(false);
        return;
    }
    config_panel->set_visible(false);
    if (!connected) {
        // Find stays in sight but disabled, and the mode list stays free, so the player can still pick a
        // local custom match; there is no search to cancel or to time.
        _status("⚠\uFE0F Desconectado del servidor", STATUS_RED);
        find(true, false, "🔍 Buscar Partida");
        cancel(false);
        mode_selector->set_disabled(false);
        queue_time_label->set_visible(false);
    } else if (_searching) {
        _status("🔍 Buscando oponente...", STATUS_YELLOW);
        find(false, false, "🔍 Buscar Partida");
        cancel(true);
        // The mode was handed over when the search began, so the list is locked: a new choice
        // would no longer match the queue the player is in.
        mode_selector->set_disabled(true);
        queue_time_label->set_visible(true);
    } else {
        _status("✅ Conectado - Listo para buscar", STATUS_GREEN);
        find(true, true, "🔍 Buscar Partida");
        cancel(false);
        mode_selector->set_disabled(false);
        queue_time_label->set_visible(false);
    }
}

// Picks the layout every frame and moves the queue clock on while searching. A 1080 by 1920 window
// gets one column; a square one gets two, as the height must be strictly greater.
void ImprovedLobbyUI::_process(double delta) {
    (void)delta;
    const Vector2 size = get_size();
    const int columns = size.y > size.x ? 1 : 2;
    // Set only on a change, so the grid is not given a new column count each frame.
    if (_columns->get_columns() != columns) _columns->set_columns(columns);
    if (!_searching) return;
    // Whole seconds since _on_find, rounded down: 125.8 seconds becomes 125 and shows as 02:05. A
    // negative difference shows as 00:00.
    const int seconds = static_cast<int>(Host::get().ticks_msec() / 1000.0 - _search_started);
    queue_time_label->set_text(format_text("⏱\uFE0F Tiempo en cola: %02d:%02d", std::max(0, seconds) / 60,
                                           std::max(0, seconds) % 60));
}

// Reads the controls themselves rather than `match_config`, so the result is what the screen shows
// at the moment of the call.
Dict ImprovedLobbyUI::read_config() const {
    Dict config;
    config.set("game_mode", mode_selector->get_selected_id());
    config.set("turn_time_limit", static_cast<int64_t>(turn_time_spin_box->get_value()));
    // With nothing selected the index is negative; the clamp then falls back to the first entry.
    config.set("map_type", map_type_selector->get_item_text(std::max(0, map_type_selector->get_selected())));
    config.set("lance_size", static_cast<int64_t>(lance_size_spin_box->get_value()));
    config.set("battle_value_limit", static_cast<int64_t>(bv_limit_spin_box->get_value()));
    return config;
}

// The signal carries a list position, so the id is fetched from the item. _refresh is needed
// because custom mode shows the settings panel and changes what the search button offers.
void ImprovedLobbyUI::_on_mode_selected(int index) {
    match_config.set("game_mode", mode_selector->get_item_id(index));
    _refresh();
    _add_system_line("Modo seleccionado: " + mode_selector->get_item_text(index));
}

// One button serves two paths: a custom match without a connection starts locally, everything else
// joins the matchmaking queue.
void ImprovedLobbyUI::_on_find() {
    const Dict config = read_config();
    const int mode = static_cast<int>(config.get_int("game_mode", 0));
    if (mode == CUSTOM_MATCH && !_connected()) {
        _add_system_line("Iniciando partida local...");
        _start_local_match();
        return;
    }
    // Without the service the screen counts as not connected, so only the local match gets this far.
    if (!_network) return;
    // Both fields are set before the join call. If the service answered with an error during that
    // call, its handler would clear `_searching`; setting the flag afterwards would bring back a
    // search that has already failed.
    _search_started = Host::get().ticks_msec() / 1000.0;
    _searching = true;
    _network->join_matchmaking_queue(matchmaking_mode_for(mode));
    _add_system_line("Buscando oponente...");
    _refresh();
}

// Emits the settings before asking for the new scene, while this screen is still there to be
// listened to.
void ImprovedLobbyUI::_start_local_match() {
    match_started.emit(read_config());
    get_tree()->change_scene_to_file(TEAM_SETUP_SCENE);
}

// Clears the flag at once instead of waiting for the service to confirm. The queue-left signal
// repeats the same change without harm.
void ImprovedLobbyUI::_on_cancel() {
    if (!_network) return;
    _network->leave_matchmaking_queue();
    _searching = false;
    _add_system_line("Búsqueda cancelada");
    _refresh();
}

// Leaves the queue first, since otherwise the player would still be queued with no screen to show
// the search or cancel it.
void ImprovedLobbyUI::_on_back() {
    if (_searching && _network) _network->leave_matchmaking_queue();
    back_pressed.emit();
    get_tree()->change_scene_to_file(MAIN_MENU_SCENE);
}

void ImprovedLobbyUI::_on_match_found(const Dict& match) {
    // The backend found an opponent: go to its game server as the matchmaking screen's Accept does; the
    // game server's pairing then opens the battle.
    _add_system_line("Oponente encontrado: " + match.get_string("opponent_name", "Unknown") +
                     ". Conectando al servidor de juego...");
    // On failure the search flag is cleared so the player can try again. On success it is left as
    // it is, and _on_match_ready clears it once the pairing arrives.
    NetResult result = _network->connect_to_matched_game();
    if (!result.ok) {
        log_error("MatchmakingUI", "Failed to connect to game server", Dict{{"error", result.error}});
        _searching = false;
        _add_system_line("Error: No se pudo conectar al servidor de juego");
    }
    _refresh();
}

// A coroutine: `team` is taken by value so the frame owns its copy, where a reference to the
// signal's argument might not outlive the wait. Clearing `_searching` stops the queue clock and
// keeps the Back button from leaving a queue that has already produced a match.
Task<> ImprovedLobbyUI::_on_match_ready(int64_t match_id, std::string team) {
    _searching = false;
    // The cast matches %lld, because int64_t is plain long on some platforms.
    _add_system_line(format_text("¡Partida encontrada! Match ID: %lld, Equipo: %s",
                                 static_cast<long long>(match_id), team.c_str()));
    Dict config = read_config();
    config.set("match_id", match_id);
    config.set("team", team);
    // Sent before the delay, so listeners have the match id, team and settings by the time the
    // battle scene is requested.
    match_started.emit(config);
    co_await get_tree()->wait(MATCH_START_DELAY);
    get_tree()->change_scene_to_file(BATTLE_SCENE);
}

// Replaces the whole list on each update rather than comparing entries, so rows follow the order
// of the received array and an empty array clears them.
void ImprovedLobbyUI::_rebuild_lobby_list(const Array& players) {
    _lobby_players = players;
    for (Node* row : player_list->get_children())
        player_list->remove_child(row);
    int index = 0;
    for (const Value& entry : players) {
        const Value& info = entry;
        // The running number gives each row its own node name: Player0, Player1 and so on.
        auto* row =
            player_list->add_child_as(std::make_unique<HBoxContainer>("Player" + std::to_string(index++)));
        add_label(row, "Dot", "🟢 ", 16, STATUS_GREEN);
        Label* name = add_label(row, "Name",
                                sanitize_player_text(info.get_string("name", "Unknown"), MAX_SHOWN_NAME), 16);
        name->set_h_size_flags(SIZE_EXPAND_FILL);
        const int64_t elo = info.get_int("elo", 0);
        // A missing rating reads as 0 and gets no label; 1200 shows as "[1200]".
        if (elo > 0) add_label(row, "Elo", "[" + std::to_string(elo) + "]", 16, GREY_RATING);
    }
    player_count_label->set_text("👥 Jugadores en cola: " + std::to_string(players.size()));
}

// Local wall-clock time padded to two digits: five past nine gives "09:05".
std::string ImprovedLobbyUI::_time_stamp() {
    const LocalDateTime now = Host::get().local_time();
    return format_text("%02d:%02d", now.hour, now.minute);
}

// The text is escaped because it can contain outside strings, such as an opponent's name or a
// service error; a "[b]" inside one is shown as typed instead of changing the format.
void ImprovedLobbyUI::_add_system_line(const std::string& text) {
    chat_display->append_text("[color=yellow][" + _time_stamp() + "] " + escape_bbcode(text) + "[/color]\n");
    chat_display->scroll_to_end();
}

// Cleaning comes before escaping. The caps then count the player's own text and not the added
// escapes, and a cut cannot fall in the middle of an escape.
void ImprovedLobbyUI::_add_player_line(const std::string& sender, const std::string& text) {
    chat_display->append_text("[color=cyan][" + _time_stamp() + "][/color] [b]" +
                              escape_bbcode(sanitize_player_text(sender, MAX_SHOWN_NAME)) + ":[/b] " +
                              escape_bbcode(sanitize_player_text(text, NetworkManager::MAX_CHAT_LENGTH)) +
                              "\n");
    chat_display->scroll_to_end();
}

// Emptiness is tested after cleaning, so input that cleans down to nothing is neither shown nor
// sent, and the field keeps what was typed.
void ImprovedLobbyUI::_send_chat() {
    const std::string text = sanitize_player_text(chat_input->get_text(), NetworkManager::MAX_CHAT_LENGTH);
    if (text.empty()) return;
    // Used when there is no service or it has no name for the player.
    std::string sender = "Yo";
    if (_network && !_network->get_local_player_name().empty()) sender = _network->get_local_player_name();
    _add_player_line(sender, text);
    // The line has already been added to the player's own chat; it goes out to the service only
    // during a match, so before that it stays on this screen.
    if (_network && _network->is_in_match()) _network->send_chat_message(text);
    chat_input->clear();
}

} // namespace vordane
