// The pause menu (it pauses a local battle; while paused only the menu and its confirmation answer),
// the game-over panel shown once per battle, the heat announcements replacing each other, the
// inspector's second call closing it, and the end-of-battle screen's values and highlights. Buttons are
// pressed by synthetic taps at their screen rectangles.
#include "engine/core/host.hpp"
#include "foundation/audio_manager.hpp"
#include "hud/battle_end_screen.hpp"
#include "hud/hud_test_support.hpp"

using namespace vordane;
using namespace vordane::test;

namespace {

// The scene a button leaves for, and whether the game was still paused when it was made.
struct SceneSpy {
    // Both lists are static, so they outlive the test that filled them and are shared by the
    // factories registered below. Entry i of one belongs to entry i of the other.
    static inline std::vector<std::string> made;
    static inline std::vector<bool> paused_when_made;
    static void install() {
        // Without the clearing, a test would still see the scenes made by the tests before it in
        // the same process, and checks such as "nothing was made yet" would fail.
        made.clear();
        paused_when_made.clear();
        for (const char* path : {MAIN_MENU_SCENE, TEAM_SETUP_SCENE})
            SceneRegistry::register_scene(path, [path] {
                // The factory runs long after the loop has ended, so it holds its own copy of the
                // path pointer.
                made.push_back(path);
                SceneTree* tree = SceneTree::current();
                // The pause state is read while the next scene is being made, because reading it
                // after the change could not tell whether the unpausing came first. No current
                // tree counts as not paused.
                paused_when_made.push_back(tree && tree->is_paused());
                return std::make_unique<Node>("Next");
            });
    }
};

// Every row of a column lies inside the panel and below the row before it.
void expect_rows_fit(const Control& panel, const Control& column) {
    Rect2 p = panel.get_global_rect();
    // Starting from the panel's top edge makes the first visible row answer for not sticking out
    // above the panel.
    float previous_bottom = p.position.y;
    for (Node* child : column.get_children()) {
        auto* row = dynamic_cast<Control*>(child);
        // A hidden row or a plain node leaves previous_bottom alone, so the next visible row is
        // measured against the last one that is really shown.
        if (!row || !row->is_visible()) continue;
        Rect2 r = row->get_global_rect();
        // Half a pixel of slack absorbs rounding in the layout: after a row ending at 100, the
        // next may start at 99.5 but not at 99.
        EXPECT_GE(r.position.y + 0.5f, previous_bottom) << row->get_name() << " overlaps the row above";
        EXPECT_LE(r.end().y, p.end().y + 0.5f) << row->get_name() << " runs out of the panel";
        EXPECT_GE(r.position.x + 0.5f, p.position.x) << row->get_name();
        EXPECT_LE(r.end().x, p.end().x + 0.5f) << row->get_name();
        previous_bottom = r.end().y;
    }
}

} // namespace

// Tests call build() themselves instead of SetUp doing it, since some must add a service to the
// tree first and others choose the window size.
struct Menus : HudFixture {
    void SetUp() override { SceneSpy::install(); }
};

