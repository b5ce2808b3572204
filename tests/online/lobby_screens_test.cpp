// The advanced lobby and the direct-connect lobby driven headless through their controls with synthetic
// pointer taps and typed text: the advanced lobby against the fake backend (the mode a search sends, a
// local custom match with its configuration, the queue time, cancel, the lobby list, chat that stays
// literal, the game server's match leading to the battle, an expired session); the direct-connect lobby
// against a scripted ENet server on 127.0.0.1 (auto-connect, the state table, join and leave, the list,
// the match, a server drop).
#include "account/account_test_support.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/spin_box.hpp"
#include "engine/core/viewport.hpp"
#include "online/improved_lobby_ui.hpp"
#include "online/multiplayer_lobby_ui.hpp"
#include "online_client_support.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

// Walks depth first and lists a parent before its descendants, so an index into out follows tree
// order. It appends without clearing, which lets the recursion share one vector.
void collect_buttons(Node* node, std::vector<Button*>& out) {
    for (Node* child : node->get_children()) {
        if (auto* b = dynamic_cast<Button*>(child)) out.push_back(b);
        collect_buttons(child, out);
    }
}

// Pointer input on a tree of the harness.
struct Pointer {
    // Held by reference, so the harness must outlive the Pointer. The fixtures below inherit their
    // harness from a base class, which is built before their own pointer member and destroyed
    // after it.
    test::TreeHarness& h;
    // Sends a press and a release at the centre of the control through the tree, so the tree
    // decides what is hit, as with real input. The ASSERT returns from tap alone: the calling test
    // goes on after a failure here.
    void tap(Control* control) {
        // The frame runs before the visibility check and the rectangle, so both are read after a
        // scene change or an opened list has taken effect.
        h.advance(1.0 / 60.0);
        ASSERT_TRUE(control->is_visible_in_tree()) << control->get_name();
        const Vector2 at = control->get_global_rect().center();
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
        // Work the tap deferred to the next frame, such as the scene change behind a Back button,
        // is done when tap returns. A control of the old scene must not be used after that.
        h.advance(1.0 / 60.0);
    }
    // Opens the list and taps the item.
    void choose(OptionButton* option, int index) {
        tap(option);
        std::vector<Button*> items;
        // The items of the open list are buttons below its popup, so index is the position among
        // them in tree order.
        collect_buttons(option->get_popup(), items);
        // A negative index turns into a huge size_t and fails this check as well, before the
        // vector is read.
        ASSERT_LT(static_cast<size_t>(index), items.size());
        tap(items[static_cast<size_t>(index)]);
    }
    // The tap comes first because the text event names no target and goes to the field that the
    // tap activated. The whole string travels in one event, and no frame is run after it.
    void type(LineEdit* field, const std::string& text) {
        tap(field);
        InputEvent e;
        e.type = InputEvent::Type::TEXT;
        e.text = text;
        h.tree->push_input(e);
    }
    // A key event has no position or target either, so it acts on whatever the tap or typing
    // before it left active. Enter, for example, submits the chat line just typed.
    void key(int code) {
        InputEvent down = InputEvent::key(code, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::key(code, false);
        h.tree->push_input(up);
        h.advance(1.0 / 60.0);
    }
};

// Gives each path that the lobbies can lead to an empty node named after it. A test can then read
// where the screen went from current_scene_path without building the real scene. The lambda keeps
// the bare pointer, which stays valid because it points to a string literal.
void register_stub_scenes() {
    for (const char* path :
         {"scenes/battle_scene", "scenes/main_menu", "scenes/team_setup", "scenes/auth_screen"})
        SceneRegistry::register_scene(path, [path] { return std::make_unique<Node>(std::string(path)); });
}

class AdvancedLobbyTest : public ::testing::Test, public test::BackendFixture {
  protected:
    void SetUp() override {
        // The main viewport is shared by the whole process, so its size is set for each test and
        // does not depend on which test ran before.
        Viewport::main().set_size(1280, 720);
        // The factories are static state of the network manager and must be in place before the
        // service is created. TearDown swaps them for an empty set, so they do not reach later
        // tests.
        ClientNetworkManager::install_children();
        network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->USE_PRODUCTION_SERVER = false;
        // The matchmaking client refuses a join without a token and sends no request, so every
        // search in these tests depends on this one.
        network->set_api_auth_token("tok");
        register_stub_scenes();
    }
    void TearDown() override { NetworkManager::set_child_factories({}); }
    // Puts the lobby in the tree and runs one frame to make it the current scene. Tests that need
    // a connection or a player name set it on network first, because the lobby takes its first
    // status text and button states from there. The match_started recorder is attached last, so
    // started holds what is emitted after opening.
    void open() {
        h.tree->change_scene_to_node(std::make_unique<ImprovedLobbyUI>());
        h.advance(1.0 / 60.0);
        screen = dynamic_cast<ImprovedLobbyUI*>(h.tree->current_scene());
        ASSERT_NE(screen, nullptr);
        screen->match_started.connect([this](const Dict& c) { started.push_back(c); });
    }
    // Returns the text as it stands after markup has been parsed. Square brackets that are still
    // found in it were therefore shown as characters and not used as tags.
    std::string chat() const { return screen->chat_display->get_parsed_text(); }

