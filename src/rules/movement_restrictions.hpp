// Restrictions on a move over the board: may a unit enter a hex with a movement type, is a change of
// elevation allowed, does a move call for a piloting check (why, and how hard), and the penalties a
// movement type brings on a hex. Stateless; the piloting reasons are the game's Spanish texts.
#pragma once

#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

class BoardView;
class UnitView;

struct PilotingCheck {
    bool required = false;
    std::string reason;
    // Added to the unit's piloting skill for the 2d6 roll.
    int difficulty = 0;

    bool operator==(const PilotingCheck&) const = default;
};

struct MovementPenalties {
    int to_hit_modifier = 0;
    int defense_modifier = 0;
    int heat_penalty = 0;
    bool piloting_check = false;

    bool operator==(const MovementPenalties&) const = default;
};

class MovementRestrictions {
  public:
    static constexpr int MAX_ELEVATION_CLIMB = 2;

    // Unlike MovementSystem::can_enter_hex, ignores the cell's "walkable" flag and refuses NONE.
    static bool is_hex_accessible(HexCoord hex, const UnitView* unit, const BoardView& hex_grid,
                                  int movement_type);
    // Jumps always; otherwise no climb of more than two levels (any descent is allowed).
    static bool is_elevation_change_valid(HexCoord from_hex, HexCoord to_hex, const BoardView& hex_grid,
                                          int movement_type);
    // The last rule that applies decides the reason and the difficulty.
    static PilotingCheck requires_piloting_check(HexCoord from_hex, HexCoord to_hex,
                                                 const BoardView& hex_grid, int movement_type,
                                                 const UnitView* unit = nullptr);
    // Hexes whose water is 2 deep or more, in board order.
    static std::vector<HexCoord> get_prohibited_hexes(const BoardView& hex_grid);
    static MovementPenalties get_movement_penalties(HexCoord hex, int movement_type,
                                                    const BoardView& hex_grid);

  private:
    static bool _has_adjacent_enemy(HexCoord hex, const BoardView& hex_grid, const UnitView& unit);
};

} // namespace vordane
