// The board as the rules see it: a read-only view of terrain, elevation, occupancy and walkability,
// with the queries built on them. The battle board HexGrid implements it; rules tests and tools use
// CellMapBoard over a hand-made cell store. Off the board every query has a safe answer: terrain CLEAR,
// elevation 0, no unit, not walkable, terrain cost 999.
#pragma once

#include "rules/board_snapshot.hpp"
#include "rules/hex_cell.hpp"
#include "rules/hex_coord.hpp"
#include "rules/terrain_type.hpp"

#include <algorithm>
#include <utility>

namespace vordane {

class UnitView;

class BoardView {
  public:
    static constexpr int OFF_BOARD_TERRAIN_COST = 999;

    virtual ~BoardView() = default;

    virtual int get_grid_width() const = 0;
    virtual int get_grid_height() const = 0;
    // The cell of a hex on the board; nullptr off the board (and before a map exists).
    virtual const HexCell* get_cell(HexCoord hex) const = 0;

    bool is_valid_hex(HexCoord hex) const {
        return hex.q >= 0 && hex.q < get_grid_width() && hex.r >= 0 && hex.r < get_grid_height();
    }
    TerrainType::Type get_terrain(HexCoord hex) const {
        const HexCell* cell = get_cell(hex);
        return cell ? cell->terrain : TerrainType::CLEAR;
    }
    int get_elevation(HexCoord hex) const {
        const HexCell* cell = get_cell(hex);
        return cell ? cell->elevation : 0;
    }
    // The unit standing on the hex; nullptr when empty or off the board.
    UnitView* get_unit(HexCoord hex) const {
        const HexCell* cell = get_cell(hex);
        return cell ? cell->unit : nullptr;
    }
    bool has_unit(HexCoord hex) const { return get_unit(hex) != nullptr; }
    // The occupant's UnitView::occupant_identity(), which rules compare with a unit's own; nullptr when
    // empty. Two views of one server record are one occupant.
    const void* get_occupant(HexCoord hex) const;
    // "walkable" true or absent; false off the board.
    bool is_walkable(HexCoord hex) const {
        const HexCell* cell = get_cell(hex);
        return cell && cell->is_walkable();
    }
    // The terrain's board step cost (movement_cost); 999 off the board.
    int get_terrain_cost(HexCoord hex) const {
        const HexCell* cell = get_cell(hex);
        return cell ? TerrainType::get_movement_cost(cell->terrain) : OFF_BOARD_TERRAIN_COST;
    }
    // The neighbours on the board, in the board's order (N, NE, NW, S, SW, SE).
    HexNeighbors get_neighbors(HexCoord hex) const {
        HexNeighbors out;
        for (HexCoord d : HEX_DIRECTIONS) {
            HexCoord n = hex + d;
            if (is_valid_hex(n)) out.push_back(n);
        }
        return out;
    }
    static int hex_distance(HexCoord a, HexCoord b) { return vordane::hex_distance(a, b); }

    // The board's cells as they are now, flat (what the searches and line of sight read). A board that
    // cannot tell when its cells change builds it again at every call, which is always right; boards over
    // a HexCellMap rebuild it only when the map's stamp or the size changed. The reference is valid until
    // the next call.
    virtual const BoardSnapshot& snapshot() const {
        _snapshot.rebuild(*this);
        return _snapshot;
    }
    // The snapshot when the board keeps one (then as snapshot()), else nullptr: for a short query that
    // is cheaper asked hex by hex than by building a snapshot. While the cells and the size are those
    // the kept snapshot was last checked against, the answer comes without a virtual call (line of
    // sight asks once per line).
    const BoardSnapshot* kept_snapshot() const {
        if (_kept_by == this && _kept_cells->stamp() == _snapshot_stamp &&
            _snapshot.width() == std::max(0, _kept_width ? *_kept_width : _kept_cells->width()) &&
            _snapshot.height() == std::max(0, _kept_height ? *_kept_height : _kept_cells->height()))
            return &_snapshot;
        return find_kept_snapshot();
    }

  protected:
    // What kept_snapshot() answers when its quick check fails: boards keeping a snapshot return
    // &_snapshot_of(...).
    virtual const BoardSnapshot* find_kept_snapshot() const { return nullptr; }

    // A snapshot kept for the map with this stamp and the board's size (the members holding it, or
    // nullptr for the map's own size); rebuilt when either differs.
    const BoardSnapshot& _snapshot_of(const HexCellMap& cells, const int* width, const int* height) const {
        const uint64_t stamp = cells.stamp();
        if (stamp != _snapshot_stamp || _snapshot.width() != std::max(0, width ? *width : cells.width()) ||
            _snapshot.height() != std::max(0, height ? *height : cells.height())) {
            _snapshot.rebuild(*this);
            // Building reads the cells through const access only, so the stamp still holds.
            _snapshot_stamp = cells.stamp();
        }
        // Recorded for this object only: a copy of the board checks its own cells again.
        _kept_by = this;
        _kept_cells = &cells;
        _kept_width = width;
        _kept_height = height;
        return _snapshot;
    }

    mutable BoardSnapshot _snapshot;
    mutable uint64_t _snapshot_stamp = 0;
    mutable const BoardView* _kept_by = nullptr;
    mutable const HexCellMap* _kept_cells = nullptr;
    mutable const int* _kept_width = nullptr;
    mutable const int* _kept_height = nullptr;
};

// A board over a plain cell store, sized by the store itself.
class CellMapBoard : public BoardView {
  public:
    CellMapBoard() = default;
    explicit CellMapBoard(HexCellMap cells) : cells(std::move(cells)) {}
    CellMapBoard(int width, int height) : cells(width, height) {}

    int get_grid_width() const override { return cells.width(); }
    int get_grid_height() const override { return cells.height(); }
    const HexCell* get_cell(HexCoord hex) const override { return cells.find(hex); }
    const BoardSnapshot& snapshot() const override { return _snapshot_of(cells, nullptr, nullptr); }

    HexCellMap cells;

  protected:
    const BoardSnapshot* find_kept_snapshot() const override {
        return &_snapshot_of(cells, nullptr, nullptr);
    }
};

} // namespace vordane