    ClientNetworkManager* network = nullptr;
    // The tree owns the screen, so this pointer is dead once another scene has replaced it. Checks
    // made after a scene change use the tree, network or started instead.
    ImprovedLobbyUI* screen = nullptr;
    Pointer pointer{h};
    // Copies of the emitted configurations in order of arrival. They outlive the screen that sent
    // them.
    std::vector<Dict> started;
};

TEST_F(AdvancedLobbyTest, EachModeSearchesTheBackendQueueItMapsTo) {
    // Pairs an index in the mode list with the game_mode text the backend must receive for it.
    struct Case {
        int item;
        const char* sent;
    };
    backend.script("POST", "/api/v1/matchmaking/queue/join", 200, R"({"position": 1, "estimated_wait": 20})");
    backend.script("DELETE", "/api/v1/matchmaking/queue/leave", 200, "{}");
    // With no match found, the player stays queued until the test cancels, however many checks are
    // sent meanwhile.
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200, R"({"match_found": false})");
    // Connected, as after an earlier search left the queue.
    network->connection_state = ConnectionState::CONNECTED;
    open();
    // The backend keeps its requests over the whole test, so the expected number of joins grows
    // with each search and does not start again at one.
    size_t joins = 0;
    // Runs one search up to the point where the player is queued. An ASSERT in the lambda ends the
    // lambda and not the test.
    auto search = [&](Case c) {
        pointer.choose(screen->mode_selector, c.item);
        EXPECT_NE(chat().find("Modo seleccionado: " + screen->mode_selector->get_item_text(c.item)),
                  std::string::npos);
        pointer.tap(screen->find_match_button);
        ASSERT_TRUE(screen->is_searching());
        ++joins;
        ASSERT_TRUE(
            pump_until([&] { return backend.count("POST", "/api/v1/matchmaking/queue/join") == joins; }));
        std::string body;
        // The join is the only POST in this test, so the last one in the record belongs to the
        // search just started.
        for (const test::RecordedRequest& r : backend.requests())
            if (r.method == "POST") body = r.body;
        EXPECT_EQ(body, std::string(R"({"game_mode":")") + c.sent + "\"}") << c.item;
        // The backend has recorded the join before the client has handled its answer. Without this
        // wait, the cancel that follows could come before the player is queued.
        ASSERT_TRUE(pump_until([&] { return network->is_in_matchmaking_queue(); }));
    };
    for (Case c : {Case{2, "practice"}, Case{0, "1v1"}, Case{1, "2v2"}}) {
        search(c);
        EXPECT_EQ(screen->status_label->get_text(), "🔍 Buscando oponente...");
        EXPECT_FALSE(screen->find_match_button->is_visible());
        EXPECT_TRUE(screen->mode_selector->is_disabled());
        // Cancelling must also bring the controls back: the next round taps the mode list and the
        // search button again, and tap fails on a hidden control.
        pointer.tap(screen->cancel_button);
        // Leaving the queue takes effect in the client at once; the answer to the DELETE is not
        // awaited.
        EXPECT_FALSE(network->is_in_matchmaking_queue());
    }
    EXPECT_NE(chat().find("Búsqueda cancelada"), std::string::npos);
    EXPECT_NE(chat().find("En cola - Posición: 1, Espera estimada: 20s"), std::string::npos);
    // A custom match while connected searches as 1v1 and keeps its own row while it does; Back leaves
    // the queue.
    search(Case{3, "1v1"});
    EXPECT_EQ(screen->status_label->get_text(), "✅ Conectado - Partida personalizada");
    pointer.tap(screen->back_button);
    EXPECT_EQ(h.tree->current_scene_path(), "scenes/main_menu");
    EXPECT_FALSE(network->is_in_matchmaking_queue());
    // Three cancelled searches and the Back button make four leave requests.
    ASSERT_TRUE(pump_until([&] { return backend.count("DELETE", "/api/v1/matchmaking/queue/leave") == 4; }));
}

