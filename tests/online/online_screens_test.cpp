// The matchmaking screen and the reconnection overlay driven headless through their controls with
// synthetic pointer taps: a whole road from Find Match over the fake backend's queue and match to the game
// server's announcement (a scripted ENet server) and the battle scene; errors, Back while queued; the rank
// table; the overlay's views and countdown on the manual clock.
#include "account/account_test_support.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/viewport.hpp"
#include "online/matchmaking_ui.hpp"
#include "online/reconnection_manager.hpp"
#include "online/reconnection_ui.hpp"
#include "online_client_support.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

// Works the online screens as a player would: a press and a release at a control's centre go
// through the tree's input, and the labels and buttons are read back. The matchmaking fixture sets
// the screen over a fake HTTP backend whose scripted answers feed the queue, and a scripted game
// server joins in once a match is found. The overlay fixture builds on the client fixture and
// follows the network service and its ReconnectionManager. In both, the child factories are
// installed before the service is created, and the service is in the tree before the screen. The
// factories are static and are cleared after use.
TEST(MatchmakingRanks, RatingBoundsGiveTheirNames) {
    struct Case {
        int elo;
        const char* rank;
    };
    // 2800 and 2799 lie on the two sides of one bound: a rating equal to the bound already has the
    // higher name.
    for (Case c : {Case{2800, "Morrovan Prime"}, Case{2799, "Morrovan"}, Case{1000, "Veteran"},
                   Case{800, "Kestravin"}, Case{499, "Recruit"}})
        EXPECT_EQ(MatchmakingUI::get_rank_name(c.elo), c.rank) << c.elo;
}

class MatchmakingScreenTest : public ::testing::Test, public test::BackendFixture {
  protected:
    void SetUp() override {
        // The size is set before the screen is built, since tap aims at the positions that the
        // layout gives the controls.
        Viewport::main().set_size(1280, 720);
        // Must come before the service is created. Without its matchmaking child the service
        // answers a search with "Matchmaking not available".
        ClientNetworkManager::install_children();
        network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->USE_PRODUCTION_SERVER = false;
        // With an empty token the screen refuses to search and sends nothing, so every test here
        // needs one.
        network->set_api_auth_token("tok");
        // Empty nodes stand under the real scene paths, so a change of scene can be checked by its
        // path without building a battle or a menu.
        SceneRegistry::register_scene("scenes/battle_scene",
                                      [] { return std::make_unique<Node>("BattleStub"); });
        SceneRegistry::register_scene("scenes/main_menu", [] { return std::make_unique<Node>("MenuStub"); });
        h.tree->change_scene_to_node(std::make_unique<MatchmakingUI>());
        h.advance(1.0 / 60.0);
        screen = dynamic_cast<MatchmakingUI*>(h.tree->current_scene());
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // screen without checking it.
        ASSERT_NE(screen, nullptr);
    }
    // The factories outlive this fixture; left in place, they would give children to a
    // NetworkManager that a later test expects to have none.
    void TearDown() override { NetworkManager::set_child_factories({}); }
    void tap(Control* control) {
        // A frame runs first so that the layout is up to date. A control that has just been shown
        // or changed its text could otherwise give an old rectangle, and the tap would miss it.
        h.advance(1.0 / 60.0);
        const Vector2 at = control->get_global_rect().center();
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
        h.advance(1.0 / 60.0);
    }
    // The scripted server has no thread of its own and makes progress only when polled, so the
    // condition does it on each look. Before a test has created the server there is nothing to
    // poll.
    bool pump_with_server(const std::function<bool()>& done) {
        return pump_until([&] {
            if (server) server->api.poll();
            return done();
        });
    }

    ClientNetworkManager* network = nullptr;
    MatchmakingUI* screen = nullptr;
    std::unique_ptr<test::ScriptedServer> server;
};