TEST_F(Menus, PauseMenuPausesALocalBattleAndWhilePausedOnlyTheMenuAndItsConfirmationAnswer) {
    build();
    Mech* unit = scene->add_child_as(make_unit("Atlas"));
    scene->player_mechs.push_back(unit);
    // The movement dialog is opened before the pause so that there is a live control under the
    // menu whose silence can be checked.
    ui->show_movement_type_selector(unit);
    EXPECT_TRUE(tap(ui->pause_menu_button));
    EXPECT_TRUE(h.tree->is_paused());
    EXPECT_TRUE(ui->pause_menu_panel->is_visible());

    // END and the open movement dialog are paused with the battle: taps on them do nothing. (Where the
    // menu lies over the dialog's button, a tap there is the menu's.)
    tap(ui->end_turn_button->get_global_rect().center());
    const Vector2 walk = ui->movement_selector_panel->walk_button->get_global_rect().center();
    if (!ui->pause_menu_panel->get_global_rect().has_point(walk)) tap(walk);
    // The fake scene counts the calls it receives by name, so a zero means that the tap did not
    // get past the HUD.
    EXPECT_EQ(scene->count("end_current_activation"), 0);
    EXPECT_EQ(scene->count("select_movement_type"), 0);

    // EXIT asks first; ✗ keeps the menu open and the game paused.
    tap(ui->pause_menu_panel->exit_button);
    ASSERT_TRUE(ui->confirmation_panel->is_visible());
    EXPECT_EQ(ui->confirmation_panel->message_label->get_text(),
              "Leave battle and return to the main menu? Progress will be lost.");
    tap(ui->confirmation_panel->cancel_button);
    EXPECT_FALSE(ui->confirmation_panel->is_visible());
    EXPECT_TRUE(ui->pause_menu_panel->is_visible());
    EXPECT_TRUE(h.tree->is_paused());
    EXPECT_TRUE(SceneSpy::made.empty());

    tap(ui->pause_menu_panel->resume_button);
    EXPECT_FALSE(h.tree->is_paused());
    EXPECT_FALSE(ui->pause_menu_panel->is_visible());
    // The same button that did nothing during the pause works again here. That shows the earlier
    // zero came from the pause and not from a tap that missed.
    tap(ui->end_turn_button);
    EXPECT_EQ(scene->count("end_current_activation"), 1);
}

TEST_F(Menus, OnlineTheMenuLiesOverTheRunningMatchAndTheButtonTogglesIt) {
    build();
    // The flag is set after the HUD was built, so the menu has to look at it when it opens and not
    // remember an answer from construction.
    scene->multiplayer = true;
    tap(ui->pause_menu_button);
    EXPECT_TRUE(ui->pause_menu_panel->is_visible());
    EXPECT_FALSE(h.tree->is_paused());
    tap(ui->pause_menu_button);
    EXPECT_FALSE(ui->pause_menu_panel->is_visible());
}

TEST_F(Menus, ExitingWhilePausedUnpausesBeforeTheSceneChangesAndLeavesTheMatch) {
    auto* net = dynamic_cast<FakeHudNetwork*>(h.tree->add_service(std::make_unique<FakeHudNetwork>()));
    build();
    tap(ui->pause_menu_button);
    ASSERT_TRUE(h.tree->is_paused());
    net->in_match = true; // a menu opened offline, then the match began: leaving still disconnects
    tap(ui->pause_menu_panel->exit_button);
    tap(ui->confirmation_panel->confirm_button);
    // Comparing the whole list checks two things at once: the main menu was made, and it was made
    // exactly once. The assertion also guards the index in the next check.
    ASSERT_EQ(SceneSpy::made, std::vector<std::string>{MAIN_MENU_SCENE});
    EXPECT_FALSE(SceneSpy::paused_when_made[0]);
    EXPECT_EQ(net->disconnects, 1);
    EXPECT_EQ(scene->cooldown, 0.3);
}

TEST_F(Menus, QuitAsksAndThenEndsTheProgram) {
    build();
    // Host is one object for the whole process, so a request left by an earlier test has to be
    // dropped before the checks on it mean anything.
    Host::get().clear_quit_request();
    tap(ui->pause_menu_button);
    tap(ui->pause_menu_panel->quit_button);
    EXPECT_EQ(ui->confirmation_panel->message_label->get_text(), "Are you sure you want to quit?");
    EXPECT_FALSE(Host::get().quit_requested());
    tap(ui->confirmation_panel->confirm_button);
    EXPECT_TRUE(Host::get().quit_requested());
    // Dropped again so that the request made here does not leak into the tests that run later.
    Host::get().clear_quit_request();
}