TEST_F(AdvancedLobbyTest, ACustomMatchWithoutAConnectionStartsLocallyWithItsConfiguration) {
    open();
    // Not connected: another mode can find nothing, but the mode list stays free.
    EXPECT_EQ(screen->status_label->get_text(), "⚠\uFE0F Desconectado del servidor");
    EXPECT_TRUE(screen->find_match_button->is_disabled());
    EXPECT_FALSE(screen->mode_selector->is_disabled());
    EXPECT_FALSE(screen->config_panel->is_visible());
    pointer.choose(screen->mode_selector, ImprovedLobbyUI::CUSTOM_MATCH);
    EXPECT_EQ(screen->status_label->get_text(), "🎮 Modo Local - Sin conexión");
    EXPECT_EQ(screen->find_match_button->get_text(), "🎮 Iniciar Partida Local");
    EXPECT_TRUE(screen->config_panel->is_visible());
    EXPECT_FALSE(screen->cancel_button->is_visible());
    // One step up must give 150, one step down a lance of 3, and two steps up a limit of 2000, as
    // checked below. This ties the test to the start values and step sizes of the spin boxes.
    pointer.tap(screen->turn_time_spin_box->get_up_button());
    pointer.tap(screen->lance_size_spin_box->get_down_button());
    pointer.tap(screen->bv_limit_spin_box->get_up_button());
    pointer.tap(screen->bv_limit_spin_box->get_up_button());
    pointer.choose(screen->map_type_selector, 3);
    EXPECT_EQ(screen->match_config.get_string("map_type"), "urban");
    EXPECT_EQ(screen->match_config.get_int("turn_time_limit"), 150);
    EXPECT_EQ(screen->match_config.get_int("lance_size"), 3);
    EXPECT_EQ(screen->match_config.get_int("battle_value_limit"), 2000);
    // The fallback is true, so a missing key would fail here: the entry has to exist and be false.
    EXPECT_FALSE(screen->match_config.get_bool("allow_spectators", true));
    pointer.tap(screen->find_match_button);
    ASSERT_EQ(started.size(), 1u);
    // The emitted configuration is not a copy of match_config. The map type is "Urban" here but
    // "urban" there, and allow_spectators is left out. The printed forms are compared whole, so an
    // extra key would fail too.
    const Dict expected{{"game_mode", 3},
                        {"turn_time_limit", 150},
                        {"map_type", "Urban"},
                        {"lance_size", 3},
                        {"battle_value_limit", 2000}};
    EXPECT_EQ(Value(started[0]).to_string(), Value(expected).to_string());
    EXPECT_EQ(backend.count("POST", "/api/v1/matchmaking/queue/join"), 0u);
    h.advance(1.0 / 60.0);
    EXPECT_EQ(h.tree->current_scene_path(), "scenes/team_setup");
}

