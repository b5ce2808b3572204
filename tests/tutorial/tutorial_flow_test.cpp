// Whole tutorials played through the real main menu, battle scene, HUD, hint popup and team setup with
// synthetic taps on the manual clock: from "New Game" and "Start Tutorial" to team setup, "Skip
// Tutorial", a tutorial left in the middle of a wait, two tutorials in a row, and a player who ends the
// walking step without walking.
#include "tutorial/support/tutorial_battle_fixture.hpp"

#include "engine/core/value_codec.hpp"

namespace vordane {
namespace {

using test::TutorialBattleFixture;

const std::vector<int> FULL_PATH = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 25, 26, 16, 17, 18, 19, 20, 21, 22, 23};

Dict completion_record() {
    const std::optional<std::string> bytes = UserDir::read_text(TutorialManager::COMPLETION_FILE);
    if (!bytes) return {};
    const DecodeResult decoded =
        ValueCodec::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    return decoded.ok && decoded.value.is_dict() ? decoded.value.dict() : Dict{};
}

using TutorialFlow = TutorialBattleFixture;

// The whole tutorial at each screen size: every tap it asks for can be made where the screen shows it.
struct TutorialFlowAtSize : TutorialBattleFixture, ::testing::WithParamInterface<Vector2> {
    void SetUp() override { set_up(GetParam()); }
};

TEST_P(TutorialFlowAtSize, APlayerFollowsEveryHintFromStartTutorialToTeamSetup) {
    Host::get().set_unix_time_override(1700000000);
    start_tutorial();
    EXPECT_TRUE(tutorial->is_tutorial_active());
    EXPECT_TRUE(battle()->hex_grid->hex_data.at({0, 0}).terrain == TerrainType::LIGHT_WOODS)
        << "the flat map";
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->get_name(), "TutorialHintPopup");

    press_hint_button("welcome", "LET'S BEGIN!");
    press_hint_button("deployment_explain", "DEPLOY MY MECH");
    press_hint_button("deploy_hex", "GOT IT");
    EXPECT_EQ(step(), 2) << "dismissing the deployment hint leaves its step";
    // A tap beside the highlighted hex is refused with a line in the log.
    tap_hex({5, 12});
    EXPECT_TRUE(logged("⚠\uFE0F Deploy on the highlighted hex"));
    EXPECT_FALSE(facing_selector()->is_visible_in_tree());
    tap_hex(TutorialBattleController::PLAYER_START_HEX);
    // The deployment's facing selector offers north only.
    ASSERT_TRUE(run_until([&] { return facing_selector()->is_visible_in_tree(); }));
    EXPECT_EQ(facing_selector()->get_info_text(), "Select NORTH");
    for (int f = 1; f < 6; ++f)
        EXPECT_TRUE(facing_selector()->get_arrow(f).button->is_disabled()) << f;
    choose_facing(0);
    ASSERT_TRUE(run_until([&] { return hint_on_show("enemy_deploy"); }));
    EXPECT_TRUE(h.tree->is_paused()) << "a blocking hint pauses the game";
    // The forced deployment: the Hunchback at its hex, facing south, and the Atlas placed facing north.
    ASSERT_NE(hunchback(), nullptr);
    ASSERT_NE(atlas(), nullptr);
    EXPECT_EQ(hunchback()->hex_position, TutorialBattleController::ENEMY_START_HEX);
    EXPECT_EQ(hunchback()->facing, 3);
    EXPECT_EQ(battle()->hex_grid->get_mech(TutorialBattleController::ENEMY_START_HEX), hunchback());
    EXPECT_EQ(atlas()->hex_position, TutorialBattleController::PLAYER_START_HEX);
    EXPECT_EQ(atlas()->facing, 0);
    EXPECT_TRUE(battle()->tutorial_enemy_already_deployed);
    EXPECT_FALSE(battle()->deployment_phase);
    EXPECT_TRUE(tutorial->is_initiative_blocked());
    battle()->show_initiative_screen();
    frame();
    EXPECT_EQ(battle()->get_node_or_null("InitiativeScreen"), nullptr) << "blocked until step 6";

