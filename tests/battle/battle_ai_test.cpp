// The computer opponent on the manual clock against a fake battle scene: what each phase calls and when
// (think delays, immediate completions, never a completion after an attack), the movement type and
// destination rules, target choice, the heat-managed weapon choice and the physical attack kind. No
// decision may draw from the global generator.
#include "battle/battle_ai.hpp"
#include "battle/battle_movement_handler.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/random.hpp"
#include "foundation/log.hpp"
#include "rules/line_of_sight.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

using Difficulty = BattleAI::Difficulty;
// Plain integers, because the movement tests compare them with `plan.movement_type` and
// `movement_type_used`; a unit that has started no movement holds 0 there.
constexpr int WALK = 1;
constexpr int RUN = 2;
constexpr int JUMP = 3;
// Waits end on the first frame at or after their time.
constexpr double FRAME = 1.0 / 60.0;

// Seconds on the host's clock. Recorded calls, completions and the start of a run all use it, so
// their differences compare directly with the think delays.
double now() {
    return static_cast<double>(Host::get().ticks_usec()) / 1e6;
}

// The tests treat ammo -1 as usable and 0 as empty, so a case that needs a dry weapon overwrites
// the key afterwards. With the default bands a weapon reaches 9 hexes: short to 3, medium to 6,
// long to 9.
Value weapon(const char* name, double damage, double heat, int short_range = 3, int medium_range = 6,
             int long_range = 9) {
    return Value(Dict{{"name", name},
                      {"damage", damage},
                      {"heat", heat},
                      {"short_range", short_range},
                      {"medium_range", medium_range},
                      {"long_range", long_range},
                      {"ammo", -1}});
}

// One armor or structure location in the shape that `health_fraction` adds up.
Value points(double current, double maximum) {
    return Value(Dict{{"current", current}, {"max", maximum}});
}

// Everything the opponent asked of the scene, with the time it asked.
struct FakeScene : BattleAIHost {
    // One record serves all three kinds of call, and fields that a kind does not use stay empty or
    // zero. The overrides fill it by position, so a new or reordered field has to be carried into
    // each `push_back`.
    struct Call {
        std::string what;
        Mech* unit = nullptr;
        Mech* target = nullptr;
        HexCoord hex;
        // Positions in the attacker's weapon list, in the order they were chosen: {1, 0} means the
        // second weapon comes first.
        std::vector<int> indices;
        int range = 0;
        std::string kind;
        double time = 0.0;
    };
    std::vector<Call> calls;
    TurnManager* turn_manager = nullptr;

    // Only records: the unit stays on its hex and the activation stays open. Tests can therefore
    // run several turns from the same position, and a completion count of 0 after a move or an
    // attack shows that the opponent did not complete it itself.
    void _move_unit_to_hex(Mech* unit, HexCoord hex) override {
        calls.push_back({"move", unit, nullptr, hex, {}, 0, "", now()});
    }
    void execute_weapon_attack(Mech* attacker, Mech* target, std::vector<int> indices, int range) override {
        calls.push_back({"fire", attacker, target, {}, std::move(indices), range, "", now()});
    }
    void execute_physical_attack(Mech* attacker, Mech* target, const std::string& kind) override {
        calls.push_back({"physical", attacker, target, {}, {}, 0, kind, now()});
    }
    TurnManager* get_turn_manager() override { return turn_manager; }
};

