// The real HUD over a real local battle, drawn by the GL renderer at 1280 x 720 and 720 x 1280 while a
// player plays it through the screen (tests/hud/hud_player.hpp): the HUD over the board before an attack,
// the pause menu, each dialog the battle opens (movement type, also with the overlay menu open beside it,
// Confirm Movement, facing, weapons), the
// initiative screen, and the end-of-battle screen. Kept as hud_battle_<what>_<W>x<H>.png.
#include "battlefield/hex_board_drawing.hpp"
#include "engine/media/media_display.hpp"
#include "hud/battle_end_screen.hpp"
#include "hud/hud_player.hpp"
#include "hud/mech_status_indicators.hpp"
#include "hud_gl/local_battle_shots.hpp"
#include "support/screenshot.hpp"

#include <set>

namespace vordane {
namespace {

class BattleHudScreenshot : public test::LocalBattleShots {
  protected:
    BattleHudScreenshot() : LocalBattleShots("hud_battle") {}
};

TEST_P(BattleHudScreenshot, TheHudThroughALocalBattle) {
    BattleScene* scene = test::add_short_battle(*h.tree);
    auto* ui = dynamic_cast<BattleUI*>(scene->ui);
    ASSERT_TRUE(ui);
    test::HudPlayer player(*h.tree, *scene, *ui);
    player.before = [&](const std::string& what) {
        if (shots.count(what)) return;
        if (what == "attack") {
            // The HUD over the battle, then the pause menu over it.
            shoot("overview");
            test::tap(*h.tree, ui->pause_menu_button->get_global_rect().center());
            EXPECT_TRUE(h.tree->is_paused());
            shoot("pause_menu");
            ui->pause_menu_panel->resume_button->press();
            EXPECT_FALSE(h.tree->is_paused());
            shots.insert(what);
            return;
        }
        shoot(what);
        if (what == "movement") {
            // The dialog with the overlay menu opened beside it (the eye button of the unit panel).
            test::tap(*h.tree, ui->eye_button->get_global_rect().center());
            EXPECT_TRUE(ui->eye_menu_panel->is_visible());
            shoot("movement_overlay_menu");
            EXPECT_FALSE(ui->movement_selector_panel->get_global_rect().intersects(
                ui->eye_menu_panel->get_global_rect()));
            test::tap(*h.tree, ui->eye_button->get_global_rect().center());
            EXPECT_FALSE(ui->eye_menu_panel->is_visible());
        }
    };
    const double step = 1.0 / 30.0;
    double since = 0.0;
    bool initiative_shot = false;
    for (double t = 0.0; t < 1800.0 && !scene->get_battle_end_screen(); t += step) {
        h.advance(step, step);
        player.frame();
        if (!initiative_shot && scene->get_node_or_null("InitiativeScreen") && t > 1.0) {
            auto* screen = dynamic_cast<InitiativeScreen*>(scene->get_node_or_null("InitiativeScreen"));
            if (screen && screen->continue_button && screen->continue_button->is_visible_in_tree() &&
                screen->continue_button->get_modulate().a > 0.99f) {
                shoot("initiative");
                initiative_shot = true;
            }
        }
        since += step;
        if (since >= 0.3 && !player.busy()) {
            since = 0.0;
            player.act();
        }
    }
    ASSERT_TRUE(scene->get_battle_end_screen());
    h.advance(0.5);
    shoot("end_screen");
    for (const char* what : {"overview", "pause_menu", "movement", "movement_overlay_menu", "confirmation",
                             "facing", "weapons", "end_screen"})
        EXPECT_TRUE(shots.count(what)) << what << " never showed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BattleHudScreenshot, ::testing::ValuesIn(test::SCREEN_SIZES),
                         test::size_param_name);

} // namespace
} // namespace vordane
