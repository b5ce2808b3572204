// The step machine on its own (no battle scene: every scene call is skipped), on the manual clock: the
// first step's delay, the scripted path with its waits, events outside their steps, the queries, and
// waits that end after the tutorial or the step moved on.
#include "support/test_env.hpp"
#include "tutorial/tutorial_battle_controller.hpp"
#include "tutorial/tutorial_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane {
namespace {

using Step = TutorialStep;

// Plays the tutorial's step machine without a battle by sending it the reports a battle would send
// and recording the signals it emits in answer. `fresh()` makes a controller and connects the
// recorders, `start()` lets the first delay run out, and `drive_to()` picks the next report from
// the current step until the wanted one is reached, so a test calls them in that order. Waits
// elapse when a test advances the harness clock, which lets the tests check the moments just
// before and just after a delay ends. The recorded steps, hints and forced actions are shared by
// the helpers and the tests, and `drive_to()` itself reads the last hint.
struct ControllerFixture : ::testing::Test {
    test::TreeHarness h;
    TutorialManager* service = nullptr;
    // This first controller has no recorders connected; `SetUp()` replaces it through `fresh()`
    // before a test body runs.
    std::shared_ptr<TutorialBattleController> c = std::make_shared<TutorialBattleController>();
    std::vector<Step> steps;
    std::vector<std::string> hints;
    std::vector<std::string> forced;
    int blocks = 0, unblocks = 0, completions = 0;

    void SetUp() override {
        // The service only for the heat flag the machine writes; it runs no tutorial of its own here.
        service = dynamic_cast<TutorialManager*>(h.tree->add_service(std::make_unique<TutorialManager>()));
        fresh();
    }
    // A new controller with every signal recorded from empty records.
    void fresh() {
        // The old controller goes with this assignment, because the fixture holds the last strong
        // reference to it. A connection a test made to the old one therefore has to be made again
        // afterwards.
        c = std::make_shared<TutorialBattleController>();
        steps.clear();
        hints.clear();
        forced.clear();
        blocks = unblocks = completions = 0;
        // Connected before `start()`, so that the very first step and hint are recorded as well.
        c->step_entered.connect([this](Step s) { steps.push_back(s); });
        c->hint_requested.connect([this](Dict hint) { hints.push_back(hint.get_string("id")); });
        // Keeps the kind of action and drops its data, so the tests compare the order of the
        // commands and not their arguments.
        c->force_action.connect([this](std::string kind, Dict) { forced.push_back(kind); });
        c->input_blocked.connect([this] { ++blocks; });
        c->input_unblocked.connect([this] { ++unblocks; });
        c->tutorial_completed.connect([this] { ++completions; });
    }
    void start() {
        // There is no battle scene to pass, so what the machine wants from one shows up as
        // signals. The extra hundredth of a second below carries the clock past the delay instead
        // of landing on its edge.
        c->start(nullptr);
        h.advance(TutorialBattleController::START_DELAY + 0.01);
    }
    std::string last_hint() const { return hints.empty() ? "" : hints.back(); }

