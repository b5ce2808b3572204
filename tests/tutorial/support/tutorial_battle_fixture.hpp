// A test tree set up as the client sets it up, on the manual clock: the services TutorialManager, the
// real MechBayManager and SelectedLoadoutManager, the real main menu and team setup, and the real battle
// scene under its paths with the real HUD. It plays the tutorial as a person does, from the main menu's
// "New Game" and "Start Tutorial": it waits for what the screen shows and taps the controls at their
// screen rectangles (menu buttons, hint buttons, hexes on the map, the initiative screen, the HUD's
// dialogs, the facing dial and the weapon switches, END) with synthetic pointer events. A hex is tapped
// where the tutorial shows it, without panning the map first: a new player does not know the map moves.
// Every tap is checked to land on a control or hex that shows uncovered (`tap_problems`).
#pragma once

#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/selected_loadout_manager.hpp"
#include "frontend/team_setup.hpp"
#include "hud/battle_dialogs.hpp"
#include "hud/battle_menus.hpp"
#include "hud/battle_ui.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/facing_selector.hpp"
#include "hud/tap_check.hpp"
#include "support/test_env.hpp"
#include "tutorial/tutorial_battle_controller.hpp"
#include "tutorial/tutorial_hint_popup.hpp"
#include "tutorial/tutorial_manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

class TutorialBattleFixture : public ::testing::Test {
  public:
    void SetUp() override { set_up({1280, 720}); }

    void set_up(Vector2 window) {
        // The main menu hands a headless run to the server scene: this is a client with a window.
        Host::get().set_display_available(true, "x11");
        Viewport::main().set_size(static_cast<int>(window.x), static_cast<int>(window.y));
        Random::global().clear_script();
        Random::global().set_seed(20240517);
        UserDir::remove(TutorialManager::COMPLETION_FILE);
        register_frontend();
        BattleScene::register_scenes();
        BattleUI::install();
        // In the program's start-up order: the logger first, the tutorial service before the mech bay.
        h.tree->add_service(std::make_unique<Log>());
        tutorial = dynamic_cast<TutorialManager*>(h.tree->add_service(std::make_unique<TutorialManager>()));
        mech_bay = dynamic_cast<MechBayManager*>(h.tree->add_service(std::make_unique<MechBayManager>()));
        h.tree->add_service(std::make_unique<SelectedLoadoutManager>());
        tutorial->tutorial_started.connect(
            [this] {
                ++tutorials_started;
                std::shared_ptr<TutorialBattleController> machine = tutorial->get_battle_controller();
                machine->step_entered.connect(
                    [this](TutorialStep s) { steps.push_back(static_cast<int>(s)); });
                machine->force_action.connect([this](std::string kind, Dict) { forced.push_back(kind); });
            },
            tutorial);
    }

    void TearDown() override {
        set_battle_hud_factory({});
        h.tree->set_pause(false);
        Random::global().clear_script();
        Viewport::main().set_size(1280, 720);
        Host::get().set_display_available(false);
    }

    // The main menu as the player reaches it: from team setup by its back button, else opened.
    void go_to_main_menu() {
        if (main_menu()) return;
        if (team_setup()) {
            tap(control_named("BackButton"));
        } else {
            h.tree->change_scene_to_file(MAIN_MENU_SCENE);
        }
        frame(2);
        ASSERT_NE(main_menu(), nullptr);
    }
    // The main menu's "New Game", then the tutorial question's answer.
    void answer_tutorial_question(bool start) {
        go_to_main_menu();
        tap(control_named("NewGameButton"));
        AcceptDialog* question = main_menu()->tutorial_dialog();
        ASSERT_TRUE(question->is_visible_in_tree()) << "no tutorial question";
        Button* answer = start ? question->get_ok_button() : question->get_cancel_button();
        ASSERT_EQ(answer->get_text(), start ? "Start Tutorial" : "Skip Tutorial");
        tap(answer);
        frame();
    }
    // "New Game", "Start Tutorial": the battle scene opens as the tutorial.
    void start_tutorial() {
        answer_tutorial_question(true);
        ASSERT_NE(battle(), nullptr);
        ASSERT_TRUE(battle()->is_tutorial_mode());
    }