TEST_F(Menus, VolumeSliderStartsAtTheMasterVolumeAndSetsIt) {
    auto* audio = dynamic_cast<AudioManager*>(h.tree->add_service(std::make_unique<AudioManager>()));
    // The volume is set before the HUD is built, so the slider has to pick it up from the service.
    // It is checked before the menu has even been opened.
    audio->set_master_volume(0.6);
    build({720, 1280});
    HSlider* slider = ui->pause_menu_panel->volume_slider;
    EXPECT_NEAR(slider->get_value(), 0.6, 1e-9);
    tap(ui->pause_menu_button);
    // One frame lays out the menu that was just shown; the slider's rectangle is read after that.
    frame();
    Rect2 r = slider->get_global_rect();
    // A press a quarter of the way along the grabber's run.
    float x = r.position.x + slider->get_grabber_x() * 0 + 10 + (r.size.x - 20) * 0.25f;
    // The grabber's run is taken as the slider's width less 10 px at each end. On a slider 220 px
    // wide the press lands 10 + 200 * 0.25 = 60 px from its left edge.
    tap(Vector2{x, r.center().y});
    EXPECT_NEAR(audio->master_volume(), 0.25, 0.026);
    // The tolerance above leaves room for the slider settling near the pressed spot. This one is
    // tight, because whatever value it settled on must be the one the service received.
    EXPECT_NEAR(slider->get_value(), audio->master_volume(), 1e-9);
}

TEST_F(Menus, PanelsGrowToTheirRowsSoNothingOverlapsAtEitherShape) {
    for (Vector2 size : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)));
        build(size);
        ui->open_pause_menu();
        // The game-over panel is opened while the pause menu is still up, so both can be measured
        // after a single frame.
        ui->show_game_over("Atlas", "Hunchback", "Center torso destroyed");
        frame();
        PauseMenu* menu = ui->pause_menu_panel;
        expect_rows_fit(*menu, *dynamic_cast<Control*>(menu->get_node_or_null("Column")));
        // However few rows it has, the menu takes at least half of the window's height: 360 px at
        // 1280x720 and 640 px at 720x1280.
        EXPECT_GE(menu->get_size().y, 0.5f * size.y - 0.01f);
        GameOverPanel* over = ui->game_over_panel;
        ASSERT_TRUE(over);
        expect_rows_fit(*over, *dynamic_cast<Control*>(over->get_node_or_null("Column")));
        EXPECT_LE(over->get_size().y, size.y);
        EXPECT_NEAR(over->get_global_rect().center().x, size.x / 2, 0.5f);
        // Opening the menu paused the tree, and the tree is shared by both passes of the loop.
        // Closing it keeps the second size from starting paused.
        ui->close_pause_menu();
        scene->queue_free();
        frame();
    }
}

TEST_F(Menus, GameOverIsShownOnceWithTheFirstCallsTextsAndNamesShowAsWritten) {
    build();
    ui->show_game_over("Atlas", "[color=green]Hunch[/color]", "Ammo explosion\n[b]twice[/b]");
    GameOverPanel* first = ui->game_over_panel;
    ASSERT_TRUE(first);
    ui->show_game_over("Someone", "Else", "Later check");
    // The online way of ending a battle goes through the same once-per-battle rule as
    // show_game_over, so it may not replace the texts either.
    ui->show_battle_end(false, "again");
    EXPECT_EQ(ui->game_over_panel, first);
    // The pointer check alone would miss a second panel added beside the first, so the panels
    // among the HUD's children are counted too.
    int panels = 0;
    for (Node* c : ui->get_children())
        if (dynamic_cast<GameOverPanel*>(c)) ++panels;
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(first->victor_label->get_text(), "🏆 VICTOR: ATLAS 🏆");
    // Markup in a name or the server's reason is shown literally, not obeyed.
    EXPECT_EQ(first->death_label->get_parsed_text(),
              "☠ [COLOR=GREEN]HUNCH[/COLOR] ☠\n\nAmmo explosion\n[b]twice[/b]");
    // The parsed text shows that the tags were kept as characters; the spans show that [b] had no
    // effect on the drawing either.
    for (const RichTextSpan& span : first->death_label->get_spans())
        EXPECT_FALSE(span.bold);
}

