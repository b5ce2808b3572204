// Line-of-sight verdicts on small hand-made boards, and the single-precision traced line.
#include "rules/line_of_sight.hpp"
#include "rules/unit_view.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using LoS = LineOfSight;
using R = LineOfSight::Result;
using C = LineOfSight::CoverType;

// A flat 12 x 16 board of CLEAR at level 0, with helpers to shape it.
struct Board : CellMapBoard {
    // The setters change the board in place and return it, so calls can be chained even on a
    // temporary Board(), which lives until the expect_los call using it has finished.
    Board() : CellMapBoard(12, 16) {}
    Board& terrain(HexCoord h, TerrainType::Type t) {
        cells.at(h).terrain = t;
        return *this;
    }
    Board& level(HexCoord h, int e) {
        cells.at(h).elevation = e;
        return *this;
    }
    // Occupied cells point at this board's own _occupant. A copied board would keep pointing at
    // the source's unit, so the source has to outlive such a copy.
    Board& unit(HexCoord h) {
        cells.at(h).unit = &_occupant;
        return *this;
    }

  private:
    // Shared by all occupied cells of the board; these tests depend on a unit being there, not on
    // which one.
    UnitView _occupant;
};

// The ends are 22 steps apart, which leaves 21 hexes between them. Index 14 is step 15, where both
// coordinates come to 11 * 15 / 22 = 7.5, an exact tie. The tiny rounding error of the number type
// then decides between (8, 7) and (7, 8), so changing the precision changes which hex is crossed.
TEST(LineOfSight, TracedLineHoldsItsPointsInSinglePrecision) {
    std::vector<HexCoord> line = LoS::get_line_hexes({0, 0}, {11, 11});
    ASSERT_EQ(line.size(), 21u);
    EXPECT_EQ(line[14], (HexCoord{8, 7}));
    // The same point rounded from its double-precision value falls on the other side of the tie.
    double q = 11.0 * (15.0 / 22.0);
    EXPECT_EQ(axial_round(q, q), (HexCoord{7, 8}));

    // Start and target are not part of the line, so the same hex and adjacent hexes give an empty
    // list.
    EXPECT_TRUE(LoS::get_line_hexes({3, 3}, {3, 3}).empty());
    EXPECT_TRUE(LoS::get_line_hexes({3, 3}, {3, 4}).empty());
    // Hexes are listed from the shooter towards the target.
    EXPECT_EQ(LoS::get_line_hexes({2, 2}, {2, 5}), (std::vector<HexCoord>{{2, 3}, {2, 4}}));
}

// One full verdict; blocking is compared in order, from the shooter outwards.
struct Expected {
    R result;
    int modifier;
    C cover;
    std::string message;
    std::vector<HexCoord> blocking;
};

// Besides the fields of the verdict this checks that can_shoot agrees with it: PARTIAL still
// allows the shot, BLOCKED alone forbids it.
void expect_los(const char* name, const BoardView& board, HexCoord from, HexCoord to, const Expected& e) {
    SCOPED_TRACE(name);
    LoS::LoSData los = LoS::calculate_los(board, from, to);
    EXPECT_EQ(los.result, e.result);
    EXPECT_EQ(los.to_hit_modifier, e.modifier);
    EXPECT_EQ(los.cover_type, e.cover);
    EXPECT_EQ(los.message, e.message);
    EXPECT_EQ(los.blocking_hexes, e.blocking);
    EXPECT_EQ(LoS::can_shoot(board, from, to), e.result != R::BLOCKED);
}

