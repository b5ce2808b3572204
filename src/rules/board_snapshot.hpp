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
#include "rules/sight_lines.hpp"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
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
        // Line of sight: the neighbours standing one level higher, as SightCell::higher_by_one (kept
        // here too, next to the level line of sight reads of a line's two ends).
        uint8_t higher_by_one = 0;
        // The occupant and its UnitView::occupant_identity, read when the unit was placed.
        const UnitView* unit = nullptr;
        const void* occupant = nullptr;

        bool has(Flag f) const { return (flags & f) != 0; }
    };
    static constexpr int32_t NO_NEIGHBOUR = -1;

    // What line of sight reads of a hex, over the board and a ring of hexes one step beyond it (a line
    // between two board hexes can graze past the edge, and such a hex reads as off the board: CLEAR at
    // level 0, its on-board neighbours still forming edges). Indexed by sight_index.
    struct SightCell {
        // A line over the hex at height h (in levels) is blocked when h < block, or h == block when
        // strict is 0: the higher of the obstacle top and the edge level, INT_MAX when occupied.
        int32_t block = 0;
        // The top of what stands on the hex (trees, a building), and its level.
        int32_t obstacle = 0;
        int32_t elevation = 0;
        // A line lower than this crosses an elevation edge over the hex (some neighbour differs by a
        // level or more and the line passes below the higher of the two); NO_EDGE when none differs.
        int32_t edge = NO_EDGE;
        uint8_t strict = 0;
        uint8_t cover = COVER_NONE;
        // 1 for light woods, 1 for heavy woods (what a line counts by adding, without a branch).
        uint8_t light_woods = 0;
        uint8_t heavy_woods = 0;
        // The neighbours (bit i for board direction i) standing exactly one level higher.
        uint8_t higher_by_one = 0;
        uint8_t occupied = 0;
    };
    static constexpr int32_t NO_EDGE = INT_MIN;
    enum SightCover : uint8_t {
        COVER_NONE = 0,
        COVER_LIGHT_WOODS = 1,
        COVER_HEAVY_WOODS = 2,
        COVER_BUILDING = 3
    };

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

    // A hex's line-of-sight entry from what stands on it and its neighbours' edge level and hull-down
    // directions.
    static SightCell make_sight(bool occupied, int terrain, int elevation, int obstacle, int edge,
                                uint8_t higher_by_one);
    // Line of sight's entries: hexes q in [-1, width], r in [-1, height].
    int sight_index(HexCoord hex) const { return (hex.q + 1) * (_height + 2) + hex.r + 1; }
    HexCoord sight_hex(int index) const { return {index / (_height + 2) - 1, index % (_height + 2) - 1}; }
    const SightCell& sight(int index) const { return _sight[static_cast<size_t>(index)]; }
    // The traced lines of this board's size in sight indices, or nullptr for a board too large to
    // tabulate; fetched on first use, so a snapshot only searched never builds them.
    const SightLines* sight_lines() const {
        if (!_sight_lines_fetched) fetch_sight_lines();
        return _sight_lines.get();
    }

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
    // Line of sight's entry of a hex on the board or in the ring around it, from the cells' levels.
    void link_sight(HexCoord hex);
    void fetch_sight_lines() const;

    int _width = 0;
    int _height = 0;
    std::vector<Cell> _cells;
    std::vector<HexCoord> _hexes;
    std::vector<std::array<int32_t, 6>> _neighbours;
    std::vector<SightCell> _sight;
    mutable std::shared_ptr<const SightLines> _sight_lines;
    mutable bool _sight_lines_fetched = false;
    // A few graphs for the movers searched last; dropped whenever a cell changes.
    mutable std::vector<MoveGraph> _move_graphs;
};

} // namespace vordane
