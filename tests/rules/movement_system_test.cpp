// Movement points with heat and leg damage, step costs, the entry test, the reach search over
// (hex, facing), jumps, turning costs, and the movement restrictions with their piloting reasons.
#include "rules/board_view.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/movement_system.hpp"
#include "rules/terrain_type.hpp"
#include "rules/unit_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

using namespace vordane;

namespace {

// These numbers are the movement type argument of the rules. Other values occur too: the step cost
// prices type 0, while the accessibility check refuses both 0 and -1.
constexpr int WALK = 1;
constexpr int RUN = 2;
constexpr int JUMP = 3;

// A unit with the members the movement rules read, including the optional leg armor.
struct TestUnit : UnitView {
    // Every field starts empty, so a test sets just what its rule should see. A unit left as it is
    // has no facing, no side and no leg armor, which the searches and the piloting check must
    // accept.
    std::optional<int> walk, jump, heat_value, facing_value, left_leg_armor, right_leg_armor;
    std::optional<bool> player;
    std::optional<bool> get_is_player_controlled() const override { return player; }
    std::optional<int> get_walk_mp() const override { return walk; }
    std::optional<int> get_jump_mp() const override { return jump; }
    std::optional<int> get_heat() const override { return heat_value; }
    std::optional<int> get_facing() const override { return facing_value; }
    // Any location other than the two legs answers as absent, the same as a leg whose armor was
    // not set.
    std::optional<int> get_location_armor(const std::string& location) const override {
        if (location == "left_leg") return left_leg_armor;
        if (location == "right_leg") return right_leg_armor;
        return std::nullopt;
    }
};

// Columns 0 to 11 and rows 0 to 15, 192 cells at level 0. Expectations depend on the size: {12, 0}
// and {0, 16} lie just outside, and the unlimited search from a corner finds 192 - 1 = 191 hexes.
CellMapBoard clear_board() {
    return CellMapBoard(12, 16);
}

} // namespace

TEST(MovementPoints, WalkRunAndJumpWithHeat) {
    struct Case {
        int walk, heat, expected_walk, expected_run;
    };
    // Each full 5 heat takes one point off walking, so 4 heat costs nothing and 15 takes 6 down to
    // 3. The loss stops at five: 9 at heat 40 walks 4, not 1. The result never drops below 1, even
    // from a walking value of 0. Running is one and a half times the already reduced walk, rounded
    // down: 5 gives 7, and 3 gives 4.
    const Case cases[] = {
        {5, 0, 5, 7},
        {5, 4, 5, 7},
        {5, 5, 4, 6},
        {6, 15, 3, 4},
        {6, 10, 4, 6},
        {2, 25, 1, 1},
        {0, 0, 1, 1},
        {9, 40, 4, 6},
        {3, 0, 3, 4},
        {6, 0, 6, 9},
        // Running from an absurd walking value saturates.
        {std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max()},
        // Nor does the lowest one, less the heat.
        {std::numeric_limits<int>::min(), 25, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.walk << " at " << c.heat);
        // The leg armor stays unset, so heat alone changes the result here.
        TestUnit unit;
        unit.walk = c.walk;
        unit.heat_value = c.heat;
        EXPECT_EQ(MovementSystem::calculate_walk_distance(unit), c.expected_walk);
        EXPECT_EQ(MovementSystem::calculate_run_distance(unit), c.expected_run);
    }
}

TEST(MovementPoints, JumpIgnoresHeatAndLegDamageHalvesBase) {
    TestUnit unit;
    unit.walk = 6;
    unit.heat_value = 25;
    EXPECT_EQ(MovementSystem::calculate_jump_distance(unit), 0); // no jump_mp at all
    unit.jump = 5;
    EXPECT_EQ(MovementSystem::calculate_jump_distance(unit), 5);

    // Heat goes back to zero so that the walking value below shows the leg damage alone.
    unit.heat_value = 0;
    unit.left_leg_armor = 10;
    // One leg at zero is enough, although the other still has 10. Because the halved part is
    // rounded down before it is taken off, an odd base keeps the larger half: 5 - 2 = 3.
    unit.right_leg_armor = 0;
    EXPECT_EQ(MovementSystem::calculate_walk_distance(unit), 3); // 6 - 6 / 2
    EXPECT_EQ(MovementSystem::calculate_jump_distance(unit), 3); // 5 - 5 / 2
}