TEST_F(AdvancedLobbyTest, QueueTimeCountsFromTheSearchAndErrorsEndIt) {
    backend.script("POST", "/api/v1/matchmaking/queue/join", 200, R"({"position": 2})");
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200, R"({"match_found": false})");
    network->connection_state = ConnectionState::CONNECTED;
    open();
    EXPECT_EQ(screen->status_label->get_text(), "✅ Conectado - Listo para buscar");
    EXPECT_FALSE(screen->queue_time_label->is_visible());
    pointer.tap(screen->find_match_button);
    EXPECT_NE(chat().find("Buscando oponente..."), std::string::npos);
    EXPECT_TRUE(screen->queue_time_label->is_visible());
    // 75 s in steps of 0.25 s is one minute and 15 seconds, shown as 01:15. The extra 1/60 s frame
    // at the end of the tap is too short to change the whole seconds. The total stays below the
    // 180 s at which the matchmaking client leaves the queue.
    h.advance(75.0, 0.25);
    EXPECT_EQ(screen->queue_time_label->get_text(), "⏱\uFE0F Tiempo en cola: 01:15");
    // A backend error (as the matchmaking client reports it) ends the search with its text, literally.
    network->matchmaking_error.emit("[b]Queue[/b] closed");
    EXPECT_FALSE(screen->is_searching());
    EXPECT_NE(chat().find("Error: [b]Queue[/b] closed"), std::string::npos);
    // The error ends the search but not the connection, so the status goes back to ready and not
    // to disconnected.
    EXPECT_EQ(screen->status_label->get_text(), "✅ Conectado - Listo para buscar");
}

TEST_F(AdvancedLobbyTest, LobbyListChatAndTheServersMatchLeadToTheBattle) {
    network->connection_state = ConnectionState::CONNECTED;
    network->local_player_name = "Ana";
    open();
    // The three entries cover the gaps a list may have: no elo, an elo of 0 without a name, and a
    // complete entry.
    network->lobby_updated.emit(Array{Dict{{"id", 2}, {"name", "Ana"}}, Dict{{"id", 3}, {"elo", 0}},
                                      Dict{{"id", 4}, {"name", "Bea"}, {"elo", 1320}}});
    EXPECT_EQ(screen->player_count_label->get_text(), "👥 Jugadores en cola: 3");
    std::vector<std::string> rows;
    for (Node* row : screen->player_list->get_children()) {
        // Joins the labels of a row with a bar after each, so a missing rating label shows as a
        // missing part. The cast relies on rows holding nothing but labels.
        std::string line;
        for (Node* part : row->get_children())
            line += static_cast<Label*>(part)->get_text() + "|";
        rows.push_back(line);
    }
    // An absent elo and an elo of 0 both leave the rating out, and a missing name becomes Unknown.
    // Such rows still count towards the 3 players.
    EXPECT_EQ(rows, (std::vector<std::string>{"🟢 |Ana|", "🟢 |Unknown|", "🟢 |Bea|[1320]|"}));
    // The opponent's line stays literal: no colour or bold of its own.
    static_cast<NetworkManager*>(network)->chat_message_received.emit("Bea", "[color=red]hola[/color]");
    EXPECT_NE(chat().find("Bea: [color=red]hola[/color]"), std::string::npos);
    // The text check shows that the tags survived as characters; this one shows that the line was
    // not coloured red as well. A span's colour is optional and is compared only when set.
    for (const RichTextSpan& span : screen->chat_display->get_spans()) {
        if (span.text.find("hola") != std::string::npos) {
            EXPECT_FALSE(span.color && *span.color == colors::RED);
        }
    }
    // Typed while no match runs: shown under the player's name, not sent.
    pointer.type(screen->chat_input, "  buenas  ");
    pointer.key(keys::ENTER);
    EXPECT_NE(chat().find("Ana: buenas"), std::string::npos);
    EXPECT_EQ(screen->chat_input->get_text(), "");
    pointer.tap(screen->send_button); // empty: nothing
    // The game server pairs the player.
    network->connection_state = ConnectionState::IN_MATCH;
    network->match_ready.emit(7, "enemy");
    EXPECT_NE(chat().find("¡Partida encontrada! Match ID: 7, Equipo: enemy"), std::string::npos);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].get_int("match_id"), 7);
    EXPECT_EQ(started[0].get_string("team"), "enemy");
    // The battle opens about one second after the match is announced. At 0.9 s the lobby is still
    // current, and at 1.1 s it has been replaced.
    h.advance(0.9);
    EXPECT_EQ(h.tree->current_scene(), screen);
    h.advance(0.2);
    EXPECT_EQ(h.tree->current_scene_path(), "scenes/battle_scene");
}

