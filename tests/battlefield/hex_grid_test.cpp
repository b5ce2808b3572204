// The board: geometry, neighbour and range order, occupancy and walkability, the seed choice at
// start-up through the services it consults, and its own path and reach searches.
#include "battlefield/board_services.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "battlefield/tutorial_map.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "rules/unit_view.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace vordane {
namespace {

using T = TerrainType;

// Occupants that are not battle units: the board records them without looking inside.
UnitView* fake_unit(int n) {
    // The units live in static storage, so the same index gives the same address in all tests and
    // a board may keep the pointer after its test ends. The index must be 0 to 7.
    static UnitView units[8];
    return &units[n];
}

// A board outside any tree with a flat CLEAR map at level 0 whose cells carry "walkable" like a
// generated map.
std::unique_ptr<HexGrid> flat_board() {
    auto grid = std::make_unique<HexGrid>();
    grid->hex_data = HexCellMap(12, 16);
    for (auto [hex, cell] : grid->hex_data)
        cell.set_map_walkable(true);
    return grid;
}

// Terrain and walkability are stored separately in a cell, so a test that changes one has to
// change the other. WATER is the one terrain marked unwalkable here; elevation and occupant stay
// as they were. The hex must be on the board.
void set_terrain(HexGrid& g, HexCoord h, T::Type t) {
    g.hex_data.at(h).terrain = t;
    g.hex_data.at(h).set_map_walkable(t != T::WATER);
}

// With a hexagon size of 64, a column step is 1.5 * 64 = 96 px to the right and half a row,
// 55.4256 px, down. A row step is sqrt(3) * 64 = 110.8513 px down.
TEST(HexGridGeometry, PixelPositions) {
    auto g = flat_board();
    EXPECT_EQ(g->hex_to_pixel({0, 0}), Vector2(0, 0));
    EXPECT_NEAR(g->hex_to_pixel({1, 0}).x, 96.0, 1e-4);
    EXPECT_NEAR(g->hex_to_pixel({1, 0}).y, 55.4256, 1e-3);
    EXPECT_NEAR(g->hex_to_pixel({0, 1}).y, 110.8513, 1e-3);
    g->hex_data.at({4, 4}).elevation = 3;
    g->hex_data.at({5, 5}).elevation = -1;
    // Each level shifts the point by 10 px, and y grows downward: level 3 subtracts 30, level -1
    // adds 10.
    EXPECT_NEAR(g->hex_to_pixel({4, 4}, true).y, g->hex_to_pixel({4, 4}).y - 30.0f, 1e-3);
    EXPECT_NEAR(g->hex_to_pixel({5, 5}, true).y, g->hex_to_pixel({5, 5}).y + 10.0f, 1e-3);
    // Off the board there is no elevation to apply.
    EXPECT_EQ(g->hex_to_pixel({-3, 20}, true), g->hex_to_pixel({-3, 20}));
}

TEST(HexGridGeometry, PixelRoundTripOverTheWholeBoard) {
    auto g = flat_board();
    int checked = 0;
    for (auto [hex, cell] : g->hex_data) {
        EXPECT_EQ(g->pixel_to_hex(g->hex_to_pixel(hex)), hex);
        // Anywhere well inside the hexagon maps to it as well.
        for (int i = 0; i < 6; ++i) {
            // 0.8 of the way to a corner is 51.2 px from the centre, inside the 55.4 px at which
            // the nearest edge lies. The sample therefore stays clear of borders, where rounding
            // could pick either hex.
            Vector2 inside =
                g->hex_to_pixel(hex).lerp(hex_geometry::hex_corner(g->hex_to_pixel(hex), 64.0, i), 0.8f);
            EXPECT_EQ(g->pixel_to_hex(inside), hex);
        }
        ++checked;
    }
    // 12 * 16 hexes. Without this count the test would also pass if the loop ran over an empty
    // map.
    EXPECT_EQ(checked, 192);
    // A point off the board gives the hex it lies in, not the nearest one on the board, so callers
    // have to check validity themselves.
    EXPECT_EQ(g->pixel_to_hex({-96.0f, -55.4256f}), (HexCoord{-1, 0}));
}

TEST(HexGridGeometry, NeighboursAndRangeOrder) {
    auto g = flat_board();
    // When q and r both grow, the steps add up: 11 + 15 = 26. With opposite signs one step can
    // change both, so 11 and -15 need just 15.
    EXPECT_EQ(g->hex_distance({0, 0}, {11, 15}), 26);
    EXPECT_EQ(g->hex_distance({0, 15}, {11, 0}), 15);
    // Neighbours come in a fixed direction order, as the (5, 5) case shows, and those off the
    // board are skipped without reordering the rest. The searches break ties by this order, so
    // changing it changes paths and reach lists.
    EXPECT_EQ(g->get_neighbors({0, 0}).to_vector(), (std::vector<HexCoord>{{0, 1}, {1, 0}}));
    EXPECT_EQ(g->get_neighbors({11, 15}).to_vector(), (std::vector<HexCoord>{{11, 14}, {10, 15}}));
    EXPECT_EQ(g->get_neighbors({5, 5}).to_vector(),
              (std::vector<HexCoord>{{5, 4}, {6, 4}, {4, 5}, {5, 6}, {4, 6}, {6, 5}}));

    // Unlike the neighbour list, a range includes its centre and is ordered by q, then r.
    EXPECT_EQ(g->get_hexes_in_range({0, 0}, 1), (std::vector<HexCoord>{{0, 0}, {0, 1}, {1, 0}}));
    EXPECT_EQ(g->get_hexes_in_range({5, 5}, 1),
              (std::vector<HexCoord>{{4, 5}, {4, 6}, {5, 4}, {5, 5}, {5, 6}, {6, 4}, {6, 5}}));
    EXPECT_EQ(g->get_hexes_in_range({5, 5}, 0), (std::vector<HexCoord>{{5, 5}}));
    // A negative range is empty rather than an error, and a centre off the board is not listed
    // itself.
    EXPECT_TRUE(g->get_hexes_in_range({5, 5}, -1).empty());
    EXPECT_TRUE(g->get_hexes_in_range({20, 20}, 0).empty());
    // One centre, a ring of 6 and a ring of 12, all of them on the board.
    EXPECT_EQ(g->get_hexes_in_range({5, 5}, 2).size(), 19u);
    // A huge range is every hex, in loop order, without looping over the range itself.
    std::vector<HexCoord> all = g->get_hexes_in_range({5, 5}, INT_MAX);
    EXPECT_EQ(all.size(), 192u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (HexCoord h : g->get_hexes_in_range({3, 9}, 4))
        EXPECT_LE(g->hex_distance(h, {3, 9}), 4);
    // A centre far off the board still finds the board's hexes in range, in the same loop order.
    for (HexCoord far : {HexCoord{40, 0}, HexCoord{-30, 40}, HexCoord{5, -1000}}) {
        // The ranges sit around the points where results change. From (-30, 40) the nearest hexes
        // are 30 steps away, so 29 finds none and 35 finds some; from (5, -1000) a range of 1000
        // just touches row 0 at q 0 to 5. INT_MAX would overflow if it were simply added to a
        // coordinate.
        for (int range : {29, 35, 1000, 5000, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << far << " range " << range);
            std::vector<HexCoord> expected;
            for (auto [hex, cell] : g->hex_data)
                if (g->hex_distance(hex, far) <= range) expected.push_back(hex);
            // The expected list is built in the map's own iteration order, so this comparison
            // checks order as well as content.
            EXPECT_EQ(g->get_hexes_in_range(far, range), expected);
        }
    }
    // 29 steps west of (40, 0) lies the whole last column.
    std::vector<HexCoord> column = g->get_hexes_in_range({40, 0}, 29);
    EXPECT_EQ(column.size(), 16u);
    EXPECT_TRUE(std::all_of(column.begin(), column.end(), [](HexCoord h) { return h.q == 11; }));
}

TEST(HexGridStore, OffBoardQueriesAreSafe) {
    auto g = flat_board();
    for (HexCoord off : {HexCoord{-1, 0}, HexCoord{12, 3}, HexCoord{0, 16}, HexCoord::invalid()}) {
        EXPECT_EQ(g->get_unit(off), nullptr);
        EXPECT_EQ(g->get_terrain(off), T::CLEAR);
        EXPECT_EQ(g->get_elevation(off), 0);
        // Terrain and elevation off the board look like an ordinary flat CLEAR hex; of these
        // queries, the cost of 999 is the one that sets it apart.
        EXPECT_EQ(g->get_terrain_cost(off), 999);
        // Placing a unit off the board is ignored: nothing is stored, and the next line reads null
        // again.
        g->set_unit(off, fake_unit(0));
        EXPECT_EQ(g->get_unit(off), nullptr);
    }
    // A board whose map is not built yet answers the same way instead of crashing.
    HexGrid empty;
    EXPECT_EQ(empty.get_terrain({3, 3}), T::CLEAR);
    EXPECT_EQ(empty.get_terrain_cost({3, 3}), 999);
    EXPECT_TRUE(empty.find_path({0, 0}, {1, 1}).empty());
    EXPECT_TRUE(empty.get_reachable_hexes({0, 0}, 5).empty());
}

TEST(HexGridStore, LeavingAHexRestoresTheMapsOwnWalkability) {
    auto g = flat_board();
    set_terrain(*g, {3, 3}, T::WATER);
    UnitView* unit = fake_unit(1);

    // Placement does not ask whether the hex is walkable, so a unit can stand where the path
    // search would not lead it.
    g->set_unit({3, 3}, unit); // a jump into the water
    EXPECT_EQ(g->get_unit({3, 3}), unit);
    EXPECT_FALSE(g->is_walkable({3, 3}));
    g->set_unit({3, 3}, nullptr);
    EXPECT_EQ(g->get_unit({3, 3}), nullptr);
    EXPECT_FALSE(g->is_walkable({3, 3})) << "water stays unwalkable after the unit leaves";
    // The start is right beside the water, so the empty path comes from the goal being unwalkable
    // and not from distance.
    EXPECT_TRUE(g->find_path({3, 4}, {3, 3}).empty());

    g->set_unit({4, 4}, unit);
    EXPECT_FALSE(g->is_walkable({4, 4}));
    g->set_unit({4, 4}, nullptr);
    EXPECT_TRUE(g->is_walkable({4, 4}));

    // The tutorial map carries no "walkable": occupied hexes are unwalkable, empty ones read as walkable.
    HexGrid tutorial;
    tutorial.hex_data = generate_tutorial_map_data(12, 16);
    // The flag has three states: true, false and not set. A hex with no flag counts as walkable
    // while it is empty.
    EXPECT_FALSE(tutorial.hex_data.at({2, 2}).walkable.has_value());
    tutorial.set_unit({2, 2}, unit);
    EXPECT_FALSE(tutorial.is_walkable({2, 2}));
    tutorial.set_unit({2, 2}, nullptr);
    EXPECT_TRUE(tutorial.is_walkable({2, 2}));
    // A unit's visit must leave the flag unset, not turn it into an explicit true; otherwise the
    // map's own data would change through mere occupancy.
    EXPECT_FALSE(tutorial.hex_data.at({2, 2}).walkable.has_value());
}

TEST(HexGridStore, BattleUnitsAreFoundAsSuchAndOtherOccupantsAreNot) {
    auto g = flat_board();
    Mech mech;
    g->set_unit({1, 1}, &mech);
    g->set_unit({2, 2}, fake_unit(6));
    EXPECT_EQ(g->get_mech({1, 1}), &mech);
    EXPECT_EQ(g->get_unit({1, 1}), &mech);
    // The board must report the same identity that the unit gives for itself, since that is what
    // rules code compares.
    EXPECT_EQ(g->get_occupant({1, 1}), mech.occupant_identity());
    // Another kind of unit is an occupant to the rules but no battle unit.
    EXPECT_EQ(g->get_mech({2, 2}), nullptr);
    // A null from get_mech does not mean the hex is free. To test for occupancy, use has_unit.
    EXPECT_TRUE(g->has_unit({2, 2}));
    EXPECT_EQ(g->get_mech({3, 3}), nullptr);
    EXPECT_EQ(g->get_mech({-1, 0}), nullptr);
}

TEST(TutorialMap, FlatWithWoodsAlongTheBorder) {
    HexCellMap map = generate_tutorial_map_data(12, 16);
    ASSERT_EQ(map.size(), 192u);
    int woods = 0;
    for (auto [hex, cell] : map) {
        // The border is two hexes wide on each side: q 0, 1, 10, 11 and r 0, 1, 14, 15.
        bool border = hex.q <= 1 || hex.q >= 10 || hex.r <= 1 || hex.r >= 14;
        // The woods follow a fixed formula with no randomness. (0, 0) gives 0 and is wooded, (1,
        // 0) gives 7 and is clear, (0, 1) gives 13 % 10 = 3 and is just clear, and (1, 1) gives 20
        // % 10 = 0 and is wooded.
        bool expect_woods = border && (7 * hex.q + 13 * hex.r) % 10 < 3;
        EXPECT_EQ(cell.terrain, expect_woods ? T::LIGHT_WOODS : T::CLEAR) << hex;
        EXPECT_EQ(cell.elevation, 0);
        EXPECT_EQ(cell.unit, nullptr);
        EXPECT_FALSE(cell.walkable.has_value());
        // The start-up tests tell a generated map from this one by the presence of a zone, so the
        // tutorial map has to leave it unset.
        EXPECT_FALSE(cell.zone.has_value());
        woods += expect_woods;
    }
    // Makes sure the formula was exercised with both outcomes; a map without woods would otherwise
    // agree with a broken border test.
    EXPECT_GT(woods, 0);
    EXPECT_EQ(map.at({0, 0}).terrain, T::LIGHT_WOODS);
    EXPECT_EQ(map.at({5, 5}).terrain, T::CLEAR);
}

// --- Start-up -------------------------------------------------------------------------------------

class FakeNetworkManager : public Node, public MatchSeedSource {
  public:
    FakeNetworkManager(bool in_match, int64_t seed)
        : Node("NetworkManager"), in_match(in_match), seed(seed) {}
    bool is_in_match() const override { return in_match; }
    // The seed is reported even when there is no match, which lets a test show that the board
    // ignores it in that case.
    int64_t get_current_map_seed() const override { return seed; }
    bool in_match;
    int64_t seed;
};

class RecordingDrawing : public HexGridDrawing {
  public:
    // The event list is borrowed, not owned, and must still exist whenever the board calls back.
    explicit RecordingDrawing(std::vector<std::string>* events) : events(events) {}
    void board_starting(HexGrid& grid) override {
        // Records whether the map already exists at this moment, so that the test can pin down the
        // hook's place in the start-up order.
        events->push_back(grid.hex_data.empty() ? "starting (no map)" : "starting (map)");
    }
    void board_ready(HexGrid& grid) override {
        events->push_back(grid.is_redraw_queued() ? "ready (redraw queued)" : "ready");
    }
    void redraw(HexGrid&) override { events->push_back("redraw"); }
    std::vector<std::string>* events;
};

// Fixture for boards that start inside a tree. The services must be registered before start_board,
// because the board consults them once while it starts; one added later has no influence on the
// seed.
struct StartUp : ::testing::Test {
    test::TreeHarness harness;
    OutputCapture output;

    void SetUp() override { harness.tree->add_service(std::make_unique<Log>()); }
    // The factory is static and outlives each test. Left in place, it would give later boards a
    // drawing that writes to an event list already gone, and the test without any drawing would
    // fail.
    void TearDown() override { HexGrid::set_drawing_factory({}); }

    // Takes a general Value rather than a bool so that a test can also store a flag of the wrong
    // type.
    void mech_bay(Value flag) {
        auto node = std::make_unique<Node>("MechBayManager");
        node->set_meta("is_tutorial", std::move(flag));
        harness.tree->add_service(std::move(node));
    }
    void network(bool in_match, int64_t seed) {
        harness.tree->add_service(std::make_unique<FakeNetworkManager>(in_match, seed));
    }
    HexGrid* start_board() {
        // The tree owns the board; the returned pointer is for looking at it and is valid as long
        // as the tree keeps it.
        auto* grid = harness.tree->root()->add_child_as(std::make_unique<HexGrid>());
        harness.advance(0.0);
        return grid;
    }
    bool printed(const std::string& text) const {
        // Matches part of a line, so any text around the message does not matter.
        return std::any_of(output.printed.begin(), output.printed.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    bool warned(const std::string& text) const {
        return std::any_of(output.warnings.begin(), output.warnings.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(StartUp, TutorialFlagWinsOverALiveMatch) {
    mech_bay(true);
    network(true, 777);
    HexGrid* g = start_board();
    EXPECT_EQ(g->terrain_seed, TUTORIAL_MAP_SEED);
    // Comparing the whole map shows that the flat map was really built, not just that its seed was
    // recorded.
    EXPECT_EQ(g->hex_data, generate_tutorial_map_data(12, 16));
    EXPECT_TRUE(printed("Using TUTORIAL map (flat terrain) | seed=42424242"));
    EXPECT_TRUE(printed("Mapa TUTORIAL generado (plano) | seed=42424242"));
}

TEST_F(StartUp, OnlyABooleanTrueFlagMeansTutorial) {
    // An integer 1 would pass a loose truth test; the board must still treat it as no tutorial.
    mech_bay(1);
    HexGrid* g = start_board();
    EXPECT_NE(g->terrain_seed, TUTORIAL_MAP_SEED);
    EXPECT_TRUE(g->hex_data.at({0, 0}).zone.has_value()) << "a generated map";
}

TEST_F(StartUp, LiveMatchSeedBuildsTheSharedMap) {
    mech_bay(false);
    network(true, 777);
    HexGrid* g = start_board();
    EXPECT_EQ(g->terrain_seed, 777);
    // Clients of one match share nothing but the seed, so the generator's result may depend on
    // width, height and seed alone. Any other input would give the players different boards.
    ProceduralMapGenerator other_client(12, 16, 777);
    EXPECT_EQ(g->hex_data, other_client.generate_map());
    EXPECT_TRUE(printed("Using server map seed | seed=777"));
    EXPECT_TRUE(printed("Mapa procedural generado | seed=777"));
}

TEST_F(StartUp, MatchSeedZeroIsNeverTakenSilently) {
    network(true, 0);
    HexGrid* g = start_board();
    // Zero counts as "no seed received": the board warns and draws a random one instead.
    EXPECT_NE(g->terrain_seed, 0);
    EXPECT_TRUE(warned("Match map seed is 0"));
    EXPECT_TRUE(printed("Using random map seed"));
}

TEST_F(StartUp, WithoutAMatchTheSeedIsRandom) {
    network(false, 777);
    HexGrid* first = start_board();
    // Both boards start in the same tree with the same services, so a difference in seed can come
    // only from the random draw.
    HexGrid* second = start_board();
    EXPECT_NE(first->terrain_seed, 777);
    EXPECT_NE(first->terrain_seed, 0);
    EXPECT_NE(first->terrain_seed, second->terrain_seed);
    // The warning belongs to a live match that reports zero; playing without a match is normal and
    // stays quiet.
    EXPECT_FALSE(warned("Match map seed is 0"));
    EXPECT_TRUE(printed("Using random map seed"));
    // Rebuilding from the stored seed proves that it is the one the map was made with, so a random
    // board can be reproduced later.
    ProceduralMapGenerator rebuilt(12, 16, first->terrain_seed);
    EXPECT_EQ(first->hex_data, rebuilt.generate_map());
}

TEST_F(StartUp, DrawingSeamAndRedrawRequests) {
    std::vector<std::string> events;
    // The factory has to be set before the board starts, as the board gets its drawing during
    // start-up.
    HexGrid::set_drawing_factory([&] { return std::make_unique<RecordingDrawing>(&events); });
    HexGrid* g = start_board();
    ASSERT_NE(g->get_drawing(), nullptr);
    // The first hook runs before a map exists, the second after it is built and with a redraw
    // already requested. A drawing can therefore read the cells in board_ready but not in
    // board_starting.
    EXPECT_EQ(events, (std::vector<std::string>{"starting (no map)", "ready (redraw queued)"}));
    g->update_draw_commands();
    EXPECT_EQ(events.back(), "redraw");
    EXPECT_EQ(g->get_redraw_count(), 1u);

    // Flipping the debug setting requests a redraw on the next frame, once.
    EXPECT_FALSE(g->is_redraw_queued());
    // This is a plain field with no setter, so the change goes unnoticed until the board looks at
    // it during the next frame.
    g->debug_draw_surfaces = true;
    harness.advance(1.0 / 60.0);
    EXPECT_TRUE(g->is_redraw_queued());
    g->update_draw_commands();
    // A second frame with the same setting must not request another redraw; the board has to
    // remember the value it last saw.
    harness.advance(1.0 / 60.0);
    EXPECT_FALSE(g->is_redraw_queued());

    // Start-up runs once, even when the board re-enters a tree.
    int64_t seed = g->terrain_seed;
    // remove_child hands over ownership. Holding the result keeps the board alive, so g is still
    // good when it goes back into the tree.
    std::unique_ptr<Node> detached = harness.tree->root()->remove_child(g);
    harness.tree->root()->add_child(std::move(detached));
    // No service supplies a seed here, so a second start-up would draw a new random one; an
    // unchanged seed shows that none took place.
    EXPECT_EQ(g->terrain_seed, seed);
}

TEST_F(StartUp, BoardWorksWithoutAnyDrawing) {
    HexGrid* g = start_board();
    EXPECT_EQ(g->get_drawing(), nullptr);
    EXPECT_TRUE(g->is_map_built());
    // The redraw is handled and counted even though there is no drawing to call.
    g->update_draw_commands();
    EXPECT_EQ(g->get_redraw_count(), 1u);
}

// --- Searches -------------------------------------------------------------------------------------

TEST(HexGridSearch, StepCost) {
    auto g = flat_board();
    g->hex_data.at({5, 4}).elevation = 2;
    set_terrain(*g, {6, 4}, T::HILL);
    set_terrain(*g, {4, 5}, T::HEAVY_WOODS);
    // A step costs the entered hex's terrain plus one per level climbed: 1 + 2 = 3. The way back
    // costs 1, so the cost between two hexes depends on direction.
    EXPECT_EQ(g->_get_movement_cost({5, 5}, {5, 4}), 3) << "CLEAR up two levels";
    EXPECT_EQ(g->_get_movement_cost({5, 4}, {5, 5}), 1) << "descending is free";
    EXPECT_EQ(g->_get_movement_cost({5, 5}, {6, 4}), 2) << "HILL costs 2 on the board";
    EXPECT_EQ(g->_get_movement_cost({5, 5}, {4, 5}), 3);
    EXPECT_EQ(g->_get_movement_cost({5, 5}, {12, 5}), 999);
}

TEST(HexGridSearch, FindPathCases) {
    auto g = flat_board();
    // A path lists its start and its goal, so a single step has two entries.
    EXPECT_EQ(g->find_path({5, 5}, {5, 4}), (std::vector<HexCoord>{{5, 5}, {5, 4}}));
    // Equal costs: the neighbour expanded first (north) keeps the goal.
    EXPECT_EQ(g->find_path({4, 4}, {5, 2}), (std::vector<HexCoord>{{4, 4}, {4, 3}, {5, 2}}));

    // A goal whose cheapest path costs 4: two steps, the second into heavy woods.
    set_terrain(*g, {5, 3}, T::HEAVY_WOODS);
    // Only (5, 4) among the goal's neighbours is cheap. The route through it costs 1 + 3 = 4,
    // while entering by any other neighbour costs at least 3 + 3 = 6.
    for (HexCoord n : g->get_neighbors({5, 3}))
        set_terrain(*g, n, n == HexCoord{5, 4} ? T::CLEAR : T::HEAVY_WOODS);
    g->hex_data.at({5, 4}).elevation = 0;
    std::vector<HexCoord> path = g->find_path({5, 5}, {5, 3});
    ASSERT_EQ(path.size(), 3u);
    // The limit is inclusive: 3 is too little for a cost of 4, and 4 is enough. Zero and negative
    // limits mean no limit at all, unlike get_reachable_hexes, where 0 points reach nothing.
    EXPECT_TRUE(g->find_path({5, 5}, {5, 3}, 3).empty());
    EXPECT_EQ(g->find_path({5, 5}, {5, 3}, 4), path);
    EXPECT_EQ(g->find_path({5, 5}, {5, 3}, 0), path);
    EXPECT_EQ(g->find_path({5, 5}, {5, 3}, -1), path);

    // Occupied goal, water goal, off the board.
    g->set_unit({8, 8}, fake_unit(2));
    EXPECT_TRUE(g->find_path({8, 10}, {8, 8}).empty());
    EXPECT_TRUE(g->find_path({8, 8}, {8, 8}).empty()) << "a unit's path to its own hex";
    set_terrain(*g, {9, 9}, T::WATER);
    EXPECT_TRUE(g->find_path({9, 11}, {9, 9}).empty());
    EXPECT_TRUE(g->find_path({0, 0}, {12, 0}).empty());
    // A path needs its start on the board. The reach search is more lenient and accepts one
    // outside.
    EXPECT_TRUE(g->find_path({-1, 0}, {0, 0}).empty());
    // An occupied start is fine: only its neighbours are tested.
    EXPECT_EQ(g->find_path({8, 8}, {8, 9}), (std::vector<HexCoord>{{8, 8}, {8, 9}}));

    // An empty hex to itself on the tutorial map.
    HexGrid tutorial;
    tutorial.hex_data = generate_tutorial_map_data(12, 16);
    EXPECT_EQ(tutorial.find_path({5, 5}, {5, 5}), (std::vector<HexCoord>{{5, 5}}));
}

TEST(HexGridSearch, ReachCases) {
    auto g = flat_board();
    EXPECT_TRUE(g->get_reachable_hexes({5, 5}, 0).empty());
    // The start is left out, and the hexes come in the order the search finds them, not sorted by
    // coordinate.
    EXPECT_EQ(g->get_reachable_hexes({5, 5}, 1),
              (std::vector<HexCoord>{{5, 4}, {6, 4}, {4, 5}, {5, 6}, {4, 6}, {6, 5}}));

    // A HILL neighbour needs two points here.
    set_terrain(*g, {5, 4}, T::HILL);
    std::vector<HexCoord> one = g->get_reachable_hexes({5, 5}, 1);
    EXPECT_EQ(std::count(one.begin(), one.end(), HexCoord{5, 4}), 0);
    std::vector<HexCoord> two = g->get_reachable_hexes({5, 5}, 2);
    EXPECT_EQ(std::count(two.begin(), two.end(), HexCoord{5, 4}), 1);

    // Three levels up is entered at terrain cost + 3; any climb is allowed.
    g->hex_data.at({6, 5}).elevation = 3;
    std::vector<HexCoord> three = g->get_reachable_hexes({5, 5}, 3);
    EXPECT_EQ(std::count(three.begin(), three.end(), HexCoord{6, 5}), 0);
    std::vector<HexCoord> four = g->get_reachable_hexes({5, 5}, 4);
    EXPECT_EQ(std::count(four.begin(), four.end(), HexCoord{6, 5}), 1);

    // The mover's own hex is occupied and never listed; surrounded, nothing is reachable.
    g->set_unit({2, 2}, fake_unit(3));
    for (HexCoord n : g->get_neighbors({2, 2}))
        g->set_unit(n, fake_unit(4));
    // Ten points do not help: occupied hexes cannot be passed through, so the search ends at its
    // first ring.
    EXPECT_TRUE(g->get_reachable_hexes({2, 2}, 10).empty());
    // This start lies directly beside the occupied (2, 3), so the search does meet occupied hexes
    // and has to leave them out.
    std::vector<HexCoord> around = g->get_reachable_hexes({2, 4}, 3);
    for (HexCoord h : around)
        EXPECT_EQ(g->get_unit(h), nullptr) << h;
    // A start off the board stands at level 0 and enters the board through its neighbours on it.
    EXPECT_EQ(g->get_reachable_hexes({-1, 3}, 1), (std::vector<HexCoord>{{0, 2}, {0, 3}}));
    // None of this start's neighbours is on the board. Hexes outside are not crossed, so nothing
    // is found although column 0 is just 5 steps away.
    EXPECT_TRUE(g->get_reachable_hexes({-5, 3}, 5).empty());
}

// Cheapest costs from a start by plain relaxation, as a reference for the searches.
std::vector<int> reference_costs(const HexGrid& g, HexCoord start) {
    // Indexed as q * 16 + r, which fits the 12 by 16 board only. INT_MAX marks a hex not reached
    // so far.
    std::vector<int> cost(192, INT_MAX);
    cost[static_cast<size_t>(start.q * 16 + start.r)] = 0;
    // Sweeps the whole board until a pass changes nothing. This is slow but uses no queue or
    // visiting order, so it is unlikely to share a mistake with the searches it checks.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto [hex, cell] : g.hex_data) {
            int c = cost[static_cast<size_t>(hex.q * 16 + hex.r)];
            // Skipping unreached hexes also keeps a step cost from being added to INT_MAX, which
            // would overflow.
            if (c == INT_MAX) continue;
            for (HexCoord n : g.get_neighbors(hex)) {
                // Only the hex being entered is tested, so an occupied start still spreads to its
                // neighbours.
                if (!g.is_walkable(n)) continue;
                int nc = c + g._get_movement_cost(hex, n);
                int& best = cost[static_cast<size_t>(n.q * 16 + n.r)];
                // The strict comparison makes the sweeps end: equal costs do not count as a
                // change.
                if (nc < best) {
                    best = nc;
                    changed = true;
                }
            }
        }
    }
    return cost;
}

TEST(HexGridSearch, SearchesAgreeWithCheapestCostsOnGeneratedMaps) {
    for (int64_t seed : {int64_t{72}, int64_t{300}, int64_t{4242}}) {
        SCOPED_TRACE(seed);
        HexGrid g;
        ProceduralMapGenerator gen(12, 16, seed);
        g.hex_data = std::move(gen.generate_map());
        // This hex is also one of the starts below, which covers a unit searching from its own
        // occupied hex.
        g.set_unit({6, 8}, fake_unit(5));
        for (HexCoord start : {HexCoord{0, 0}, HexCoord{6, 8}, HexCoord{11, 3}}) {
            std::vector<int> cost = reference_costs(g, start);
            for (int mp : {3, 6, 12}) {
                std::vector<HexCoord> reach = g.get_reachable_hexes(start, mp);
                std::vector<HexCoord> expected;
                for (auto [hex, cell] : g.hex_data) {
                    // Unreached hexes drop out by themselves, since INT_MAX is above any number of
                    // points used here.
                    if (hex != start && !cell.unit && cost[static_cast<size_t>(hex.q * 16 + hex.r)] <= mp) {
                        expected.push_back(hex);
                    }
                }
                // The reach list comes in search order and the expected one in map order, so one
                // has to be sorted before they can be compared.
                std::sort(reach.begin(), reach.end());
                EXPECT_EQ(reach, expected) << "from " << start << " with " << mp;
            }
            for (auto [goal, cell] : g.hex_data) {
                std::vector<HexCoord> path = g.find_path(start, goal);
                int best = cost[static_cast<size_t>(goal.q * 16 + goal.r)];
                // The cost alone is not enough. From the occupied start (6, 8) to itself the
                // reference cost is 0, yet the path must be empty because the goal is not
                // walkable.
                if (!g.is_walkable(goal) || best == INT_MAX) {
                    EXPECT_TRUE(path.empty()) << goal;
                    continue;
                }
                ASSERT_FALSE(path.empty()) << goal;
                // The cost is added up again from the steps instead of comparing hexes, because
                // several cheapest routes may exist and any of them is right.
                int total = 0;
                for (size_t i = 1; i < path.size(); ++i)
                    total += g._get_movement_cost(path[i - 1], path[i]);
                EXPECT_EQ(total, best) << start << " -> " << goal;
            }
        }
    }
}

// What the searches read must follow the battle: units placed, moved and removed update the kept
// snapshot in place, and writes to the map are seen at the next search.
TEST(HexGridSearch, SnapshotFollowsUnitsAndMapWrites) {
    HexGrid g;
    ProceduralMapGenerator gen(12, 16, 72);
    g.hex_data = std::move(gen.generate_map());
    const auto same_as_fresh = [&] {
        BoardSnapshot fresh;
        fresh.rebuild(g);
        const BoardSnapshot& kept = g.snapshot();
        // A failed ASSERT leaves just this lambda, not the test; it protects the loop below from
        // reading cells that one of the snapshots does not have.
        ASSERT_EQ(kept.size(), fresh.size());
        for (int i = 0; i < fresh.size(); ++i) {
            // Compares field by field, so a field added to the cell has to be added here too or it
            // goes unchecked.
            const auto &a = kept.cell(i), &b = fresh.cell(i);
            EXPECT_TRUE(a.flags == b.flags && a.elevation == b.elevation && a.board_cost == b.board_cost &&
                        a.occupant == b.occupant && a.step_cost == b.step_cost && a.obstacle == b.obstacle)
                << fresh.hex_at(i);
        }
    };
    // The search has to come before the moves. Without a kept snapshot there would be nothing to
    // update in place, and the later checks would see a fresh build.
    EXPECT_FALSE(g.get_reachable_hexes({6, 8}, 6).empty()); // builds the snapshot
    const HexCoord moves[] = {{6, 7}, {6, 6}, {7, 6}, {7, 5}};
    HexCoord at{6, 8};
    g.set_unit(at, fake_unit(6));
    for (HexCoord next : moves) {
        // The old hex is cleared first, because set_unit handles one hex at a time and would
        // otherwise leave the unit standing in two places.
        g.set_unit(at, nullptr);
        g.set_unit(next, fake_unit(6));
        at = next;
        same_as_fresh();
        std::vector<HexCoord> reach = g.get_reachable_hexes({6, 10}, 8);
        EXPECT_EQ(std::count(reach.begin(), reach.end(), at), 0) << "occupied " << at;
        // The unit left (6, 8) in the first move, so from then on the hex must be in reach exactly
        // when the map itself allows it. A stale snapshot would still treat it as occupied.
        EXPECT_EQ(std::count(reach.begin(), reach.end(), HexCoord{6, 8}) > 0, g.is_walkable({6, 8}));
    }
    // A map write between searches: the hex turns to deep water and drops out of reach.
    g.set_unit(at, nullptr);
    // These writes go straight to the cell and bypass set_unit, so the snapshot gets no direct
    // notice of them.
    g.hex_data.at({6, 9}).terrain = T::WATER;
    g.hex_data.at({6, 9}).set_map_walkable(false);
    // Runs before the next search, so it is the snapshot() call itself that has to pick up the map
    // write.
    same_as_fresh();
    std::vector<HexCoord> reach = g.get_reachable_hexes({6, 10}, 8);
    // (6, 9) lies directly beside the start, well within 8 points, so only its new state can keep
    // it out.
    EXPECT_EQ(std::count(reach.begin(), reach.end(), HexCoord{6, 9}), 0);
}

} // namespace
} // namespace vordane
