// The flat board the searches and line of sight read: each hex's entry worked out from its cell, the
// off-board and missing-cell reading, neighbours, and a board over a cell store that rebuilds it after
// its cells change.
#include "rules/board_snapshot.hpp"
#include "rules/board_view.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/movement_system.hpp"
#include "rules/unit_view.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace vordane {
namespace {

using T = TerrainType;
using S = BoardSnapshot;

TEST(BoardSnapshot, EntriesFollowTheirCells) {
    struct Case {
        T::Type terrain;
        int elevation;
        bool walkable;
        uint8_t expected_flags;
    };
    const Case cases[] = {
        {T::CLEAR, 0, true, S::WALKABLE | S::HAS_CELL},
        {T::WATER, -1, false,
         static_cast<uint8_t>(S::HAS_CELL | (T::get_water_depth(T::WATER) >= 2 ? S::DEEP_WATER : 0))},
        {T::HEAVY_WOODS, 2, true,
         static_cast<uint8_t>(S::WALKABLE | S::HAS_CELL |
                              (T::prohibits_running(T::HEAVY_WOODS) ? S::NO_RUNNING : 0))},
        {T::BUILDING, 3, true,
         static_cast<uint8_t>(S::WALKABLE | S::HAS_CELL |
                              (T::prohibits_running(T::BUILDING) ? S::NO_RUNNING : 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.terrain));
        HexCell cell;
        cell.terrain = c.terrain;
        cell.elevation = c.elevation;
        cell.set_map_walkable(c.walkable);
        const S::Cell e = S::make_cell(&cell);
        EXPECT_EQ(e.flags, c.expected_flags);
        EXPECT_EQ(e.elevation, c.elevation);
        EXPECT_EQ(e.board_cost, T::get_movement_cost(c.terrain));
        EXPECT_EQ(e.step_cost[S::STEP_WALK], MovementSystem::terrain_step_cost(c.terrain, 1));
        EXPECT_EQ(e.step_cost[S::STEP_RUN], MovementSystem::terrain_step_cost(c.terrain, 2));
        EXPECT_EQ(e.obstacle, LineOfSight::obstacle_height(c.terrain, c.elevation));
    }
    // Off the board: CLEAR at level 0, not walkable, the off-board cost, no cell.
    const S::Cell off = S::make_cell(nullptr);
    EXPECT_EQ(off.flags, 0);
    EXPECT_EQ(off.board_cost, BoardView::OFF_BOARD_TERRAIN_COST);
    EXPECT_EQ(off.elevation, 0);
}

TEST(BoardSnapshot, OccupantsNeighboursAndRebuildAfterWrites) {
    CellMapBoard board(3, 4);
    UnitView unit;
    board.cells.at({1, 1}).unit = &unit;
    const BoardSnapshot& first = board.snapshot();
    EXPECT_EQ(first.size(), 12);
    const S::Cell& occupied = first.cell(first.index_of({1, 1}));
    EXPECT_TRUE(occupied.has(S::OCCUPIED));
    EXPECT_EQ(occupied.occupant, unit.occupant_identity());
    // Neighbours in board order; the corner (0, 0) has two on the board, (0, 1) and (1, 0).
    int on_board = 0;
    for (int i = 0; i < 6; ++i) {
        const int n = first.neighbour(first.index_of({0, 0}), i);
        if (n == S::NO_NEIGHBOUR) continue;
        ++on_board;
        EXPECT_EQ(first.hex_at(n), (HexCoord{0, 0} + HEX_DIRECTIONS[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(on_board, 2);
    // Unchanged cells: the same snapshot; a write through the store: rebuilt.
    EXPECT_EQ(board.snapshot().cell(first.index_of({2, 3})).elevation, 0);
    board.cells.at({2, 3}).elevation = 4;
    EXPECT_EQ(board.snapshot().cell(first.index_of({2, 3})).elevation, 4);
    board.cells = HexCellMap(5, 5);
    EXPECT_EQ(board.snapshot().size(), 25);
    EXPECT_FALSE(board.snapshot().cell(board.snapshot().index_of({1, 1})).has(S::OCCUPIED));
}

} // namespace
} // namespace vordane

namespace vordane {
namespace {

// A board that keeps no snapshot (as a view over another board): line of sight reads it hex by hex and
// must give every verdict the kept snapshot gives.
struct PassThroughBoard : BoardView {
    const BoardView& inner;
    explicit PassThroughBoard(const BoardView& b) : inner(b) {}
    int get_grid_width() const override { return inner.get_grid_width(); }
    int get_grid_height() const override { return inner.get_grid_height(); }
    const HexCell* get_cell(HexCoord hex) const override { return inner.get_cell(hex); }
};

TEST(BoardSnapshot, LineOfSightIsTheSameWithAndWithoutAKeptSnapshot) {
    CellMapBoard board(6, 7);
    const T::Type kinds[] = {T::CLEAR, T::LIGHT_WOODS, T::HEAVY_WOODS, T::BUILDING, T::WATER, T::ROUGH};
    UnitView unit;
    for (auto [hex, cell] : board.cells) {
        cell.terrain = kinds[static_cast<size_t>((hex.q * 5 + hex.r * 3) % 6)];
        cell.elevation = (hex.q * 7 + hex.r * 11) % 4 - 1;
    }
    board.cells.at({3, 3}).unit = &unit;
    const PassThroughBoard view(board);
    ASSERT_EQ(view.kept_snapshot(), nullptr);
    ASSERT_NE(board.kept_snapshot(), nullptr);
    for (auto [a, ca] : std::as_const(board.cells))
        for (auto [b, cb] : std::as_const(board.cells))
            EXPECT_EQ(LineOfSight::calculate_los(view, a, b).to_dict(),
                      LineOfSight::calculate_los(board, a, b).to_dict())
                << a << " -> " << b;
}

// A board's kept snapshot answers for that board's own cells: a copy, a changed cell or a new size are
// seen at once, by the board and by its copy alike.
TEST(BoardSnapshot, AKeptSnapshotFollowsItsOwnBoardAfterACopyAChangeOrANewSize) {
    CellMapBoard board(5, 5);
    const BoardSnapshot* kept = board.kept_snapshot();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(board.kept_snapshot(), kept) << "asked again, the same snapshot";

    CellMapBoard copy = board;
    copy.cells.at({2, 2}).terrain = T::BUILDING;
    copy.cells.at({2, 2}).elevation = 3;
    const BoardSnapshot* copied = copy.kept_snapshot();
    ASSERT_NE(copied, kept) << "the copy keeps a snapshot of its own";
    EXPECT_EQ(copied->cell(copied->index_of({2, 2})).elevation, 3);
    EXPECT_EQ(board.kept_snapshot()->cell(kept->index_of({2, 2})).elevation, 0)
        << "the original is unchanged";
    EXPECT_EQ(LineOfSight::calculate_verdict(copy, {2, 0}, {2, 4}).result, LineOfSight::Result::BLOCKED);
    EXPECT_EQ(LineOfSight::calculate_verdict(board, {2, 0}, {2, 4}).result, LineOfSight::Result::CLEAR);

    board.cells.at({2, 2}).elevation = 5;
    EXPECT_EQ(board.kept_snapshot()->cell(kept->index_of({2, 2})).elevation, 5) << "a changed cell is seen";
    board.cells.reset(7, 3);
    EXPECT_EQ(board.kept_snapshot()->width(), 7) << "a new size is seen";
    EXPECT_EQ(board.kept_snapshot()->height(), 3);
}

} // namespace
} // namespace vordane
