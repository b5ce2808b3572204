// The tutorial's hints over the real battle drawn by the GL renderer under the offscreen driver, at
// 1280 x 720 and in portrait at 720 x 1280, while a tutorial is played with synthetic taps: a blocking
// hint (dimmed), the first action's highlighted hex in view, a normal hint, an action-required hint in a
// corner beside the dialog it asks about,
// the forced highlight of the walking step, and the scripted enemy's forced move. Each picture is kept as
// tutorial_<what>_<W>x<H>.png and probed where the popup must (and must not) show.
#include "battlefield/hex_board_drawing.hpp"
#include "engine/media/media_display.hpp"
#include "hud/mech_status_indicators.hpp"
#include "support/screenshot.hpp"
#include "tutorial/support/tutorial_battle_fixture.hpp"
#include "tutorial/tutorial_content.hpp"

#include <cmath>

namespace vordane {
namespace {

// The share of the rectangle's pixels whose colour differs clearly between the two pictures.
float changed_share(const Image& a, const Image& b, const Rect2& r) {
    return static_cast<float>(test::changed_pixels(a, b, r).share());
}

struct TutorialScreenshot : test::TutorialBattleFixture, test::ScreenSizeParam {
    void SetUp() override {
        ASSERT_TRUE(display().is_open());
        ASSERT_TRUE(display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        MechStatusIndicators::install();
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
        set_up(GetParam());
    }
    void TearDown() override {
        HexGrid::set_drawing_factory({});
        Mech::set_status_indicators_factory({});
        TutorialBattleFixture::TearDown();
    }
    Image render() {
        frame();
        return test::render_frame(display(), *h.tree);
    }
    // The picture as the player sees it, kept under its name, and the same moment without the popup.
    std::pair<Image, Image> shoot(const std::string& what) {
        Image img = render();
        EXPECT_EQ(img.width, static_cast<int>(GetParam().x));
        EXPECT_EQ(img.height, static_cast<int>(GetParam().y));
        test::save_screenshot(img, test::shot_name("tutorial", what, size()));
        popup()->hide();
        Image bare = render();
        popup()->show();
        return {img, bare};
    }
    Rect2 panel_rect() const { return popup()->panel->get_global_rect(); }
    // The panel lies wholly on screen.
    void expect_on_screen(const Rect2& r, const char* what) {
        const Vector2 view = GetParam();
        EXPECT_GE(r.position.x, 0.0f) << what;
        EXPECT_GE(r.position.y, 0.0f) << what;
        EXPECT_LE(r.end().x, view.x) << what;
        EXPECT_LE(r.end().y, view.y) << what;
    }
    void wait_for_show_animation() {
        ASSERT_TRUE(run_until([&] { return popup()->panel->get_modulate().a > 0.99f; }));
        wait(0.35);
    }
};

TEST_P(TutorialScreenshot, HintsOverTheBattle) {
    start_tutorial();

    // A blocking hint: the dimmed battle behind a centred panel with its button and no close control.
    ASSERT_TRUE(run_until([&] { return hint_on_show("welcome"); }));
    wait_for_show_animation();
    auto [blocking, blocking_bare] = shoot("blocking_hint");
    expect_on_screen(panel_rect(), "welcome panel");
    EXPECT_GT(changed_share(blocking, blocking_bare, panel_rect()), 0.8f) << "the panel is drawn";
    const Rect2 corner{{4, GetParam().y - 60}, {40, 40}};
    EXPECT_GT(changed_share(blocking, blocking_bare, corner), 0.9f)
        << "the screen around the panel is dimmed";
    const Color dimmed = blocking.get_pixel(20, static_cast<int>(GetParam().y) - 40);
    const Color plain = blocking_bare.get_pixel(20, static_cast<int>(GetParam().y) - 40);
    EXPECT_LT(test::luminance(dimmed), test::luminance(plain));

    press_hint_button("welcome");
    press_hint_button("deployment_explain");
    press_hint_button("deploy_hex");

    // The first action: the highlighted deployment hex, brought by the camera into the map the HUD leaves
    // open, above the combat log.
    wait(0.8);
    ASSERT_FALSE(popup()->is_popup_visible());
    const Image first_step = render();
    test::save_screenshot(first_step, test::shot_name("tutorial", "first_step", size()));
    const Vector2 deploy = screen_of(TutorialBattleController::PLAYER_START_HEX);
    EXPECT_TRUE(hud()->layout.open_map().has_point(deploy)) << deploy.x << "," << deploy.y;
    EXPECT_LT(deploy.y, hud()->log_panel->get_global_rect().position.y);
    const Color deploy_pulse = first_step.get_pixel(static_cast<int>(deploy.x), static_cast<int>(deploy.y));
    EXPECT_GT(deploy_pulse.b, deploy_pulse.r) << "cyan over the clear hex: " << test::describe(deploy_pulse);
    tap_hex(TutorialBattleController::PLAYER_START_HEX);
    choose_facing(0);
    press_hint_button("enemy_deploy");
    press_hint_button("initiative_explain");
    play_initiative_screen();
    press_hint_button("initiative_result");

    // A normal hint that does not block: the battle stays bright, the close control shows.
    ASSERT_TRUE(run_until([&] { return hint_on_show("movement_types"); }));
    wait_for_show_animation();
    auto [normal, normal_bare] = shoot("normal_hint");
    expect_on_screen(panel_rect(), "movement_types panel");
    EXPECT_TRUE(popup()->close_button->is_visible_in_tree());
    EXPECT_GT(changed_share(normal, normal_bare, popup()->close_button->get_global_rect()), 0.03f);
    EXPECT_LT(changed_share(normal, normal_bare, corner), 0.1f) << "nothing is dimmed";
    press_hint_button("movement_types");

    // An action-required hint in a corner, with the movement dialog it asks about left uncovered: top
    // right when that corner is clear of the dialog (portrait), else the first clear one (in landscape the
    // wide dialog reaches under the top corners, so the hint goes to the bottom right, over the log).
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_walk"); }));
    wait_for_show_animation();
    auto [action, action_bare] = shoot("action_hint");
    const Rect2 corner_panel = panel_rect();
    expect_on_screen(corner_panel, "select_walk panel");
    const Rect2 dialog = hud()->movement_selector_panel->get_global_rect();
    EXPECT_FALSE(dialog.intersects(corner_panel)) << "the movement dialog stays uncovered";
    EXPECT_GT(corner_panel.center().x, GetParam().x * 0.5f) << "a right-hand corner";
    const Rect2 top_right = TutorialHintPopup::corner_rect(TutorialHintPopup::Corner::TOP_RIGHT, GetParam());
    if (!top_right.intersects(dialog)) EXPECT_LT(corner_panel.end().y, 200.0f) << "top right";
    EXPECT_GT(changed_share(action, action_bare, corner_panel), 0.2f) << "the hint is drawn";
    // In portrait the activation banner, still on show, reaches under the corner hint: the hint's title
    // is drawn over it.
    ASSERT_NE(battle()->active_mech_indicator, nullptr);
    const Rect2 banner = battle()->active_mech_indicator->get_global_rect();
    const Rect2 title = popup()->title_label->get_global_rect();
    if (banner.intersects(title)) {
        const float left = std::max(banner.position.x, title.position.x);
        const float right = std::min(banner.end().x, title.end().x);
        const float top = std::max(banner.position.y, title.position.y);
        const float bottom = std::min(banner.end().y, title.end().y);
        const Rect2 shared{{left, top}, {right - left, bottom - top}};
        EXPECT_GT(changed_share(action, action_bare, shared), 0.3f) << "the banner covers the hint's title";
    }
    const Rect2 walk = hud()->movement_selector_panel->walk_button->get_global_rect();
    EXPECT_FALSE(walk.intersects(corner_panel)) << "the WALK button stays visible";
    tap(hud()->movement_selector_panel->walk_button);

    // The walking step's forced highlight: the target hex pulses in cyan while the corner hint asks for it.
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_hex"); }));
    wait_for_show_animation();
    wait(0.5); // the camera's glide to the hex
    auto [highlight, highlight_bare] = shoot("forced_highlight");
    (void)highlight_bare;
    const Vector2 target = screen_of(TutorialBattleController::MOVEMENT_TARGET_HEX);
    const Color pulse = highlight.get_pixel(static_cast<int>(target.x), static_cast<int>(target.y));
    EXPECT_GT(pulse.b, pulse.r) << "cyan over the clear hex: " << test::describe(pulse);
    tap_hex(TutorialBattleController::MOVEMENT_TARGET_HEX);
    ASSERT_TRUE(run_until([&] { return hud()->confirmation_panel->confirmation_visible; }));
    tap(hud()->confirmation_panel->confirm_button);
    press_hint_button("facing_explain");
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_facing"); }));
    choose_facing(0);
    press_hint_button("weapons_explain");
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_target"); }));
    tap_hex(hunchback()->hex_position);
    ASSERT_TRUE(run_until([&] { return hint_on_show("select_weapons"); }));
    tap(weapon_switch(1));
    tap(weapon_switch(2));
    wait_for_show_animation();
    // The corner hint beside the weapon selector it asks about, in another corner where the top-right one
    // would cover the selector's title and its AC/20 switch.
    auto [weapons, weapons_bare] = shoot("action_hint_weapons");
    EXPECT_FALSE(weapon_selector()->get_global_rect().intersects(panel_rect()));
    expect_on_screen(panel_rect(), "select_weapons panel");
    EXPECT_GT(changed_share(weapons, weapons_bare, panel_rect()), 0.2f) << "the hint is drawn";
    tap(weapon_selector()->get_fire_button());
    play_physical_attack();
    press_hint_button("heat_explain");

    // The scripted enemy's forced move: the Hunchback stands facing south next to the Atlas.
    ASSERT_TRUE(run_until([&] { return hint_on_show("enemy_moving"); }));
    wait_for_show_animation();
    auto [forced_move, forced_bare] = shoot("forced_enemy_move");
    (void)forced_bare;
    EXPECT_EQ(hunchback()->hex_position, TutorialBattleController::ENEMY_MOVEMENT_TARGET_HEX);
    expect_on_screen(panel_rect(), "enemy_moving panel");
    EXPECT_GT(changed_share(forced_move, forced_bare, panel_rect()), 0.4f);
}

// With the real font: the text of every corner hint fits the corner panel, which does not grow and only
// scrolls what is longer.
TEST_P(TutorialScreenshot, EveryActionRequiredHintFitsTheCornerPanel) {
    auto* popup = h.tree->root()->add_child_as(std::make_unique<TutorialHintPopup>());
    frame();
    for (const std::string& id : TutorialContent::hint_ids()) {
        const Dict hint = TutorialContent::hint(id);
        if (!hint.has("button_text") || !hint.get_string("button_text").empty()) continue;
        SCOPED_TRACE(id);
        popup->show_hint(hint);
        frame(2);
        EXPECT_GT(popup->content_label->get_content_height(), 10.0f) << "the text is measured";
        for (RichTextLabel* label : {popup->title_label, popup->content_label, popup->tip_label})
            EXPECT_LE(label->get_content_height(), label->get_size().y + 1.0f) << label->get_name();
        EXPECT_LE(popup->center_container->get_global_rect().end().y,
                  TutorialHintPopup::CORNER_BOTTOM + 0.5f);
    }
    popup->hide_hint_silent();
    wait(0.3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TutorialScreenshot, ::testing::ValuesIn(test::SCREEN_SIZES),
                         test::size_param_name);

} // namespace
} // namespace vordane
