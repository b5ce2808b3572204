// Facing arithmetic in 64-bit intermediates, so that no input can overflow on the way to mod 6.
#include "rules/facing_system.hpp"

#include <cstdint>

namespace vordane {

namespace {
// The remainder in C++ takes the sign of the dividend, so -1 % 6 is -1 and needs the added 6 to
// become 5. The result is 0 to 5 for any input, fit for indexing the facing tables.
int wrap6(int64_t v) {
    int64_t m = v % 6;
    return static_cast<int>(m < 0 ? m + 6 : m);
}
} // namespace

int FacingSystem::normalize_facing(int facing) {
    return wrap6(facing);
}

// Widening one operand before the addition makes the whole sum 64-bit.
int FacingSystem::rotate_facing(int current_facing, int hexsides) {
    return wrap6(static_cast<int64_t>(current_facing) + hexsides);
}

int FacingSystem::get_opposite_facing(int facing) {
    return wrap6(static_cast<int64_t>(facing) + 3);
}

// Expects both facings in 0 to 5 and does not wrap them. The shorter way round counts: from 0 to 5
// the difference 5 becomes 1.
int FacingSystem::get_hexsides_turned(int from_facing, int to_facing) {
    int64_t d = static_cast<int64_t>(to_facing) - from_facing;
    if (d < 0) d = -d;
    if (d > 3) d = 6 - d;
    return static_cast<int>(d);
}

int FacingSystem::get_rotation_cost(int, int, bool) {
    return 0;
}

// An exact neighbour takes its facing from the direction table. Farther hexes are sorted by the
// signs of the offsets alone, with dr of 0 counted as south: (2, -1) gives NORTHEAST, (2, 0)
// SOUTHEAST. The same hex twice gives SOUTH.
int FacingSystem::get_facing_to_hex(HexCoord from_hex, HexCoord to_hex) {
    int64_t dq = static_cast<int64_t>(to_hex.q) - from_hex.q;
    int64_t dr = static_cast<int64_t>(to_hex.r) - from_hex.r;
    for (int f = 0; f < 6; ++f) {
        if (FACING_DIRECTIONS[f].q == dq && FACING_DIRECTIONS[f].r == dr) return f;
    }
    if (dq == 0) return dr < 0 ? NORTH : SOUTH;
    if (dq > 0) return dr < 0 ? NORTHEAST : SOUTHEAST;
    return dr < 0 ? NORTHWEST : SOUTHWEST;
}

bool FacingSystem::is_in_front_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex) {
    return get_hexsides_turned(mech_facing, get_facing_to_hex(mech_hex, target_hex)) <= 1;
}

// Relative facing 1 also lies in the front arc, so the two tests overlap.
bool FacingSystem::is_in_right_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex) {
    int rel = wrap6(static_cast<int64_t>(get_facing_to_hex(mech_hex, target_hex)) - mech_facing);
    return rel == 1 || rel == 2;
}

bool FacingSystem::is_in_left_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex) {
    int rel = wrap6(static_cast<int64_t>(get_facing_to_hex(mech_hex, target_hex)) - mech_facing);
    return rel == 4 || rel == 5;
}

bool FacingSystem::is_in_rear_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex) {
    return get_hexsides_turned(mech_facing, get_facing_to_hex(mech_hex, target_hex)) == 3;
}

// Front is asked first and claims the overlaps: relative facings 0, 1 and 5 are front, 3 rear,
// leaving 2 for right and 4 for left.
std::string FacingSystem::get_arc(int mech_facing, HexCoord target_hex, HexCoord mech_hex) {
    if (is_in_front_arc(mech_facing, target_hex, mech_hex)) return "front";
    if (is_in_rear_arc(mech_facing, target_hex, mech_hex)) return "rear";
    if (is_in_right_arc(mech_facing, target_hex, mech_hex)) return "right";
    if (is_in_left_arc(mech_facing, target_hex, mech_hex)) return "left";
    return "unknown";
}

double FacingSystem::get_angle_for_facing(int facing) {
    return FACING_ANGLES[normalize_facing(facing)];
}

std::string FacingSystem::get_facing_name(int facing, bool spanish) {
    int f = normalize_facing(facing);
    return std::string(spanish ? FACING_NAMES_ES[f] : FACING_NAMES_EN[f]);
}

int FacingSystem::get_facing_after_move(HexCoord, HexCoord, int current_facing) {
    return current_facing;
}

bool FacingSystem::can_torso_twist(int torso_facing, int leg_facing) {
    return get_hexsides_turned(leg_facing, torso_facing) <= 1;
}

// A twist beyond one hexside is dropped, not shortened: legs at 0 with direction -1 give 5, with
// direction 2 they give 0.
int FacingSystem::apply_torso_twist(int leg_facing, int direction) {
    int t = wrap6(static_cast<int64_t>(leg_facing) + direction);
    return get_hexsides_turned(leg_facing, t) <= 1 ? t : leg_facing;
}

} // namespace vordane
