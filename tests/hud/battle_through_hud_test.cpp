// A local battle played through the real battle scene and the real HUD, the player's side driven only by
// synthetic pointer events: taps on hexes of the map (panned with middle-button drags when a hex lies
// under the HUD), on the initiative screen's buttons, on the movement-type dialog, the "Confirm Movement"
// ✓, the facing dial, the weapon switches and FIRE, the physical-attack dialog and END, from the first
// activation to the end-of-battle screen and its MAIN MENU button. Along the way the combat log's views
// and chat line, the overlay menu's line-of-sight shading, a weapon's information popup and the unit
// inspector (by a long press, which must not also tap the hex) are used the same way.
#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/random.hpp"
#include "hud/battle_end_screen.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_player.hpp"
#include "hud/hud_test_support.hpp"
#include "hud/hud_widget_checks.hpp"

#include <limits>

using namespace vordane;
using namespace vordane::test;

TEST(BattleThroughTheHud, ALocalBattleFromTheFirstActivationToTheEndScreen) {
    static std::vector<std::string> scenes_made;
    SceneRegistry::register_scene(MAIN_MENU_SCENE, [] {
        scenes_made.push_back(MAIN_MENU_SCENE);
        return std::make_unique<Node>("MainMenu");
    });
    TreeHarness h;
    Viewport::main().set_size(1280, 720);
    // The board with its terrain renderer, whose labels and overlays the overlay menu switches.
    HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
    // Enough enemy armour that the battle lasts several volleys of the player's.
    BattleScene* scene = add_short_battle(*h.tree, 12);
    auto* ui = dynamic_cast<BattleUI*>(scene->ui);
    ASSERT_TRUE(ui) << "the battle scene builds the real HUD";
    EXPECT_EQ(ui->get_battle_scene(), scene);

    HudPlayer player(*h.tree, *scene, *ui);
    HudWidgetChecks checks(*h.tree, *scene, *ui, player);
    player.before = [&](const std::string& what) { checks.before(what); };
    int own_activations = 0;
    scene->turn_manager->unit_activated.connect([&](Mech* m) {
        if (std::find(scene->player_mechs.begin(), scene->player_mechs.end(), m) != scene->player_mechs.end())
            ++own_activations;
    });
    double since_action = 0.0;
    const double step = 1.0 / 30.0;
    for (double t = 0.0; t < 1800.0 && !scene->get_battle_end_screen(); t += step) {
        h.advance(step, step);
        player.frame();
        since_action += step;
        if (since_action >= 0.3 && !player.busy()) {
            since_action = 0.0;
            player.act();
        }
    }
    ASSERT_TRUE(scene->is_battle_over()) << "taps " << player.taps << ", own activations " << own_activations;
    auto* end_screen = dynamic_cast<BattleEndScreen*>(scene->get_battle_end_screen());
    ASSERT_TRUE(end_screen) << "the HUD's end-of-battle screen";
    EXPECT_TRUE(end_screen->player_won);
    EXPECT_TRUE(ui->game_over_visible) << "the game-over panel shows too";
    // The screen shows the battle's own summary: the kill is the player's, highlighted.
    ASSERT_EQ(end_screen->stat_rows.size(), 5u);
    EXPECT_EQ(end_screen->stat_rows[4].player->get_text(), "1");
    EXPECT_EQ(end_screen->stat_rows[4].player->get_theme_color("font_color"), BattleEndScreen::PLAYER_BETTER);
    EXPECT_EQ(end_screen->battle_stats.get_int("turns", 0), scene->turn_manager->current_turn);

    // The player's side was played through the HUD's controls.
    EXPECT_GE(player.facings, 2) << "deployment and after a move";
    EXPECT_GE(player.movement_choices, 1);
    EXPECT_GE(player.confirmations, 1);
    EXPECT_GE(player.fires, 2);
    EXPECT_GE(player.end_presses, 1) << "END starts the next round";
    EXPECT_GE(player.initiative_presses, 2);
    EXPECT_GE(own_activations, 2);
    // The weapons were switched on in the selector, and the log, the overlay menu and the inspector
    // were used along the way.
    EXPECT_GE(player.switches, 2);
    checks.expect_all_done();

    HexGrid::set_drawing_factory({});
    h.advance(0.5);
    end_screen->main_menu_button->press();
    ASSERT_FALSE(scenes_made.empty());
    EXPECT_EQ(scenes_made.back(), MAIN_MENU_SCENE);
}
