// What the board searches and line of sight read of every hex, in one flat array in board order (q
// from 0 upward, within it r from 0 upward), with the terrain's costs, heights and blocking worked out
// once per hex and each hex's on-board neighbours listed by index. A search reads it with index
// arithmetic instead of a board query (a virtual call and a terrain table lookup) per step.
//
// A snapshot is a copy: it describes the board as it was when built. Boards hand out a current one
// through BoardView::snapshot(), which rebuilds it when the cells changed (see HexCellMap::stamp) and
// updates it in place when a unit is placed or leaves (HexGrid::set_unit).
#pragma once

#include "rules/hex_coord.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace vordane {

class BoardView;
class UnitView;
struct HexCell;

class BoardSnapshot {
  public:
    enum Flag : uint8_t {
        WALKABLE = 1,   // HexCell::is_walkable
        OCCUPIED = 2,   // a unit stands there
        DEEP_WATER = 4, // water depth 2 or more
        NO_RUNNING = 8, // the terrain prohibits running
        HAS_CELL = 16,  // the board holds a cell for the hex (a board may be larger than its store)
    };
    // The movement systems' step costs of entering the hex, by movement type.
    enum StepKind : int { STEP_OTHER = 0, STEP_WALK = 1, STEP_RUN = 2 };

    struct Cell {
        int terrain = 0;
        int elevation = 0;
        // TerrainType::get_movement_cost: the board's own searches.
        int board_cost = 0;
        // MovementSystem's terrain part of a step, by StepKind (walking, running, anything else).
        std::array<int, 3> step_cost{};
        // Line of sight: the top of what stands on the hex (trees, a building) in levels.
        int obstacle = 0;
        uint8_t flags = 0;
        // The occupant and its UnitView::occupant_identity, read when the unit was placed.
        const UnitView* unit = nullptr;
        const void* occupant = nullptr;

        bool has(Flag f) const { return (flags & f) != 0; }
    };
    static constexpr int32_t NO_NEIGHBOUR = -1;

    // Every hex of the board's width x height; a hex the board has no cell for reads as off the board
    // does (CLEAR, level 0, not walkable, cost 999).
    void rebuild(const BoardView& board);
    // The hex's entry again from its cell (nullptr: as off the board).
    void refresh(HexCoord hex, const HexCell* cell);

    int width() const { return _width; }
    int height() const { return _height; }
    int size() const { return static_cast<int>(_cells.size()); }
    bool contains(HexCoord hex) const {
        return hex.q >= 0 && hex.q < _width && hex.r >= 0 && hex.r < _height;
    }
    int index_of(HexCoord hex) const { return hex.q * _height + hex.r; }
    // Read from a table: a division by the board height costs more than the rest of a search step.
    HexCoord hex_at(int index) const { return _hexes[static_cast<size_t>(index)]; }
    const Cell& cell(int index) const { return _cells[static_cast<size_t>(index)]; }
    const Cell* find(HexCoord hex) const {
        return contains(hex) ? &_cells[static_cast<size_t>(index_of(hex))] : nullptr;
    }
    // The index of neighbour i (board order N, NE, NW, S, SW, SE), or NO_NEIGHBOUR off the board.
    int neighbour(int index, int i) const {
        return _neighbours[static_cast<size_t>(index)][static_cast<size_t>(i)];
    }

    // The entry of a cell; nullptr gives the off-board entry.
    static Cell make_cell(const HexCell* cell);

    // The steps a unit may take from each hex under the movement search's rules (MovementSystem::
    // can_enter_hex, the climb limit, the step's terrain and climb cost; without a unit every hex may be
    // entered): a graph in compressed rows, built on first use for a movement type and mover and kept
    // until the snapshot changes.
    struct MoveEdge {
        int32_t to = 0;        // the neighbour's index
        int32_t step = 0;      // what the step costs before turning
        int32_t direction = 0; // which neighbour (0 .. 5)
        // The movement search's state after the step: to * 7 + the step's facing + 1.
        int32_t to_state = 0;
    };
    struct MoveGraph {
        int movement_type = 0;
        bool has_mover = false;
        const void* mover = nullptr;
        std::vector<int32_t> first; // edges of hex i: [first[i], first[i + 1])
        std::vector<MoveEdge> edges;
    };
    const MoveGraph& move_graph(int movement_type, const UnitView* mover) const;

  private:
    int _width = 0;
    int _height = 0;
    std::vector<Cell> _cells;
    std::vector<HexCoord> _hexes;
    std::vector<std::array<int32_t, 6>> _neighbours;
    // A few graphs for the movers searched last; dropped whenever a cell changes.
    mutable std::vector<MoveGraph> _move_graphs;
};

} // namespace vordane