TEST_F(AdvancedLobbyTest, AnExpiredSessionOpensTheSignInAndADropEndsTheSearch) {
    network->connection_state = ConnectionState::CONNECTED;
    open();
    network->server_disconnected.emit();
    EXPECT_NE(chat().find("Desconectado del servidor"), std::string::npos);
    network->api_session_expired.emit();
    // The chat is read before the next frame, because that frame replaces the screen with the
    // sign-in.
    EXPECT_NE(chat().find("Tu sesión ha caducado. Inicia sesión de nuevo."), std::string::npos);
    h.advance(1.0 / 60.0);
    EXPECT_EQ(h.tree->current_scene_path(), "scenes/auth_screen");
}

TEST_F(AdvancedLobbyTest, ABackendMatchConnectsToItsGameServer) {
    // This test runs the whole path: the join is answered, a check finds the match, the client
    // connects to the address in that answer and registers, and the game server then announces the
    // match.
    test::ScriptedServer server;
    backend.script("POST", "/api/v1/matchmaking/queue/join", 200, R"({"position": 1})");
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200,
                   R"({"match_found": true, "opponent_username": "Bea", "server_ip": "127.0.0.1",
                       "server_port": )" +
                       std::to_string(server.port) + "}");
    network->connection_state = ConnectionState::CONNECTED;
    open();
    pointer.tap(screen->find_match_button);
    ASSERT_TRUE(pump_until([&] {
        // The scripted server handles its network traffic only when polled, so the condition polls
        // it each time it is evaluated. Without this the registration would never be seen.
        server.api.poll();
        return !server.named(rpc::SERVER_REGISTER_PLAYER).empty();
    }));
    EXPECT_NE(chat().find("Oponente encontrado: Bea"), std::string::npos);
    server.send(server.peers.front(), rpc::CLIENT_MATCH_FOUND, {2, "player", "Bea", 9});
    ASSERT_TRUE(pump_until([&] {
        server.api.poll();
        return h.tree->current_scene_path() == "scenes/battle_scene";
    }));
    // The first argument of the announcement, 2, is the match id. It is read from the service
    // because the lobby is gone by now.
    EXPECT_EQ(network->get_current_match_id(), 2);
}

class DirectLobbyTest : public test::ClientFixture {
  protected:
    void SetUp() override {
        Viewport::main().set_size(1280, 720);
        // This override hides the base SetUp, which has to be called by name to prepare what the
        // rest relies on.
        ClientFixture::SetUp();
        register_stub_scenes();
        server = std::make_unique<test::ScriptedServer>();
    }
    void open() {
        auto screen_node = std::make_unique<MultiplayerLobbyUI>();
        // The port and the scripted dice are set before the node enters the tree, since opening
        // may connect at once and needs both. One dice value is enough for the single name a test
        // generates.
        screen_node->server_port = server->port;
        screen_node->name_dice().push_script({123456});
        harness.tree->change_scene_to_node(std::move(screen_node));
        harness.advance(1.0 / 60.0);
        screen = dynamic_cast<MultiplayerLobbyUI*>(harness.tree->current_scene());
        ASSERT_NE(screen, nullptr);
    }
    // Copies the label texts in display order, so a result stays valid when the list is rebuilt
    // later.
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (Node* n : screen->lobby_list->get_children())
            out.push_back(static_cast<Label*>(n)->get_text());
        return out;
    }
    MultiplayerLobbyUI* screen = nullptr;
    Pointer pointer{harness};
};

