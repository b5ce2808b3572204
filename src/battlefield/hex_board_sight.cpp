/*
 * Answers sight and cover questions from a straight line of hexes sampled between two hexes, and
 * height questions from their elevations alone. The cover test first asks the sight test, then
 * samples the same line again. No state is kept between calls; elevation and terrain are read from
 * the board passed in.
 */
#include "battlefield/hex_board_sight.hpp"

#include "rules/terrain_type.hpp"

namespace vordane {

HexCoord HexBoardSight::_hex_lerp(HexCoord a, HexCoord b, double t) {
    // Held as a 2D vector, like every fractional hex, so exact ties round the same way everywhere.
    Vector2 f{static_cast<float>(a.q + (b.q - a.q) * t), static_cast<float>(a.r + (b.r - a.r) * t)};
    return axial_round(f);
}

std::vector<HexCoord> HexBoardSight::_get_line_between(HexCoord from, HexCoord to) {
    // Distance 0 would make the i / n below a division by zero.
    if (from == to) return {from};
    const int n = hex_distance(from, to);
    std::vector<HexCoord> out;
    out.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        out.push_back(_hex_lerp(from, to, static_cast<double>(i) / n));
    return out;
}

bool HexBoardSight::has_line_of_sight(const BoardView& board, HexCoord from, HexCoord to) {
    if (!board.is_valid_hex(from) || !board.is_valid_hex(to)) return false;
    const std::vector<HexCoord> line = _get_line_between(from, to);
    const int n = static_cast<int>(line.size()) - 1;
    const int from_elev = board.get_elevation(from);
    const int to_elev = board.get_elevation(to);
    // Both end hexes are skipped, so their own terrain never blocks and adjacent hexes always see
    // each other.
    for (int i = 1; i < n; ++i) {
        HexCoord hex = line[static_cast<size_t>(i)];
        int height = board.get_elevation(hex);
        TerrainType::Type terrain = board.get_terrain(hex);
        if (terrain == TerrainType::FOREST) height += 2;
        if (terrain == TerrainType::BUILDING) height += 3;
        // The sight height runs linearly between the two ground levels. From level 0 to level 4
        // over n = 4, it is 1.0 at i = 1, so a FOREST on level 0 (height 2) blocks there; at i = 2
        // it is 2.0 and the same FOREST does not.
        double sight = from_elev + static_cast<double>(to_elev - from_elev) * i / n;
        if (height >= sight + 1.0) return false;
    }
    return true;
}

int HexBoardSight::get_height_modifier(const BoardView& board, HexCoord attacker_hex, HexCoord target_hex) {
    if (!board.is_valid_hex(attacker_hex) || !board.is_valid_hex(target_hex)) return 0;
    return board.get_elevation(target_hex) - board.get_elevation(attacker_hex);
}

bool HexBoardSight::provides_partial_cover(const BoardView& board, HexCoord attacker_hex,
                                           HexCoord target_hex) {
    if (!has_line_of_sight(board, attacker_hex, target_hex)) return false;
    const std::vector<HexCoord> line = _get_line_between(attacker_hex, target_hex);
    // A line of one hex has no hex before the target, and size() - 2 would wrap around.
    if (line.size() < 2) return false;
    return board.get_elevation(line[line.size() - 2]) > board.get_elevation(target_hex);
}

} // namespace vordane
