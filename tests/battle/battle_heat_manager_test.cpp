// The local heat phase on the manual clock: pacing and order, the combat-log lines with their colours,
// the dice drawn, shutdown and restart, ammunition explosions with and without CASE, and that every
// destruction is announced exactly once before the phase completes.
#include "battle/battle_heat_manager.hpp"
#include "battle/support/fake_battle_tutorial.hpp"
#include "engine/core/host.hpp"
#include "engine/core/random.hpp"
#include "support/test_env.hpp"

#include "support/log_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vordane;

namespace {

using Line = test::LogLine;

// Draws that give these dice, in order.
void script_dice(const std::vector<int>& dice) {
    // Each scripted draw is one less than the face it has to give: the dice 3, 3, 3, 2 go in as 2,
    // 2, 2, 1 and come back in the log as totals of 6 and 5. Faces start at 1, since a 0 would
    // wrap to a huge value in the unsigned cast.
    std::vector<uint32_t> draws;
    for (int die : dice)
        draws.push_back(static_cast<uint32_t>(die - 1));
    Random::global().push_script(draws);
}

// Converts the host's microseconds to seconds, the unit of the phase delays, so differences can be
// compared with 1.2 or 2.8 directly.
double now() {
    return static_cast<double>(Host::get().ticks_usec()) / 1e6;
}

// Everything the manager announces, in order, with the time it happened.
struct Recorder {
    // All signals except the log text go into one list, so a test can check their order across
    // signals with a single comparison. The handlers capture this, so a recorder has to stay at
    // its address and alive while its manager can still emit.
    explicit Recorder(BattleHeatManager& m) {
        m.heat_phase_started.connect([this] { event("started"); });
        m.heat_phase_completed.connect([this] { event("completed"); });
        m.mech_heat_processing_started.connect(
            [this](Mech* mech) { event("processing " + mech->mech_name); });
        // A mech going from 19 to 9 heat is recorded as "processed Atlas 19->9 -10"; tests match
        // this text exactly, so changing the format means changing their expectations.
        m.mech_heat_processed.connect([this](Mech* mech, int from, int to, int removed) {
            event("processed " + mech->mech_name + " " + std::to_string(from) + "->" + std::to_string(to) +
                  " -" + std::to_string(removed));
        });
        m.mech_shutdown.connect([this](Mech* mech, bool automatic) {
            event("shutdown " + mech->mech_name + (automatic ? " automatic" : " rolled"));
        });
        m.mech_restarted.connect([this](Mech* mech) { event("restarted " + mech->mech_name); });
        m.ammo_explosion.connect([this](Mech* mech, std::string location, bool has_case) {
            event("explosion " + mech->mech_name + " " + location + (has_case ? " case" : " no-case"));
        });
        m.mech_destroyed_by_heat.connect(
            [this](Mech* mech, std::string reason) { event("destroyed " + mech->mech_name + " " + reason); });
        m.battle_end_check_requested.connect([this] { event("end check"); });
        m.combat_message.connect([this](std::string text, Color color) { lines.push_back({text, color}); });
    }
    // Both lists grow together, so an event and its time share an index.
    void event(const std::string& what) {
        events.push_back(what);
        times.push_back(now());
    }
    // Returns the time of the first match. An event that never happened gives -1.0, which tests
    // also use to check for presence.
    double time_of(const std::string& what) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == what) return times[i];
        return -1.0;
    }
    std::vector<std::string> events;
    std::vector<double> times;
    std::vector<Line> lines;
};

std::unique_ptr<Mech> make_mech(const std::string& name, int heat) {
    auto mech = std::make_unique<Mech>();
    mech->mech_name = name;
    mech->heat = heat;
    return mech;
}

// Overwrites just the "current" points of one location and leaves its other entries alone. It
// serves both the armor and the structure map, as both are keyed by location.
void set_points(Dict& map, const char* location, int current) {
    map[location].dict().set("current", current);
}

// The random source is global, so a script or draw count left by one test would change the dice of
// the next. The fixture clears the script on both sides of a test and resets the count before it.
class HeatPhase : public ::testing::Test {
  protected:
    void SetUp() override {
        Random::global().clear_script();
        Random::global().reset_draw_count();
        // Both lists are still empty here. Tests add mechs afterwards and expect them to be
        // processed, so the manager has to see the lists as they stand when the phase runs.
        manager.set_mechs(player, enemy);
    }
    void TearDown() override { Random::global().clear_script(); }

