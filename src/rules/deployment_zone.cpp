// The deployment zone of a side: its rows, then the terrain.
#include "rules/deployment_zone.hpp"

#include "rules/terrain_type.hpp"

namespace vordane {

bool DeploymentZone::terrain_allows(const BoardView& board, HexCoord hex) {
    const HexCell* cell = board.get_cell(hex);
    if (!cell) return false;
    // An occupied hex holds walkable false; the map's own value is the one that stays.
    const bool walkable = cell->map_walkable.value_or(cell->is_walkable());
    return walkable && TerrainType::get_water_depth(cell->terrain) < MAX_WATER_DEPTH;
}

std::vector<HexCoord> DeploymentZone::hexes(const BoardView& board, const std::string& team) {
    std::vector<HexCoord> out;
    for (int q = 0; q < board.get_grid_width(); ++q)
        for (int r = 0; r < board.get_grid_height(); ++r)
            if (is_deployable(board, {q, r}, team)) out.push_back({q, r});
    return out;
}

std::vector<HexCoord> DeploymentZone::rows_of(int columns, int rows, const std::string& team) {
    std::vector<HexCoord> out;
    for (int q = 0; q < columns; ++q)
        for (int r = 0; r < rows; ++r)
            if (in_side_rows({q, r}, team)) out.push_back({q, r});
    return out;
}

} // namespace vordane