// Joins a real opponent, grid and turn sequencer to the fake scene. What the opponent does is read
// from two places: `scene.calls` for the actions it asked for, and the sequencer's index and
// `completion_times` for activations it ended itself.
class BattleAITest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The generator is shared by the whole process, so a script or draw count left by an
        // earlier test would otherwise show up here.
        Random::global().clear_script();
        Random::global().reset_draw_count();
        // DEBUG lines are printed only by debug builds.
        Host::get().set_debug_build(true);
        h.tree->add_service(std::make_unique<Log>());
        grid = std::make_unique<HexGrid>();
        grid->hex_data = HexCellMap(12, 16);
        for (auto [hex, cell] : grid->hex_data)
            cell.set_map_walkable(true);
        // A sequencer with spare activations, the first one open: each completion moves its index on by
        // one and opens the next.
        for (int i = 0; i < 4; ++i)
            spare.push_back(std::make_unique<Mech>());
        for (auto& m : spare)
            turn_manager.units_to_activate.push_back(m.get());
        turn_manager.current_phase = GameEnums::TurnPhase::WEAPON_ATTACK;
        turn_manager.activate_next_unit();
        // Connected only after the first activation was opened, so that opening leaves no entry.
        // The first time in the list then belongs to a completion made during the test.
        turn_manager.unit_activated.connect([this](Mech*) { completion_times.push_back(now()); });
        // The tree owns the node; `ai` is a bare pointer to it and is not to be used once the node
        // has been freed.
        ai = h.tree->root()->add_child_as(std::make_unique<BattleAI>());
        scene.turn_manager = &turn_manager;
        // The player list is still empty here. Tests add to it and even swap its entries later and
        // expect the opponent to notice, so `setup` has to keep referring to this vector rather
        // than to a copy.
        ai->setup(grid.get(), players, &scene);
    }
    void TearDown() override { Random::global().clear_script(); }

    // Mechs are held by `unique_ptr`, so the returned pointer stays valid while `owned` grows.
    // With a null `side` the mech stands on the board without being a target, which is how the
    // tests build both the acting unit and the "Wall" obstacles.
    Mech* add_mech(const std::string& name, HexCoord hex, std::vector<Mech*>* side) {
        owned.push_back(std::make_unique<Mech>());
        Mech* m = owned.back().get();
        m->mech_name = name;
        m->hex_position = hex;
        m->armor = Dict{{"center_torso", points(100, 100)}};
        // With no structure locations, the single armor location alone decides the health
        // fraction.
        m->structure = Dict{};
        grid->set_unit(hex, m);
        if (side) side->push_back(m);
        return m;
    }
    Mech* add_player(const std::string& name, HexCoord hex) { return add_mech(name, hex, &players); }
    // The fixed name "Hunter" is what the log assertions look for.
    Mech* add_unit(HexCoord hex, Array weapons = {}) {
        Mech* m = add_mech("Hunter", hex, nullptr);
        m->weapons = std::move(weapons);
        return m;
    }
    // Replaces the whole armor table, so 0.14 becomes 14 of 100 points. The result equals
    // `fraction` only while the structure table is empty, as `add_mech` leaves it.
    static void set_health(Mech* m, double fraction) {
        m->armor = Dict{{"center_torso", points(fraction * 100, 100)}};
    }
    void block(HexCoord hex) { grid->hex_data.at(hex).set_map_walkable(false); }

    // Runs one activation to its end on the manual clock.
    void run(Mech* unit, GameEnums::TurnPhase phase) {
        start = now();
        Task<> task = ai->execute_ai_turn(unit, phase);
        // One second outlasts the longest think delay, 0.4 s on HARD, so a turn that waits only
        // for that delay is finished when this returns.
        h.advance(1.0);
        // A fatal assertion in a helper leaves only the helper: the calling test goes on with its
        // own checks after a failure here.
        ASSERT_TRUE(task.done());
    }
    // The sequencer's index starts at 0 with the first spare unit open, so it doubles as the
    // number of completions. A test that counts afresh for each run has to set the index back to
    // 0.
    int completions() const { return turn_manager.current_unit_index; }
    // Looks at the first recorded completion only, so `completion_times` has to be emptied between
    // runs that each complete. Without a completion the result is -1, which matches no expected
    // delay.
    double completed_after() const { return completion_times.empty() ? -1.0 : completion_times[0] - start; }
    // A substring search over everything captured since the fixture was built, not just over the
    // last run.
    bool printed(const std::string& text) const {
        return std::any_of(output.printed.begin(), output.printed.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    test::TreeHarness h;
    OutputCapture output;
    std::unique_ptr<HexGrid> grid;
    std::vector<std::unique_ptr<Mech>> owned;
    // Kept apart from `owned` because several tests empty that list in a loop, while the sequencer
    // goes on holding pointers to these units.
    std::vector<std::unique_ptr<Mech>> spare;
    std::vector<Mech*> players;
    TurnManager turn_manager;
    std::vector<double> completion_times;
    FakeScene scene;
    BattleAI* ai = nullptr;
    double start = 0.0;
};

// --- Difficulty and its table ---

TEST_F(BattleAITest, EachLevelWaitsItsThinkDelayBeforeMoving) {
    struct Case {
        Difficulty level;
        double delay;
    };
    for (Case c : {Case{Difficulty::EASY, 0.2}, Case{Difficulty::NORMAL, 0.3}, Case{Difficulty::HARD, 0.4}}) {
        SCOPED_TRACE(BattleAI::difficulty_name(c.level));
        // The player list and the grid hold bare pointers to these mechs, so all three are emptied
        // together before anything uses them again. A leftover entry would be a dangling target or
        // an occupied hex in the next round.
        owned.clear();
        players.clear();
        scene.calls.clear();
        grid->hex_data = HexCellMap(12, 16);
        ai->set_difficulty(c.level);
        add_player("Atlas", {5, 2});
        Mech* unit = add_unit({5, 12}, {weapon("Medium Laser", 5, 3)});
        run(unit, GameEnums::TurnPhase::MOVEMENT);
        ASSERT_EQ(scene.calls.size(), 1u);
        EXPECT_EQ(scene.calls[0].what, "move");
        // The tolerance is one frame because a wait ends on a frame, not at its exact time: a
        // delay of 0.2 s is about 12 frames and may take one more through rounding.
        EXPECT_NEAR(scene.calls[0].time - start, c.delay, FRAME);
        EXPECT_EQ(completions(), 0) << "the scene completes a computer move";
    }
    EXPECT_TRUE(printed("[AI] Difficulty set to: EASY"));
    EXPECT_TRUE(printed("[AI] Difficulty set to: HARD"));
}

TEST_F(BattleAITest, AnInvalidLevelKeepsTheCurrentTable) {
    // HARD is set first because NORMAL is the default: starting from NORMAL, a fall back to the
    // default could not be told from keeping the current level.
    ai->set_difficulty(Difficulty::HARD);
    ai->set_difficulty(static_cast<Difficulty>(3));
    EXPECT_EQ(ai->difficulty, Difficulty::HARD);
    EXPECT_EQ(ai->get_config(), BattleAI::difficulty_config(Difficulty::HARD));
    EXPECT_FALSE(output.warnings.empty());
}

TEST_F(BattleAITest, NewNodeUsesTheNormalRow) {
    // Neither in a tree nor given a `setup` call, so the table row has to be in place from
    // construction.
    BattleAI fresh;
    EXPECT_EQ(fresh.difficulty, Difficulty::NORMAL);
    EXPECT_DOUBLE_EQ(fresh.get_config().get_float("think_delay"), 0.3);
    EXPECT_DOUBLE_EQ(fresh.get_config().get_float("retreat_threshold"), 0.15);
}

// Every row of the table, key by key: a slipped weight changes play without failing anything else.
TEST(BattleAIDifficulty, TableRows) {
    struct Row {
        Difficulty level;
        double aggression;
        bool heat_management;
        bool use_cover;
        double weak;
        double close;
        int min_attack_range;
        bool fire_all;
        double retreat;
        double think_delay;
        double accuracy_penalty;
    };
    // All three levels prefer the same movement, so it is checked once for each row and has no
    // column in `Row`.
    const int run = static_cast<int>(GameEnums::MovementType::RUN);
    for (const Row& r : {Row{Difficulty::EASY, 1.0, false, false, 0.2, 1.0, 0, true, 0.0, 0.2, 0.3},
                         Row{Difficulty::NORMAL, 0.7, true, false, 0.5, 0.5, 1, false, 0.15, 0.3, 0.0},
                         Row{Difficulty::HARD, 0.6, true, true, 0.8, 0.3, 2, false, 0.1, 0.4, 0.0}}) {
        SCOPED_TRACE(BattleAI::difficulty_name(r.level));
        const Dict row = BattleAI::difficulty_config(r.level);
        // Ten columns of `Row` besides the level, plus `preferred_movement`. A key added to the
        // table without a check here fails on this count.
        EXPECT_EQ(row.size(), 11u);
        EXPECT_DOUBLE_EQ(row.get_float("aggression", -1), r.aggression);
        // The fallback is the opposite of the expected value, so a missing key fails instead of
        // passing by luck. The -1 fallbacks of the numeric keys do the same.
        EXPECT_EQ(row.get_bool("heat_management", !r.heat_management), r.heat_management);
        EXPECT_EQ(row.get_bool("use_cover", !r.use_cover), r.use_cover);
        EXPECT_DOUBLE_EQ(row.get_float("target_priority_weak", -1), r.weak);
        EXPECT_DOUBLE_EQ(row.get_float("target_priority_close", -1), r.close);
        EXPECT_EQ(row.get_int("preferred_movement", -1), run);
        EXPECT_EQ(row.get_int("min_attack_range", -1), r.min_attack_range);
        EXPECT_EQ(row.get_bool("fire_all_weapons", !r.fire_all), r.fire_all);
        EXPECT_DOUBLE_EQ(row.get_float("retreat_threshold", -1), r.retreat);
        EXPECT_DOUBLE_EQ(row.get_float("think_delay", -1), r.think_delay);
        EXPECT_DOUBLE_EQ(row.get_float("accuracy_penalty", -1), r.accuracy_penalty);
    }
}

// --- Measures ---

TEST(BattleAIMeasures, HealthFractionCountsEveryArmorAndStructureLocation) {
    Mech m;
    m.armor = Dict{{"center_torso", points(10, 20)}, {"center_torso_rear", points(0, 10)}};
    m.structure = Dict{{"center_torso", points(5, 10)}};
    // Points are pooled over all locations: (10 + 0 + 5) / (20 + 10 + 10) = 0.375. Averaging the
    // three locations' own fractions would give 0.333.
    EXPECT_DOUBLE_EQ(BattleAI::health_fraction(m), 15.0 / 40.0);
    m.armor = Dict{};
    m.structure = Dict{};
    EXPECT_DOUBLE_EQ(BattleAI::health_fraction(m), 0.0) << "nothing left to count";
}

TEST(BattleAIMeasures, OptimalRangeIsTheDamageWeightedMediumBand) {
    auto destroyed = [](Value w) {
        w.dict().set("destroyed", true);
        return w;
    };
    auto empty = [](Value w) {
        w.dict().set("ammo", 0);
        return w;
    };
    Value short_only = Value(Dict{{"damage", 10}, {"short_range", 4}});
    // Catalogue entries name their bands the other way round, `range_medium` instead of
    // `medium_range`, and both spellings have to be understood.
    Value catalogue = Value(Dict{{"damage", 10}, {"range_short", 2}, {"range_medium", 12}});
    struct Case {
        const char* what;
        Array weapons;
        int expected;
    };
    // The range is the sum of medium band x damage, divided by the total damage. The weighted case
    // gives (6 x 20 + 14 x 10) / 30 = 8.67, cut to 8; with the empty LRM at 20 damage it is (120 +
    // 280) / 40 = 10. With no damage to divide by, the result is 6, not the Flamer's own band of
    // 2.
    const Case cases[] = {
        {"no weapons", {}, 6},
        {"weighted and truncated", {weapon("AC", 20, 7, 3, 6, 9), weapon("LRM", 10, 6, 7, 14, 21)}, 8},
        {"destroyed weapons do not count",
         {weapon("AC", 20, 7), destroyed(weapon("LRM", 10, 6, 7, 14, 21))},
         6},
        {"empty weapons still count", {weapon("AC", 20, 7), empty(weapon("LRM", 20, 6, 7, 14, 21))}, 10},
        {"short band when the medium one is absent", {short_only}, 4},
        {"catalogue bands", {catalogue}, 12},
        {"no damage at all", {weapon("Flamer", 0, 3, 1, 2, 3)}, 6},
    };
    for (const Case& c : cases) {
        Mech m;
        m.weapons = c.weapons;
        EXPECT_EQ(BattleAI::optimal_range(m), c.expected) << c.what;
    }
}

TEST(BattleAIMeasures, ThreatAndEffectiveness) {
    Mech target;
    Value broken = weapon("PPC", 10, 10, 6, 12, 18);
    broken.dict().set("destroyed", true);
    target.weapons = {weapon("AC", 20, 7, 3, 6, 9), weapon("LRM", 10, 6, 7, 14, 21), broken};
    // Sums the damage of the weapons that still reach, with the long band's edge included. At 9
    // the AC and the LRM give 20 + 10; at 10 only the LRM is left. The broken PPC would reach 18
    // hexes but adds nothing.
    EXPECT_DOUBLE_EQ(BattleAI::threat_at(target, 9), 30.0);
    EXPECT_DOUBLE_EQ(BattleAI::threat_at(target, 10), 10.0);

    // Effectiveness is damage per heat x band factor x damage. For 5 damage at 2 heat that is 2.5
    // x 1.5 x 5 = 18.75 in the short band, 12.5 in the medium and 7.5 in the long one, and 0 from
    // the first hex beyond. Each band includes its last hex.
    const Dict laser = weapon("ML", 5, 2).dict();
    EXPECT_DOUBLE_EQ(BattleAI::weapon_effectiveness(laser, 3), 2.5 * 1.5 * 5);
    EXPECT_DOUBLE_EQ(BattleAI::weapon_effectiveness(laser, 6), 2.5 * 1.0 * 5);
    EXPECT_DOUBLE_EQ(BattleAI::weapon_effectiveness(laser, 9), 2.5 * 0.6 * 5);
    EXPECT_DOUBLE_EQ(BattleAI::weapon_effectiveness(laser, 10), 0.0);
    EXPECT_DOUBLE_EQ(BattleAI::weapon_effectiveness(Dict{{"damage", 4}}, 1), 4 * 1.5 * 4) << "no heat: 1";
}

// --- Weapon choice ---

TEST(BattleAIWeapons, HeatManagedChoice) {
    Value ml = weapon("ML", 5, 3);
    Value ppc = weapon("PPC", 15, 10);
    Value small = weapon("Small", 2, 1);
    // This weapon and the dry one have 50 damage for 1 heat, so either would head the list if it
    // were wrongly counted as an option.
    Value out_of_range = weapon("SL", 50, 1, 1, 2, 2);
    Value dry = weapon("AC", 50, 1);
    dry.dict().set("ammo", 0);
    struct Case {
        const char* what;
        int heat;
        int capacity;
        Array weapons;
        std::vector<int> expected;
    };
    // The expected picks fit a budget of capacity - 10 - heat, never below 0: 30 - 10 - 12 = 8,
    // and 30 - 10 - 18 = 2, which takes Small (1) but not ML (3). The PPC may exceed the budget
    // while the heat is still below 18; firing it at 12 brings the heat to 22, so a second one is
    // refused. Candidates are taken by effectiveness at 3 hexes: PPC 33.75, ML 12.5, Small 6.
    const Case cases[] = {
        {"budget 8: the over-budget heavy weapon still fires", 12, 30, {ml, ppc}, {1}},
        {"a second heavy weapon would pass heat 18", 12, 30, {ppc, ppc, ml}, {0}},
        {"heat 17 still allows the heavy weapon", 17, 30, {ml, ppc, small}, {1}},
        {"heat 18 leaves only what fits", 18, 30, {ml, ppc, small}, {2}},
        {"cool unit fires what fits, most effective first", 0, 30, {ml, ppc, small}, {1, 0, 2}},
        {"nothing fits: the most effective alone", 25, 30, {ml, small}, {0}},
        {"out of range and empty weapons are no options", 0, 30, {out_of_range, dry}, {}},
        {"a tiny capacity leaves budget 0", 0, 4, {small, Value(Dict{{"damage", 1}, {"heat", 0}})}, {1}},
    };
    for (const Case& c : cases) {
        Mech m;
        m.heat = c.heat;
        m.heat_capacity = c.capacity;
        m.weapons = c.weapons;
        EXPECT_EQ(BattleAI::heat_managed_weapons(m, 3), c.expected) << c.what;
    }
}

TEST(BattleAIWeapons, FireAllTakesEveryUsableWeaponInListOrder) {
    Mech m;
    m.heat = 29;
    Value broken = weapon("PPC", 10, 10);
    broken.dict().set("destroyed", true);
    Value dry = weapon("AC", 20, 7);
    dry.dict().set("ammo", 0);
    m.weapons = {weapon("ML", 5, 3), broken, dry, weapon("SL", 3, 1, 1, 2, 3),
                 weapon("LRM", 10, 6, 7, 14, 21)};
    // Heat 29 holds nothing back here. The two broken or dry weapons are skipped and SL ends at 3
    // hexes, yet the indices still refer to the full list, so LRM stays 4.
    EXPECT_EQ(BattleAI::fire_all_weapons(m, 5), (std::vector<int>{0, 4}));
}

// --- Movement ---

TEST_F(BattleAITest, MovementType) {
    // The cases pin the order of the rules: critical health first, then heat, then distance.
    // Critical means below the level's `retreat_threshold`, 0.15 on NORMAL, so 0.14 is critical
    // and 0.16 is not. EASY has a threshold of 0 and no heat management, which is why it still
    // runs at 5 % health and heat 25.
    struct Case {
        const char* what;
        Difficulty level;
        double health;
        int heat;
        int jump_mp;
        int distance;
        int expected;
    };
    // The unit's optimal range is 6 (one medium laser).
    const Case cases[] = {
        {"NORMAL at 14 % walks", Difficulty::NORMAL, 0.14, 0, 0, 5, WALK},
        {"NORMAL at 14 % jumps when closer than 3", Difficulty::NORMAL, 0.14, 0, 4, 2, JUMP},
        {"critical comes before heat", Difficulty::NORMAL, 0.14, 25, 4, 2, JUMP},
        {"NORMAL at 16 % runs", Difficulty::NORMAL, 0.16, 0, 0, 5, RUN},
        {"NORMAL walks at heat 20", Difficulty::NORMAL, 1.0, 20, 0, 5, WALK},
        {"NORMAL runs at heat 19", Difficulty::NORMAL, 1.0, 19, 0, 5, RUN},
        {"heat comes before distance", Difficulty::NORMAL, 1.0, 20, 0, 11, WALK},
        {"far beyond the optimal range: run", Difficulty::HARD, 1.0, 0, 4, 11, RUN},
        {"HARD at heat 19 jumps when close", Difficulty::HARD, 1.0, 19, 4, 3, JUMP},
        {"HARD without jump jets runs", Difficulty::HARD, 1.0, 0, 0, 3, RUN},
        {"NORMAL never jumps in", Difficulty::NORMAL, 1.0, 0, 4, 3, RUN},
        {"EASY jumps from afar", Difficulty::EASY, 1.0, 0, 4, 7, JUMP},
        {"EASY runs at 6", Difficulty::EASY, 1.0, 0, 4, 6, RUN},
        {"EASY is never critical", Difficulty::EASY, 0.05, 25, 4, 2, RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned.clear();
        players.clear();
        grid->hex_data = HexCellMap(12, 16);
        ai->set_difficulty(c.level);
        // Both mechs stand in column 5, where the hex distance is the difference in rows: distance
        // 11 puts the player on row 2.
        add_player("Atlas", {5, 13 - c.distance});
        Mech* unit = add_unit({5, 13}, {weapon("ML", 5, 3)});
        set_health(unit, c.health);
        unit->heat = c.heat;
        unit->jump_mp = c.jump_mp;
        // Planning alone needs no clock and no scene call, but it does change the unit: the chosen
        // movement type is already started when it returns.
        BattleAI::MovementPlan plan = ai->plan_movement(*unit);
        EXPECT_EQ(plan.movement_type, c.expected);
        EXPECT_EQ(unit->movement_type_used, c.expected) << "the type is started on the unit";
    }
}

TEST_F(BattleAITest, NoVisibleTargetEndsTheActivationAtOnce) {
    add_player("Atlas", {5, 2});
    // Stands in the column between the two mechs. It is not in the player list, so it blocks the
    // view without becoming a target itself.
    add_mech("Wall", {5, 6}, nullptr);
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    for (auto phase : {GameEnums::TurnPhase::MOVEMENT, GameEnums::TurnPhase::WEAPON_ATTACK}) {
        // Both the times and the index are reset, so each phase is seen to complete exactly once
        // by itself.
        completion_times.clear();
        turn_manager.current_unit_index = 0;
        run(unit, phase);
        EXPECT_EQ(completions(), 1);
        // Exactly zero, not within a frame: the activation ends in the call itself, before any
        // wait.
        EXPECT_DOUBLE_EQ(completed_after(), 0.0);
    }
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(unit->movement_type_used, 0) << "no movement was started";
    EXPECT_TRUE(printed("Unit CANNOT see target | unit=Hunter, target=Atlas"));
    EXPECT_TRUE(printed("No valid targets with line of sight"));
}

// The only reachable hex lies right behind the unit, whose own body then hides the target.
TEST_F(BattleAITest, NormalNeverMovesWhereTheTargetIsHidden) {
    add_player("Atlas", {5, 4});
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    unit->walk_mp = 1; // one point: the neighbours only
    const HexCoord open_neighbour{6, 10};
    for (HexCoord n : grid->get_neighbors({5, 10}))
        if (n != open_neighbour) block(n);
    // A unit on the open neighbour's sight line that the unit's own line does not cross.
    const std::vector<HexCoord> own_line = LineOfSight::get_line_hexes({5, 10}, {5, 4});
    for (HexCoord hex : LineOfSight::get_line_hexes(open_neighbour, {5, 4})) {
        // The wall may not stand on the unit's own sight line. It would then hide the target from
        // the current hex too, and the turn would end for lack of a visible target, before any hex
        // was judged.
        if (hex == HexCoord{5, 10} || std::count(own_line.begin(), own_line.end(), hex)) continue;
        add_mech("Wall", hex, nullptr);
        break;
    }
    run(unit, GameEnums::TurnPhase::MOVEMENT);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(completions(), 1);
    EXPECT_DOUBLE_EQ(completed_after(), 0.0) << "no think delay when staying";
    // Separates this ending from the one without a visible target: there no movement type was
    // started, here the run was started and only the search for a destination came up empty.
    EXPECT_EQ(unit->movement_type_used, RUN);
}

// Seen from a hex the unit could move to, the hex it would leave is empty: the unit never hides a target
// from itself.
TEST_F(BattleAITest, TheUnitsOwnHexDoesNotHideItsTargetFromAnotherHex) {
    Mech* target = add_player("Atlas", {5, 4});
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    EXPECT_TRUE(ai->has_line_of_sight_from(*unit, {5, 11}, *target));
    ai->set_difficulty(Difficulty::NORMAL);
    // The score is optional: a hex without a view of the target has no score at all, rather than a
    // low one that could still win.
    EXPECT_TRUE(ai->score_hex(*unit, {5, 11}, *target, false).has_value());
    EXPECT_EQ(grid->get_unit({5, 10}), unit) << "the board is left as it was";
    // Another unit in the way does hide the target, so only the moving unit itself is left out of
    // the sight check.
    add_mech("Wall", {5, 7}, nullptr);
    EXPECT_FALSE(ai->has_line_of_sight_from(*unit, {5, 11}, *target));
    EXPECT_FALSE(ai->score_hex(*unit, {5, 11}, *target, false).has_value());
}

TEST_F(BattleAITest, EasyClosesInOnTheNearestHex) {
    ai->set_difficulty(Difficulty::EASY);
    Mech* target = add_player("Atlas", {5, 2});
    Mech* unit = add_unit({5, 12});
    run(unit, GameEnums::TurnPhase::MOVEMENT);
    ASSERT_EQ(scene.calls.size(), 1u);
    // RUN with walk 3 gives 4 points over open ground: four hexes closer.
    EXPECT_EQ(hex_distance(scene.calls[0].hex, target->hex_position), 6);
    EXPECT_EQ(scene.calls[0].unit, unit);
}

// The board's reach charges no turns. A unit facing away from its target must turn before it closes in,
// and at every level the hex it moves to is one the player's own movement would offer it: its cost,
// turning included, within the points the unit has.
TEST_F(BattleAITest, EveryLevelMovesOnlyWhereItsPointsReachTurnsIncluded) {
    for (Difficulty level : {Difficulty::EASY, Difficulty::NORMAL, Difficulty::HARD}) {
        SCOPED_TRACE(static_cast<int>(level));
        scene.calls.clear();
        ai->set_difficulty(level);
        // Mechs of earlier levels stay in `owned` until the test ends, so this marks where the
        // current round's mechs begin for the clean-up below.
        const size_t first_new = owned.size();
        Mech* target = add_player("Atlas", {5, 13});
        Mech* unit = add_unit({5, 3});
        unit->facing = 0; // north, the target due south
        run(unit, GameEnums::TurnPhase::MOVEMENT);
        ASSERT_EQ(scene.calls.size(), 1u);
        const HexCoord destination = scene.calls[0].hex;
        // Asked after the turn, which works because the fake scene left the unit on its starting
        // hex with its movement already started; the reach is therefore that of the turn just
        // played.
        const ReachEntry* entry = BattleMovementHandler::legal_reach(*unit, *grid).find(destination);
        ASSERT_NE(entry, nullptr) << destination.q << "," << destination.r;
        EXPECT_LE(entry->cost, unit->current_movement);
        EXPECT_LT(hex_distance(destination, target->hex_position), 10);
        // Takes the round's mechs off the board but keeps them alive. Their `hex_position` is
        // still the hex they occupy, as no recorded move was carried out.
        for (size_t i = first_new; i < owned.size(); ++i)
            grid->set_unit(owned[i]->hex_position, nullptr);
        players.clear();
    }
}

TEST_F(BattleAITest, HexScore) {
    Mech* target = add_player("Atlas", {5, 2});
    Mech* unit = add_unit({5, 12}, {weapon("ML", 5, 3)});
    struct Case {
        Difficulty level;
        HexCoord hex;
        bool critical;
        double expected;
    };
    // The base is 100 / (1 + |d' - 6|), with d' the distance from the hex to the target and d0 =
    // 10 the unit's present one. NORMAL at {5, 9} scores 50 + 3 x 20 x 0.7 = 92. For the critical
    // unit the approach term turns negative, -1 x 20 x 0.6 = -12, and a bonus of 20 for moving
    // away outweighs it.
    const Case cases[] = {
        // d' 7 beyond the optimal 6: 100 / 2 + (10 - 7) x 20 x aggression.
        {Difficulty::NORMAL, {5, 9}, false, 50 + 42},
        // HARD also pays 0.3 x exposure (10 / 7 from the target).
        {Difficulty::HARD, {5, 9}, false, 50 + 36 - 0.3 * 10.0 / 7.0},
        // d' 1: 100 / 6, too close (HARD -10), adjacent (NORMAL -5, HARD -15), exposure 10.
        {Difficulty::NORMAL, {5, 3}, false, 100.0 / 6 - 5},
        {Difficulty::HARD, {5, 3}, false, 100.0 / 6 - 10 - 15 - 3},
        // A critical HARD unit likes moving away: d' 11 > d0 10.
        {Difficulty::HARD, {6, 12}, true, 100.0 / 6 + (10 - 11) * 12 + 20},
    };
    for (const Case& c : cases) {
        ai->set_difficulty(c.level);
        std::optional<double> score = ai->score_hex(*unit, c.hex, *target, c.critical);
        ASSERT_TRUE(score.has_value());
        EXPECT_NEAR(*score, c.expected, 1e-9) << BattleAI::difficulty_name(c.level) << " " << c.hex;
    }
    EXPECT_FALSE(ai->score_hex(*unit, target->hex_position, *target, false)) << "occupied";
}

TEST_F(BattleAITest, HardCountsCoverByTerrain) {
    Mech* target = add_player("Atlas", {5, 2});
    Mech* unit = add_unit({5, 12}, {weapon("ML", 5, 3)});
    const HexCoord hex{3, 9};
    // Changes the terrain for good, which is harmless because each call sets it again before
    // scoring. The optional is read unchecked, so the hex has to stay free and in view of the
    // target on every terrain listed.
    auto score_on = [&](TerrainType::Type terrain) {
        grid->hex_data.at(hex).terrain = terrain;
        return *ai->score_hex(*unit, hex, *target, false);
    };
    struct Case {
        TerrainType::Type terrain;
        double hard_bonus;
    };
    const Case cases[] = {{TerrainType::FOREST, 10},     {TerrainType::WATER, 5},
                          {TerrainType::ICE, 7.5},       {TerrainType::HEAVY_WOODS, 0},
                          {TerrainType::LIGHT_WOODS, 0}, {TerrainType::BUILDING, 0}};
    for (Difficulty level : {Difficulty::NORMAL, Difficulty::HARD}) {
        ai->set_difficulty(level);
        // The clear-ground score differs between levels, so it is taken anew for each; subtracting
        // it leaves only the cover bonus, which has to be 0 on NORMAL.
        const double open = score_on(TerrainType::CLEAR);
        for (const Case& c : cases)
            EXPECT_NEAR(score_on(c.terrain) - open, level == Difficulty::HARD ? c.hard_bonus : 0.0, 1e-9)
                << BattleAI::difficulty_name(level) << " terrain " << c.terrain;
    }
}

// --- Targets ---

TEST_F(BattleAITest, EasyShootsTheClosestOthersTheBestTarget) {
    // Near is 3 hexes away at full health, Weak 5 hexes away at 20 %. Both are within the laser's
    // 9, so range rules out neither and the choice shows how the level weighs distance against
    // weakness.
    Mech* near = add_player("Near", {5, 7});
    Mech* weak = add_player("Weak", {7, 5});
    set_health(weak, 0.2);
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    ASSERT_EQ(hex_distance(unit->hex_position, weak->hex_position), 5);
    struct Case {
        Difficulty level;
        Mech* expected;
    };
    for (Case c :
         {Case{Difficulty::EASY, near}, Case{Difficulty::NORMAL, weak}, Case{Difficulty::HARD, weak}}) {
        scene.calls.clear();
        ai->set_difficulty(c.level);
        run(unit, GameEnums::TurnPhase::WEAPON_ATTACK);
        ASSERT_EQ(scene.calls.size(), 1u);
        EXPECT_EQ(scene.calls[0].target, c.expected) << BattleAI::difficulty_name(c.level);
        EXPECT_EQ(scene.calls[0].range, hex_distance(unit->hex_position, c.expected->hex_position));
    }
    EXPECT_EQ(completions(), 0) << "an attack is completed by the scene, never here";
}

TEST_F(BattleAITest, EqualScoresGoToTheFirstListed) {
    add_player("First", {3, 8});
    add_player("Second", {7, 6});
    Mech* unit = add_unit({5, 9}, {weapon("ML", 5, 3)});
    ASSERT_EQ(hex_distance(unit->hex_position, players[0]->hex_position),
              hex_distance(unit->hex_position, players[1]->hex_position));
    for (Difficulty level : {Difficulty::NORMAL, Difficulty::HARD}) {
        ai->set_difficulty(level);
        EXPECT_EQ(ai->find_best_target(*unit), players[0]);
        // Swapping the list while the board stays the same shows that the order of the list breaks
        // the tie, not the position or the unit. A later equal score must not replace the one
        // already held.
        std::swap(players[0], players[1]);
        EXPECT_EQ(ai->find_best_target(*unit), players[0]);
    }
}

// --- Attack flows ---

TEST_F(BattleAITest, WeaponAttackAfterTheThinkDelay) {
    Mech* target = add_player("Atlas", {5, 7});
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3), weapon("AC", 20, 7)});
    run(unit, GameEnums::TurnPhase::WEAPON_ATTACK);
    ASSERT_EQ(scene.calls.size(), 1u);
    const FakeScene::Call& call = scene.calls[0];
    EXPECT_EQ(call.what, "fire");
    EXPECT_EQ(call.unit, unit);
    EXPECT_EQ(call.target, target);
    // Most effective first, not list order: at 3 hexes the AC scores 20 / 7 x 1.5 x 20 = 85.7 and
    // the laser 12.5.
    EXPECT_EQ(call.indices, (std::vector<int>{1, 0}));
    EXPECT_EQ(call.range, 3);
    EXPECT_NEAR(call.time - start, 0.3, FRAME);
    EXPECT_EQ(completions(), 0);
    EXPECT_TRUE(printed("[AI] Unit attacking target (LoS confirmed) | attacker=Hunter, target=Atlas"));
}