    // The fixture owns the mech and the side list borrows it. The returned pointer survives later
    // additions, because growth of the owning vector moves the unique_ptr and not the mech.
    Mech* add(std::vector<Mech*>& side, const std::string& name, int heat) {
        owned.push_back(make_mech(name, heat));
        side.push_back(owned.back().get());
        return owned.back().get();
    }
    // Runs the phase without a tree: everything happens within the call.
    void run_at_once() {
        // A failed ASSERT leaves just this helper, not the test that called it. The task can be a
        // local because the phase has ended before the helper returns.
        Task<> task = manager.process_heat_phase();
        ASSERT_TRUE(task.done());
    }
    // The lines written for the mechs, without the phase's four header lines.
    std::vector<Line> mech_lines() const {
        return std::vector<Line>(recorder.lines.begin() + 4, recorder.lines.end());
    }

    // Members are destroyed in reverse order, so the mechs and side lists outlive the manager that
    // refers to them. The recorder comes last because its initializer connects to the manager.
    std::vector<std::unique_ptr<Mech>> owned;
    std::vector<Mech*> player;
    std::vector<Mech*> enemy;
    BattleHeatManager manager;
    Recorder recorder{manager};
};

const Color WHITE = colors::WHITE, CYAN = colors::CYAN, GREEN = colors::GREEN, RED = colors::RED,
            YELLOW = colors::YELLOW, ORANGE = colors::ORANGE, LIGHT_BLUE = colors::LIGHT_BLUE,
            DARK_RED = colors::DARK_RED;

} // namespace

TEST_F(HeatPhase, PacedOneMechPerDelayPlayersFirst) {
    struct Case {
        bool tutorial;
        double delay;
    };
    // Attaching a tutorial source is enough to stretch the delay from 1.2 to 2.8 seconds; its hold
    // flag is not set here.
    for (const Case c : {Case{false, 1.2}, Case{true, 2.8}}) {
        SCOPED_TRACE(c.tutorial);
        test::TreeHarness h;
        std::vector<Mech*> players, enemies;
        auto p1 = make_mech("Atlas", 0), p2 = make_mech("Wreck", 0), e1 = make_mech("Hunchback", 0);
        // The wreck stands between the two living mechs to show that it costs no pause: with 1.2
        // seconds per mech the Hunchback comes at 2.4 and not at 3.6.
        p2->is_destroyed = true;
        enemies.push_back(e1.get());
        players.push_back(p1.get());
        players.push_back(p2.get());
        BattleHeatManager m;
        Recorder r(m);
        m.set_mechs(players, enemies);
        m.set_scene_tree(h.tree.get());
        test::FakeTutorialSource source;
        if (c.tutorial) m.set_tutorial_source(&source);

        const double start = now();
        // The call itself runs up to the first pause, so the start signal and the four header
        // lines are already there while no mech has been touched.
        Task<> task = m.process_heat_phase();
        EXPECT_FALSE(task.done());
        EXPECT_TRUE(m.is_processing());
        EXPECT_EQ(r.events, (std::vector<std::string>{"started"}));
        ASSERT_EQ(r.lines.size(), 4u);
        EXPECT_EQ(r.lines[0], (Line{"", WHITE}));
        EXPECT_EQ(r.lines[1], (Line{"═══════════════════════════════", ORANGE}));
        EXPECT_EQ(r.lines[2], (Line{"        HEAT PHASE", ORANGE}));
        EXPECT_EQ(r.lines[3], (Line{"═══════════════════════════════", ORANGE}));

        // Stops 0.05 seconds short of the first delay, at 1.15 for the short case, where the first
        // mech must still be waiting.
        h.advance(c.delay - 0.05);
        EXPECT_EQ(r.events.size(), 1u);
        // In total this advances three delays plus 0.45 seconds, so even a needless third pause
        // would have ended by now. The recorded times below reveal such a pause; the finished task
        // would not.
        h.advance(2 * c.delay + 0.5);
        EXPECT_TRUE(task.done());
        EXPECT_FALSE(m.is_processing());
        EXPECT_EQ(r.events, (std::vector<std::string>{"started", "processing Atlas",
                                                      "processed Atlas 0->0 -0", "processing Hunchback",
                                                      "processed Hunchback 0->0 -0", "completed"}));
        EXPECT_NEAR(r.time_of("processing Atlas") - start, c.delay, 0.02);
        EXPECT_NEAR(r.time_of("processing Hunchback") - start, 2 * c.delay, 0.02);
        // No pause after the last mech.
        EXPECT_NEAR(r.time_of("completed") - start, 2 * c.delay, 0.02);
        // A timer left in the tree would mean that some wait was started and never used up.
        EXPECT_EQ(h.tree->pending_timer_count(), 0u);
    }
}

