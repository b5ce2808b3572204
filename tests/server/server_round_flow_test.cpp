// The match runner on the manual clock: the timeline of a turn (what is sent, to whom, and when), the
// phase guards on every notice, the pause before a phase's first activation, the activation time limit,
// the end of a battle and a player's departure.
#include "online/network_protocol.hpp"
#include "server/server_match_validator.hpp"
#include "server/server_phase_manager.hpp"
#include "server_test_support.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using test::RunnerFixture;
using test::SentCall;

// Adds the common way into a battle to the runner fixture. The ids a and b stay -1 until a
// deployment sets them, so a test must call to_first_roll() or deploy by itself before it looks up
// either mech.
class RoundFlow : public RunnerFixture {
  protected:
    // Both clients ready, one mech each deployed, both done: the match waits for the first roll.
    void to_first_roll() {
        // The order is fixed by the phase guards: a deployment needs both clients ready, and the
        // completion notices count during deployment and not after it.
        both_ready();
        a = deploy(P1);
        b = deploy(P2);
        deploy_complete();
    }
    int64_t a = -1, b = -1;
};

// Follows one match from deployment into its second turn. The sent calls pile up until
// sent.clear(), so the sizes checked here are totals since the last clear and not the calls of one
// step.
TEST_F(RoundFlow, TimelineOfTheFirstTurn) {
    both_ready();
    ASSERT_EQ(calls_named(rpc::CLIENT_START_DEPLOYMENT).size(), 2u);
    EXPECT_EQ(calls_named(rpc::CLIENT_START_DEPLOYMENT)[0].args, (Array{MATCH, "player", SEED}));
    EXPECT_EQ(calls_named(rpc::CLIENT_START_DEPLOYMENT)[1].args, (Array{MATCH, "enemy", SEED}));
    a = deploy(P1);
    b = deploy(P2);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    // Both see the same deployment; the requester first.
    const auto deployed = calls_named(rpc::CLIENT_MECH_DEPLOYED);
    // Two deployments, each sent to two clients, give four calls. Entries 0 and 1 are the first
    // deployment, so their arguments must agree.
    ASSERT_EQ(deployed.size(), 4u);
    EXPECT_EQ(deployed[0].peer, P1);
    EXPECT_EQ(deployed[0].args, deployed[1].args);
    // The stored unit carries the echoed record's maps and lists.
    const Dict& echoed = deployed[0].args[1].dict();
    const Dict* stored = match().find_mech(a);
    ASSERT_NE(stored, nullptr);
    for (const char* key : {"armor", "internal_structure", "weapons"}) {
        EXPECT_EQ(stored->get(key), echoed.get(key)) << key;
        // The size check keeps the comparison above from passing on two records that both lack the
        // entry.
        EXPECT_GT(stored->get(key).size(), 0u) << key;
    }
    EXPECT_EQ(stored->get_string("name"), echoed.get_string("name"));
    EXPECT_EQ(stored->get("equipment"), Value(Array{})) << "a record without equipment: an empty list";
    deploy_complete();
    EXPECT_EQ(calls_named(rpc::CLIENT_ALL_DEPLOYED).size(), 2u);
    EXPECT_EQ(match().current_phase, "waiting_for_rolls");

    runner->_handle_initiative_roll_ready(P1, MATCH);
    runner->_handle_initiative_roll_ready(P1, MATCH); // a repeated press counts once
    runner->_handle_initiative_roll_ready(P2, MATCH);
    const auto waiting = calls_named(rpc::CLIENT_WAITING_FOR_ROLLS);
    // Three presses, each reported to both clients, give six calls. Entries 0, 2 and 4 are the
    // first copy of each report: 1 of 2, still 1 of 2 after the repeated press, then 2 of 2.
    ASSERT_EQ(waiting.size(), 6u);
    EXPECT_EQ(waiting[0].args, (Array{1, 2}));
    EXPECT_EQ(waiting[2].args, (Array{1, 2}));
    EXPECT_EQ(waiting[4].args, (Array{2, 2}));
    const auto initiative = calls_named(rpc::CLIENT_INITIATIVE_RESULT);
    ASSERT_EQ(initiative.size(), 2u);
    const Dict& result = initiative[0].args[0].dict();
    EXPECT_EQ(result.get_int("turn"), 1);
    EXPECT_FALSE(result.has("new_rng_seed")) << "the dice seed never leaves the server";
    EXPECT_EQ(result.get("mech_rolls").size(), 2u);

    // Movement starts when both players have confirmed; the roll by itself does not start it.
    runner->_handle_start_battle_ready(P1, MATCH);
    runner->_handle_start_battle_ready(P2, MATCH);
    auto phases = calls_named(rpc::CLIENT_PHASE_CHANGED);
    ASSERT_EQ(phases.size(), 2u) << "the first turn has no initiative phase message";
    EXPECT_EQ(phases[0].args, (Array{"movement", 1}));
    // The first unit acts only after half a second.
    harness.advance(0.4);
    EXPECT_TRUE(calls_named(rpc::CLIENT_UNIT_ACTIVATED).empty());
    harness.advance(0.2);
    const auto activated = calls_named(rpc::CLIENT_UNIT_ACTIVATED);
    ASSERT_EQ(activated.size(), 2u);
    const int64_t first = activated[0].args[0].as_int();
    // The unit's owner is told first and gets true; the opponent gets the same unit with false.
    EXPECT_EQ(activated[0].peer, owner_of(first));
    EXPECT_EQ(activated[0].args[1], Value(true));
    EXPECT_EQ(activated[1].peer, match().opponent_of(owner_of(first)));
    EXPECT_EQ(activated[1].args[1], Value(false));

    end_all_activations("movement");
    end_all_activations("weapon_attack");
    end_all_activations("physical_attack");
    ASSERT_EQ(match().current_phase, "heat");
    // Read again, because the list taken earlier holds the calls sent up to the start of movement.
    phases = calls_named(rpc::CLIENT_PHASE_CHANGED);
    EXPECT_EQ(phases.back().args, (Array{"heat", 1}));
    // Heat results half a second after the heat message, the next turn two seconds after them.
    sent.clear();
    harness.advance(0.45);
    EXPECT_TRUE(calls_named(rpc::CLIENT_HEAT_PHASE_RESULT).empty());
    harness.advance(0.1);
    ASSERT_EQ(calls_named(rpc::CLIENT_HEAT_PHASE_RESULT).size(), 2u);
    EXPECT_EQ(calls_named(rpc::CLIENT_HEAT_PHASE_RESULT)[0].args[0].size(), 2u);
    harness.advance(1.9);
    EXPECT_TRUE(calls_named(rpc::CLIENT_PHASE_CHANGED).empty());
    harness.advance(0.15);
    ASSERT_EQ(calls_named(rpc::CLIENT_PHASE_CHANGED).size(), 2u);
    EXPECT_EQ(calls_named(rpc::CLIENT_PHASE_CHANGED)[0].args, (Array{"initiative", 2}));
    EXPECT_EQ(match().current_phase, "waiting_for_rolls");
    runner->_handle_initiative_roll_ready(P1, MATCH);
    runner->_handle_initiative_roll_ready(P2, MATCH);
    // at(0) throws on an empty list, so a missing second roll fails the test instead of reading
    // past the end.
    EXPECT_EQ(calls_named(rpc::CLIENT_INITIATIVE_RESULT).at(0).args[0].get_int("turn"), 2);
}

