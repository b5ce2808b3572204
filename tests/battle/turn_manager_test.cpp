// The turn sequencer under a fake scene on the manual clock: activation orders per phase, the pauses at
// the start of a round and of each phase, synchronous chaining of completions, the transition guard, the
// END step and the next round, the initiative entry paths, destroyed units and the end of a battle.
#include "battle/turn_manager.hpp"
#include "battle/turn_manager_owner.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "foundation/error_handler.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vordane;
using Phase = GameEnums::TurnPhase;

namespace {

// Names have to differ within a case, because the logs and the expected orders identify a unit by
// mech_name alone.
struct UnitSpec {
    const char* name;
    int initiative;
};

// The scene as the sequencer's owner: counts screens and clears.
class FakeOwner : public TurnManagerOwner {
  public:
    Dict get_stored_initiative() const override { return stored_initiative; }
    void show_initiative_screen() override {
        ++screens_opened;
        // The hook is optional, and calling an empty std::function would throw
        // std::bad_function_call.
        if (on_screen) on_screen();
    }
    void clear_initiative_data() override {
        ++clears;
        // The store is emptied as well as counted because the second round depends on it: with
        // nothing stored, the sequencer opens the screen again.
        stored_initiative = {};
    }
    Dict stored_initiative;
    int screens_opened = 0;
    int clears = 0;
    std::function<void()> on_screen;
};

// Logs what the sequencer emits. Turns, phases, screens and results share events, so their order
// can be compared exactly; activations have a log of their own with matching time stamps.
class TurnManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = h.tree->root()->add_child(std::make_unique<Node>("BattleScene"));
        make_manager();
    }

    // A fresh sequencer with no units, wired to the fake scene; the previous one is freed.
    void make_manager() {
        // The first call, from SetUp, finds tm null. Later the old sequencer has to go before
        // owned is cleared, since start_battle gave it the raw Mech pointers that owned is about
        // to free.
        if (tm) scene->remove_child(tm);
        tm = scene->add_child_as(std::make_unique<TurnManager>());
        players.clear();
        enemies.clear();
        owned.clear();
        events.clear();
        activations.clear();
        activation_times.clear();
        phase_times.clear();
        // Assigning to the existing object keeps &owner and the references stored_initiative,
        // screens_opened and clears valid. It also wipes on_screen, so the hook has to be set
        // after this line.
        owner = FakeOwner{};
        owner.on_screen = [this] { events.push_back("screen"); };
        on_activated = nullptr;
        tm->set_owner(&owner);
        tm->turn_changed.connect([this](std::string team, int turn) {
            events.push_back("turn:" + team + ":" + std::to_string(turn));
        });
        tm->phase_changed.connect([this](const std::string& phase) {
            events.push_back("phase:" + phase);
            phase_times.emplace_back(phase, now());
        });
        tm->unit_activated.connect([this](Mech* unit) {
            activations.push_back(GameEnums::phase_to_string(tm->current_phase) + ":" + unit->mech_name);
            activation_times.push_back(now());
            // Runs after the activation is logged. A hook that completes the unit makes the next
            // activation nest inside this call, so logging afterwards would record A, B, C as C,
            // B, A.
            if (on_activated) on_activated(unit);
        });
        tm->battle_ended.connect([this](std::string result) { events.push_back("ended:" + result); });
    }

    double now() const { return static_cast<double>(h.time.clock.ticks_usec()) / 1e6; }

    Mech* add(std::vector<Mech*>& side, const UnitSpec& spec) {
        auto mech = std::make_unique<Mech>();
        mech->mech_name = spec.name;
        mech->initiative = spec.initiative;
        // The raw pointer is taken before the move, which leaves mech null. When owned grows it
        // moves the unique_ptrs and not the Mechs, so the pointers in players and enemies stay
        // valid until owned is cleared.
        side.push_back(mech.get());
        owned.push_back(std::move(mech));
        return side.back();
    }

    void add_all(const std::vector<UnitSpec>& player_specs, const std::vector<UnitSpec>& enemy_specs) {
        for (const auto& s : player_specs)
            add(players, s);
        for (const auto& s : enemy_specs)
            add(enemies, s);
    }

    // The initiative screen has completed: the first round goes straight to movement after 0.5 s.
    void start_with_rolled_initiative() {
        // Filling the store before start_battle is what keeps the screen closed. The number 1 does
        // not decide the orders the tests expect; those follow the initiative set on each Mech.
        stored_initiative = Dict{{"player_initiatives", Array{1}}};
        tm->start_battle(players, enemies);
    }

    // Completes activations until the phase changes (the last completion advances it).
    void finish_phase() {
        const Phase phase = tm->current_phase;
        // Completions are refused until an activation is open, so callers first advance the clock
        // past the phase's start-up. The guard gives up after 32 tries, which turns a stuck phase
        // into a failed assertion instead of a hang.
        for (int guard = 0; guard < 32 && tm->current_phase == phase; ++guard)
            tm->complete_unit_activation();
        // A fatal assertion returns from this helper only; the calling test goes on.
        ASSERT_NE(tm->current_phase, phase);
    }

    std::vector<std::string> activations_in(const std::string& phase) const {
        std::vector<std::string> names;
        for (const auto& a : activations)
            if (a.rfind(phase + ":", 0) == 0) names.push_back(a.substr(phase.size() + 1));
        return names;
    }

    int count_events(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

    double phase_time(const std::string& phase, int occurrence = 0) const {
        // occurrence counts from zero and drops only on a matching name, because && stops early
        // otherwise. With occurrence 1, the first match lowers it to 0 and the second one returns
        // its time.
        for (const auto& [name, t] : phase_times)
            if (name == phase && occurrence-- == 0) return t;
        ADD_FAILURE() << "no phase " << phase;
        return -1;
    }

    test::TreeHarness h;
    std::vector<std::unique_ptr<Mech>> owned;
    std::vector<Mech*> players;
    std::vector<Mech*> enemies;
    Node* scene = nullptr;
    TurnManager* tm = nullptr;
    FakeOwner owner;
    // These references bind to members of owner, so they have to be declared after it.
    Dict& stored_initiative = owner.stored_initiative;
    int& screens_opened = owner.screens_opened;
    int& clears = owner.clears;
    std::vector<std::string> events;
    std::vector<std::string> activations;
    std::vector<double> activation_times;
    std::vector<std::pair<std::string, double>> phase_times;
    std::function<void(Mech*)> on_activated;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(TurnManagerTest, ActivationOrderPerPhase) {
    struct Case {
        std::vector<UnitSpec> players, enemies;
        Names movement, attacks;
    };
    // Movement runs from low to high initiative and attacks from high to low: A 3, C 5 and B 9
    // move as A, C, B and attack as B, C, A. In the last case the tie at 7 gives E1, E3, P2 for
    // movement and P2, E1, E3 for attacks.
    const std::vector<Case> cases = {
        {{{"A", 3}, {"B", 9}}, {{"C", 5}}, {"A", "C", "B"}, {"B", "C", "A"}},
        // A tie counts as the player's win: the enemy moves first, the player attacks first; each side
        // keeps its list order.
        {{{"P1", 5}, {"P2", 5}}, {{"E1", 5}, {"E2", 2}}, {"E2", "E1", "P1", "P2"}, {"P1", "P2", "E1", "E2"}},
        {{{"P1", 4}, {"P2", 7}},
         {{"E1", 7}, {"E2", 4}, {"E3", 7}},
         {"E2", "P1", "E1", "E3", "P2"},
         {"P2", "E1", "E3", "P1", "E2"}},
    };
    for (const auto& c : cases) {
        make_manager();
        add_all(c.players, c.enemies);
        start_with_rolled_initiative();
        // 0.75 s covers the 0.5 s round pause and the 0.2 s start-up of the movement phase. The
        // later phases have only the start-up to wait for, so 0.25 s is enough.
        h.advance(0.75);
        finish_phase();
        h.advance(0.25);
        finish_phase();
        h.advance(0.25);
        finish_phase();
        EXPECT_EQ(tm->current_phase, Phase::HEAT);
        EXPECT_EQ(activations_in("Movement"), c.movement);
        EXPECT_EQ(activations_in("Weapon Attack"), c.attacks);
        EXPECT_EQ(activations_in("Physical Attack"), c.attacks);
    }
}

TEST_F(TurnManagerTest, RoundAndPhaseStartPausesRunOnTheClockEvenWhilePaused) {
    add_all({{"A", 3}}, {{"C", 5}});
    h.tree->set_pause(true);
    start_with_rolled_initiative();
    // The 10 ms steps stop just short of the 0.5 s pause. The next 0.05 s crosses it and still
    // ends inside the 0.2 s start-up.
    h.advance(0.49, 0.01);
    EXPECT_EQ(tm->current_phase, Phase::INITIATIVE);
    h.advance(0.05, 0.01);
    ASSERT_EQ(tm->current_phase, Phase::MOVEMENT);
    EXPECT_TRUE(activations.empty());
    EXPECT_TRUE(tm->is_phase_transitioning);
    h.advance(0.3, 0.01);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_FALSE(tm->is_phase_transitioning);
    // The tolerance is one 10 ms frame plus rounding, since a wait ends on the first frame at or
    // past its time.
    EXPECT_NEAR(phase_time("Movement") - phase_time("Initiative"), 0.5, 0.011);
    EXPECT_NEAR(activation_times[0] - phase_time("Movement"), 0.2, 0.011);

    finish_phase();
    EXPECT_EQ(tm->current_phase, Phase::WEAPON_ATTACK);
    const double weapon_start = now();
    h.advance(0.3, 0.01);
    // Two movement activations plus the first of the weapon phase, so index 2 is the one timed
    // below. weapon_start is the phase's own start because finish_phase does not move the clock.
    ASSERT_EQ(activations.size(), 3u);
    EXPECT_NEAR(activation_times[2] - weapon_start, 0.2, 0.011);
}

TEST_F(TurnManagerTest, CompletionsChainSynchronously) {
    add_all({{"A", 1}, {"B", 2}}, {{"C", 3}});
    // Player units end their activation at once (a stand-up attempt, no target); the enemy waits.
    on_activated = [this](Mech* unit) {
        // The enemy has no "instant" entry, so the lookup reads as false and its activation stays
        // open.
        if (unit->get_meta("instant").as_bool()) tm->complete_unit_activation();
    };
    players[0]->set_meta("instant", true);
    players[1]->set_meta("instant", true);
    start_with_rolled_initiative();
    h.advance(0.6);
    ASSERT_EQ(tm->current_phase, Phase::MOVEMENT);
    EXPECT_TRUE(activations.empty());
    h.advance(0.2);
    EXPECT_EQ(activations, (Names{"Movement:A", "Movement:B", "Movement:C"}));
    // Equal times show that A, B and C were opened in one chain of calls, with no frame in
    // between.
    EXPECT_EQ(activation_times[0], activation_times[2]);
    EXPECT_EQ(tm->current_unit_index, 2);
    EXPECT_FALSE(tm->is_player_turn());

    // The last completion advances the phase within the call.
    tm->complete_unit_activation();
    EXPECT_EQ(tm->current_phase, Phase::WEAPON_ATTACK);
    EXPECT_EQ(events.back(), "phase:Weapon Attack");
}

TEST_F(TurnManagerTest, PhasesWhoseActivationsAllEndAtOnceStillMoveOn) {
    add_all({{"A", 1}}, {{"C", 3}});
    on_activated = [this](Mech*) { tm->complete_unit_activation(); };
    // The heat component with nothing to process reports completion at once.
    tm->phase_changed.connect([this](const std::string& phase) {
        if (phase == "Heat") tm->advance_phase();
    });
    start_with_rolled_initiative();
    // The whole round needs 0.5 s plus three start-ups of 0.2 s, 1.1 s in all. The heat handler
    // calls advance_phase from inside phase_changed, so the transition guard must not be held
    // while that signal is emitted.
    h.advance(2.0);
    EXPECT_EQ(tm->current_phase, Phase::END);
    EXPECT_EQ(activations, (Names{"Movement:A", "Movement:C", "Weapon Attack:C", "Weapon Attack:A",
                                  "Physical Attack:C", "Physical Attack:A"}));
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(tm->is_phase_transitioning);
}

TEST_F(TurnManagerTest, AdvanceRequestsDuringThePhaseStartWaitAreDropped) {
    add_all({{"A", 1}}, {{"C", 3}});
    start_with_rolled_initiative();
    h.advance(0.6);
    ASSERT_EQ(tm->current_phase, Phase::MOVEMENT);
    ASSERT_TRUE(tm->is_phase_transitioning);
    tm->advance_phase();
    tm->advance_phase();
    EXPECT_EQ(tm->current_phase, Phase::MOVEMENT);
    // At 0.8 s the start-up is over and A opens as usual: the two requests were dropped, not kept
    // for later.
    h.advance(0.2);
    EXPECT_EQ(tm->current_phase, Phase::MOVEMENT);
    EXPECT_EQ(activations, (Names{"Movement:A"}));
    EXPECT_EQ(count_events("phase:Weapon Attack"), 0);
    // Once the transition is over, the same request is honoured.
    h.advance(1.0);
    // A's activation is still open here; advance_phase does not wait for it to be completed.
    tm->advance_phase();
    EXPECT_EQ(tm->current_phase, Phase::WEAPON_ATTACK);
}

TEST_F(TurnManagerTest, EndPhaseWaitsForEndThenStartsTheNextRound) {
    add_all({{"A", 1}}, {{"C", 3}});
    start_with_rolled_initiative();
    h.advance(0.75);
    finish_phase();
    h.advance(0.25);
    finish_phase();
    h.advance(0.25);
    finish_phase();
    ASSERT_EQ(tm->current_phase, Phase::HEAT);
    tm->advance_phase(); // the heat component has finished
    EXPECT_EQ(tm->current_phase, Phase::END);
    EXPECT_EQ(events.back(), "phase:End");
    EXPECT_EQ(clears, 1);
    h.advance(5.0);
    EXPECT_EQ(tm->current_phase, Phase::END);

    events.clear();
    tm->complete_unit_activation(); // END pressed
    // The clear at END left no stored roll, so the new round announces itself and then opens the
    // screen.
    EXPECT_EQ(events, (Names{"turn:player:2", "phase:Initiative", "screen"}));
    EXPECT_EQ(tm->current_turn, 2);
    EXPECT_EQ(tm->current_phase, Phase::INITIATIVE);
    h.advance(5.0);
    EXPECT_EQ(tm->current_phase, Phase::INITIATIVE);

    // The screen completes: the round is announced a second time with the same number.
    tm->use_precalculated_initiative(Dict{{"player_initiatives", Array{4}}});
    EXPECT_EQ(count_events("turn:player:2"), 2);
    EXPECT_EQ(count_events("phase:Initiative"), 2);
    h.advance(0.6);
    EXPECT_EQ(tm->current_phase, Phase::MOVEMENT);
}

TEST_F(TurnManagerTest, FirstRoundEntryDependsOnTheOwner) {
    struct Case {
        const char* label;
        bool rolled;
        bool has_screen;
        int screens;
        Phase after_two_seconds;
    };
    const Case cases[] = {
        {"initiative already rolled", true, true, 0, Phase::MOVEMENT},
        {"screen opened, round waits", false, true, 1, Phase::INITIATIVE},
        {"no screen: passes after 0.5 s", false, false, 0, Phase::MOVEMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        make_manager();
        add_all({{"A", 1}}, {{"C", 3}});
        if (c.rolled) stored_initiative = Dict{{"player_initiatives", Array{7}}};
        if (!c.has_screen) tm->set_owner(nullptr);
        tm->start_battle(players, enemies);
        // All three cases are still in Initiative at 0.45 s, the one without a screen included.
        // Later, Movement holds at 2 s because nobody completes A's activation.
        h.advance(0.45);
        EXPECT_EQ(tm->current_phase, Phase::INITIATIVE);
        h.advance(1.55);
        EXPECT_EQ(tm->current_phase, c.after_two_seconds);
        EXPECT_EQ(screens_opened, c.screens);
        EXPECT_EQ(count_events("turn:player:1"), 1);
        EXPECT_EQ(events.front(), "turn:player:1");
        EXPECT_EQ(count_events("phase:Initiative"), 1);
    }
}

TEST_F(TurnManagerTest, DestroyedUnitsGetNoTurnAndMovementResetsOnActivation) {
    add_all({{"A", 1}, {"B", 2}}, {{"C", 3}, {"D", 4}});
    // D is out before the battle starts, while C is destroyed further down with its turn still
    // ahead; neither may be activated.
    enemies[1]->is_destroyed = true;
    // Zero marks B's movement as spent, so the reset to walk_mp can be tied to B's own activation.
    players[1]->current_movement = 0;
    start_with_rolled_initiative();
    h.advance(0.75);
    ASSERT_EQ(activations, (Names{"Movement:A"}));
    EXPECT_TRUE(tm->is_player_turn());
    EXPECT_EQ(players[1]->current_movement, 0); // not reset when the phase started
    tm->complete_unit_activation();
    EXPECT_EQ(players[1]->current_movement, players[1]->walk_mp);

    enemies[0]->is_destroyed = true; // destroyed during the phase: its turn is passed over
    tm->complete_unit_activation();
    EXPECT_EQ(activations, (Names{"Movement:A", "Movement:B"}));
    EXPECT_TRUE(tm->is_player_turn());
    tm->complete_unit_activation();
    EXPECT_EQ(tm->current_phase, Phase::WEAPON_ATTACK);
    h.advance(0.25);
    finish_phase();
    // The attack order is B with 2 before A with 1, and neither C nor D appears in it.
    EXPECT_EQ(activations_in("Weapon Attack"), (Names{"B", "A"}));
}

TEST_F(TurnManagerTest, SideWithoutLivingUnitsEndsTheBattleAtEnd) {
    struct Case {
        bool player_gone, enemy_gone;
        const char* result;
    };
    const Case cases[] = {{false, true, "victory"}, {true, false, "defeat"}, {true, true, "defeat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        make_manager();
        add_all({{"A", 1}, {"B", 2}}, {{"C", 3}});
        // Without a stored roll the sequencer sits idle on the screen, so the phase can be set by
        // hand with no timed pause running underneath.
        tm->start_battle(players, enemies); // waits for the initiative screen
        for (Mech* m : players)
            m->is_destroyed = c.player_gone;
        for (Mech* m : enemies)
            m->is_destroyed = c.enemy_gone;
        // Advancing from Heat leads to END, where the living units decide the result. With both
        // sides gone it is "defeat": the player's loss takes precedence.
        tm->current_phase = Phase::HEAT;
        tm->advance_phase();
        EXPECT_EQ(tm->current_phase, Phase::END);
        EXPECT_EQ(count_events(std::string("ended:") + c.result), 1);
        EXPECT_EQ(count_events("ended:victory") + count_events("ended:defeat"), 1);
        // The initiative data is cleared at an END that leads to another round, not at one that
        // ends the battle.
        EXPECT_EQ(clears, 0);
    }
}

TEST_F(TurnManagerTest, AdvanceOutsideTheRoundIsReportedAndChangesNothing) {
    // The error history is shared by the whole process. It is emptied here so that the last error
    // can only come from this test, and again at the end so that later tests do not find it.
    ErrorHandler::clear_history();
    OutputCapture output;
    tm->current_phase = Phase::DEPLOYMENT;
    tm->advance_phase();
    EXPECT_EQ(output.warnings.size(), 1u);
    EXPECT_EQ(tm->current_phase, Phase::DEPLOYMENT);
    EXPECT_FALSE(tm->is_phase_transitioning);
    EXPECT_TRUE(events.empty());
    auto error = ErrorHandler::get_last_error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "advance_phase() called with invalid current_phase");
    EXPECT_EQ(error->category, ErrorHandler::ErrorCategory::GAME_STATE);
    EXPECT_EQ(error->severity, ErrorHandler::ErrorSeverity::LOW);
    // The recorded phase is 0, the value of DEPLOYMENT; the default of -1 tells it apart from a
    // missing entry.
    EXPECT_EQ(error->context.get_int("current_phase", -1), 0);
    ErrorHandler::clear_history();
}

TEST_F(TurnManagerTest, CompletionsOutsideAnOpenActivationAreRefused) {
    // END pressed at moments where no activation is open must not skip a unit or cut a phase short.
    struct Case {
        const char* label;
        double press_at; // seconds after the initiative completed
        Phase phase_at_press;
    };
    const Case cases[] = {
        {"during the 0.5 s pause after Initiative", 0.25, Phase::INITIATIVE},
        {"during the movement phase's 0.2 s start-up", 0.6, Phase::MOVEMENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        make_manager();
        add_all({{"A", 1}}, {{"C", 3}});
        int completed = 0;
        tm->unit_activation_completed.connect([&](Mech*) { ++completed; });
        start_with_rolled_initiative();
        h.advance(c.press_at);
        ASSERT_EQ(tm->current_phase, c.phase_at_press);
        EXPECT_FALSE(tm->complete_unit_activation());
        EXPECT_FALSE(tm->complete_unit_activation());
        // At 1.25 s or 1.6 s the round stands where it would without the presses: A is open, and
        // no completion has been signalled.
        h.advance(1.0);
        EXPECT_EQ(tm->current_phase, Phase::MOVEMENT);
        EXPECT_EQ(activations, (Names{"Movement:A"}));
        EXPECT_EQ(completed, 0);
        EXPECT_NE(tm->get_open_activation(), 0u);
    }
}

TEST_F(TurnManagerTest, LateOrRepeatedCompletionOfAnActivationEndsNothingElse) {
    add_all({{"A", 1}, {"B", 2}}, {{"C", 3}});
    int completed = 0;
    tm->unit_activation_completed.connect([&](Mech*) { ++completed; });
    start_with_rolled_initiative();
    h.advance(0.75);
    ASSERT_EQ(activations, (Names{"Movement:A"}));
    const uint64_t first = tm->get_open_activation();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(tm->get_active_unit(), players[0]);

    // Completing A opens B before the call returns, so the next id can be read at once.
    EXPECT_TRUE(tm->complete_activation(first));
    EXPECT_EQ(activations, (Names{"Movement:A", "Movement:B"}));
    const uint64_t second = tm->get_open_activation();
    EXPECT_NE(second, first);
    // The first unit's completion arrives again, late (a timer, the computer opponent): refused.
    EXPECT_FALSE(tm->complete_activation(first));
    EXPECT_FALSE(tm->complete_activation(0));
    EXPECT_EQ(tm->get_open_activation(), second);
    EXPECT_EQ(activations.size(), 2u);
    EXPECT_EQ(completed, 1);

    EXPECT_TRUE(tm->complete_activation(second));
    // C is open by now, so a check for just any open activation would let this second call end C's
    // turn. The id has to match.
    EXPECT_FALSE(tm->complete_activation(second));
    EXPECT_EQ(activations, (Names{"Movement:A", "Movement:B", "Movement:C"}));
    EXPECT_EQ(completed, 2);
}

TEST_F(TurnManagerTest, HeatPhaseRefusesCompletionsAndTheEndPhaseTakesEnd) {
    add_all({{"A", 1}}, {{"C", 3}});
    start_with_rolled_initiative();
    h.advance(0.75);
    finish_phase();
    h.advance(0.25);
    finish_phase();
    h.advance(0.25);
    finish_phase();
    ASSERT_EQ(tm->current_phase, Phase::HEAT);
    EXPECT_FALSE(tm->is_waiting_for_next_round());
    // Heat has no activation to complete; it is left through advance_phase.
    EXPECT_FALSE(tm->complete_unit_activation());
    EXPECT_EQ(tm->current_phase, Phase::HEAT);
    tm->advance_phase();
    ASSERT_EQ(tm->current_phase, Phase::END);
    EXPECT_TRUE(tm->is_waiting_for_next_round());
    // At END the same call starts the next round, and it returns true although no unit is active.
    EXPECT_TRUE(tm->complete_unit_activation());
    EXPECT_EQ(tm->current_turn, 2);
    EXPECT_EQ(tm->current_phase, Phase::INITIATIVE);
    // Round 2 is now waiting for its initiative screen, so a second press is refused and cannot
    // skip anything.
    EXPECT_FALSE(tm->complete_unit_activation());
}
