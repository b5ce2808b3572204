// The map-overlay menu over a flat board under the stand-in scene: the label toggles reaching the
// terrain renderer, the line-of-sight shading (never over a living own unit, every hex tested, (0, 0)
// included, units blocking the view), its refresh as units move, fall and take turns, and the single
// line-of-sight drawing.
#include "hud/battle_overlay_menu.hpp"
#include "hud/hud_test_support.hpp"

#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ui/button.hpp"
#include "hud/hud_log_capture.hpp"

#include <algorithm>

using namespace vordane;
using namespace vordane::test;

namespace {

struct OverlayMenu : HudFixture {
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
    BattleOverlayMenu* menu = nullptr;
    Mech* own = nullptr;

    void build(Vector2 size = {1280, 720}) {
        HudFixture::build(size);
        Random::global().push_script({77});
        grid = scene->add_child_as(std::make_unique<HexGrid>());
        Random::global().clear_script();
        grid->hex_data = HexCellMap(12, 16);
        for (auto [hex, cell] : grid->hex_data)
            cell.set_map_walkable(true);
        auto r = std::make_unique<HexSurfaceRenderer>();
        r->set_name(HexBoardDrawing::RENDERER_NAME);
        renderer = grid->add_child_as(std::move(r));
        menu = dynamic_cast<BattleOverlayMenu*>(ui->eye_menu_panel);
        ASSERT_TRUE(menu);
        own = place("Atlas", {6, 8}, true);
    }
    Mech* place(const std::string& name, HexCoord hex, bool player) {
        Mech* m = scene->add_child_as(make_unit(name));
        m->hex_position = hex;
        m->is_player_controlled = player;
        grid->set_unit(hex, m);
        (player ? scene->player_mechs : scene->enemy_mechs).push_back(m);
        return m;
    }
    void move(Mech* m, HexCoord to) {
        grid->set_unit(m->hex_position, nullptr);
        m->hex_position = to;
        grid->set_unit(to, m);
    }
    // Buildings on the six hexes around `centre`: nothing beyond them can be seen from it.
    void wall_in(HexCoord centre) {
        for (HexCoord n : grid->get_neighbors(centre))
            grid->hex_data.at(n).terrain = TerrainType::BUILDING;
    }
    bool shaded(HexCoord hex) const {
        const auto& list = *menu->get_los_overlay_hexes();
        return std::any_of(list.begin(), list.end(), [&](const HexOverlayEntry& e) { return e.hex == hex; });
    }
};

} // namespace

TEST_F(OverlayMenu, TheEyeButtonOpensTheMenuUnderTheUnitPanel) {
    build();
    ui->update_unit_info(own);
    EXPECT_FALSE(menu->is_visible());
    tap(ui->eye_button);
    ASSERT_TRUE(menu->is_visible());
    const Rect2 panel = ui->info_panel->get_global_rect();
    const Rect2 r = menu->get_global_rect();
    EXPECT_NEAR(r.end().x, panel.end().x, 1.0f);
    EXPECT_NEAR(r.position.y, panel.end().y + 5 * ui->scale_factor, 1.0f);
    EXPECT_FLOAT_EQ(r.size.x, static_cast<float>(static_cast<int>(180 * ui->scale_factor)));
    // Over the menu the map input stands back.
    Viewport::main().set_mouse_position(r.center());
    EXPECT_TRUE(ui->is_mouse_over_eye_menu());
    EXPECT_TRUE(ui->is_mouse_over_log_panel());
    tap(ui->eye_button);
    EXPECT_FALSE(menu->is_visible());
}

