// The battle state model, the controller interface's shared checks and state replacement, and the local
// battle manager's rules: zones, the initiative order, reach, movement and facing charges, heat, the end.
#include "engine/core/engine_output.hpp"
#include "online/battle_state.hpp"
#include "online/local_battle_manager.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace vordane {
namespace {

using TurnPhase = GameEnums::TurnPhase;

// Sets only the id, the team and the two status flags; other fields keep their defaults, so a mech
// made here is undeployed until a test says otherwise. The flags are independent: `true, true` is
// destroyed yet still active, while `false` alone is inactive but not destroyed.
std::shared_ptr<MechState> mech(const std::string& id, const std::string& team, bool active = true,
                                bool destroyed = false) {
    auto m = std::make_shared<MechState>();
    m->id = id;
    m->team = team;
    m->is_active = active;
    m->is_destroyed = destroyed;
    return m;
}

// A side needs at least one mech that is both active and not destroyed to count as alive. The
// result is not symmetric between teams: a live mech of a third team keeps the player from
// winning, and if no live player mech is left the answer is "enemy", even when the survivor is
// "green". With nobody alive there is no winner.
TEST(BattleState, WinningTeamCountsOnlyActiveLiveMechs) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<MechState>> mechs;
        const char* winner;
    };
    std::vector<Case> cases = {
        {"empty", {}, ""},
        {"both alive", {mech("a", "player"), mech("b", "enemy")}, ""},
        {"player and a third team", {mech("a", "player"), mech("c", "green")}, ""},
        {"only a third team", {mech("c", "green"), mech("a", "player", true, true)}, "enemy"},
        {"destroyed but active enemy", {mech("a", "player"), mech("b", "enemy", true, true)}, "player"},
        {"inactive enemy", {mech("a", "player"), mech("b", "enemy", false)}, "player"},
        {"nobody alive", {mech("a", "player", false), mech("b", "enemy", true, true)}, ""},
    };
    for (const Case& c : cases) {
        BattleState state;
        for (const auto& m : c.mechs)
            state.add_mech(m);
        EXPECT_EQ(state.get_winning_team(), c.winner) << c.name;
    }
    BattleState empty;
    // A state without mechs does not count as fully deployed, so an empty battle cannot pass for
    // one that is ready to start.
    EXPECT_FALSE(empty.all_mechs_deployed());
    EXPECT_EQ(empty.get_current_mech(), nullptr);
}

TEST(BattleState, ActivationCursorAndHexLookupFollowTheirOwnFields) {
    BattleState state;
    state.add_mech(mech("a", "player"));
    state.add_mech(mech("b", "enemy"));
    state.activation_order = {"a", "b"};
    EXPECT_EQ(state.get_current_mech()->id, "a");
    EXPECT_EQ(state.advance_activation()->id, "b");
    // Stepping past the last entry gives null and leaves the index at 2, the length of the order,
    // rather than wrapping to the first mech.
    EXPECT_EQ(state.advance_activation(), nullptr);
    EXPECT_EQ(state.current_activation_index, 2);
    state.reset_activation_order();
    EXPECT_EQ(state.get_current_mech()->id, "a");
    // A controller sets `position`; the lookup reads `hex_position`.
    MechState* a = state.get_mech("a");
    // The mech is marked deployed before both lookups, so the null result below can come only from
    // the coordinate field and not from the deployment flag.
    a->is_deployed = true;
    a->position = {3, 4};
    EXPECT_EQ(state.get_mech_at_hex({3, 4}), nullptr);
    a->hex_position = {3, 4};
    EXPECT_EQ(state.get_mech_at_hex({3, 4}), a);
}

