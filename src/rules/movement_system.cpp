// Movement points, step costs and the reach search.
#include "rules/movement_system.hpp"

#include "engine/core/engine_output.hpp"
#include "foundation/game_enums.hpp"
#include "rules/board_view.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/terrain_type.hpp"
#include "rules/unit_view.hpp"

#include <algorithm>
#include <limits>

namespace vordane {

namespace {

constexpr int WALK = static_cast<int>(GameEnums::MovementType::WALK);
constexpr int RUN = static_cast<int>(GameEnums::MovementType::RUN);
constexpr int JUMP = static_cast<int>(GameEnums::MovementType::JUMP);

// Half the base points are lost while either leg has no armor left; only units that report leg armor
// can suffer it.
int leg_reduction(const UnitView& mech, int base) {
    auto right = mech.get_location_armor("right_leg");
    auto left = mech.get_location_armor("left_leg");
    if ((right.has_value() && *right <= 0) || (left.has_value() && *left <= 0)) return base / 2;
    return 0;
}

int heat_reduction(int heat) {
    if (heat < 5) return 0;
    return std::min(5, heat / 5);
}

} // namespace

const ReachEntry* ReachableHexDetails::find(HexCoord hex) const {
    for (const Item& item : _items) {
        if (item.first == hex) return &item.second;
    }
    return nullptr;
}

std::vector<HexCoord> ReachableHexDetails::keys() const {
    std::vector<HexCoord> out;
    out.reserve(_items.size());
    for (const Item& item : _items)
        out.push_back(item.first);
    return out;
}

int MovementSystem::calculate_walk_distance(const UnitView& mech) {
    const int base = mech.get_walk_mp().value_or(0);
    // In 64 bits: a server record may hold any walking value, and the lowest minus the heat would overflow.
    const int64_t reduced =
        static_cast<int64_t>(base) - leg_reduction(mech, base) - heat_reduction(mech.get_heat().value_or(0));
    return static_cast<int>(std::max<int64_t>(1, reduced));
}

int MovementSystem::calculate_run_distance(const UnitView& mech) {
    // Saturated: one and a half times an absurd walking value must not leave the int range.
    const double run = calculate_walk_distance(mech) * 1.5;
    return run >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(run);
}

int MovementSystem::calculate_jump_distance(const UnitView& mech) {
    auto jump = mech.get_jump_mp();
    if (!jump.has_value()) return 0;
    return std::max(0, *jump - leg_reduction(mech, *jump));
}

int MovementSystem::_terrain_step_cost(int terrain, int movement_type) {
    if (movement_type == JUMP) return 1;
    int cost = 1;
    if (movement_type == WALK || movement_type == RUN)
        cost = TerrainType::get_movement_cost_by_type(terrain, movement_type);
    return std::max(1, cost + TerrainType::get_cost_modifier(terrain));
}

int MovementSystem::calculate_movement_cost(HexCoord from_hex, HexCoord to_hex, int movement_type,
                                            const BoardView& hex_grid) {
    if (!hex_grid.is_valid_hex(to_hex)) return OFF_BOARD_STEP_COST;
    if (movement_type == JUMP) return 1;
    int cost = _terrain_step_cost(hex_grid.get_terrain(to_hex), movement_type);
    const int climb = hex_grid.get_elevation(to_hex) - hex_grid.get_elevation(from_hex);
    if (climb > 0) cost += climb * ELEVATION_COST_PER_LEVEL;
    return cost;
}

bool MovementSystem::can_enter_hex(HexCoord hex, int movement_type, const UnitView& mech,
                                   const BoardView& hex_grid) {
    if (!hex_grid.is_valid_hex(hex)) return false;
    // Occupied hexes are unwalkable, the mover's own included.
    if (!hex_grid.is_walkable(hex)) return false;
    const void* occupant = hex_grid.get_occupant(hex);
    if (occupant != nullptr && occupant != mech.occupant_identity()) return false;
    const int terrain = hex_grid.get_terrain(hex);
    if (movement_type != JUMP && TerrainType::get_water_depth(terrain) >= 2) return false;
    if (movement_type == RUN && TerrainType::prohibits_running(terrain)) return false;
    return true;
}

int MovementSystem::neighbor_index_to_facing(int neighbor_index) {
    switch (neighbor_index) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 5;
    case 3:
        return 3;
    case 4:
        return 4;
    case 5:
        return 2;
    default:
        return 0;
    }
}