TEST_F(OverlayMenu, LabelTogglesSwitchTheRenderersLabels) {
    build();
    ui->eye_menu_panel->toggle_visibility();
    std::vector<std::pair<std::string, bool>> changes;
    menu->overlay_changed.connect([&](const std::string& k, bool on) { changes.emplace_back(k, on); });
    struct Case {
        const char* key;
        const char* label;
        bool (HexSurfaceRenderer::*shown)() const;
    };
    for (const Case& c : {Case{"elevation", "📊 Elevation", &HexSurfaceRenderer::show_elevation_labels},
                          Case{"coords", "📍 Coordinates", &HexSurfaceRenderer::show_coordinates},
                          Case{"terrain", "🌲 Terrain Type", &HexSurfaceRenderer::show_terrain_type},
                          Case{"movement", "🚶 Move Cost", &HexSurfaceRenderer::show_movement_cost}}) {
        Button* b = menu->get_toggle_button(c.key);
        ASSERT_TRUE(b) << c.key;
        EXPECT_EQ(b->get_text(), std::string("○ ") + c.label);
        tap(b);
        EXPECT_TRUE((renderer->*c.shown)()) << c.key;
        EXPECT_TRUE(menu->is_overlay_active(c.key));
        EXPECT_EQ(b->get_text(), std::string("✓ ") + c.label);
        EXPECT_EQ(b->get_theme_stylebox("normal")->bg_color, Color(0.12f, 0.18f, 0.25f, 0.8f));
        tap(b);
        EXPECT_FALSE((renderer->*c.shown)()) << "two presses return it to off: " << c.key;
        EXPECT_FALSE(menu->is_overlay_active(c.key));
    }
    EXPECT_EQ(changes.size(), 8u);
    EXPECT_EQ(changes[0], (std::pair<std::string, bool>{"elevation", true}));
    EXPECT_FALSE(menu->is_overlay_active("nonsense"));

    // Without a renderer the toggle shows its state, warns, and changes nothing else: nothing is
    // announced either.
    renderer->set_name("elsewhere");
    LogCapture capture(*h.tree);
    tap(menu->get_toggle_button("los"));
    EXPECT_TRUE(menu->is_overlay_active("los"));
    EXPECT_FALSE(menu->get_los_overlay_visible());
    EXPECT_TRUE(capture.warned("surface_renderer not found"));
    tap(menu->get_toggle_button("coords"));
    EXPECT_TRUE(menu->is_overlay_active("coords"));
    EXPECT_EQ(changes.size(), 8u) << "no overlay_changed without a renderer";
}

TEST_F(OverlayMenu, ShadingCoversEveryHexNoLivingOwnUnitSees) {
    build();
    wall_in(own->hex_position);
    const Mech* dead = place("Hunchback", {1, 1}, true);
    const_cast<Mech*>(dead)->is_destroyed = true;
    ui->eye_menu_panel->toggle_visibility();
    const int requests = scene->count("update_overlays");
    tap(menu->get_toggle_button("los"));
    ASSERT_TRUE(ui->get_los_overlay_visible());
    EXPECT_EQ(scene->count("update_overlays"), requests + 1) << "the scene redraws its overlays";
    // Only the unit's hex and its six neighbours are seen.
    const auto& list = *ui->get_los_overlay_hexes();
    EXPECT_EQ(list.size(), 192u - 7u);
    EXPECT_FALSE(shaded(own->hex_position)) << "never over a living own unit";
    for (HexCoord n : grid->get_neighbors(own->hex_position))
        EXPECT_FALSE(shaded(n));
    EXPECT_TRUE(shaded({1, 1})) << "a destroyed unit sees nothing";
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().hex, (HexCoord{0, 0})) << "every hex is tested, the first one too";
    EXPECT_EQ(list.back().hex, (HexCoord{11, 15}));
    EXPECT_EQ(list.front().color, BattleOverlayMenu::SHADE_COLOR);

    // Switching it off empties the shared list in place.
    auto held = ui->get_los_overlay_hexes();
    tap(menu->get_toggle_button("los"));
    EXPECT_FALSE(ui->get_los_overlay_visible());
    EXPECT_TRUE(held->empty());
    EXPECT_EQ(scene->count("update_overlays"), requests + 2);
}

