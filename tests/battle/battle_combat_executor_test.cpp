// The combat executor with scripted dice and no animation stage (the resolution then runs within the
// call): what may fire and what it spends, which taps choose a target, one announcement per destroyed
// unit (its own charge included), the both-arms punch and the physical log line.
#include "battle/battle_combat_executor.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "support/log_line.hpp"
#include "support/scripted_dice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

using test::LogLine;
using test::script_2d6;

// An ammo of -1 means the weapon keeps no count: firing leaves it at -1, while a counted weapon
// loses one per shot (3 becomes 2) and is refused at 0. The range bands are the same for each
// weapon built here, so a distance of 10 is just past the long range of 9.
Value weapon(const char* name, int damage, int heat, int ammo = -1, bool destroyed = false) {
    Dict w{{"name", name},      {"damage", damage}, {"heat", heat}, {"short_range", 3},
           {"medium_range", 6}, {"long_range", 9},  {"ammo", ammo}};
    // An intact weapon has no such key at all, so the executor must read a missing entry as not
    // destroyed.
    if (destroyed) w.set("destroyed", true);
    return Value(std::move(w));
}

// Sets up one unit per side, three hexes apart in the same column, and records what the executor
// emits. Log text goes to `lines`, the other signals to `events` in the order they arrive, so a
// test can compare the positions of two signals or look at the last one.
class CombatExecutor : public test::ScriptedDice {
  protected:
    void SetUp() override {
        // The override replaces the base version, which runs only because it is called here.
        test::ScriptedDice::SetUp();
        board.hex_data = HexCellMap(12, 16);
        board.grid_width = 12;
        board.grid_height = 16;
        for (auto [hex, cell] : board.hex_data)
            cell.set_map_walkable(true);
        attacker = add("Hunter", {2, 2}, players);
        target = add("Raider", {2, 5}, enemies);
        executor.setup(&board);
        executor.set_mechs(players, enemies);
        executor.combat_message.connect([this](std::string text, Color c) { lines.push_back({text, c}); });
        // The killer may be null, when nobody scores the kill; it is then recorded as "none".
        executor.target_destroyed.connect([this](Mech* t, Mech* by) {
            events.push_back("destroyed " + t->mech_name + " by " +
                             (by ? by->mech_name : std::string("none")));
        });
        executor.battle_end_check_requested.connect([this] { events.push_back("end check"); });
        executor.activation_complete_requested.connect([this] { events.push_back("complete"); });
        executor.weapon_fired.connect([this](Mech*, Dict w, bool hit, int damage, std::string) {
            events.push_back("fired " + w.get_string("name") + (hit ? " hit " : " miss ") +
                             std::to_string(damage));
        });
        executor.physical_attack_completed.connect(
            [this](Mech*, Mech*, std::string type, bool hit, int damage) {
                events.push_back("physical " + type + (hit ? " hit " : " miss ") + std::to_string(damage));
            });
    }

    // Places a unit on its hex and in its side's list, and returns a pointer that stays valid for
    // the whole test. Moving the unique_ptr into `owned`, or growing that vector, does not move
    // the Mech itself, so the raw pointers handed out before the move still hold. The unit's own
    // position and the board's entry must name the same hex.
    Mech* add(const std::string& name, HexCoord hex, std::vector<Mech*>& side) {
        auto mech = std::make_unique<Mech>();
        mech->mech_name = name;
        mech->hex_position = hex;
        board.set_unit(hex, mech.get());
        side.push_back(mech.get());
        owned.push_back(std::move(mech));
        return side.back();
    }
    bool has_line(const std::string& text) const {
        for (const LogLine& l : lines)
            if (l.text == text) return true;
        return false;
    }
    // Matches from the start of the entry only, so "fired" counts hits and misses of any weapon,
    // and a longer prefix narrows the count to one outcome.
    int count_events(const std::string& prefix) const {
        int n = 0;
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // The distance of 3 is that of the starting hexes, {2, 2} to {2, 5}; a test that moves a unit
    // has to call the executor itself. A failed ASSERT leaves only this helper, and the test goes
    // on.
    void fire(std::vector<int> indices) {
        Task<> task = executor.execute_weapon_attack(attacker, target, std::move(indices), 3);
        ASSERT_TRUE(task.done()) << "no animation stage: the attack resolves within the call";
    }

    // Members are destroyed in reverse order, so the executor, which was given pointers to the
    // board and the units, goes before them. The side lists own nothing.
    HexGrid board;
    std::vector<std::unique_ptr<Mech>> owned;
    std::vector<Mech*> players, enemies;
    Mech* attacker = nullptr;
    Mech* target = nullptr;
    BattleCombatExecutor executor;
    std::vector<LogLine> lines;
    std::vector<std::string> events;
};

} // namespace