TEST_F(HeatPhase, TutorialHoldDelaysTheStart) {
    test::TreeHarness h;
    test::FakeTutorialSource source;
    // A reference into the source, so clearing it later is what the manager finds the next time it
    // asks.
    bool& blocked = source.tutorial.heat_blocked;
    blocked = true;
    add(player, "Atlas", 0);
    manager.set_scene_tree(h.tree.get());
    manager.set_tutorial_source(&source);

    Task<> task = manager.process_heat_phase();
    // Longer than the 2.8 second tutorial delay, so the silence comes from the hold and not from
    // the ordinary pause before a mech.
    h.advance(3.0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(recorder.lines.empty());
    // The two flags differ during a hold: the phase already counts as running, but processing has
    // not begun.
    EXPECT_FALSE(manager.is_processing());
    EXPECT_TRUE(manager.is_phase_running());

    blocked = false;
    h.advance(0.11); // the hold is asked again every 0.1 s
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started"}));
    // The end is measured from the recorded start, because the hold is released at some polling
    // step and not at the moment the flag changes. One mech then takes one delay of 2.8 seconds.
    const double started = recorder.times[0];
    h.advance(3.0);
    EXPECT_TRUE(task.done());
    EXPECT_NEAR(recorder.time_of("completed") - started, 2.8, 0.02);
}

TEST_F(HeatPhase, WithoutATreeNothingWaits) {
    // A hold cannot be waited out without a tree, so the phase goes on rather than hanging.
    test::FakeTutorialSource source;
    source.tutorial.heat_blocked = true;
    manager.set_tutorial_source(&source);
    // The enemy is added first to show that the order follows the sides and not the order of
    // creation.
    add(enemy, "Hunchback", 0);
    add(player, "Atlas", 0);
    run_at_once();
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"started", "processing Atlas", "processed Atlas 0->0 -0",
                                        "processing Hunchback", "processed Hunchback 0->0 -0", "completed"}));
}

TEST_F(HeatPhase, NoLivingMechCompletesWithinTheCall) {
    // At 25 heat a living mech would have to roll, so the draw count of zero below shows that the
    // wreck was skipped before any check.
    add(player, "Wreck", 25)->is_destroyed = true;
    test::TreeHarness h;
    // With a tree set a pause would be possible, so a task that is done at once proves that none
    // was started.
    manager.set_scene_tree(h.tree.get());
    Task<> task = manager.process_heat_phase();
    EXPECT_TRUE(task.done());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "completed"}));
    EXPECT_EQ(Random::global().draw_count(), 0u);
}

