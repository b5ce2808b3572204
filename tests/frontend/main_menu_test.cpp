// The main menu's start in its order (server role, stale match, sign-in overlay, data load, menu), its
// user bar, the tutorial question, logout and the options panel.
#include "account/auth_screen.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/ui/button.hpp"
#include "foundation/log.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/team_setup.hpp"
#include "frontend_flow.hpp"

#include <algorithm>

using namespace vordane;
using vordane::test::Flow;
using vordane::test::FlowOptions;

namespace {

// Gives null when there is no current scene. Fetch it again after a scene change, because the
// overlay belongs to the scene that was current at the time of the call.
AuthScreen* overlay_of(Flow& flow) {
    return flow.scene() ? AuthScreen::find_in(*flow.scene()) : nullptr;
}

} // namespace

// Either trigger is enough alone: the feature flag with a display present, or no display without
// the flag. The match is left active and audio is on, so the empty call list and silent music show
// that the server switch comes before the menu's other start steps.
TEST(MainMenuStart, AHeadlessOrDedicatedServerRunSwitchesToTheServerSceneAndNothingElse) {
    for (bool by_feature : {false, true}) {
        Flow flow(FlowOptions{.signed_in = false, .audio = true});
        flow.network->in_match = true;
        if (by_feature)
            Host::get().set_feature("dedicated_server", true);
        else
            Host::get().set_display_available(false);
        // The Flow constructor turns the display on, so the host settings above must come after it
        // and before this scene change.
        flow.h.tree->change_scene_to_file(MAIN_MENU_SCENE);
        flow.frames(1);
        // The switch waits for the end of the frame that built the menu scene.
        flow.frames(1);
        EXPECT_NE(dynamic_cast<test::StandInServer*>(flow.scene()), nullptr) << by_feature;
        EXPECT_TRUE(flow.network->calls.empty());
        EXPECT_TRUE(flow.audio->current_music().empty());
        // Flow's destructor resets the display but not this feature, which would otherwise carry
        // over into later tests.
        Host::get().set_feature("dedicated_server", false);
    }
}

TEST(MainMenuStart, AStaleMatchIsDroppedBeforeTheSignInOverlay) {
    Flow flow(FlowOptions{.signed_in = false, .audio = true});
    flow.network->in_match = true;
    flow.open(MAIN_MENU_SCENE);
    // Comparing the full list also proves that the disconnect is asked for just once.
    EXPECT_EQ(flow.network->calls, std::vector<std::string>{"disconnect_from_server"});
    auto* menu = flow.scene_as<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->overlay_shown());
    EXPECT_FALSE(menu->menu_built());
    EXPECT_TRUE(flow.audio->current_music().empty()) << "no music while the overlay waits";
}

TEST(MainMenuStart, SignInLoadsTheGuestOrTheAccountSaveThenBuildsTheMenu) {
    struct Case {
        const char* what;
        Dict user;
        std::vector<std::string> calls;
    };
    // user_id wins over id when both are present, a numeric id is turned into text, and a guest
    // loads offline data whatever its id. A user with no id loads nothing but still gets the menu.
    // The fake account keeps its own user "u-1" throughout, so "load_player_data:42" shows that
    // the id is taken from the signal's dictionary.
    for (const Case& c : std::vector<Case>{
             {"guest",
              Dict{{"username", "Guest_1"}, {"user_id", "g-9"}, {"is_guest", true}},
              {"load_offline_data"}},
             {"account by user_id",
              Dict{{"username", "Ana"}, {"user_id", "u-1"}, {"id", "other"}},
              {"load_player_data:u-1"}},
             {"account by id", Dict{{"username", "Ana"}, {"id", 42}}, {"load_player_data:42"}},
             {"no id", Dict{{"username", "Ana"}}, {}},
         }) {
        Flow flow(FlowOptions{.signed_in = false, .audio = true});
        flow.open(MAIN_MENU_SCENE);
        auto* menu = flow.scene_as<MainMenu>();
        AuthScreen* overlay = overlay_of(flow);
        ASSERT_NE(overlay, nullptr) << c.what;
        // Emitting the signal does not change the fake account, so the test signs it in first to
        // keep the service and the signal in agreement.
        flow.account->authenticated = true;
        overlay->login_successful.emit(c.user);
        flow.frames(1);
        EXPECT_EQ(flow.player->calls, c.calls) << c.what;
        EXPECT_FALSE(menu->overlay_shown()) << c.what;
        EXPECT_TRUE(menu->menu_built()) << c.what;
        EXPECT_EQ(flow.audio->current_music(), "assets/audio/music/menu_theme.mp3") << c.what;
    }
}