// A notice sent in the wrong phase must cost its sender one rejection and do nothing else: no
// message to the opponent and no change of phase. The first part tries this before the roll, the
// second once movement is running.
TEST_F(RoundFlow, NoticesCountOnlyInTheirOwnPhase) {
    struct Step {
        const char* what;
        // Kept as a callable so that the notice is sent inside the loop, after the calls have been
        // counted.
        std::function<void()> notice;
        std::string reason;
    };
    to_first_roll();
    const std::vector<Step> before_roll = {
        {"client ready again", [&] { runner->_handle_client_ready(P1, MATCH); }, "Not waiting for clients"},
        {"deployment complete again", [&] { runner->_handle_deployment_complete(P1, MATCH); },
         "Not deployment phase"},
        {"start before the roll", [&] { runner->_handle_start_battle_ready(P1, MATCH); },
         "Not waiting for battle start"},
    };
    for (const Step& s : before_roll) {
        const size_t before = sent.size();
        s.notice();
        EXPECT_EQ(last_rejection(P1), s.reason) << s.what;
        EXPECT_EQ(sent.size(), before + 1) << s.what << ": nothing but the rejection";
        EXPECT_EQ(match().current_phase, "waiting_for_rolls") << s.what;
    }
    roll_and_start();
    ASSERT_EQ(match().current_phase, "movement");
    const size_t results = calls_named(rpc::CLIENT_INITIATIVE_RESULT).size();
    runner->_handle_initiative_roll_ready(P1, MATCH);
    runner->_handle_initiative_roll_ready(P2, MATCH);
    EXPECT_EQ(last_rejection(P2), "Not waiting for initiative rolls");
    EXPECT_EQ(calls_named(rpc::CLIENT_INITIATIVE_RESULT).size(), results) << "no second roll";
    runner->_handle_start_battle_ready(P1, MATCH);
    EXPECT_EQ(last_rejection(P1), "Not waiting for battle start");
    // Two calls are the one movement message to each client; a restart would add two more.
    EXPECT_EQ(calls_named(rpc::CLIENT_PHASE_CHANGED).size(), 2u) << "movement is not restarted";
}

