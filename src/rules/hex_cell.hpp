// The board store: one HexCell per hex, kept densely in board order (q from 0 upward, within it r from
// 0 upward), which is also the order both map builders insert cells in. Lookups are index arithmetic,
// so searches over the board allocate nothing.
#pragma once

#include "rules/hex_coord.hpp"
#include "rules/terrain_type.hpp"

#include <cassert>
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

    void reset(int width, int height) {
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
        return contains(hex) ? &_cells[static_cast<size_t>(index_of(hex))] : nullptr;
    }
    const HexCell* find(HexCoord hex) const {
        return contains(hex) ? &_cells[static_cast<size_t>(index_of(hex))] : nullptr;
    }
    HexCell& at(HexCoord hex) {
        assert(contains(hex));
        return _cells[static_cast<size_t>(index_of(hex))];
    }
    const HexCell& at(HexCoord hex) const {
        assert(contains(hex));
        return _cells[static_cast<size_t>(index_of(hex))];
    }
    HexCell& cell_at(int index) { return _cells[static_cast<size_t>(index)]; }
    const HexCell& cell_at(int index) const { return _cells[static_cast<size_t>(index)]; }

    bool operator==(const HexCellMap&) const = default;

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
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, static_cast<int>(_cells.size())}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, static_cast<int>(_cells.size())}; }

  private:
    int _width = 0;
    int _height = 0;
    std::vector<HexCell> _cells;
};

} // namespace vordane
