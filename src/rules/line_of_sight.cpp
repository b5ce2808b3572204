// The traced line and the verdict. Line points are interpolated in double precision and stored as a
// pair of floats before rounding; contraction into fused multiply-adds would move exact ties, so it is
// switched off for this file.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "rules/line_of_sight.hpp"

#include "rules/board_snapshot.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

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

// What line of sight reads of a hex. A hex without a cell (off the board) reads as CLEAR at level 0.
struct HexInfo {
    bool occupied = false;
    TerrainType::Type terrain = TerrainType::CLEAR;
    int elevation = 0;
    int obstacle = 0;
};

// Reads a board's kept snapshot: index arithmetic and a neighbour table.
struct SnapshotReader {
    const BoardSnapshot& board;

    HexInfo at(HexCoord hex) const {
        const BoardSnapshot::Cell* c = board.find(hex);
        if (!c) return {false, TerrainType::CLEAR, 0, LineOfSight::obstacle_height(TerrainType::CLEAR, 0)};
        return {c->has(BoardSnapshot::OCCUPIED), static_cast<TerrainType::Type>(c->terrain), c->elevation,
                c->obstacle};
    }
    // f(direction index, level) for each neighbour on the board.
    template <typename F> void for_neighbours(HexCoord hex, F f) const {
        if (board.contains(hex)) {
            const int index = board.index_of(hex);
            for (int i = 0; i < 6; ++i) {
                const int n = board.neighbour(index, i);
                if (n != BoardSnapshot::NO_NEIGHBOUR) f(i, board.cell(n).elevation);
            }
            return;
        }
        for (int i = 0; i < 6; ++i) {
            const HexCoord n = hex + HEX_DIRECTIONS[static_cast<size_t>(i)];
            if (board.contains(n)) f(i, board.cell(board.index_of(n)).elevation);
        }
    }
};

// Reads any board through its view, hex by hex (a board that keeps no snapshot, such as a view over
// another board: building one for a single line would cost more than the line).
struct ViewReader {
    const BoardView& board;

    HexInfo at(HexCoord hex) const {
        const HexCell* c = board.get_cell(hex);
        if (!c) return {false, TerrainType::CLEAR, 0, LineOfSight::obstacle_height(TerrainType::CLEAR, 0)};
        return {c->unit != nullptr, c->terrain, c->elevation,
                LineOfSight::obstacle_height(c->terrain, c->elevation)};
    }
    template <typename F> void for_neighbours(HexCoord hex, F f) const {
        for (int i = 0; i < 6; ++i) {
            const HexCoord n = hex + HEX_DIRECTIONS[static_cast<size_t>(i)];
            if (board.is_valid_hex(n)) f(i, board.get_elevation(n));
        }
    }
};

// Some on-board neighbour of the hex differs from it by a level or more, and the line passes below the
// higher of the two.
template <typename Reader>
bool crosses_elevation_edge(const Reader& board, HexCoord hex, int elevation, double line_height) {
    bool crosses = false;
    board.for_neighbours(hex, [&](int, int other) {
        const int diff = other - elevation;
        if ((diff >= 1 || diff <= -1) && line_height < static_cast<double>(std::max(elevation, other)))
            crosses = true;
    });
    return crosses;
}

template <typename Reader> bool target_is_hull_down(const Reader& board, HexCoord attacker, HexCoord target) {
    const int target_elevation = board.at(target).elevation;
    int64_t aq = static_cast<int64_t>(attacker.q) - target.q;
    int64_t ar = static_cast<int64_t>(attacker.r) - target.r;
    bool hull_down = false;
    board.for_neighbours(target, [&](int i, int level) {
        if (level != target_elevation + 1) return;
        const HexCoord d = HEX_DIRECTIONS[static_cast<size_t>(i)];
        int64_t dot = static_cast<int64_t>(d.q) * aq + static_cast<int64_t>(d.r) * ar;
        if (dot > 0) hull_down = true;
    });
    return hull_down;
}