TEST_F(BattleAITest, OutOfRangeWeaponsEndTheActivationAfterThinking) {
    add_player("Atlas", {5, 0});
    Mech* unit = add_unit({5, 12}, {weapon("ML", 5, 3)});
    run(unit, GameEnums::TurnPhase::WEAPON_ATTACK);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(completions(), 1);
    // The target at 12 hexes is visible, so the opponent thinks first and only then finds that its
    // laser ends at 9. Without a visible target it would have ended at once.
    EXPECT_NEAR(completed_after(), 0.3, FRAME);
}

TEST(BattleAIPhysical, AttackKind) {
    struct Case {
        Difficulty level;
        int tonnage;
        int target_tonnage;
        double target_health;
        const char* expected;
    };
    // A kick needs weight as well as an advantage: 60 against 60 kicks, but 55 against 50 does
    // not. It also goes before the double punch, as 100 against a target at 10 % shows. Punching
    // with both arms is for targets below 30 %: 0.29 qualifies, 0.3 does not. EASY punches with
    // the right arm even where the other levels would kick.
    const Case cases[] = {
        {Difficulty::NORMAL, 60, 60, 1.0, "kick"},        {Difficulty::HARD, 100, 50, 0.1, "kick"},
        {Difficulty::NORMAL, 55, 50, 1.0, "punch_right"}, {Difficulty::NORMAL, 50, 80, 0.29, "punch_both"},
        {Difficulty::HARD, 50, 80, 0.3, "punch_right"},   {Difficulty::EASY, 100, 20, 0.1, "punch_right"},
    };
    for (const Case& c : cases) {
        BattleAI ai;
        ai.set_difficulty(c.level);
        Mech unit;
        unit.tonnage = c.tonnage;
        Mech target;
        target.tonnage = c.target_tonnage;
        target.armor = Dict{{"center_torso", points(c.target_health * 100, 100)}};
        target.structure = Dict{};
        EXPECT_EQ(ai.choose_physical_attack(unit, target), c.expected)
            << c.tonnage << " vs " << c.target_tonnage << " at " << c.target_health;
    }
}

