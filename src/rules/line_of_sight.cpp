// The traced line and the verdict. Line points are interpolated in double precision and stored as a
// pair of floats before rounding; contraction into fused multiply-adds would move exact ties, so it is
// switched off for this file.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "rules/line_of_sight.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vordane {

namespace {

std::string format_int(const char* pattern, int value) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), pattern, value);
    return buffer;
}

} // namespace

int LineOfSight::obstacle_height(TerrainType::Type terrain, int elevation) {
    switch (terrain) {
    case TerrainType::FOREST:
    case TerrainType::HEAVY_WOODS:
        return elevation + LineOfSight::HEAVY_WOODS_HEIGHT;
    case TerrainType::LIGHT_WOODS:
        return elevation + LineOfSight::LIGHT_WOODS_HEIGHT;
    case TerrainType::BUILDING:
        return elevation + LineOfSight::BUILDING_BASE_HEIGHT;
    default:
        return elevation;
    }
}

namespace {

// Some on-board neighbour of the hex differs from it by a level or more, and the line passes below the
// higher of the two.
bool crosses_elevation_edge(const BoardView& board, HexCoord hex, int elevation, double line_height) {
    for (HexCoord n : board.get_neighbors(hex)) {
        int other = board.get_elevation(n);
        int diff = other - elevation;
        if ((diff >= 1 || diff <= -1) && line_height < static_cast<double>(std::max(elevation, other))) {
            return true;
        }
    }
    return false;
}

bool target_is_hull_down(const BoardView& board, HexCoord attacker, HexCoord target) {
    int target_elevation = board.get_elevation(target);
    int64_t aq = static_cast<int64_t>(attacker.q) - target.q;
    int64_t ar = static_cast<int64_t>(attacker.r) - target.r;
    for (HexCoord n : board.get_neighbors(target)) {
        if (board.get_elevation(n) != target_elevation + 1) continue;
        int64_t dot = static_cast<int64_t>(n.q - target.q) * aq + static_cast<int64_t>(n.r - target.r) * ar;
        if (dot > 0) return true;
    }
    return false;
}

} // namespace

Dict LineOfSight::LoSData::to_dict() const {
    Array hexes;
    hexes.reserve(blocking_hexes.size());
    for (HexCoord h : blocking_hexes)
        hexes.push_back(hex_to_value(h));
    Dict d;
    d.set("result", static_cast<int>(result));
    d.set("to_hit_modifier", to_hit_modifier);
    d.set("cover_type", static_cast<int>(cover_type));
    d.set("can_hit_all_locations", can_hit_all_locations);
    d.set("blocking_hexes", std::move(hexes));
    d.set("message", message);
    return d;
}

HexCoord LineOfSight::line_hex_at(HexCoord from, HexCoord to, int i, int distance) {
    double t = static_cast<double>(i) / static_cast<double>(distance);
    double q = static_cast<double>(from.q) + static_cast<double>(static_cast<int64_t>(to.q) - from.q) * t;
    double r = static_cast<double>(from.r) + static_cast<double>(static_cast<int64_t>(to.r) - from.r) * t;
    return axial_round(Vector2(static_cast<float>(q), static_cast<float>(r)));
}

std::vector<HexCoord> LineOfSight::get_line_hexes(HexCoord from, HexCoord to) {
    std::vector<HexCoord> out;
    int d = hex_distance(from, to);
    if (d <= 1) return out;
    out.reserve(static_cast<size_t>(d - 1));
    for (int i = 1; i < d; ++i)
        out.push_back(line_hex_at(from, to, i, d));
    return out;
}

