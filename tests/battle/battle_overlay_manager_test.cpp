// The hex overlays: the order, colours and heights of the built list in battle and in deployment, the
// preview hiding the reach, the pulses on the manual clock, the hand-over to the board's renderer, and
// the line-of-sight state shared with the HUD.
#include "battle/battle_overlay_manager.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "battlefield/mech.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;
using BOM = BattleOverlayManager;

namespace {

// One entry as the tests spell it: hex, colour, elevation.
struct E {
    HexCoord hex;
    Color color;
    // Height at which the entry is drawn. For a layer the manager builds itself it is the cell's
    // elevation plus that layer's own lift.
    double elevation;
};

// Compares within 1e-4, because the colours are floats widened to double and the heights are sums.
// That is loose enough for rounding but still tells a lift of 0.5 from one of 0.6. The hex must
// match exactly.
bool same(const HexOverlayEntry& a, const E& b) {
    auto near = [](double x, double y) { return std::fabs(x - y) < 1e-4; };
    return a.hex == b.hex && near(a.color.r, b.color.r) && near(a.color.g, b.color.g) &&
           near(a.color.b, b.color.b) && near(a.color.a, b.color.a) && near(a.elevation, b.elevation);
}

// Text for failure messages: coordinates, alpha and elevation. Red, green and blue are left out,
// so two entries that differ just in hue read the same here.
std::string describe(const std::vector<HexOverlayEntry>& list) {
    std::string text;
    for (const auto& e : list)
        text += "(" + std::to_string(e.hex.q) + "," + std::to_string(e.hex.r) + " a" +
                std::to_string(e.color.a) + " e" + std::to_string(e.elevation) + ") ";
    return text;
}

// Compares entry by entry, so the drawing order counts as well as the content. The size check
// comes first because ASSERT_EQ leaves this helper on a mismatch, which keeps expected[i] in
// range. It does not leave the calling test, which goes on with its next statement.
void expect_list(const std::vector<HexOverlayEntry>& list, const std::vector<E>& expected) {
    ASSERT_EQ(list.size(), expected.size()) << describe(list);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_TRUE(same(list[i], expected[i])) << "entry " << i << ": " << describe(list);
}

// A HUD that keeps the line-of-sight state itself.
struct FakeHud : LosOverlaySource {
    bool visible = false;
    // Held by shared pointer and handed out as that same pointer, so a test can add hexes after
    // the manager has synced and see whether they show up.
    std::shared_ptr<std::vector<HexOverlayEntry>> hexes = std::make_shared<std::vector<HexOverlayEntry>>();
    bool get_los_overlay_visible() const override { return visible; }
    std::shared_ptr<const std::vector<HexOverlayEntry>> get_los_overlay_hexes() const override {
        return hexes;
    }
};

constexpr Color SHADE{0.05f, 0.05f, 0.08f, 0.55f};

// Puts a 12 by 16 board with a drawing into a tree and connects a manager to it. Two cells are off
// level ground, {2, 3} at 2 and {4, 4} at -1, so that expected heights show whether the terrain
// was added.
class OverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto board = std::make_unique<HexGrid>();
        board->set_drawing(std::make_unique<HexBoardDrawing>());
        // The tree takes ownership of the board here; the fixture keeps a plain pointer that is
        // valid as long as the tree holds it.
        grid = h.tree->root()->add_child_as(std::move(board));
        // The map is replaced before the two elevations are set, since assigning it afterwards
        // would discard them.
        grid->hex_data = HexCellMap(12, 16);
        grid->hex_data.at({2, 3}).elevation = 2;
        grid->hex_data.at({4, 4}).elevation = -1;
        renderer = HexBoardDrawing::get_renderer(*grid);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // the renderer without checking it again.
        ASSERT_NE(renderer, nullptr);
        manager.setup(grid);
        // Connected after setup, so the count covers what the test itself sets off.
        manager.overlays_updated.connect([this] { ++updates; });
        // t = 0 puts both pulses at their middle: 0.525 and 0.55.
        h.time.clock.set_usec(0);
    }

    // Members are destroyed in reverse order, so the manager goes before the tree that owns its
    // board.
    test::TreeHarness h;
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
    BattleOverlayManager manager;
    Mech unit;
    int updates = 0;
};

} // namespace

