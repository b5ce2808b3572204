// Battle statistics: what each record operation counts (missiles apart from shots, names registered on
// first use, sides kept apart), the summary's totals, accuracy and MVP, and the duration text.
#include "battle/battle_stats_tracker.hpp"
#include "engine/core/host.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace vordane;

// The expected records are built by hand and compared whole, so a counter that moves when it
// should not fails the test just as one that stays still does.
TEST(BattleStatsTracker, RecordsCountPerNameAndSide) {
    BattleStatsTracker tracker;
    tracker.register_mech("Atlas", true);
    tracker.record_weapon_attack("Atlas", true, true);            // shot, hit
    tracker.record_weapon_attack("Atlas", true, false);           // shot, miss
    // The last argument is the missile count. It goes to the missile counters in full, so this hit
    // adds 20 to both fired and hit, and the miss below adds 6 to fired alone: 26 fired, 20 hit.
    tracker.record_weapon_attack("Atlas", true, true, true, 20);  // LRM-20 hit
    tracker.record_weapon_attack("Atlas", true, false, true, 6);  // SRM-6 miss
    // One call writes to two records: 12 dealt for the attacker and 12 received for the target.
    // The target gets its record here, without a register_mech call.
    tracker.record_damage("Atlas", true, "Hunchback", false, 12); // target unseen so far
    tracker.record_damage("Hunchback", false, "Atlas", true, 5);
    tracker.record_physical_attack("Atlas", true, true);
    tracker.record_physical_attack("Atlas", true, false);
    tracker.record_critical_hit("Atlas", true);
    tracker.record_heat_generated("Atlas", true, 7);
    tracker.record_location_destroyed("Atlas", true);
    tracker.record_movement("Atlas", true, 4);
    tracker.record_kill("Atlas", true);
    tracker.record_kill("Atlas", false); // an enemy of the same name is another record
    // The negative amount has to leave both sides of the pair alone: Atlas stays at 12 dealt and
    // Hunchback at 12 received.
    tracker.record_damage("Atlas", true, "Hunchback", false, -3); // never runs a counter backwards
    tracker.record_turn_end();

    // Fields not set here keep their defaults, so the comparison also proves that nothing else was
    // counted for that mech.
    MechBattleStats atlas;
    atlas.damage_dealt = 12;
    atlas.damage_received = 5;
    atlas.shots_fired = 2;
    atlas.shots_hit = 1;
    atlas.missiles_fired = 26;
    atlas.missiles_hit = 20;
    atlas.physical_attacks = 2;
    atlas.physical_hits = 1;
    atlas.critical_hits = 1;
    atlas.heat_generated = 7;
    atlas.locations_destroyed = 1;
    atlas.hexes_moved = 4;
    atlas.kills = 1;
    MechBattleStats hunchback;
    hunchback.damage_dealt = 5;
    hunchback.damage_received = 12;
    MechBattleStats enemy_atlas;
    enemy_atlas.kills = 1;

    // These sizes are asserted because the lines below index into the lists. Records stand in
    // order of first use, which puts the enemy Hunchback (from the damage call) ahead of the enemy
    // Atlas (from the later kill).
    ASSERT_EQ(tracker.player_stats.size(), 1u);
    ASSERT_EQ(tracker.enemy_stats.size(), 2u);
    EXPECT_EQ(tracker.player_stats[0].second, atlas);
    EXPECT_EQ(tracker.enemy_stats[0].first, "Hunchback");
    EXPECT_EQ(tracker.enemy_stats[0].second, hunchback);
    EXPECT_EQ(tracker.enemy_stats[1].first, "Atlas");
    EXPECT_EQ(tracker.enemy_stats[1].second, enemy_atlas);
    EXPECT_EQ(tracker.battle_stats.total_turns, 1);

    // Registering a known name keeps its record.
    tracker.register_mech("Atlas", true);
    EXPECT_EQ(tracker.player_stats[0].second, atlas);

    const Dict as_dict = atlas.to_dict();
    // Comparing the key lists as vectors fixes the order of the keys as well as their names.
    EXPECT_EQ(as_dict.keys(),
              (std::vector<std::string>{"damage_dealt", "damage_received", "shots_fired", "shots_hit",
                                        "missiles_fired", "missiles_hit", "physical_attacks", "physical_hits",
                                        "critical_hits", "heat_generated", "locations_destroyed",
                                        "hexes_moved", "kills"}));
    EXPECT_EQ(as_dict.get_int("missiles_fired"), 26);
}

