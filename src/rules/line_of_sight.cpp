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
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vordane {

namespace {

std::string format_int(const char* pattern, int value) {
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), pattern, value);
    return buffer;
}

// `before`, the number, `after`: a message with a count, without formatting machinery.
std::string with_number(std::string_view before, int value, std::string_view after) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    std::string text;
    text.reserve(before.size() + static_cast<size_t>(end - digits) + after.size());
    text.append(before).append(digits, end).append(after);
    return text;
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

// The edge level of a hex and its neighbours one level higher, read through a board's view (a board
// that keeps no snapshot, such as a view over another board: building one for a single line would cost
// more than the line).
std::pair<int, uint8_t> neighbourhood(const BoardView& board, HexCoord hex, int elevation) {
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

Sight sight_through_view(const BoardView& board, HexCoord hex) {
    const HexCell* c = board.get_cell(hex);
    const int elevation = c ? c->elevation : 0;
    const TerrainType::Type terrain = c ? c->terrain : TerrainType::CLEAR;
    return BoardSnapshot::make_sight(c && c->unit != nullptr, terrain, elevation,
                                     LineOfSight::obstacle_height(terrain, elevation),
                                     neighbourhood(board, hex, elevation).first, 0);
}

// Some neighbour of the target one level above it lies toward the attacker (a positive axial dot
// product of the two offsets).
inline bool hull_down(uint8_t higher_by_one, HexCoord attacker, HexCoord target) {
    const int64_t aq = static_cast<int64_t>(attacker.q) - target.q;
    const int64_t ar = static_cast<int64_t>(attacker.r) - target.r;
    for (unsigned up = higher_by_one; up != 0; up &= up - 1) {
        const HexCoord d = HEX_DIRECTIONS[static_cast<size_t>(__builtin_ctz(up))];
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

// What a walk answers: the whole trace for a full answer, the verdict alone otherwise (returned in
// registers, with nothing else worked out).
template <bool LISTING> using Answer = std::conditional_t<LISTING, Trace, LineOfSight::Verdict>;

template <bool LISTING> Answer<LISTING> answer(const Trace& t) {
    if constexpr (LISTING)
        return t;
    else
        return t.verdict;
}

// What a line gathers on its way: a local of the walk, kept in registers (a Trace written along the way
// would be memory the board's loads may alias).
struct Tally {
    LineOfSight::Verdict verdict;
    int light_woods = 0;
    int heavy_woods = 0;
};

// The rules of the line, in three parts shared by every way of walking it.
//
// The line's height over its i-th hex (of n between) is attacker eye + (target eye - attacker eye) *
// (i + 1) / (n + 1); `line` is that height times the denominator n + 1, and every comparison of it
// with a whole level is made on such numerators, in integers, which decides exactly as the real
// quotient does.
//
// Whether a line at this height is blocked over the hex.
__attribute__((always_inline)) inline bool blocks(const Sight& p, int64_t line, int64_t denominator) {
    return line + p.strict <= static_cast<int64_t>(p.block) * denominator;
}

// A hex the line passes over: its cover. Returns whether it gave any (the hexes a full answer lists).
__attribute__((always_inline)) inline bool pass(const Sight& p, int64_t line, int64_t denominator, Tally& t) {
    // Woods are counted by adding: whether a hex has them is as good as random along a line.
    t.light_woods += p.light_woods;
    t.heavy_woods += p.heavy_woods;
    bool covers = (p.light_woods | p.heavy_woods) != 0;
    // The line passes less than a level over a roof.
    if (p.cover == BoardSnapshot::COVER_BUILDING &&
        (static_cast<int64_t>(p.obstacle) + 1) * denominator >= line) {
        t.verdict.result = Result::PARTIAL;
        t.verdict.to_hit_modifier += 2;
        t.verdict.cover_type = CoverType::BUILDING;
        covers = true;
    }
    return covers;
}

// The line was blocked over the hex.
template <bool LISTING>
inline Answer<LISTING> stopped(const Tally& tally, const Sight& p, int64_t line, int64_t denominator) {
    Trace t{tally.verdict, Stop::NONE, tally.light_woods, tally.heavy_woods, 0};
    t.verdict.result = Result::BLOCKED;
    if (p.occupied) {
        t.verdict.cover_type = CoverType::MECH_BLOCKING;
        t.stop = Stop::MECH;
    } else if (line < static_cast<int64_t>(p.edge) * denominator) {
        t.stop = Stop::EDGE;
    } else {
        t.stop = Stop::OBSTACLE;
        t.obstacle = p.obstacle;
    }
    return answer<LISTING>(t);
}

// The line reached its target: the woods along it and the target's hull-down cover.
template <bool LISTING>
inline Answer<LISTING> reached(const Tally& tally, uint8_t target_higher_by_one, HexCoord attacker_hex,
                               HexCoord target_hex) {
    Trace t{tally.verdict, Stop::NONE, tally.light_woods, tally.heavy_woods, 0};
    LineOfSight::Verdict& v = t.verdict;
    if (t.heavy_woods >= 2) {
        v.result = Result::BLOCKED;
        v.cover_type = CoverType::HEAVY_WOODS;
        t.stop = Stop::HEAVY_WOODS;
        return answer<LISTING>(t);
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
    if (hull_down(target_higher_by_one, attacker_hex, target_hex)) {
        v.result = Result::PARTIAL;
        v.to_hit_modifier += 1;
        v.can_hit_all_locations = false;
        v.cover_type = CoverType::HULL_DOWN;
    }
    return answer<LISTING>(t);
}

template <bool LISTING> Answer<LISTING> invalid_hex() {
    Trace t;
    t.verdict.result = Result::BLOCKED;
    t.stop = Stop::INVALID;
    return answer<LISTING>(t);
}

// Every hex of the line that gives cover is listed: room for the rest of the line at the first.
template <bool LISTING>
__attribute__((always_inline)) inline void list(std::vector<HexCoord>* hexes, bool covers, size_t left,
                                                auto&& hex) {
    if constexpr (LISTING) {
        if (!covers) return;
        if (hexes->empty()) hexes->reserve(left);
        hexes->push_back(hex());
    }
}

// The hexes of a line walked by the same rules whatever gives them: `sight(i)` is the entry of the i-th
// hex between (1 <= i < distance), `hex(i)` the hex itself (asked for the listed ones only), and
// `target_higher_by_one()` the target's neighbours one level up (asked when the line reached it).
template <bool LISTING, typename SightAt, typename HexAt>
__attribute__((always_inline)) inline Answer<LISTING>
walk(HexCoord attacker_hex, HexCoord target_hex, int64_t attacker_eye, int64_t target_eye, int distance,
     auto&& target_higher_by_one, std::vector<HexCoord>* hexes, SightAt&& sight, HexAt&& hex) {
    Tally tally;
    const int64_t denominator = distance > 1 ? distance : 1;
    const int64_t rise = target_eye - attacker_eye;
    int64_t line = attacker_eye * denominator;
    for (int i = 1; i < distance; ++i) {
        line += rise;
        const auto& p = sight(i);
        const auto hex_i = [&] { return hex(i); };
        if (blocks(p, line, denominator)) {
            list<LISTING>(hexes, true, static_cast<size_t>(distance - i), hex_i);
            return stopped<LISTING>(tally, p, line, denominator);
        }
        list<LISTING>(hexes, pass(p, line, denominator, tally), static_cast<size_t>(distance - i), hex_i);
    }
    return reached<LISTING>(tally, target_higher_by_one(), attacker_hex, target_hex);
}

// Through the board's view, hex by hex (a board that keeps no snapshot, such as a view over another
// board: building a snapshot for a single line would cost more than the line).
template <bool LISTING>
__attribute__((noinline)) Answer<LISTING> trace_view(const BoardView& board, HexCoord attacker_hex,
                                                     HexCoord target_hex, int attacker_height,
                                                     int target_height, std::vector<HexCoord>* hexes) {
    if (!board.is_valid_hex(attacker_hex) || !board.is_valid_hex(target_hex)) return invalid_hex<LISTING>();
    if (attacker_hex == target_hex) return Answer<LISTING>{};
    const int target_elevation = board.get_elevation(target_hex);
    const int distance = hex_distance(attacker_hex, target_hex);
    const auto hex = [&](int i) { return LineOfSight::line_hex_at(attacker_hex, target_hex, i, distance); };
    return walk<LISTING>(
        attacker_hex, target_hex, static_cast<int64_t>(board.get_elevation(attacker_hex)) + attacker_height,
        static_cast<int64_t>(target_elevation) + target_height, distance,
        [&] { return neighbourhood(board, target_hex, target_elevation).second; }, hexes,
        [&](int i) { return sight_through_view(board, hex(i)); }, hex);
}

// Over a kept snapshot, each point of the line worked out (a board too large to tabulate its lines).
template <bool LISTING>
__attribute__((noinline)) Answer<LISTING> trace_points(const BoardSnapshot& board, HexCoord attacker_hex,
                                                       HexCoord target_hex, int attacker_height,
                                                       int target_height, std::vector<HexCoord>* hexes) {
    const int distance = hex_distance(attacker_hex, target_hex);
    const auto hex = [&](int i) { return LineOfSight::line_hex_at(attacker_hex, target_hex, i, distance); };
    return walk<LISTING>(
        attacker_hex, target_hex,
        static_cast<int64_t>(board.cell(board.index_of(attacker_hex)).elevation) + attacker_height,
        static_cast<int64_t>(board.cell(board.index_of(target_hex)).elevation) + target_height, distance,
        [&] { return board.sight(board.sight_index(target_hex)).higher_by_one; }, hexes,
        [&](int i) -> const Sight& { return board.sight(board.sight_index(hex(i))); }, hex);
}

// The verdict, why it ended and, when LISTING, every hex that gave cover or blocked. A board keeping a
// snapshot is read from it, with the traced lines of its size when they are tabulated (the battle's
// case), which is the walk kept inline here.
template <bool LISTING>
__attribute__((always_inline)) inline Answer<LISTING> trace(const BoardView& board, HexCoord attacker_hex,
                                                            HexCoord target_hex, int attacker_height,
                                                            int target_height, std::vector<HexCoord>* hexes) {
    const BoardSnapshot* kept = board.kept_snapshot();
    if (!kept)
        return trace_view<LISTING>(board, attacker_hex, target_hex, attacker_height, target_height, hexes);
    if (!kept->contains(attacker_hex) || !kept->contains(target_hex)) return invalid_hex<LISTING>();
    if (attacker_hex == target_hex) return Answer<LISTING>{};
    const SightLines* lines = kept->sight_lines();
    if (!lines)
        return trace_points<LISTING>(*kept, attacker_hex, target_hex, attacker_height, target_height, hexes);
    const int a = kept->index_of(attacker_hex);
    const int b = kept->index_of(target_hex);
    // Indexed from 1 as the points are.
    const uint16_t* points = lines->begin(a, b) - 1;
    // A point per hex between: the distance less one.
    const int distance = static_cast<int>(lines->end(a, b) - points);
    return walk<LISTING>(
        attacker_hex, target_hex, static_cast<int64_t>(kept->cell(a).elevation) + attacker_height,
        static_cast<int64_t>(kept->cell(b).elevation) + target_height, distance,
        [&] { return kept->cell(b).higher_by_one; }, hexes,
        [&](int i) -> const Sight& { return kept->sight(points[i]); },
        [&](int i) { return kept->sight_hex(points[i]); });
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
        return with_number("Obstacle blocks line of sight at elevation ", t.obstacle, "");
    case Stop::HEAVY_WOODS:
        return with_number("Heavy woods block line of sight (", t.heavy_woods, " hexes)");
    case Stop::NONE:
        break;
    }
    std::string text = t.light_woods > 0    ? with_number("Light woods provide cover (+", t.light_woods, ")")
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
    std::vector<HexCoord> hexes;
    const Trace t = trace<true>(hex_grid, attacker_hex, target_hex, attacker_height, target_height, &hexes);
    // Made with its message at once: the default one would be a string built only to be replaced.
    return LoSData{t.verdict.result,     t.verdict.to_hit_modifier,
                   t.verdict.cover_type, t.verdict.can_hit_all_locations,
                   std::move(hexes),     message_of(t)};
}

LineOfSight::Verdict LineOfSight::calculate_verdict(const BoardView& hex_grid, HexCoord attacker_hex,
                                                    HexCoord target_hex, int attacker_height,
                                                    int target_height) {
    return trace<false>(hex_grid, attacker_hex, target_hex, attacker_height, target_height, nullptr);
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