TEST(LineOfSight, VerdictsOnLevelGround) {
    const std::string clear = "Clear line of sight";
    const TerrainType::Type lw = TerrainType::LIGHT_WOODS;
    expect_los("adjacent", Board(), {4, 4}, {4, 5}, {R::CLEAR, 0, C::NONE, clear, {}});
    expect_los("same hex", Board(), {4, 4}, {4, 4}, {R::CLEAR, 0, C::NONE, clear, {}});
    // Columns run from 0 to 11, so column 12 is outside. The verdict is BLOCKED with an empty hex
    // list.
    expect_los("off board", Board(), {4, 4}, {12, 4}, {R::BLOCKED, 0, C::NONE, "Invalid hex", {}});
    expect_los("unit between", Board().unit({2, 4}), {2, 2}, {2, 6},
               {R::BLOCKED, 0, C::MECH_BLOCKING, "Mech blocking line of sight", {{2, 4}}});
    expect_los("units at the ends do not block", Board().unit({2, 2}), {2, 2}, {2, 6},
               {R::CLEAR, 0, C::NONE, clear, {}});
    expect_los("one light woods", Board().terrain({2, 3}, lw), {2, 2}, {2, 5},
               {R::PARTIAL, 1, C::LIGHT_WOODS, "Light woods provide cover (+1)", {{2, 3}}});
    // Light woods add up, +1 for each hex crossed, and each one is listed.
    expect_los("two light woods", Board().terrain({2, 3}, lw).terrain({2, 4}, lw), {2, 2}, {2, 5},
               {R::PARTIAL, 2, C::LIGHT_WOODS, "Light woods provide cover (+2)", {{2, 3}, {2, 4}}});
    expect_los("heavy woods reach the line", Board().terrain({2, 3}, TerrainType::HEAVY_WOODS), {2, 2},
               {2, 5}, {R::BLOCKED, 0, C::NONE, "Obstacle blocks line of sight at elevation 2", {{2, 3}}});
    expect_los("forest is as tall as heavy woods", Board().terrain({2, 3}, TerrainType::FOREST), {2, 2},
               {2, 5}, {R::BLOCKED, 0, C::NONE, "Obstacle blocks line of sight at elevation 2", {{2, 3}}});
    // On level 0 the line runs at height 2. Heavy woods just reach it, and a building stands at 3.
    // Blocking by height reports no cover type and a modifier of 0.
    expect_los("a building on level ground", Board().terrain({2, 3}, TerrainType::BUILDING), {2, 2}, {2, 5},
               {R::BLOCKED, 0, C::NONE, "Obstacle blocks line of sight at elevation 3", {{2, 3}}});
    expect_los("light woods before a unit stay listed", Board().terrain({2, 3}, lw).unit({2, 4}), {2, 2},
               {2, 6}, {R::BLOCKED, 0, C::MECH_BLOCKING, "Mech blocking line of sight", {{2, 3}, {2, 4}}});
    // The neighbour need not lie on the line: (3, 3) stands beside (2, 3).
    expect_los("elevation edge", Board().level({3, 3}, 3), {2, 2}, {2, 5},
               {R::BLOCKED, 0, C::NONE, "Line crosses elevation edge", {{2, 3}}});
    // The raised hex (5, 5) is the last one before the target. One level is too low to block a
    // line at height 2, but it hides the lower part of the target. It is not entered in the hex
    // list.
    expect_los("hull-down", Board().level({5, 5}, 1), {5, 2}, {5, 6},
               {R::PARTIAL, 1, C::HULL_DOWN, "Target is hull-down (+1, upper locations only)", {}});
    // Both modifiers add, 1 + 1 = 2. Hull-down takes over the cover type, while the woods stay in
    // the hex list.
    expect_los("light woods and hull-down", Board().level({5, 5}, 1).terrain({5, 3}, lw), {5, 2}, {5, 6},
               {R::PARTIAL,
                2,
                C::HULL_DOWN,
                "Light woods provide cover (+1) and hull-down (+1 additional, upper locations only)",
                {{5, 3}}});
    // Between adjacent hexes too, where the attacker's own hex is the raised one.
    expect_los("adjacent hull-down", Board().level({5, 5}, 1), {5, 5}, {5, 6},
               {R::PARTIAL, 1, C::HULL_DOWN, "Target is hull-down (+1, upper locations only)", {}});
    // Hull-down looks at the hex on the shooter's side; ground rising beyond the target gives
    // nothing.
    expect_los("raised hex behind the target", Board().level({5, 7}, 1), {5, 2}, {5, 6},
               {R::CLEAR, 0, C::NONE, clear, {}});
}

