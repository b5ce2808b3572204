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

using Result = LineOfSight::Result;
using CoverType = LineOfSight::CoverType;

using Sight = BoardSnapshot::SightCell;

// Reads a board's kept snapshot: the traced lines of its size when tabulated, and each hex's blocking
// level, edge level and hull-down neighbours worked out once.
struct SnapshotReader {
    const BoardSnapshot& board;

    bool contains(HexCoord hex) const { return board.contains(hex); }
    int elevation(HexCoord hex) const { return board.sight(board.sight_index(hex)).elevation; }

    // f(i, hex, sight) for each hex strictly between, in order, until f returns false. The hex is
    // worked out only when f asks for it.
    template <typename F> void for_each_point(HexCoord from, HexCoord to, int distance, F&& f) const {
        if (const SightLines* lines = board.sight_lines()) {
            const int a = board.index_of(from);
            const int b = board.index_of(to);
            const uint16_t* first = lines->begin(a, b);
            const uint16_t* last = lines->end(a, b);
            for (const uint16_t* p = first; p != last; ++p) {
                const int index = *p;
                if (!f(
                        static_cast<int>(p - first), [this, index] { return board.sight_hex(index); },
                        board.sight(index)))
                    return;
            }
            return;
        }
        for (int i = 0; i + 1 < distance; ++i) {
            const HexCoord hex = LineOfSight::line_hex_at(from, to, i + 1, distance);
            if (!f(
                    i, [hex] { return hex; }, board.sight(board.sight_index(hex))))
                return;
        }
    }
    uint8_t higher_by_one(HexCoord hex) const { return board.sight(board.sight_index(hex)).higher_by_one; }
};

// Reads any board through its view, hex by hex (a board that keeps no snapshot, such as a view over
// another board: building one for a single line would cost more than the line).
struct ViewReader {
    const BoardView& board;

    bool contains(HexCoord hex) const { return board.is_valid_hex(hex); }
    int elevation(HexCoord hex) const { return board.get_elevation(hex); }

    // The edge level of a hex and its neighbours one level higher.
    std::pair<int, uint8_t> neighbourhood(HexCoord hex, int elevation) const {
        int edge = BoardSnapshot::NO_EDGE;
        uint8_t higher = 0;
        for (size_t i = 0; i < 6; ++i) {
            const HexCoord n = hex + HEX_DIRECTIONS[i];
            if (!board.is_valid_hex(n)) continue;
            const int other = board.get_elevation(n);
            const int64_t diff = static_cast<int64_t>(other) - elevation;
            if (diff >= 1 || diff <= -1) edge = std::max(edge, std::max(elevation, other));
            if (diff == 1) higher |= static_cast<uint8_t>(1u << i);
        }
        return {edge, higher};
    }

    template <typename F> void for_each_point(HexCoord from, HexCoord to, int distance, F&& f) const {
        for (int i = 0; i + 1 < distance; ++i) {
            const HexCoord hex = LineOfSight::line_hex_at(from, to, i + 1, distance);
            const HexCell* c = board.get_cell(hex);
            const int elevation = c ? c->elevation : 0;
            const TerrainType::Type terrain = c ? c->terrain : TerrainType::CLEAR;
            const Sight sight = BoardSnapshot::make_sight(c && c->unit != nullptr, terrain, elevation,
                                                          LineOfSight::obstacle_height(terrain, elevation),
                                                          neighbourhood(hex, elevation).first, 0);
            if (!f(
                    i, [hex] { return hex; }, sight))
                return;
        }
    }
    uint8_t higher_by_one(HexCoord hex) const { return neighbourhood(hex, board.get_elevation(hex)).second; }
};

// Some neighbour of the target one level above it lies toward the attacker (a positive axial dot
// product of the two offsets).
inline bool hull_down(uint8_t higher_by_one, HexCoord attacker, HexCoord target) {
    if (higher_by_one == 0) return false;
    const int64_t aq = static_cast<int64_t>(attacker.q) - target.q;
    const int64_t ar = static_cast<int64_t>(attacker.r) - target.r;
    for (size_t i = 0; i < 6; ++i) {
        if ((higher_by_one & (1u << i)) == 0) continue;
        const HexCoord d = HEX_DIRECTIONS[i];
        if (d.q * aq + d.r * ar > 0) return true;
    }
    return false;
}

// Why a traced line ended, which decides its message.
enum class Stop { NONE, INVALID, MECH, EDGE, OBSTACLE, HEAVY_WOODS };

struct Trace {
    LineOfSight::Verdict verdict;
    Stop stop = Stop::NONE;
    int light_woods = 0;
    int heavy_woods = 0;
    int obstacle = 0; // the blocking obstacle's top, for its message
};