// The verdict with its message and hexes, each made once.
LineOfSight::LoSData verdict(LineOfSight::Result result, int modifier, LineOfSight::CoverType cover,
                             bool all_locations, std::vector<HexCoord> hexes, std::string message) {
    return LineOfSight::LoSData{result, modifier, cover, all_locations, std::move(hexes), std::move(message)};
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

namespace {

template <typename Reader>
LineOfSight::LoSData los_between(const Reader& board, HexCoord attacker_hex, HexCoord target_hex,
                                 int attacker_height, int target_height) {
    using Result = LineOfSight::Result;
    using CoverType = LineOfSight::CoverType;
    const int64_t attacker_eye = static_cast<int64_t>(board.at(attacker_hex).elevation) + attacker_height;
    const int64_t target_eye = static_cast<int64_t>(board.at(target_hex).elevation) + target_height;

    const int d = hex_distance(attacker_hex, target_hex);
    const int n = d > 1 ? d - 1 : 0;
    Result result = Result::CLEAR;
    int modifier = 0;
    CoverType cover = CoverType::NONE;
    std::vector<HexCoord> hexes;
    // Every hex of the line that gives cover is listed: room for all of them at the first.
    const auto list = [&](HexCoord hex, int i) {
        if (hexes.empty()) hexes.reserve(static_cast<size_t>(n - i));
        hexes.push_back(hex);
    };
    int light_woods = 0;
    int heavy_woods = 0;
    for (int i = 0; i < n; ++i) {
        const HexCoord hex = LineOfSight::line_hex_at(attacker_hex, target_hex, i + 1, d);
        // Line points lie between two hexes of the board; one rounded off it reads as off the board does.
        const HexInfo c = board.at(hex);
        if (c.occupied) {
            list(hex, i);
            return verdict(Result::BLOCKED, modifier, CoverType::MECH_BLOCKING, true, std::move(hexes),
                           "Mech blocking line of sight");
        }
        const TerrainType::Type terrain = c.terrain;
        // The product is exact, so a line that mathematically meets a whole level meets it exactly.
        const double line_height =
            static_cast<double>(attacker_eye) +
            static_cast<double>((target_eye - attacker_eye) * (i + 1)) / static_cast<double>(n + 1);

        if (crosses_elevation_edge(board, hex, c.elevation, line_height)) {
            list(hex, i);
            return verdict(Result::BLOCKED, modifier, cover, true, std::move(hexes),
                           "Line crosses elevation edge");
        }
        if (static_cast<double>(c.obstacle) >= line_height) {
            list(hex, i);
            return verdict(Result::BLOCKED, modifier, cover, true, std::move(hexes),
                           format_int("Obstacle blocks line of sight at elevation %d", c.obstacle));
        }
        if (terrain == TerrainType::LIGHT_WOODS) {
            ++light_woods;
            list(hex, i);
        } else if (terrain == TerrainType::HEAVY_WOODS || terrain == TerrainType::FOREST) {
            ++heavy_woods;
            list(hex, i);
        }
        if (terrain == TerrainType::BUILDING && static_cast<double>(c.obstacle) >= line_height - 1.0) {
            result = Result::PARTIAL;
            modifier += 2;
            cover = CoverType::BUILDING;
            list(hex, i);
        }
    }

    if (heavy_woods >= 2) {
        return verdict(Result::BLOCKED, modifier, CoverType::HEAVY_WOODS, true, std::move(hexes),
                       format_int("Heavy woods block line of sight (%d hexes)", heavy_woods));
    }
    const char* message = nullptr;
    if (heavy_woods == 1) {
        result = Result::PARTIAL;
        modifier += 2;
        cover = CoverType::HEAVY_WOODS;
        message = "Heavy woods provide cover (+2)";
    }
    std::string light_message;
    if (light_woods > 0) {
        if (result == Result::CLEAR) {
            result = Result::PARTIAL;
            cover = CoverType::LIGHT_WOODS;
        }
        modifier += light_woods;
        light_message = format_int("Light woods provide cover (+%d)", light_woods);
    }
    bool all_locations = true;
    const bool hull_down = target_is_hull_down(board, attacker_hex, target_hex);
    if (hull_down) {
        result = Result::PARTIAL;
        modifier += 1;
        all_locations = false;
        cover = CoverType::HULL_DOWN;
    }
    std::string text = light_woods > 0 ? std::move(light_message) : message ? message : "Clear line of sight";
    if (hull_down) {
        if (light_woods == 0 && !message)
            text = "Target is hull-down (+1, upper locations only)";
        else
            text += " and hull-down (+1 additional, upper locations only)";
    }
    return verdict(result, modifier, cover, all_locations, std::move(hexes), std::move(text));
}

} // namespace

LineOfSight::LoSData LineOfSight::calculate_los(const BoardView& hex_grid, HexCoord attacker_hex,
                                                HexCoord target_hex, int attacker_height, int target_height) {
    if (!hex_grid.is_valid_hex(attacker_hex) || !hex_grid.is_valid_hex(target_hex))
        return verdict(Result::BLOCKED, 0, CoverType::NONE, true, {}, "Invalid hex");
    if (attacker_hex == target_hex) return LoSData{};
    if (const BoardSnapshot* kept = hex_grid.kept_snapshot())
        return los_between(SnapshotReader{*kept}, attacker_hex, target_hex, attacker_height, target_height);
    return los_between(ViewReader{hex_grid}, attacker_hex, target_hex, attacker_height, target_height);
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