    press_hint_button("enemy_deploy", "CONTINUE");
    press_hint_button("initiative_explain", "ROLL INITIATIVE");
    play_initiative_screen();
    // The forced dice: 6 + 6 for the Atlas (no tonnage bonus), 1 + 1 + 10 for the 50-ton Hunchback.
    EXPECT_EQ(atlas()->initiative, 12);
    EXPECT_EQ(hunchback()->initiative, 12);
    ASSERT_TRUE(run_until([&] { return hint_on_show("initiative_result"); }));
    EXPECT_EQ(popup()->title_label->get_parsed_text(), "🎲 YOU WON INITIATIVE!");
    EXPECT_NE(popup()->content_label->get_parsed_text().find("The enemy moves first this turn."),
              std::string::npos);
    press_hint_button("initiative_result", "START BATTLE");
    // As announced, the tie counts as the player's win and the enemy moves first: the scripted Hunchback
    // stands next to the Atlas's walking target before the Atlas is offered its movement.
    ASSERT_TRUE(run_until([&] { return hint_on_show("movement_types"); }));
    EXPECT_EQ(hunchback()->hex_position, TutorialBattleController::ENEMY_MOVEMENT_TARGET_HEX);

    press_hint_button("movement_types", "UNDERSTOOD");
    ASSERT_TRUE(hud()->movement_selector_panel->is_visible_in_tree()) << "step 7 opens the movement dialog";
    EXPECT_TRUE(hud()->movement_selector_panel->run_button->is_disabled()) << "only WALK in the tutorial";
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_walk"); }));
    {
        const std::vector<std::string> lines = log_lines();
        const auto enemy_turn = std::find(lines.begin(), lines.end(), "Enemy turn: Hunchback HBK-4G");
        const auto player_turn =
            std::find(lines.begin(), lines.end(), "Your turn: Select movement type for Atlas AS7-D");
        ASSERT_NE(enemy_turn, lines.end());
        ASSERT_NE(player_turn, lines.end());
        EXPECT_LT(enemy_turn - lines.begin(), player_turn - lines.begin()) << "the enemy moves first";
    }
    EXPECT_TRUE(popup()->action_required_mode);
    tap(hud()->movement_selector_panel->walk_button);
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_hex"); }));
    tap_hex({6, 10});
    EXPECT_TRUE(logged("Move to the highlighted hex"));
    tap_hex(TutorialBattleController::MOVEMENT_TARGET_HEX);
    ASSERT_TRUE(run_until([&] { return hud()->confirmation_panel->confirmation_visible; }));
    tap(hud()->confirmation_panel->confirm_button);
    press_hint_button("facing_explain", "CHOOSE FACING");
    EXPECT_EQ(atlas()->hex_position, TutorialBattleController::MOVEMENT_TARGET_HEX);
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_facing"); }));
    choose_facing(0);
    // The facing ends the activation; the scripted enemy moves next to the Atlas, and the weapon phase
    // takes the tutorial on to the weapon lesson.
    ASSERT_TRUE(run_until([&] { return hint_on_show("weapons_explain"); }, 5.0)) << "step " << step();
    EXPECT_EQ(hunchback()->hex_position, TutorialBattleController::ENEMY_MOVEMENT_TARGET_HEX);
    EXPECT_EQ(hunchback()->facing, 3);

    // What the scripted enemy attack leaves of the Atlas's left torso, when the damage lesson begins.
    int left_torso_armor = -1, left_torso_structure = -1;
    tutorial->get_battle_controller()->step_entered.connect([&](TutorialStep s) {
        if (s != TutorialStep::DAMAGE_EXPLANATION) return;
        left_torso_armor = static_cast<int>(atlas()->armor.get("left_torso").get_int("current"));
        left_torso_structure = static_cast<int>(atlas()->structure.get("left_torso").get_int("current"));
    });
    const int armor_before = static_cast<int>(atlas()->armor.get("left_torso").get_int("current"));
    play_from_weapons_lesson_to_the_end();
    ASSERT_NE(team_setup(), nullptr) << "the last hint leads to team setup";
    EXPECT_EQ(left_torso_armor, std::max(0, armor_before - 15));
    EXPECT_EQ(left_torso_structure, 21);

