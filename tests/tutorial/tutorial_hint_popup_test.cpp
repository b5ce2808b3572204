// The hint popup's rules, tapped with synthetic pointer events on the manual clock: the normal panel with
// its defaults, the action-required corner panel that lets every click through and cannot be dismissed,
// the blocking panel that pauses the game and resumes it before the tutorial is told, and hints replacing
// one another (also during a hide).
#include "engine/core/canvas_layer.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/viewport.hpp"
#include "support/test_env.hpp"
#include "tutorial/tutorial_battle_controller.hpp"
#include "tutorial/tutorial_hint_popup.hpp"
#include "tutorial/tutorial_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vordane {
namespace {

using Step = TutorialStep;

struct PopupFixture : ::testing::Test {
    test::TreeHarness h;
    TutorialManager* service = nullptr;
    TutorialHintPopup* popup = nullptr;
    Button* beneath = nullptr; // a control of the battle's HUD under the popup
    int beneath_presses = 0;
    int dismissals = 0;
    std::vector<std::string> actions;
    // Each step the tutorial entered, with whether the game was paused at that moment.
    std::vector<std::pair<Step, bool>> steps;

    void SetUp() override { build({1280, 720}); }
    void TearDown() override {
        h.tree->set_pause(false);
        Viewport::main().set_size(1280, 720);
    }
    void build(Vector2 size) {
        Viewport::main().set_size(static_cast<int>(size.x), static_cast<int>(size.y));
        service = dynamic_cast<TutorialManager*>(h.tree->add_service(std::make_unique<TutorialManager>()));
        // A step machine without a battle, to see when the dismissal reaches it.
        service->battle_controller = std::make_shared<TutorialBattleController>();
        service->battle_controller->step_entered.connect(
            [this](Step s) { steps.emplace_back(s, h.tree->is_paused()); });
        service->battle_controller->start(nullptr);
        auto* hud = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("HudLayer", 1));
        beneath = hud->add_child_as(std::make_unique<Button>("Beneath", "HUD"));
        beneath->set_position({0, 0});
        beneath->set_size(size);
        beneath->pressed.connect([this] { ++beneath_presses; });
        popup = h.tree->root()->add_child_as(std::make_unique<TutorialHintPopup>());
        popup->hint_dismissed.connect([this] { ++dismissals; });
        popup->hint_action_requested.connect([this](std::string id) { actions.push_back(id); });
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.advance(1.0 / 60.0);
    }
    void tap(Vector2 at) {
        Viewport::main().set_mouse_position(at);
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
    }
    void tap(const Control* c) {
        frame();
        ASSERT_TRUE(c->is_visible_in_tree()) << c->get_name() << " is not visible";
        tap(c->get_global_rect().center());
    }
    void press_escape() {
        InputEvent key = InputEvent::key(keys::ESCAPE, true);
        h.tree->push_input(key);
    }
    // Lets the first step come (0.5 s), so a dismissal has a step to leave.
    void reach_welcome() {
        h.advance(TutorialBattleController::START_DELAY + 0.05);
        ASSERT_EQ(service->battle_controller->current_step, Step::WELCOME);
        steps.clear();
    }
};

