// The board of an online match as the game server sees it: the map both clients build from the public
// map seed, generated here by the same seeded generator (terrain and elevation only, nothing drawn), so
// that moves, deployments and line of sight are judged on the terrain the players actually see.
#pragma once

#include "rules/board_view.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class ServerBoard {
  public:
    static constexpr int WIDTH = 12;
    static constexpr int HEIGHT = 16;

    // The map of that seed, as the clients' board builds it.
    static std::shared_ptr<const ServerBoard> generate(int64_t map_seed);

    explicit ServerBoard(HexCellMap cells) : _board(std::move(cells)) {}

    const CellMapBoard& view() const { return _board; }
    int width() const { return _board.get_grid_width(); }
    int height() const { return _board.get_grid_height(); }
    bool contains(HexCoord hex) const { return _board.is_valid_hex(hex); }
    // The map's own walkability (no units), false off the board.
    bool is_walkable(HexCoord hex) const { return _board.is_walkable(hex); }
    int water_depth(HexCoord hex) const;
    // "WATER", "CLEAR", ...; "unknown" off the board.
    std::string terrain_name(HexCoord hex) const;

    // A copy of the board whose `occupied` hexes hold a unit: the movement rules neither enter nor
    // cross them.
    CellMapBoard with_occupied(const std::vector<HexCoord>& occupied) const;

  private:
    CellMapBoard _board;
};

} // namespace vordane
