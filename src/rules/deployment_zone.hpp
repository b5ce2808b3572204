// Where a side of an online match may deploy its mechs: the game server refuses every other hex, and the
// client offers exactly these, so both read this one rule. "player" deploys on rows 13 and up, any other
// side below row 5; the hex must lie on the board, be open ground on the map itself (a unit standing on it
// is a separate question, answered by whoever knows the units) and not be deep water.
#pragma once

#include "rules/board_view.hpp"
#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

class DeploymentZone {
  public:
    DeploymentZone() = delete;

    static constexpr int PLAYER_FIRST_ROW = 13;
    static constexpr int ENEMY_ROW_LIMIT = 5;
    // Water this deep or deeper cannot take a deploying mech.
    static constexpr int MAX_WATER_DEPTH = 2;

    // The side's rows alone, without the board.
    static bool in_side_rows(HexCoord hex, const std::string& team) {
        return team == "player" ? hex.r >= PLAYER_FIRST_ROW : hex.r < ENEMY_ROW_LIMIT;
    }
    // On the board, walkable as the map was built (units aside) and shallower than MAX_WATER_DEPTH.
    static bool terrain_allows(const BoardView& board, HexCoord hex);
    static bool is_deployable(const BoardView& board, HexCoord hex, const std::string& team) {
        return in_side_rows(hex, team) && terrain_allows(board, hex);
    }
    // Every deployable hex of the side, in board order (q ascending, then r ascending).
    static std::vector<HexCoord> hexes(const BoardView& board, const std::string& team);
    // The side's rows on a board of that size, terrain unknown (every hex counts).
    static std::vector<HexCoord> rows_of(int columns, int rows, const std::string& team);
};

} // namespace vordane
