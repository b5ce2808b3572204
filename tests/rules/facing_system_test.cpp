// Facing arithmetic, the coarse facing-toward-a-hex rule, arcs around a unit and torso twist.
#include "rules/facing_system.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace vordane {
namespace {

using F = FacingSystem;

TEST(FacingSystem, TurningArithmetic) {
    // Results must lie in 0 to 5 for negative input too. The C++ remainder keeps the sign: INT_MIN
    // % 6 is -2, which has to become 4. Negating INT_MIN on the way would overflow.
    const std::pair<int, int> normalized[] = {{6, 0},  {7, 1},  {12, 0},      {-1, 5},
                                              {-2, 4}, {-6, 0}, {INT_MIN, 4}, {INT_MAX, 1}};
    for (auto [in, out] : normalized)
        EXPECT_EQ(F::normalize_facing(in), out) << in;

    // The count takes the shorter way round, so it never exceeds 3: from 5 to 0 is one hexside and
    // not five, and from 4 to 1 is three either way.
    const int turned[][3] = {{0, 1, 1}, {5, 0, 1}, {0, 3, 3}, {2, 5, 3}, {0, 5, 1}, {4, 1, 3}, {3, 3, 0}};
    for (auto& t : turned)
        EXPECT_EQ(F::get_hexsides_turned(t[0], t[1]), t[2]) << t[0] << "->" << t[1];

    // Steps may be negative or go beyond a full turn: 2 + 13 = 15, which leaves 3 after two full
    // turns.
    const int rotated[][3] = {{0, 1, 1}, {5, 1, 0}, {0, -1, 5}, {1, -2, 5}, {2, 13, 3}};
    for (auto& t : rotated)
        EXPECT_EQ(F::rotate_facing(t[0], t[1]), t[2]);

    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(F::get_opposite_facing(F::get_opposite_facing(f)), f);
        EXPECT_EQ(F::get_hexsides_turned(f, F::get_opposite_facing(f)), 3);
    }
    EXPECT_EQ(F::get_opposite_facing(0), 3);
    EXPECT_EQ(F::get_opposite_facing(2), 5);
    // Turning costs nothing here, whichever value the flag has.
    EXPECT_EQ(F::get_rotation_cost(0, 3, true), 0);
    EXPECT_EQ(F::get_rotation_cost(0, 3, false), 0);
}

TEST(FacingSystem, FacingTowardAHex) {
    struct Case {
        HexCoord delta;
        int facing;
    } cases[] = {
        {{0, -1}, F::NORTH},
        {{1, -1}, F::NORTHEAST},
        {{1, 0}, F::SOUTHEAST},
        {{0, 1}, F::SOUTH},
        {{-1, 1}, F::SOUTHWEST},
        {{-1, 0}, F::NORTHWEST},
        {{0, -3}, F::NORTH},
        {{0, 0}, F::SOUTH},
        {{2, -1}, F::NORTHEAST},
        {{2, 0}, F::SOUTHEAST},
        {{1, 1}, F::SOUTHEAST},
        {{-1, -1}, F::NORTHWEST},
        {{-2, 2}, F::SOUTHWEST},
        // The sign rule is coarse: two steps west-north-west read as south-west.
        {{-2, 0}, F::SOUTHWEST},
    };
    // Starting away from the origin makes the answer depend on the difference of the hexes.
    // Distance matters as well: the step (-1, 0) reads as north-west, but (-2, 0) as south-west.
    // The same hex twice gives south.
    HexCoord from{5, 5};
    for (const Case& c : cases)
        EXPECT_EQ(F::get_facing_to_hex(from, from + c.delta), c.facing) << c.delta;
}

TEST(FacingSystem, ArcsAroundAUnitFacingNorth) {
    HexCoord mech{5, 5};
    // The targets are the six neighbours of the unit. Three of them are front, while rear, left
    // and right get one each.
    struct Case {
        HexCoord target;
        const char* arc;
    } cases[] = {{{5, 4}, "front"}, {{5, 6}, "rear"},  {{6, 5}, "right"},
                 {{4, 6}, "left"},  {{6, 4}, "front"}, {{4, 5}, "front"}};
    for (const Case& c : cases)
        EXPECT_EQ(F::get_arc(F::NORTH, c.target, mech), c.arc) << c.target;
    // The side tests overlap the front arc; get_arc gives the front precedence.
    EXPECT_TRUE(F::is_in_left_arc(F::NORTH, {4, 5}, mech));
    EXPECT_TRUE(F::is_in_right_arc(F::NORTH, {6, 4}, mech));
    EXPECT_TRUE(F::is_in_rear_arc(F::NORTH, {5, 6}, mech));
    EXPECT_FALSE(F::is_in_front_arc(F::NORTH, {6, 5}, mech));
    // Facing south-west, the unit's rear is north-east.
    EXPECT_EQ(F::get_arc(F::SOUTHWEST, {6, 4}, mech), "rear");
}

// A twist may reach one hexside to either side, so facing 5 is allowed from 0 and facing 2 is not.
TEST(FacingSystem, TorsoTwistAndNames) {
    EXPECT_TRUE(F::can_torso_twist(0, 0));
    EXPECT_TRUE(F::can_torso_twist(1, 0));
    EXPECT_TRUE(F::can_torso_twist(5, 0));
    EXPECT_FALSE(F::can_torso_twist(2, 0));
    EXPECT_FALSE(F::can_torso_twist(3, 0));
    EXPECT_EQ(F::apply_torso_twist(0, 1), 1);
    EXPECT_EQ(F::apply_torso_twist(0, -1), 5);
    // A twist of 2 is refused and returns the original facing instead of being cut down to 1. A
    // twist of 7 from 3 ends at 10, which wraps to 4, one hexside away, and is accepted.
    EXPECT_EQ(F::apply_torso_twist(0, 2), 0);
    EXPECT_EQ(F::apply_torso_twist(3, 7), 4);

    EXPECT_DOUBLE_EQ(F::get_angle_for_facing(F::NORTH), -90.0);
    EXPECT_DOUBLE_EQ(F::get_angle_for_facing(F::SOUTH), 90.0);
    // Angles step by 60 degrees per facing from -90 and are not wrapped: -1 gives -90 - 60 = -150.
    // The name lookup below does wrap, so -1 is read there as 5.
    EXPECT_DOUBLE_EQ(F::get_angle_for_facing(-1), -150.0);
    EXPECT_EQ(F::get_facing_name(0), "Norte");
    EXPECT_EQ(F::get_facing_name(3, false), "South");
    EXPECT_EQ(F::get_facing_name(-1), "Noroeste");
    // Moving does not turn the unit: the facing passed in comes back unchanged.
    EXPECT_EQ(F::get_facing_after_move({0, 0}, {3, 3}, 4), 4);
}

} // namespace
} // namespace vordane