TEST(LineOfSight, CoverSeenFromHighGround) {
    // Both units on level 3, eyes at 5: woods and buildings on level 0 sit below the line.
    Board heavy_one;
    // The woods reach height 2 and the line runs at 5, so nothing blocks by height, yet one hex of
    // heavy woods still costs +2.
    heavy_one.level({2, 2}, 3).level({2, 5}, 3).terrain({2, 3}, TerrainType::HEAVY_WOODS);
    LoS::LoSData los = LoS::calculate_los(heavy_one, {2, 2}, {2, 5});
    EXPECT_EQ(los.result, R::PARTIAL);
    EXPECT_EQ(los.to_hit_modifier, 2);
    EXPECT_EQ(los.cover_type, C::HEAVY_WOODS);
    EXPECT_EQ(los.message, "Heavy woods provide cover (+2)");

    Board heavy_two = heavy_one;
    heavy_two.terrain({2, 4}, TerrainType::HEAVY_WOODS);
    los = LoS::calculate_los(heavy_two, {2, 2}, {2, 5});
    // Two hexes of heavy woods block by their number, not by their height. This verdict keeps the
    // HEAVY_WOODS cover type, where blocking by height reports NONE.
    EXPECT_EQ(los.result, R::BLOCKED);
    EXPECT_EQ(los.cover_type, C::HEAVY_WOODS);
    EXPECT_EQ(los.message, "Heavy woods block line of sight (2 hexes)");
    EXPECT_EQ(los.blocking_hexes, (std::vector<HexCoord>{{2, 3}, {2, 4}}));

    // A roof less than a level below the line gives +2 and leaves the message as it was.
    Board building;
    building.level({2, 2}, 2).level({2, 4}, 2).terrain({2, 3}, TerrainType::BUILDING);
    los = LoS::calculate_los(building, {2, 2}, {2, 4});
    EXPECT_EQ(los.result, R::PARTIAL);
    EXPECT_EQ(los.to_hit_modifier, 2);
    EXPECT_EQ(los.cover_type, C::BUILDING);
    EXPECT_EQ(los.message, "Clear line of sight");
    // The text of the verdict stays clear, so the cost of the roof shows in the total line alone.
    EXPECT_EQ(LoS::get_los_description(building, {2, 2}, {2, 4}), "Clear line of sight\nTotal modifier: +2");

    // Heavy woods after a building: the woods' cover type and message prevail, both modifiers add.
    building.terrain({2, 5}, TerrainType::HEAVY_WOODS).level({2, 6}, 2);
    // The building adds 2 and the woods add 2, giving 4. The former target hex (2, 4) is now
    // crossed on the way and is still at level 2.
    los = LoS::calculate_los(building, {2, 2}, {2, 6});
    EXPECT_EQ(los.result, R::PARTIAL);
    EXPECT_EQ(los.cover_type, C::HEAVY_WOODS);
    EXPECT_EQ(los.to_hit_modifier, 4);
}

TEST(LineOfSight, HeightModifiersAndTexts) {
    Board board;
    board.level({1, 1}, 10);
    // Ten levels of difference give no more than 2 either way. A negative value helps the shooter,
    // as it lowers the number needed to hit.
    EXPECT_EQ(LoS::calculate_height_modifier(board, {1, 1}, {1, 2}), -2);
    EXPECT_EQ(LoS::calculate_height_modifier(board, {1, 2}, {1, 1}), 2);
    EXPECT_EQ(LoS::calculate_height_modifier(board, {1, 2}, {1, 3}), 0);
    board.level({6, 6}, 1);
    EXPECT_EQ(LoS::calculate_height_modifier(board, {6, 6}, {6, 7}), -1);

    Board flat;
    EXPECT_EQ(LoS::get_total_modifier(flat, {2, 2}, {2, 6}), 0);
    // 999 marks a shot that cannot be made. unit() changes flat itself, so the unit also stands in
    // the way in the checks below.
    EXPECT_EQ(LoS::get_total_modifier(flat.unit({2, 4}), {2, 2}, {2, 6}), 999);
    EXPECT_EQ(LoS::get_los_description(flat, {2, 2}, {2, 6}), "Mech blocking line of sight\nCANNOT SHOOT");

    // Adjacent, attacker a level higher: the advantage shows, and a hull-down target is partial.
    Board high;
    high.level({5, 5}, 1);
    // Hull-down +1 and height -1 cancel out to 0.
    EXPECT_EQ(LoS::get_total_modifier(high, {5, 5}, {5, 6}), 0);
    EXPECT_EQ(LoS::get_los_description(high, {5, 5}, {5, 6}),
              "Target is hull-down (+1, upper locations only)\nHeight advantage: -1\n"
              "(Can only hit upper locations)\nTotal modifier: +1");
    // In the other direction the target is on the raised hex, so there is no hull-down and just
    // the height counts.
    EXPECT_EQ(LoS::get_los_description(high, {5, 6}, {5, 5}), "Clear line of sight\nHeight disadvantage: +1");

    // Enum values go into the dictionary as plain numbers, so reordering Result or CoverType
    // changes what readers of it see. Each hex becomes a two-element array.
    Dict d = LoS::calculate_los(flat, {2, 2}, {2, 6}).to_dict();
    EXPECT_EQ(d.get_int("result"), 2);
    EXPECT_EQ(d.get_int("cover_type"), 5);
    EXPECT_EQ(d.get("blocking_hexes"), Value(Array{Value(Array{2, 4})}));
}

} // namespace
} // namespace vordane