// Movement and target hexes lie 0.5 above their cell, tutorial hexes 0.6 and the active unit 0.7.
// For example {4, 4} gives -1 + 0.5 = -0.5, and the active {2, 3} gives 2 + 0.7 = 2.7. Layers are
// not merged: {2, 3} appears once as reach and once as the active unit. The shading arrives as
// finished entries and keeps its own 0.0.
TEST_F(OverlayTest, BattleListOrderColoursAndHeights) {
    manager.set_los_overlay({{HexCoord{9, 9}, SHADE, 0.0}}, true);
    manager.set_reachable_hexes({{2, 3}, {3, 3}});
    manager.set_target_hexes({{4, 4}});
    manager.set_physical_target_hexes({{5, 5}});
    manager.set_active_unit_hex({2, 3});
    manager.set_tutorial_hexes({{6, 6}, {7, 7}});

    expect_list(manager.build_overlays(), {
                                              {{9, 9}, SHADE, 0.0},
                                              {{2, 3}, BOM::REACHABLE_COLOR, 2.5},
                                              {{3, 3}, BOM::REACHABLE_COLOR, 0.5},
                                              {{4, 4}, BOM::TARGET_COLOR, -0.5},
                                              {{5, 5}, BOM::PHYSICAL_TARGET_COLOR, 0.5},
                                              {{2, 3}, BOM::ACTIVE_UNIT_COLOR.with_alpha(0.525f), 2.7},
                                              {{6, 6}, BOM::TUTORIAL_COLOR.with_alpha(0.55f), 0.6},
                                              {{7, 7}, BOM::TUTORIAL_COLOR.with_alpha(0.55f), 0.6},
                                          });

    // The shading is drawn only while visible.
    manager.set_los_overlay({{HexCoord{9, 9}, SHADE, 0.0}}, false);
    // Eight entries before, less the one of shading.
    EXPECT_EQ(manager.build_overlays().size(), 7u);
}

TEST_F(OverlayTest, DeploymentShowsTheZoneInsteadOfMovementAndTargets) {
    // The unit makes one of the two zone hexes occupied, so both zone colours appear in the same
    // list.
    grid->set_unit({2, 3}, &unit);
    manager.set_deployment_phase(true);
    manager.set_deployment_hexes({{2, 3}, {3, 3}});
    manager.set_reachable_hexes({{0, 0}});
    manager.set_preview_path({{0, 0}, {0, 1}});
    manager.set_target_hexes({{1, 1}});
    manager.set_physical_target_hexes({{1, 2}});
    manager.set_los_overlay({{HexCoord{9, 9}, SHADE, 0.0}}, true);
    manager.set_active_unit_hex({3, 3});
    manager.set_tutorial_hexes({{3, 3}});

    expect_list(manager.build_overlays(), {
                                              {{9, 9}, SHADE, 0.0},
                                              {{2, 3}, BOM::DEPLOYMENT_OCCUPIED_COLOR, 2.5},
                                              {{3, 3}, BOM::DEPLOYMENT_FREE_COLOR, 0.5},
                                              {{3, 3}, BOM::ACTIVE_UNIT_COLOR.with_alpha(0.525f), 0.7},
                                              {{3, 3}, BOM::TUTORIAL_COLOR.with_alpha(0.55f), 0.6},
                                          });
    // Three cases: free inside the zone, occupied inside the zone, and outside the zone.
    EXPECT_TRUE(manager.is_valid_deployment_hex({3, 3}));
    EXPECT_FALSE(manager.is_valid_deployment_hex({2, 3}));
    EXPECT_FALSE(manager.is_valid_deployment_hex({4, 3}));

    // Occupancy is read at build time.
    grid->set_unit({2, 3}, nullptr);
    // Index 1, because the visible shading still takes index 0.
    EXPECT_TRUE(same(manager.build_overlays()[1], {{2, 3}, BOM::DEPLOYMENT_FREE_COLOR, 2.5}));
}

TEST_F(OverlayTest, DeploymentWithoutZoneDrawsTheBattleSetsAndSwitchingOffForgetsTheZone) {
    manager.set_deployment_phase(true);
    manager.set_reachable_hexes({{0, 0}});
    manager.set_target_hexes({{1, 1}});
    // The phase flag alone does not switch the drawing over; while the zone is empty, reach and
    // targets are still listed.
    expect_list(manager.build_overlays(),
                {{{0, 0}, BOM::REACHABLE_COLOR, 0.5}, {{1, 1}, BOM::TARGET_COLOR, 0.5}});

    // One zone hex now replaces both battle entries, hence a size of 1.
    manager.set_deployment_hexes({{5, 14}});
    EXPECT_EQ(manager.build_overlays().size(), 1u);
    manager.set_deployment_phase(false);
    EXPECT_TRUE(manager.deployment_hexes.empty());
    manager.set_deployment_phase(true);
    // Two again: the reach and the target outlived the phase change, while the zone did not come
    // back with the flag.
    EXPECT_EQ(manager.build_overlays().size(), 2u);
}