TEST_F(Menus, OnlineBattleEndNamesYouOrTheOpponent) {
    struct Case {
        bool won;
        const char* victor;
        const char* loser;
    };
    for (const Case& c :
         {Case{true, "🏆 VICTOR: YOU 🏆", "OPPONENT"}, Case{false, "🏆 VICTOR: OPPONENT 🏆", "YOU"}}) {
        // A battle shows its game-over panel once, so each case needs a freshly built scene and
        // HUD.
        build();
        ui->show_battle_end(c.won, "Opponent disconnected");
        ASSERT_TRUE(ui->game_over_panel);
        EXPECT_EQ(ui->game_over_panel->victor_label->get_text(), c.victor);
        EXPECT_NE(ui->game_over_panel->death_label->get_parsed_text().find(c.loser), std::string::npos);
        tap(ui->game_over_panel->return_button);
        // The list of made scenes grows over both cases, hence the look at its last entry and not
        // at its size.
        EXPECT_EQ(SceneSpy::made.back(), MAIN_MENU_SCENE);
        scene->queue_free();
        frame();
    }
}

TEST_F(Menus, ALaterAnnouncementReplacesTheCurrentOneAtOnceAndRunsItsOwnLength) {
    build();
    ui->show_shutdown_announcement("Atlas");
    Label* label = ui->announcement_label;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->get_name(), "DramaticAnnouncementLabel");
    EXPECT_EQ(label->get_text(), "⚡ Atlas SHUTDOWN! ⚡");
    wait(1.0);
    EXPECT_NEAR(label->get_modulate().a, 1.0f, 1e-3f);
    // The alpha changes with the fade, so it is set to 1 before the comparison and just the colour
    // is judged.
    EXPECT_EQ(label->get_modulate().with_alpha(1), (Color{1.0f, 0.3f, 0.1f, 1}));
    ui->show_mech_destroyed_announcement("Atlas");
    EXPECT_EQ(label->get_text(), "☠\uFE0F Atlas DESTROYED! ☠\uFE0F");
    EXPECT_EQ(ui->announcement_label, label) << "one shared label";
    // The shutdown would have faded out by 3.0 s; the destruction holds its own 4.0 s.
    wait(2.4);
    // By now 3.4 s have passed since the first announcement but 2.4 s since the second, so a fade
    // left running from the first would already have hidden the label.
    EXPECT_TRUE(label->is_visible());
    EXPECT_NEAR(label->get_modulate().a, 1.0f, 1e-3f);
    wait(1.4);
    EXPECT_TRUE(label->is_visible());
    // At 3.8 s of 4.0 the fade, which began at 3.5 s, is past its middle. The generous bound
    // avoids depending on its exact curve.
    EXPECT_LT(label->get_modulate().a, 0.9f) << "fading out over the last 0.5 s";
    wait(0.3);
    EXPECT_FALSE(label->is_visible());
    // Centred on the screen.
    EXPECT_NEAR(label->get_global_rect().center().x, 640, 1.0f);
}

TEST_F(Menus, AnAnnouncementTooWideForAPortraitScreenShrinksToFitIt) {
    build({720, 1280});
    ui->show_ammo_explosion_announcement("Marauder MAD-3R");
    Label* label = ui->announcement_label;
    EXPECT_LT(label->get_theme_font_size("font_size"), 48);
    // 95 percent of a 720 px window is 684 px, the widest the line may become.
    EXPECT_LE(label->get_size().x, 0.95f * 720 + 0.5f);
    // Since the label is shared, the smaller font of the long line must not stick to the next one.
    ui->show_restart_announcement("Ux");
    EXPECT_EQ(label->get_theme_font_size("font_size"), 48) << "a short line keeps the full size";
}

TEST_F(Menus, AnnouncementsWaitWhileTheGameIsPaused) {
    build();
    ui->show_restart_announcement("Atlas");
    h.tree->set_pause(true);
    wait(5.0);
    EXPECT_TRUE(ui->announcement_label->is_visible());
    h.tree->set_pause(false);
    // These 2.1 s are enough to finish the announcement, though the 5 s spent paused were not. Its
    // clock therefore stood still during the pause.
    wait(2.1);
    EXPECT_FALSE(ui->announcement_label->is_visible());
}

