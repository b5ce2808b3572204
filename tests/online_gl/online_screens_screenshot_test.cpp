// The matchmaking screen and the reconnection overlay drawn by the real renderer under the offscreen GL
// driver at 1280 x 720 and 720 x 1280: the screen searching, the screen with a found match, the overlay
// counting down to its next attempt. Pictures go to the screenshots folder as online_<state>_<w>x<h>.png;
// each is checked for its card inside the window and its visible controls apart from each other.
#include "engine/core/engine_output.hpp"
#include "engine/core/image.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/ui/spin_box.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"
#include "online/client_network_manager.hpp"
#include "online/improved_lobby_ui.hpp"
#include "online/matchmaking_client.hpp"
#include "online/matchmaking_ui.hpp"
#include "online/multiplayer_lobby_ui.hpp"
#include "online/reconnection_manager.hpp"
#include "online/reconnection_ui.hpp"
#include "support/screenshot.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vordane {
namespace {

// Every visible label and button below `root` that is not a container.
void collect(Node* node, std::vector<Control*>& out) {
    // Only containers are descended into. A visible control that is neither a container, a label
    // nor a button is passed over together with everything below it, and so is a child that is not
    // a Control.
    for (Node* child : node->get_children()) {
        auto* c = dynamic_cast<Control*>(child);
        if (!c || !c->is_visible_in_tree()) continue;
        // The container test comes first, so a control that is both a container and a label or
        // button is searched and not listed itself. Listing it would make it overlap its own
        // contents in the pairwise check.
        if (dynamic_cast<Container*>(c))
            collect(c, out);
        else if (dynamic_cast<Label*>(c) || dynamic_cast<Button*>(c))
            out.push_back(c);
    }
}

// Fixture for tests that each build a fresh tree per window size, bring a screen into a state by
// setting fields and emitting signals by hand, and then call shoot().
class OnlineScreenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test draws without a
        // renderer. TearDown still runs.
        ASSERT_TRUE(test::shared_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        ASSERT_TRUE(test::portrait_display().has_renderer());
        // Must come before a test adds its ClientNetworkManager, because the tests cast that
        // service's children to MatchmakingClient and ReconnectionManager and stop if the cast
        // gives null.
        ClientNetworkManager::install_children();
    }
    void TearDown() override {
        // The main viewport is shared between tests and the last pass of each test leaves it at
        // 720 x 1280, so the landscape size is put back.
        Viewport::main().set_size(1280, 720);
        NetworkManager::set_child_factories({});
    }
    // Resizes, lets the layout settle, saves the picture and then checks the rectangles. The card
    // must not be null. The checks are non-fatal and follow the picture, so a bad layout still
    // leaves its PNG to look at.
    void shoot(test::TreeHarness& h, int w, int hgt, const std::string& state, Control& screen,
               Control* card) {
        // In a test's second pass the screen was built while the viewport still had the first
        // pass's 1280 x 720, so this change also makes an existing layout follow a resize.
        Viewport::main().set_size(w, hgt);
        // Two frames rather than one, since a size that depends on another control's new size can
        // arrive a frame late.
        h.advance(1.0 / 60.0);
        h.advance(1.0 / 60.0);
        const Vector2 size(static_cast<float>(w), static_cast<float>(hgt));
        test::shoot_png(*h.tree, size, test::shot_name("online", state, size));
        const Rect2 window{{0, 0}, size};
        const Rect2 card_rect = card->get_global_rect();
        EXPECT_TRUE(test::inside(window, card_rect)) << state;
        std::vector<Control*> shown;
        // The search starts at the whole screen, not at the card, so a label or button placed
        // outside the card is found too and fails the containment check below.
        collect(&screen, shown);
        for (size_t i = 0; i < shown.size(); ++i) {
            const Rect2 r = shown[i]->get_global_rect();
            EXPECT_TRUE(test::inside(card_rect, r)) << state << " " << shown[i]->get_name();
            // Starting at i + 1 compares each pair once and never a control with itself: four
            // controls give 3 + 2 + 1 = 6 comparisons.
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(r.intersects(shown[j]->get_global_rect()))
                    << state << " " << shown[i]->get_name() << " over " << shown[j]->get_name();
        }
    }
    OutputCapture output;
};

