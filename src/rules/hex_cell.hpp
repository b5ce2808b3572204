// The board store: one HexCell per hex, kept densely in board order (q from 0 upward, within it r from
// 0 upward), which is also the order both map builders insert cells in. Lookups are index arithmetic,
// so searches over the board allocate nothing. The map carries a stamp that changes on every access that
// could change a cell (any non-const accessor, reset, assignment), by which a board's flat snapshot
// (BoardSnapshot) knows it is out of date.
#pragma once

#include "rules/hex_coord.hpp"
#include "rules/terrain_type.hpp"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vordane {

class UnitView;

struct HexCell {
    TerrainType::Type terrain = TerrainType::CLEAR;
    // Level of the hex top; may be negative.
    int elevation = 0;
    // Occupant, not owned; written only through the board's set_unit. The rules see it through the
    // unit interface, so a board holds the client's battle units and the server's records alike.
    UnitView* unit = nullptr;
    // "walkable" as paths and reach read it: absent (the tutorial map) counts as true. Occupied hexes
    // hold false.
    std::optional<bool> walkable;
    // The map builder's own walkability, which the hex returns to when its unit leaves (absent on the
    // tutorial map, like "walkable").
    std::optional<bool> map_walkable;
    // ProceduralMapGenerator::ZoneType of a generated map; absent on the tutorial map.
    std::optional<int> zone;

    bool is_walkable() const { return walkable.value_or(true); }
    // Builders set both values at once.
    void set_map_walkable(bool value) {
        walkable = value;
        map_walkable = value;
    }
    bool operator==(const HexCell&) const = default;
};

class HexCellMap {
  public:
    HexCellMap() = default;
    // Every hex of a width x height board, each with a default cell.
    HexCellMap(int width, int height) { reset(width, height); }
    HexCellMap(const HexCellMap& o) : _width(o._width), _height(o._height), _cells(o._cells) {}
    HexCellMap(HexCellMap&& o) noexcept : _width(o._width), _height(o._height), _cells(std::move(o._cells)) {
        o._changed = true;
    }
    HexCellMap& operator=(const HexCellMap& o) {
        _width = o._width;
        _height = o._height;
        _cells = o._cells;
        _changed = true;
        return *this;
    }
    HexCellMap& operator=(HexCellMap&& o) noexcept {
        _width = o._width;
        _height = o._height;
        _cells = std::move(o._cells);
        _changed = true;
        o._changed = true;
        return *this;
    }

    // Unique among all maps of the program; a new value after any access that could change a cell. A
    // pointer or reference to a cell kept from an earlier access must not be written through later.
    uint64_t stamp() const {
        if (_changed) {
            _stamp = next_stamp();
            _changed = false;
        }
        return _stamp;
    }

    void reset(int width, int height) {
        _changed = true;
        _width = width > 0 ? width : 0;
        _height = height > 0 ? height : 0;
        _cells.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), HexCell{});
    }
    void clear() { reset(0, 0); }

    int width() const { return _width; }
    int height() const { return _height; }
    size_t size() const { return _cells.size(); }
    bool empty() const { return _cells.empty(); }

    bool contains(HexCoord hex) const {
        return hex.q >= 0 && hex.q < _width && hex.r >= 0 && hex.r < _height;
    }
    // Position in board order; -1 for a hex the map does not hold.
    int index_of(HexCoord hex) const { return contains(hex) ? hex.q * _height + hex.r : -1; }
    HexCoord hex_at(int index) const { return {index / _height, index % _height}; }

    HexCell* find(HexCoord hex) {
        _changed = true;
        return contains(hex) ? &_cells[static_cast<size_t>(index_of(hex))] : nullptr;
    }
    const HexCell* find(HexCoord hex) const {
        return contains(hex) ? &_cells[static_cast<size_t>(index_of(hex))] : nullptr;
    }
    HexCell& at(HexCoord hex) {
        assert(contains(hex));
        _changed = true;
        return _cells[static_cast<size_t>(index_of(hex))];
    }
    const HexCell& at(HexCoord hex) const {
        assert(contains(hex));
        return _cells[static_cast<size_t>(index_of(hex))];
    }
    HexCell& cell_at(int index) {
        _changed = true;
        return _cells[static_cast<size_t>(index)];
    }
    const HexCell& cell_at(int index) const { return _cells[static_cast<size_t>(index)]; }

    // Cells and size; the stamp is not part of the value.
    bool operator==(const HexCellMap& o) const {
        return _width == o._width && _height == o._height && _cells == o._cells;
    }

    // Iteration in board order yields {hex, cell&}: `for (auto [hex, cell] : map)`.
    template <class Map, class Cell> class Iter {
      public:
        Iter(Map* map, int index) : _map(map), _index(index) {}
        std::pair<HexCoord, Cell&> operator*() const { return {_map->hex_at(_index), _map->cell_at(_index)}; }
        Iter& operator++() {
            ++_index;
            return *this;
        }
        bool operator!=(const Iter& o) const { return _index != o._index; }
        bool operator==(const Iter& o) const { return _index == o._index; }

      private:
        Map* _map;
        int _index;
    };
    using iterator = Iter<HexCellMap, HexCell>;
    using const_iterator = Iter<const HexCellMap, const HexCell>;
    iterator begin() {
        _changed = true;
        return {this, 0};
    }
    iterator end() { return {this, static_cast<int>(_cells.size())}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, static_cast<int>(_cells.size())}; }

  private:
    static uint64_t next_stamp() {
        static std::atomic<uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    int _width = 0;
    int _height = 0;
    std::vector<HexCell> _cells;
    // The stamp is drawn lazily: writes only mark the map changed, the next stamp() query draws a new one.
    mutable uint64_t _stamp = 0;
    mutable bool _changed = true;
};

} // namespace vordane