TEST_F(PopupFixture, AnEmptyHintIsACentredNormalPanelWithItsDefaults) {
    popup->show_hint({});
    frame(30);
    EXPECT_TRUE(popup->is_popup_visible());
    EXPECT_EQ(popup->title_label->get_parsed_text(), "HINT");
    EXPECT_EQ(popup->action_button->get_text(), "GOT IT");
    EXPECT_FALSE(popup->tip_label->is_visible());
    EXPECT_TRUE(popup->close_button->is_visible_in_tree());
    EXPECT_FALSE(popup->background->is_visible());
    EXPECT_FALSE(popup->blocks_game);
    EXPECT_FALSE(popup->action_required_mode);
    EXPECT_FALSE(h.tree->is_paused()) << "a hint that does not block lets the game run";
    const Rect2 panel = popup->panel->get_global_rect();
    EXPECT_NEAR(panel.center().x, 640.0f, 1.0f);
    EXPECT_NEAR(panel.center().y, 360.0f, 1.0f);
    EXPECT_GE(panel.size.x, TutorialHintPopup::PANEL_MIN_WIDTH);
    EXPECT_GE(panel.size.y, TutorialHintPopup::PANEL_MIN_HEIGHT);

    // While it is up a click anywhere lands on the popup, not on the battle below.
    tap(Vector2{60, 60});
    EXPECT_EQ(beneath_presses, 0);
    // The close control dismisses it once the hide has run.
    tap(popup->close_button);
    EXPECT_TRUE(popup->is_popup_visible()) << "hiding takes 0.2 s";
    h.advance(0.25);
    EXPECT_FALSE(popup->is_popup_visible());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopupFixture, TheCancelKeyDismissesOnlyAHintThatNeitherBlocksNorWaitsForAnAction) {
    popup->show_hint({{"id", "a"}, {"blocks_game", false}});
    frame();
    press_escape();
    h.advance(0.25);
    EXPECT_FALSE(popup->is_popup_visible());
    EXPECT_EQ(dismissals, 1);
    for (const Dict& hint : {Dict{{"id", "blocking"}, {"blocks_game", true}, {"button_text", "OK"}},
                             Dict{{"id", "action"}, {"button_text", ""}}}) {
        popup->show_hint(hint);
        frame();
        press_escape();
        h.advance(0.5);
        EXPECT_TRUE(popup->is_popup_visible()) << hint.get_string("id");
        popup->hide_hint_silent();
        h.advance(0.25);
    }
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopupFixture, AnActionRequiredHintSitsInTheCornerPassesClicksAndCannotBeDismissed) {
    for (Vector2 size : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        SCOPED_TRACE(size.x);
        Viewport::main().set_size(static_cast<int>(size.x), static_cast<int>(size.y));
        beneath->set_size(size);
        beneath_presses = 0;
        popup->show_hint({{"id", "select_walk"},
                          {"title", "🚶 SELECT WALK"},
                          {"content", "Tap WALK"},
                          {"tip", "⚡ Action required: tap WALK"},
                          {"button_text", ""}});
        frame(30);
        EXPECT_TRUE(popup->action_required_mode);
        EXPECT_FALSE(popup->action_button->is_visible_in_tree());
        EXPECT_FALSE(popup->close_button->is_visible_in_tree());
        EXPECT_FALSE(popup->separator->is_visible_in_tree());
        EXPECT_FALSE(popup->background->is_visible());
        const Rect2 corner = popup->center_container->get_global_rect();
        EXPECT_FLOAT_EQ(corner.position.x, size.x - TutorialHintPopup::CORNER_LEFT);
        EXPECT_FLOAT_EQ(corner.end().x, size.x - TutorialHintPopup::CORNER_RIGHT);
        EXPECT_FLOAT_EQ(corner.position.y, TutorialHintPopup::CORNER_TOP);
        EXPECT_FLOAT_EQ(corner.end().y, TutorialHintPopup::CORNER_BOTTOM);
        const Rect2 panel = popup->panel->get_global_rect();
        EXPECT_GE(panel.size.x, TutorialHintPopup::CORNER_PANEL_MIN_WIDTH);

        // A tap on the panel itself reaches the battle's control below it.
        tap(panel.center());
        EXPECT_EQ(beneath_presses, 1);
        // Neither the cancel key nor time removes it.
        press_escape();
        h.advance(3.0);
        EXPECT_TRUE(popup->is_popup_visible());
        // The next hint takes its place.
        popup->show_hint({{"id", "select_hex"}, {"button_text", ""}});
        EXPECT_EQ(popup->current_hint_id, "select_hex");
        popup->hide_hint_silent();
        h.advance(0.25);
        EXPECT_FALSE(popup->is_popup_visible());
        EXPECT_FALSE(popup->action_required_mode);
    }
    EXPECT_EQ(dismissals, 0) << "only the tutorial removes an action-required hint, and silently";
}