TEST_F(HeatPhase, LinesColoursAndDiceByHeat) {
    struct Case {
        int heat;
        std::vector<int> dice;
        std::vector<Line> lines;
        uint64_t draws;
        bool shut_down_after;
    };
    // Each check takes two dice, hence 0, 2 or 4 draws. A shutdown roll equal to its target holds
    // (6 against 6) and 5 fails, while a 5 against 4 avoids the explosion. The status describes
    // the heat left after dissipation, so 30 heat ends with the text for 20. At 10 heat nothing is
    // left and no status line appears.
    const std::vector<Case> cases = {
        {10,
         {},
         {{"", WHITE}, {"Atlas (Heat: 10)", CYAN}, {"  → Dissipated 10 heat (10 -> 0)", LIGHT_BLUE}},
         0,
         false},
        {18,
         {},
         {{"", WHITE},
          {"Atlas (Heat: 18)", CYAN},
          {"  → Dissipated 10 heat (18 -> 8)", LIGHT_BLUE},
          {"  Status: Very Hot (+1 to-hit)", GREEN}},
         0,
         false},
        {19,
         {3, 3, 3, 2},
         {{"", WHITE},
          {"Atlas (Heat: 19)", CYAN},
          {"  ✓ Avoided shutdown (Rolled 6 vs 6)", GREEN},
          {"  ✓ Avoided ammo explosion (Rolled 5 vs 4)", YELLOW},
          {"  → Dissipated 10 heat (19 -> 9)", LIGHT_BLUE},
          {"  Status: Very Hot (+1 to-hit)", YELLOW}},
         4,
         false},
        {19,
         {2, 3, 6, 6},
         {{"", WHITE},
          {"Atlas (Heat: 19)", CYAN},
          {"  ☠ SHUTDOWN! (Rolled 5 vs 6)", RED},
          {"  ✓ Avoided ammo explosion (Rolled 12 vs 4)", YELLOW},
          {"  → Dissipated 10 heat (19 -> 9)", LIGHT_BLUE},
          {"  Status: Very Hot (+1 to-hit)", YELLOW}},
         4,
         true},
        // Automatic shutdown rolls no dice, the ammunition check still does.
        {30,
         {6, 6},
         {{"", WHITE},
          {"Atlas (Heat: 30)", CYAN},
          {"  ☠ AUTOMATIC SHUTDOWN (Heat >= 30)!", RED},
          {"  ✓ Avoided ammo explosion (Rolled 12 vs 10)", YELLOW},
          {"  → Dissipated 10 heat (30 -> 20)", LIGHT_BLUE},
          {"  Status: Ammo Risk (+3 to-hit) (-4 MP) (Shutdown: 6+) (Ammo: 4-)", ORANGE}},
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heat);
        // The count is global and runs on across the loop, so it has to start at zero for each
        // row.
        Random::global().reset_draw_count();
        BattleHeatManager m;
        Recorder r(m);
        auto mech = make_mech("Atlas", c.heat);
        std::vector<Mech*> players{mech.get()}, none;
        m.set_mechs(players, none);
        script_dice(c.dice);
        Task<> task = m.process_heat_phase();
        ASSERT_TRUE(task.done());
        // Skips the four header lines of the phase and compares the rest, so a missing, extra or
        // reordered line fails too.
        EXPECT_EQ(std::vector<Line>(r.lines.begin() + 4, r.lines.end()), c.lines);
        EXPECT_EQ(Random::global().draw_count(), c.draws);
        // Together with the draw count this pins the dice exactly: leftover script means too few
        // rolls, a higher count means too many.
        EXPECT_EQ(Random::global().scripted_left(), 0u);
        // A mech shut down in this phase is not restarted in it.
        EXPECT_EQ(mech->is_shutdown(), c.shut_down_after);
    }
}

TEST_F(HeatPhase, RestartOnlyForAMechDownBeforeThePhase) {
    struct Case {
        int heat;
        bool down_before;
        bool restarted;
        bool down_after;
    };
    // Restarting depends on the heat after 10 points are dissipated: 39 becomes 29 and the mech
    // comes back, 40 becomes 30 and it stays down. The third row cools from 30 to 20 but went down
    // in this same phase, so it must wait.
    const Case cases[] = {
        {39, true, true, false}, {40, true, false, true}, {30, false, false, true}, {12, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heat);
        BattleHeatManager m;
        Recorder r(m);
        auto mech = make_mech("Atlas", c.heat);
        mech->set_is_shutdown(c.down_before);
        std::vector<Mech*> players{mech.get()}, none;
        m.set_mechs(players, none);
        // At 30 heat or more the shutdown is automatic and rolls nothing, so these two dice go to
        // the ammunition check, where 12 is the best total. Heat 12 is below the range where dice
        // are rolled.
        if (c.heat >= 30) script_dice({6, 6});
        // The returned task can be dropped because without a tree the phase has finished by the
        // time the call returns.
        m.process_heat_phase();
        EXPECT_EQ(mech->is_shutdown(), c.down_after);
        const bool restart_line =
            std::find(r.lines.begin(), r.lines.end(), Line{"  ✓ MECH RESTARTED!", GREEN}) != r.lines.end();
        EXPECT_EQ(restart_line, c.restarted);
        const bool restart_event =
            std::find(r.events.begin(), r.events.end(), "restarted Atlas") != r.events.end();
        EXPECT_EQ(restart_event, c.restarted);
        // A mech already down is checked and announced again.
        const bool shutdown_event =
            std::find(r.events.begin(), r.events.end(), "shutdown Atlas automatic") != r.events.end();
        EXPECT_EQ(shutdown_event, c.heat >= 30);
    }
}

