// The board's start-up, store, geometry and searches. The searches keep their frontier in plain lists
// and take the cheapest entry by a linear scan (192 hexes), with index-addressed scratch arrays reused
// between calls.
#include "battlefield/hex_grid.hpp"

#include "battlefield/board_services.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "battlefield/tutorial_map.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <utility>

namespace vordane {

namespace {

HexGridDrawingFactory& drawing_factory() {
    static HexGridDrawingFactory factory;
    return factory;
}

constexpr int NO_ENTRY = -2;  // came_from: the hex has not been reached
constexpr int NO_PARENT = -1; // came_from: the start hex

} // namespace

HexGrid::HexGrid() : Node2D(NODE_NAME) {
    set_process(false);
}

HexGrid::~HexGrid() = default;

void HexGrid::set_drawing_factory(HexGridDrawingFactory factory) {
    drawing_factory() = std::move(factory);
}

void HexGrid::set_drawing(std::unique_ptr<HexGridDrawing> drawing) {
    _drawing = std::move(drawing);
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void HexGrid::_ready() {
    if (_started) return;
    _started = true;
    set_z_index(0);
    choose_map_seed();
    if (!_drawing && drawing_factory()) _drawing = drawing_factory()();
    if (_drawing) _drawing->board_starting(*this);
    build_map();
    // The redraw itself happens later, once the renderer below exists.
    queue_redraw();
    _prev_debug_draw_surfaces = debug_draw_surfaces;
    set_process(true);
    if (_drawing) _drawing->board_ready(*this);
}

bool HexGrid::is_tutorial_battle() const {
    return is_tutorial_flag_set(get_tree());
}

void HexGrid::choose_map_seed() {
    _tutorial_map = is_tutorial_battle();
    if (_tutorial_map) {
        terrain_seed = TUTORIAL_MAP_SEED;
        log_info("System", "Using TUTORIAL map (flat terrain)", Dict{{"seed", terrain_seed}});
        return;
    }
    if (MatchSeedSource* match = find_match_seed_source(get_tree()); match && match->is_in_match()) {
        int64_t seed = match->get_current_map_seed();
        if (seed != 0) {
            terrain_seed = seed;
            log_info("System", "Using server map seed", Dict{{"seed", terrain_seed}});
            return;
        }
        // Both clients must build one map from one seed; a random one here will not match the other's.
        log_warning("System",
                    "Match map seed is 0: falling back to a random map seed, the opponent's map may differ");
    }
    // A draw of 0 is drawn again: the generator would replace a 0 by a seed of its own, and
    // terrain_seed would no longer name the map that was built.
    terrain_seed = 0;
    while (terrain_seed == 0)
        terrain_seed = static_cast<int64_t>(Random::global().randi());
    log_info("System", "Using random map seed", Dict{{"seed", terrain_seed}});
}

void HexGrid::build_map() {
    if (_tutorial_map) {
        hex_data = generate_tutorial_map_data(grid_width, grid_height);
        log_info("System", "Mapa TUTORIAL generado (plano)", Dict{{"seed", terrain_seed}});
    } else {
        ProceduralMapGenerator generator(grid_width, grid_height, terrain_seed);
        hex_data = std::move(generator.generate_map());
        log_info("System", "Mapa procedural generado", Dict{{"seed", terrain_seed}});
    }
    _map_built = true;
}

void HexGrid::_process(double) {
    if (debug_draw_surfaces != _prev_debug_draw_surfaces) {
        _prev_debug_draw_surfaces = debug_draw_surfaces;
        queue_redraw();
    }
}

void HexGrid::_draw() {
    ++_redraw_count;
    if (_drawing) _drawing->redraw(*this);
}

// ---------------------------------------------------------------------------------------------------
// Store and geometry

const HexCell* HexGrid::get_cell(HexCoord hex) const {
    return is_valid_hex(hex) ? hex_data.find(hex) : nullptr;
}

Vector2 HexGrid::hex_to_pixel(HexCoord hex, bool include_elevation) const {
    Vector2 p = hex_geometry::hex_to_pixel(hex, hex_size);
    if (include_elevation && is_valid_hex(hex)) {
        p.y = static_cast<float>(static_cast<double>(p.y) - static_cast<double>(ELEVATION_STEP_PX) *
                                                                static_cast<double>(get_elevation(hex)));
    }
    return p;
}

HexCoord HexGrid::pixel_to_hex(Vector2 pixel) const {
    return hex_geometry::pixel_to_hex(pixel, hex_size);
}

std::vector<HexCoord> HexGrid::get_hexes_in_range(HexCoord center, int range_val) const {
    std::vector<HexCoord> out;
    if (range_val < 0 || grid_width <= 0 || grid_height <= 0) return out;
    // The loops of the hexagon (dq, then dr, both ascending) cut down to the offsets that land on the
    // board: the same hexes in the same order, without walking offsets that cannot hit it, however large
    // the range or however far off the board the centre lies. 64-bit so no bound overflows.
    const int64_t range = range_val;
    const int64_t cq = center.q;
    const int64_t cr = center.r;
    const int64_t dq_from = std::max(-range, -cq);
    const int64_t dq_to = std::min(range, int64_t{grid_width} - 1 - cq);
    for (int64_t dq = dq_from; dq <= dq_to; ++dq) {
        const int64_t dr_from = std::max({-range, -dq - range, -cr});
        const int64_t dr_to = std::min({range, -dq + range, int64_t{grid_height} - 1 - cr});
        for (int64_t dr = dr_from; dr <= dr_to; ++dr)
            out.push_back({static_cast<int>(cq + dq), static_cast<int>(cr + dr)});
    }
    return out;
}

void HexGrid::set_unit(HexCoord hex, UnitView* unit) {
    if (!is_valid_hex(hex)) return;
    // Units move all battle long: rather than rebuild the snapshot at the next search, a current one
    // takes the change of this one hex.
    const bool snapshot_current = hex_data.stamp() == _snapshot_stamp && _snapshot.width() == grid_width &&
                                  _snapshot.height() == grid_height;
    HexCell* cell = hex_data.find(hex);
    if (!cell) return;
    cell->unit = unit;
    if (unit) {
        cell->walkable = false;
    } else {
        cell->walkable = cell->map_walkable;
    }
    if (snapshot_current) {
        _snapshot.refresh(hex, cell);
        _snapshot_stamp = hex_data.stamp();
    }
}

Mech* HexGrid::get_mech(HexCoord hex) const {
    return dynamic_cast<Mech*>(get_unit(hex));
}

// ---------------------------------------------------------------------------------------------------
// Searches

void HexGrid::SearchScratch::reset(size_t count) {
    cost.assign(count, -1);
    came_from.assign(count, NO_ENTRY);
    queued.assign(count, 0);
    listed.assign(count, 0);
    frontier.clear();
}

bool HexGrid::_walkable_for_search(HexCoord hex) const {
    const HexCell* cell = _search_cell(hex);
    return cell && cell->is_walkable();
}

const HexCell* HexGrid::_search_cell(HexCoord hex) const {
    return (hex.q >= 0 && hex.q < grid_width && hex.r >= 0 && hex.r < grid_height) ? hex_data.find(hex)
                                                                                   : nullptr;
}

int HexGrid::_get_movement_cost(HexCoord from, HexCoord to) const {
    int climb = get_elevation(to) - get_elevation(from);
    return get_terrain_cost(to) + (climb > 0 ? climb : 0);
}

std::vector<HexCoord> HexGrid::find_path(HexCoord start, HexCoord goal, int max_distance) const {
    const HexCell* start_cell = _search_cell(start);
    if (!start_cell || !is_valid_hex(goal)) return {};
    // An occupied goal is unwalkable, so a unit's path to its own hex is [] too.
    if (!_walkable_for_search(goal)) return {};

    const BoardSnapshot& board = snapshot();
    SearchScratch& s = _scratch;
    s.reset(static_cast<size_t>(grid_width) * static_cast<size_t>(grid_height));
    const int start_index = _index(start);
    const int goal_index = _index(goal);
    s.frontier.push_back(start_index);
    s.queued[static_cast<size_t>(start_index)] = 1;
    s.came_from[static_cast<size_t>(start_index)] = NO_PARENT;
    s.cost[static_cast<size_t>(start_index)] = 0;

    constexpr uint8_t ENTERABLE = BoardSnapshot::HAS_CELL | BoardSnapshot::WALKABLE;
    while (!s.frontier.empty()) {
        // The first of the cheapest: among equal costs the hex that entered the frontier first.
        size_t best = 0;
        int best_cost = s.cost[static_cast<size_t>(s.frontier[0])];
        for (size_t k = 1; k < s.frontier.size(); ++k) {
            int c = s.cost[static_cast<size_t>(s.frontier[k])];
            if (c < best_cost) {
                best = k;
                best_cost = c;
            }
        }
        const int current = s.frontier[best];
        s.frontier.erase(s.frontier.begin() + static_cast<std::ptrdiff_t>(best));
        s.queued[static_cast<size_t>(current)] = 0;
        if (current == goal_index) break;

        const int current_elevation = board.cell(current).elevation;
        for (int i = 0; i < 6; ++i) {
            const int ni = board.neighbour(current, i);
            if (ni == BoardSnapshot::NO_NEIGHBOUR) continue;
            const BoardSnapshot::Cell& cell = board.cell(ni);
            if ((cell.flags & ENTERABLE) != ENTERABLE) continue;
            const int climb = cell.elevation - current_elevation;
            const int new_cost = best_cost + cell.board_cost + (climb > 0 ? climb : 0);
            if (max_distance > 0 && new_cost > max_distance) continue;
            const size_t n = static_cast<size_t>(ni);
            if (s.cost[n] < 0 || new_cost < s.cost[n]) {
                s.cost[n] = new_cost;
                s.came_from[n] = current;
                if (!s.queued[n]) {
                    s.frontier.push_back(ni);
                    s.queued[n] = 1;
                }
            }
        }
    }

    if (s.came_from[static_cast<size_t>(goal_index)] == NO_ENTRY) return {};
    std::vector<HexCoord> path;
    for (int at = goal_index; at != NO_PARENT; at = s.came_from[static_cast<size_t>(at)])
        path.push_back(_hex(at));
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<HexCoord> HexGrid::get_reachable_hexes(HexCoord start, int movement_points) const {
    std::vector<HexCoord> reachable;
    if (grid_width <= 0 || grid_height <= 0 || hex_data.empty()) return reachable;

    const BoardSnapshot& board = snapshot();
    SearchScratch& s = _scratch;
    s.reset(static_cast<size_t>(grid_width) * static_cast<size_t>(grid_height));
    // A start off the board (level 0 there) is expanded once, like any other, but has no slot of its
    // own: the queue holds OFF_BOARD_START for it, and no neighbour can ever be it.
    constexpr int OFF_BOARD_START = -1;
    const HexCell* start_cell = _search_cell(start);
    const int start_index = start_cell ? _index(start) : OFF_BOARD_START;
    if (start_cell) s.cost[static_cast<size_t>(start_index)] = 0;
    s.frontier.push_back(start_index);

    // A first-in first-out queue; a hex is queued again each time its cost improves.
    for (size_t head = 0; head < s.frontier.size(); ++head) {
        const int current = s.frontier[head];
        const bool off_board = current == OFF_BOARD_START;
        const int current_elevation = off_board ? 0 : board.cell(current).elevation;
        const int c = off_board ? 0 : s.cost[static_cast<size_t>(current)];
        for (int i = 0; i < 6; ++i) {
            int ni;
            if (off_board) {
                const HexCoord n = start + HEX_DIRECTIONS[static_cast<size_t>(i)];
                ni = board.contains(n) ? board.index_of(n) : BoardSnapshot::NO_NEIGHBOUR;
            } else {
                ni = board.neighbour(current, i);
            }
            if (ni == BoardSnapshot::NO_NEIGHBOUR) continue;
            const BoardSnapshot::Cell& cell = board.cell(ni);
            if (!cell.has(BoardSnapshot::HAS_CELL)) continue;
            const bool is_start = ni == start_index;
            if (!is_start && !cell.has(BoardSnapshot::WALKABLE)) continue;
            const int climb = cell.elevation - current_elevation;
            const int new_cost = c + cell.board_cost + (climb > 0 ? climb : 0);
            const size_t n = static_cast<size_t>(ni);
            if (new_cost <= movement_points && (s.cost[n] < 0 || new_cost < s.cost[n])) {
                s.cost[n] = new_cost;
                const bool empty = !cell.has(BoardSnapshot::OCCUPIED);
                if (is_start || empty) s.frontier.push_back(ni);
                if (!is_start && empty && !s.listed[n]) {
                    s.listed[n] = 1;
                    reachable.push_back(board.hex_at(ni));
                }
            }
        }
    }
    return reachable;
}

} // namespace vordane