// The fake only records login_as_guest and neither signs in nor emits a signal, so the overlay
// must stay up: asking for a guest is not yet a sign-in.
TEST(MainMenuStart, CancellingTheSignInAsksForAGuestAndKeepsTheOverlay) {
    Flow flow(FlowOptions{.signed_in = false});
    flow.open(MAIN_MENU_SCENE);
    overlay_of(flow)->login_cancelled.emit();
    flow.frames(1);
    EXPECT_EQ(flow.account->calls, std::vector<std::string>{"login_as_guest"});
    EXPECT_TRUE(flow.scene_as<MainMenu>()->overlay_shown());
    EXPECT_FALSE(flow.scene_as<MainMenu>()->menu_built());
}

TEST(MainMenuStart, WithoutAnAccountServiceTheMenuIsBuiltAtOnceSignedOut) {
    Flow flow(FlowOptions{.account = false});
    flow.open(MAIN_MENU_SCENE);
    auto* menu = flow.scene_as<MainMenu>();
    EXPECT_TRUE(menu->menu_built());
    EXPECT_FALSE(menu->overlay_shown());
    EXPECT_EQ(menu->user_info_label()->get_text(), "Not logged in");
    // The typed find yields null for a missing node and also for one that is not a Button.
    for (const char* name : {"NewGameButton", "MechBayButton", "AdvancedLoadoutButton", "MultiplayerButton",
                             "OptionsButton", "QuitButton"})
        EXPECT_NE(flow.find<Button>(name), nullptr) << name;
}

TEST(MainMenuStart, SignedInBeforeTheMenuAskedLoadsThePlayersDataOnce) {
    Flow flow;
    flow.open(MAIN_MENU_SCENE);
    EXPECT_EQ(flow.player->calls, std::vector<std::string>{"load_player_data:u-1"});
    EXPECT_FALSE(flow.scene_as<MainMenu>()->overlay_shown());
    // Back at the menu later, with the data loaded: nothing is loaded again.
    flow.player->progress = ProgressSummary{};
    // The fake's load_player_data leaves progress empty, so it was filled by hand above to make
    // this second visit one with data present. The call count must then stay at 1.
    flow.open(MAIN_MENU_SCENE);
    EXPECT_EQ(flow.player->calls.size(), 1u);
}

TEST(MainMenuUserBar, LevelEloAndCreditsWithThousandsSeparators) {
    // The cases sit on the grouping edges: 999 gets no comma and 1000 the first one, 100000 must
    // not start with a comma, and the minus sign is not counted as a digit.
    for (auto [value, text] : std::vector<std::pair<int64_t, const char*>>{{0, "0"},
                                                                           {999, "999"},
                                                                           {1000, "1,000"},
                                                                           {1234567, "1,234,567"},
                                                                           {100000, "100,000"},
                                                                           {-1234, "-1,234"}})
        EXPECT_EQ(MainMenu::format_thousands(value), text);

    Flow flow;
    flow.open(MAIN_MENU_SCENE);
    auto* menu = flow.scene_as<MainMenu>();
    // With no progress summary the level is 1, and the rating and credits come from the account's
    // user record.
    EXPECT_EQ(menu->user_info_label()->get_text(), "Ana  |  Lv.1  |  ELO: 1200  |  CT: 2,500");
    // Once a summary exists its level, rating and credits replace the account's figures, while the
    // name still comes from the account.
    flow.player->progress = ProgressSummary{7, 1350, 1234567};
    EXPECT_EQ(menu->user_info_text(), "Ana  |  Lv.7  |  ELO: 1350  |  CT: 1,234,567");
    flow.player->progress.reset();
    flow.account->user = Dict{};
    // With neither a summary nor a user, each part has its own default: Guest, level 1, rating
    // 1000 and 0 credits.
    EXPECT_EQ(menu->user_info_text(), "Guest  |  Lv.1  |  ELO: 1000  |  CT: 0");
}

// Each answer leaves the menu, so every block starts its own Flow, which also clears last_battle.
TEST(MainMenuTutorialQuestion, StartSetsTheFlagSkipOrEscapeSkipsAndNoTutorialServiceGoesStraightOn) {
    {
        Flow flow;
        flow.open(MAIN_MENU_SCENE);
        flow.press("NewGameButton");
        AcceptDialog* question = flow.find<AcceptDialog>("TutorialDialog");
        ASSERT_TRUE(question->is_visible());
        EXPECT_EQ(question->get_text(), "This appears to be your first battle.\n\nWould you like to play the "
                                        "tutorial?\nIt will teach you "
                                        "the basics of combat.");
        EXPECT_EQ(question->get_ok_button()->get_text(), "Start Tutorial");
        flow.press(question->get_ok_button());
        flow.frames(1);
        ASSERT_TRUE(test::last_battle().has_value());
        EXPECT_EQ(test::last_battle()->path, BATTLE_SCENE);
        EXPECT_TRUE(test::last_battle()->tutorial);
        EXPECT_EQ(flow.tutorial->skips, 0);
    }
    {
        Flow flow;
        flow.open(MAIN_MENU_SCENE);
        flow.press("NewGameButton");
        flow.key(keys::ESCAPE);
        flow.frames(1);
        // Escape counts as one skip and leads on to team setup, not back to the menu.
        EXPECT_EQ(flow.tutorial->skips, 1);
        EXPECT_NE(flow.scene_as<TeamSetup>(), nullptr);
    }
    {
        Flow flow(FlowOptions{.tutorial = false});
        flow.open(MAIN_MENU_SCENE);
        flow.press("NewGameButton");
        flow.frames(1);
        EXPECT_NE(flow.scene_as<TeamSetup>(), nullptr);
    }
}

