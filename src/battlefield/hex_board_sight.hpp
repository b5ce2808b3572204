// The board's own, simple line-of-sight queries: a sight line between hex centres that terrain height
// (FOREST +2, BUILDING +3) blocks, a height difference and a partial-cover test. The battle's real line
// of sight is LineOfSight in the rules; these serve tools and quick checks.
#pragma once

#include "rules/board_view.hpp"
#include "rules/hex_coord.hpp"

#include <vector>

namespace vordane {

class HexBoardSight {
  public:
    // The hexes from `from` to `to`, both included, one per step; [from] for the same hex.
    static std::vector<HexCoord> _get_line_between(HexCoord from, HexCoord to);
    // The hex at t of the way from a to b (no offset added to break ties).
    static HexCoord _hex_lerp(HexCoord a, HexCoord b, double t);

    static bool has_line_of_sight(const BoardView& board, HexCoord from, HexCoord to);
    // Target's elevation minus the attacker's; 0 when either is off the board.
    static int get_height_modifier(const BoardView& board, HexCoord attacker_hex, HexCoord target_hex);
    // The hex before the target on the line stands higher than the target's hex.
    static bool provides_partial_cover(const BoardView& board, HexCoord attacker_hex, HexCoord target_hex);
};

} // namespace vordane