// A tree with the network service and the matchmaking screen in it. The tree takes ownership of
// both nodes, so the two raw pointers are good only as long as h lives.
struct ScreenRun {
    ScreenRun() {
        network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        // The service is already in the tree when the screen is created, and the scene pointer is
        // read only after a frame has run.
        h.tree->change_scene_to_node(std::make_unique<MatchmakingUI>());
        h.advance(1.0 / 60.0);
        screen = dynamic_cast<MatchmakingUI*>(h.tree->current_scene());
    }
    test::TreeHarness h;
    ClientNetworkManager* network = nullptr;
    MatchmakingUI* screen = nullptr;
};

TEST_F(OnlineScreenshot, MatchmakingScreenSearchingAndWithAMatch) {
    // Each size gets its own ScreenRun, so nothing from the landscape pass shows in the portrait
    // one.
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        ScreenRun run;
        auto* client = dynamic_cast<MatchmakingClient*>(run.network->matchmaking_client());
        ASSERT_NE(client, nullptr);
        // The queue as the backend's answer leaves it: 65 s in, third in line.
        client->is_in_queue = true;
        // A start before time zero gives an old search without running 65 s of frames. The fields
        // are set before the signal so that a listener reading them sees the queue as joined.
        client->queue_start_time = -65.0;
        client->queue_joined.emit(3, 40.0);
        run.h.advance(1.1, 0.1);
        shoot(run.h, w, hgt, "matchmaking_searching", *run.screen, run.screen->card());
        client->is_in_queue = false;
        // Sent to the same screen that was just searching, so the second picture also shows
        // whether the search display gives way to the match.
        client->match_found.emit(Dict{{"opponent_name", "Bea"}, {"opponent_elo", 1450}});
        shoot(run.h, w, hgt, "matchmaking_match_found", *run.screen, run.screen->card());
    }
}

TEST_F(OnlineScreenshot, MatchmakingScreenWithoutAnAccount) {
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        ScreenRun run; // no backend, nobody signed in
        run.screen->find_match_button->press();
        // Fatal, so that no picture is saved under this state's name when the screen shows some
        // other text.
        ASSERT_EQ(run.screen->status_label->get_text(), MatchmakingUI::ONLINE_PLAY_NEEDS_TEXT);
        run.h.advance(0.1, 1.0 / 60.0); // a wrapped line's height follows its width a frame later
        shoot(run.h, w, hgt, "matchmaking_needs_account", *run.screen, run.screen->card());
    }
}

TEST_F(OnlineScreenshot, ReconnectionOverlayCountingDown) {
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        test::TreeHarness h;
        auto* network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        // No frame runs between adding the overlay and the first signal, so it has to be listening
        // as soon as it is in the tree.
        auto* overlay = h.tree->root()->add_child_as(std::make_unique<ReconnectionUI>());
        auto* manager = dynamic_cast<ReconnectionManager*>(network->reconnection_manager());
        ASSERT_NE(manager, nullptr);
        network->reconnection_started.emit();
        network->reconnection_attempt.emit(3, 5);
        shoot(h, w, hgt, "reconnecting", *overlay, overlay->card());
        // The failure reaches the overlay while it still shows the attempt, so the second picture
        // covers that change as well.
        network->reconnection_failed.emit();
        shoot(h, w, hgt, "reconnection_failed", *overlay, overlay->card());
    }
}

