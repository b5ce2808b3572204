// The rating library's edge cases as tables: expected score, K factor, one-against-one changes with their
// bounds, single changes, team matches, and the rank ladder.
#include "account/elo_calculator.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using Elo = EloCalculator;

TEST(EloCalculator, ExpectedScoreAndKFactor) {
    // The standard Elo curve: 1 / (1 + 10^(-200/400)) is about 0.7597 for the player 200 points
    // ahead. The two sides' expectations add up to 1, which is why the swapped call gives 0.2403.
    EXPECT_NEAR(Elo::expected_score(1200, 1000), 0.7597, 1e-4);
    EXPECT_NEAR(Elo::expected_score(1000, 1200), 0.2403, 1e-4);
    EXPECT_DOUBLE_EQ(Elo::expected_score(1500, 1500), 0.5);
    struct Case {
        int elo, games;
        double k;
    };
    // The rows fit a rating-based K (32, then 24 from somewhere above 2000 up to 2200, then 16
    // above 2500) times a newcomer factor. That factor is 1.5 up to 10 games and falls linearly to
    // 1 at 30: 15 games give 32 * 1.375 = 44, and 2800 with 5 games gives 16 * 1.5 = 24. The
    // 2500/2501 pair pins the upper edge as inclusive.
    for (const auto& c : std::vector<Case>{{1000, 5, 48},
                                           {1000, 10, 48},
                                           {1000, 15, 44},
                                           {1000, 20, 40},
                                           {1000, 29, 32.8},
                                           {1000, 100, 32},
                                           {2200, 50, 24},
                                           {2800, 50, 16},
                                           {2800, 5, 24},
                                           {2500, 50, 24},
                                           {2000, 50, 32},
                                           {2501, 50, 16}})
        EXPECT_NEAR(Elo::get_k_factor(c.elo, c.games), c.k, 1e-9) << c.elo << "/" << c.games;
    // This variant looks at the game count alone, and each pair of rows sits on both sides of a
    // step: 30, 100 and 200 games.
    for (const auto& [games, k] : std::vector<std::pair<int, int>>{
             {0, 48}, {29, 48}, {30, 32}, {99, 32}, {100, 24}, {199, 24}, {200, 16}})
        EXPECT_EQ(Elo::get_k_factor_simple(games), k) << games;
}

TEST(EloCalculator, PerformanceBonus) {
    struct Case {
        int kills, deaths, destroyed, team, enemy, bonus;
    };
    // Three parts are summed: kill/death ratio, mechs destroyed and rating gap. Kills without a
    // death earn the full 3, while 0/0 stays neutral instead of dividing by zero. Ratio 2.5 gives
    // 3, 2 gives 2, 1.5 gives 1, and below 1 it turns negative. The last row combines all three: 3
    // + 3 + 2 = 8.
    for (const auto& c : std::vector<Case>{{0, 0, 0, 1000, 1000, 0},
                                           {1, 0, 0, 1000, 1000, 3},
                                           {5, 2, 0, 1000, 1000, 3},
                                           {4, 2, 0, 1000, 1000, 2},
                                           {3, 2, 0, 1000, 1000, 1},
                                           {1, 1, 0, 1000, 1000, 0},
                                           {2, 3, 0, 1000, 1000, -1},
                                           {1, 3, 0, 1000, 1000, -2},
                                           {0, 0, 3, 1000, 1000, 3},
                                           {0, 0, 2, 1000, 1000, 2},
                                           {0, 0, 1, 1000, 1000, 1},
                                           {0, 0, 0, 1000, 1201, 2},
                                           {0, 0, 0, 1000, 1101, 1},
                                           {0, 0, 0, 1201, 1000, -1},
                                           {9, 1, 5, 1000, 1500, 8}})
        EXPECT_EQ(Elo::calculate_performance_bonus(c.kills, c.deaths, c.destroyed, c.team, c.enemy), c.bonus)
            << c.kills << "/" << c.deaths << "/" << c.destroyed << " " << c.team << " vs " << c.enemy;
}

