// The server's board from the map seed.
#include "server/server_board.hpp"

#include "battlefield/procedural_map_generator.hpp"
#include "rules/terrain_type.hpp"

namespace vordane {

// The board is handed out as const, so holders can share one object and nobody can alter its
// terrain afterwards.
std::shared_ptr<const ServerBoard> ServerBoard::generate(int64_t map_seed) {
    ProceduralMapGenerator generator(WIDTH, HEIGHT, map_seed);
    return std::make_shared<const ServerBoard>(generator.generate_map());
}

// A hex without a cell gives 0, so 0 alone does not prove that the hex is on the board.
int ServerBoard::water_depth(HexCoord hex) const {
    const HexCell* cell = _board.get_cell(hex);
    return cell ? TerrainType::get_water_depth(cell->terrain) : 0;
}

std::string ServerBoard::terrain_name(HexCoord hex) const {
    const HexCell* cell = _board.get_cell(hex);
    return cell ? std::string(TerrainType::get_type_key(cell->terrain)) : "unknown";
}

CellMapBoard ServerBoard::with_occupied(const std::vector<HexCoord>& occupied) const {
    CellMapBoard copy = _board;
    for (HexCoord hex : occupied) {
        // Marks go on the copy, and hexes without a cell are skipped. The copy does not follow
        // later moves.
        if (HexCell* cell = copy.cells.find(hex)) cell->walkable = false;
    }
    return copy;
}

} // namespace vordane
