// The order dialogs, driven by taps on their buttons: the movement-type texts and enabled states (with
// and without the tutorial), the physical-attack verdicts and damage, the confirmation's callables and
// click cool-downs, the facing choice's delayed hand-over and the weapon selection handed to the scene.
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/facing_selector.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_test_support.hpp"

using namespace vordane;
using namespace vordane::test;

// Drives the HUD's order dialogs as a player would and checks both what they show and what they
// pass on. Each test calls build() to set up the HUD with one player unit and one enemy, opens a
// dialog through ui, taps its widgets, and then reads the scene's record of calls, the message log
// or the dialog's own state. Unit fields are changed before a dialog is shown, so its texts can
// reflect them. Hand-overs that are delayed need wait() before they can be checked.
struct Dialogs : HudFixture {
    Mech* unit = nullptr;
    Mech* enemy = nullptr;
    // unit and enemy are null until this has run, so each test calls it before using them. Tests
    // that need the tutorial add that service first, so it is already in the tree when the HUD is
    // built.
    void build(Vector2 size = {1280, 720}) {
        HudFixture::build(size);
        // 4, 6 and 0 are the walk, run and jump points that the movement dialog's texts show
        // below.
        unit = scene->add_child_as(make_unit("Centurion", 4, 6, 0));
        enemy = scene->add_child_as(make_unit("Hunchback"));
        scene->player_mechs.push_back(unit);
        scene->enemy_mechs.push_back(enemy);
    }
};

TEST_F(Dialogs, MovementDialogTextsAndStatesWithAndWithoutJumpJets) {
    build();
    MovementTypeDialog* d = ui->movement_selector_panel;
    // Before a unit is given, the dialog has general texts; showing it for a unit adds the name
    // and the movement points.
    EXPECT_EQ(d->title->get_text(), "SELECT MOVEMENT TYPE");
    EXPECT_EQ(d->walk_button->get_text(), "WALK");
    ui->show_movement_type_selector(unit);
    ASSERT_TRUE(d->is_visible());
    EXPECT_EQ(d->title->get_text(), "★ SELECT MOVEMENT TYPE - CENTURION ★");
    EXPECT_EQ(d->walk_button->get_text(), "WALK (4 MP)\nNo penalty");
    EXPECT_EQ(d->run_button->get_text(), "RUN (6 MP)\n+1 defense, +2 to fire");
    EXPECT_EQ(d->jump_button->get_text(), "JUMP (No Jets)");
    EXPECT_TRUE(d->jump_button->is_disabled());
    EXPECT_EQ(d->turn_button->get_text(), "TURN IN PLACE\nChange facing only");
    EXPECT_FALSE(d->turn_button->is_disabled());

    // Showing the dialog again must replace the text and enable the button, so nothing sticks from
    // the earlier showing without jets.
    unit->jump_mp = 3;
    ui->show_movement_type_selector(unit);
    EXPECT_EQ(d->jump_button->get_text(), "JUMP (3 MP)\n+2 defense, +3 to fire");
    EXPECT_FALSE(d->jump_button->is_disabled());

    // The gap between the buttons is 5 plain pixels at every scale.
    frame();
    // Measured from the bottom edge of WALK to the top edge of RUN, after a frame has passed.
    EXPECT_NEAR(d->run_button->get_position().y - d->walk_button->get_rect().end().y, 5.0f, 0.01f);
    // Each text fits its button.
    for (Button* b : {d->walk_button, d->run_button, d->jump_button, d->turn_button}) {
        EXPECT_GE(b->get_size().y, b->get_combined_minimum_size().y);
        // The drawn font may be smaller than the theme's size, so a long text can shrink to fit,
        // but it may not be larger.
        EXPECT_LE(b->get_draw_font_size(), b->get_theme_font_size("font_size"));
    }
}

TEST_F(Dialogs, MovementButtonsCallTheSceneFirstThenHideTheDialog) {
    build();
    // A pointer to member names the button, so one loop can run the same checks on all four.
    struct Case {
        Button* MovementTypeDialog::*button;
        const char* call;
    };
    const Case cases[] = {{&MovementTypeDialog::walk_button, "select_movement_type 1"},
                          {&MovementTypeDialog::run_button, "select_movement_type 2"},
                          {&MovementTypeDialog::jump_button, "select_movement_type 3"},
                          {&MovementTypeDialog::turn_button, "select_turn_only"}};
    // With 0 jump points the jump button would be disabled and its tap would reach nothing.
    unit->jump_mp = 2;
    for (const Case& c : cases) {
        // Cleared in each round, so the count of two below covers this button's calls alone.
        scene->calls.clear();
        ui->show_movement_type_selector(unit);
        EXPECT_TRUE(tap(ui->movement_selector_panel->*c.button));
        EXPECT_FALSE(ui->movement_selector_panel->is_visible());
        // This has to be an ASSERT: the next lines index the list and would read past its end if a
        // call were missing.
        ASSERT_EQ(scene->calls.size(), 2u) << c.call;
        EXPECT_EQ(scene->calls[0], c.call);
        EXPECT_EQ(scene->calls[1], "notify_ui_interaction");
    }
}