    // --- What is on screen ---
    BattleScene* battle() const { return dynamic_cast<BattleScene*>(h.tree->current_scene()); }
    BattleUI* hud() const { return battle() ? dynamic_cast<BattleUI*>(battle()->ui) : nullptr; }
    TutorialHintPopup* popup() const {
        return battle() ? dynamic_cast<TutorialHintPopup*>(battle()->tutorial_hint_popup) : nullptr;
    }
    MainMenu* main_menu() const { return dynamic_cast<MainMenu*>(h.tree->current_scene()); }
    TeamSetup* team_setup() const { return dynamic_cast<TeamSetup*>(h.tree->current_scene()); }
    // A control of the current scene by its node name.
    Control* control_named(const std::string& name) const {
        Node* scene = h.tree->current_scene();
        return scene ? dynamic_cast<Control*>(scene->find_child(name, true)) : nullptr;
    }
    int step() const {
        auto machine = tutorial->get_battle_controller();
        return machine ? static_cast<int>(machine->current_step) : -1;
    }
    Mech* atlas() const {
        return battle() && !battle()->player_mechs.empty() ? battle()->player_mechs[0] : nullptr;
    }
    Mech* hunchback() const {
        return battle() && !battle()->enemy_mechs.empty() ? battle()->enemy_mechs[0] : nullptr;
    }
    bool hint_on_show(const std::string& id) const {
        TutorialHintPopup* p = popup();
        return p && p->is_popup_visible() && p->current_hint_id == id;
    }
    // The combat log's lines so far.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        if (BattleUI* ui = hud(); ui && ui->log_panel)
            for (const auto& entry : ui->log_panel->get_message_history())
                out.push_back(entry.text);
        return out;
    }
    bool logged_prefix(const std::string& prefix) const {
        for (const std::string& line : log_lines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool logged(const std::string& line) const {
        const std::vector<std::string> lines = log_lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // --- Time ---
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.advance(1.0 / 60.0);
    }
    void wait(double seconds) { h.advance(seconds); }
    // Runs the clock until the condition holds, at most `limit` seconds; whether it came to hold.
    bool run_until(const std::function<bool()>& done, double limit = 20.0) {
        for (double t = 0.0; t < limit; t += 1.0 / 60.0) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    // --- Taps ---
    bool tap(Vector2 at) {
        Viewport::main().set_mouse_position(at);
        InputEvent move = InputEvent::mouse_motion(at, {});
        h.tree->push_input(move);
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
        ++taps;
        return down.handled;
    }
    // What lies over the screen without taking the pointer: the corner hint and the activation banner.
    std::vector<std::pair<std::string, Rect2>> covers() const {
        std::vector<std::pair<std::string, Rect2>> out;
        if (!battle()) return out;
        out = test::battle_covers(*battle());
        if (TutorialHintPopup* p = popup(); p && p->is_popup_visible() && p->action_required_mode)
            out.emplace_back("the hint " + p->current_hint_id, p->panel->get_global_rect());
        return out;
    }
    void note(const std::string& problem) {
        if (!problem.empty()) tap_problems.push_back(problem);
    }
    // The middle of a visible control's screen rectangle, after the layout of this frame.
    void tap(Control* control) {
        ASSERT_NE(control, nullptr);
        frame();
        ASSERT_TRUE(control->is_visible_in_tree()) << control->get_name() << " is not on screen";
        const Vector2 at = control->get_global_rect().center();
        note(test::control_tap_problem(*h.tree, *control, at, covers()));
        tap(at);
    }
    Vector2 screen_of(HexCoord hex) const {
        BattleScene* b = battle();
        return b->camera->world_to_screen(b->hex_grid->get_global_position() +
                                          b->hex_grid->hex_to_pixel(hex));
    }
    // A tap on the map where the hex shows once the camera is still, after the scene's click guards have
    // run out.
    void tap_hex(HexCoord hex) {
        wait(0.4);
        Vector2 last = screen_of(hex);
        int still = 0;
        for (int i = 0; i < 180 && still < 10; ++i) {
            frame();
            const Vector2 now = screen_of(hex);
            still = now.distance_to(last) < 0.5f ? still + 1 : 0;
            last = now;
        }
        const Vector2 at = screen_of(hex);
        if (BattleUI* ui = hud()) note(test::hex_tap_problem(*h.tree, *battle(), *ui, hex, at, covers()));
        tap(at);
        frame();
    }
    // The corner hint on show leaves the control it asks for uncovered.
    void expect_hint_clear_of(const Control* control) {
        ASSERT_NE(control, nullptr);
        frame();
        ASSERT_TRUE(popup()->is_popup_visible() && popup()->action_required_mode);
        EXPECT_FALSE(popup()->panel->get_global_rect().intersects(control->get_global_rect()))
            << "the hint " << popup()->current_hint_id << " covers " << control->get_name();
    }
    // Waits for the hint, lets its show animation end, and presses its button.
    void press_hint_button(const std::string& id, const std::string& expected_text = "") {
        ASSERT_TRUE(run_until([&] { return hint_on_show(id); }))
            << "no hint " << id << " (step " << step() << ")";
        ASSERT_TRUE(run_until([&] { return popup()->panel->get_modulate().a > 0.99f; }));
        if (!expected_text.empty()) {
            EXPECT_EQ(popup()->action_button->get_text(), expected_text) << id;
        }
        tap(popup()->action_button);
        ASSERT_TRUE(run_until([&] { return !hint_on_show(id); }, 2.0)) << id << " stays up";
    }
    // The initiative screen: roll, then continue once its result is shown.
    void play_initiative_screen() {
        InitiativeScreen* screen = nullptr;
        ASSERT_TRUE(run_until([&] {
            screen = dynamic_cast<InitiativeScreen*>(battle()->get_node_or_null("InitiativeScreen"));
            return screen && screen->roll_button && screen->roll_button->is_visible_in_tree() &&
                   !screen->roll_button->is_disabled();
        })) << "no initiative screen (step "
            << step() << ")";
        wait(0.3);
        tap(screen->roll_button);
        ASSERT_TRUE(run_until([&] {
            return screen->continue_button && screen->continue_button->is_visible_in_tree() &&
                   !screen->continue_button->is_disabled() && !screen->is_rolling &&
                   screen->continue_button->get_modulate().a > 0.99f;
        }));
        tap(screen->continue_button);
        ASSERT_TRUE(
            run_until([&] { return battle()->get_node_or_null("InitiativeScreen") == nullptr; }, 5.0));
    }
    FacingSelector* facing_selector() const {
        return hud() ? dynamic_cast<FacingSelector*>(hud()->facing_selector) : nullptr;
    }
    BattleWeaponSelectorPanel* weapon_selector() const {
        return hud() ? dynamic_cast<BattleWeaponSelectorPanel*>(hud()->weapon_selector) : nullptr;
    }
    // The on/off switch of the open selector's row for the mech's weapon `weapon_index`.
    WeaponSwitch* weapon_switch(int weapon_index) const {
        BattleWeaponSelectorPanel* selector = weapon_selector();
        if (!selector) return nullptr;
        for (const auto& row : selector->get_rows())
            if (row.weapon_index == weapon_index) return row.weapon_switch;
        return nullptr;
    }
    // Taps a facing's arrow on the open facing dial.
    void choose_facing(int facing) {
        ASSERT_TRUE(run_until([&] { return facing_selector() && facing_selector()->is_visible_in_tree(); }))
            << "no facing selector (step " << step() << ")";
        Button* button = facing_selector()->get_arrow(facing).button;
        ASSERT_FALSE(button->is_disabled()) << "facing " << facing << " is not offered";
        tap(button);
        wait(0.2);
    }

    // The player's side of the first round up to the weapon lesson, as the hints ask: deployment on the
    // highlighted hex facing north, the forced initiative, WALK and the highlighted hex, facing north.
    void play_to_weapons_lesson() {
        start_tutorial();
        press_hint_button("welcome", "LET'S BEGIN!");
        press_hint_button("deployment_explain", "DEPLOY MY MECH");
        press_hint_button("deploy_hex", "GOT IT");
        tap_hex(TutorialBattleController::PLAYER_START_HEX);
        choose_facing(0);
        press_hint_button("enemy_deploy", "CONTINUE");
        press_hint_button("initiative_explain", "ROLL INITIATIVE");
        play_initiative_screen();
        press_hint_button("initiative_result", "START BATTLE");
        press_hint_button("movement_types", "UNDERSTOOD");
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_walk"); }));
        expect_hint_clear_of(hud()->movement_selector_panel);
        tap(hud()->movement_selector_panel->walk_button);
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_hex"); }));
        tap_hex(TutorialBattleController::MOVEMENT_TARGET_HEX);
        ASSERT_TRUE(run_until([&] { return hud()->confirmation_panel->confirmation_visible; }));
        tap(hud()->confirmation_panel->confirm_button);
        press_hint_button("facing_explain", "CHOOSE FACING");
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_facing"); }));
        choose_facing(0);
    }

    // From the weapon lesson to the end: target, the two Medium Lasers and FIRE, a kick, the heat lesson,
    // the scripted enemy, END, the real second initiative and the last hint.
    // `kick`: the Atlas stands next to the Hunchback and the physical lesson is played; otherwise no attack
    // can come and the tutorial goes on to the heat lesson by itself.
    void play_from_weapons_lesson_to_the_end(bool kick = true) {
        press_hint_button("weapons_explain", "SELECT TARGET");
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_target"); }));
        tap_hex(hunchback()->hex_position);
        ASSERT_TRUE(run_until([&] { return hint_on_show("select_weapons"); })) << "step " << step();
        // The lasers cannot destroy the damaged Hunchback in one volley (the AC/20 could, with a head hit).
        ASSERT_GE(weapon_selector()->get_rows().size(), 3u);
        expect_hint_clear_of(weapon_selector());
        tap(weapon_switch(1));
        tap(weapon_switch(2));
        tap(weapon_selector()->get_fire_button());
        ASSERT_TRUE(run_until([&] { return hint_on_show("fire_result"); }, 2.0));
        if (kick) {
            play_physical_attack();
        } else {
            press_hint_button("physical_explain", "ATTACK!");
        }
        press_hint_button("heat_explain", "UNDERSTOOD");
        ASSERT_TRUE(run_until([&] { return hint_on_show("enemy_moving"); }));
        press_hint_button("damage_explain", "CONTINUE");
        press_hint_button("end_of_turn", "CONTINUE");
        ASSERT_TRUE(run_until([&] { return hint_on_show("prompt_end_turn"); }));
        expect_hint_clear_of(hud()->end_turn_button);
        EXPECT_EQ(hud()->turn_label->get_text(), "T1");
        tap(hud()->end_turn_button);
        // The round is over: its hint is gone before the next initiative screen shows.
        ASSERT_TRUE(
            run_until([&] { return battle()->get_node_or_null("InitiativeScreen") != nullptr; }, 5.0));
        EXPECT_FALSE(popup()->is_popup_visible()) << "the hint " << popup()->current_hint_id << " stays up";
        play_initiative_screen();
        EXPECT_EQ(hud()->turn_label->get_text(), "T2") << "the top bar counts the second round";
        press_hint_button("round_2", "FINISH TUTORIAL");
        ASSERT_TRUE(run_until([&] { return team_setup() != nullptr; }, 2.0)) << "team setup did not open";
    }

    // The physical lesson when the Atlas stands next to the Hunchback: a kick.
    void play_physical_attack() {
        press_hint_button("physical_explain", "ATTACK!");
        ASSERT_TRUE(run_until([&] { return hint_on_show("do_physical"); }, 2.0));
        ASSERT_TRUE(run_until([&] { return !battle()->physical_target_hexes().empty(); }, 5.0));
        tap_hex(hunchback()->hex_position);
        ASSERT_TRUE(run_until([&] { return hud()->is_physical_attack_panel_visible(); }));
        tap(hud()->physical_attack_panel->kick_button);
        ASSERT_TRUE(run_until([&] { return logged_prefix("ATLAS AS7-D PHYSICAL ATTACK vs"); }, 2.0));
    }

    // The pause menu's "exit to the main menu", confirmed.
    void leave_through_pause_menu() {
        tap(hud()->pause_menu_button);
        ASSERT_TRUE(run_until([&] { return hud()->is_pause_menu_open(); }, 1.0));
        tap(hud()->pause_menu_panel->exit_button);
        ASSERT_TRUE(run_until([&] { return hud()->confirmation_panel->confirmation_visible; }, 1.0));
        tap(hud()->confirmation_panel->confirm_button);
        ASSERT_TRUE(run_until([&] { return main_menu() != nullptr; }, 1.0)) << "the main menu did not open";
    }

    // The engine's error and warning outputs (the logger raises its ERROR and WARNING lines there).
    OutputCapture output;
    TreeHarness h;
    TutorialManager* tutorial = nullptr;
    MechBayManager* mech_bay = nullptr;
    std::vector<int> steps;
    std::vector<std::string> forced;
    int tutorials_started = 0;
    int taps = 0;
    // Taps a person could not have made as scripted (covered, hidden, off the screen).
    std::vector<std::string> tap_problems;
};

} // namespace vordane::test