TEST(StepCost, TerrainElevationAndType) {
    CellMapBoard board = clear_board();
    board.cells.at({1, 0}).terrain = TerrainType::ROAD;
    board.cells.at({2, 0}).terrain = TerrainType::HILL;
    board.cells.at({3, 0}).elevation = 2;
    board.cells.at({4, 0}).elevation = 3;
    board.cells.at({5, 0}).elevation = -3;
    board.cells.at({6, 0}).terrain = TerrainType::LIGHT_WOODS;
    board.cells.at({7, 0}).terrain = TerrainType::ROUGH;
    board.cells.at({8, 0}).terrain = TerrainType::HEAVY_WOODS;
    board.cells.at({9, 0}).terrain = TerrainType::ROAD;
    board.cells.at({9, 0}).elevation = 1;
    struct Case {
        HexCoord to;
        int type, cost;
    };
    // Each level climbed adds a point: two levels onto clear ground cost 1 + 2 = 3, and a road one
    // level up costs 1 + 1 = 2. Going down adds nothing. A jump costs 1 whatever the level or
    // woods. The three level climb is still priced, at 4, since the climb limit is applied
    // elsewhere. A target off the board gives 999 for walking and jumping alike.
    const Case cases[] = {
        {{1, 0}, WALK, 1}, {{2, 0}, WALK, 1}, {{3, 0}, WALK, 3},    {{4, 0}, WALK, 4},    {{5, 0}, WALK, 1},
        {{6, 0}, JUMP, 1}, {{4, 0}, JUMP, 1}, {{7, 0}, WALK, 2},    {{7, 0}, RUN, 2},     {{8, 0}, RUN, 3},
        {{6, 0}, 0, 1},    {{9, 0}, WALK, 2}, {{-1, 0}, WALK, 999}, {{0, 16}, JUMP, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.q << "," << c.to.r << " type " << c.type);
        // The start is {0, 0} in every row, though most targets are not its neighbours: the cost
        // comes from the two cells given and does not depend on their distance.
        EXPECT_EQ(MovementSystem::calculate_movement_cost({0, 0}, c.to, c.type, board), c.cost);
    }
}

TEST(EntryTest, WalkabilityOccupancyAndRunningBans) {
    CellMapBoard board = clear_board();
    TestUnit mover, other;
    board.cells.at({1, 1}).terrain = TerrainType::ROUGH;
    board.cells.at({2, 2}).set_map_walkable(false);
    // The board holds pointers to the units, and the entry test tells the mover from another unit
    // by what the target cell points to.
    board.cells.at({3, 3}).unit = &other;
    board.cells.at({4, 4}).unit = &mover;

    EXPECT_TRUE(MovementSystem::can_enter_hex({1, 1}, WALK, mover, board));
    EXPECT_FALSE(MovementSystem::can_enter_hex({1, 1}, RUN, mover, board));
    // This test refuses an unwalkable hex even to a jump, unlike get_jump_hexes, which lists such
    // a hex as a landing place.
    EXPECT_FALSE(MovementSystem::can_enter_hex({2, 2}, JUMP, mover, board));
    EXPECT_FALSE(MovementSystem::can_enter_hex({3, 3}, WALK, mover, board));
    // A cell holding the mover itself is not occupied by another.
    EXPECT_TRUE(MovementSystem::can_enter_hex({4, 4}, WALK, mover, board));
    EXPECT_FALSE(MovementSystem::can_enter_hex({12, 0}, WALK, mover, board));
}