TEST_F(Dialogs, TheTutorialAllowsOnlyWalkingAndCanKeepTheDialogClosed) {
    auto* tutorial = dynamic_cast<FakeHudTutorial*>(h.tree->add_service(std::make_unique<FakeHudTutorial>()));
    build({720, 1280});
    // The unit has jump points, so the disabled jump button must come from the tutorial and not
    // from missing jets.
    unit->jump_mp = 4;
    ui->show_movement_type_selector(unit);
    MovementTypeDialog* d = ui->movement_selector_panel;
    EXPECT_FALSE(d->walk_button->is_disabled());
    EXPECT_EQ(d->run_button->get_text(), "RUN (6 MP)\n🔒 Not in tutorial");
    EXPECT_EQ(d->jump_button->get_text(), "JUMP\n🔒 Not in tutorial");
    EXPECT_EQ(d->turn_button->get_text(), "TURN IN PLACE\n🔒 Not in tutorial");
    for (Button* b : {d->run_button, d->jump_button, d->turn_button})
        EXPECT_TRUE(b->is_disabled());
    // The tap's result is ignored on purpose; what counts is that no movement choice reaches the
    // scene.
    tap(d->run_button);
    EXPECT_EQ(scene->count("select_movement_type"), 0) << "a disabled button does nothing";

    // Hidden first, so that a visible dialog at the end could come only from the blocked request.
    ui->hide_movement_type_selector();
    tutorial->movement_blocked = true;
    ui->show_movement_type_selector(unit);
    EXPECT_FALSE(d->is_visible());
}

TEST_F(Dialogs, PhysicalAttackButtonsShowTheRulesVerdictOrTheDamage) {
    build();
    // The expected damage fits 55 tons and 2 hexes: 55 / 10 rounded up is 6 for a punch, 55 / 5 is
    // 11 for the kick, and 6 for each of 2 hexes is 12 for the charge.
    unit->tonnage = 55;
    unit->movement_type_used = Mech::RUN;
    unit->hexes_moved_this_turn = 2;
    ui->show_physical_attack_options(unit, enemy);
    PhysicalAttackDialog* d = ui->physical_attack_panel;
    EXPECT_EQ(d->punch_left_button->get_text(), "PUNCH (Left Arm) - Dmg: 6");
    EXPECT_EQ(d->punch_right_button->get_text(), "PUNCH (Right Arm) - Dmg: 6");
    EXPECT_EQ(d->kick_button->get_text(), "KICK - Dmg: 11 (Risk: Fall)");
    EXPECT_EQ(d->charge_button->get_text(), "CHARGE - Dmg: 12 (Self: 2)");
    EXPECT_FALSE(d->charge_button->is_disabled());
    EXPECT_EQ(d->cancel_button->get_text(), "CANCEL");

    // Three refusals are set up at once: walking rules out the charge, lying prone the kick, and a
    // left arm with no structure left the left punch. The right punch stays enabled, which shows
    // that each button gets its own verdict.
    unit->movement_type_used = Mech::WALK;
    unit->is_prone = true;
    unit->structure["left_arm"] = Dict{{"current", 0}, {"max", 8}};
    ui->show_physical_attack_options(unit, enemy);
    EXPECT_EQ(d->charge_button->get_text(), "CHARGE - Must run to charge");
    EXPECT_TRUE(d->charge_button->is_disabled());
    EXPECT_EQ(d->punch_left_button->get_text(), "PUNCH (Left) - Arm destroyed");
    EXPECT_TRUE(d->punch_left_button->is_disabled());
    EXPECT_EQ(d->kick_button->get_text(), "KICK - Cannot kick while prone");
    EXPECT_TRUE(d->kick_button->is_disabled());
    EXPECT_FALSE(d->punch_right_button->is_disabled());
    EXPECT_FALSE(d->cancel_button->is_disabled());
}