TEST(BattleState, DictionaryFormRoundTripsAndReadsLeniently) {
    MechState m;
    m.id = "7";
    m.name = "Atlas";
    m.team = "enemy";
    m.hex_position = {2, 9};
    m.walk_mp = 3;
    m.current_mp = 1;
    m.movement_type_used = GameEnums::MovementType::RUN;
    m.heat = 12;
    m.is_prone = true;
    Dict record = m.to_dict();
    // The record's size and its first and last keys are fixed here, so adding, removing or
    // reordering fields in `to_dict` means updating these three checks.
    EXPECT_EQ(record.size(), 29u);
    EXPECT_EQ(record.keys().front(), "id");
    EXPECT_EQ(record.keys().back(), "has_moved");
    // The comparison is made between dictionaries, so it covers whatever `to_dict` writes; a value
    // that `from_dict` dropped or changed would show up as a difference from the record.
    EXPECT_EQ(MechState::from_dict(record)->to_dict(), record);

    // Without "current_mp" the walking points are the current points.
    Dict partial{{"walk_mp", 5}};
    // Missing keys are no error: the name, armor and active flag fall back to their defaults, and
    // only the current points are derived from another field, here 5 from "walk_mp".
    auto read = MechState::from_dict(partial);
    EXPECT_EQ(read->current_mp, 5);
    EXPECT_EQ(read->name, "Unknown");
    EXPECT_EQ(read->armor, MechState::default_armor());
    EXPECT_TRUE(read->is_active);

    // One good entry and three odd ones: `{3}` is too short and "x" is no array, so both are
    // dropped, while `{3, 4, 5}` is read by its first two numbers. Four entries therefore give two
    // hexes, {1, 2} and {3, 4}.
    Dict zones{{"player", Array{Array{1, 2}, Array{3}, "x", Array{3, 4, 5}}}};
    // The phase is stored as the number of its enum value, so renumbering `TurnPhase` would change
    // what saved or received records mean; 3 has to stay WEAPON_ATTACK.
    auto state = BattleState::from_dict(Dict{{"deployment_zones", zones}, {"current_phase", 3}});
    EXPECT_EQ(state->current_phase, TurnPhase::WEAPON_ATTACK);
    ASSERT_EQ(state->deployment_zones[0].first, "player");
    EXPECT_EQ(state->deployment_zones[0].second, (std::vector<HexCoord>{{1, 2}, {3, 4}}));
    EXPECT_EQ(state->to_dict().size(), 9u);
}

// A controller whose checks can be exercised without an implementation's rules.
class CheckedController : public BattleController {
  public:
    std::vector<HexCoord> zone = {{0, 14}, {1, 14}};
    // The team is ignored, so both sides share the same two hexes.
    std::vector<HexCoord> get_deployment_zone(const std::string&) override { return zone; }
    // Assigns the state directly instead of going through `_set_state`, so no change signals are
    // emitted.
    void give_state(std::shared_ptr<BattleState> state) { _state = std::move(state); }
};