TEST_F(MatchmakingScreenTest, FindAcceptAndTheServersMatchOpenTheBattle) {
    EXPECT_EQ(screen->status_label->get_text(), "Ready to play");
    EXPECT_TRUE(screen->leave_button->is_disabled());
    EXPECT_FALSE(screen->match_found_panel->is_visible());
    backend.script("POST", "/api/v1/matchmaking/queue/join", 200, R"({"position": 2, "estimated_wait": 15})");
    // The search goes on asking for a match, so this answer keeps the screen queued until the test
    // scripts another one.
    backend.script("GET", "/api/v1/matchmaking/queue/check-match", 200, R"({"match_found": false})");
    tap(screen->find_match_button);
    ASSERT_TRUE(pump_until([&] { return screen->in_queue(); }));
    EXPECT_EQ(screen->status_label->get_text(), "Searching... (est. 15s)");
    EXPECT_EQ(screen->position_label->get_text(), "Position: #2");
    EXPECT_EQ(screen->find_match_button->get_text(), "Searching...");
    EXPECT_TRUE(screen->find_match_button->is_disabled());
    // The backend finds an opponent on a game server of ours.
    server = std::make_unique<test::ScriptedServer>();
    // The server is created first because its port, chosen by the system, has to be written into
    // this answer. From now on the next query for a match finds Bea.
    backend.script(
        "GET", "/api/v1/matchmaking/queue/check-match", 200,
        R"({"match_found": true, "match_id": "m1", "opponent_username": "Bea", "opponent_elo": 1450,
                       "server_ip": "127.0.0.1", "server_port": )" +
            std::to_string(server->port) + "}");
    ASSERT_TRUE(pump_until([&] { return screen->match_found_panel->is_visible(); }));
    EXPECT_EQ(screen->opponent_name_label->get_text(), "Opponent: Bea");
    // The rank comes from the same table as above: 1450 falls under "Star Captain".
    EXPECT_EQ(screen->opponent_elo_label->get_text(), "ELO: 1450 (Star Captain)");
    tap(screen->accept_button);
    EXPECT_FALSE(screen->match_found_panel->is_visible());
    // Waiting for the registration also makes sure that the server knows the peer, so that
    // peers.front() below exists.
    ASSERT_TRUE(pump_with_server([&] { return !server->named(rpc::SERVER_REGISTER_PLAYER).empty(); }));
    // The backend's match only leads to the game server. It is this announcement that puts the
    // client in a match and opens the battle scene.
    server->send(server->peers.front(), rpc::CLIENT_MATCH_FOUND, {1, "player", "Bea", 5});
    ASSERT_TRUE(pump_with_server([&] { return h.tree->current_scene_path() == "scenes/battle_scene"; }));
    EXPECT_TRUE(network->is_in_match());
}

TEST_F(MatchmakingScreenTest, ErrorsShowInRedAndBackLeavesTheQueueFirst) {
    backend.script("POST", "/api/v1/matchmaking/queue/join", 500, R"({"detail": "Queue closed"})");
    tap(screen->find_match_button);
    ASSERT_TRUE(pump_until([&] { return screen->status_label->get_text() == "Error: Queue closed"; }));
    // The button must be usable again after an error, since the same test goes on to search a
    // second time with it.
    EXPECT_FALSE(screen->find_match_button->is_disabled());
    backend.script("POST", "/api/v1/matchmaking/queue/join", 200, R"({"position": 1})");
    backend.script("DELETE", "/api/v1/matchmaking/queue/leave", 200, "{}");
    tap(screen->find_match_button);
    ASSERT_TRUE(pump_until([&] { return screen->in_queue(); }));
    tap(screen->back_button);
    // Checked before the request to leave is known to have arrived: the service counts as out of
    // the queue at once and does not wait for the backend's answer.
    EXPECT_FALSE(network->is_in_matchmaking_queue());
    // The request must still go out although the tap has already taken the player away from this
    // screen.
    ASSERT_TRUE(pump_until([&] { return backend.count("DELETE", "/api/v1/matchmaking/queue/leave") == 1; }));
    EXPECT_EQ(h.tree->current_scene_path(), "scenes/main_menu");
}