TEST_F(Dialogs, PhysicalAttackPressHandsTheStoredUnitsToTheSceneAndCancelLogsIt) {
    build({720, 1280});
    ui->show_physical_attack_options(unit, enemy);
    EXPECT_TRUE(tap(ui->physical_attack_panel->punch_right_button));
    EXPECT_FALSE(ui->physical_attack_panel->is_visible());
    // The tap itself names no units, so the two in this call must be those given when the dialog
    // was shown.
    EXPECT_TRUE(scene->called("execute_physical_attack punch_right Centurion Hunchback"));
    EXPECT_TRUE(scene->called("notify_ui_interaction"));

    ui->show_physical_attack_options(unit, enemy);
    tap(ui->physical_attack_panel->cancel_button);
    EXPECT_FALSE(ui->physical_attack_panel->is_visible());
    // Still 1, from the punch above: cancelling adds no second attack.
    EXPECT_EQ(scene->count("execute_physical_attack"), 1);
    const auto& log = ui->log_panel->get_message_history();
    // The lines below call back(), which is undefined on an empty list, so the test must stop here
    // if nothing was logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "Physical attack cancelled");
    EXPECT_EQ(log.back().color, BattleUI::CANCELLED_LINE);
}

TEST_F(Dialogs, ConfirmationRunsTheCallableOfTheButtonAfterSettingTheClickCooldowns) {
    build();
    int confirmed = 0, cancelled = 0, replaced = 0;
    // This first request is never answered. Both of its callables raise the same counter, so a
    // call to either would be noticed.
    ui->show_confirmation_dialog(
        "First", "old question", [&] { ++replaced; }, [&] { ++replaced; });
    ui->show_confirmation_dialog(
        "Confirm Movement", "Atlas: Walk to destination (Cost: 3 MP)",
        [&] {
            // The checks inside the callable run at the moment of the press, so they prove the
            // order: the dialog is hidden and the cool-downs are set before the callable starts.
            // The count of 1 checked later proves that they ran.
            ++confirmed;
            EXPECT_FALSE(ui->confirmation_panel->is_visible()) << "hidden before the callable runs";
            EXPECT_EQ(scene->cooldown, 0.3);
            EXPECT_EQ(scene->ignore_click_ms, 300);
        },
        [&] { ++cancelled; });
    ConfirmationDialog* d = ui->confirmation_panel;
    EXPECT_TRUE(d->confirmation_visible);
    EXPECT_EQ(d->message_label->get_text(), "Atlas: Walk to destination (Cost: 3 MP)");
    EXPECT_FALSE(d->title_label->is_visible()) << "the title is kept, not shown";
    EXPECT_EQ(d->title_label->get_text(), "Confirm Movement");
    EXPECT_TRUE(tap(d->confirm_button)) << "the tap does not reach the map";
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(replaced, 0) << "a replaced pair is never called";
    EXPECT_FALSE(d->confirmation_visible);

    // Without a cancel callable, ✗ only hides the dialog.
    ui->show_confirmation_dialog("Quit Game", "Are you sure you want to quit?", [&] { ++confirmed; });
    // confirmed must stay at 1 here, so a missing cancel callable doesn't fall back to the confirm
    // one.
    tap(d->cancel_button);
    EXPECT_FALSE(d->is_visible());
    EXPECT_EQ(confirmed, 1);
    // The confirmation lies above the other HUD widgets.
    EXPECT_GT(d->get_effective_z_index(), ui->movement_selector_panel->get_effective_z_index());
}

TEST_F(Dialogs, FacingChoiceReachesTheSceneATenthOfASecondAfterTheSelectorHides) {
    build();
    // The unit faces 0 and has 2 points. Cost is the shorter way round the six facings: 3 is three
    // steps away and too dear, while 5 is one step back, so it costs 1 and not 5.
    ui->show_facing_selector_with_current({300, 300}, 0, 2, HexCoord{3, 4});
    auto* selector = dynamic_cast<FacingSelector*>(ui->facing_selector);
    ASSERT_TRUE(selector);
    EXPECT_TRUE(ui->is_facing_selector_visible());
    // Anchored to the hex: the position comes from the scene.
    frame();
    EXPECT_NEAR(selector->get_global_rect().center().x, scene->hex_screen_position.x, 0.5f);
    // Reads the label afresh on each call, so it also serves after the selector is shown again for
    // deployment.
    auto cost = [&](int i) { return selector->get_arrow(i).cost_label->get_text(); };
    EXPECT_EQ(cost(0), "CURRENT");
    EXPECT_EQ(cost(3), "✗ 3 MP");
    EXPECT_TRUE(selector->get_arrow(3).button->is_disabled());
    EXPECT_EQ(cost(5), "1 MP");
    EXPECT_EQ(selector->get_info_text(), "Available MPs: 2");
    tap(selector->get_arrow(1).button);
    EXPECT_FALSE(ui->is_facing_selector_visible());
    // Clicks are ignored for 200 ms, which is longer than the tenth of a second before the facing
    // is handed over.
    EXPECT_TRUE(scene->called("start_ignore_click_timer 200"));
    EXPECT_EQ(scene->count("on_facing_selected"), 0);
    // Two waits straddle the delay: after 0.05 s nothing has arrived, and after 0.05 + 0.06 = 0.11
    // s the choice has.
    wait(0.05);
    EXPECT_EQ(scene->count("on_facing_selected"), 0);
    wait(0.06);
    EXPECT_TRUE(scene->called("on_facing_selected 1"));

    // Deployment: every facing free; a cancel is passed on like a choice.
    ui->show_facing_selector({200, 200});
    EXPECT_EQ(selector->get_info_text(), "Deployment - No MP cost");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cost(i), "FREE");
    tap(selector->get_cancel_button());
    wait(0.11);
    // A cancel travels the same delayed path as a choice, with -1 in place of a facing from 0 to
    // 5.
    EXPECT_TRUE(scene->called("on_facing_selected -1"));

    // The tutorial allows one facing.
    ui->show_facing_selector_tutorial({200, 200}, 0, HexCoord{1, 1});
    // Facing 0, the one passed in, stays open and the other five are locked.
    EXPECT_FALSE(selector->get_arrow(0).button->is_disabled());
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(selector->get_arrow(i).button->is_disabled());
}