TEST(BattleController, SharedChecksStopAtTheirFirstFailure) {
    CheckedController c;
    // With no state set, this check comes before the action type or its parameters are looked at.
    EXPECT_EQ(c._validate_action("move", {}).error, "Battle not initialized");
    auto state = std::make_shared<BattleState>();
    auto deployed = mech("p1", "player");
    deployed->is_deployed = true;
    // Setting `position` alone is enough for the occupancy check. The mech takes one of the two
    // zone hexes, which leaves {0, 14} as the free one for the valid deployment.
    deployed->position = {1, 14};
    state->add_mech(deployed);
    state->add_mech(mech("p2", "player"));
    state->add_mech(mech("e1", "enemy"));
    state->add_mech(mech("e2", "enemy", true, true));
    c.give_state(state);

    // The defaults are deliberately unusable values, an invalid hex and facing -1, so a case that
    // leaves them out shows that its check does not reach them.
    auto params = [](std::string id, HexCoord pos = HexCoord::invalid(), int facing = -1) {
        ActionParams p;
        p.mech_id = std::move(id);
        p.position = pos;
        p.facing = facing;
        return p;
    };
    ActionParams attack;
    attack.attacker_id = "p2";
    attack.defender_id = "p1";
    struct Case {
        TurnPhase phase;
        const char* type;
        ActionParams params;
        const char* error; // "" : valid
    };
    // Several cases break more than one rule, which fixes the order of the checks. Deploying p1 at
    // {9, 9} is wrong twice, being already deployed and outside the zone, and must report the
    // first. The attack between two player mechs during MOVEMENT must report the phase, not the
    // friendly target. Facing is also accepted in HEAT, so it is not tied to the movement phase.
    std::vector<Case> cases = {
        {TurnPhase::MOVEMENT, "deploy", params("p2", {0, 14}), "Not in deployment phase"},
        {TurnPhase::DEPLOYMENT, "deploy", params(""), "No mech specified"},
        {TurnPhase::DEPLOYMENT, "deploy", params("zz"), "Mech not found: zz"},
        {TurnPhase::DEPLOYMENT, "deploy", params("p1", {9, 9}), "Mech already deployed"},
        {TurnPhase::DEPLOYMENT, "deploy", params("p2", {9, 9}), "Position not in deployment zone"},
        {TurnPhase::DEPLOYMENT, "deploy", params("p2", {1, 14}), "Position already occupied"},
        {TurnPhase::DEPLOYMENT, "deploy", params("p2", {0, 14}), ""},
        {TurnPhase::DEPLOYMENT, "move", params("p2"), "Not in movement phase"},
        {TurnPhase::MOVEMENT, "move", params("p2"), ""},
        {TurnPhase::MOVEMENT, "attack", attack, "Not in attack phase"},
        {TurnPhase::WEAPON_ATTACK, "attack", attack, "Cannot attack friendly units"},
        {TurnPhase::MOVEMENT, "facing", params("zz", {}, 2), "Mech not found"},
        {TurnPhase::MOVEMENT, "facing", params("p2", {}, 6), "Invalid facing (must be 0-5)"},
        {TurnPhase::HEAT, "facing", params("p2", {}, -1), "Invalid facing (must be 0-5)"},
        {TurnPhase::HEAT, "facing", params("p2", {}, 5), ""},
        {TurnPhase::HEAT, "teleport", params("p2"), "Unknown action type: teleport"},
    };
    for (const Case& k : cases) {
        // The controller shares this state object, so changing the phase here is seen by the next
        // check without handing the state over again.
        state->current_phase = k.phase;
        ActionCheck check = c._validate_action(k.type, k.params);
        EXPECT_EQ(check.error, k.error) << k.type << " " << k.params.mech_id;
        EXPECT_EQ(check.valid, std::string(k.error).empty());
    }
    // A destroyed mech that is still active passes the attack check.
    state->current_phase = TurnPhase::PHYSICAL_ATTACK;
    // The table holds its own copies of `attack`, so changing the defender affects only this last
    // check. It also shows that PHYSICAL_ATTACK counts as an attack phase, like WEAPON_ATTACK.
    attack.defender_id = "e2";
    EXPECT_TRUE(c._validate_action("attack", attack).valid);
}