    // Plays the script as the battle would report it, until `target` is the current step.
    void drive_to(Step target) {
        // The limit of 64 passes turns a stuck machine into a failed check instead of an endless
        // loop. The whole path needs well under that, even though a few steps take several passes.
        // It runs forward, so a target that already lies behind is not found again.
        for (int guard = 0; guard < 64 && c->current_step != target; ++guard) {
            switch (c->current_step) {
            case Step::DEPLOYMENT_SELECT_HEX:
                // The hex matters: a deployment reported on another hex leaves the machine in this
                // step.
                c->on_deployment_completed(TutorialBattleController::PLAYER_START_HEX);
                break;
            case Step::DEPLOYMENT_FACING:
                c->on_deployment_facing_selected(0);
                break;
            case Step::INITIATIVE_ROLL:
                // This step takes two passes. The first reports the roll, which asks for the hint
                // "initiative_result" but keeps the step; the second finds that hint as the last
                // one and dismisses it, which moves on.
                if (last_hint() != "initiative_result")
                    c->on_initiative_completed(Dict{});
                else
                    c->on_hint_dismissed();
                break;
            case Step::MOVEMENT_TYPES:
                h.advance(TutorialBattleController::MOVEMENT_SELECTOR_DELAY + 0.01);
                c->on_hint_dismissed();
                break;
            case Step::MOVEMENT_SELECT_WALK:
                c->on_movement_type_selected("walk");
                break;
            case Step::MOVEMENT_SELECT_HEX:
                c->on_movement_completed(TutorialBattleController::MOVEMENT_TARGET_HEX);
                break;
            case Step::FACING_SELECT:
                // The report of the weapon phase ends this step; a chosen facing alone does not.
                c->on_weapon_attack_phase();
                break;
            case Step::WEAPONS_SELECT_TARGET:
                c->on_target_selected();
                break;
            case Step::WEAPONS_SELECT_WEAPONS:
                c->on_weapons_selected();
                break;
            case Step::WEAPONS_FIRE:
                c->on_weapon_fired();
                // The report merely begins a wait, and the step changes when that ends. Without
                // the advance, the next pass would find the same step and report a second shot.
                h.advance(TutorialBattleController::WEAPON_FIRED_DELAY + 0.01);
                break;
            case Step::PHYSICAL_ATTACK:
                c->on_physical_attack_completed();
                h.advance(TutorialBattleController::PHYSICAL_ATTACK_DELAY + 0.01);
                break;
            case Step::ENEMY_TURN_MOVEMENT:
            case Step::ENEMY_TURN_ATTACK:
                // The enemy steps end by time alone. Slices of half a second let the loop look at
                // the step after each one: a step of 2.5 s takes about five passes, and the target
                // is noticed soon after it is entered.
                h.advance(0.5);
                break;
            case Step::PROMPT_END_TURN:
                c->on_end_turn_pressed();
                break;
            case Step::WAITING_ROUND2_INITIATIVE:
                // Unlike the first roll, this result leaves the step at once, with no result hint
                // to dismiss.
                c->on_initiative_completed(Dict{});
                break;
            default:
                c->on_hint_dismissed();
                break;
            }
        }
        // A fatal failure here returns from this helper but not from the calling test, whose later
        // checks still run and may fail as a consequence.
        ASSERT_EQ(c->current_step, target) << "the script did not reach " << tutorial_step_name(target);
    }
};

TEST_F(ControllerFixture, TheFirstStepComesHalfASecondAfterStart) {
    c->start(nullptr);
    EXPECT_TRUE(c->is_active);
    // 0.45 s and then 0.55 s in total enclose the half second from both sides without depending on
    // the exact frame.
    h.advance(0.45);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(hints.empty());
    h.advance(0.1);
    EXPECT_EQ(steps, std::vector<Step>{Step::WELCOME});
    EXPECT_EQ(hints, std::vector<std::string>{"welcome"});
    EXPECT_EQ(blocks, 1);
}

TEST_F(ControllerFixture, TheScriptRunsItsPathWithItsWaitsAndEnds) {
    start();
    // Stops on entering the step, before any shot is reported, so the test can time the wait
    // itself.
    drive_to(Step::WEAPONS_FIRE);
    c->on_weapon_fired();
    h.advance(1.45);
    EXPECT_EQ(c->current_step, Step::WEAPONS_FIRE) << "left 1.5 s after the weapon fired";
    h.advance(0.1);
    EXPECT_EQ(c->current_step, Step::PHYSICAL_EXPLANATION);
    c->on_hint_dismissed();
    ASSERT_EQ(c->current_step, Step::PHYSICAL_ATTACK);
    c->on_physical_attack_completed();
    h.advance(0.95);
    EXPECT_EQ(c->current_step, Step::PHYSICAL_ATTACK);
    h.advance(0.1);
    ASSERT_EQ(c->current_step, Step::HEAT_EXPLANATION);
    EXPECT_TRUE(service->heat_phase_blocked) << "the heat phase waits for the heat lesson";
    c->on_hint_dismissed();
    EXPECT_FALSE(service->heat_phase_blocked);
    ASSERT_EQ(c->current_step, Step::ENEMY_TURN_MOVEMENT);
    // 2.4 s is still inside the enemy's movement and 2.55 s is past it, which puts the wait at
    // about 2.5 s. The attack step is enclosed the same way around 2 s.
    h.advance(2.4);
    EXPECT_EQ(c->current_step, Step::ENEMY_TURN_MOVEMENT);
    h.advance(0.15);
    EXPECT_EQ(c->current_step, Step::ENEMY_TURN_ATTACK);
    h.advance(1.85);
    EXPECT_EQ(c->current_step, Step::ENEMY_TURN_ATTACK);
    h.advance(0.2);
    EXPECT_EQ(c->current_step, Step::DAMAGE_EXPLANATION);
    drive_to(Step::ROUND_2_START);
    EXPECT_EQ(completions, 0);
    c->on_hint_dismissed();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(c->is_active);
    // No step named this hex, so its being allowed shows that the restrictions end with the
    // tutorial.
    EXPECT_TRUE(c->is_hex_allowed({0, 0}));

    // The numeric values are not in playing order: the physical steps 25 and 26 come between
    // firing (15) and heat (16). Comparing the whole list also catches a step that is entered
    // twice or left out.
    const std::vector<int> order = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 25, 26, 16, 17, 18, 19, 20, 21, 22, 23};
    std::vector<int> seen;
    for (Step s : steps)
        seen.push_back(static_cast<int>(s));
    EXPECT_EQ(seen, order);
    EXPECT_EQ(forced, (std::vector<std::string>{"highlight_hexes", "block_initiative", "enemy_deploy",
                                                "unblock_initiative", "set_initiative", "highlight_hexes",
                                                "block_initiative", "enemy_move", "enemy_attack",
                                                "stop_forcing_initiative", "unblock_initiative"}));
    // Steps 18 and 22 ask for no hint; 6 asks for its result hint only once the roll is in.
    EXPECT_EQ(hints, (std::vector<std::string>{
                         "welcome",          "deployment_explain", "deploy_hex",        "deploy_facing",
                         "enemy_deploy",     "initiative_explain", "initiative_result", "movement_types",
                         "select_walk",      "select_hex",         "facing_explain",    "select_facing",
                         "weapons_explain",  "select_target",      "select_weapons",    "fire_result",
                         "physical_explain", "do_physical",        "heat_explain",      "enemy_moving",
                         "damage_explain",   "end_of_turn",        "prompt_end_turn",   "round_2"}));
}

