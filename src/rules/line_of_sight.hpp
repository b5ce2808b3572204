// Line of sight across the elevation map: whether one hex sees another, and what cover lies between
// (clear, partial with a to-hit modifier and a cover kind, or blocked), with the hexes that caused it
// and the verdict in words. Also the up- or downhill to-hit modifier and a one-text description.
// Stateless; the board comes in as a read-only view, and nothing here draws random numbers.
#pragma once

#include "engine/core/value.hpp"
#include "rules/board_view.hpp"
#include "rules/hex_coord.hpp"

#include <string>
#include <vector>

namespace vordane {

struct LineOfSight {
    enum class Result : int { CLEAR = 0, PARTIAL = 1, BLOCKED = 2 };
    enum class CoverType : int {
        NONE = 0,
        LIGHT_WOODS = 1,
        HEAVY_WOODS = 2,
        HULL_DOWN = 3,
        BUILDING = 4,
        MECH_BLOCKING = 5
    };

    // Heights in elevation levels.
    static constexpr int MECH_HEIGHT_LEVELS = 2;
    static constexpr int HEAVY_WOODS_HEIGHT = 2;
    static constexpr int LIGHT_WOODS_HEIGHT = 1;
    static constexpr int BUILDING_BASE_HEIGHT = 3;

    struct LoSData {
        Result result = Result::CLEAR;
        // Cover modifier for a shot along this line; the height modifier is not included.
        int to_hit_modifier = 0;
        CoverType cover_type = CoverType::NONE;
        // False when the target is hull-down.
        bool can_hit_all_locations = true;
        // Every hex that gave cover or blocked, in line order.
        std::vector<HexCoord> blocking_hexes;
        std::string message = "Clear line of sight";

        // {"result", "to_hit_modifier", "cover_type", "can_hit_all_locations", "blocking_hexes" ([q, r]
        // each), "message"}.
        Dict to_dict() const;
    };

    // The verdict alone, as calculate_los gives it, without the blocking hexes or the message: for the
    // callers that only decide (who sees whom, the shading of unseen hexes, a shot's validity).
    struct Verdict {
        Result result = Result::CLEAR;
        int to_hit_modifier = 0;
        CoverType cover_type = CoverType::NONE;
        bool can_hit_all_locations = true;
        bool operator==(const Verdict&) const = default;
    };

    // The verdict between two hexes; the game's callers use the default eye heights.
    static LoSData calculate_los(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex,
                                 int attacker_height = MECH_HEIGHT_LEVELS,
                                 int target_height = MECH_HEIGHT_LEVELS);
    static Verdict calculate_verdict(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex,
                                     int attacker_height = MECH_HEIGHT_LEVELS,
                                     int target_height = MECH_HEIGHT_LEVELS);
    static bool can_shoot(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex);
    // Attacker higher by d levels: -min(d, 2); lower by d: +min(d, 2); level: 0.
    static int calculate_height_modifier(const BoardView& hex_grid, HexCoord attacker_hex,
                                         HexCoord target_hex);
    // 999 when blocked, otherwise cover plus height modifier.
    static int get_total_modifier(const BoardView& hex_grid, HexCoord attacker_hex, HexCoord target_hex);
    static std::string get_los_description(const BoardView& hex_grid, HexCoord attacker_hex,
                                           HexCoord target_hex);

    // The hexes strictly between two hexes, from the first one's side. Each interpolated point is held
    // in single precision before it is rounded, which decides the hex in exact ties.
    static std::vector<HexCoord> get_line_hexes(HexCoord from, HexCoord to);
    // The i-th point of that line (1 <= i < distance), without building the list.
    static HexCoord line_hex_at(HexCoord from, HexCoord to, int i, int distance);
    // The top of what stands on a hex of this terrain and level: woods and buildings rise above it.
    static int obstacle_height(TerrainType::Type terrain, int elevation);
};

} // namespace vordane