// `state_changed` comes first on every replacement, even when the new state equals the old one.
// The others follow in the order phase, turn, team, unit, each only if its value differs from the
// previous state.
TEST(BattleController, ReplacingTheStateSignalsOnlyWhatChanged) {
    CheckedController c;
    std::vector<std::string> events;
    c.state_changed.connect([&](std::shared_ptr<BattleState>) { events.push_back("state"); });
    c.phase_changed.connect([&](TurnPhase) { events.push_back("phase"); });
    c.turn_changed.connect([&](int) { events.push_back("turn"); });
    c.active_team_changed.connect([&](const std::string&) { events.push_back("team"); });
    c.active_unit_changed.connect([&](const std::string&) { events.push_back("unit"); });
    // Going from no state to a default one reports the phase and the turn, but not the team or
    // unit, whose defaults count as unchanged.
    c._set_state(std::make_shared<BattleState>());
    EXPECT_EQ(events, (std::vector<std::string>{"state", "phase", "turn"}));
    events.clear();
    c._set_state(std::make_shared<BattleState>());
    EXPECT_EQ(events, (std::vector<std::string>{"state"}));
    events.clear();
    auto next = std::make_shared<BattleState>();
    next->active_team = "enemy";
    next->active_unit_id = "3";
    c._set_state(next);
    EXPECT_EQ(events, (std::vector<std::string>{"state", "team", "unit"}));

    EXPECT_FALSE(c.is_battle_over());
    c.set_rng_seed(77);
    EXPECT_EQ(c.get_state()->rng_seed, 77);
    // The capture has to exist before the call, since the base method reports the missing override
    // as an error message and then returns normally.
    OutputCapture output;
    c.request_end_turn();
    EXPECT_EQ(output.errors,
              (std::vector<std::string>{"BattleController.request_end_turn() must be overridden"}));
}

// Two player and two enemy mechs on the 12 x 16 board, the board itself only needed for reach.
class LocalManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BattleControllerConfig config;
        config.rng_seed = 5;
        config.map_size = GridSize{12, 16};
        config.hex_grid = reinterpret_cast<HexGrid*>(&board_stand_in);
        config.player_mechs = {Dict{{"id", "p1"}, {"walk_mp", 4}}, Dict{{"id", "p2"}}};
        config.enemy_mechs = {Dict{{"id", "e1"}}, Dict{{"id", "e2"}, {"heat_sinks", 10}}};
        // The handlers are connected only after `initialize` succeeds, so `log` and `errors` hold
        // nothing that it may have signalled.
        ASSERT_TRUE(manager.initialize(config));
        manager.phase_changed.connect(
            [&](TurnPhase p) { log.push_back("phase " + std::to_string(static_cast<int>(p))); });
        manager.deployment_complete.connect([&](const std::string& t) { log.push_back("complete " + t); });
        manager.active_unit_changed.connect([&](const std::string& id) { log.push_back("unit " + id); });
        manager.game_over.connect(
            [&](const std::string& w, const std::string& r) { log.push_back("over " + w + " " + r); });
        manager.error_occurred.connect(
            [&](int code, const std::string& m) { errors.push_back(std::to_string(code) + " " + m); });
    }
    // Places each mech inside its own side's zone. The last placement completes the deployment and
    // moves the battle to the initiative phase, so a test can script and request a roll straight
    // afterwards.
    void deploy_all() {
        manager.request_start_deployment();
        manager.request_deploy_mech("p1", {0, 14}, 0);
        manager.request_deploy_mech("p2", {1, 14}, 0);
        manager.request_deploy_mech("e1", {0, 0}, 3);
        manager.request_deploy_mech("e2", {1, 0}, 3);
    }
    // Dice draws for the two sides' rolls (a draw lands on a face by its sixth of the 32-bit range).
    void script_rolls(int player_total, int enemy_total) {
        // Splits a total into two dice and gives each the lowest draw of its face: 9 becomes 4 and
        // 5, so the draws are 3 and 4 times the step. The step is 2^32 / 6 rounded up, so a
        // multiple never falls into the face below. Totals must lie between 2 and 12; outside that
        // range a factor leaves 0 to 5 and the product no longer names a face.
        auto faces = [](int total) {
            int a = total / 2;
            return std::vector<uint32_t>{static_cast<uint32_t>(a - 1) * 715827883u,
                                         static_cast<uint32_t>(total - a - 1) * 715827883u};
        };
        // The player's two draws go in before the enemy's, matching the order in which the manager
        // rolls. Swapping them would exchange the two totals.
        std::vector<uint32_t> draws = faces(player_total);
        for (uint32_t d : faces(enemy_total))
            draws.push_back(d);
        manager.dice().push_script(draws);
    }

    int board_stand_in = 0;
    LocalBattleManager manager;
    std::vector<std::string> log;
    std::vector<std::string> errors;
};

