/*
 * Flattens a board into one record per hex and derives two further structures from those records:
 * the sight entries and the movement graphs. A rebuild fills cells, coordinates and neighbour
 * indices first and links sight afterwards, because a sight entry reads the levels of the
 * surrounding cells. A single-hex refresh rewrites one cell and relinks that hex and its six
 * neighbours. Both drop the movement graphs, which are built again on demand, while the traced
 * sight lines depend on the board size alone and survive until it changes.
 */
#include "rules/board_snapshot.hpp"

#include "foundation/game_enums.hpp"
#include "rules/board_view.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/movement_system.hpp"
#include "rules/terrain_type.hpp"
#include "rules/unit_view.hpp"

#include <algorithm>

namespace vordane {

// A null cell takes CLEAR's step costs and obstacle height like a real clear hex; only board_cost
// differs, and the flags that need a cell or a unit stay unset.
BoardSnapshot::Cell BoardSnapshot::make_cell(const HexCell* cell) {
    Cell c;
    const int terrain = cell ? static_cast<int>(cell->terrain) : static_cast<int>(TerrainType::CLEAR);
    c.terrain = terrain;
    c.elevation = cell ? cell->elevation : 0;
    c.board_cost = cell ? TerrainType::get_movement_cost(terrain) : BoardView::OFF_BOARD_TERRAIN_COST;
    c.step_cost[STEP_WALK] =
        MovementSystem::terrain_step_cost(terrain, static_cast<int>(GameEnums::MovementType::WALK));
    c.step_cost[STEP_RUN] =
        MovementSystem::terrain_step_cost(terrain, static_cast<int>(GameEnums::MovementType::RUN));
    c.step_cost[STEP_OTHER] =
        MovementSystem::terrain_step_cost(terrain, static_cast<int>(GameEnums::MovementType::NONE));
    c.obstacle = LineOfSight::obstacle_height(static_cast<TerrainType::Type>(terrain), c.elevation);
    if (cell) c.flags |= HAS_CELL;
    if (cell && cell->is_walkable()) c.flags |= WALKABLE;
    if (cell && cell->unit) {
        c.flags |= OCCUPIED;
        c.unit = cell->unit;
        c.occupant = cell->unit->occupant_identity();
    }
    if (TerrainType::get_water_depth(terrain) >= 2) c.flags |= DEEP_WATER;
    if (TerrainType::prohibits_running(terrain)) c.flags |= NO_RUNNING;
    return c;
}

// The reference points into _move_graphs, so it holds only until a later call adds or evicts a
// graph, or the snapshot changes.
const BoardSnapshot::MoveGraph& BoardSnapshot::move_graph(int movement_type, const UnitView* mover) const {
    const void* identity = mover ? mover->occupant_identity() : nullptr;
    // has_mover is compared apart from the identity, so a mover whose identity is null does not
    // share the unrestricted graph built for no mover.
    for (const MoveGraph& g : _move_graphs)
        if (g.movement_type == movement_type && g.has_mover == (mover != nullptr) && g.mover == identity)
            return g;
    // When eight graphs are kept, the one built earliest goes, however recently it was used, since
    // a hit does not reorder them.
    constexpr size_t KEPT = 8;
    if (_move_graphs.size() >= KEPT) _move_graphs.erase(_move_graphs.begin());
    MoveGraph& g = _move_graphs.emplace_back();
    g.movement_type = movement_type;
    g.has_mover = mover != nullptr;
    g.mover = identity;

    const bool jumping = movement_type == static_cast<int>(GameEnums::MovementType::JUMP);
    const bool running = movement_type == static_cast<int>(GameEnums::MovementType::RUN);
    const int kind = movement_type == static_cast<int>(GameEnums::MovementType::WALK) ? STEP_WALK
                     : running                                                        ? STEP_RUN
                                                                                      : STEP_OTHER;
    const auto enterable = [&](const Cell& cell) {
        if (!mover) return true;
        if (!cell.has(WALKABLE)) return false;
        // The mover's own hex stays enterable, as its occupant equals the mover's identity.
        if (cell.occupant != nullptr && cell.occupant != identity) return false;
        if (!jumping && cell.has(DEEP_WATER)) return false;
        if (running && cell.has(NO_RUNNING)) return false;
        return true;
    };
    // The extra slot closes the last row. If hex 0 has three edges and hex 1 has two, first begins
    // 0, 3, 5, and a hex without edges has equal start and end.
    g.first.resize(_cells.size() + 1);
    g.edges.reserve(_cells.size() * 6);
    for (size_t from = 0; from < _cells.size(); ++from) {
        g.first[from] = static_cast<int32_t>(g.edges.size());
        for (int i = 0; i < 6; ++i) {
            const int to = _neighbours[from][static_cast<size_t>(i)];
            if (to == NO_NEIGHBOUR) continue;
            const Cell& cell = _cells[static_cast<size_t>(to)];
            if (!enterable(cell)) continue;
            const int climb = cell.elevation - _cells[from].elevation;
            if (!jumping && climb > MovementRestrictions::MAX_ELEVATION_CLIMB) continue;
            // Only climbing adds cost: a drop gives a negative climb, which counts as 0. A jump
            // costs 1 whatever the terrain or level.
            const int step = jumping ? 1
                                     : cell.step_cost[static_cast<size_t>(kind)] +
                                           std::max(0, climb) * MovementSystem::ELEVATION_COST_PER_LEVEL;
            // Each hex owns seven consecutive states, so entering hex 4 with facing 2 gives 4 * 7
            // + 2 + 1 = 31.
            g.edges.push_back({to, step, i, to * 7 + MovementSystem::neighbor_index_to_facing(i) + 1});
        }
    }
    g.first[_cells.size()] = static_cast<int32_t>(g.edges.size());
    return g;
}

void BoardSnapshot::fetch_sight_lines() const {
    _sight_lines = SightLines::for_size(_width, _height);
    // The flag is separate from the pointer because nullptr is a valid result for an oversized
    // board and must not trigger another fetch.
    _sight_lines_fetched = true;
}

BoardSnapshot::SightCell BoardSnapshot::make_sight(bool occupied, int terrain, int elevation, int obstacle,
                                                   int edge, uint8_t higher_by_one) {
    SightCell s;
    s.elevation = elevation;
    s.obstacle = obstacle;
    s.edge = edge;
    s.higher_by_one = higher_by_one;
    s.occupied = occupied;
    // With obstacle 2 and edge 3, block is 3 and strict is 1, so a line at height 3 passes; with
    // both at 3, strict is 0 and that line is blocked. NO_EDGE never exceeds an obstacle, so it
    // leaves strict at 0.
    s.strict = edge > obstacle;
    s.block = occupied ? INT32_MAX : std::max(edge, obstacle);
    s.cover = terrain == TerrainType::LIGHT_WOODS                                     ? COVER_LIGHT_WOODS
              : terrain == TerrainType::HEAVY_WOODS || terrain == TerrainType::FOREST ? COVER_HEAVY_WOODS
              : terrain == TerrainType::BUILDING                                      ? COVER_BUILDING
                                                                                      : COVER_NONE;
    s.light_woods = s.cover == COVER_LIGHT_WOODS;
    s.heavy_woods = s.cover == COVER_HEAVY_WOODS;
    return s;
}

// The hex must lie on the board or in the ring around it, since sight_index does no range check.
void BoardSnapshot::link_sight(HexCoord hex) {
    const Cell* own = find(hex);
    const int elevation = own ? own->elevation : 0;
    int edge = NO_EDGE;
    uint8_t higher = 0;
    for (size_t i = 0; i < 6; ++i) {
        const Cell* n = find(hex + HEX_DIRECTIONS[i]);
        if (!n) continue;
        // Widened to 64 bits so that levels far apart cannot overflow the subtraction.
        const int64_t diff = static_cast<int64_t>(n->elevation) - elevation;
        // The highest edge wins: a hex at level 1 with neighbours at 3 and 0 has edges at 3 and 1,
        // and keeps 3.
        if (diff >= 1 || diff <= -1) edge = std::max(edge, std::max(elevation, n->elevation));
        if (diff == 1) higher |= static_cast<uint8_t>(1u << i);
    }
    if (own) _cells[static_cast<size_t>(index_of(hex))].higher_by_one = higher;
    _sight[static_cast<size_t>(sight_index(hex))] =
        own ? make_sight(own->has(OCCUPIED), own->terrain, elevation, own->obstacle, edge, higher)
            : make_sight(false, TerrainType::CLEAR, 0, LineOfSight::obstacle_height(TerrainType::CLEAR, 0),
                         edge, higher);
}

void BoardSnapshot::rebuild(const BoardView& board) {
    _move_graphs.clear();
    const int width = std::max(0, board.get_grid_width());
    const int height = std::max(0, board.get_grid_height());
    // Compared before the new size is stored, so a rebuild at the same size keeps the lines
    // already fetched.
    if (width != _width || height != _height) {
        _sight_lines.reset();
        _sight_lines_fetched = false;
    }
    _width = width;
    _height = height;
    const size_t count = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    _cells.resize(count);
    _neighbours.resize(count);
    _hexes.resize(count);
    for (int q = 0; q < _width; ++q) {
        for (int r = 0; r < _height; ++r) {
            const HexCoord hex{q, r};
            const size_t index = static_cast<size_t>(index_of(hex));
            _cells[index] = make_cell(board.get_cell(hex));
            _hexes[index] = hex;
            for (size_t i = 0; i < 6; ++i) {
                const HexCoord n = hex + HEX_DIRECTIONS[i];
                _neighbours[index][i] = contains(n) ? index_of(n) : NO_NEIGHBOUR;
            }
        }
    }
    // Two more in each dimension make room for the ring. Linking waits until every cell is filled;
    // otherwise neighbours would be read with stale levels.
    _sight.assign(static_cast<size_t>(_width + 2) * static_cast<size_t>(_height + 2), SightCell{});
    for (int q = -1; q <= _width; ++q)
        for (int r = -1; r <= _height; ++r)
            link_sight({q, r});
}

void BoardSnapshot::refresh(HexCoord hex, const HexCell* cell) {
    _move_graphs.clear();
    if (!contains(hex)) return;
    _cells[static_cast<size_t>(index_of(hex))] = make_cell(cell);
    link_sight(hex);
    // The neighbours' edge levels and higher_by_one bits depend on this hex's level, so they are
    // linked again too.
    for (HexCoord d : HEX_DIRECTIONS)
        link_sight(hex + d);
}

} // namespace vordane