TEST(ReachSearch, TurnIsChargedBeforeEachStep) {
    CellMapBoard board = clear_board();
    TestUnit unit;
    unit.facing_value = 0; // NORTH
    ReachableHexDetails reach =
        MovementSystem::get_reachable_hexes_with_details({5, 5}, 3, WALK, board, &unit);
    // South-east: two hexsides turned, then the step.
    const ReachEntry* se = reach.find({6, 5});
    // An ASSERT rather than an EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(se, nullptr);
    EXPECT_EQ(se->cost, 3);
    EXPECT_EQ(se->end_facing, 2);
    EXPECT_EQ(se->path, (std::vector<HexCoord>{{5, 5}, {6, 5}}));
    // One more hex in the same direction would bring the cost to 2 + 1 + 1 = 4, over the budget of
    // 3.
    EXPECT_FALSE(reach.contains({7, 5}));
    // Straight ahead costs one per hex.
    ASSERT_NE(reach.find({5, 2}), nullptr);
    EXPECT_EQ(reach.find({5, 2})->cost, 3);

    unit.facing_value = 2; // SOUTHEAST
    // With the unit already facing south-east the two turning points are saved, so the hex refused
    // above now costs 2. The pointer taken from the earlier result is not used after this
    // assignment.
    reach = MovementSystem::get_reachable_hexes_with_details({5, 5}, 3, WALK, board, &unit);
    ASSERT_NE(reach.find({7, 5}), nullptr);
    EXPECT_EQ(reach.find({7, 5})->cost, 2);
}

TEST(ReachSearch, FirstTurnIsFreeWithoutAFacing) {
    CellMapBoard board = clear_board();
    ReachableHexDetails reach = MovementSystem::get_reachable_hexes_with_details({5, 5}, 2, WALK, board);
    ASSERT_NE(reach.find({6, 5}), nullptr);
    EXPECT_EQ(reach.find({6, 5})->cost, 1);
    // Beyond the first step turning costs again, so only the straight lines reach two hexes.
    ASSERT_NE(reach.find({5, 6}), nullptr);
    EXPECT_EQ(reach.find({5, 6})->cost, 1);
    EXPECT_EQ(reach.find({7, 5})->cost, 2);
    // A bend after the first step would cost 1 + 1 + 1 = 3, over the budget of 2, so the hexes
    // between the straight lines stay out.
    EXPECT_EQ(reach.size(), 12u); // the six neighbours and the six hexes straight beyond them
}

TEST(ReachSearch, StartNeverListedAndBudgetsRespected) {
    CellMapBoard board = clear_board();
    TestUnit unit;
    unit.facing_value = 3;
    EXPECT_TRUE(MovementSystem::get_reachable_hexes_with_details({5, 5}, 0, WALK, board, &unit).empty());
    ReachableHexDetails reach =
        MovementSystem::get_reachable_hexes_with_details({5, 5}, 8, RUN, board, &unit);
    // The budget would allow a return: one step ahead, three points to turn around and one step
    // back make 5 of 8. The start must be left out all the same.
    EXPECT_FALSE(reach.contains({5, 5}));
    for (const auto& [hex, entry] : reach) {
        EXPECT_LE(entry.cost, 8);
        // A path includes both the start and the hex reached, so the shortest one has two entries.
        ASSERT_GE(entry.path.size(), 2u);
        EXPECT_EQ(entry.path.front(), (HexCoord{5, 5}));
        EXPECT_EQ(entry.path.back(), hex);
        for (size_t i = 1; i < entry.path.size(); ++i)
            EXPECT_EQ(hex_distance(entry.path[i - 1], entry.path[i]), 1);
    }
    // No budget at all.
    EXPECT_EQ(MovementSystem::get_reachable_hexes({0, 0}, -1, WALK, board).size(), 191u);
}

TEST(ReachSearch, UnwalkableHexesAndClimbLimit) {
    CellMapBoard board = clear_board();
    TestUnit unit;
    board.cells.at({5, 4}).set_map_walkable(false);
    board.cells.at({6, 4}).elevation = 3;
    // A budget of 30 is ample on this board, so a hex missing from the result was refused by a
    // rule and not by its cost.
    ReachableHexDetails reach =
        MovementSystem::get_reachable_hexes_with_details({5, 5}, 30, WALK, board, &unit);
    EXPECT_FALSE(reach.contains({5, 4}));
    EXPECT_FALSE(reach.contains({6, 4})); // three levels up from every neighbour
    // Without a unit the walkability is not looked at; the climb limit still holds.
    reach = MovementSystem::get_reachable_hexes_with_details({5, 5}, 30, WALK, board);
    EXPECT_TRUE(reach.contains({5, 4}));
    EXPECT_FALSE(reach.contains({6, 4}));
    // A jumping search climbs anything, at one point per step.
    reach = MovementSystem::get_reachable_hexes_with_details({5, 5}, 30, JUMP, board);
    EXPECT_TRUE(reach.contains({6, 4}));
}

