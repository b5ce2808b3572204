// The battle HUD drawn by the real renderer under the offscreen GL driver, at 1280 x 720 and in portrait
// at 720 x 1280, over a generated board with units: the HUD at rest with the unit panel and the log, each
// order dialog, the facing and weapon choosers, the pause menu, the game-over panel and the end-of-battle
// screen. Each picture is kept as hud_<what>_<W>x<H>.png and probed where its panel must show.
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/random.hpp"
#include "engine/media/media_display.hpp"
#include "hud/battle_end_screen.hpp"
#include "hud/battle_overlay_menu.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_test_support.hpp"
#include "hud/mech_status_indicators.hpp"
#include "support/screenshot.hpp"

#include <functional>

namespace vordane {
namespace {

// Handed to the global random source just before the grid is made, so each run and both screen
// shapes get the same board. The count of shaded hexes in the line-of-sight test depends on it.
constexpr uint32_t BOARD_SEED = 1146;

// The pixels a probe of the rectangle looks at, every second one each way.
int pixel_count(const Rect2& r) {
    // Halves each side, so a 100 x 40 rectangle gives 50 x 20 = 1000 probes. The floor of 1 covers
    // slim or empty rectangles, whose product would be 0.
    return std::max(1, static_cast<int>(r.size.x / 2) * static_cast<int>(r.size.y / 2));
}

// Fixture that puts a board, three units and a filled HUD on screen for either shape. A test opens
// one panel, takes its picture with shoot(), and passes it to expect_drawn() with a second picture
// from without_hud(). The raw pointers are borrowed from the scene, which owns the nodes.
struct HudScreenshot : test::HudFixture, test::ScreenSizeParam {
    Camera2D* camera = nullptr;
    HexGrid* grid = nullptr;
    Mech* atlas = nullptr;
    Mech* hunchback = nullptr;
    Mech* locust = nullptr;