TEST(BattleStatsTracker, SummaryTotalsAccuracyAndMvp) {
    test::ManualTime time;
    // The clock is set before the tracker is constructed, because the battle's duration is
    // measured from the time of construction.
    Host::get().set_unix_time_override(1'000'000);
    BattleStatsTracker tracker;
    for (const char* name : {"Atlas", "Catapult", "Locust"})
        tracker.register_mech(name, true);
    tracker.register_mech("Hunchback", false);

    tracker.record_damage("Catapult", true, "Hunchback", false, 10);
    // Catapult's damage is recorded first but Atlas was registered first. Both end on 10, so the
    // MVP check shows that registration order settles a tie, not the order of the damage calls.
    tracker.record_damage("Atlas", true, "Hunchback", false, 10); // tie: the first registered stays MVP
    tracker.record_damage("Locust", true, "Hunchback", false, 4);
    // Three hits in four shots give the 75.0 percent expected below.
    for (bool hit : {true, true, false, true})
        tracker.record_weapon_attack("Atlas", true, hit);
    tracker.record_weapon_attack("Catapult", true, false, true, 20); // missiles leave accuracy alone
    tracker.record_critical_hit("Locust", true);
    tracker.record_kill("Atlas", true);
    tracker.record_weapon_attack("Hunchback", false, true, true, 10); // missiles only
    tracker.record_turn_end();
    tracker.record_turn_end();

    // 3725 seconds are 62 minutes and 5 seconds. Minutes run past 59 and are not carried into
    // hours.
    Host::get().set_unix_time_override(1'000'000 + 3725);
    const BattleStatsSummary summary = tracker.get_full_summary();
    EXPECT_EQ(summary.duration, "62:05");
    EXPECT_EQ(summary.turns, 2);

    EXPECT_EQ(summary.player.mechs.size(), 3u);
    // 10 + 10 + 4 from the three mechs, which is also what the lone enemy received.
    EXPECT_EQ(summary.player.total_damage, 24);
    EXPECT_EQ(summary.player.total_received, 0);
    EXPECT_DOUBLE_EQ(summary.player.accuracy, 75.0);
    EXPECT_EQ(summary.player.criticals, 1);
    EXPECT_EQ(summary.player.kills, 1);
    EXPECT_EQ(summary.player.mvp, (BattleMvp{"Atlas", 10}));

    EXPECT_EQ(summary.enemy.total_received, 24);
    // Hunchback fired only missiles, so there are no shots to divide by. Accuracy must come out as
    // 0 in that case.
    EXPECT_DOUBLE_EQ(summary.enemy.accuracy, 0.0);
    // With no damage dealt on a side there is no MVP, shown as an empty name with 0 damage.
    EXPECT_EQ(summary.enemy.mvp, (BattleMvp{"", 0}));

    // Atlas's three hits are the only ones on this side. A stat name that is not known adds up to
    // 0.
    EXPECT_EQ(tracker.get_team_total(true, BattleStatsTracker::STAT_SHOTS_HIT), 3);
    EXPECT_EQ(tracker.get_team_total(true, "no_such_stat"), 0);

    // The end screen reads the dictionary form.
    const Dict d = summary.to_dict();
    EXPECT_EQ(d.get_string("duration"), "62:05");
    EXPECT_EQ(d.get("player")["mvp"].get_string("name"), "Atlas");
    EXPECT_DOUBLE_EQ(d.get("player").get_float("accuracy"), 75.0);
    EXPECT_EQ(d.get("enemy")["mechs"]["Hunchback"].get_int("damage_received"), 24);
}

TEST(BattleStatsTracker, DurationText) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions of a second are cut off, not rounded (59.9 gives 00:59), minutes may take more
    // than two digits, and negative input counts as zero.
    const Case cases[] = {{0, "00:00"},  {59.9, "00:59"}, {3725, "62:05"}, {6000 * 60 + 7, "6000:07"},
                          {-5, "00:00"}, {-0.5, "00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(BattleStatsTracker::format_duration(c.seconds), c.text);
    }

    // A wall clock set back during the battle does not give a negative duration.
    test::ManualTime time;
    Host::get().set_unix_time_override(5000);
    BattleStatsTracker tracker;
    Host::get().set_unix_time_override(4000);
    EXPECT_DOUBLE_EQ(tracker.get_battle_duration(), 0.0);
    EXPECT_EQ(tracker.get_battle_duration_formatted(), "00:00");
}

// The tracker is built at time 100 and given a kill and a turn before it joins the tree at time
// 200. Entering must drop both and restart the clock, so start_time reads 200 and not 100.
TEST(BattleStatsTracker, EnteringTheTreeStartsAFreshBattle) {
    test::TreeHarness h;
    Host::get().set_unix_time_override(100);
    auto owned = std::make_unique<BattleStatsTracker>();
    owned->record_kill("Atlas", true);
    owned->record_turn_end();
    Host::get().set_unix_time_override(200);
    // Ownership moves to the tree here. The pointer that comes back is only for looking at the
    // node.
    auto* tracker = h.tree->root()->add_child_as(std::move(owned));
    EXPECT_TRUE(tracker->player_stats.empty());
    EXPECT_EQ(tracker->battle_stats.total_turns, 0);
    EXPECT_DOUBLE_EQ(tracker->battle_stats.start_time, 200.0);
}

TEST(BattleStatsTracker, WeaponAttackCounting) {
    struct Case {
        const char* name;
        WeaponAttackCount count;
    };
    // The flag tells a missile launcher from other weapons, the number is how many attacks one
    // firing counts for. Letter case and the separator before the number do not matter. A launcher
    // with a missing or malformed number counts as 1, a number too large for an int is capped at
    // 2147483647, and a number in another weapon's name, as in AC/20, is ignored.
    const Case cases[] = {
        {"LRM-20", {true, 20}},
        {"SRM 6", {true, 6}},
        {"srm4", {true, 4}},
        {"ER LRM 15", {true, 15}},
        {"Streak SRM", {true, 1}},
        {"LRM-", {true, 1}},
        {"LRM--5", {true, 1}},
        {"Medium Laser", {false, 1}},
        {"AC/20", {false, 1}},
        {"", {false, 1}},
        {"LRM-99999999999999", {true, 2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BattleStatsTracker::count_weapon_attack(c.name), c.count);
    }
}