TEST_F(DirectLobbyTest, OpensConnectedJoinsLeavesAndFollowsTheServersMatch) {
    open();
    // Auto-connect under a generated name, to the built-in host.
    EXPECT_EQ(screen->player_name_input->get_text(), "Player_3468"); // 123456 % 9999
    EXPECT_EQ(screen->server_address_input->get_text(), NetworkManager::PRODUCTION_SERVER_IP);
    // Read before any pumping, while the attempt is still open. The button is locked in this state
    // so that a second attempt cannot be started.
    EXPECT_EQ(screen->status_label->get_text(), "Connecting to server...");
    EXPECT_EQ(screen->connect_button->get_text(), "Connecting...");
    EXPECT_TRUE(screen->connect_button->is_disabled());
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REGISTER_PLAYER).empty(); }));
    EXPECT_EQ(server->named(rpc::SERVER_REGISTER_PLAYER)[0].args[0].as_string(), "Player_3468");
    EXPECT_EQ(screen->status_label->get_text(), "Status: Connected");
    EXPECT_EQ(screen->connect_button->get_text(), "Disconnect");
    EXPECT_FALSE(screen->player_name_input->is_editable());
    pointer.tap(screen->join_lobby_button);
    // The status and buttons change with the tap itself; the server receives the join only in the
    // pump below.
    EXPECT_EQ(screen->status_label->get_text(), "Status: In Lobby (waiting for opponent)");
    EXPECT_TRUE(screen->join_lobby_button->is_disabled());
    EXPECT_FALSE(screen->leave_lobby_button->is_disabled());
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_JOIN_LOBBY).empty(); }));
    server->send(client_peer(), rpc::CLIENT_LOBBY_UPDATE,
                 {Value(Array{Dict{{"id", client_peer()}, {"name", "Player_3468"}}, Dict{{"id", 9}}})});
    ASSERT_TRUE(pump([&] { return listed().size() == 2; }));
    EXPECT_EQ(listed(), (std::vector<std::string>{"• Player_3468", "• Unknown"}));
    pointer.tap(screen->leave_lobby_button);
    // Leaving empties the list locally, without waiting for a new list from the server.
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(screen->status_label->get_text(), "Status: Connected");
    EXPECT_FALSE(screen->join_lobby_button->is_disabled());
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_LEAVE_LOBBY).empty(); }));
    // The pairing: the battle one second later, whatever the status line says.
    server->send(client_peer(), rpc::CLIENT_MATCH_FOUND, {1, "player", "Bea", 3});
    ASSERT_TRUE(pump([&] { return network->is_in_match(); }));
    EXPECT_EQ(screen->status_label->get_text(), "Status: Connected");
    harness.advance(1.05);
    EXPECT_EQ(harness.tree->current_scene_path(), "scenes/battle_scene");
}