    EXPECT_EQ(steps, FULL_PATH);
    EXPECT_EQ(tutorials_started, 1);
    EXPECT_EQ(forced, (std::vector<std::string>{"highlight_hexes", "block_initiative", "enemy_deploy",
                                                "unblock_initiative", "set_initiative", "highlight_hexes",
                                                "block_initiative", "enemy_move", "enemy_attack",
                                                "stop_forcing_initiative", "unblock_initiative"}));
    // The completion is recorded, the hand-over flag is gone, nothing runs or stays paused.
    const Dict record = completion_record();
    EXPECT_TRUE(record.get_bool("completed"));
    EXPECT_DOUBLE_EQ(record.get_float("timestamp"), 1700000000.0);
    EXPECT_FALSE(tutorial->should_show_tutorial());
    EXPECT_FALSE(mech_bay->is_tutorial());
    EXPECT_FALSE(tutorial->is_tutorial_active());
    EXPECT_EQ(tutorial->get_battle_controller(), nullptr);
    EXPECT_FALSE(h.tree->is_paused());
    Host::get().set_unix_time_override(std::nullopt);
    EXPECT_EQ(output.errors, std::vector<std::string>{});
    EXPECT_EQ(output.warnings, std::vector<std::string>{});
    // Each hex and control the tutorial asked for lay in sight and uncovered, without a pan the player
    // would have to know about.
    EXPECT_EQ(tap_problems, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Sizes, TutorialFlowAtSize, ::testing::Values(Vector2{1280, 720}, Vector2{720, 1280}),
                         [](const ::testing::TestParamInfo<Vector2>& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

TEST_F(TutorialFlow, SkippingRecordsTheTutorialAndTheNextBattleIsAnOrdinaryOne) {
    // "New Game", "Skip Tutorial": the completion is recorded, team setup opens, and the battle it starts
    // is an ordinary one.
    ASSERT_TRUE(tutorial->should_show_tutorial());
    answer_tutorial_question(false);
    ASSERT_NE(team_setup(), nullptr) << "Skip Tutorial opens team setup";
    EXPECT_TRUE(completion_record().get_bool("completed"));
    EXPECT_GT(completion_record().get_float("timestamp"), 0.0);
    EXPECT_FALSE(tutorial->should_show_tutorial());
    EXPECT_TRUE(tutorial->is_tutorial_completed_state());
    EXPECT_FALSE(mech_bay->is_tutorial());
    EXPECT_FALSE(tutorial->is_tutorial_active());

    tap(control_named("FillRandomButton"));
    tap(control_named("StartBattleButton"));
    frame();
    ASSERT_NE(battle(), nullptr) << "team setup's battle did not open";
    EXPECT_FALSE(battle()->is_tutorial_mode());
    EXPECT_NE(battle()->hex_grid->terrain_seed, TutorialBattleController::TUTORIAL_MAP_SEED);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(tutorials_started, 0);
    wait(2.0);
    EXPECT_FALSE(h.tree->is_paused());

    // Only a reset brings the tutorial back.
    tutorial->reset_tutorial();
    EXPECT_TRUE(tutorial->should_show_tutorial());
    EXPECT_FALSE(UserDir::exists(TutorialManager::COMPLETION_FILE));
}

TEST_F(TutorialFlow, LeavingDuringAWaitEndsTheTutorialCleanly) {
    struct Case {
        const char* what;
        int leave_in_step;
    };
    for (const Case& k : {Case{"during the wait after the kick", 26}, Case{"while the enemy moves", 17}}) {
        SCOPED_TRACE(k.what);
        steps.clear();
        play_to_weapons_lesson();
        press_hint_button("weapons_explain", "SELECT TARGET");
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_target"); }));
        tap_hex(hunchback()->hex_position);
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_weapons"); }));
        tap(weapon_switch(1));
        tap(weapon_selector()->get_fire_button());
        play_physical_attack();
        if (k.leave_in_step == 17) {
            press_hint_button("heat_explain", "UNDERSTOOD");
            ASSERT_TRUE(run_until([&] { return hint_on_show("enemy_moving"); }));
        }
        ASSERT_EQ(step(), k.leave_in_step);
        leave_through_pause_menu();

        // Long after every wait would have ended, nothing of the tutorial went on.
        wait(6.0);
        EXPECT_EQ(steps.back(), k.leave_in_step);
        EXPECT_FALSE(tutorial->is_tutorial_active());
        EXPECT_EQ(tutorial->get_battle_controller(), nullptr);
        EXPECT_FALSE(tutorial->heat_phase_blocked);
        EXPECT_FALSE(h.tree->is_paused());
        EXPECT_TRUE(tutorial->should_show_tutorial()) << "an unfinished tutorial is not recorded";
        // The hand-over flag went with the scene: the next battle is an ordinary one on a generated map.
        EXPECT_FALSE(mech_bay->is_tutorial());
        h.tree->change_scene_to_file(BattleScene::SINGLE_PLAYER_SCENE_PATH);
        frame();
        ASSERT_NE(battle(), nullptr);
        EXPECT_FALSE(battle()->is_tutorial_mode());
        EXPECT_NE(battle()->hex_grid->terrain_seed, TutorialBattleController::TUTORIAL_MAP_SEED);
        go_to_main_menu();
    }
}

TEST_F(TutorialFlow, ASecondTutorialStartsAfreshWithForcedDice) {
    play_to_weapons_lesson();
    play_from_weapons_lesson_to_the_end();
    ASSERT_EQ(steps, FULL_PATH);
    EXPECT_FALSE(tutorial->initiative_roll_forced) << "the first tutorial's round 2 rolled real dice";

    steps.clear();
    forced.clear();
    UserDir::remove(TutorialManager::COMPLETION_FILE);
    play_to_weapons_lesson();
    EXPECT_EQ(tutorials_started, 2);
    EXPECT_EQ(atlas()->initiative, 12) << "round 1 of the second tutorial forces the dice again";
    EXPECT_EQ(hunchback()->initiative, 12);
    play_from_weapons_lesson_to_the_end();
    EXPECT_EQ(steps, FULL_PATH);
    EXPECT_TRUE(completion_record().get_bool("completed"));
    EXPECT_FALSE(mech_bay->is_tutorial());
    EXPECT_EQ(output.errors, std::vector<std::string>{});
}

TEST_F(TutorialFlow, EndingTheWalkWithoutWalkingStillLeadsThroughTheWholeTutorial) {
    start_tutorial();
    HexCoord atlas_hex_at_end = HexCoord::invalid();
    tutorial->get_battle_controller()->step_entered.connect([&](TutorialStep s) {
        if (s == TutorialStep::HEAT_EXPLANATION) atlas_hex_at_end = atlas()->hex_position;
    });
    press_hint_button("welcome");
    press_hint_button("deployment_explain");
    press_hint_button("deploy_hex");
    tap_hex(TutorialBattleController::PLAYER_START_HEX);
    choose_facing(0);
    press_hint_button("enemy_deploy");
    press_hint_button("initiative_explain");
    play_initiative_screen();
    press_hint_button("initiative_result");
    press_hint_button("movement_types");
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_walk"); }));
    tap(hud()->movement_selector_panel->walk_button);
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_hex"); }));
    // END is usable in this step: the Atlas stays where it deployed, four hexes from the enemy.
    wait(0.4);
    tap(hud()->end_turn_button);
    play_from_weapons_lesson_to_the_end(false);

    EXPECT_EQ(atlas_hex_at_end, TutorialBattleController::PLAYER_START_HEX);
    const std::vector<int> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 13,
                                       14, 15, 25, 26, 16, 17, 18, 19, 20, 21, 22, 23};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(completion_record().get_bool("completed"));
    EXPECT_EQ(output.errors, std::vector<std::string>{});
}

} // namespace
} // namespace vordane