TEST_F(Menus, ASecondInspectionWhileTheInspectorIsOpenClosesIt) {
    build();
    Mech* a = scene->add_child_as(make_unit("Atlas"));
    Mech* b = scene->add_child_as(make_unit("Hunchback"));
    ui->show_mech_inspector(a);
    ASSERT_TRUE(ui->get_mech_inspector());
    EXPECT_TRUE(ui->get_mech_inspector()->is_inspector_visible());
    // Asking for another unit does not switch the inspector to it. The call closes the window, and
    // a further call is needed to open it for that unit.
    ui->show_mech_inspector(b);
    EXPECT_FALSE(ui->get_mech_inspector()->is_inspector_visible());
    ui->show_mech_inspector(b);
    EXPECT_TRUE(ui->get_mech_inspector()->is_inspector_visible());
}

// ---------------------------------------------------------------- end-of-battle screen

struct EndScreen : HudFixture {
    void SetUp() override { SceneSpy::install(); }
    // Puts a new screen on its own layer above the HUD fixture, fills it and returns a pointer
    // that the scene's tree owns. It works once per built battle, because the HUD hands out one
    // screen.
    BattleEndScreen* open(const Dict& stats, bool won, const std::string& winner = "PLAYER",
                          const std::string& loser = "ENEMY",
                          const std::string& reason = "All units destroyed") {
        auto* layer = scene->add_child_as(std::make_unique<CanvasLayer>("EndLayer", BattleEndScreen::LAYER));
        auto screen = ui->create_battle_end_screen();
        EXPECT_TRUE(screen);
        // The plain pointer is taken before the move, after which the local owner is empty.
        auto* raw = dynamic_cast<BattleEndScreen*>(screen.get());
        layer->add_child(std::move(screen));
        raw->setup(stats, won, winner, loser, reason);
        // The frame lays the filled screen out, so that taps find its buttons where they are
        // drawn.
        frame();
        return raw;
    }
};

TEST_F(EndScreen, AnEmptySummaryShowsZerosAndNoMvpCards) {
    build();
    BattleEndScreen* s = open(Dict{}, true);
    // The loop below indexes five rows, so a shorter list has to stop the test here.
    ASSERT_EQ(s->stat_rows.size(), 5u);
    const char* expected[] = {"0", "0", "0.0%", "0", "0"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s->stat_rows[i].player->get_text(), expected[i]) << s->stat_rows[i].name;
        EXPECT_EQ(s->stat_rows[i].enemy->get_text(), expected[i]) << s->stat_rows[i].name;
        // Zero against zero is a tie, and a tie highlights neither side.
        EXPECT_EQ(s->stat_rows[i].player->get_theme_color("font_color"), BattleEndScreen::PLAIN_VALUE);
    }
    EXPECT_EQ(s->duration_label->get_text(), "⏱\uFE0F Duration: 00:00 | Turns: 0");
    EXPECT_EQ(s->mvp_row->get_child_count(), 0);
    EXPECT_EQ(s->result_label->get_text(), "🏆 VICTORY! 🏆");
    EXPECT_EQ(s->title_label->get_text(), "⚔\uFE0F BATTLE COMPLETE ⚔\uFE0F");
}