TEST_F(HeatPhase, AmmoExplosions) {
    struct Case {
        const char* title;
        const char* ammo_location;  // nullptr: no ammunition at all
        const char* case_location;  // nullptr: no CASE
        int ct_armor, ct_structure; // the center torso before the blast
        const char* blast_location;
        bool has_case;
        bool destroyed;
    };
    // The first four rows have enough points to survive, so they show where the damage lands. In
    // the last two the center torso has no armor and 5 structure, less than even the 10 points of
    // a vented blast.
    const Case cases[] = {
        {"uncontained, ammo in the right torso", "right_torso", nullptr, 47, 31, "right_torso", false, false},
        {"no ammunition: the center torso", nullptr, nullptr, 47, 31, "center_torso", false, false},
        {"CASE where the ammunition is", "left_torso", "left_torso", 47, 31, "left_torso", true, false},
        {"CASE elsewhere does not count", "left_torso", "right_torso", 47, 31, "left_torso", false, false},
        {"uncontained blast destroys", "left_torso", nullptr, 0, 5, "left_torso", false, true},
        {"CASE in the center torso still destroys", nullptr, "center_torso", 0, 5, "center_torso", true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BattleHeatManager m;
        Recorder r(m);
        auto mech = make_mech("Atlas", 19);
        // The laser with ammo -1 must not count as ammunition: where no launcher is added, the
        // blast is expected in the center torso and not in the right arm.
        mech->weapons = Array{Dict{{"name", "Medium Laser"}, {"ammo", -1}, {"location", "right_arm"}}};
        // The launcher goes in second, which is why the ammunition check at the end reads index 1.
        if (c.ammo_location)
            mech->weapons.push_back(Dict{{"name", "LRM-20"}, {"ammo", 6}, {"location", c.ammo_location}});
        if (c.case_location)
            mech->equipment.push_back(Dict{{"id", "case"}, {"name", "CASE"}, {"location", c.case_location}});
        set_points(mech->armor, "center_torso", c.ct_armor);
        set_points(mech->structure, "center_torso", c.ct_structure);
        // Read before the phase, since a side torso keeps its default armor here and the expected
        // value is that number minus 10.
        const int armor_before = static_cast<int>(mech->armor.get(c.blast_location).get_int("current"));
        std::vector<Mech*> players{mech.get()}, none;
        m.set_mechs(players, none);
        script_dice({6, 6, 1, 1}); // shutdown avoided, ammunition explodes on 2

        Task<> task = m.process_heat_phase();
        ASSERT_TRUE(task.done());

        std::vector<Line> expected = {{"", WHITE},
                                      {"Atlas (Heat: 19)", CYAN},
                                      {"  ✓ Avoided shutdown (Rolled 12 vs 6)", GREEN},
                                      {"  ☠☠☠ AMMO EXPLOSION! (Rolled 2 vs 4)", RED}};
        if (c.has_case)
            expected.push_back({"    ✓ CASE activated! Explosion vented safely.", YELLOW});
        else
            expected.push_back({"    ⚠ NO CASE! Catastrophic explosion!", ORANGE});
        if (c.destroyed) expected.push_back({"    ATLAS DESTROYED BY AMMO EXPLOSION!", DARK_RED});
        // Cooling and the status line follow even when the mech was just destroyed.
        expected.push_back({"  → Dissipated 10 heat (19 -> 9)", LIGHT_BLUE});
        expected.push_back({"  Status: Very Hot (+1 to-hit)", YELLOW});
        EXPECT_EQ(std::vector<Line>(r.lines.begin() + 4, r.lines.end()), expected);

        std::vector<std::string> events = {"started", "processing Atlas",
                                           std::string("explosion Atlas ") + c.blast_location +
                                               (c.has_case ? " case" : " no-case")};
        if (c.destroyed) {
            // The destruction and the request for an end check come before the mech's own
            // processed event, not at the end of the phase.
            events.push_back("destroyed Atlas Ammo explosion");
            events.push_back("end check");
        }
        events.push_back("processed Atlas 19->9 -10");
        events.push_back("completed");
        EXPECT_EQ(r.events, events);

        // Destroyed mechs are left out because their blast goes past the empty armor. For the
        // survivors an uncontained blast takes the center torso from 47 to 27, wherever the
        // ammunition was.
        if (!c.destroyed) {
            // The damage went where it should: 10 vented at the ammunition, 20 into the center torso.
            const char* hit = c.has_case ? c.blast_location : "center_torso";
            const int before = c.has_case ? armor_before : c.ct_armor;
            EXPECT_EQ(mech->armor.get(hit).get_int("current"), before - (c.has_case ? 10 : 20));
        }
        EXPECT_EQ(mech->is_destroyed, c.destroyed);
        // Nothing may stay pending after the phase, or a later check could announce the same loss
        // again.
        EXPECT_FALSE(mech->needs_destruction_announcement());
        if (c.destroyed) {
            EXPECT_EQ(mech->death_reason, "Ammo explosion");
        }
        // CASE empties the ammunition where it vented; an uncontained blast leaves it.
        if (c.ammo_location) {
            // Ammunition in the left torso with CASE there goes from 6 to 0; with CASE in the
            // right torso it stays at 6.
            const int ammo_left = static_cast<int>(mech->weapons[1].get_int("ammo"));
            EXPECT_EQ(ammo_left, c.has_case ? 0 : 6);
        }
    }
}

TEST_F(HeatPhase, ADestroyedMechIsAnnouncedOnceAndTheOthersGoOn) {
    Mech* doomed = add(player, "Atlas", 19);
    set_points(doomed->armor, "center_torso", 0);
    // One point of structure and no armor cannot absorb the 20 points of an uncontained blast.
    set_points(doomed->structure, "center_torso", 1);
    add(enemy, "Hunchback", 0);
    // These four dice are all for the Atlas: 12 avoids the shutdown and 2 sets off the ammunition.
    // The Hunchback at 0 heat rolls none.
    script_dice({6, 6, 1, 1});
    run_at_once();
    int destroyed = 0, end_checks = 0;
    for (const std::string& e : recorder.events) {
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test; its boolean result adds 0 or 1.
        destroyed += e.rfind("destroyed ", 0) == 0;
        end_checks += e == "end check";
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(end_checks, 1);
    EXPECT_EQ(recorder.events.back(), "completed");
    EXPECT_NE(recorder.time_of("processed Hunchback 0->0 -0"), -1.0);

    // The next phase leaves the wreck alone.
    recorder.events.clear();
    run_at_once();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "processing Hunchback",
                                                         "processed Hunchback 0->0 -0", "completed"}));
}