TEST_F(OverlayMenu, ShadingFollowsUnitsThatMoveFallOrTakeTheirTurn) {
    build();
    // An open board: a unit in the way hides what lies straight behind it.
    Mech* enemy = place("Locust", {6, 6}, false);
    ui->eye_menu_panel->toggle_visibility();
    tap(menu->get_toggle_button("los"));
    EXPECT_TRUE(shaded({6, 5})) << "the enemy blocks the hex behind it";
    EXPECT_TRUE(shaded({6, 0}));
    EXPECT_FALSE(shaded({6, 6})) << "the blocking unit itself is seen";

    // The enemy steps aside: the next frame shows the hexes behind it.
    int requests = scene->count("update_overlays");
    move(enemy, {9, 6});
    frame();
    EXPECT_FALSE(shaded({6, 5}));
    EXPECT_EQ(scene->count("update_overlays"), requests + 1);

    // The own unit moves behind a wall: the shading follows it.
    wall_in({2, 12});
    move(own, {2, 12});
    frame();
    EXPECT_TRUE(shaded({6, 5}));
    EXPECT_FALSE(shaded({2, 12}));
    EXPECT_TRUE(shaded({6, 8})) << "where it stood is out of sight now";

    // A second own unit is destroyed out in the open: what only it saw is shaded again.
    Mech* scout = place("Locust", {9, 2}, true);
    frame();
    EXPECT_FALSE(shaded({9, 0}));
    scout->is_destroyed = true;
    frame();
    EXPECT_TRUE(shaded({9, 0}));

    // Each activation recomputes it too; nothing changes when nothing moved.
    requests = scene->count("update_overlays");
    frame(5);
    EXPECT_EQ(scene->count("update_overlays"), requests);
    ui->update_unit_info(own);
    EXPECT_EQ(scene->count("update_overlays"), requests + 1);

    // Off and on again starts from the current positions.
    tap(menu->get_toggle_button("los"));
    move(own, {6, 8});
    tap(menu->get_toggle_button("los"));
    EXPECT_FALSE(shaded({6, 0}));
}

TEST_F(OverlayMenu, OnlineTheOwnUnitsAreThoseThePlayerControls) {
    build();
    scene->multiplayer = true;
    own->is_player_controlled = false;
    Mech* mine = place("Locust", {0, 0}, false);
    mine->is_player_controlled = true;
    wall_in({0, 0});
    wall_in({6, 8});
    ui->eye_menu_panel->toggle_visibility();
    tap(menu->get_toggle_button("los"));
    EXPECT_FALSE(shaded({0, 0}));
    EXPECT_TRUE(shaded({6, 8})) << "a unit of the list the player does not control sees nothing for it";
    // No own unit at all: nothing is computed.
    mine->is_player_controlled = false;
    tap(menu->get_toggle_button("los"));
    tap(menu->get_toggle_button("los"));
    EXPECT_TRUE(ui->get_los_overlay_hexes()->empty());
}

TEST_F(OverlayMenu, TheLineOfSightDrawingNamesItsVerdictFromAnyHex) {
    build();
    auto* vis = scene->add_child_as(std::make_unique<LoSVisualizer>());
    EXPECT_EQ(vis->get_z_index(), 100);
    EXPECT_EQ(vis->get_verdict_text(), "");
    vis->show_los(grid, {0, 0}, {0, 4});
    EXPECT_EQ(vis->get_verdict_text(), "CLEAR LoS") << "(0, 0) is a hex like any other";
    vis->update_draw_commands();
    EXPECT_FALSE(vis->get_draw_commands().empty());
    grid->hex_data.at({0, 2}).terrain = TerrainType::BUILDING;
    EXPECT_EQ(vis->get_verdict_text(), "BLOCKED");
    grid->hex_data.at({0, 2}).terrain = TerrainType::LIGHT_WOODS;
    EXPECT_EQ(vis->get_verdict_text(), "PARTIAL (+1)");
    vis->hide_los();
    vis->update_draw_commands();
    EXPECT_TRUE(vis->get_draw_commands().empty());
}