TEST_F(EndScreen, TheBetterValueOfEachNumericRowIsHighlightedAndLessDamageTakenIsBetter) {
    build();
    BattleStatsSummary summary;
    summary.duration = "04:12";
    summary.turns = 6;
    summary.player.total_damage = 120;
    summary.enemy.total_damage = 120;
    summary.player.total_received = 40;
    summary.enemy.total_received = 95;
    summary.player.accuracy = 62.5;
    summary.enemy.accuracy = 40.0;
    summary.player.criticals = 1;
    summary.enemy.criticals = 3;
    summary.player.kills = 2;
    summary.enemy.kills = 0;
    summary.player.mvp = {"Atlas", 80};
    // The battle is passed as lost although the player leads in several rows: the highlights
    // follow the numbers, not the result.
    BattleEndScreen* s = open(summary.to_dict(), false);
    struct Row {
        const char* player_text;
        Color player_color;
        const char* enemy_text;
        Color enemy_color;
    };
    const Color plain = BattleEndScreen::PLAIN_VALUE, mine = BattleEndScreen::PLAYER_BETTER,
                theirs = BattleEndScreen::ENEMY_BETTER;
    // Equal damage stays plain, 40 taken beats 95, and 3 criticals beat 1. Accuracy stays plain
    // even at 62.5 against 40, because its percent text keeps it out of the comparison.
    const Row rows[] = {{"120", plain, "120", plain},
                        {"40", mine, "95", plain},
                        {"62.5%", plain, "40.0%", plain},
                        {"1", plain, "3", theirs},
                        {"2", mine, "0", plain}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(s->stat_rows[i].name);
        EXPECT_EQ(s->stat_rows[i].player->get_text(), rows[i].player_text);
        EXPECT_EQ(s->stat_rows[i].player->get_theme_color("font_color"), rows[i].player_color);
        EXPECT_EQ(s->stat_rows[i].enemy->get_text(), rows[i].enemy_text);
        EXPECT_EQ(s->stat_rows[i].enemy->get_theme_color("font_color"), rows[i].enemy_color);
    }
    EXPECT_EQ(s->duration_label->get_text(), "⏱\uFE0F Duration: 04:12 | Turns: 6");
    EXPECT_EQ(s->mvp_row->get_child_count(), 1) << "only the side with an MVP gets a card";
    EXPECT_EQ(s->result_label->get_text(), "💀 DEFEAT 💀");
    EXPECT_EQ(s->main_panel->get_theme_stylebox("panel")->border_color, (Color{0.8f, 0.3f, 0.3f, 1}));
}

TEST_F(EndScreen, ScaleComesFromA1920By1080DesignWithinHalfAndDouble) {
    struct Case {
        Vector2 viewport;
        float scale;
    };
    // The scale is the smaller of width/1920 and height/1080, then limited. 720x1280 gives 0.375
    // and is raised to 0.5; 7680x4320 gives 4 and is lowered to 2.
    for (const Case& c : {Case{{1280, 720}, 2.0f / 3.0f}, Case{{3840, 2160}, 2.0f}, Case{{7680, 4320}, 2.0f},
                          Case{{720, 1280}, 0.5f}, Case{{1920, 1080}, 1.0f}})
        EXPECT_NEAR(BattleEndScreen::scale_for(c.viewport), c.scale, 1e-4f) << c.viewport.x;
    build();
    BattleEndScreen* s = open(Dict{}, true);
    // At 1280x720 the scale is 2/3, so these sizes correspond to a panel of 900 by 700 in the
    // design.
    EXPECT_NEAR(s->main_panel->get_custom_minimum_size().x, 600.0f, 0.01f);
    EXPECT_NEAR(s->main_panel->get_custom_minimum_size().y, 466.67f, 0.01f);
}

TEST_F(EndScreen, NamesAndReasonAreShownAsWrittenAndOneScreenServesTheBattle) {
    build();
    BattleEndScreen* s = open(Dict{}, true, "[b]Me[/b]", "Foe", "[color=#00ff00]server text");
    EXPECT_EQ(s->result_text->get_parsed_text(), "Winner: [b]Me[/b]\nFoe - [color=#00ff00]server text");
    // The second request returns an empty pointer, so a caller has to test the result before using
    // it.
    EXPECT_FALSE(ui->create_battle_end_screen()) << "a second end check gets no second screen";
}

TEST_F(EndScreen, ButtonsLeaveForTeamSetupOrTheMainMenuAndTheScreenTakesEveryTap) {
    build();
    BattleEndScreen* s = open(Dict{}, true);
    int again = 0;
    // The handler writes to a local of this test by reference, so the signal may not fire after
    // the test has returned.
    s->play_again_pressed.connect([&] { ++again; });
    EXPECT_TRUE(tap(Vector2{20, 20})) << "the backdrop keeps the battle from the tap";
    EXPECT_EQ(scene->count("end_current_activation"), 0);
    tap(s->play_again_button);
    EXPECT_EQ(again, 1);
    ASSERT_FALSE(SceneSpy::made.empty());
    EXPECT_EQ(SceneSpy::made.back(), TEAM_SETUP_SCENE);
    // The second button is tapped through the same screen pointer, so the screen must still stand
    // after the first button has asked for a new scene.
    tap(s->main_menu_button);
    EXPECT_EQ(SceneSpy::made.back(), MAIN_MENU_SCENE);
}