TEST_F(BattleAITest, PhysicalAttackOnTheClosestLivingNeighbour) {
    // Adjacent and first in the list, so it would win the tie with Next if destroyed mechs were
    // not left out.
    Mech* dead = add_player("Dead", {5, 9});
    dead->is_destroyed = true;
    Mech* next = add_player("Next", {6, 9});
    Mech* unit = add_unit({5, 10});
    run(unit, GameEnums::TurnPhase::PHYSICAL_ATTACK);
    ASSERT_EQ(scene.calls.size(), 1u);
    EXPECT_EQ(scene.calls[0].target, next);
    EXPECT_EQ(scene.calls[0].kind, "kick") << "100 tons against 100";
    EXPECT_NEAR(scene.calls[0].time - start, 0.3, FRAME);
    EXPECT_EQ(completions(), 0);

    scene.calls.clear();
    // With no living neighbour left the turn ends without thinking. This is the first completion
    // of the test, so the time checked below belongs to this second run.
    next->is_destroyed = true;
    run(unit, GameEnums::TurnPhase::PHYSICAL_ATTACK);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(completions(), 1);
    EXPECT_DOUBLE_EQ(completed_after(), 0.0);
}

TEST_F(BattleAITest, OtherPhasesDoNothing) {
    add_player("Atlas", {5, 9});
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    // These phases neither ask the scene for anything nor end the activation, although a target
    // stands next to the unit; the turn still has to finish as a task.
    for (auto phase : {GameEnums::TurnPhase::DEPLOYMENT, GameEnums::TurnPhase::INITIATIVE,
                       GameEnums::TurnPhase::HEAT, GameEnums::TurnPhase::END})
        run(unit, phase);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(completions(), 0);
}