TEST_F(OnlineScreenshot, AdvancedLobbySearchingAndACustomMatch) {
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        test::TreeHarness h;
        auto* network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->connection_state = ConnectionState::CONNECTED;
        network->local_player_name = "Ana";
        // A fixed local time keeps any clock text in the pictures the same from run to run.
        Host::get().set_local_time_override(LocalDateTime{2025, 5, 4, 18, 42, 0});
        h.tree->change_scene_to_node(std::make_unique<ImprovedLobbyUI>());
        h.advance(1.0 / 60.0);
        auto* lobby = dynamic_cast<ImprovedLobbyUI*>(h.tree->current_scene());
        ASSERT_NE(lobby, nullptr);
        // A search 83 s old, three players waiting, a few chat lines.
        auto* client = dynamic_cast<MatchmakingClient*>(network->matchmaking_client());
        client->queue_joined.emit(2, 45.0);
        // Here the age of the search comes from running the tree, 166 steps of 0.5 s, and not from
        // a start time set back.
        h.advance(83.0, 0.5);
        // Only one entry carries an elo, so the list is drawn from rows with and without it.
        network->lobby_updated.emit(Array{Dict{{"id", 2}, {"name", "Ana"}},
                                          Dict{{"id", 3}, {"name", "Bea"}, {"elo", 1320}},
                                          Dict{{"id", 4}, {"name", "Carmen_Valdés"}}});
        // The cast selects the signal as the base class NetworkManager declares it.
        static_cast<NetworkManager*>(network)->chat_message_received.emit(
            "Bea", "¿Alguien para una partida rápida?");
        static_cast<NetworkManager*>(network)->chat_message_received.emit("Carmen_Valdés", "[b]yo[/b] :)");
        shoot(h, w, hgt, "advanced_lobby_searching", *lobby, lobby->columns());
        // The search ends; the player sets up a custom match.
        client->queue_left.emit();
        lobby->mode_selector->select(ImprovedLobbyUI::CUSTOM_MATCH);
        // Emitted by hand next to select(), so the lobby's listeners run whether or not select()
        // notifies them itself.
        lobby->mode_selector->item_selected.emit(ImprovedLobbyUI::CUSTOM_MATCH);
        lobby->lance_size_spin_box->set_value(3);
        lobby->map_type_selector->select(3);
        shoot(h, w, hgt, "advanced_lobby_custom", *lobby, lobby->columns());
    }
}

TEST_F(OnlineScreenshot, DirectConnectLobbyWaiting) {
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        test::TreeHarness h;
        auto* network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        // Set before the lobby is created, so the screen opens with the player already waiting.
        // The next test makes the same change while the lobby is open.
        network->connection_state = ConnectionState::IN_LOBBY;
        h.tree->change_scene_to_node(std::make_unique<MultiplayerLobbyUI>());
        h.advance(1.0 / 60.0);
        auto* lobby = dynamic_cast<MultiplayerLobbyUI*>(h.tree->current_scene());
        ASSERT_NE(lobby, nullptr);
        lobby->player_name_input->set_text("Ana");
        lobby->server_address_input->set_text("192.168.1.20");
        network->lobby_updated.emit(
            Array{Dict{{"id", 2}, {"name", "Ana"}}, Dict{{"id", 5}, {"name", "Bea"}}});
        shoot(h, w, hgt, "direct_lobby_waiting", *lobby, lobby->card());
    }
}

// Connected, then the server's waiting list names the player: the buttons say it is waiting.
TEST_F(OnlineScreenshot, DirectConnectLobbyListed) {
    for (auto [w, hgt] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        test::TreeHarness h;
        auto* network =
            static_cast<ClientNetworkManager*>(h.tree->add_service(std::make_unique<ClientNetworkManager>()));
        network->connection_state = ConnectionState::CONNECTED;
        h.tree->change_scene_to_node(std::make_unique<MultiplayerLobbyUI>());
        h.advance(1.0 / 60.0);
        auto* lobby = dynamic_cast<MultiplayerLobbyUI*>(h.tree->current_scene());
        ASSERT_NE(lobby, nullptr);
        lobby->player_name_input->set_text("Ana");
        lobby->server_address_input->set_text("192.168.1.20");
        // Checked before the list arrives, so the opposite result below proves that the button
        // changed.
        EXPECT_FALSE(lobby->join_lobby_button->is_disabled());
        // What the service does with the server's list: the state first, then the signal.
        network->connection_state = ConnectionState::IN_LOBBY;
        network->lobby_updated.emit(
            Array{Dict{{"id", 2}, {"name", "Ana"}}, Dict{{"id", 5}, {"name", "Bea"}}});
        // No frame runs after the signal, so the buttons must already be switched by the time
        // emit() returns.
        EXPECT_TRUE(lobby->join_lobby_button->is_disabled());
        EXPECT_FALSE(lobby->leave_lobby_button->is_disabled());
        shoot(h, w, hgt, "direct_lobby_listed", *lobby, lobby->card());
    }
}

} // namespace
} // namespace vordane
