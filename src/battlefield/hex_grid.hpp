// The battle board: a 2D node (named "HexGrid" in the battle scene) that fixes the hex convention and the
// hex <-> pixel geometry, holds the map store `hex_data` (one HexCell per hex, filled once at start-up
// from the procedural generator or the tutorial's flat map), records which unit stands where, answers
// terrain, elevation and occupancy queries (it is the rules' BoardView) and runs its own path and reach
// searches, whose step is the terrain's movement_cost plus the levels climbed.
//
// Start-up picks the map seed: the tutorial's when the tutorial flag is set, else a live match's seed
// from NetworkManager, else a fresh draw. Drawing is attached through HexGridDrawing; without one the
// board only records redraw requests.
#pragma once

#include "battlefield/hex_geometry.hpp"
#include "battlefield/hex_grid_drawing.hpp"
#include "engine/core/node_2d.hpp"
#include "rules/board_view.hpp"
#include "rules/hex_cell.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vordane {

class Mech;
class UnitView;

class HexGrid : public Node2D, public BoardView {
  public:
    static constexpr const char* NODE_NAME = "HexGrid";
    static constexpr int ELEVATION_STEP_PX = 10;

    HexGrid();
    ~HexGrid() override;

    // --- Settings and state (the scene holding the board may override the settings before start-up) ---
    double hex_size = hex_geometry::DEFAULT_HEX_SIZE;
    int grid_width = 12;
    int grid_height = 16;
    // The seed the map was built from.
    int64_t terrain_seed = 0;
    bool debug_draw_surfaces = false;
    // The level of the ground around and below the board (cliff faces at the edge drop to it).
    int base_elevation = -2;
    bool use_depth_renderer = true;
    // The renderer child the drawing created, if any (a HexSurfaceRenderer); not owned here.
    Node* _surface_renderer = nullptr;
    HexCellMap hex_data;

    // --- BoardView ---
    int get_grid_width() const override { return grid_width; }
    int get_grid_height() const override { return grid_height; }
    const HexCell* get_cell(HexCoord hex) const override;
    // Rebuilt when hex_data or the size changed; set_unit updates it in place.
    const BoardSnapshot& snapshot() const override {
        return _snapshot_of(hex_data, &grid_width, &grid_height);
    }

    // --- Geometry ---
    // The centre of the hex in the board's frame; raised by 10 px per level when asked and on the board.
    Vector2 hex_to_pixel(HexCoord hex, bool include_elevation = false) const;
    // Elevation is ignored; the result may lie off the board.
    HexCoord pixel_to_hex(Vector2 pixel) const;
    static HexCoord axial_round(Vector2 fractional) { return vordane::axial_round(fractional); }
    static CubeCoord axial_to_cube(HexCoord hex) { return vordane::axial_to_cube(hex); }
    static HexCoord cube_to_axial(CubeCoord cube) { return vordane::cube_to_axial(cube); }
    // Every hex on the board within range_val steps of center (center included), dq then dr ascending.
    std::vector<HexCoord> get_hexes_in_range(HexCoord center, int range_val) const;

    // --- Occupancy ---
    // The cell's unit becomes `unit`; an occupied hex is unwalkable, and a hex left empty returns to its
    // map's own walkability (so a WATER hex stays unwalkable after a unit jumped in and out). Off the
    // board: ignored. A current snapshot stays current (its entry for the hex is refreshed).
    void set_unit(HexCoord hex, UnitView* unit);
    // The battle unit on the hex, for the battle code that needs more than the rules' view of it;
    // nullptr when the hex is empty, off the board or holds a unit of another kind.
    Mech* get_mech(HexCoord hex) const;

    // --- Searches ---
    // Cheapest path from start to goal, both included; [] when none. max_distance <= 0: no limit.
    std::vector<HexCoord> find_path(HexCoord start, HexCoord goal, int max_distance = -1) const;
    // Hexes whose cheapest path costs at most movement_points, without start and occupied hexes, in the
    // order first reached.
    std::vector<HexCoord> get_reachable_hexes(HexCoord start, int movement_points) const;
    // Step cost: terrain cost of `to` plus the levels climbed (descending is free).
    int _get_movement_cost(HexCoord from, HexCoord to) const;

    // --- Start-up ---
    // The tutorial test of start-up (the MechBayManager's "is_tutorial" flag).
    bool is_tutorial_battle() const;
    // Picks terrain_seed as start-up does (tutorial, live match, random) and logs the choice.
    void choose_map_seed();
    // Builds hex_data as the last choose_map_seed decided (the tutorial's flat map or a generated one) and
    // logs it.
    void build_map();
    bool is_map_built() const { return _map_built; }

    // --- Drawing seam ---
    // The drawing boards create at start-up when none was attached; an empty factory for none.
    static void set_drawing_factory(HexGridDrawingFactory factory);
    void set_drawing(std::unique_ptr<HexGridDrawing> drawing);
    HexGridDrawing* get_drawing() const { return _drawing.get(); }
    // Redraws that took place (draw callbacks run), for diagnostics.
    uint64_t get_redraw_count() const { return _redraw_count; }

  protected:
    const BoardSnapshot* find_kept_snapshot() const override {
        return &_snapshot_of(hex_data, &grid_width, &grid_height);
    }
    void _ready() override;
    void _process(double delta) override;
    void _draw() override;

  private:
    // Scratch space of the searches, reused between calls so a search allocates only its result.
    struct SearchScratch {
        std::vector<int> cost;
        std::vector<int> came_from;
        std::vector<char> queued;
        std::vector<char> listed;
        std::vector<int> frontier;
        void reset(size_t count);
    };

    int _index(HexCoord hex) const { return hex.q * grid_height + hex.r; }
    HexCoord _hex(int index) const { return {index / grid_height, index % grid_height}; }
    // The cell of a hex on the board, without the virtual BoardView path (the searches' inner loop).
    const HexCell* _search_cell(HexCoord hex) const;
    bool _walkable_for_search(HexCoord hex) const;

    bool _started = false;
    bool _map_built = false;
    bool _tutorial_map = false;
    bool _prev_debug_draw_surfaces = false;
    uint64_t _redraw_count = 0;
    std::unique_ptr<HexGridDrawing> _drawing;
    mutable SearchScratch _scratch;
};

} // namespace vordane