namespace {

// The cheapest cost of every hex by a plain search over (hex, facing) states, relaxed until nothing
// changes, from the public step rules alone: what the reach search must agree with, however it prunes.
std::map<HexCoord, int> plain_reach_costs(HexCoord start, int limit, int type, const BoardView& board,
                                          const TestUnit* unit) {
    // The facing is part of the state because a dearer arrival with a better facing can make the
    // next hex cheaper. A start facing of -1 stands for none, and the first turn from it is free.
    std::map<std::pair<HexCoord, int>, int> best{{{start, unit ? unit->facing_value.value_or(-1) : -1}, 0}};
    // Costs only ever fall and the states are finite, so the passes come to an end. A pass that
    // lowers nothing proves that every recorded cost is settled.
    for (bool changed = true; changed;) {
        changed = false;
        // The loop walks a copy because the body inserts into the map and lowers its costs. A cost
        // lowered during a pass is therefore picked up in the next one, which the changed flag
        // guarantees.
        for (const auto& [state, cost] : std::map(best)) {
            for (int i = 0; i < 6; ++i) {
                const HexCoord n = state.first + HEX_DIRECTIONS[static_cast<size_t>(i)];
                if (!board.is_valid_hex(n)) continue;
                // Without a unit neither walkability nor occupants are checked, as in the search
                // under test.
                if (unit && !MovementSystem::can_enter_hex(n, type, *unit, board)) continue;
                // Only the climb is limited: the difference is negative on the way down and passes
                // at any depth.
                if (type != JUMP && board.get_elevation(n) - board.get_elevation(state.first) >
                                        MovementRestrictions::MAX_ELEVATION_CLIMB)
                    continue;
                const int facing = MovementSystem::neighbor_index_to_facing(i);
                // The unit turns to the direction of travel, then steps, so both are paid
                // together. Jumping steps pay for turns here as well.
                const int k = cost + MovementSystem::get_rotation_cost(state.second, facing) +
                              MovementSystem::calculate_movement_cost(state.first, n, type, board);
                // The limit is taken literally. Here -1 would allow no step at all, whereas the
                // reach search reads it as no limit.
                if (k > limit) continue;
                // An existing state keeps its old cost in try_emplace, so the comparison below can
                // tell a cheaper route from an equal or dearer one. Equal costs must not set the
                // flag, or the passes would never stop.
                auto [it, added] = best.try_emplace({n, facing}, k);
                if (added || k < it->second) {
                    it->second = k;
                    changed = true;
                }
            }
        }
    }
    // The facings are folded away by keeping the cheapest arrival at each hex. The start is
    // skipped because the reach search does not list it either.
    std::map<HexCoord, int> out;
    for (const auto& [state, cost] : best) {
        if (state.first == start) continue;
        auto [it, added] = out.try_emplace(state.first, cost);
        if (!added) it->second = std::min(it->second, cost);
    }
    return out;
}

} // namespace