TEST_F(PopupFixture, AnActionHintMovesToTheFirstCornerThatLeavesWhatItAsksForUncovered) {
    using Corner = TutorialHintPopup::Corner;
    struct Case {
        const char* what;
        std::vector<Rect2> keep_clear;
        Corner expected;
        bool leaves_all_clear = true;
    };
    const Vector2 size{1280, 720};
    Viewport::main().set_size(1280, 720);
    const Rect2 top_right = TutorialHintPopup::corner_rect(Corner::TOP_RIGHT, size);
    const Rect2 top_left = TutorialHintPopup::corner_rect(Corner::TOP_LEFT, size);
    const Rect2 bottom_right = TutorialHintPopup::corner_rect(Corner::BOTTOM_RIGHT, size);
    // The weapon selector at 1280 x 720 reaches under the top corners, not the bottom ones.
    const Rect2 weapons{{80, 115}, {1105, 375}};
    const Case cases[] = {
        {"nothing in the way", {}, Corner::TOP_RIGHT},
        {"a dialog elsewhere", {{{300, 300}, {200, 100}}}, Corner::TOP_RIGHT},
        {"a hex under the top-right corner", {{top_right.center(), {10, 10}}}, Corner::TOP_LEFT},
        {"the weapon selector", {weapons}, Corner::BOTTOM_RIGHT},
        {"both top corners and the bottom right", {top_right, top_left, bottom_right}, Corner::BOTTOM_LEFT},
        // Nowhere free: the corner that covers least.
        {"everywhere", {{{0, 0}, size}, {{0, 0}, {400, 720}}}, Corner::TOP_RIGHT, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Rect2> keep_clear = k.keep_clear;
        popup->set_keep_clear_source([&keep_clear] { return keep_clear; });
        popup->show_hint({{"id", "select_weapons"}, {"button_text", ""}});
        frame(2);
        EXPECT_EQ(popup->get_corner(), k.expected);
        const Rect2 placed = popup->center_container->get_global_rect();
        EXPECT_EQ(placed, TutorialHintPopup::corner_rect(k.expected, size));
        if (k.leaves_all_clear)
            for (const Rect2& r : k.keep_clear)
                EXPECT_FALSE(popup->panel->get_global_rect().intersects(r));
    }
    // It follows what it asks for while it is up: the dialog closes, the hint goes back to its corner.
    std::vector<Rect2> keep_clear{weapons};
    popup->set_keep_clear_source([&keep_clear] { return keep_clear; });
    popup->show_hint({{"id", "select_weapons"}, {"button_text", ""}});
    frame(2);
    EXPECT_EQ(popup->get_corner(), Corner::BOTTOM_RIGHT);
    keep_clear.clear();
    frame(2);
    EXPECT_EQ(popup->get_corner(), Corner::TOP_RIGHT);
    popup->set_keep_clear_source({});
}

TEST_F(PopupFixture, ABlockingHintPausesAndDimsAndItsButtonResumesBeforeTheTutorialIsTold) {
    reach_welcome();
    popup->show_hint(
        {{"id", "welcome"}, {"title", "🎮 WELCOME"}, {"button_text", "LET'S BEGIN!"}, {"blocks_game", true}});
    frame();
    EXPECT_TRUE(h.tree->is_paused());
    EXPECT_TRUE(popup->background->is_visible());
    EXPECT_FALSE(popup->close_button->is_visible_in_tree());
    // The HUD below takes nothing while the game is paused behind the dimmed screen.
    tap(Vector2{40, 40});
    EXPECT_EQ(beneath_presses, 0);
    // The show animation runs while paused.
    h.advance(0.4);
    EXPECT_FLOAT_EQ(popup->panel->get_modulate().a, 1.0f);

    tap(popup->action_button);
    EXPECT_EQ(actions, std::vector<std::string>{"welcome"});
    EXPECT_TRUE(h.tree->is_paused()) << "still paused while the hide runs";
    h.advance(0.25);
    EXPECT_FALSE(h.tree->is_paused());
    EXPECT_FALSE(popup->is_popup_visible());
    EXPECT_FALSE(popup->blocks_game);
    EXPECT_EQ(dismissals, 1);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].first, Step::DEPLOYMENT_EXPLANATION);
    EXPECT_FALSE(steps[0].second) << "the next step starts on a running game";
}