// The rules of the line, once for both entry points: the verdict, why it ended and, when hexes is given,
// every hex that gave cover or blocked.
//
// The line's height over its i-th hex is attacker eye + (target eye - attacker eye) * (i + 1) / (n + 1);
// every comparison of it with a whole level is made on the numerators over n + 1, in integers, which
// decides exactly as the real quotient does.
template <bool LISTING, typename Reader>
Trace trace(const Reader& board, HexCoord attacker_hex, HexCoord target_hex, int attacker_height,
            int target_height, std::vector<HexCoord>* hexes) {
    Trace t;
    if (!board.contains(attacker_hex) || !board.contains(target_hex)) {
        t.verdict.result = Result::BLOCKED;
        t.stop = Stop::INVALID;
        return t;
    }
    if (attacker_hex == target_hex) return t;
    const int64_t attacker_eye = static_cast<int64_t>(board.elevation(attacker_hex)) + attacker_height;
    const int64_t target_eye = static_cast<int64_t>(board.elevation(target_hex)) + target_height;
    const int d = hex_distance(attacker_hex, target_hex);
    const int64_t denominator = d > 1 ? d : 1;
    const int64_t rise = target_eye - attacker_eye;
    LineOfSight::Verdict& v = t.verdict;
    // Every hex of the line that gives cover is listed: room for all of them at the first.
    const auto list = [&](auto&& hex, int i) __attribute__((always_inline)) {
        if constexpr (LISTING) {
            if (hexes->empty()) hexes->reserve(static_cast<size_t>(d - 1 - i));
            hexes->push_back(hex());
        }
    };
    int64_t line = attacker_eye * denominator;
    board.for_each_point(
        attacker_hex, target_hex, d, [&](int i, auto&& hex, const Sight& p) __attribute__((always_inline)) {
            line += rise;
            if (line + p.strict <= static_cast<int64_t>(p.block) * denominator) {
                list(hex, i);
                v.result = Result::BLOCKED;
                if (p.occupied) {
                    v.cover_type = CoverType::MECH_BLOCKING;
                    t.stop = Stop::MECH;
                } else if (line < static_cast<int64_t>(p.edge) * denominator) {
                    t.stop = Stop::EDGE;
                } else {
                    t.stop = Stop::OBSTACLE;
                    t.obstacle = p.obstacle;
                }
                return false;
            }
            switch (p.cover) {
            case BoardSnapshot::COVER_LIGHT_WOODS:
                ++t.light_woods;
                list(hex, i);
                break;
            case BoardSnapshot::COVER_HEAVY_WOODS:
                ++t.heavy_woods;
                list(hex, i);
                break;
            case BoardSnapshot::COVER_BUILDING:
                // The line passes less than a level over the roof.
                if ((static_cast<int64_t>(p.obstacle) + 1) * denominator >= line) {
                    v.result = Result::PARTIAL;
                    v.to_hit_modifier += 2;
                    v.cover_type = CoverType::BUILDING;
                    list(hex, i);
                }
                break;
            default:
                break;
            }
            return true;
        });
    if (t.stop != Stop::NONE) return t;

    if (t.heavy_woods >= 2) {
        v.result = Result::BLOCKED;
        v.cover_type = CoverType::HEAVY_WOODS;
        t.stop = Stop::HEAVY_WOODS;
        return t;
    }
    if (t.heavy_woods == 1) {
        v.result = Result::PARTIAL;
        v.to_hit_modifier += 2;
        v.cover_type = CoverType::HEAVY_WOODS;
    }
    if (t.light_woods > 0) {
        if (v.result == Result::CLEAR) {
            v.result = Result::PARTIAL;
            v.cover_type = CoverType::LIGHT_WOODS;
        }
        v.to_hit_modifier += t.light_woods;
    }
    if (hull_down(board.higher_by_one(target_hex), attacker_hex, target_hex)) {
        v.result = Result::PARTIAL;
        v.to_hit_modifier += 1;
        v.can_hit_all_locations = false;
        v.cover_type = CoverType::HULL_DOWN;
    }
    return t;
}

// The verdict in words.
std::string message_of(const Trace& t) {
    switch (t.stop) {
    case Stop::INVALID:
        return "Invalid hex";
    case Stop::MECH:
        return "Mech blocking line of sight";
    case Stop::EDGE:
        return "Line crosses elevation edge";
    case Stop::OBSTACLE:
        return format_int("Obstacle blocks line of sight at elevation %d", t.obstacle);
    case Stop::HEAVY_WOODS:
        return format_int("Heavy woods block line of sight (%d hexes)", t.heavy_woods);
    case Stop::NONE:
        break;
    }
    std::string text = t.light_woods > 0    ? format_int("Light woods provide cover (+%d)", t.light_woods)
                       : t.heavy_woods == 1 ? "Heavy woods provide cover (+2)"
                                            : "Clear line of sight";
    if (!t.verdict.can_hit_all_locations) {
        if (t.light_woods == 0 && t.heavy_woods == 0)
            text = "Target is hull-down (+1, upper locations only)";
        else
            text += " and hull-down (+1 additional, upper locations only)";
    }
    return text;
}

template <typename F> auto with_reader(const BoardView& board, F&& f) {
    if (const BoardSnapshot* kept = board.kept_snapshot()) return f(SnapshotReader{*kept});
    return f(ViewReader{board});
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
    const Trace t = with_reader(hex_grid, [&](const auto& reader) {
        return trace<true>(reader, attacker_hex, target_hex, attacker_height, target_height,
                           &data.blocking_hexes);
    });
    data.result = t.verdict.result;
    data.to_hit_modifier = t.verdict.to_hit_modifier;
    data.cover_type = t.verdict.cover_type;
    data.can_hit_all_locations = t.verdict.can_hit_all_locations;
    if (t.stop != Stop::NONE || t.verdict.result != Result::CLEAR) data.message = message_of(t);
    return data;
}

LineOfSight::Verdict LineOfSight::calculate_verdict(const BoardView& hex_grid, HexCoord attacker_hex,
                                                    HexCoord target_hex, int attacker_height,
                                                    int target_height) {
    return with_reader(hex_grid, [&](const auto& reader) {
        return trace<false>(reader, attacker_hex, target_hex, attacker_height, target_height, nullptr)
            .verdict;
    });
}

bool LineOfSight::can_shoot(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex) {
    return calculate_verdict(hex_grid, attacker_hex, target_hex).result != Result::BLOCKED;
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
    const Verdict los = calculate_verdict(hex_grid, attacker_hex, target_hex);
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