// The log says whether the progress reached the disk on the way out, never "saved" when it did not.
TEST(MainMenuLogout, TheLogSaysWhetherTheSaveWasWritten) {
    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        Flow flow;
        flow.player->loaded = true;
        flow.player->progress = ProgressSummary{};
        flow.player->logout_saves = saves;
        // Flow adds no Log service, so the test supplies one before the menu opens.
        flow.h.tree->add_service(std::make_unique<Log>());
        flow.open(MAIN_MENU_SCENE);
        // Capturing starts after the menu is open, so the checks see just what the logout writes.
        OutputCapture output;
        flow.press("LogoutButton");
        flow.frames(1);
        auto has = [](const std::vector<std::string>& lines, const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        };
        // Both lines are checked in both runs: a written save must print the first and not warn, a
        // failed one the reverse.
        EXPECT_EQ(has(output.printed, "Player data saved on logout"), saves);
        EXPECT_EQ(has(output.warnings, "Player data could not be saved on logout"), !saves);
    }
}

TEST(MainMenuLogout, SavesThenSignsOutAndReloadsToTheOverlay) {
    Flow flow;
    flow.player->loaded = true;
    flow.player->progress = ProgressSummary{};
    flow.open(MAIN_MENU_SCENE);
    flow.press("LogoutButton");
    flow.frames(1);
    // The list holds no load call because progress was already set when the menu opened.
    EXPECT_EQ(flow.player->calls, std::vector<std::string>{"on_logout"});
    EXPECT_EQ(flow.account->calls, std::vector<std::string>{"logout"});
    // Logout reloads the scene, so the menu has to be looked up after the frames have run. The
    // fake's logout cleared its authenticated flag, which brings the overlay back.
    auto* menu = flow.scene_as<MainMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->overlay_shown());
    // A new sign-in builds a fresh bar with the new player's values.
    flow.account->authenticated = true;
    flow.account->user = Dict{{"username", "Bea"}, {"elo_rating", 900}, {"c_bills", 10}, {"user_id", "u-2"}};
    overlay_of(flow)->login_successful.emit(flow.account->user);
    flow.frames(1);
    // The sign-in reuses the same menu scene, so the pointer still holds. on_logout emptied the
    // progress, so the figures come from Bea's user record.
    EXPECT_EQ(menu->user_info_label()->get_text(), "Bea  |  Lv.1  |  ELO: 900  |  CT: 10");
}

TEST(MainMenuOptions, SlidersStartAtTheVolumesAndWriteThemBack) {
    Flow flow(FlowOptions{.audio = true});
    // Set before the menu opens, so the 0.5 read from the slider below can only have come from the
    // audio manager. The other two sliders show its untouched values.
    flow.audio->set_music_volume(0.5);
    flow.open(MAIN_MENU_SCENE);
    auto* menu = flow.scene_as<MainMenu>();
    EXPECT_FALSE(menu->options_panel()->is_visible());
    flow.press("OptionsButton");
    ASSERT_TRUE(menu->options_panel()->is_visible());
    EXPECT_DOUBLE_EQ(menu->volume_slider(0)->get_value(), 1.0);
    EXPECT_DOUBLE_EQ(menu->volume_slider(1)->get_value(), 0.5);
    EXPECT_DOUBLE_EQ(menu->volume_slider(2)->get_value(), 0.8);
    // A press at the left end of the music slider mutes the music; steps are 0.05.
    HSlider* music = menu->volume_slider(1);
    Rect2 r = music->get_global_rect();
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, {r.position.x + 2, r.center().y}, true);
    flow.h.tree->push_input(down);
    InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, {r.position.x + 2, r.center().y}, false);
    flow.h.tree->push_input(up);
    // No frame runs between the press and this check, so the slider has to write the volume while
    // the event is being handled.
    EXPECT_DOUBLE_EQ(flow.audio->music_volume(), 0.0);
    // press clicks the centre of the control, which is the middle of the slider's range and so
    // moves the effects volume from 0.8 to 0.5.
    flow.press(menu->volume_slider(2));
    EXPECT_NEAR(flow.audio->sfx_volume(), 0.5, 1e-9);
    // The search starts at the options panel, so a button of the same name elsewhere in the scene
    // cannot be picked.
    flow.press(Flow::find_in(menu->options_panel(), "CloseButton"));
    EXPECT_FALSE(menu->options_panel()->is_visible());
}