TEST_F(BattleAITest, NoDecisionDrawsRandomNumbers) {
    Random::global().reset_draw_count();
    add_player("Atlas", {5, 7});
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    for (Difficulty level : {Difficulty::EASY, Difficulty::NORMAL, Difficulty::HARD}) {
        ai->set_difficulty(level);
        for (auto phase : {GameEnums::TurnPhase::MOVEMENT, GameEnums::TurnPhase::WEAPON_ATTACK,
                           GameEnums::TurnPhase::PHYSICAL_ATTACK})
            run(unit, phase);
    }
    // Nine turns, three phases on each level, on one board. A single draw would shift the sequence
    // of every later roll that uses the global generator.
    EXPECT_EQ(Random::global().draw_count(), 0u);
}

// An opponent never given its scene cannot act: it says so instead of ending the activation silently.
TEST_F(BattleAITest, MissingSceneIsAnError) {
    // A second `setup` replaces the scene given by the fixture.
    ai->setup(grid.get(), players, nullptr);
    add_player("Atlas", {5, 9});
    Mech* unit = add_unit({5, 12}, {weapon("ML", 5, 3)});
    // Hides the fixture's capture of the same name, so the count of exactly one error covers this
    // run alone.
    OutputCapture output;
    run(unit, GameEnums::TurnPhase::WEAPON_ATTACK);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(completions(), 0);
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_NE(output.errors[0].find("no battle scene"), std::string::npos);
}

TEST_F(BattleAITest, FreedDuringTheThinkDelayDoesNothing) {
    add_player("Atlas", {5, 7});
    Mech* unit = add_unit({5, 10}, {weapon("ML", 5, 3)});
    Task<> task = ai->execute_ai_turn(unit, GameEnums::TurnPhase::WEAPON_ATTACK);
    // The free is queued while the turn is still waiting, and the clock then runs well past the
    // 0.3 s delay. A turn that carried on after the wait would act through a node that is gone.
    // `run` is not used because it insists that the task finishes.
    ai->queue_free();
    h.advance(1.0);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_EQ(completions(), 0);
}

} // namespace