TEST(ReachSearch, CheapestCostsAgreeWithAPlainStateSearchOnRoughGround) {
    // Woods, water, rubble and levels mixed so that arriving facing-first is often not the cheapest way
    // on: the reach search's shortcuts over facings must never lose a cheaper hex.
    const TerrainType::Type kinds[] = {TerrainType::CLEAR, TerrainType::LIGHT_WOODS, TerrainType::HEAVY_WOODS,
                                       TerrainType::WATER, TerrainType::ROUGH,       TerrainType::RUBBLE,
                                       TerrainType::ROAD};
    // The fixed seed gives the same boards on every run, so a failure can be repeated. It is
    // declared outside the board loop, which makes the four boards differ.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The upper bits are used because the low bits of this kind of generator repeat after
        // short cycles. The multiplication wraps by definition for an unsigned 32-bit value.
        return (seed >> 16) % n;
    };
    for (int board_number = 0; board_number < 4; ++board_number) {
        CellMapBoard board = clear_board();
        for (int q = 0; q < 12; ++q) {
            for (int r = 0; r < 16; ++r) {
                HexCell& cell = board.cells.at({q, r});
                // The terrain is drawn before the level. Another draw, or a different order, would
                // change every later cell and board.
                cell.terrain = kinds[next(7)];
                // Levels run from 0 to 3, so a step from 0 to 3 meets the climb limit while
                // smaller climbs only cost more.
                cell.elevation = static_cast<int>(next(4));
            }
        }
        board.cells.at({2, 9}).set_map_walkable(false);
        for (int type : {WALK, RUN, JUMP}) {
            for (int facing : {-1, 0, 3, 5}) {
                TestUnit unit;
                unit.facing_value = facing;
                const HexCoord start{5, 7};
                const std::map<HexCoord, int> expected = plain_reach_costs(start, 9, type, board, &unit);
                std::map<HexCoord, int> got;
                for (const auto& [hex, entry] :
                     MovementSystem::get_reachable_hexes_with_details(start, 9, type, board, &unit)) {
                    got[hex] = entry.cost;
                    // The path's own steps and turns add up to the entry's cost.
                    int cost = 0, at_facing = facing;
                    for (size_t i = 1; i < entry.path.size(); ++i) {
                        const HexCoord d = entry.path[i] - entry.path[i - 1];
                        // The step must be one of the six directions. The ASSERT below also stops
                        // a search that ended past the last one from being turned into an index.
                        const auto dir = std::find(HEX_DIRECTIONS.begin(), HEX_DIRECTIONS.end(), d);
                        ASSERT_NE(dir, HEX_DIRECTIONS.end());
                        const int step_facing = MovementSystem::neighbor_index_to_facing(
                            static_cast<int>(dir - HEX_DIRECTIONS.begin()));
                        cost += MovementSystem::get_rotation_cost(at_facing, step_facing) +
                                MovementSystem::calculate_movement_cost(entry.path[i - 1], entry.path[i],
                                                                        type, board);
                        at_facing = step_facing;
                    }
                    // Comparing the costs alone would miss a correct number stored with the wrong
                    // path, so the path is priced again from the starting facing.
                    EXPECT_EQ(cost, entry.cost) << "board " << board_number << " type " << type;
                    EXPECT_EQ(at_facing, entry.end_facing);
                }
                // Comparing whole maps catches a hex missing from the search, one too many, and a
                // wrong cost.
                EXPECT_EQ(got, expected)
                    << "board " << board_number << " type " << type << " facing " << facing;
            }
        }
    }
}

TEST(Jumping, LandsOnWaterAndAnyLevelButNotOnUnits) {
    CellMapBoard board = clear_board();
    TestUnit mover, other;
    board.cells.at({5, 4}).terrain = TerrainType::WATER;
    board.cells.at({5, 4}).set_map_walkable(false);
    board.cells.at({6, 4}).elevation = 6;
    board.cells.at({4, 5}).unit = &other;
    std::vector<HexCoord> hexes = MovementSystem::get_jump_hexes({5, 5}, 1, board, &mover);
    // Five of the six neighbours remain, as {4, 5} is occupied. The comparison also fixes the
    // order: by column, then by row.
    EXPECT_EQ(hexes, (std::vector<HexCoord>{{4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 5}}));
    EXPECT_TRUE(MovementSystem::get_jump_hexes({5, 5}, 0, board, &mover).empty());
    // From the corner only {0, 1}, {0, 2}, {1, 0}, {1, 1} and {2, 0} lie on the board within two
    // hexes.
    EXPECT_EQ(MovementSystem::get_jump_hexes({0, 0}, 2, board, &mover).size(), 5u);
}