TEST_F(LocalManagerTest, DeploymentZonesAndTheMoveToInitiative) {
    // 12 columns by 2 rows make 24 hexes: rows 14 and 15 for the player, rows 0 and 1 for the
    // enemy. An unknown team gets an empty zone rather than an error.
    EXPECT_EQ(manager.get_deployment_zone("player").size(), 24u);
    EXPECT_EQ(manager.get_deployment_zone("player").front(), (HexCoord{0, 14}));
    EXPECT_EQ(manager.get_deployment_zone("enemy").back(), (HexCoord{11, 1}));
    EXPECT_TRUE(manager.get_deployment_zone("green").empty());
    manager.request_start_deployment();
    // A refused deployment leaves the mech undeployed, which is why p1 can still be placed further
    // down.
    manager.request_deploy_mech("p1", {5, 5}, 0);
    EXPECT_EQ(errors, (std::vector<std::string>{"2 Position not in deployment zone"}));
    // An enemy mech may be placed while "player" is the active side.
    manager.request_deploy_mech("e1", {0, 0}, 3);
    EXPECT_TRUE(errors.size() == 1);
    log.clear();
    manager.request_deploy_mech("p1", {0, 14}, 0);
    manager.request_deploy_mech("p2", {1, 14}, 0);
    manager.request_deploy_mech("e2", {1, 0}, 3);
    // Phase 1 is INITIATIVE. It is signalled only after both sides have been reported complete,
    // and the turn number is then 1.
    EXPECT_EQ(log, (std::vector<std::string>{"complete player", "complete enemy", "phase 1"}));
    EXPECT_EQ(manager.get_state()->turn_number, 1);
}

TEST_F(LocalManagerTest, InitiativeOrderInterleavesTheLosersFirst) {
    deploy_all();
    struct Case {
        int player, enemy;
        std::vector<std::string> order;
    };
    // On a tie the side listed later goes first.
    std::vector<Case> cases = {{9, 5, {"e1", "p1", "e2", "p2"}},
                               {8, 8, {"e1", "p1", "e2", "p2"}},
                               {4, 10, {"p1", "e1", "p2", "e2"}}};
    // With 9 against 5 the enemy lost the roll, so e1 leads and the sides then alternate, each in
    // its own list order: e1, p1, e2, p2. With 4 against 10 the player leads instead.
    for (const Case& c : cases) {
        script_rolls(c.player, c.enemy);
        manager.request_roll_initiative();
        EXPECT_EQ(manager.turn_order(), c.order) << c.player << " v " << c.enemy;
        EXPECT_EQ(manager.get_state()->initiative_roll("player"), c.player);
        manager.request_end_turn(); // back to a new initiative phase
    }
    manager.request_end_phase();
    EXPECT_EQ(errors.size(), 0u);
    // Sets the phase directly, skipping the normal transition, to reach the refusal with code 3.
    manager.get_state()->current_phase = TurnPhase::MOVEMENT;
    manager.request_roll_initiative();
    EXPECT_EQ(errors.back(), "3 Not in initiative phase");
}