LineOfSight::LoSData LineOfSight::calculate_los(const BoardView& hex_grid, HexCoord attacker_hex,
                                                HexCoord target_hex, int attacker_height, int target_height) {
    LoSData data;
    if (!hex_grid.is_valid_hex(attacker_hex) || !hex_grid.is_valid_hex(target_hex)) {
        data.result = Result::BLOCKED;
        data.message = "Invalid hex";
        return data;
    }
    if (attacker_hex == target_hex) return data;

    const int64_t attacker_eye = static_cast<int64_t>(hex_grid.get_elevation(attacker_hex)) + attacker_height;
    const int64_t target_eye = static_cast<int64_t>(hex_grid.get_elevation(target_hex)) + target_height;

    const int d = hex_distance(attacker_hex, target_hex);
    const int n = d > 1 ? d - 1 : 0;
    int light_woods = 0;
    int heavy_woods = 0;
    for (int i = 0; i < n; ++i) {
        HexCoord hex = line_hex_at(attacker_hex, target_hex, i + 1, d);
        if (hex_grid.has_unit(hex)) {
            data.result = Result::BLOCKED;
            data.message = "Mech blocking line of sight";
            data.blocking_hexes.push_back(hex);
            data.cover_type = CoverType::MECH_BLOCKING;
            return data;
        }
        const TerrainType::Type terrain = hex_grid.get_terrain(hex);
        const int elevation = hex_grid.get_elevation(hex);
        const int obstacle = obstacle_height(terrain, elevation);
        // The product is exact, so a line that mathematically meets a whole level meets it exactly.
        const double line_height =
            static_cast<double>(attacker_eye) +
            static_cast<double>((target_eye - attacker_eye) * (i + 1)) / static_cast<double>(n + 1);

        if (crosses_elevation_edge(hex_grid, hex, elevation, line_height)) {
            data.result = Result::BLOCKED;
            data.message = "Line crosses elevation edge";
            data.blocking_hexes.push_back(hex);
            return data;
        }
        if (static_cast<double>(obstacle) >= line_height) {
            data.result = Result::BLOCKED;
            data.message = format_int("Obstacle blocks line of sight at elevation %d", obstacle);
            data.blocking_hexes.push_back(hex);
            return data;
        }
        if (terrain == TerrainType::LIGHT_WOODS) {
            ++light_woods;
            data.blocking_hexes.push_back(hex);
        } else if (terrain == TerrainType::HEAVY_WOODS || terrain == TerrainType::FOREST) {
            ++heavy_woods;
            data.blocking_hexes.push_back(hex);
        }
        if (terrain == TerrainType::BUILDING && static_cast<double>(obstacle) >= line_height - 1.0) {
            data.result = Result::PARTIAL;
            data.to_hit_modifier += 2;
            data.cover_type = CoverType::BUILDING;
            data.blocking_hexes.push_back(hex);
        }
    }

    if (heavy_woods >= 2) {
        data.result = Result::BLOCKED;
        data.message = format_int("Heavy woods block line of sight (%d hexes)", heavy_woods);
        data.cover_type = CoverType::HEAVY_WOODS;
        return data;
    }
    if (heavy_woods == 1) {
        data.result = Result::PARTIAL;
        data.to_hit_modifier += 2;
        data.cover_type = CoverType::HEAVY_WOODS;
        data.message = "Heavy woods provide cover (+2)";
    }
    if (light_woods > 0) {
        if (data.result == Result::CLEAR) {
            data.result = Result::PARTIAL;
            data.cover_type = CoverType::LIGHT_WOODS;
        }
        data.to_hit_modifier += light_woods;
        data.message = format_int("Light woods provide cover (+%d)", light_woods);
    }
    if (target_is_hull_down(hex_grid, attacker_hex, target_hex)) {
        data.result = Result::PARTIAL;
        data.to_hit_modifier += 1;
        data.can_hit_all_locations = false;
        data.cover_type = CoverType::HULL_DOWN;
        if (data.message == "Clear line of sight") {
            data.message = "Target is hull-down (+1, upper locations only)";
        } else {
            data.message += " and hull-down (+1 additional, upper locations only)";
        }
    }
    return data;
}

bool LineOfSight::can_shoot(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex) {
    return calculate_los(hex_grid, attacker_hex, target_hex).result != Result::BLOCKED;
}

int LineOfSight::calculate_height_modifier(const BoardView& hex_grid, HexCoord attacker_hex,
                                           HexCoord target_hex) {
    int64_t diff =
        static_cast<int64_t>(hex_grid.get_elevation(attacker_hex)) - hex_grid.get_elevation(target_hex);
    if (diff > 0) return -static_cast<int>(std::min<int64_t>(diff, 2));
    if (diff < 0) return static_cast<int>(std::min<int64_t>(-diff, 2));
    return 0;
}

int LineOfSight::get_total_modifier(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex) {
    LoSData los = calculate_los(hex_grid, attacker_hex, target_hex);
    if (los.result == Result::BLOCKED) return 999;
    return los.to_hit_modifier + calculate_height_modifier(hex_grid, attacker_hex, target_hex);
}

std::string LineOfSight::get_los_description(const BoardView& hex_grid, HexCoord attacker_hex,
                                             HexCoord target_hex) {
    LoSData los = calculate_los(hex_grid, attacker_hex, target_hex);
    int height = calculate_height_modifier(hex_grid, attacker_hex, target_hex);
    std::string text = los.message;
    if (height < 0) {
        text += format_int("\nHeight advantage: %d", height);
    } else if (height > 0) {
        text += format_int("\nHeight disadvantage: +%d", height);
    }
    if (!los.can_hit_all_locations) text += "\n(Can only hit upper locations)";
    if (los.result == Result::BLOCKED) {
        text += "\nCANNOT SHOOT";
    } else if (los.result == Result::PARTIAL) {
        text += format_int("\nTotal modifier: +%d", los.to_hit_modifier + (height > 0 ? height : 0));
    }
    return text;
}

} // namespace vordane