// Without a backend or a signed-in account a search cannot succeed: the screen says so in the game's
// words and sends nothing.
TEST(MatchmakingScreenWithoutAnAccount, FindMatchSaysWhatOnlinePlayNeeds) {
    // backend tells whether the fixture has a backend at all, and an empty token stands for nobody
    // signed in.
    struct Case {
        const char* what;
        bool backend;
        const char* token;
    };
    for (const Case& c :
         {Case{"nobody signed in", true, ""}, Case{"no backend", false, "tok"}, Case{"neither", false, ""}}) {
        SCOPED_TRACE(c.what);
        Viewport::main().set_size(1280, 720);
        // The set-up is done by hand for each case, because the matchmaking fixture above always
        // has a backend and a token.
        ClientNetworkManager::install_children();
        test::BackendFixture f(c.backend);
        auto* network = static_cast<ClientNetworkManager*>(
            f.h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->set_api_auth_token(c.token);
        // The join would succeed if it were sent, so a request that slips through puts the screen
        // in the queue and fails the checks below, not just the one on the requests.
        f.backend.script("POST", "/api/v1/matchmaking/queue/join", 200, R"({"position": 1})");
        f.h.tree->change_scene_to_node(std::make_unique<MatchmakingUI>());
        f.h.advance(1.0 / 60.0);
        auto* screen = dynamic_cast<MatchmakingUI*>(f.h.tree->current_scene());
        ASSERT_NE(screen, nullptr);
        f.h.advance(1.0 / 60.0);
        const Vector2 at = screen->find_match_button->get_global_rect().center();
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        f.h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        f.h.tree->push_input(up);
        // Long enough for any request to have been answered or to have failed.
        f.pump_until([] { return false; }, 0.5);
        EXPECT_EQ(screen->status_label->get_text(), MatchmakingUI::ONLINE_PLAY_NEEDS_TEXT);
        EXPECT_FALSE(network->is_in_matchmaking_queue());
        EXPECT_FALSE(screen->find_match_button->is_disabled());
        EXPECT_TRUE(screen->leave_button->is_disabled());
        EXPECT_TRUE(f.backend.requests().empty());
        NetworkManager::set_child_factories({});
    }
}

class ReconnectionOverlayTest : public test::ClientFixture {
  protected:
    void SetUp() override {
        Viewport::main().set_size(1280, 720);
        // The base set-up comes first: it creates the service that the overlay follows and that
        // owns the manager fetched below.
        ClientFixture::SetUp();
        overlay = harness.tree->root()->add_child_as(std::make_unique<ReconnectionUI>());
        manager = dynamic_cast<ReconnectionManager*>(network->reconnection_manager());
    }
    ReconnectionUI* overlay = nullptr;
    ReconnectionManager* manager = nullptr;
};

TEST_F(ReconnectionOverlayTest, FollowsAttemptsCountsDownAndFails) {
    EXPECT_FALSE(overlay->is_visible());
    // Nothing serves this port, so no attempt can succeed and each one runs until it is given up.
    // The address is saved by hand because no connection was ever made in this test.
    manager->save_connection_data("127.0.0.1", test::FakeServerPort::unused(), "Ana");
    manager->configure(3, 1.0, 30.0, 2.0);
    // The signal stands in for a real drop, and the overlay must be visible before any frame has
    // run.
    network->server_disconnected.emit();
    EXPECT_TRUE(overlay->is_visible());
    EXPECT_EQ(overlay->title_label->get_text(), "CONEXIÓN PERDIDA");
    EXPECT_EQ(overlay->attempt_label->get_text(), "Intento 1 de 3");
    // The advances add up on the manual clock. At 10.2 s the first attempt is over and the
    // countdown runs, at 11.2 s the next attempt is under way, at 23.2 s the third and last, and
    // at 39.2 s that one has failed too.
    harness.advance(10.2, 0.1);
    // rfind from position 0 tests only the beginning of the text, so the seconds left, which
    // change with each frame, are not compared.
    EXPECT_EQ(overlay->timer_label->get_text().rfind("Próximo intento en: ", 0), 0u);
    harness.advance(1.0, 0.1);
    EXPECT_EQ(overlay->timer_label->get_text(), "Conectando...");
    harness.advance(12.0, 0.1);
    EXPECT_EQ(overlay->attempt_label->get_text(), "Intento 3 de 3");
    // The bar counts attempts, not time: three of three.
    EXPECT_DOUBLE_EQ(overlay->progress_bar->get_value(), 3.0);
    EXPECT_DOUBLE_EQ(overlay->progress_bar->get_max(), 3.0);
    harness.advance(16.0, 0.1);
    EXPECT_EQ(overlay->title_label->get_text(), "RECONEXIÓN FALLIDA");
    EXPECT_EQ(overlay->cancel_button->get_text(), "Aceptar");
    EXPECT_FALSE(overlay->timer_label->is_visible());
    // "Aceptar" hides the overlay itself.
    harness.advance(1.0 / 60.0);
    const Vector2 at = overlay->cancel_button->get_global_rect().center();
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
    harness.tree->push_input(down);
    InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
    harness.tree->push_input(up);
    EXPECT_FALSE(overlay->is_visible());
}

TEST_F(ReconnectionOverlayTest, CancelDuringAnAttemptClosesItAndNeverJoinsTheLobby) {
    connect_to_scripted_server();
    // The first lobby join is awaited so that the counts at the end have a known start of one
    // each.
    ASSERT_TRUE(pump([&] { return !server->named(rpc::SERVER_JOIN_LOBBY).empty(); }));
    // The server drops the client while it goes on listening at the same port, so an attempt that
    // was not cancelled could succeed.
    server->api.get_peer().disconnect_peer(client_peer(), true);
    ASSERT_TRUE(pump([&] { return overlay->is_visible(); }));
    // The frame after the drop opens the attempt; the server is not polled, so it cannot answer yet.
    harness.advance(1.0 / 60.0);
    ASSERT_EQ(network->connection_state, ConnectionState::CONNECTING);
    ASSERT_EQ(overlay->cancel_button->get_text(), "Cancelar");
    // advance is used here and not pump, because pump would poll the server and let the attempt go
    // on before the tap.
    harness.advance(1.0 / 60.0);
    const Vector2 at = overlay->cancel_button->get_global_rect().center();
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
    harness.tree->push_input(down);
    InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
    harness.tree->push_input(up);
    EXPECT_FALSE(overlay->is_visible());
    EXPECT_EQ(manager->state, ReconnectionManager::ReconnectionState::CANCELLED);
    // Well past the time a connection, its registration and the lobby join would take.
    pump([] { return false; }, 1.5);
    // pump polls the server again, so an attempt still alive would now come through and register a
    // second time. One registration and one join show that the cancel closed it.
    EXPECT_EQ(server->named(rpc::SERVER_REGISTER_PLAYER).size(), 1u);
    EXPECT_EQ(server->named(rpc::SERVER_JOIN_LOBBY).size(), 1u);
    EXPECT_EQ(network->connection_state, ConnectionState::DISCONNECTED);
}

TEST_F(ReconnectionOverlayTest, SuccessViewHidesAfterTwoSeconds) {
    connect_to_scripted_server();
    server->api.get_peer().disconnect_peer(client_peer(), true);
    // A longer deadline than the usual 5 s, because a whole attempt over the real connection has
    // to succeed within it.
    ASSERT_TRUE(pump([&] { return overlay->title_label->get_text() == "¡RECONECTADO!"; }, 10.0));
    EXPECT_TRUE(overlay->is_visible());
    EXPECT_FALSE(overlay->timer_label->is_visible());
    // The connection is back, so there is nothing left to cancel while the message shows.
    EXPECT_TRUE(overlay->cancel_button->is_disabled());
    // Just over the two seconds, on the manual clock, so the test does not really wait.
    harness.advance(2.1);
    EXPECT_FALSE(overlay->is_visible());
}

} // namespace
} // namespace vordane