TEST_F(RoundFlow, AnEndOfActivationDuringThePauseDoesNotDoubleAnActivation) {
    to_first_roll();
    roll_and_start();
    // The order of activation is already fixed during the pause, although no unit is active yet.
    const int64_t first = match().units_to_activate[0];
    runner->_handle_end_activation(owner_of(first), MATCH, first);
    EXPECT_EQ(last_rejection(owner_of(first)), "No unit is active");
    // Had the notice been accepted, the index would have moved past the first unit before it could
    // act.
    EXPECT_EQ(match().current_unit_index, 0);
    harness.advance(0.6);
    const auto activated = calls_named(rpc::CLIENT_UNIT_ACTIVATED);
    ASSERT_EQ(activated.size(), 2u);
    EXPECT_EQ(activated[0].args[0].as_int(), first);
}

TEST_F(RoundFlow, AnActivationEndsByItselfAfterItsTimeLimit) {
    to_first_roll();
    roll_and_start();
    // 0.6 outlasts the half-second pause, so the activation is open and its time is already
    // running.
    harness.advance(0.6);
    const int64_t first = active_unit();
    sent.clear();
    // About 0.1 second of the limit is gone by now, so this stops roughly 0.9 short of it, and the
    // 1.5 below go past it. Nothing may be sent in between.
    harness.advance(ServerBattleManager::ACTIVATION_TIME_LIMIT - 1.0, 0.5);
    EXPECT_TRUE(sent.empty());
    harness.advance(1.5, 0.5);
    EXPECT_EQ(last_rejection(owner_of(first)), ServerBattleManager::ACTIVATION_TIMED_OUT);
    // Running out of time moves the match on like an ordinary end of activation: the index goes up
    // and the next unit is activated.
    EXPECT_EQ(match().current_unit_index, 1);
    ASSERT_FALSE(calls_named(rpc::CLIENT_UNIT_ACTIVATED).empty());
    EXPECT_NE(calls_named(rpc::CLIENT_UNIT_ACTIVATED)[0].args[0].as_int(), first);
}

TEST_F(RoundFlow, ADepartureEndsTheMatchAndItsPendingSteps) {
    to_first_roll();
    roll_and_start();
    // The player leaves during the pause, while the first activation is still waiting to be sent.
    runner->on_peer_left(P2);
    EXPECT_FALSE(live());
    sent.clear();
    // Three seconds are well past the half-second pause, so a step that had outlived its match
    // would show up here.
    harness.advance(3.0);
    EXPECT_TRUE(sent.empty()) << "no activation of a match that is gone";
    runner->_handle_end_activation(P1, MATCH, a);
    EXPECT_EQ(last_rejection(P1), "Invalid or expired match");
}