ReachableHexDetails MovementSystem::get_reachable_hexes_with_details(HexCoord start_hex, int max_distance,
                                                                     int movement_type,
                                                                     const BoardView& hex_grid,
                                                                     const UnitView* mech) {
    ReachableHexDetails results;
    const int width = hex_grid.get_grid_width();
    const int height = hex_grid.get_grid_height();
    if (width <= 0 || height <= 0) return results;

    // Hexes are slots in board order; a start off the board gets the slot past the board's. What a step
    // into a hex costs and whether it may be entered depend on that hex alone (plus the climb), so they
    // are read from the board once per search instead of once per step.
    const int board_slots = width * height;
    const auto hex_slot = [&](HexCoord h) {
        return hex_grid.is_valid_hex(h) ? h.q * height + h.r : board_slots;
    };
    std::vector<int> elevation(static_cast<size_t>(board_slots + 1));
    std::vector<int> entry_cost(static_cast<size_t>(board_slots + 1));
    std::vector<char> enterable(static_cast<size_t>(board_slots + 1), 0);
    for (int q = 0; q < width; ++q) {
        for (int r = 0; r < height; ++r) {
            const HexCoord h{q, r};
            const auto slot = static_cast<size_t>(q * height + r);
            elevation[slot] = hex_grid.get_elevation(h);
            entry_cost[slot] = _terrain_step_cost(hex_grid.get_terrain(h), movement_type);
            enterable[slot] = mech == nullptr || can_enter_hex(h, movement_type, *mech, hex_grid);
        }
    }
    elevation[static_cast<size_t>(board_slots)] = hex_grid.get_elevation(start_hex);

    // States are (hex, facing) with facing -1..5 stored as 0..6.
    const auto state_of = [](int slot, int facing) { return slot * 7 + (facing + 1); };
    const int state_count = (board_slots + 1) * 7;
    constexpr int UNSEEN = -1;
    std::vector<int> best(static_cast<size_t>(state_count), UNSEEN);
    std::vector<int> parent(static_cast<size_t>(state_count), -1);
    std::vector<HexCoord> state_hex(static_cast<size_t>(state_count));
    std::vector<char> recorded(static_cast<size_t>(board_slots + 1), 0);
    results.reserve(static_cast<size_t>(board_slots));

    int start_facing = -1;
    if (mech != nullptr) start_facing = mech->get_facing().value_or(-1);
    // Every negative facing turns for free and facings repeat every six hexsides.
    start_facing = start_facing < 0 ? -1 : start_facing % 6;

    // Every step costs at least one point, so a queue of buckets by cost serves as the priority queue:
    // buckets are taken in ascending cost and each in the order its states were queued, which fixes the
    // order among equal costs independently of any sort.
    std::vector<std::vector<int>> buckets(1);
    const auto push = [&](int cost, int state) {
        if (static_cast<size_t>(cost) >= buckets.size()) buckets.resize(static_cast<size_t>(cost) + 1);
        buckets[static_cast<size_t>(cost)].push_back(state);
    };

    const int start_state = state_of(hex_slot(start_hex), start_facing);
    best[static_cast<size_t>(start_state)] = 0;
    state_hex[static_cast<size_t>(start_state)] = start_hex;
    push(0, start_state);

    const bool jumping = movement_type == JUMP;
    int taken = 0;
    for (size_t cost_index = 0; cost_index < buckets.size() && taken < MAX_SEARCH_ITERATIONS; ++cost_index) {
        // Steps from this bucket land in later ones, so it does not change while it is read.
        const std::vector<int> bucket = std::move(buckets[cost_index]);
        for (size_t b = 0; b < bucket.size() && taken < MAX_SEARCH_ITERATIONS; ++b) {
            const int cost = static_cast<int>(cost_index);
            const int state = bucket[b];
            ++taken;
            // A state improved after this entry was queued has been expanded already at its better cost.
            if (cost > best[static_cast<size_t>(state)]) continue;

            const HexCoord h = state_hex[static_cast<size_t>(state)];
            const int facing = state % 7 - 1;
            const int slot = state / 7;

            if (h != start_hex && !recorded[static_cast<size_t>(slot)]) {
                recorded[static_cast<size_t>(slot)] = 1;
                ReachEntry reach;
                reach.cost = cost;
                reach.end_facing = facing;
                size_t length = 0;
                for (int s = state; s != -1; s = parent[static_cast<size_t>(s)])
                    ++length;
                reach.path.resize(length);
                for (int s = state; s != -1; s = parent[static_cast<size_t>(s)])
                    reach.path[--length] = state_hex[static_cast<size_t>(s)];
                results.add(h, std::move(reach));
            }

            const int from_elevation = elevation[static_cast<size_t>(slot)];
            for (int i = 0; i < 6; ++i) {
                const HexCoord n = h + HEX_DIRECTIONS[static_cast<size_t>(i)];
                if (n.q < 0 || n.q >= width || n.r < 0 || n.r >= height) continue;
                const int n_slot = n.q * height + n.r;
                if (!enterable[static_cast<size_t>(n_slot)]) continue;
                const int climb = elevation[static_cast<size_t>(n_slot)] - from_elevation;
                if (!jumping && climb > MovementRestrictions::MAX_ELEVATION_CLIMB) continue;
                // The unit turns to face the step's direction before it steps.
                const int g = neighbor_index_to_facing(i);
                const int step = jumping ? 1
                                         : entry_cost[static_cast<size_t>(n_slot)] +
                                               std::max(0, climb) * ELEVATION_COST_PER_LEVEL;
                const int k = cost + get_rotation_cost(facing, g) + step;
                if (max_distance >= 0 && k > max_distance) continue;
                const int next = state_of(n_slot, g);
                int& known = best[static_cast<size_t>(next)];
                if (known == UNSEEN || k < known) {
                    known = k;
                    parent[static_cast<size_t>(next)] = state;
                    state_hex[static_cast<size_t>(next)] = n;
                    push(k, next);
                }
            }
        }
    }
    if (taken >= MAX_SEARCH_ITERATIONS) {
        EngineOutput::push_warning(
            "MovementSystem: get_reachable_hexes_with_details alcanzó el límite de iteraciones");
    }
    return results;
}