// The last hex of the path takes the destination colour and the ones before it the path colour.
TEST_F(OverlayTest, PreviewHidesTheReachUntilCleared) {
    manager.set_reachable_hexes({{3, 3}, {3, 4}, {3, 5}});
    manager.set_preview_path({{3, 3}, {3, 4}});
    expect_list(manager.build_overlays(),
                {{{3, 3}, BOM::PREVIEW_PATH_COLOR, 0.5}, {{3, 4}, BOM::PREVIEW_DESTINATION_COLOR, 0.5}});
    // The alphas are also checked as plain numbers, because a comparison with the constants would
    // still pass if the constants themselves changed.
    EXPECT_FLOAT_EQ(manager.build_overlays()[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(manager.build_overlays()[1].color.a, 0.6f);
    EXPECT_EQ(manager.get_preview_destination(), HexCoord(3, 4));

    manager.clear_preview_path();
    EXPECT_EQ(manager.get_preview_destination(), HexCoord::invalid());
    // The reach was hidden, not dropped, so all three hexes return without being set again.
    EXPECT_EQ(manager.build_overlays().size(), 3u);
    EXPECT_TRUE(manager.is_hex_in_movement_range({3, 5}));
    EXPECT_FALSE(manager.is_hex_in_movement_range({4, 5}));
}

TEST_F(OverlayTest, PulsesStayInTheirBandsAndMoveWithTheClock) {
    // Milliseconds. The periods are about 1257 and 1571 ms, so 20000 ms covers more than twelve
    // full pulses of each, and the step of 7 samples them finely.
    for (uint64_t t = 0; t < 20000; t += 7) {
        const float active = BOM::active_unit_alpha(t);
        const float tutorial = BOM::tutorial_alpha(t);
        ASSERT_GE(active, 0.35f - 1e-6f) << t;
        ASSERT_LE(active, 0.70f + 1e-6f) << t;
        ASSERT_GE(tutorial, 0.3f - 1e-6f) << t;
        ASSERT_LE(tutorial, 0.8f + 1e-6f) << t;
    }
    // Peaks a quarter period in: sin(0.005 t) = 1 near t = 314 ms, sin(0.004 t) = 1 near t = 393 ms.
    EXPECT_NEAR(BOM::active_unit_alpha(314), 0.70f, 1e-4f);
    EXPECT_NEAR(BOM::tutorial_alpha(393), 0.8f, 1e-4f);

    // The list takes the pulse from the clock when it is built.
    manager.set_active_unit_hex({1, 1});
    manager.set_tutorial_hexes({{2, 2}, {5, 5}});
    // The clock is set in microseconds while the alpha functions take milliseconds, hence the
    // factor of 1000.
    h.time.clock.set_usec(314 * 1000);
    std::vector<HexOverlayEntry> list = manager.build_overlays();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list[0].color.a, BOM::active_unit_alpha(314));
    // At 314 ms the tutorial pulse is at about 0.55 + 0.25 * sin(1.256) = 0.788, short of its
    // peak, so mixing up the two pulses would show.
    EXPECT_FLOAT_EQ(list[1].color.a, BOM::tutorial_alpha(314));
    EXPECT_FLOAT_EQ(list[2].color.a, list[1].color.a);
}

// The active unit and the tutorial hexes are tried one after the other, so each is shown to be
// enough by itself.
TEST_F(OverlayTest, ContinuousUpdateWhileSomethingPulses) {
    EXPECT_FALSE(manager.needs_continuous_update());
    manager.set_active_unit_hex({1, 1});
    EXPECT_TRUE(manager.needs_continuous_update());
    manager.clear_active_unit_hex();
    manager.set_tutorial_hexes({{2, 2}});
    EXPECT_TRUE(manager.needs_continuous_update());
    manager.clear_tutorial_hexes();
    EXPECT_FALSE(manager.needs_continuous_update());
    // Each of the four announced a change.
    EXPECT_EQ(updates, 4);
}

TEST_F(OverlayTest, RenderHandsEachNewListToTheRenderer) {
    manager.set_reachable_hexes({{1, 1}});
    manager.update_and_render();
    // Setting the reach and rendering it give one announcement between them, not two.
    EXPECT_EQ(updates, 1);
    expect_list(renderer->pending_overlays, {{{1, 1}, BOM::REACHABLE_COLOR, 0.5}});
    EXPECT_EQ(renderer->pending_overlays_hex_grid, grid);

    // The next render replaces the list whole, and an empty one removes every highlight.
    manager.set_reachable_hexes({{2, 2}, {3, 3}});
    manager.update_and_render();
    EXPECT_EQ(renderer->pending_overlays.size(), 2u);
    manager.clear_all();
    manager.update_and_render();
    EXPECT_TRUE(renderer->pending_overlays.empty());
    // Three rounds of change and render, one announcement each; the empty list counts like the
    // others.
    EXPECT_EQ(updates, 3);
}

TEST_F(OverlayTest, RenderWithoutBoardOrRendererDoesNothing) {
    BattleOverlayManager no_board;
    // Shared by both managers below; it must stay at 0 because no list ever reaches a renderer.
    int seen = 0;
    no_board.overlays_updated.connect([&] { ++seen; });
    no_board.update_and_render();

    HexGrid bare; // never entered a tree: no renderer
    BattleOverlayManager no_renderer;
    no_renderer.overlays_updated.connect([&] { ++seen; });
    no_renderer.setup(&bare);
    no_renderer.set_reachable_hexes({{1, 1}});
    no_renderer.update_and_render();
    EXPECT_EQ(seen, 0);

    // A freed board is forgotten rather than touched.
    {
        auto doomed = std::make_unique<HexGrid>();
        // The board is destroyed at the end of this block, while the manager it was given to lives
        // on.
        no_renderer.setup(doomed.get());
    }
    EXPECT_EQ(no_renderer.get_hex_grid(), nullptr);
    no_renderer.update_and_render();
    // The reach belongs to the manager, not to the board, so its one entry can still be built.
    EXPECT_EQ(no_renderer.build_overlays().size(), 1u);
    EXPECT_EQ(seen, 0);
}

TEST_F(OverlayTest, ClearAllKeepsDeploymentAndLineOfSight) {
    manager.set_deployment_phase(true);
    manager.set_deployment_hexes({{0, 12}});
    manager.set_los_overlay({{HexCoord{9, 9}, SHADE, 0.0}}, true);
    manager.set_reachable_hexes({{1, 1}});
    manager.set_preview_path({{1, 1}});
    manager.set_target_hexes({{2, 2}});
    manager.set_physical_target_hexes({{3, 3}});
    manager.set_tutorial_hexes({{4, 4}});
    manager.set_active_unit_hex({5, 5});

    manager.clear_all();
    // The sets are checked directly, because during deployment the built list would hide reach and
    // targets even if they had not been cleared.
    EXPECT_TRUE(manager.reachable_hexes.empty());
    EXPECT_TRUE(manager.preview_path.empty());
    EXPECT_TRUE(manager.target_hexes.empty());
    EXPECT_TRUE(manager.physical_target_hexes.empty());
    EXPECT_TRUE(manager.tutorial_hexes.empty());
    EXPECT_EQ(manager.active_unit_hex, HexCoord::invalid());
    // The zone hex is listed, which also shows that the deployment phase itself is still on.
    expect_list(manager.build_overlays(), {{{9, 9}, SHADE, 0.0}, {{0, 12}, BOM::DEPLOYMENT_FREE_COLOR, 0.5}});
}

TEST_F(OverlayTest, LineOfSightIsSharedWithTheHud) {
    FakeHud hud;
    hud.visible = true;
    hud.hexes->push_back({{1, 1}, SHADE, 0.0});
    // Takes over both the visible flag and the pointer to the HUD's list.
    manager.sync_from_ui(&hud);
    EXPECT_TRUE(manager.los_overlay_visible);
    EXPECT_EQ(manager.build_overlays().size(), 1u);

    // The HUD rewrites its list in place: the next build shows it without another sync.
    hud.hexes->push_back({{2, 2}, SHADE, 0.0});
    EXPECT_EQ(manager.build_overlays().size(), 2u);

    // Clearing lets go of the HUD's list without emptying it.
    manager.clear_los_overlay();
    EXPECT_FALSE(manager.los_overlay_visible);
    EXPECT_TRUE(manager.get_los_overlay_hexes().empty());
    EXPECT_EQ(hud.hexes->size(), 2u);

    // Synced again: the shared list is back.
    manager.sync_from_ui(&hud);
    EXPECT_EQ(manager.build_overlays().size(), 2u);

    // Without a HUD nothing changes.
    manager.sync_from_ui(nullptr);
    EXPECT_TRUE(manager.los_overlay_visible);
    EXPECT_EQ(manager.get_los_overlay_hexes().size(), 2u);

    // A list set through the setter is a copy.
    std::vector<HexOverlayEntry> own = {{{3, 3}, SHADE, 0.0}};
    manager.set_los_overlay(own, true);
    own.clear();
    EXPECT_EQ(manager.get_los_overlay_hexes().size(), 1u);
}

// Each query is also asked about the other set's hex, so a lookup in the wrong set would fail.
TEST_F(OverlayTest, RangeQueries) {
    manager.set_target_hexes({{1, 1}});
    manager.set_physical_target_hexes({{2, 2}});
    EXPECT_TRUE(manager.is_hex_in_attack_range({1, 1}));
    EXPECT_FALSE(manager.is_hex_in_attack_range({2, 2}));
    EXPECT_TRUE(manager.is_hex_in_physical_range({2, 2}));
    EXPECT_FALSE(manager.is_hex_in_physical_range({1, 1}));
}