TEST(Turning, RotationCostAndModifiers) {
    // Turning takes the shorter way round, so 0 to 5 is one hexside and three is the most. A
    // facing of -1 on either side costs nothing, and 7 wraps to 1.
    EXPECT_EQ(MovementSystem::get_rotation_cost(0, 5), 1);
    EXPECT_EQ(MovementSystem::get_rotation_cost(0, 3), 3);
    EXPECT_EQ(MovementSystem::get_rotation_cost(-1, 0), 0);
    EXPECT_EQ(MovementSystem::get_rotation_cost(0, -1), 0);
    EXPECT_EQ(MovementSystem::get_rotation_cost(7, 0), 1);
    EXPECT_EQ(MovementSystem::get_rotation_cost(1, 4), 3);
    // Neighbour indices and facings number the six sides differently, so they must be converted
    // before use. An index outside the six, such as 9, gives 0.
    EXPECT_EQ(MovementSystem::neighbor_index_to_facing(2), 5);
    EXPECT_EQ(MovementSystem::neighbor_index_to_facing(5), 2);
    EXPECT_EQ(MovementSystem::neighbor_index_to_facing(9), 0);
    EXPECT_EQ(MovementSystem::get_target_movement_modifier(RUN, 0), 0);
    EXPECT_EQ(MovementSystem::get_target_movement_modifier(JUMP, 1), 2);
    EXPECT_EQ(MovementSystem::get_target_movement_modifier(WALK, 4), 0);
    // The distance comes before the movement type here, while the target modifier takes the type
    // first. Both are plain ints, so the compiler will not notice a swap.
    EXPECT_EQ(MovementSystem::calculate_heat_from_movement(nullptr, 4, JUMP), 4);
    EXPECT_EQ(MovementSystem::calculate_heat_from_movement(nullptr, 0, RUN), 0);
}

