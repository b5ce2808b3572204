/*
 * Connects the player straight to a game server by address and shows who is waiting in its lobby.
 * The network service's connection_state is the state this screen works from: handlers call the
 * service or set that field, then _refresh turns it into status text and button states. _ready
 * connects the signals before it starts a first connection attempt by itself. Messages more
 * specific than the state survive only if _refresh is called with keep_status = true.
 */
#include "online/multiplayer_lobby_ui.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/log.hpp"
#include "hud/hud_services.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "online/online_screen_kit.hpp"
#include "online/player_text.hpp"

namespace vordane {

using namespace online_ui;

namespace {
// Extra status colours for this screen: cyan marks the lobby state and gold a found match.
const Color STATUS_CYAN{0.35f, 0.85f, 0.95f};
const Color STATUS_GOLD{1.0f, 0.80f, 0.20f};
} // namespace

MultiplayerLobbyUI::MultiplayerLobbyUI() : Control("MultiplayerLobbyUI") {
    _build();
}

MultiplayerLobbyUI::~MultiplayerLobbyUI() = default;

void MultiplayerLobbyUI::register_scene() {
    SceneRegistry::register_scene(
        SCENE_PATH, []() -> std::unique_ptr<Node> { return std::make_unique<MultiplayerLobbyUI>(); });
}

// Runs in the constructor, so the control pointers are set before _ready uses them. Handlers are
// not attached here.
void MultiplayerLobbyUI::_build() {
    VBoxContainer* column = build_card(*this, &_card);
    add_label(column, "Title", "DIRECT CONNECT", 30)->set_horizontal_alignment(HorizontalAlignment::CENTER);
    status_label = add_label(column, "StatusLabel", "Status: Disconnected", 20, STATUS_RED);

    // Adds a caption and its input as a pair and returns the input, so that both fields get the
    // same height and a caption node named after them, such as "PlayerNameInputCaption".
    auto field = [&](const std::string& name, const std::string& caption, const std::string& placeholder) {
        add_label(column, name + "Caption", caption, 16, CAPTION);
        auto* edit = column->add_child_as(std::make_unique<LineEdit>(name));
        edit->set_custom_minimum_size({0.0f, 40.0f});
        edit->set_placeholder(placeholder);
        return edit;
    };
    player_name_input = field("PlayerNameInput", "Player name", "Player name");
    // Limits typing; _player_name applies the same limit again when it reads the text.
    player_name_input->set_max_length(static_cast<int>(NetworkManager::MAX_PLAYER_NAME_LENGTH));
    server_address_input = field("ServerAddressInput", "Server address", "127.0.0.1");
    server_address_input->set_max_length(253);

    connect_button = add_button(column, "ConnectButton", "Connect", true);
    auto* lobby_row = column->add_child_as(std::make_unique<HBoxContainer>("LobbyButtons"));
    lobby_row->add_theme_constant_override("separation", 10);
    join_lobby_button = add_button(lobby_row, "JoinLobbyButton", "Join Lobby");
    leave_lobby_button = add_button(lobby_row, "LeaveLobbyButton", "Leave Lobby");

    add_label(column, "LobbyCaption", "Players waiting", 16, CAPTION);
    auto* scroll = column->add_child_as(std::make_unique<ScrollContainer>("LobbyScroll"));
    // The scroll area has a minimum height of its own and holds the growing list, so many players
    // scroll inside it instead of lengthening the card.
    scroll->set_custom_minimum_size({0.0f, 150.0f});
    lobby_list = scroll->add_child_as(std::make_unique<VBoxContainer>("LobbyList"));
    lobby_list->set_h_size_flags(SIZE_EXPAND_FILL);
    back_button = add_button(column, "BackButton", "Back");
}

void MultiplayerLobbyUI::_ready() {
    // Music is optional: without an audio manager the screen carries on.
    if (AudioManager* audio = find_audio_manager(get_tree())) audio->play_music(AudioManager::MUSIC_MENU);
    _network = get_tree()->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    // Past this point _network is set, and the handlers rely on that, since none of them is
    // attached when the service is missing.
    if (!_network) {
        EngineOutput::push_error("NetworkManager not found!");
        return;
    }
    NetworkManager& n = *_network;
    n.connected_to_server.connect(
        [this] {
            log_info("Network", "Connected to server!");
            _refresh();
        },
        this);
    n.connection_failed.connect(
        [this] {
            log_warning("Network", "Connection failed!");
            // The text is set first and _refresh(true) then updates only the controls. A plain
            // _refresh() would replace the reason with "Status: Disconnected".
            _status("Status: Connection failed!", STATUS_RED);
            _refresh(true);
        },
        this);
    n.server_disconnected.connect(
        [this] {
            log_warning("Network", "Server disconnected!");
            _status("Status: Server disconnected!", STATUS_RED);
            _refresh(true);
            // The names came from the lost connection and would otherwise stay listed as waiting.
            _clear_lobby_list();
        },
        this);
    // The service joins the lobby by itself after connecting and counts as in it from the first list on:
    // the buttons must say so, or Join Lobby would stay offered to a player already listed.
    n.lobby_updated.connect(
        [this](const Array& players) {
            _rebuild_lobby_list(players);
            _refresh();
        },
        this);
    n.match_ready.connect([this](int64_t, const std::string&) { _on_match_ready(); }, this);
    on_press(*this, connect_button, [this] { _on_connect_pressed(); });
    on_press(*this, join_lobby_button, [this] { _on_join_lobby(); });
    on_press(*this, leave_lobby_button, [this] { _on_leave_lobby(); });
    on_press(*this, back_button, [this] { _on_back(); });
    // Shows the state the service is already in, which may be a live connection; _auto_connect
    // acts only when there is none.
    _refresh();
    _auto_connect();
}

void MultiplayerLobbyUI::_process(double delta) {
    (void)delta;
    fit_card(*this, _card);
}

void MultiplayerLobbyUI::_status(const std::string& text, Color color) {
    status_label->set_text(text);
    status_label->add_theme_color_override("font_color", color);
}

// Maps connection_state to the controls. keep_status suppresses the text but never the button
// changes. Cases that do not mention a control leave it as the previous state set it: going from
// CONNECTED to IN_LOBBY, the input fields stay locked without being named again.
void MultiplayerLobbyUI::_refresh(bool keep_status) {
    if (!_network) return;
    auto status = [&](const char* text, Color color) {
        if (!keep_status) _status(text, color);
    };
    auto fields_editable = [this](bool editable) {
        player_name_input->set_editable(editable);
        server_address_input->set_editable(editable);
    };
    switch (_network->connection_state) {
    case ConnectionState::DISCONNECTED:
        status("Status: Disconnected", STATUS_RED);
        connect_button->set_text("Connect");
        connect_button->set_disabled(false);
        join_lobby_button->set_disabled(true);
        leave_lobby_button->set_disabled(true);
        fields_editable(true);
        break;
    case ConnectionState::CONNECTING:
        status("Status: Connecting...", STATUS_YELLOW);
        connect_button->set_text("Connecting...");
        connect_button->set_disabled(true);
        join_lobby_button->set_disabled(true);
        leave_lobby_button->set_disabled(true);
        break;
    // Connected but not in the lobby: Join Lobby is offered, Leave Lobby is not, and the fields
    // are locked because the name and address in use can no longer be changed.
    case ConnectionState::CONNECTED:
        status("Status: Connected", STATUS_GREEN);
        connect_button->set_text("Disconnect");
        connect_button->set_disabled(false);
        join_lobby_button->set_disabled(false);
        leave_lobby_button->set_disabled(true);
        fields_editable(false);
        break;
    case ConnectionState::IN_LOBBY:
        status("Status: In Lobby (waiting for opponent)", STATUS_CYAN);
        connect_button->set_text("Disconnect");
        connect_button->set_disabled(false);
        join_lobby_button->set_disabled(true);
        leave_lobby_button->set_disabled(false);
        break;
    // Only the text changes; the buttons keep their last state during the short wait before the
    // battle scene.
    case ConnectionState::IN_MATCH:
        status("Status: Match found!", STATUS_GOLD);
        break;
    }
}

// Returns the cleaned text of the name field or, if nothing is left of it, a generated name. That
// name is written back to the field, so the next call returns it instead of drawing another.
std::string MultiplayerLobbyUI::_player_name(bool short_number) {
    std::string name =
        sanitize_player_text(player_name_input->get_text(), NetworkManager::MAX_PLAYER_NAME_LENGTH);
    if (name.empty()) {
        const uint32_t draw = _dice.randi();
        // The short form takes the remainder by 9999, giving 0 to 9998: a draw of 123456 becomes
        // "Player_3468". The long form uses the whole 32-bit number.
        name = "Player_" + std::to_string(short_number ? draw % 9999 : draw);
        player_name_input->set_text(name);
    }
    return name;
}

// Reports a failure returned by the call itself. One that shows up later arrives through
// connection_failed, so a true result does not yet mean connected.
bool MultiplayerLobbyUI::_connect(const std::string& address, const std::string& name) {
    NetResult result = _network->connect_to_server(address, server_port, name);
    if (!result.ok) _status("Connection failed: " + result.error, STATUS_RED);
    return result.ok;
}

// Runs once from _ready and leaves an existing or pending connection alone. It overwrites the
// address field so that the field shows the server being tried.
void MultiplayerLobbyUI::_auto_connect() {
    if (_network->connection_state != ConnectionState::DISCONNECTED) return;
    const std::string name = _player_name(true);
    server_address_input->set_text(NetworkManager::PRODUCTION_SERVER_IP);
    _status("Connecting to server...", STATUS_YELLOW);
    _connect(NetworkManager::PRODUCTION_SERVER_IP, name);
    // The status is kept in both outcomes: "Connecting to server..." if the attempt began, or the
    // error that _connect has just written.
    _refresh(true);
}

// The one button connects or disconnects, chosen by connection_state and not by its caption. In
// any state other than DISCONNECTED it ends the connection.
void MultiplayerLobbyUI::_on_connect_pressed() {
    bool failed = false;
    if (_network->connection_state == ConnectionState::DISCONNECTED) {
        const std::string name = _player_name(false);
        std::string address = sanitize_player_text(server_address_input->get_text(), 253);
        // An address that is blank after cleaning means the local machine. Writing it into the
        // field turns the grey placeholder into the value really used.
        if (address.empty()) {
            address = "127.0.0.1";
            server_address_input->set_text(address);
        }
        failed = !_connect(address, name);
    } else {
        _network->disconnect_from_server();
    }
    // Only a failed attempt keeps its text; after a started attempt or a disconnect the state's
    // own text is shown.
    _refresh(failed);
}

// The state is set without waiting for the server to confirm, and before _refresh, which reads it.
// The buttons switch at once, so the same join cannot be pressed twice.
void MultiplayerLobbyUI::_on_join_lobby() {
    _network->send_call(_network->server_peer_id, rpc::SERVER_JOIN_LOBBY);
    _network->connection_state = ConnectionState::IN_LOBBY;
    _refresh();
}

// Leaves the lobby but keeps the connection, so the state returns to CONNECTED and Join Lobby is
// offered again. The list is emptied here rather than on a server update.
void MultiplayerLobbyUI::_on_leave_lobby() {
    _network->send_call(_network->server_peer_id, rpc::SERVER_LEAVE_LOBBY);
    _network->connection_state = ConnectionState::CONNECTED;
    _refresh();
    _clear_lobby_list();
}

void MultiplayerLobbyUI::_on_back() {
    // Also ends an attempt still in CONNECTING, so it does not go on behind the main menu.
    if (_network->connection_state != ConnectionState::DISCONNECTED) _network->disconnect_from_server();
    get_tree()->change_scene_to_file(MAIN_MENU_SCENE);
}

// Removes the rows but keeps lobby_list itself, which _rebuild_lobby_list fills again with node
// names starting at "Player0".
void MultiplayerLobbyUI::_clear_lobby_list() {
    for (Node* row : lobby_list->get_children())
        lobby_list->remove_child(row);
}

// Each update carries the full list, so the rows are rebuilt instead of compared; an empty array
// leaves an empty list. Nodes are named by index because two players may share a name. Names come
// from the network, so they are cleaned and limited to 32 before display, and an entry without one
// shows "Unknown".
void MultiplayerLobbyUI::_rebuild_lobby_list(const Array& players) {
    log_debug("Network", "Lobby updated", Dict{{"players", static_cast<int64_t>(players.size())}});
    _clear_lobby_list();
    int index = 0;
    for (const Value& entry : players)
        add_label(lobby_list, "Player" + std::to_string(index++),
                  "• " + sanitize_player_text(entry.get_string("name", "Unknown"), 32), 16);
}

// A coroutine: it suspends for MATCH_START_DELAY while the frame loop goes on, so the status stays
// visible for a moment before the battle scene replaces this screen.
Task<> MultiplayerLobbyUI::_on_match_ready() {
    log_info("Match", "Match ready! Starting battle...");
    co_await get_tree()->wait(MATCH_START_DELAY);
    get_tree()->change_scene_to_file(BATTLE_SCENE);
}

} // namespace vordane