TEST_F(PopupFixture, ADoublePressReportsOneDismissal) {
    reach_welcome();
    popup->show_hint({{"id", "welcome"}, {"button_text", "GO"}, {"blocks_game", true}});
    h.advance(0.4);
    tap(popup->action_button);
    tap(popup->action_button);
    h.advance(0.5);
    EXPECT_EQ(dismissals, 1);
    ASSERT_EQ(steps.size(), 1u) << "a second report would skip the next step";
    EXPECT_EQ(steps[0].first, Step::DEPLOYMENT_EXPLANATION);
}

TEST_F(PopupFixture, TheTipLineFollowsEachHint) {
    popup->show_hint({{"id", "a"}, {"tip", ""}});
    EXPECT_FALSE(popup->tip_label->is_visible());
    popup->show_hint({{"id", "b"}, {"tip", "💡 A tip"}});
    EXPECT_TRUE(popup->tip_label->is_visible());
    EXPECT_EQ(popup->tip_label->get_parsed_text(), "💡 A tip");
    popup->show_hint({{"id", "c"}});
    EXPECT_FALSE(popup->tip_label->is_visible());
    // Lines written with "\r\n" show as plain line breaks.
    popup->show_hint({{"id", "d"}, {"content", "one\r\ntwo"}});
    EXPECT_EQ(popup->content_label->get_parsed_text(), "one\ntwo");
}

TEST_F(PopupFixture, ASilentHideOfABlockingHintResumesAndReportsNothing) {
    reach_welcome();
    popup->show_hint({{"id", "welcome"}, {"button_text", "GO"}, {"blocks_game", true}});
    ASSERT_TRUE(h.tree->is_paused());
    popup->hide_hint_silent();
    h.advance(0.25);
    EXPECT_FALSE(h.tree->is_paused());
    EXPECT_FALSE(popup->is_popup_visible());
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(steps.empty());
}

TEST_F(PopupFixture, AHintShownOverABlockingOneOrDuringAHideTakesOverCleanly) {
    // A hint that does not block, over a blocking one: the game runs again.
    popup->show_hint({{"id", "blocking"}, {"button_text", "GO"}, {"blocks_game", true}});
    ASSERT_TRUE(h.tree->is_paused());
    popup->show_hint({{"id", "free"}, {"button_text", ""}});
    EXPECT_FALSE(h.tree->is_paused());
    EXPECT_FALSE(popup->blocks_game);

    // A hide under way when the next hint comes: the new hint stays up and nothing is reported.
    popup->show_hint({{"id", "first"}, {"button_text", ""}});
    popup->hide_hint_silent();
    h.advance(0.1);
    popup->show_hint({{"id", "second"}, {"button_text", "OK"}});
    h.advance(0.5);
    EXPECT_TRUE(popup->is_popup_visible());
    EXPECT_EQ(popup->current_hint_id, "second");
    EXPECT_FLOAT_EQ(popup->panel->get_modulate().a, 1.0f);

    // The same for a dismissal: a blocking hint replaced during its hide leaves the new one blocking.
    popup->show_hint({{"id", "third"}, {"button_text", "GO"}, {"blocks_game", true}});
    h.advance(0.4);
    tap(popup->action_button);
    h.advance(0.1);
    popup->show_hint({{"id", "fourth"}, {"button_text", "GO"}, {"blocks_game", true}});
    h.advance(0.5);
    EXPECT_TRUE(popup->is_popup_visible());
    EXPECT_TRUE(h.tree->is_paused());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PopupFixture, APopupLeavingWithItsSceneDoesNotLeaveTheGamePaused) {
    popup->show_hint({{"id", "blocking"}, {"button_text", "GO"}, {"blocks_game", true}});
    ASSERT_TRUE(h.tree->is_paused());
    popup->queue_free();
    frame();
    EXPECT_FALSE(h.tree->is_paused());
}

} // namespace
} // namespace vordane
