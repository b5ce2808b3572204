// The coordinate value type: cube form, distance, rounding ties and the wire form [q, r].
#include "rules/board_view.hpp"
#include "rules/hex_coord.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <unordered_set>

namespace vordane {
namespace {

// These checks run during compilation, so they also prove that the conversions and the distance
// are usable in constant expressions. The steps are 11, 15 and -26 in cube form, and the largest
// size, 26, is the distance.
static_assert(hex_distance({0, 0}, {11, 15}) == 26);
// The middle cube component is -q - r, here -2 - 3 = -5, so the three always add up to zero.
static_assert(HexCoord{2, 3}.to_cube() == CubeCoord{2, -5, 3});
static_assert(cube_to_axial(axial_to_cube({4, -7})) == HexCoord{4, -7});
static_assert(HexCoord{1, 9} < HexCoord{2, 0}, "q first: the board's fill order");

// Both orders of each pair are checked, since distance must be symmetric. From (0, 15) to (11, 0)
// the cube steps are 11, -15 and 4, giving 15 and not 26.
TEST(HexCoord, Distance) {
    struct Case {
        HexCoord a, b;
        int d;
    } cases[] = {{{0, 0}, {11, 15}, 26}, {{0, 15}, {11, 0}, 15}, {{5, 5}, {5, 5}, 0},
                 {{5, 5}, {6, 4}, 1},    {{0, 0}, {3, -3}, 3},   {{2, 1}, {-1, 3}, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(hex_distance(c.a, c.b), c.d);
        EXPECT_EQ(hex_distance(c.b, c.a), c.d);
    }
}

TEST(HexCoord, AxialRoundTies) {
    // All three cube components are rounded, and the one with the largest error is rebuilt from
    // the others so that the sum stays zero. For (7.5, 7.5) they round to 8, 8 and -15, which add
    // up to 1, so r becomes 15 - 8 = 7.
    struct Case {
        double q, r;
        HexCoord expected;
    } cases[] = {
        // dq = dr = 0.5 > ds = 0: r is recomputed.
        {7.5, 7.5, {8, 7}},
        // All three errors equal (1/3): nothing is recomputed.
        {1.0 / 3.0, 1.0 / 3.0, {0, 0}},
        // Halves round away from zero, in every component.
        {-0.5, 0.0, {-1, 0}},
        {0.5, -0.5, {1, -1}},
        // Plain cases.
        {2.2, 3.1, {2, 3}},
        {0.6, 0.6, {1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axial_round(c.q, c.r), c.expected) << c.q << "," << c.r;
    }
    // Just below the tie in double precision the other neighbour wins; a float cannot hold that point.
    EXPECT_EQ(axial_round(7.499999999999999, 7.499999999999999), (HexCoord{7, 8}));
    // As a float the literal becomes exactly 7.5, so it follows the tie case above and lands on
    // (8, 7).
    EXPECT_EQ(axial_round(Vector2(7.499999999999999f, 7.499999999999999f)), (HexCoord{8, 7}));
}

TEST(HexCoord, RoundingHalvesAwayFromZeroAsTheLibraryDoes) {
    // These values catch the shortcut of adding 0.5 and cutting off: 0.49999999999999994 + 0.5
    // already rounds up to 1.0. Near 2 to the power of 52 halves run out, and 1e300 does not fit
    // in an integer type.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             -1.5,
                             2.5,
                             -2.5,
                             0.49999999999999994,
                             -0.49999999999999994,
                             7.499999999999999,
                             4503599627370495.5,
                             -4503599627370495.5,
                             4503599627370497.0,
                             1e300,
                             -1e300};
    for (double v : values)
        EXPECT_EQ(round_half_away(v), std::round(v)) << v;
}

TEST(HexCoord, HashAndOrderingServeContainers) {
    std::unordered_set<HexCoord> seen;
    std::set<HexCoord> ordered;
    for (int q = 0; q < 12; ++q)
        for (int r = 0; r < 16; ++r) {
            seen.insert({q, r});
            ordered.insert({q, r});
        }
    // 12 times 16 different hexes must all survive. A faulty equality or ordering would merge some
    // of them.
    EXPECT_EQ(seen.size(), 192u);
    EXPECT_EQ(*ordered.begin(), (HexCoord{0, 0}));
    EXPECT_EQ(*std::next(ordered.begin()), (HexCoord{0, 1}));
    EXPECT_TRUE(HexCoord::invalid().is_invalid());
    EXPECT_FALSE(CellMapBoard(12, 16).is_valid_hex(HexCoord::invalid()));
}

TEST(HexCoord, WireForm) {
    EXPECT_EQ(hex_to_value({3, -2}), Value(Array{3, -2}));
    EXPECT_EQ(hex_from_value(Value(Array{3, -2})), (HexCoord{3, -2}));
    EXPECT_EQ(hex_from_value(Value(Array{3.0, 4.0})), (HexCoord{3, 4}));
    // Rejected are a missing value, a plain number, the wrong length, text, a number beyond the
    // int range and NaN. Whole numbers stored as doubles are accepted above.
    for (const Value& bad : {Value(), Value(3), Value(Array{1}), Value(Array{1, 2, 3}), Value(Array{"a", 1}),
                             Value(Array{1e12, 0}), Value(Array{0.0, std::nan("")})}) {
        EXPECT_FALSE(hex_from_value(bad).has_value()) << bad.to_string();
    }
}

TEST(BoardView, OffBoardAnswersAreSafe) {
    CellMapBoard board(12, 16);
    // Columns run from 0 to 11, so this is the first hex beyond the edge. Lookups there return
    // defaults, and the cost of 999 makes the hex prohibitively expensive.
    HexCoord off{12, 0};
    EXPECT_EQ(board.get_terrain(off), TerrainType::CLEAR);
    EXPECT_EQ(board.get_elevation(off), 0);
    EXPECT_EQ(board.get_unit(off), nullptr);
    EXPECT_FALSE(board.is_walkable(off));
    EXPECT_EQ(board.get_terrain_cost(off), 999);
    // The comparison includes the order: north, north-east, north-west, south, south-west,
    // south-east. Neighbours off the board are dropped without disturbing it, so this corner keeps
    // south and south-east.
    EXPECT_EQ(board.get_neighbors({0, 0}).to_vector(), (std::vector<HexCoord>{{0, 1}, {1, 0}}));
    EXPECT_EQ(board.get_neighbors({11, 15}).to_vector(), (std::vector<HexCoord>{{11, 14}, {10, 15}}));
    EXPECT_EQ(board.get_neighbors({5, 5}).to_vector(),
              (std::vector<HexCoord>{{5, 4}, {6, 4}, {4, 5}, {5, 6}, {4, 6}, {6, 5}}));
}

} // namespace
} // namespace vordane
