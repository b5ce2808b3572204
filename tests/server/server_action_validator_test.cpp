// The validator's reasons and their order, one table per request: each row breaks one thing of a legal
// request and names the reason the requester is told; the first failing check decides.
#include "server/server_action_validator.hpp"
#include "server/server_board.hpp"
#include "server_test_support.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vordane {
namespace {

using test::mech_record;
using Result = ServerActionValidator::ValidationResult;

// Peer ids, a separate numbering from mech ids: peer 2 owns mech 1 and peer 3 owns mech 2. Passing
// P1 where a target mech is expected would still compile and would name the enemy mech.
constexpr int P1 = 2;
constexpr int P2 = 3;

// Mech 1 (player, P1) at (5, 5) and mech 2 (enemy, P2) at (5, 9); the movement phase with mech 1 active.
ServerMatchState base_match() {
    // The board is left unset here. Tests that need terrain, reach or line of sight assign one
    // themselves; without it, movement falls back to fixed coordinate bounds.
    ServerMatchState m;
    m.match_id = 1;
    m.player1_peer = P1;
    m.player2_peer = P2;
    m.current_phase = "movement";
    m.mechs.emplace_back(1, mech_record(1, P1, "player", {5, 5}));
    m.mechs.emplace_back(2, mech_record(2, P2, "enemy", {5, 9}));
    // The index selects from this list, so index 0 makes mech 1 the active one, and a row that
    // sets it to 1 hands the turn to mech 2. The open flag matters too: with it false, even mech 1
    // is refused.
    m.units_to_activate = {1, 2};
    m.current_unit_index = 0;
    m.activation_open = true;
    return m;
}

// One table row: `change` edits a fresh legal match in place, and `what` labels the failure
// output, since several rows share one check.
struct Row {
    const char* what;
    std::function<void(ServerMatchState&)> change;
    std::string reason; // "" : valid
};

template <class Check> void run_table(const std::vector<Row>& rows, Check check) {
    for (const Row& row : rows) {
        // Built anew for each row, so a change such as a destroyed mech cannot leak into the next
        // row and hide the reason under test.
        ServerMatchState m = base_match();
        row.change(m);
        const Result r = check(m);
        // Validity and reason are compared separately: a refusal without a reason fails here, and
        // so does an accepted request that still carries one.
        EXPECT_EQ(r.valid, row.reason.empty()) << row.what << ": " << r.reason;
        EXPECT_EQ(r.reason, row.reason) << row.what;
    }
}

// Returns a reference into the match, so `set` on the result edits the state the validator will
// read. The lookup is dereferenced unchecked, so the id must be one that `base_match` created, 1
// or 2.
Dict& mech(ServerMatchState& m, int64_t id) {
    return *m.find_mech(id);
}

// Clearing the order leaves the index at 0, which is already past the end of an empty list, so the
// empty case has to be accepted before the index is tested. With two entries, index 2 equals the
// size and is refused.
TEST(ActivationOrder, EmptyOrderPassesAnIndexPastTheEndOrAClosedActivationDoesNot) {
    run_table(
        {
            {"active unit", [](ServerMatchState&) {}, ""},
            {"empty order", [](ServerMatchState& m) { m.units_to_activate.clear(); }, ""},
            {"index at the end", [](ServerMatchState& m) { m.current_unit_index = 2; },
             "Invalid activation index"},
            {"negative index", [](ServerMatchState& m) { m.current_unit_index = -1; },
             "Invalid activation index"},
            {"during the pause before the first activation",
             [](ServerMatchState& m) { m.activation_open = false; }, "No unit is active"},
            {"another unit's turn", [](ServerMatchState& m) { m.current_unit_index = 1; },
             "Not this mech's turn to activate"},
        },
        [](const ServerMatchState& m) { return ServerActionValidator::check_activation_order(m, 1); });
}

TEST(ValidateMovement, ReasonsInOrder) {
    // Builds a check for mech 1 requested by its owner. The hex and type are captured by value
    // because the returned lambda outlives this call's parameters. In these tests type 1 is a
    // walk, 2 a run and 3 a jump.
    auto walk_to = [](Array hex, int64_t type = 1) {
        return [hex, type](const ServerMatchState& m) {
            return ServerActionValidator::validate_movement(m, 1, P1, hex, type);
        };
    };
    // A walk of 3 hexes with 4 points.
    run_table({{"legal", [](ServerMatchState&) {}, ""}}, walk_to({8, 5}));
    // A move to the hex the mech already stands on costs no points and is legal; the mech itself
    // must not count as an occupant of its target.
    run_table({{"own hex: distance 0", [](ServerMatchState&) {}, ""}}, walk_to({5, 5}));
    // Every row asks for the same walk, from (5, 5) to (8, 5), which is legal in the base match,
    // so a refusal comes from the row's own change. In the turning row, 2 points spent plus 3
    // hexes makes 5, over the 4 available.
    run_table(
        {
            {"not movement phase", [](ServerMatchState& m) { m.current_phase = "weapon_attack"; },
             "Not movement phase"},
            {"not active", [](ServerMatchState& m) { m.current_unit_index = 1; },
             "Not this mech's turn to activate"},
            {"destroyed", [](ServerMatchState& m) { mech(m, 1).set("is_destroyed", true); },
             "Mech is destroyed"},
            {"shut down", [](ServerMatchState& m) { mech(m, 1).set("is_shutdown", true); },
             "Mech is shutdown"},
            {"prone", [](ServerMatchState& m) { mech(m, 1).set("is_prone", true); },
             "Mech is prone, must stand up first"},
            {"moved", [](ServerMatchState& m) { mech(m, 1).set("moved_this_turn", true); },
             "Mech already moved this turn"},
            {"turned 2 before a 3-hex walk with 4 points",
             [](ServerMatchState& m) { mech(m, 1).set("mp_spent_turning", 2); },
             "Insufficient movement points"},
            {"occupied by a live mech",
             [](ServerMatchState& m) {
                 // The enemy is put on the very hex the walk asks for. The next row repeats this
                 // and adds the destroyed flag, so the two together show that the flag alone frees
                 // the hex.
                 mech(m, 2).set("hex_position", Array{8, 5});
             },
             "Hex occupied"},
            {"a wreck does not occupy",
             [](ServerMatchState& m) {
                 mech(m, 2).set("hex_position", Array{8, 5});
                 mech(m, 2).set("is_destroyed", true);
             },
             ""},
        },
        walk_to({8, 5}));
    run_table({{"someone else's mech", [](ServerMatchState&) {}, "Not your mech"}},
              [](const ServerMatchState& m) {
                  // The match is untouched and mech 1 is active; the requester is the other peer,
                  // so ownership is the one thing wrong.
                  return ServerActionValidator::validate_movement(m, 1, P2, {6, 5}, 1);
              });
    run_table({{"no such mech", [](ServerMatchState&) {}, "Mech not found"}}, [](const ServerMatchState& m) {
        return ServerActionValidator::validate_movement(m, 99, P1, {6, 5}, 1);
    });
    // The target is one hex away, well within the walking points, so distance cannot be what
    // refuses the unknown type or, in the next table, the jump.
    run_table({{"type 4", [](ServerMatchState&) {}, "Invalid movement type"}}, walk_to({6, 5}, 4));
    run_table({{"jump without jump points", [](ServerMatchState&) {}, "Mech cannot jump"}},
              walk_to({6, 5}, 3));
    // The coordinate 6.5 must be refused, not rounded: either 6 or 7 would be a hex this mech
    // could otherwise ask for.
    run_table({{"a hex that is no pair of whole numbers", [](ServerMatchState&) {}, "Invalid hex"}},
              walk_to({6.5, 5}));
    // From (5, 5) to (10, 5) is 5 hexes against 4 points, one more than the longest straight walk.
    run_table({{"five hexes", [](ServerMatchState&) {}, "Insufficient movement points"}}, walk_to({10, 5}));
}

TEST(ValidateMovement, BoundsWithoutABoardAreZeroToFifty) {
    struct Case {
        HexCoord from;
        Array hex;
        std::string reason;
    };
    // Each start is one hex from its target, so movement points never decide. 50 is still inside
    // and 51 is not. A negative coordinate gets the plain out-of-bounds text here, unlike the one
    // given when a board is set.
    for (const Case& c : {Case{{49, 50}, {50, 50}, ""}, Case{{50, 0}, {51, 0}, "Hex out of bounds"},
                          Case{{0, 0}, {0, -1}, "Hex out of bounds"}}) {
        ServerMatchState m = base_match();
        mech(m, 1).set("hex_position", hex_to_value(c.from));
        EXPECT_EQ(ServerActionValidator::validate_movement(m, 1, P1, c.hex, 1).reason, c.reason)
            << Value(c.hex).to_string();
    }
}

TEST(ValidateMovement, RunningNextToALiveEnemyIsRefusedWalkingAndJumpingAreNot) {
    ServerMatchState m = base_match();
    // The enemy at (5, 4) is adjacent to mech 1 at (5, 5). The destination (5, 7) is two hexes off
    // on the other side, so moving away does not lift the ban on running.
    mech(m, 2).set("hex_position", Array{5, 4});
    // Needed for the type 3 request below; without jump points it would be refused as a mech that
    // cannot jump, before showing anything about the adjacent enemy.
    mech(m, 1).set("jump_mp", 3);
    EXPECT_EQ(ServerActionValidator::validate_movement(m, 1, P1, {5, 7}, 2).reason,
              "Cannot run while in Zone of Control");
    EXPECT_TRUE(ServerActionValidator::validate_movement(m, 1, P1, {5, 7}, 1).valid);
    EXPECT_TRUE(ServerActionValidator::validate_movement(m, 1, P1, {5, 7}, 3).valid);
    // The enemy stays on the adjacent hex and only its state changes, so the accepted run shows
    // that a wreck exerts no zone of control.
    mech(m, 2).set("is_destroyed", true);
    EXPECT_TRUE(ServerActionValidator::validate_movement(m, 1, P1, {5, 7}, 2).valid);
}

// A hand-made board: clear, with water at (6, 5) and a ring of cliffs around (9, 9).
std::shared_ptr<const ServerBoard> small_board() {
    // Shared by the movement and line-of-sight tests, so moving a feature can change the outcome
    // of either. The cells start walkable, and that pass must come before the water is closed, or
    // it would open the water again.
    HexCellMap cells(ServerBoard::WIDTH, ServerBoard::HEIGHT);
    for (auto [hex, cell] : cells)
        cell.set_map_walkable(true);
    cells.at({6, 5}).terrain = TerrainType::WATER;
    cells.at({6, 5}).set_map_walkable(false);
    // Raises the six neighbours of (9, 9) to 5. One of them, (9, 8), is the target of the cliff
    // case: three hexes from (9, 5), so within 4 points by distance, yet not reachable by
    // climbing.
    for (HexCoord d : HEX_DIRECTIONS)
        cells.at(HexCoord{9, 9} + d).elevation = 5;
    cells.at({9, 9}).elevation = 10;
    // Stands halfway between (3, 5) and (3, 9), the two positions the blocked-shot test uses.
    cells.at({3, 7}).terrain = TerrainType::BUILDING;
    cells.at({3, 7}).elevation = 4;
    return std::make_shared<const ServerBoard>(cells);
}

TEST(ValidateMovement, OnTheRealBoardTerrainWaterAndReachDecide) {
    struct Case {
        const char* what;
        HexCoord from;
        Array hex;
        int64_t type;
        std::string reason;
    };
    // With a board set, its own size replaces the 0 to 50 fallback: (12, 5) is refused although 12
    // is below 50. The out-of-bounds targets lie within 2 hexes of their start, so points do not
    // decide them.
    const Case cases[] = {
        {"clear hex straight ahead", {5, 5}, {5, 3}, 1, ""},
        {"water", {5, 5}, {6, 5}, 1, "Terrain impassable"},
        {"past the board's last column", {10, 5}, {12, 5}, 1, "Hex out of bounds"},
        {"negative", {0, 5}, {-1, 5}, 1, "Hex out of bounds (negative)"},
        // Three hexes away, but water and turning make every path longer than the four points.
        {"two hexes behind the water", {5, 5}, {7, 5}, 1, "Hex not reachable"},
        {"a hex within reach but up a cliff", {9, 5}, {9, 8}, 1, "Hex not reachable"},
    };
    for (const Case& c : cases) {
        ServerMatchState m = base_match();
        // Must be assigned before validating: with no board the water and cliff cases would be
        // judged on distance and occupancy, without terrain.
        m.board = small_board();
        mech(m, 1).set("hex_position", hex_to_value(c.from));
        EXPECT_EQ(ServerActionValidator::validate_movement(m, 1, P1, c.hex, c.type).reason, c.reason)
            << c.what;
    }
}

TEST(ValidateRotation, CostsAndGuards) {
    struct Case {
        const char* what;
        int from, to, points;
        std::string phase;
        bool active;
        std::string reason;
    };
    // The cost is the shorter way round six facings: from 0 to 4 is 4 steps one way and 2 the
    // other, so 2 points are enough; from 5 to 0 wraps in 1. From 0 to 3 is 3 either way, too many
    // for 2 points.
    const Case cases[] = {
        {"0 to 4 costs 2", 0, 4, 2, "movement", true, ""},
        {"5 to 0 costs 1", 5, 0, 1, "movement", true, ""},
        {"to its own facing with 0 points", 3, 3, 0, "movement", true, ""},
        {"0 to 3 costs 3 with 2 points", 0, 3, 2, "movement", true, "Insufficient MPs for rotation"},
        {"facing 99", 0, 99, 4, "movement", true, "Invalid facing"},
        {"in the weapon phase", 0, 1, 4, "weapon_attack", true, "Not movement phase"},
        {"during the opponent's activation", 0, 1, 4, "movement", false, "Not this mech's turn to activate"},
    };
    for (const Case& c : cases) {
        ServerMatchState m = base_match();
        m.current_phase = c.phase;
        // Moves the turn to mech 2 while the request still names mech 1 and its rightful owner, so
        // the activation order is what refuses it.
        if (!c.active) m.current_unit_index = 1;
        mech(m, 1).set("facing", c.from);
        mech(m, 1).set("current_movement", c.points);
        EXPECT_EQ(ServerActionValidator::validate_rotation(m, 1, P1, c.to).reason, c.reason) << c.what;
    }
}

TEST(ValidateWeaponAttack, ReasonsInOrder) {
    // The attacker is always mech 1; the target and the requesting peer can be varied to break the
    // request itself instead of the match.
    auto fire = [](Array indices, int64_t target = 2, int peer = P1) {
        return [indices, target, peer](const ServerMatchState& m) {
            return ServerActionValidator::validate_weapon_attack(m, 1, target, indices, peer);
        };
    };
    auto weapon_phase = [](ServerMatchState& m) { m.current_phase = "weapon_attack"; };
    // Sets the weapon phase first and then applies the row's own change. Without that, the base
    // match's movement phase would refuse the request and mask the reason the row is about.
    auto with = [weapon_phase](std::function<void(ServerMatchState&)> f) {
        return [weapon_phase, f](ServerMatchState& m) {
            weapon_phase(m);
            f(m);
        };
    };
    // The rows fire weapons 0 and 1 together. Spoiling weapon 0 refuses the whole request even
    // though weapon 1 is intact; the range row differs, as its reason speaks of all the weapons.
    run_table(
        {
            {"legal", weapon_phase, ""},
            {"not the weapon phase", [](ServerMatchState&) {}, "Not weapon attack phase"},
            {"not active", with([](ServerMatchState& m) { m.current_unit_index = 1; }),
             "Not this mech's turn to activate"},
            {"attacker destroyed", with([](ServerMatchState& m) { mech(m, 1).set("is_destroyed", true); }),
             "Attacker is destroyed"},
            {"attacker shut down", with([](ServerMatchState& m) { mech(m, 1).set("is_shutdown", true); }),
             "Attacker is shutdown"},
            {"fired", with([](ServerMatchState& m) { mech(m, 1).set("fired_this_turn", true); }),
             "Already fired this turn"},
            {"target destroyed", with([](ServerMatchState& m) { mech(m, 2).set("is_destroyed", true); }),
             "Target is already destroyed"},
            {"ally", with([](ServerMatchState& m) { mech(m, 2).set("team", "player"); }),
             "Cannot attack ally"},
            {"destroyed weapon", with([](ServerMatchState& m) {
                 mech(m, 1)["weapons"].array()[0].dict().set("destroyed", true);
             }),
             "Weapon destroyed"},
            {"no shots left",
             with([](ServerMatchState& m) { mech(m, 1)["weapons"].array()[0].dict().set("ammo", 0); }),
             "No ammunition"},
            {"uses ammunition, none left", with([](ServerMatchState& m) {
                 // Has to be a reference: a copy would take the edits and leave the match
                 // unchanged. This row covers the `uses_ammo` and `current_ammo` pair, the one
                 // before it a plain `ammo` count.
                 Dict& w = mech(m, 1)["weapons"].array()[0].dict();
                 w.set("uses_ammo", true);
                 w.set("current_ammo", 0);
             }),
             "No ammunition"},
            {"out of every range", with([](ServerMatchState& m) {
                 // Ten hexes from the attacker at (5, 5).
                 mech(m, 2).set("hex_position", Array{5, 15});
             }),
             "All weapons out of range"},
        },
        fire({0, 1}));
    run_table({{"not your mech", weapon_phase, "Not your mech"}}, fire({0}, 2, P2));
    run_table({{"no target", weapon_phase, "Target not found"}}, fire({0}, 99));
    run_table({{"no weapons", weapon_phase, "No weapons selected"}}, fire({}));
    // The eleven entries also repeat 0 and 1, so this expects the count to be judged before
    // duplicates.
    run_table({{"eleven", weapon_phase, "Too many weapons selected"}},
              fire({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    // 0.0 equals a valid index in value but is refused for its type, so indices are not converted
    // from reals.
    run_table({{"a real index", weapon_phase, "Invalid weapon index type"}}, fire({0.0}));
    run_table({{"[0, 7] of two weapons", weapon_phase, "Weapon index out of range"}}, fire({0, 7}));
    run_table({{"[1, 1]: one weapon twice", weapon_phase, "Duplicate weapon index"}}, fire({1, 1}));
    // The first bad index decides which reason is given.
    run_table({{"[7, 1.5]", weapon_phase, "Weapon index out of range"}}, fire({7, 1.5}));
}

TEST(ValidateWeaponAttack, WeaponsWithoutRangeKeysReachNine) {
    for (int distance : {9, 10}) {
        ServerMatchState m = base_match();
        m.current_phase = "weapon_attack";
        // Replaces the whole weapon list with one entry that has no range fields, so the default
        // reach decides: the target at (5, 14) is 9 hexes away and accepted, at (5, 15) it is 10
        // and refused.
        mech(m, 1).set("weapons", Array{Dict{{"name", "Medium Laser"}, {"damage", 5}}});
        mech(m, 2).set("hex_position", Array{5, 5 + distance});
        EXPECT_EQ(ServerActionValidator::validate_weapon_attack(m, 1, 2, {0}, P1).reason,
                  distance == 9 ? "" : "All weapons out of range");
    }
}

TEST(ValidateWeaponAttack, ATallBuildingBetweenBlocksTheShotOnTheRealBoard) {
    ServerMatchState m = base_match();
    m.current_phase = "weapon_attack";
    m.board = small_board();
    // A control shot on the same board at the same distance, 4 hexes, as the blocked one, so range
    // cannot explain the later refusal.
    EXPECT_TRUE(ServerActionValidator::validate_weapon_attack(m, 1, 2, {0}, P1).valid) << "open ground";
    mech(m, 1).set("hex_position", Array{3, 5});
    mech(m, 2).set("hex_position", Array{3, 9});
    const Result r = ServerActionValidator::validate_weapon_attack(m, 1, 2, {0}, P1);
    EXPECT_EQ(r.reason, "Line of sight blocked");
    const auto blocking = hex_from_value(r.context.get("blocking_hex"));
    // Stops the test when the context holds no readable hex, since the lines below dereference it.
    ASSERT_TRUE(blocking);
    EXPECT_EQ(blocking->q, 3);
    // The blocking hex must lie strictly between the two mechs, in rows 6 to 8; the shooter's and
    // the target's own hexes do not count.
    EXPECT_TRUE(blocking->r > 5 && blocking->r < 9) << *blocking;
}

TEST(ValidatePhysicalAttack, ReasonsInOrder) {
    auto attack = [](const std::string& type, int64_t target = 2) {
        return [type, target](const ServerMatchState& m) {
            return ServerActionValidator::validate_physical_attack(m, 1, target, type, P1);
        };
    };
    // Puts the enemy at (5, 6), one hex from mech 1. The base distance of 4 would fail the punch
    // and kick rows for range before their own reason.
    auto adjacent = [](ServerMatchState& m) {
        m.current_phase = "physical_attack";
        mech(m, 2).set("hex_position", Array{5, 6});
    };
    auto with = [adjacent](std::function<void(ServerMatchState&)> f) {
        return [adjacent, f](ServerMatchState& m) {
            adjacent(m);
            f(m);
        };
    };
    auto destroy = [](const char* location) {
        return [location](ServerMatchState& m) {
            // Armor and internal structure both go to 0, so the location counts as gone whichever
            // of the two is read.
            mech(m, 1)["armor"].dict()[location].dict().set("current", 0);
            mech(m, 1)["internal_structure"].dict()[location].dict().set("current", 0);
        };
    };
    run_table(
        {
            {"legal", adjacent, ""},
            {"wrong phase", [](ServerMatchState&) {}, "Not physical attack phase"},
            {"not active", with([](ServerMatchState& m) { m.current_unit_index = 1; }),
             "Not this mech's turn to activate"},
            {"prone", with([](ServerMatchState& m) { mech(m, 1).set("is_prone", true); }),
             "Cannot attack while prone"},
            {"a second attack in the activation",
             with([](ServerMatchState& m) { m.physical_attack_made = true; }),
             "Physical attack already made this activation"},
            {"too far", with([](ServerMatchState& m) {
                 mech(m, 2).set("hex_position", Array{5, 8});
             }),
             "Target too far for physical attack"},
            {"left arm gone", with(destroy("left_arm")), "Left arm destroyed"},
            {"ally", with([](ServerMatchState& m) { mech(m, 2).set("team", "player"); }),
             "Cannot attack ally"},
        },
        attack("punch_left"));
    // The location that matters depends on the attack: the lost left arm that stops `punch_left`
    // leaves `punch_right` legal, and a kick needs just one remaining leg.
    run_table({{"the right arm still punches", with(destroy("left_arm")), ""}}, attack("punch_right"));
    run_table({{"one leg left still kicks", with(destroy("left_leg")), ""}}, attack("kick"));
    run_table({{"bite", adjacent, "Invalid attack type"}}, attack("bite"));
    // Uses the base distance of 4 hexes on purpose. A charge or a DFA from there gets its own
    // text, not the general one about the target being too far.
    run_table({{"charge from afar", [](ServerMatchState& m) { m.current_phase = "physical_attack"; },
                "Must end movement adjacent for charge"}},
              attack("charge"));
    run_table({{"dfa from afar", [](ServerMatchState& m) { m.current_phase = "physical_attack"; },
                "Must jump onto target for DFA"}},
              attack("dfa"));
}

TEST(ValidateEndActivationAndStandUp, OrderComesBeforeState) {
    ServerMatchState m = base_match();
    EXPECT_TRUE(ServerActionValidator::validate_end_activation(m, 1, P1).valid);
    EXPECT_EQ(ServerActionValidator::validate_end_activation(m, 2, P2).reason,
              "Not this mech's turn to activate");
    // Mech 2 is neither this peer's nor active, so two checks would fail; ownership is expected to
    // answer first.
    EXPECT_EQ(ServerActionValidator::validate_end_activation(m, 2, P1).reason, "Not your mech");
    EXPECT_EQ(ServerActionValidator::validate_stand_up(m, 1, P1).reason, "Mech is not prone");
    // Mech 2 is neither active nor prone, and the turn order is the reason given, so it is checked
    // before the prone state.
    EXPECT_EQ(ServerActionValidator::validate_stand_up(m, 2, P2).reason, "Not this mech's turn to activate");
    // Mech 1 is still active and the requester still owns it, so the phase alone refuses the
    // request.
    m.current_phase = "heat";
    EXPECT_EQ(ServerActionValidator::validate_end_activation(m, 1, P1).reason, "Not an activation phase");
}

} // namespace
} // namespace vordane