    // The order matters: the factories are set before the grid and units exist, the random script
    // before the grid is made, and the grid before place() puts units on it. A failed ASSERT here
    // skips the test body, though TearDown() still runs.
    void SetUp() override {
        ASSERT_TRUE(display().is_open());
        ASSERT_TRUE(display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        MechStatusIndicators::install();
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
        build(GetParam());
        camera = scene->add_child_as(std::make_unique<Camera2D>());
        camera->make_current();
        Random::global().push_script({BOARD_SEED});
        grid = scene->add_child_as(std::make_unique<HexGrid>());
        // The grid was added after the camera, so it is moved to the first place among the scene's
        // children.
        scene->move_child(grid, 0);
        // Creates a unit, hands it to the scene and returns a borrowed pointer. The single player
        // flag sets the control flag, the "team" entry and the list the unit joins, so the three
        // cannot disagree.
        auto place = [&](const char* name, int tonnage, HexCoord hex, int facing, bool player) {
            auto unit = test::make_unit(name, 4, 6, tonnage <= 50 ? 4 : 0);
            unit->tonnage = tonnage;
            unit->hex_position = hex;
            unit->facing = facing;
            unit->is_player_controlled = player;
            unit->set_meta("team", player ? "player" : "enemy");
            unit->weapons = Array{
                Dict{{"name", "Large Laser"}, {"damage", 8}, {"heat", 8}, {"long_range", 15}},
                Dict{{"name", "AC/20"}, {"damage", 20}, {"heat", 7}, {"long_range", 9}},
                Dict{{"name", "LRM 20"}, {"damage", 12}, {"heat", 6}, {"min_range", 6}, {"long_range", 21}},
                Dict{{"name", "SRM 6"}, {"damage", 12}, {"heat", 4}, {"long_range", 9}}};
            Mech* raw = scene->add_child_as(std::move(unit));
            // The unit is registered on its hex first, then its picture is placed from the grid
            // and turned to its facing.
            grid->set_unit(hex, raw);
            raw->update_visual_position(grid);
            raw->update_facing_visual();
            (player ? scene->player_mechs : scene->enemy_mechs).push_back(raw);
            return raw;
        };
        atlas = place("Atlas", 100, {5, 10}, 0, true);
        hunchback = place("Hunchback", 50, {7, 9}, 0, true);
        locust = place("Locust", 20, {6, 6}, 3, false);
        camera->set_zoom({0.9f, 0.9f});
        // Centres the view on a hex between the three units, which stand at {5, 10}, {7, 9} and
        // {6, 6}.
        camera->set_position(grid->hex_to_pixel({6, 8}));
        // Set before update_unit_info() below, which fills the unit panel. The heat of 17 is what
        // the heat bar probe later relies on.
        atlas->heat = 17;
        atlas->current_movement = 2;
        ui->update_turn_info(2, "player");
        ui->update_phase_info("Movement");
        ui->update_unit_info(atlas);
        ui->set_help_text("Click on an enemy to select weapons");
        for (const auto& [text, color] : std::vector<std::pair<std::string, Color>>{
                 {"=== ROUND 2 ===", colors::YELLOW},
                 {"Atlas wins initiative (9 vs 6)", Color{0.6f, 0.9f, 1.0f, 1}},
                 {"Locust moves to [6, 6]", colors::WHITE},
                 {"[Large Laser] HIT Locust in left_torso for 8 damage", colors::ORANGE},
                 {"Locust: heat 12/30", Color{1.0f, 0.6f, 0.2f, 1}}})
            ui->add_combat_message(text, color);
        ui->add_chat_message("Ana", "good luck", Color{0.7f, 0.9f, 1.0f, 1});
        frame(3);
    }
    // The factories and the random script are global, so they are cleared here to keep them from
    // reaching the next test, and the base teardown comes last.
    void TearDown() override {
        HexGrid::set_drawing_factory({});
        Mech::set_status_indicators_factory({});
        Random::global().clear_script();
        HudFixture::TearDown();
    }
    // Runs a frame first so that changes made just before the call are in the picture. The screen
    // size is part of the file name, so the two shapes do not overwrite each other.
    Image shoot(const std::string& what) {
        frame();
        Image img = test::shoot_png(*h.tree, size(), test::shot_name("hud", what, size()));
        EXPECT_EQ(img.width, static_cast<int>(GetParam().x));
        return img;
    }
    // The picture with the HUD layer hidden, to tell what the HUD adds.
    Image without_hud() {
        // Hides ui alone: the board and any layer a test added to the scene stay in the picture.
        // Take the HUD picture before calling this, since ui is shown again at the end but no
        // further frame is run.
        ui->hide();
        frame();
        Image img = test::render_frame(display(), *h.tree);
        ui->show();
        return img;
    }
    // Most of the control's rectangle differs from the bare board.
    void expect_drawn(const Image& img, const Image& bare, const Control* c, const char* what,
                      float share = 0.5f) {
        // For a 100 x 40 control there are 1000 probes, so more than 500 must differ at the
        // default share and more than 300 at 0.3. An empty rectangle fails, as the limit is then 0
        // and nothing can exceed it.
        ASSERT_TRUE(c) << what;
        Rect2 r = c->get_global_rect();
        EXPECT_GT(test::changed_pixels(img, bare, r).changed,
                  static_cast<int>(share * static_cast<float>(pixel_count(r))))
            << what;
    }
};

TEST_P(HudScreenshot, HudAtRestOverTheBoard) {
    // Shown before the first picture because this button is among the controls probed below.
    ui->show_cancel_movement_button();
    Image img = shoot("overview");
    Image bare = without_hud();
    expect_drawn(img, bare, ui->info_panel, "unit panel", 0.3f);
    expect_drawn(img, bare, ui->end_turn_button, "END");
    expect_drawn(img, bare, ui->log_panel, "combat log", 0.3f);
    expect_drawn(img, bare, ui->cancel_movement_button, "cancel button");
    // The heat bar's fill is orange (17 of 30) from its left end.
    Rect2 bar = ui->heat_bar->get_global_rect();
    // Looks three pixels in from the left end at mid height. At 17 of 30 the fill covers a little
    // over half the bar, so this point lies well inside it.
    Color fill = img.get_pixel(static_cast<int>(bar.position.x + 3), static_cast<int>(bar.center().y));
    EXPECT_GT(fill.r, 0.6f) << test::describe(fill);
    EXPECT_LT(fill.b, 0.3f) << test::describe(fill);
}

TEST_P(HudScreenshot, MovementTypeDialog) {
    // The jump allowance is given before the dialog opens, because the jump button is the one
    // probed.
    hunchback->jump_mp = 4;
    ui->show_movement_type_selector(hunchback);
    Image img = shoot("movement_dialog");
    expect_drawn(img, without_hud(), ui->movement_selector_panel->jump_button, "jump button");
}

TEST_P(HudScreenshot, PhysicalAttackDialog) {
    // The attacker's run of three hexes and a left arm with no structure left are set before the
    // dialog opens, so it is drawn for a unit in that state.
    atlas->movement_type_used = Mech::RUN;
    atlas->hexes_moved_this_turn = 3;
    atlas->structure["left_arm"] = Dict{{"current", 0}, {"max", 17}};
    ui->show_physical_attack_options(atlas, locust);
    Image img = shoot("physical_dialog");
    expect_drawn(img, without_hud(), ui->physical_attack_panel->charge_button, "charge button");
}

TEST_P(HudScreenshot, ConfirmationDialog) {
    // Both callbacks are empty, since the test only looks at the dialog and presses neither
    // button.
    ui->show_confirmation_dialog(
        "Confirm Movement", "Atlas: Walk to destination (Cost: 3 MP)", [] {}, [] {});
    Image img = shoot("confirmation");
    expect_drawn(img, without_hud(), ui->confirmation_panel->confirm_button, "tick");
}

TEST_P(HudScreenshot, FacingAndWeaponChoosers) {
    // Placed at the screen position of the Atlas's own hex, {5, 10}, so the selector appears
    // around a unit in view.
    ui->show_facing_selector_with_current(ui->get_battle_scene()->get_screen_position_for_hex({5, 10}), 0, 2);
    Image facing = shoot("facing_selector");
    expect_drawn(facing, without_hud(), ui->facing_selector, "facing selector", 0.4f);
    // Closed before the weapon dialog opens, so that the second picture shows one chooser only.
    ui->hide_facing_selector();
    // The range is passed by hand, not measured between the units. At 6 each of the four weapons
    // is in range, the LRM 20 exactly at its minimum.
    ui->show_weapon_selector(atlas, locust, 6);
    auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
    ASSERT_TRUE(selector);
    // Two rows are switched on directly, without taps, so the picture shows switches in both
    // states and FIRE with a selection behind it.
    selector->get_rows()[0].weapon_switch->toggle();
    selector->get_rows()[3].weapon_switch->toggle();
    Image weapons = shoot("weapon_selector");
    expect_drawn(weapons, without_hud(), selector->get_fire_button(), "FIRE");
}

// The longest names the player can field in the banner, the unit panel and the movement dialog's title,
// each wrapped and shrunk inside its box.
TEST_P(HudScreenshot, LongestUnitNames) {
    // The banner gets a layer of its own outside ui, so it stays in the picture taken without the
    // HUD. The pixel check therefore covers the dialog's title and not the banner.
    auto* layer = scene->add_child_as(std::make_unique<CanvasLayer>("BannerLayer", 5));
    auto* banner =
        dynamic_cast<ActiveMechIndicator*>(layer->add_child_as(ui->create_active_mech_indicator()));
    ASSERT_TRUE(banner);
    // The second name is as long as a loadout name may be and made of W alone, a very wide letter,
    // so it strains width as well as length.
    const std::pair<const char*, std::string> names[] = {
        {"long_names", "Mad Cat (Timber Wolf) Prime"},
        {"long_names_widest", std::string(test::LONGEST_LOADOUT_NAME, 'W')}};
    for (const auto& [what, name] : names) {
        // The name is stored on the unit first, because the unit panel and the dialog are given
        // the unit, while the banner takes the name as an argument.
        atlas->mech_name = name;
        banner->show_for_unit(name, false);
        ui->update_unit_info(atlas);
        ui->show_movement_type_selector(atlas);
        wait(1.0);
        Image img = shoot(what);
        expect_drawn(img, without_hud(), ui->movement_selector_panel->title, "title", 0.05f);
        ui->hide_movement_type_selector();
    }
}

// A library variant's weapons ("range_*" bands) at range 10: the long-range weapons can be switched on,
// the short ones say they are out of range without a number; the popups give the real bands.
TEST_P(HudScreenshot, WeaponRangesOfALibraryVariant) {
    atlas->mech_name = "Mad Cat (Timber Wolf) Prime";
    // At range 10 the first two weapons are in their medium bands, 9 to 15 and 8 to 14, and the
    // LRM 20 is past its minimum of 6. The pulse laser ends at 6 and the machine gun at 3, so both
    // are out of range.
    atlas->weapons = Array{Dict{{"name", "ER Large Laser"},
                                {"damage", 8},
                                {"heat", 12},
                                {"min_range", 0},
                                {"range_short", 8},
                                {"range_medium", 15},
                                {"range_long", 25},
                                {"type", "energy"}},
                           Dict{{"name", "LRM 20"},
                                {"damage", 20},
                                {"heat", 6},
                                {"min_range", 6},
                                {"range_short", 7},
                                {"range_medium", 14},
                                {"range_long", 21},
                                {"type", "missile"}},
                           Dict{{"name", "Medium Pulse Laser"},
                                {"damage", 6},
                                {"heat", 4},
                                {"min_range", 0},
                                {"range_short", 2},
                                {"range_medium", 4},
                                {"range_long", 6},
                                {"type", "energy"}},
                           Dict{{"name", "Machine Gun"},
                                {"damage", 2},
                                {"heat", 0},
                                {"min_range", 0},
                                {"range_short", 1},
                                {"range_medium", 2},
                                {"range_long", 3},
                                {"type", "ballistic"}}};
    atlas->heat = 12;
    locust->hexes_moved_this_turn = 7;
    ui->show_weapon_selector(atlas, locust, 10);
    auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
    ASSERT_TRUE(selector);
    selector->get_rows()[0].weapon_switch->toggle();
    selector->get_rows()[1].weapon_switch->toggle();
    Image weapons = shoot("weapon_ranges");
    expect_drawn(weapons, without_hud(), selector->get_fire_button(), "FIRE");
    tap(selector->get_rows()[1].label);
    ASSERT_TRUE(selector->get_info_popup()->is_visible());
    shoot("weapon_info_long_range");
    // The first popup is closed before the next row is tapped; left open, it could satisfy the
    // visibility check meant for the second.
    tap(selector->get_info_close_button());
    tap(selector->get_rows()[3].label);
    ASSERT_TRUE(selector->get_info_popup()->is_visible());
    shoot("weapon_info_out_of_range");
}

TEST_P(HudScreenshot, LineOfSightShadingAndLabels) {
    // Over the hilly board the player's two units leave whole stretches out of sight.
    tap(ui->eye_button);
    auto* menu = dynamic_cast<BattleOverlayMenu*>(ui->eye_menu_panel);
    ASSERT_TRUE(menu);
    tap(menu->get_toggle_button("coords"));
    tap(menu->get_toggle_button("los"));
    // Checked before the overlay's hexes are dereferenced on the next line, so a toggle that did
    // not work ends the test here.
    ASSERT_TRUE(ui->get_los_overlay_visible());
    const auto& shade = *ui->get_los_overlay_hexes();
    // Guards the loop at the end, which would pass without checking anything if no hex were
    // shaded.
    EXPECT_GT(shade.size(), 10u);
    // The fake scene has no overlay manager: the shading goes to the renderer as the manager would pass it.
    HexBoardDrawing::get_renderer(*grid)->render_overlays(shade, grid);
    Image img = shoot("shading_labels");
    expect_drawn(img, without_hud(), menu, "overlay menu");
    // Neither player unit's own hex may be shaded. The Locust is left out, as an enemy may well
    // stand out of sight.
    for (const Mech* own : {atlas, hunchback})
        for (const HexOverlayEntry& e : shade)
            EXPECT_NE(e.hex, own->hex_position) << own->mech_name;
}

TEST_P(HudScreenshot, PauseMenu) {
    // Opened through the HUD's own button, so the test also covers that a tap pauses the tree.
    tap(ui->pause_menu_button);
    ASSERT_TRUE(h.tree->is_paused());
    Image img = shoot("pause_menu");
    expect_drawn(img, without_hud(), ui->pause_menu_panel->quit_button, "quit button");
    ui->close_pause_menu();
}

TEST_P(HudScreenshot, GameOverAndAnnouncement) {
    ui->show_game_over("Atlas", "Locust", "Center torso destroyed");
    Image img = shoot("game_over");
    expect_drawn(img, without_hud(), ui->game_over_panel->return_button, "return button");
    // Raised while the game-over panel is still open, then given half a second before its picture.
    // That picture is kept for viewing and its pixels are not probed.
    ui->show_ammo_explosion_announcement("Locust");
    h.advance(0.5);
    shoot("announcement");
}

TEST_P(HudScreenshot, EndOfBattleScreen) {
    BattleStatsSummary summary;
    summary.duration = "07:45";
    summary.turns = 5;
    // The figures mirror each other: the 214 one side deals is what the other receives, and
    // likewise the 96.
    summary.player.total_damage = 214;
    summary.enemy.total_damage = 96;
    summary.player.total_received = 96;
    summary.enemy.total_received = 214;
    summary.player.accuracy = 58.3;
    summary.enemy.accuracy = 41.7;
    summary.player.criticals = 3;
    summary.enemy.criticals = 1;
    summary.player.kills = 2;
    summary.enemy.kills = 0;
    summary.player.mvp = {"Atlas", 140};
    summary.enemy.mvp = {"Locust", 60};
    // The end screen sits on its own layer outside ui, so hiding the HUD would not remove it. That
    // is why this test probes a colour instead of comparing two pictures.
    auto* layer = scene->add_child_as(std::make_unique<CanvasLayer>("EndLayer", BattleEndScreen::LAYER));
    auto screen = ui->create_battle_end_screen();
    // The typed pointer is taken before ownership moves to the layer, and setup() is called once
    // the screen is in the tree.
    auto* raw = dynamic_cast<BattleEndScreen*>(screen.get());
    layer->add_child(std::move(screen));
    raw->setup(std::optional<BattleStatsSummary>(summary), true, "PLAYER", "ENEMY",
               "All enemy units destroyed");
    Image img = shoot("end_screen");
    ASSERT_TRUE(raw->main_panel);
    Rect2 panel = raw->main_panel->get_global_rect();
    EXPECT_GE(panel.position.x, 0.0f);
    EXPECT_LE(panel.end().y, GetParam().y);
    // Ten pixels in from the left edge, at mid height, the panel's dark background must show, with
    // red between 0.05 and 0.15.
    Color inside = img.get_pixel(static_cast<int>(panel.position.x + 10), static_cast<int>(panel.center().y));
    EXPECT_NEAR(inside.r, 0.1f, 0.05f) << test::describe(inside);
}

// Runs each test above once per entry of SCREEN_SIZES; GetParam() gives the size that SetUp()
// builds the scene for.
INSTANTIATE_TEST_SUITE_P(Sizes, HudScreenshot, ::testing::ValuesIn(test::SCREEN_SIZES),
                         test::size_param_name);

} // namespace
} // namespace vordane