TEST_F(RoundFlow, TheLastEnemyDestroyedEndsTheBattleForBoth) {
    to_first_roll();
    // The enemy's mech is a wreck but for its centre torso, so any hit there finishes it.
    match().find_mech(b)->set("is_destroyed", false);
    Dict& armor = (*match().find_mech(b))["armor"].dict();
    // With no armor and one point of structure everywhere, a hit goes straight to the structure
    // and a single point of damage uses it up.
    for (auto& [loc, points] : armor)
        points.dict().set("current", 0);
    Dict& structure = (*match().find_mech(b))["internal_structure"].dict();
    for (auto& [loc, points] : structure)
        points.dict().set("current", 1);
    // Three hexes apart on open ground.
    match().board = nullptr;
    // Both share the first coordinate and differ by 3 in the second. The positions last through
    // movement because the activations are ended without a move.
    match().find_mech(a)->set("hex_position", Array{5, 8});
    match().find_mech(b)->set("hex_position", Array{5, 5});
    roll_and_start();
    end_all_activations("movement");
    ASSERT_EQ(match().current_phase, "weapon_attack");
    harness.advance(0.6);
    // Fire every weapon of the player's mech whenever it is active, until the battle ends.
    for (int guard = 0; guard < 40 && live(); ++guard) {
        // activation_open is tested first, because between activations there is no active unit to
        // ask for.
        if (match().activation_open && active_unit() == a &&
            !match().find_mech(a)->get_bool("fired_this_turn")) {
            Array all;
            const auto& weapons = (*match().find_mech(a))["weapons"].array();
            for (size_t i = 0; i < weapons.size(); ++i)
                all.emplace_back(static_cast<int64_t>(i));
            runner->_handle_fire_request(P1, MATCH, a, b, all);
            // The shot may end the battle and remove the match, and the lines below would then
            // read a match that is gone.
            if (!live()) break;
        }
        if (match().activation_open)
            runner->_handle_end_activation(owner_of(active_unit()), MATCH, active_unit());
        // Three seconds cover the pause before an activation and also the heat phase with its 0.5
        // + 2 seconds, so one pass can reach the next turn.
        harness.advance(3.0);
        // A new turn waits for both players again, so without this the battle would stand still
        // after its first turn.
        if (live() && match().current_phase == "waiting_for_rolls") roll_and_start();
    }
    ASSERT_FALSE(live());
    const auto ended = calls_named(rpc::CLIENT_BATTLE_ENDED);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].args, (Array{"player", "All enemy mechs destroyed"}));
    runner->_handle_fire_request(P1, MATCH, a, b, {0});
    EXPECT_EQ(last_rejection(P1), "Invalid or expired match");
}

// Plays three scripted turns and logs what is sent. Match id, seed and requests are the same in
// each run, so a difference between two logs can come from the secret alone.
TEST_F(RoundFlow, TheSameSecretAndTheSameRequestsGiveTheSameBattle) {
    auto play = [](uint64_t secret) {
        // Each run has its own tree and clock, so nothing carries over from the run before.
        test::TreeHarness h;
        auto* r = h.tree->root()->add_child_as(std::make_unique<ServerBattleManager>());
        std::vector<std::string> log;
        r->set_sender([&](int peer, const std::string& call, const Array& args) {
            // Receiver, call and arguments go into one string, so a change in any of them, or in
            // the order of sending, makes the logs differ.
            log.push_back(std::to_string(peer) + call + Value(args).to_string());
        });
        r->start_match(P1, P2, MATCH, SEED, secret);
        r->_handle_client_ready(P1, MATCH);
        r->_handle_client_ready(P2, MATCH);
        const ServerMatchState& m = r->active_battles.at(MATCH);
        const auto p1_hexes = test::zone_hexes(*m.board, "player");
        const auto p2_hexes = test::zone_hexes(*m.board, "enemy");
        r->_handle_deploy_request(P1, MATCH, LanceData::get_player_lance()[0], {p1_hexes[0].q, p1_hexes[0].r},
                                  0);
        r->_handle_deploy_request(P2, MATCH, LanceData::get_enemy_lance()[0], {p2_hexes[0].q, p2_hexes[0].r},
                                  3);
        r->_handle_deployment_complete(P1, MATCH);
        r->_handle_deployment_complete(P2, MATCH);
        for (int turn = 0; turn < 3; ++turn) {
            r->_handle_initiative_roll_ready(P1, MATCH);
            r->_handle_initiative_roll_ready(P2, MATCH);
            r->_handle_start_battle_ready(P1, MATCH);
            r->_handle_start_battle_ready(P2, MATCH);
            // The match is looked up before each step because a shot may have ended it, and at()
            // throws when the entry is gone.
            for (int step = 0; step < 20 && r->active_battles.count(MATCH); ++step) {
                h.advance(0.6);
                ServerMatchState& live = r->active_battles.at(MATCH);
                if (live.current_phase == "waiting_for_rolls") break;
                if (!live.activation_open) continue;
                // The id and the owner are copied out before the shot, so the end of activation
                // below does not need the match record for them.
                const int64_t id = live.units_to_activate[static_cast<size_t>(live.current_unit_index)];
                const int owner = static_cast<int>(live.find_mech(id)->get_int("owner_peer"));
                const int64_t enemy = id == 1 ? 2 : 1;
                if (live.current_phase == "weapon_attack")
                    r->_handle_fire_request(owner, MATCH, id, enemy, {0, 1});
                // Checked again after the shot: if that ended the battle, the reference taken
                // above no longer refers to a match and there is no activation to end.
                if (r->active_battles.count(MATCH)) r->_handle_end_activation(owner, MATCH, id);
            }
            h.advance(3.0);
        }
        return log;
    };
    const auto first = play(7);
    EXPECT_EQ(first, play(7));
    EXPECT_NE(first, play(8));
}