TEST(PilotingCheck, LastRuleThatAppliesDecides) {
    CellMapBoard board = clear_board();
    board.cells.at({1, 0}).terrain = TerrainType::RUBBLE;
    board.cells.at({2, 0}).elevation = 2;
    board.cells.at({3, 0}).elevation = 3;
    board.cells.at({4, 0}).terrain = TerrainType::BUILDING;
    board.cells.at({5, 0}).elevation = 1;
    board.cells.at({6, 0}).terrain = TerrainType::ICE;
    struct Case {
        HexCoord from, to;
        int type;
        PilotingCheck expected;
    };
    // A drop of two levels or more asks for 3 plus the levels dropped: 5 for two, 6 for three,
    // nothing for one. Jumping onto rubble reports the landing and not the terrain. No unit is
    // passed, so the rule about adjacent enemies plays no part.
    const Case cases[] = {
        {{0, 1}, {0, 2}, WALK, {false, "", 0}},
        {{0, 1}, {0, 2}, JUMP, {true, "Aterrizaje de salto", 3}},
        {{0, 1}, {1, 0}, WALK, {true, "Terreno peligroso", 4}},
        {{0, 1}, {1, 0}, JUMP, {true, "Aterrizaje de salto", 3}},
        {{2, 0}, {2, 1}, WALK, {true, "Descenso pronunciado", 5}},
        {{3, 0}, {3, 1}, RUN, {true, "Descenso pronunciado", 6}},
        {{5, 0}, {5, 1}, WALK, {false, "", 0}},
        {{3, 0}, {4, 0}, WALK, {true, "Descenso pronunciado", 6}},
        {{0, 1}, {6, 0}, WALK, {false, "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.q << "," << c.to.r);
        EXPECT_EQ(MovementRestrictions::requires_piloting_check(c.from, c.to, board, c.type), c.expected);
    }
}

// The rules read occupants through the board alone, so the check fires in a process that holds no
// battle unit at all: the server's records and the units of this test.
TEST(PilotingCheck, LeavingAHexNextToAnEnemy) {
    const PilotingCheck none{false, "", 0};
    const PilotingCheck descent{true, "Descenso pronunciado", 6};
    // This value is lower than that of the descent, yet it must win when both apply: the later
    // rule decides, not the harder one.
    const PilotingCheck leave{true, "Salir de hex adyacente a enemigo", 4};
    struct Case {
        const char* what;
        // Three states matter: false is the enemy of the player's mover, true its friend, and an
        // empty value counts as neither.
        std::optional<bool> neighbour_side;
        HexCoord neighbour, to;
        PilotingCheck expected;
    };
    const Case cases[] = {
        {"an enemy next to the hex left, over the harder descent", false, {5, 4}, {5, 6}, leave},
        {"a friend next to it", true, {5, 4}, {5, 6}, descent},
        {"a unit of no side", std::nullopt, {5, 4}, {5, 6}, descent},
        {"an enemy two hexes away", false, {5, 3}, {5, 6}, descent},
        {"an enemy next to it while the unit stays", false, {5, 4}, {5, 5}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellMapBoard board = clear_board();
        // Leaving this hex for level 0 is always a three level drop. When the enemy rule does not
        // fire, the descent must show through, which tells a skipped rule from a check that never
        // ran.
        board.cells.at({5, 5}).elevation = 3;
        TestUnit mover, neighbour;
        mover.player = true;
        neighbour.player = c.neighbour_side;
        board.cells.at({5, 5}).unit = &mover;
        board.cells.at(c.neighbour).unit = &neighbour;
        EXPECT_EQ(MovementRestrictions::requires_piloting_check({5, 5}, c.to, board, WALK, &mover),
                  c.expected);
    }

    // The server's records: the mover is asked about through a view of its own, not the board's.
    Dict mover_record{{"is_player_controlled", true}}, enemy_record{{"is_player_controlled", false}};
    // Two separate views read the mover's record, so the one passed in is not the one standing on
    // the board. The records are declared first because the views read them.
    DictUnitView mover_on_board(mover_record), enemy_on_board(enemy_record), mover(mover_record);
    CellMapBoard board = clear_board();
    board.cells.at({5, 5}).unit = &mover_on_board;
    board.cells.at({6, 4}).unit = &enemy_on_board;
    EXPECT_EQ(MovementRestrictions::requires_piloting_check({5, 5}, {4, 6}, board, WALK, &mover), leave);
    // Changing the record after the view was built must change the answer, so the side is read at
    // the time of the check. The board is flat, so no descent takes over and the result is none.
    enemy_record.set("is_player_controlled", true);
    EXPECT_EQ(MovementRestrictions::requires_piloting_check({5, 5}, {4, 6}, board, WALK, &mover), none);
}

TEST(Accessibility, ElevationLimitAndTypes) {
    CellMapBoard board = clear_board();
    TestUnit unit, other;
    board.cells.at({0, 1}).elevation = 2;
    board.cells.at({0, 2}).elevation = 3;
    board.cells.at({0, 3}).elevation = 5;
    EXPECT_TRUE(MovementRestrictions::is_elevation_change_valid({0, 0}, {0, 1}, board, WALK));
    EXPECT_FALSE(MovementRestrictions::is_elevation_change_valid({0, 0}, {0, 2}, board, WALK));
    // Going down three levels is allowed, while the climb of three above is not.
    EXPECT_TRUE(MovementRestrictions::is_elevation_change_valid({0, 2}, {0, 0}, board, RUN));
    EXPECT_TRUE(MovementRestrictions::is_elevation_change_valid({0, 0}, {0, 3}, board, JUMP));

    board.cells.at({4, 4}).unit = &unit;
    board.cells.at({5, 5}).unit = &other;
    board.cells.at({6, 6}).terrain = TerrainType::ROUGH;
    EXPECT_TRUE(MovementRestrictions::is_hex_accessible({4, 4}, &unit, board, WALK));
    EXPECT_FALSE(MovementRestrictions::is_hex_accessible({5, 5}, &unit, board, WALK));
    // The hex is clear and empty, so the movement type alone causes the refusal.
    EXPECT_FALSE(MovementRestrictions::is_hex_accessible({1, 1}, &unit, board, 0));
    EXPECT_FALSE(MovementRestrictions::is_hex_accessible({1, 1}, &unit, board, -1));
    EXPECT_TRUE(MovementRestrictions::is_hex_accessible({6, 6}, &unit, board, WALK));
    EXPECT_FALSE(MovementRestrictions::is_hex_accessible({6, 6}, &unit, board, RUN));
    // The list stays empty although the board has rough ground and two occupied hexes.
    EXPECT_TRUE(MovementRestrictions::get_prohibited_hexes(board).empty());

    EXPECT_EQ(MovementRestrictions::get_movement_penalties({1, 1}, WALK, board),
              (MovementPenalties{1, 0, 0, false}));
    EXPECT_EQ(MovementRestrictions::get_movement_penalties({1, 1}, RUN, board),
              (MovementPenalties{2, 2, 0, false}));
    EXPECT_EQ(MovementRestrictions::get_movement_penalties({1, 1}, JUMP, board),
              (MovementPenalties{3, 2, 0, true}));
}