TEST_F(Dialogs, FireHandsTheSceneEveryChosenWeaponInSwitchOnOrder) {
    build();
    unit->weapons =
        Array{Dict{{"name", "Medium Laser"}, {"damage", 5}, {"heat", 3}, {"long_range", 9}},
              Dict{{"name", "AC/10"}, {"damage", 10}, {"heat", 3}, {"long_range", 15}},
              Dict{{"name", "LRM 10"}, {"damage", 6}, {"heat", 4}, {"min_range", 6}, {"long_range", 21}},
              Dict{{"name", "SRM 4"}, {"damage", 8}, {"heat", 3}, {"long_range", 9}}};
    // At range 6 all four weapons can be chosen, including the LRM 10 exactly at its minimum of 6.
    ui->show_weapon_selector(unit, enemy, 6);
    auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
    ASSERT_TRUE(selector);
    const auto& rows = selector->get_rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(selector->get_fire_button()->is_disabled());
    // The list keeps the order of switching on, not the row order: 2, 0, 3 gives {2, 0, 3},
    // tapping 3 again leaves {2, 0}, and tapping 1 appends it for {2, 0, 1}.
    for (int i : {2, 0, 3})
        tap(rows[static_cast<size_t>(i)].weapon_switch);
    tap(rows[3].weapon_switch);
    tap(rows[1].weapon_switch);
    EXPECT_EQ(selector->get_selected_weapons(), (std::vector<int>{2, 0, 1}));
    tap(selector->get_fire_button());
    // The scene must still hold the indices after the selector has emptied its own list, which is
    // checked two lines further down.
    EXPECT_EQ(scene->last_weapon_indices, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(scene->called("execute_weapon_attack 6"));
    EXPECT_TRUE(selector->get_selected_weapons().empty()) << "the selector empties its own list";
    EXPECT_FALSE(ui->is_weapon_selector_visible());

    // Out of range (one below the minimum, beyond the long range): shown, not selectable.
    ui->show_weapon_selector(unit, enemy, 10);
    // At range 10 the Medium Laser, with a long range of 9, is out of reach, while the LRM 10 in
    // row 2 covers 6 to 21 and stays selectable.
    EXPECT_FALSE(selector->get_rows()[0].weapon_switch->is_enabled());
    EXPECT_NE(selector->get_rows()[0].label->get_text().find("  [OUT OF RANGE]"), std::string::npos);
    EXPECT_TRUE(selector->get_rows()[2].weapon_switch->is_enabled());
    tap(selector->get_cancel_button());
    EXPECT_EQ(ui->log_panel->get_message_history().back().text, "Weapon attack cancelled");
}

TEST_F(Dialogs, TutorialHearsOfTheChosenWeapons) {
    auto* tutorial = dynamic_cast<FakeHudTutorial*>(h.tree->add_service(std::make_unique<FakeHudTutorial>()));
    build();
    // This weapon has no long_range entry, yet its switch must still work at range 3.
    unit->weapons = Array{Dict{{"name", "Medium Laser"}, {"damage", 5}, {"heat", 3}}};
    ui->show_weapon_selector(unit, enemy, 3);
    auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
    ASSERT_TRUE(selector);
    tap(selector->get_rows()[0].weapon_switch);
    tap(selector->get_fire_button());
    EXPECT_EQ(tutorial->weapons_selected, 1);
    // The tutorial is told in addition to the scene, which still receives the weapon's index.
    EXPECT_EQ(scene->last_weapon_indices, std::vector<int>{0});
}