TEST_F(HeatPhase, OnePhaseAtATime) {
    test::TreeHarness h;
    manager.set_scene_tree(h.tree.get());
    add(player, "Atlas", 0);
    Task<> first = manager.process_heat_phase();
    // The first call is waiting in its pause, so this one has to return finished and leave no
    // trace. The list below therefore holds a single "started".
    Task<> second = manager.process_heat_phase();
    EXPECT_TRUE(second.done());
    h.advance(2.0);
    EXPECT_TRUE(first.done());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "processing Atlas",
                                                         "processed Atlas 0->0 -0", "completed"}));
    // Finished: the next round's phase may start.
    Task<> next = manager.process_heat_phase();
    // The running flag is back up, which tells a real new phase from another refused call.
    EXPECT_TRUE(manager.is_phase_running());
    h.advance(2.0);
    EXPECT_TRUE(next.done());
}

TEST_F(HeatPhase, UnitsGoneDuringThePausesArePassedOver) {
    test::TreeHarness h;
    manager.set_scene_tree(h.tree.get());
    add(player, "Atlas", 0);
    Mech* wrecked = add(enemy, "Hunchback", 25);
    Mech* freed = add(enemy, "Locust", 25);
    Task<> task = manager.process_heat_phase();
    // Both losses happen while the phase waits before the Atlas, after it has started with all
    // three mechs alive.
    wrecked->is_destroyed = true;
    // The slot is emptied but the enemy list keeps its raw pointer, so the manager has to
    // recognise a freed mech without reading through that pointer.
    owned.back().reset(); // the Locust's node is gone
    (void)freed;
    h.advance(5.0);
    EXPECT_TRUE(task.done());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "processing Atlas",
                                                         "processed Atlas 0->0 -0", "completed"}));
    // At 25 heat either Hunchback or Locust would have rolled, so zero draws means neither reached
    // its checks.
    EXPECT_EQ(Random::global().draw_count(), 0u);
}

TEST(HeatPhaseLifetime, AManagerFreedMidPhaseStopsQuietly) {
    test::TreeHarness h;
    auto mech = make_mech("Atlas", 0);
    std::vector<Mech*> players{mech.get()}, none;
    // Held by pointer and not taken from the fixture, because the manager has to be destroyed in
    // the middle of a test.
    auto manager = std::make_unique<BattleHeatManager>();
    int processed = 0;
    manager->mech_heat_processing_started.connect([&](Mech*) { ++processed; });
    manager->set_mechs(players, none);
    manager->set_scene_tree(h.tree.get());
    Task<> task = manager->process_heat_phase();
    // The task and the tree's timer outlive the manager here. When the 1.2 second pause runs out,
    // the resumed phase must notice this before it touches any member.
    manager.reset();
    h.advance(3.0);
    EXPECT_EQ(processed, 0);
}
