// Movement rules of a player's moves: movement points for walking, running and jumping (with heat), the
// price of one step, which hexes a unit may enter, the hexes it can reach with its points (path and
// facing at arrival, turning charged before every step), jump targets, and turning costs.
// Stateless; the board comes through BoardView and the unit through UnitView. Movement types are the
// integers of GameEnums::MovementType (NONE 0, WALK 1, RUN 2, JUMP 3).
#pragma once

#include "rules/hex_coord.hpp"

#include <utility>
#include <vector>

namespace vordane {

class BoardView;
class UnitView;

struct ReachEntry {
    // The cheapest movement points to reach the hex, turning included.
    int cost = 0;
    // From the start hex to this hex, both included; consecutive hexes are neighbours.
    std::vector<HexCoord> path;
    // The facing of the last step's direction.
    int end_facing = 0;
};

// Hex -> entry, in the order in which the hexes first received an entry. The start hex is never listed.
class ReachableHexDetails {
  public:
    using Item = std::pair<HexCoord, ReachEntry>;

    const ReachEntry* find(HexCoord hex) const;
    bool contains(HexCoord hex) const { return find(hex) != nullptr; }
    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    std::vector<HexCoord> keys() const;
    std::vector<Item>::const_iterator begin() const { return _items.begin(); }
    std::vector<Item>::const_iterator end() const { return _items.end(); }

    void add(HexCoord hex, ReachEntry entry) { _items.emplace_back(hex, std::move(entry)); }
    void reserve(size_t count) { _items.reserve(count); }

  private:
    std::vector<Item> _items;
};

class MovementSystem {
  public:
    static constexpr int MAX_ELEVATION_CHANGE = 2;
    static constexpr int ELEVATION_COST_PER_LEVEL = 1;
    static constexpr int OFF_BOARD_STEP_COST = 999;
    // Takes from the search queue before it gives up; never reached on a 12 x 16 board.
    static constexpr int MAX_SEARCH_ITERATIONS = 100000;

    // Walking points: `walk_mp` less the leg and heat reductions, at least 1.
    static int calculate_walk_distance(const UnitView& mech);
    // trunc(walking points x 1.5); the unit's own run points are not consulted.
    static int calculate_run_distance(const UnitView& mech);
    // `jump_mp` less the leg reduction, at least 0; 0 for a unit without jump points. Heat does not count.
    static int calculate_jump_distance(const UnitView& mech);

    // The points of one step.
    static int calculate_movement_cost(HexCoord from_hex, HexCoord to_hex, int movement_type,
                                       const BoardView& hex_grid);
    static bool can_enter_hex(HexCoord hex, int movement_type, const UnitView& mech,
                              const BoardView& hex_grid);
    // Board neighbour index -> facing: 0->0, 1->1, 2->5, 3->3, 4->4, 5->2; anything else 0.
    static int neighbor_index_to_facing(int neighbor_index);

    // A uniform-cost search over (hex, facing); without a unit only the climb limit applies. A negative
    // max_distance sets no limit.
    static ReachableHexDetails get_reachable_hexes_with_details(HexCoord start_hex, int max_distance,
                                                                int movement_type, const BoardView& hex_grid,
                                                                const UnitView* mech = nullptr);
    static std::vector<HexCoord> get_reachable_hexes(HexCoord start_hex, int max_distance, int movement_type,
                                                     const BoardView& hex_grid,
                                                     const UnitView* mech = nullptr);
    static std::vector<HexCoord> get_jump_hexes(HexCoord start_hex, int max_jump, const BoardView& hex_grid,
                                                const UnitView* mech = nullptr);
    static bool can_land_on_hex(HexCoord hex, const UnitView* mech, const BoardView& hex_grid);

    // Hexsides turned the short way (0 to 3); 0 when either facing is negative.
    static int get_rotation_cost(int from_facing, int to_facing);
    static int get_attacker_movement_modifier(int movement_type);
    static int get_target_movement_modifier(int movement_type, int hexes_moved);
    static int calculate_heat_from_movement(const UnitView* mech, int hexes_moved, int movement_type);
    static bool requires_piloting_check(HexCoord hex, int movement_type, const BoardView& hex_grid);
    // A unit stands next to from_hex and to_hex is not one of from_hex's neighbours.
    static bool check_enemy_adjacency(HexCoord from_hex, HexCoord to_hex, const BoardView& hex_grid);

    // Every hex on the board within `range` steps of `center`, center included, in the board's loop
    // order (dq ascending, then dr ascending).
    static std::vector<HexCoord> hexes_in_range(HexCoord center, int range, const BoardView& hex_grid);

    // The terrain part of a step: walking or running cost plus the terrain's modifier, at least 1; any
    // other type 1 plus the modifier, at least 1; jumping 1.
    static int terrain_step_cost(int terrain, int movement_type);
};

} // namespace vordane