TEST_F(DirectLobbyTest, TheLobbyButtonsFollowWhetherThePlayerIsListedAsWaiting) {
    open();
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_REGISTER_PLAYER).empty(); }));
    // Join and Leave are always opposites and the status line agrees with them, so one flag
    // decides all three checks. The text in after names the step when a check fails.
    const auto expect_waiting = [&](bool waiting, const char* after) {
        EXPECT_EQ(screen->join_lobby_button->is_disabled(), waiting) << after;
        EXPECT_EQ(screen->leave_lobby_button->is_disabled(), !waiting) << after;
        EXPECT_EQ(screen->status_label->get_text(),
                  waiting ? "Status: In Lobby (waiting for opponent)" : "Status: Connected")
            << after;
    };
    // Being registered is not yet waiting: the state changes with the server's list or the Join
    // button.
    expect_waiting(false, "the connection");
    // The service joins the lobby by itself; the server's list names the player.
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_JOIN_LOBBY).empty(); }));
    const Array waiting{Dict{{"id", client_peer()}, {"name", "Player_3468"}},
                        Dict{{"id", 9}, {"name", "Bea"}}};
    server->send(client_peer(), rpc::CLIENT_LOBBY_UPDATE, {Value(waiting)});
    ASSERT_TRUE(pump([&] { return listed().size() == 2; }));
    expect_waiting(true, "the list naming the player");
    pointer.tap(screen->leave_lobby_button);
    EXPECT_TRUE(listed().empty());
    expect_waiting(false, "Leave Lobby");
    pointer.tap(screen->join_lobby_button);
    expect_waiting(true, "Join Lobby");
    // The count is two because the service's own join came first and the tap added the second.
    ASSERT_TRUE(pump([&] { return server->named(rpc::SERVER_JOIN_LOBBY).size() == 2; }));
    server->send(client_peer(), rpc::CLIENT_LOBBY_UPDATE, {Value(waiting)});
    // Leaving had emptied the list, so two rows can only come from the list sent just now, even
    // though its content is the same as before.
    ASSERT_TRUE(pump([&] { return listed().size() == 2; }));
    expect_waiting(true, "the list after joining again");
}

TEST_F(DirectLobbyTest, ConnectWithAnEmptyAddressUsesThisMachineAndADropShowsIt) {
    // Opening while connected starts no connection; Connect reads Disconnect and ends the link.
    network->connection_state = ConnectionState::CONNECTED;
    open();
    // The name is generated when a connection starts, so it stays empty here.
    EXPECT_EQ(screen->player_name_input->get_text(), "");
    EXPECT_EQ(screen->connect_button->get_text(), "Disconnect");
    pointer.tap(screen->connect_button);
    EXPECT_EQ(network->connection_state, ConnectionState::DISCONNECTED);
    EXPECT_EQ(screen->status_label->get_text(), "Status: Disconnected");
    pointer.tap(screen->connect_button);
    EXPECT_EQ(screen->server_address_input->get_text(), "127.0.0.1");
    // The same dice value gave Player_3468 on the automatic connection. Here the number is used in
    // full.
    EXPECT_EQ(screen->player_name_input->get_text(), "Player_123456");
    ASSERT_TRUE(pump([&] { return screen->status_label->get_text() == "Status: Connected"; }));
    server->send(client_peer(), rpc::CLIENT_LOBBY_UPDATE, {Value(Array{Dict{{"id", 2}, {"name", "Ana"}}})});
    ASSERT_TRUE(pump([&] { return listed().size() == 1; }));
    server->api.get_peer().disconnect_peer(client_peer(), true);
    ASSERT_TRUE(pump([&] { return screen->status_label->get_text() == "Status: Server disconnected!"; }));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(screen->connect_button->get_text(), "Connect");
    EXPECT_TRUE(screen->player_name_input->is_editable());
    // Switched off after the drop so that no reconnection attempt runs while the screen is being
    // left.
    network->enable_auto_reconnection(false);
    pointer.tap(screen->back_button);
    EXPECT_EQ(harness.tree->current_scene_path(), "scenes/main_menu");
}

TEST_F(DirectLobbyTest, AConnectionThatCannotStartShowsItsError) {
    network->connection_state = ConnectionState::CONNECTED; // no auto-connect
    open();
    // The connected state was needed only while opening. Back to disconnected, the button starts a
    // new attempt and does not end one.
    network->connection_state = ConnectionState::DISCONNECTED;
    screen->server_port = 0;
    pointer.type(screen->server_address_input, " 127.0.0.1 ");
    pointer.tap(screen->connect_button);
    // The failure is known as soon as the attempt starts, so nothing is pumped. The button returns
    // to Connect, which leaves the player free to try again.
    EXPECT_EQ(screen->status_label->get_text(), "Connection failed: Invalid port");
    EXPECT_EQ(screen->connect_button->get_text(), "Connect");
}

} // namespace
} // namespace vordane