// Each case gives the attacker a single weapon and moves the target down the column, so the row
// difference equals the distance passed in: 10 puts it on {2, 12}. The scripted roll is a miss,
// which shows that heat and ammunition are spent on the shot and not on the hit.
TEST_F(CombatExecutor, OnlyWhatCanFireIsFiredAndAmmunitionIsSpent) {
    struct Case {
        const char* label;
        Value weapon;
        int distance;
        std::string refusal; // "" when it fires
        int ammo_after;
    };
    const std::vector<Case> cases = {
        {"ready, counted ammunition", weapon("AC/5", 5, 1, 3), 3, "", 2},
        {"ready, no ammunition count", weapon("Medium Laser", 5, 3, -1), 3, "", -1},
        {"last round", weapon("SRM 2", 2, 2, 1), 3, "", 0},
        {"empty", weapon("AC/5", 5, 1, 0), 3, "no ammunition", 0},
        {"destroyed", weapon("PPC", 10, 10, -1, true), 3, "destroyed", -1},
        {"beyond long range", weapon("Small Laser", 3, 1), 10, "out of range", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        lines.clear();
        events.clear();
        attacker->heat = 0;
        attacker->weapons = Array{c.weapon};
        target->hex_position = {2, 2 + c.distance};
        // The old hex is cleared before the new one is filled. At distance 3 both are {2, 5}, and
        // the reverse order would take the target off the board.
        board.set_unit({2, 5}, nullptr);
        board.set_unit({2, 2 + c.distance}, target);
        Random::global().reset_draw_count();
        script_2d6(1, 1); // a 2: a miss, whatever the target number
        Task<> task = executor.execute_weapon_attack(attacker, target, {0}, c.distance);
        ASSERT_TRUE(task.done());
        const std::string name = c.weapon.get_string("name");
        if (c.refusal.empty()) {
            EXPECT_TRUE(has_line("→ " + name));
            EXPECT_EQ(count_events("fired"), 1);
            EXPECT_EQ(attacker->heat, static_cast<int>(c.weapon.get_int("heat")));
        } else {
            EXPECT_TRUE(has_line("→ " + name + " cannot fire (" + c.refusal + ")"));
            EXPECT_EQ(count_events("fired"), 0);
            EXPECT_EQ(Random::global().draw_count(), 0u) << "nothing rolled";
            EXPECT_EQ(attacker->heat, 0) << "no heat for a weapon that did not fire";
        }
        EXPECT_EQ(attacker->weapons[0].get_int("ammo", -1), c.ammo_after);
        if (c.refusal.empty()) {
            EXPECT_EQ(events.back(), "fired " + name + " miss 0");
        }
        // A refused weapon leaves its two scripted dice unused; without this they would be the
        // first dice of the next case.
        Random::global().clear_script();
        board.set_unit({2, 2 + c.distance}, nullptr);
        target->hex_position = {2, 5};
        board.set_unit({2, 5}, target);
    }
}

TEST_F(CombatExecutor, OnlyListedVisibleTargetsCanBeTapped) {
    Mech* ally = add("Ally", {0, 0}, players);
    Mech* second = add("Second", {6, 6}, enemies);
    // Both extra units joined after set_mechs, so the count of 2 also shows that the executor
    // finds late arrivals: Raider and Second are listed, Ally is not.
    executor.calculate_weapon_targets(attacker);
    ASSERT_EQ(executor.target_hexes.size(), 2u);
    struct Case {
        const char* label;
        std::function<void()> arrange;
        HexCoord hex;
        bool chosen;
    };
    const std::vector<Case> cases = {
        {"a listed enemy", [] {}, {2, 5}, true},
        {"an empty hex", [] {}, {5, 5}, false},
        {"an own unit", [] {}, {0, 0}, false},
        {"an enemy hidden since the list was made",
         [&] { second->is_visible_to_player = false; },
         {6, 6},
         false},
        {"an enemy not on the list",
         [&] {
             // Second is visible again but missing from the list, so the refusal here comes from
             // the list and not from visibility.
             executor.target_hexes = {{2, 5}};
         },
         {6, 6},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The list is built before the case is arranged. Second is therefore still listed when it
        // is hidden, and the tap itself has to check visibility again.
        executor.calculate_weapon_targets(attacker);
        second->is_visible_to_player = true;
        c.arrange();
        int started = 0;
        const ConnectionId id = executor.weapon_attack_started.connect([&](Mech*, Mech*) { ++started; });
        EXPECT_EQ(executor.handle_weapon_attack_click(c.hex, attacker), c.chosen);
        EXPECT_EQ(started, c.chosen ? 1 : 0);
        // The handler holds a reference to this iteration's counter, so it must be gone before the
        // counter goes out of scope.
        executor.weapon_attack_started.disconnect(id);
    }
    // A unit of the computer never taps.
    EXPECT_FALSE(executor.handle_weapon_attack_click({2, 2}, target));
    (void)ally;
}

TEST_F(CombatExecutor, AnAttackOnAnInvalidTargetEndsOnlyTheComputersActivation) {
    target->is_destroyed = true;
    Task<> task = executor.execute_weapon_attack(attacker, target, {0}, 3);
    EXPECT_EQ(count_events("complete"), 0) << "the player picks another target or ends the activation";
    EXPECT_TRUE(has_line("✗ Hunter cannot fire at Raider"));
    // Raider is restored so that the second refusal can come only from its target, the destroyed
    // Hunter. The event count runs over both calls: 0 after the player's attempt, 1 after the
    // computer's.
    target->is_destroyed = false;
    attacker->is_destroyed = true;
    Task<> second = executor.execute_weapon_attack(target, attacker, {0}, 3);
    EXPECT_EQ(count_events("complete"), 1) << "the computer has no second try";
}

TEST_F(CombatExecutor, AUnitIsAnnouncedOnceAndTheVolleyGoesOnAgainstTheWreck) {
    attacker->weapons = Array{weapon("Big Gun", 200, 1), weapon("Medium Laser", 5, 3)};
    // Both hit (12) in the center torso (7).
    script_2d6(6, 6);
    // Dice are used in the order they are queued, attack roll then location for each weapon. All
    // four pairs must be in place beforehand because the whole volley resolves inside one call.
    script_2d6(3, 4);
    script_2d6(6, 6);
    script_2d6(3, 4);
    fire({0, 1});
    EXPECT_TRUE(target->is_destroyed);
    EXPECT_EQ(count_events("destroyed Raider by Hunter"), 1);
    EXPECT_EQ(count_events("end check"), 1);
    EXPECT_EQ(count_events("fired"), 2) << "the second weapon still fires at the wreck";
    EXPECT_EQ(target->destroyed_by, "Hunter");
}

TEST_F(CombatExecutor, AChargerItsOwnImpactDestroysIsAnnounced) {
    attacker->tonnage = 80;
    attacker->hexes_moved_this_turn = 5;
    target->hex_position = {2, 3};
    board.set_unit({2, 5}, nullptr);
    board.set_unit({2, 3}, target);
    // A charger whose center torso holds 1 point: the 4 of self-damage destroy it.
    for (auto* map : {&attacker->armor, &attacker->structure}) {
        Dict points = (*map)["center_torso"].dict();
        // Armor drops to 0 and structure to 1, so the 4 points go straight through. Only "current"
        // changes; the rest of the entry is written back with it.
        points.set("current", map == &attacker->armor ? 0 : 1);
        map->set("center_torso", points);
    }
    script_2d6(6, 6);
    executor.execute_physical_attack(attacker, target, "charge");
    EXPECT_TRUE(has_line("  → Hunter takes 4 self-damage from charge"));
    EXPECT_TRUE(attacker->is_destroyed);
    EXPECT_TRUE(has_line("    ☠ HUNTER DESTROYED! ☠"));
    EXPECT_EQ(count_events("destroyed Hunter by none"), 1) << "nobody scores the kill";
    EXPECT_GE(count_events("end check"), 1);
    EXPECT_EQ(attacker->death_reason.empty(), false);
    // The charge is reported (and so booked) before the end-of-battle check its charger's wreck asks for.
    const auto report = std::find(events.begin(), events.end(), "physical charge hit 40");
    ASSERT_NE(report, events.end());
    // If no end check had been sent, find would return end() and this comparison would still hold;
    // the count above rules that case out.
    EXPECT_LT(report, std::find(events.begin(), events.end(), "end check"));
}

TEST_F(CombatExecutor, BothArmsPunchTwiceAndReportOnce) {
    target->hex_position = {2, 3};
    board.set_unit({2, 5}, nullptr);
    board.set_unit({2, 3}, target);
    attacker->tonnage = 55;
    // Left arm hits (12, location 2d6 = 7), right arm misses (2).
    script_2d6(6, 6);
    script_2d6(3, 3);
    script_2d6(1, 1);
    executor.execute_physical_attack(attacker, target, "punch_both");
    int strikes = 0;
    for (const LogLine& l : lines)
        if (l.text.rfind("→ Punch (", 0) == 0) ++strikes;
    EXPECT_EQ(strikes, 2);
    EXPECT_TRUE(has_line("  ✗ CRITICAL MISS!"));
    EXPECT_EQ(count_events("physical"), 1);
    // One landed arm is enough for the pair to be reported as a hit, and the damage is the sum of
    // what landed: 6 from the left arm and nothing from the right.
    EXPECT_EQ(events.back(), "physical punch_both hit 6");
    EXPECT_TRUE(attacker->has_performed_physical_attack);
    // An arm that cannot punch stays down.
    lines.clear();
    attacker->can_punch_left = false;
    script_2d6(1, 1);
    // The first punch already set has_performed_physical_attack, yet this call still strikes: the
    // flag does not make the executor refuse a second attack. One scripted pair is enough, since
    // only the right arm rolls.
    executor.execute_physical_attack(attacker, target, "punch_both");
    strikes = 0;
    for (const LogLine& l : lines)
        if (l.text.rfind("→ Punch (", 0) == 0) ++strikes;
    EXPECT_EQ(strikes, 1);
}

TEST_F(CombatExecutor, PhysicalLineWritesEveryModifierWithItsSign) {
    target->hex_position = {2, 3};
    board.set_unit({2, 5}, nullptr);
    board.set_unit({2, 3}, target);
    target->is_prone = true;
    script_2d6(1, 1);
    Random::global().push_script({5}); // the kicker's piloting roll after the miss: stays up or not
    script_2d6(6, 6);
    executor.execute_physical_attack(attacker, target, "kick");
    ASSERT_GE(lines.size(), 5u);
    // The roll is the fifth line logged, hence the size check before the index. A plus sign
    // precedes each modifier, even a negative one, which gives "+-2". The attacker has only a name
    // and a hex set, so the skill of 4 and the damage of 20 rest on the defaults of Mech.
    EXPECT_EQ(lines[4].text, "→ Kick: Roll 2 vs TN 8 +4(pilot_skill) +2(kick) +-2(target_prone) (Dmg: 20)");
    EXPECT_TRUE(executor.physical_target_hexes.empty());
}