TEST_F(ControllerFixture, EventsOutsideTheirStepsChangeNothing) {
    struct Case {
        Step at;
        const char* what;
        std::function<void(TutorialBattleController&)> event;
    };
    // Some reports are wrong by their argument, such as another hex or RUN, and others by their
    // moment, such as END during the firing step. The second weapon-phase case repeats the very
    // report that led into its step.
    const std::vector<Case> cases = {
        {Step::DEPLOYMENT_SELECT_HEX, "deploy on a hex that is not the allowed one",
         [](auto& m) {
             m.on_deployment_completed({5, 12});
         }},
        {Step::DEPLOYMENT_SELECT_HEX, "dismiss deploy_hex", [](auto& m) { m.on_hint_dismissed(); }},
        {Step::DEPLOYMENT_FACING, "face north-east in deployment", [](auto& m) { m.on_facing_selected(1); }},
        {Step::DEPLOYMENT_FACING, "dismiss deploy_facing", [](auto& m) { m.on_hint_dismissed(); }},
        {Step::MOVEMENT_SELECT_WALK, "pick RUN", [](auto& m) { m.on_movement_type_selected("run"); }},
        {Step::MOVEMENT_SELECT_HEX, "move somewhere else",
         [](auto& m) {
             m.on_movement_completed({6, 10});
         }},
        {Step::INITIATIVE_ROLL, "weapon-attack phase before the movement steps",
         [](auto& m) { m.on_weapon_attack_phase(); }},
        {Step::WEAPONS_EXPLANATION, "weapon-attack phase again", [](auto& m) { m.on_weapon_attack_phase(); }},
        {Step::INITIATIVE_EXPLANATION, "an initiative result",
         [](auto& m) { m.on_initiative_completed({}); }},
        {Step::WEAPONS_FIRE, "END pressed", [](auto& m) { m.on_end_turn_pressed(); }},
        {Step::FACING_SELECT, "a facing chosen after the move", [](auto& m) { m.on_facing_selected(0); }},
        {Step::WEAPONS_SELECT_TARGET, "weapons chosen before a target",
         [](auto& m) { m.on_weapons_selected(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case needs a new controller, since the steps in the table jump back and forth while
        // `drive_to()` runs forward.
        fresh();
        start();
        drive_to(k.at);
        // Counted after the drive, so a hint that is merely shown again for the same step would
        // also fail the case.
        const size_t hint_count = hints.size();
        k.event(*c);
        // Gives a reaction that comes with a delay of up to half a second the chance to show
        // itself.
        h.advance(0.5);
        EXPECT_EQ(c->current_step, k.at);
        EXPECT_EQ(hints.size(), hint_count);
    }
}

TEST_F(ControllerFixture, TheInitiativeResultCountsMissingListsAsSevenAgainstFive) {
    struct Case {
        Dict data;
        const char* title;
    };
    // 12 against 12 shows that a tie goes to the player. Without lists 7 stands against 5, again a
    // win. In the last case the enemy's rolls are added: 1 + 2 = 3 beats 2, whereas the highest
    // roll alone would tie and give the player the win.
    const std::vector<Case> cases = {
        {Dict{{"player_initiatives", Array{Value(12)}}, {"enemy_initiatives", Array{Value(12)}}},
         "🎲 YOU WON INITIATIVE!"},
        {Dict{}, "🎲 YOU WON INITIATIVE!"},
        {Dict{{"player_initiatives", Array{Value(2)}}, {"enemy_initiatives", Array{Value(1), Value(2)}}},
         "🎲 ENEMY WON INITIATIVE"},
    };
    for (const Case& k : cases) {
        fresh();
        std::vector<Dict> shown;
        // Must follow `fresh()`, which replaces the controller. The list is captured by reference
        // and ends with this pass of the loop, so this controller must not ask for hints after
        // that.
        c->hint_requested.connect([&](Dict hint) { shown.push_back(hint); });
        start();
        drive_to(Step::INITIATIVE_ROLL);
        c->on_initiative_completed(k.data);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().get_string("title"), k.title);
        EXPECT_EQ(c->current_step, Step::INITIATIVE_ROLL) << "the step is left by dismissing the result";
        c->on_hint_dismissed();
        EXPECT_EQ(c->current_step, Step::MOVEMENT_TYPES);
    }
}

TEST_F(ControllerFixture, QueriesFollowTheStep) {
    start();
    for (int n = 0; n <= static_cast<int>(Step::COMPLETED); ++n) {
        const Step step = static_cast<Step>(n);
        // Sets the step directly, without entering it, so the loop also reaches values that the
        // script does not pass through, such as 24.
        c->current_step = step;
        SCOPED_TRACE(tutorial_step_name(step));
        // Among these, 9 to 11 run from choosing the movement hex to choosing the facing, and 21
        // is the prompt to press END.
        EXPECT_EQ(c->can_end_turn(), n == 9 || n == 10 || n == 11 || n == 21 || n == 24);
        EXPECT_EQ(c->can_select_movement_type("run"), n != 8);
        EXPECT_TRUE(c->can_select_movement_type("walk"));
        EXPECT_EQ(c->can_skip_movement(), n != 9 && n != 24);
        EXPECT_EQ(c->can_skip_attack(), n != 15 && n != 26 && n != 29);
    }
    // Allowed hexes and facings restrict only while the tutorial runs and the step names some.
    fresh();
    start();
    // Walks to the step instead of writing it, so that it is entered as in play.
    drive_to(Step::DEPLOYMENT_SELECT_HEX);
    EXPECT_TRUE(c->is_hex_allowed({6, 12}));
    EXPECT_FALSE(c->is_hex_allowed({5, 12}));
    EXPECT_TRUE(c->is_facing_allowed(0));
    EXPECT_FALSE(c->is_facing_allowed(3));
    EXPECT_TRUE(c->is_action_allowed("deploy"));
    EXPECT_FALSE(c->is_action_allowed("move"));
    // Only the flag changes while the step stays, so the same hex, facing and action that were
    // refused above must now pass.
    c->is_active = false;
    EXPECT_TRUE(c->is_hex_allowed({5, 12}));
    EXPECT_TRUE(c->is_facing_allowed(3));
    EXPECT_TRUE(c->is_action_allowed("move"));
}

TEST_F(ControllerFixture, AWaitEndsQuietlyWhenTheTutorialMovedOnMeanwhile) {
    // Ended while a wait runs: the waiting step is not left afterwards (no heat lesson that would block
    // the heat phase of whatever battle comes next).
    start();
    drive_to(Step::PHYSICAL_ATTACK);
    c->on_physical_attack_completed();
    c->is_active = false;
    // Twice the physical attack's wait of about a second, so that wait has surely run out.
    h.advance(2.0);
    EXPECT_EQ(c->current_step, Step::PHYSICAL_ATTACK);
    EXPECT_FALSE(service->heat_phase_blocked);

    // The step changed during the wait (two reports of one fire): one transition only.
    fresh();
    start();
    drive_to(Step::WEAPONS_FIRE);
    c->on_weapon_fired();
    h.advance(0.5);
    c->on_weapon_fired();
    // The first shot's wait ends at 1.5 s, and the clock now stands at 1.7 s. The second shot came
    // at 0.5 s, so its wait is due at 2.0 s, after the hint below has been dismissed and step 26
    // entered.
    h.advance(1.2);
    ASSERT_EQ(c->current_step, Step::PHYSICAL_EXPLANATION);
    c->on_hint_dismissed();
    h.advance(1.0);
    EXPECT_EQ(c->current_step, Step::PHYSICAL_ATTACK) << "the second report's wait must not leave step 26";
    EXPECT_EQ(std::count(steps.begin(), steps.end(), Step::PHYSICAL_EXPLANATION), 1);

    // The controller is dropped during a wait: nothing resumes.
    drive_to(Step::ENEMY_TURN_MOVEMENT);
    std::weak_ptr<TutorialBattleController> gone = c;
    c.reset();
    // Expiry at once proves that the pending wait holds no strong reference that would keep the
    // controller alive.
    EXPECT_TRUE(gone.expired());
    // Longer than both enemy steps together, about 4.5 s, so a wait that resumed on the dropped
    // controller would come due in this time.
    h.advance(5.0);
    EXPECT_FALSE(service->heat_phase_blocked);
}

} // namespace
} // namespace vordane