std::vector<HexCoord> MovementSystem::get_reachable_hexes(HexCoord start_hex, int max_distance,
                                                          int movement_type, const BoardView& hex_grid,
                                                          const UnitView* mech) {
    return get_reachable_hexes_with_details(start_hex, max_distance, movement_type, hex_grid, mech).keys();
}

std::vector<HexCoord> MovementSystem::hexes_in_range(HexCoord center, int range, const BoardView& hex_grid) {
    std::vector<HexCoord> out;
    for (int dq = -range; dq <= range; ++dq) {
        const int from = std::max(-range, -dq - range);
        const int to = std::min(range, -dq + range);
        for (int dr = from; dr <= to; ++dr) {
            const HexCoord h = center + HexCoord{dq, dr};
            if (hex_grid.is_valid_hex(h)) out.push_back(h);
        }
    }
    return out;
}

std::vector<HexCoord> MovementSystem::get_jump_hexes(HexCoord start_hex, int max_jump,
                                                     const BoardView& hex_grid, const UnitView* mech) {
    std::vector<HexCoord> out;
    if (max_jump <= 0) return out;
    for (HexCoord h : hexes_in_range(start_hex, max_jump, hex_grid)) {
        if (h == start_hex || !can_land_on_hex(h, mech, hex_grid)) continue;
        if (hex_distance(start_hex, h) <= max_jump) out.push_back(h);
    }
    return out;
}

bool MovementSystem::can_land_on_hex(HexCoord hex, const UnitView* mech, const BoardView& hex_grid) {
    if (!hex_grid.is_valid_hex(hex)) return false;
    const void* occupant = hex_grid.get_occupant(hex);
    if (occupant != nullptr && (mech == nullptr || occupant != mech->occupant_identity())) return false;
    return TerrainType::get_water_depth(hex_grid.get_terrain(hex)) < 2;
}

int MovementSystem::get_rotation_cost(int from_facing, int to_facing) {
    if (from_facing < 0 || to_facing < 0) return 0;
    int d = to_facing % 6 - from_facing % 6;
    if (d < 0) d = -d;
    return d > 3 ? 6 - d : d;
}

int MovementSystem::get_attacker_movement_modifier(int movement_type) {
    switch (movement_type) {
    case WALK:
        return 1;
    case RUN:
        return 2;
    case JUMP:
        return 3;
    default:
        return 0;
    }
}

int MovementSystem::get_target_movement_modifier(int movement_type, int hexes_moved) {
    if (hexes_moved == 0) return 0;
    return movement_type == RUN || movement_type == JUMP ? 2 : 0;
}

int MovementSystem::calculate_heat_from_movement(const UnitView* mech, int hexes_moved, int movement_type) {
    (void)mech;
    if (hexes_moved <= 0) return 0;
    switch (movement_type) {
    case WALK:
        return 1;
    case RUN:
        return 2;
    case JUMP:
        return hexes_moved;
    default:
        return 0;
    }
}

bool MovementSystem::requires_piloting_check(HexCoord hex, int movement_type, const BoardView& hex_grid) {
    if (!hex_grid.is_valid_hex(hex)) return false;
    return TerrainType::requires_piloting_check(hex_grid.get_terrain(hex)) || movement_type == JUMP;
}

bool MovementSystem::check_enemy_adjacency(HexCoord from_hex, HexCoord to_hex, const BoardView& hex_grid) {
    const HexNeighbors neighbours = hex_grid.get_neighbors(from_hex);
    bool unit_adjacent = false;
    bool to_is_neighbour = false;
    for (HexCoord n : neighbours) {
        if (hex_grid.has_unit(n)) unit_adjacent = true;
        if (n == to_hex) to_is_neighbour = true;
    }
    return unit_adjacent && !to_is_neighbour;
}

} // namespace vordane