TEST(EloCalculator, OneAgainstOne) {
    struct Case {
        const char* name;
        int winner_elo, loser_elo, winner_games, loser_games;
        bool draw;
        int winner_after, loser_after, winner_bonus, loser_bonus;
    };
    // Ratings after the match include the bonus. The underdog's 32 * 0.909 = 29.09 is cut to 29,
    // plus 2 makes 1031. At 2990 the Elo gain truncates to 0, so the -1 bonus makes the winner
    // drop a point. In the floor row 15.54 becomes 15, not 16, and the loser's 95 is raised to
    // 100.
    std::vector<Case> cases = {
        {"equal", 1000, 1000, 50, 50, false, 1016, 984, 0, 0},
        {"equal draw", 1000, 1000, 50, 50, true, 1000, 1000, 0, 0},
        {"underdog wins", 1000, 1400, 50, 50, false, 1031, 1370, 2, -1},
        {"favourite at the top", 2990, 1000, 50, 50, false, 2989, 1002, -1, 2},
        {"provisional players", 1000, 1000, 5, 5, false, 1024, 976, 0, 0},
        {"floor", 120, 110, 50, 50, false, 135, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r =
            Elo::calculate_1v1("w", c.winner_elo, "l", c.loser_elo, c.winner_games, c.loser_games, c.draw);
        // Fatal on purpose, since the lines below index both entries.
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].user_id, "w");
        EXPECT_EQ(r[0].elo_after, c.winner_after);
        EXPECT_EQ(r[1].elo_after, c.loser_after);
        EXPECT_EQ(r[0].performance_bonus, c.winner_bonus);
        EXPECT_EQ(r[1].performance_bonus, c.loser_bonus);
        EXPECT_EQ(r[0].elo_change, r[0].elo_after - r[0].elo_before);
    }
    // Statistics add their bonus; the change stays within 64 points.
    auto with_stats = Elo::calculate_1v1("w", 1000, "l", 1000, 50, 50, false,
                                         Dict{{"kills", 4}, {"deaths", 0}, {"mechs_destroyed", 3}},
                                         Dict{{"kills", 0}, {"deaths", 4}});
    // Four kills without a death give 3 and three mechs give 3 more; the loser's 0/4 ratio costs
    // 2, and the absent mechs_destroyed key adds nothing.
    EXPECT_EQ(with_stats[0].elo_after, 1000 + 16 + 6);
    EXPECT_EQ(with_stats[1].elo_after, 1000 - 16 - 2);
    auto capped = Elo::calculate_1v1("w", 100, "l", 3000, 0, 0);
    EXPECT_LE(capped[0].elo_change, Elo::MAX_CHANGE_PER_GAME);
}

TEST(EloCalculator, SingleChangeAndMatchResult) {
    Dict floor = Elo::calculate_elo_change(110, 110, false);
    EXPECT_EQ(floor.get_int("new_elo"), 100);
    // The floor applies to new_elo only: 110 - 16 = 94 is lifted to 100, yet elo_change still
    // reports the full -16 rather than the -10 actually lost.
    EXPECT_EQ(floor.get_int("elo_change"), -16);
    EXPECT_DOUBLE_EQ(floor.get_float("expected"), 0.5);
    Dict match = Elo::calculate_match_result(1000, 1200, false);
    // Passing false means the first player lost, so "winner" holds the 1200 player: the keys
    // follow the outcome, not the argument order. The cast truncates toward zero, so 7.69 moves
    // both sides by 7, to 1207 and 993.
    EXPECT_EQ(match.get("winner").get_int("new_elo"),
              1200 + static_cast<int>(32 * (1 - Elo::expected_score(1200, 1000))));
    EXPECT_EQ(match.get("loser").get_int("new_elo"),
              1000 + static_cast<int>(32 * (0 - Elo::expected_score(1000, 1200))));
}

