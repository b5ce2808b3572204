// The tutorial's flat map.
#include "battlefield/tutorial_map.hpp"

namespace vordane {

HexCellMap generate_tutorial_map_data(int width, int height) {
    HexCellMap map(width, height);
    for (auto [hex, cell] : map) {
        bool border = hex.q <= 1 || hex.q >= width - 2 || hex.r <= 1 || hex.r >= height - 2;
        // Hex (1, 1) gives 20 mod 10 = 0 and gets woods; (0, 1) gives 3 and stays clear. With no
        // random draw, equal sizes give equal maps.
        int64_t pattern = (7 * static_cast<int64_t>(hex.q) + 13 * static_cast<int64_t>(hex.r)) % 10;
        cell.terrain = (border && pattern < 3) ? TerrainType::LIGHT_WOODS : TerrainType::CLEAR;
        cell.elevation = 0;
        cell.unit = nullptr;
    }
    return map;
}

} // namespace vordane