// Movement goes from the lowest roll to the highest and attacks from the highest to the lowest.
// Units 1 and 3 both rolled 7 and keep their record order in both, so the attack order 2, 1, 3 is
// not simply the movement order 1, 3, 2 reversed.
TEST(ServerPhaseManager, ActivationOrderFollowsTheRollsWithTiesInRecordOrder) {
    ServerMatchState m;
    for (auto [id, roll] : {std::pair<int64_t, int>{1, 7}, {2, 9}, {3, 7}}) {
        m.mechs.emplace_back(id,
                             Dict{{"name", std::string(1, char('A' + id - 1))}, {"initiative_roll", roll}});
    }
    EXPECT_EQ(ServerPhaseManager::build_activation_order(m, "movement"), (std::vector<int64_t>{1, 3, 2}));
    EXPECT_EQ(ServerPhaseManager::build_activation_order(m, "attack"), (std::vector<int64_t>{2, 1, 3}));
    // A destroyed unit is left out of the order, even with the best roll.
    m.find_mech(2)->set("is_destroyed", true);
    EXPECT_EQ(ServerPhaseManager::build_activation_order(m, "attack"), (std::vector<int64_t>{1, 3}));
}

TEST(ServerMatchValidator, EndCheckFacingAndRotations) {
    ServerMatchState m;
    m.mechs.emplace_back(1, Dict{{"team", "player"}, {"is_destroyed", false}});
    m.mechs.emplace_back(2, Dict{{"team", "enemy"}, {"is_destroyed", true}});
    auto check = ServerMatchValidator::check_battle_end(m);
    EXPECT_TRUE(check.ended);
    EXPECT_EQ(check.winner, "player");
    m.find_mech(1)->set("is_destroyed", true);
    check = ServerMatchValidator::check_battle_end(m);
    EXPECT_EQ(check.winner, "draw") << "neither side left is no win for the enemy";
    EXPECT_EQ(check.reason, "All mechs destroyed");

    // The step (1, 0) is southeast.
    EXPECT_EQ(ServerMatchValidator::get_facing_to_hex({5, 5}, {6, 5}), 2);
    // A hex three steps away on the same line gives the same facing as the neighbour, so the
    // target need not be adjacent.
    EXPECT_EQ(ServerMatchValidator::get_facing_to_hex({5, 5}, {8, 5}), 2);
    EXPECT_EQ(ServerMatchValidator::get_facing_to_hex({5, 5}, {5, 4}), 0);
    // Rotations are counted the shorter way round the six facings: 0 to 4 is 4 steps one way and 2
    // the other, 5 to 0 is one step across the wrap, and the opposite facing costs 3, the most
    // possible.
    EXPECT_EQ(ServerMatchValidator::calculate_rotations(0, 4), 2);
    EXPECT_EQ(ServerMatchValidator::calculate_rotations(5, 0), 1);
    EXPECT_EQ(ServerMatchValidator::calculate_rotations(0, 3), 3);
}

} // namespace
} // namespace vordane