TEST(EloCalculator, TeamMatch) {
    // A lone player has no opposing side, so the result is empty rather than a change against
    // nobody.
    EXPECT_TRUE(Elo::calculate_team_match({Elo::EloPlayerData("a", 1000, 1)}, 1).empty());
    // Player d's team 7 checks that everyone outside the winning team counts as the losing side.
    // Ratings of 1000 and 1200 on one team show that the change comes from the team average, as
    // individual expectations would give a and b different gains.
    std::vector<Elo::EloPlayerData> players = {
        Elo::EloPlayerData("a", 1000, 1), Elo::EloPlayerData("b", 1200, 1), Elo::EloPlayerData("c", 1100, 2),
        Elo::EloPlayerData("d", 1100, 7)};
    auto won = Elo::calculate_team_match(players, 1);
    ASSERT_EQ(won.size(), 4u);
    // Both sides average 1100: the winners gain 16, the others lose 16, in input order.
    EXPECT_EQ(won[0].user_id, "a");
    EXPECT_EQ(won[0].elo_change, 16);
    EXPECT_EQ(won[1].elo_change, 16);
    EXPECT_EQ(won[2].elo_change, -16);
    EXPECT_EQ(won[3].elo_change, -16);
    // A winning team of 0 means a draw; with level averages, score and expectation are both 0.5.
    auto drawn = Elo::calculate_team_match(players, 0);
    for (const auto& change : drawn)
        EXPECT_EQ(change.elo_change, 0);
}

TEST(EloCalculator, RankLadder) {
    struct Case {
        int elo;
        const char* name;
        int tier, min, next, to_next, max;
        double progress;
    };
    // Progress is the share of the band covered: 1300 lies 100 into the 200 points from 1200 to
    // 1400, hence 0.5. The top rank has no successor, marked by next -1, 0 points to go and
    // progress 1.0. Below zero the rank is still Recruit with progress held at 0, but the distance
    // is counted to 0 and the upper bound reads 3000.
    std::vector<Case> cases = {
        {-50, "Recruit", 1, 0, 500, 50, 3000, 0.0},
        {0, "Recruit", 1, 0, 500, 500, 499, 0.0},
        {1000, "Veteran", 4, 1000, 1200, 200, 1199, 0.0},
        {1300, "Elite", 5, 1200, 1400, 100, 1399, 0.5},
        {1500, "Star Captain", 6, 1400, 1600, 100, 1599, 0.5},
        {2499, "ilKhan", 10, 2200, 2500, 1, 2499, 299.0 / 300.0},
        {2500, "Morrovan", 11, 2500, -1, 0, 3000, 1.0},
        {2800, "Morrovan", 11, 2500, -1, 0, 3000, 1.0},
        {3000, "Morrovan", 11, 2500, -1, 0, 3000, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elo);
        EXPECT_EQ(Elo::get_rank_name(c.elo), c.name);
        EXPECT_EQ(Elo::get_rank_tier(c.elo), c.tier);
        Dict info = Elo::get_rank_info(c.elo);
        EXPECT_EQ(info.get_string("name"), c.name);
        EXPECT_EQ(info.get_int("min_elo"), c.min);
        EXPECT_EQ(info.get_int("next_rank_elo"), c.next);
        EXPECT_NEAR(info.get_float("progress_to_next"), c.progress, 1e-9);
        EXPECT_EQ(Elo::points_to_next_rank(c.elo), c.to_next);
        Dict range = Elo::get_rank_for_elo(c.elo);
        EXPECT_EQ(range.get_int("max_elo"), c.max);
    }
    // Only crossing a threshold matters, here 500; tier_change carries the direction as its sign.
    Dict up = Elo::check_rank_up(490, 510);
    EXPECT_TRUE(up.get_bool("ranked_up"));
    EXPECT_EQ(up.get_string("old_rank"), "Recruit");
    EXPECT_EQ(up.get_string("new_rank"), "Cadet");
    EXPECT_EQ(up.get_int("tier_change"), 1);
    Dict down = Elo::check_rank_up(510, 490);
    // The default of true makes a missing key fail, so ranked_up must be present and false.
    EXPECT_FALSE(down.get_bool("ranked_up", true));
    EXPECT_TRUE(down.get_bool("ranked_down"));
    EXPECT_EQ(down.get_int("tier_change"), -1);
    // Within one rank the result holds just the two flags, without rank names or tier_change.
    EXPECT_EQ(Elo::check_rank_up(1000, 1010), (Dict{{"ranked_up", false}, {"ranked_down", false}}));
}

} // namespace
} // namespace vordane