TEST_F(LocalManagerTest, MovementFacingAndReachCharges) {
    deploy_all();
    script_rolls(9, 5);
    manager.request_roll_initiative();
    MechState* p1 = manager.get_state()->get_mech("p1");
    manager.request_execute_movement("p1", {}, GameEnums::MovementType::WALK);
    EXPECT_EQ(errors.back(), "5 Empty path");
    // The path lists the hexes entered, without the start at {0, 14}. Three steps out of p1's 4
    // walking points leave 1. The move is accepted although e1 heads the turn order after a 9 to 5
    // roll.
    manager.request_execute_movement("p1", {{0, 13}, {0, 12}, {0, 11}}, GameEnums::MovementType::WALK);
    EXPECT_EQ(p1->position, (HexCoord{0, 11}));
    EXPECT_EQ(p1->current_mp, 1);
    // Only one point is left here, and the turn brings it to zero, never below.
    manager.request_change_facing("p1", 2);
    EXPECT_EQ(p1->current_mp, 0);
    manager.request_change_facing("p1", 7);
    EXPECT_EQ(errors.back(), "6 Invalid facing (must be 0-5)");
    struct Turn {
        int from, to, cost;
    };
    // A turn is charged by the shorter way round the six facings. From 5 to 0 the difference is 5,
    // but the other way is 1; from 1 to 5 it is 4 against 2; from 0 to 3 both ways are 3, the
    // highest possible cost.
    for (Turn t : {Turn{5, 0, 1}, Turn{0, 3, 3}, Turn{1, 5, 2}}) {
        p1->facing = t.from;
        // Nine points are more than any turn costs, so the balance cannot limit the charge being
        // checked.
        p1->current_mp = 9;
        int reported = -1;
        auto id = manager.facing_changed.connect([&](const std::string&, int, int cost) { reported = cost; });
        manager.request_change_facing("p1", t.to);
        // The handler writes to `reported`, which lives only for this pass of the loop, so it must
        // be disconnected before the pass ends.
        manager.facing_changed.disconnect(id);
        EXPECT_EQ(reported, t.cost) << t.from << "->" << t.to;
    }
    // Reach: the start never listed, occupied hexes neither listed nor crossed, nothing within 0 points.
    EXPECT_TRUE(manager._get_reachable_hexes({0, 14}, 0).empty());
    std::vector<HexCoord> reach = manager._get_reachable_hexes({0, 15}, 1);
    EXPECT_EQ(std::count(reach.begin(), reach.end(), HexCoord{0, 15}), 0);
    EXPECT_EQ(std::count(reach.begin(), reach.end(), HexCoord{1, 14}), 0); // p2 stands there
    // One point pays for a single step at most, so each listed hex has to be a direct neighbour of
    // the start.
    for (HexCoord hex : reach)
        EXPECT_EQ(hex_distance(hex, {0, 15}), 1);
}

TEST_F(LocalManagerTest, HeatPhaseDissipatesAndTheEndIsLookedForOncePerTurn) {
    deploy_all();
    script_rolls(9, 5);
    manager.request_roll_initiative();
    // e2 has 10 heat sinks, so 20 heat falls to 10. e1 starts with less heat than it can shed and
    // stops at 0 instead of going negative.
    manager.get_state()->get_mech("e2")->current_heat = 20;
    manager.get_state()->get_mech("e1")->current_heat = 4;
    // Both player mechs are made inactive, not destroyed, which is enough for their side to count
    // as beaten. The battle still runs through the remaining phases before the end is reported.
    manager.get_state()->get_mech("p1")->is_active = false;
    manager.get_state()->get_mech("p2")->is_active = false;
    log.clear();
    // Twelve calls are enough for four mechs in each of three phases. The heat phase then runs
    // without a request of its own, since the state is already at END after the loop.
    for (int i = 0; i < 12; ++i)
        manager.request_next_unit(); // through movement, weapon and physical attacks
    EXPECT_EQ(manager.get_state()->get_mech("e2")->current_heat, 10);
    EXPECT_EQ(manager.get_state()->get_mech("e1")->current_heat, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "over enemy All enemy mechs destroyed");
    EXPECT_EQ(manager.get_state()->current_phase, TurnPhase::END);
    // Reporting the end of the battle does not lock the manager: ending the END phase still opens
    // the next initiative phase.
    manager.request_end_phase();
    EXPECT_EQ(manager.get_state()->current_phase, TurnPhase::INITIATIVE);
}

} // namespace
} // namespace vordane
