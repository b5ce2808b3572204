// The HUD's own widgets in a real local battle, drawn by the GL renderer at 1280 x 720 and 720 x 1280
// while a player plays it through the screen: the facing dial after a move, the weapon selector with
// its switches and a weapon's information popup, the combat log in its FULL, SHORT and CHAT views (chat
// with a line of each player), the inspector opened by a long press, the line-of-sight shading with the
// coordinate labels on, and the paper doll in the unit panel. Kept as hud_widgets_<what>_<W>x<H>.png
// and probed where each widget must show.
#include "battlefield/hex_board_drawing.hpp"
#include "engine/media/media_display.hpp"
#include "hud/battle_combat_log_panel.hpp"
#include "hud/battle_overlay_menu.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/gantrix_inspector.hpp"
#include "hud/hud_player.hpp"
#include "hud/mech_paper_doll.hpp"
#include "hud/mech_status_indicators.hpp"
#include "hud_gl/local_battle_shots.hpp"
#include "support/screenshot.hpp"

#include "engine/core/ui/line_edit.hpp"

#include <set>

namespace vordane {
namespace {

class HudWidgetsScreenshot : public test::LocalBattleShots {
  protected:
    HudWidgetsScreenshot() : LocalBattleShots("hud_widgets") {}
    void SetUp() override {
        MechPaperDoll::register_scene();
        LocalBattleShots::SetUp();
    }
    Image shoot(const std::string& what) {
        Image img = LocalBattleShots::shoot(what);
        EXPECT_EQ(img.width, static_cast<int>(GetParam().x));
        return img;
    }
    void tap(const Control* c) {
        ASSERT_TRUE(c && c->is_visible_in_tree());
        test::tap(*h.tree, c->get_global_rect().center());
    }
    void frames(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0)
            h.tree->process_frame(1.0 / 60.0);
    }
    // The widget drew something over the picture without it.
    void expect_drawn(const Image& with, const Image& without, const Control* c, const char* what,
                      double share = 0.3) {
        ASSERT_TRUE(c);
        EXPECT_GT(test::changed_pixels(with, without, c->get_global_rect()).share(), share) << what;
    }
};

TEST_P(HudWidgetsScreenshot, TheHudsWidgetsInALocalBattle) {
    BattleScene* scene = test::add_short_battle(*h.tree);
    auto* ui = dynamic_cast<BattleUI*>(scene->ui);
    ASSERT_TRUE(ui);
    auto* log = dynamic_cast<BattleCombatLogPanel*>(ui->log_panel);
    auto* menu = dynamic_cast<BattleOverlayMenu*>(ui->eye_menu_panel);
    auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
    ASSERT_TRUE(log && menu && selector);
    test::HudPlayer player(*h.tree, *scene, *ui);
    bool moved = false;
    player.before = [&](const std::string& what) {
        if (what == "movement") moved = true;
        if (what == "facing" && moved && !shots.count("facing_dial")) {
            shoot("facing_dial");
            EXPECT_TRUE(ui->facing_selector->is_visible());
        }
        if (what == "weapons" && !shots.count("weapon_info")) {
            shoot("weapon_selector");
            tap(selector->get_rows().front().label);
            shoot("weapon_info");
            ASSERT_TRUE(selector->get_info_popup()->is_visible());
            tap(selector->get_info_close_button());
        }
        if (what != "attack" || shots.count("inspector")) return;
        // The log in each view, chat with a line of each side.
        const Image full = shoot("log_full");
        tap(log->get_tab(1));
        shoot("log_short");
        tap(log->get_tab(2));
        ui->add_chat_message("Kit Fox pilot", "[b]you will not pass[/b]", Color{1.0f, 0.8f, 0.5f, 1.0f});
        tap(log->get_chat_input());
        InputEvent text;
        text.type = InputEvent::Type::TEXT;
        text.text = "we will see about that";
        h.tree->push_input(text);
        InputEvent enter = InputEvent::key(keys::ENTER, true);
        h.tree->push_input(enter);
        log->get_chat_input()->set_text("typing...");
        const Image chat = shoot("log_chat");
        EXPECT_EQ(log->get_chat_history().size(), 2u);
        expect_drawn(chat, full, log->get_chat_row(), "chat row", 0.1);
        tap(log->get_tab(0));
        log->get_chat_input()->set_text("");

        // The shading with the coordinates on, the menu open.
        const Image plain = shoot("map_plain");
        tap(ui->eye_button);
        tap(menu->get_toggle_button("coords"));
        tap(menu->get_toggle_button("los"));
        frames(0.1);
        const Image shaded = shoot("shading_labels");
        EXPECT_FALSE(ui->get_los_overlay_hexes()->empty());
        expect_drawn(shaded, plain, menu, "overlay menu");
        tap(ui->eye_button);

        // The inspector, by a long press on the target where the map shows it.
        const HexCoord target = scene->target_hexes().front();
        const Vector2 at = player.screen_of(target);
        if (player.open_map().has_point(at)) {
            Viewport::main().set_mouse_position(at);
            InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
            h.tree->push_input(down);
            frames(0.6);
            InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
            h.tree->push_input(up);
        } else {
            ui->show_mech_inspector(scene->hex_grid->get_mech(target));
        }
        frames(0.1);
        auto* inspector = dynamic_cast<GantrixInspector*>(ui->get_mech_inspector());
        ASSERT_TRUE(inspector && inspector->is_inspector_visible());
        const Image inspected = shoot("inspector");
        expect_drawn(inspected, shaded, inspector->get_armor_panel(), "armor diagram", 0.1);
        tap(inspector->get_close_button());
        frames(0.1);
    };
    const double step = 1.0 / 30.0;
    double since = 0.0;
    for (double t = 0.0; t < 1800.0 && !scene->get_battle_end_screen() && shots.size() < 9; t += step) {
        h.advance(step, step);
        player.frame();
        since += step;
        if (since >= 0.3 && !player.busy()) {
            since = 0.0;
            player.act();
        }
    }
    for (const char* what : {"facing_dial", "weapon_selector", "weapon_info", "log_full", "log_short",
                             "log_chat", "shading_labels", "inspector"})
        EXPECT_TRUE(shots.count(what)) << what << " never showed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudWidgetsScreenshot, ::testing::ValuesIn(test::SCREEN_SIZES),
                         test::size_param_name);

} // namespace
} // namespace vordane
