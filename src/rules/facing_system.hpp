// Facings and firing arcs: the six facings (clockwise on screen, N = 0) with their names, screen angles
// and hex steps, turning arithmetic, the facing from one hex toward another, the four arcs and torso
// twist. Stateless; facings are plain ints so that wire and record values pass straight through.
#pragma once

#include "rules/hex_coord.hpp"

#include <array>
#include <string>
#include <string_view>

namespace vordane {

struct FacingSystem {
    enum Facing : int { NORTH = 0, NORTHEAST = 1, SOUTHEAST = 2, SOUTH = 3, SOUTHWEST = 4, NORTHWEST = 5 };

    // The step toward the neighbour each facing looks at.
    static constexpr std::array<HexCoord, 6> FACING_DIRECTIONS = {
        HexCoord{0, -1}, HexCoord{1, -1}, HexCoord{1, 0}, HexCoord{0, 1}, HexCoord{-1, 1}, HexCoord{-1, 0}};
    // Screen angles in degrees (0 = +x, y grows downward).
    static constexpr std::array<double, 6> FACING_ANGLES = {-90.0, -30.0, 30.0, 90.0, 150.0, -150.0};
    static constexpr std::array<std::string_view, 6> FACING_NAMES_ES = {"Norte", "Noreste",  "Sureste",
                                                                        "Sur",   "Suroeste", "Noroeste"};
    static constexpr std::array<std::string_view, 6> FACING_NAMES_EN = {"North", "Northeast", "Southeast",
                                                                        "South", "Southwest", "Northwest"};

    // facing mod 6, negatives wrapped (-1 -> 5).
    static int normalize_facing(int facing);
    // Positive hexsides turn clockwise.
    static int rotate_facing(int current_facing, int hexsides);
    static int get_opposite_facing(int facing);
    // 0..3 for facings 0..5; the arguments are not normalised.
    static int get_hexsides_turned(int from_facing, int to_facing);
    // Always 0: turning is charged by the movement rules.
    static int get_rotation_cost(int from_facing, int to_facing, bool is_moving = true);
    static int get_facing_to_hex(HexCoord from_hex, HexCoord to_hex);

    static bool is_in_front_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex);
    static bool is_in_right_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex);
    static bool is_in_left_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex);
    static bool is_in_rear_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex);
    // "front", "rear", "right" or "left" (front takes precedence over the side arcs it overlaps).
    static std::string get_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex);

    static double get_angle_for_facing(int facing);
    static std::string get_facing_name(int facing, bool spanish = true);
    // Moving does not turn a unit by itself.
    static int get_facing_after_move(HexCoord from_hex, HexCoord to_hex, int current_facing);

    static bool can_torso_twist(int torso_facing, int leg_facing);
    // One hexside either way from the legs; any other twist leaves the legs' facing.
    static int apply_torso_twist(int leg_facing, int direction);
};

} // namespace vordane
