// Movement points, step costs and the reach search.
#include "rules/movement_system.hpp"

#include "engine/core/engine_output.hpp"
#include "foundation/game_enums.hpp"
#include "rules/board_snapshot.hpp"
#include "rules/board_view.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/terrain_type.hpp"
#include "rules/unit_view.hpp"

#include <algorithm>
#include <cstdint>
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

int MovementSystem::terrain_step_cost(int terrain, int movement_type) {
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
    int cost = terrain_step_cost(hex_grid.get_terrain(to_hex), movement_type);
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

namespace {

// The reach search's working arrays, kept between searches of a thread so a search clears nothing: a
// state's entries count only when its `seen` mark is this search's number.
struct ReachScratch {
    // One state's entry, kept together so a step reads one place.
    struct State {
        uint32_t seen = 0;
        int best = 0;
        int parent = -1;
        int depth = 0; // hexes on the path to the state, itself included
    };
    // A hex's first expanded state: the hex's cheapest cost and the facing it arrives with.
    struct Recorded {
        uint32_t seen = 0;
        int cost = 0;
        int facing = 0;
    };
    uint32_t search = 0;
    std::vector<State> states;
    std::vector<Recorded> recorded;
    // The queue: every queued state in one array, each bucket (a cost) a list through it in queue order.
    struct Queued {
        int state;
        int next;
    };
    std::vector<Queued> queued;
    std::vector<int> head, tail;

    void begin(size_t state_count, size_t slots) {
        if (states.size() < state_count) states.resize(state_count);
        if (recorded.size() < slots) recorded.resize(slots);
        if (++search == 0) {
            // After four billion searches the marks start over.
            for (State& st : states)
                st.seen = 0;
            for (Recorded& r : recorded)
                r.seen = 0;
            search = 1;
        }
    }
};

} // namespace

ReachableHexDetails MovementSystem::get_reachable_hexes_with_details(HexCoord start_hex, int max_distance,
                                                                     int movement_type,
                                                                     const BoardView& hex_grid,
                                                                     const UnitView* mech) {
    ReachableHexDetails results;
    const int width = hex_grid.get_grid_width();
    const int height = hex_grid.get_grid_height();
    if (width <= 0 || height <= 0) return results;

    // Hexes are slots in board order; a start off the board gets the slot past the board's. What a step
    // into a hex costs and whether it may be entered depend on that hex alone (plus the climb): the
    // board's snapshot holds both, worked out once per hex.
    const BoardSnapshot& board = hex_grid.snapshot();
    const int board_slots = width * height;
    const bool start_on_board = hex_grid.is_valid_hex(start_hex);
    const int start_slot = start_on_board ? start_hex.q * height + start_hex.r : board_slots;
    const int start_elevation = hex_grid.get_elevation(start_hex);
    const bool jumping = movement_type == JUMP;
    const int step_kind = movement_type == WALK  ? BoardSnapshot::STEP_WALK
                          : movement_type == RUN ? BoardSnapshot::STEP_RUN
                                                 : BoardSnapshot::STEP_OTHER;
    // can_enter_hex, the climb limit and the step costs, read from the snapshot's graph for this mover.
    const BoardSnapshot::MoveGraph& moves = board.move_graph(movement_type, mech);
    const void* own_identity = mech != nullptr ? mech->occupant_identity() : nullptr;
    const auto enterable = [&](const BoardSnapshot::Cell& cell) {
        if (mech == nullptr) return true;
        if (!cell.has(BoardSnapshot::WALKABLE)) return false;
        if (cell.occupant != nullptr && cell.occupant != own_identity) return false;
        if (!jumping && cell.has(BoardSnapshot::DEEP_WATER)) return false;
        if (movement_type == RUN && cell.has(BoardSnapshot::NO_RUNNING)) return false;
        return true;
    };
    // Turning from facing f (-1 .. 5, stored + 1) to the direction of neighbour i, and that direction.
    // Also the turn between two facings (both stored + 1).
    struct TurnTable {
        int facing[6];
        int cost[7][6];
        int by_facing[7][7];
    };
    static const TurnTable turns = [] {
        TurnTable t{};
        for (int i = 0; i < 6; ++i) {
            t.facing[i] = neighbor_index_to_facing(i);
            for (int f = -1; f < 6; ++f)
                t.cost[f + 1][i] = get_rotation_cost(f, t.facing[i]);
        }
        for (int f = -1; f < 6; ++f)
            for (int g = -1; g < 6; ++g)
                t.by_facing[f + 1][g + 1] = get_rotation_cost(f, g);
        return t;
    }();

    // States are (hex, facing) with facing -1..5 stored as 0..6.
    const auto state_of = [](int slot, int facing) { return slot * 7 + (facing + 1); };
    const int state_count = (board_slots + 1) * 7;
    thread_local ReachScratch scratch;
    scratch.begin(static_cast<size_t>(state_count), static_cast<size_t>(board_slots + 1));
    const uint32_t search = scratch.search;
    std::vector<ReachScratch::State>& states = scratch.states;
    std::vector<ReachScratch::Recorded>& recorded = scratch.recorded;
    std::vector<ReachScratch::Queued>& queued = scratch.queued;
    std::vector<int>& head = scratch.head;
    std::vector<int>& tail = scratch.tail;
    const auto hex_of_slot = [&](int slot) { return slot == board_slots ? start_hex : board.hex_at(slot); };
    results.reserve(static_cast<size_t>(board_slots));

    int start_facing = -1;
    if (mech != nullptr) start_facing = mech->get_facing().value_or(-1);
    // Every negative facing turns for free and facings repeat every six hexsides.
    start_facing = start_facing < 0 ? -1 : start_facing % 6;

    // Every step costs at least one point, so a queue of buckets by cost serves as the priority queue:
    // buckets are taken in ascending cost and each in the order its states were queued, which fixes the
    // order among equal costs independently of any sort.
    size_t bucket_count = 1;
    // With a limit every bucket exists from the start (a board's limits are small); without one the
    // list grows as costs rise.
    const size_t presized =
        max_distance >= 0 && max_distance < 4096 ? static_cast<size_t>(max_distance) + 1 : 1;
    queued.clear();
    head.assign(presized, -1);
    tail.assign(presized, -1);
    const auto push = [&](int cost, int state) {
        const size_t c = static_cast<size_t>(cost);
        if (c >= head.size()) {
            head.resize(c + 1, -1);
            tail.resize(c + 1, -1);
        }
        if (c >= bucket_count) bucket_count = c + 1;
        const int at = static_cast<int>(queued.size());
        queued.push_back({state, -1});
        if (tail[c] < 0)
            head[c] = at;
        else
            queued[static_cast<size_t>(tail[c])].next = at;
        tail[c] = at;
    };

    const int start_state = state_of(start_slot, start_facing);
    states[static_cast<size_t>(start_state)] = {search, 0, -1, 1};
    const int limit = max_distance >= 0 ? max_distance : std::numeric_limits<int>::max();
    push(0, start_state);

    int taken = 0;
    for (size_t cost_index = 0; cost_index < bucket_count && taken < MAX_SEARCH_ITERATIONS; ++cost_index) {
        // Steps from this bucket land in later ones, so its list does not change while it is read (the
        // array may grow: read by index).
        for (int at = head[cost_index]; at >= 0 && taken < MAX_SEARCH_ITERATIONS;
             at = queued[static_cast<size_t>(at)].next) {
            const int cost = static_cast<int>(cost_index);
            const int state = queued[static_cast<size_t>(at)].state;
            ++taken;
            // A state improved after this entry was queued has been expanded already at its better cost.
            const ReachScratch::State here = states[static_cast<size_t>(state)];
            if (cost > here.best) continue;

            const int facing = state % 7 - 1;
            const int slot = state / 7;

            ReachScratch::Recorded& first = recorded[static_cast<size_t>(slot)];
            if (first.seen != search) {
                // The hex's first state: its cheapest cost, listed with the path that led there.
                first = {search, cost, facing};
                if (slot != start_slot) {
                    ReachEntry reach;
                    reach.cost = cost;
                    reach.end_facing = facing;
                    size_t steps = static_cast<size_t>(here.depth);
                    reach.path.resize(steps);
                    for (int st = state; st != -1; st = states[static_cast<size_t>(st)].parent)
                        reach.path[--steps] = hex_of_slot(st / 7);
                    results.add(board.hex_at(slot), std::move(reach));
                }
            } else if (cost >= first.cost + turns.by_facing[first.facing + 1][facing + 1]) {
                // Another facing on a hex whose first state was expanded at `first.cost`, no cheaper than
                // turning there from that state: turns obey the triangle inequality, so each step from here
                // costs at least what the same step from the first state cost, which that state offered
                // already. Nothing from here can improve anything.
                continue;
            }

            const int* turn_cost = turns.cost[facing + 1];
            const auto relax = [&](int next_slot, int next, int direction, int step) {
                // The unit turns to face the step's direction before it steps.
                const int k = cost + turn_cost[direction] + step;
                if (k > limit) return;
                // A state that would be passed over when taken (above) is not queued at all: the rest of
                // the queue keeps its order, so the search expands the same states in the same order.
                const ReachScratch::Recorded& there_first = recorded[static_cast<size_t>(next_slot)];
                if (there_first.seen == search &&
                    k >= there_first.cost + turns.cost[there_first.facing + 1][direction])
                    return;
                ReachScratch::State& there = states[static_cast<size_t>(next)];
                if (there.seen != search || k < there.best) {
                    there = {search, k, state, here.depth + 1};
                    push(k, next);
                }
            };
            if (slot != board_slots) {
                const int32_t end = moves.first[static_cast<size_t>(slot) + 1];
                for (int32_t e = moves.first[static_cast<size_t>(slot)]; e < end; ++e) {
                    const BoardSnapshot::MoveEdge& edge = moves.edges[static_cast<size_t>(e)];
                    relax(edge.to, edge.to_state, edge.direction, edge.step);
                }
                continue;
            }
            // The start off the board: its steps onto the board, worked out here.
            for (int i = 0; i < 6; ++i) {
                const HexCoord n = start_hex + HEX_DIRECTIONS[static_cast<size_t>(i)];
                if (!board.contains(n)) continue;
                const int n_slot = board.index_of(n);
                const BoardSnapshot::Cell& cell = board.cell(n_slot);
                if (!enterable(cell)) continue;
                const int climb = cell.elevation - start_elevation;
                if (!jumping && climb > MovementRestrictions::MAX_ELEVATION_CLIMB) continue;
                relax(n_slot, state_of(n_slot, turns.facing[i]), i,
                      jumping ? 1
                              : cell.step_cost[static_cast<size_t>(step_kind)] +
                                    std::max(0, climb) * ELEVATION_COST_PER_LEVEL);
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
