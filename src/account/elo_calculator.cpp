/*
 * Turns ratings, games played and match statistics into new ratings and places ratings on a
 * ladder. A change starts with expected_score, get_k_factor scales its distance from the real
 * score, and the 1v1 and team paths add a performance bonus before clamping. Rank queries read the
 * constant RANKS table, mainly through _rank_index. Nothing is kept between calls, so the caller
 * stores the new ratings.
 */
#include "account/elo_calculator.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

// Thresholds and tiers must both rise down the table: _rank_index keeps the last threshold
// reached, points_to_next_rank stops at the first one not reached, and check_rank_up compares
// tiers.
const std::array<EloCalculator::Rank, 11> EloCalculator::RANKS = {{{0, "Recruit", 1},
                                                                   {500, "Cadet", 2},
                                                                   {800, "Kestravin", 3},
                                                                   {1000, "Veteran", 4},
                                                                   {1200, "Elite", 5},
                                                                   {1400, "Star Captain", 6},
                                                                   {1600, "Star Colonel", 7},
                                                                   {1800, "Galaxy Commander", 8},
                                                                   {2000, "Khan", 9},
                                                                   {2200, "ilKhan", 10},
                                                                   {2500, "Morrovan", 11}}};

// Equal ratings give 0.5; an opponent 400 points stronger gives 1 / (1 + 10), about 0.09. The two
// sides' values sum to 1.
double EloCalculator::expected_score(int player_elo, int opponent_elo) {
    return 1.0 / (1.0 + std::pow(10.0, static_cast<double>(opponent_elo - player_elo) / 400.0));
}

double EloCalculator::get_k_factor(int elo, int games_played) {
    double k;
    // From 10 to 30 games K falls in a straight line from 48 to 32: 20 games give 48 - 16 * 10 /
    // 20 = 40. The 16 and 20 are the distances between the constants, so they must change together
    // or K jumps at 30 games.
    if (games_played < PROVISIONAL_GAMES)
        k = MAX_K_FACTOR;
    else if (games_played < ESTABLISHED_GAMES)
        k = MAX_K_FACTOR - 16.0 * static_cast<double>(games_played - PROVISIONAL_GAMES) / 20.0;
    else
        k = BASE_K_FACTOR;
    // The higher limit comes first because a rating above 2500 is also above 2000. An established
    // K of 32 becomes 24 above 2000 and 16 above 2500.
    if (elo > 2500)
        k = std::max<double>(MIN_K_FACTOR, k * 0.5);
    else if (elo > 2000)
        k = std::max<double>(MIN_K_FACTOR, k * 0.75);
    return k;
}

int EloCalculator::calculate_performance_bonus(int kills, int deaths, int mechs_destroyed, int team_avg_elo,
                                               int enemy_avg_elo) {
    double bonus = 0.0;
    if (deaths > 0) {
        const double ratio = static_cast<double>(kills) / static_cast<double>(deaths);
        // The limits are strict: 3 kills to 2 deaths is 1.5 and earns 1, not 2. Ratios from 0.75
        // to 1.0 change nothing.
        if (ratio > 2.0)
            bonus += 3;
        else if (ratio > 1.5)
            bonus += 2;
        else if (ratio > 1.0)
            bonus += 1;
        else if (ratio < 0.5)
            bonus -= 2;
        else if (ratio < 0.75)
            bonus -= 1;
    } else if (kills > 0) {
        // Without deaths there is no ratio, so a single kill earns the top award; no kills and no
        // deaths leaves 0.
        bonus += 3;
    }
    if (mechs_destroyed >= 3)
        bonus += 3;
    else if (mechs_destroyed == 2)
        bonus += 2;
    else if (mechs_destroyed == 1)
        bonus += 1;
    const int gap = enemy_avg_elo - team_avg_elo;
    if (gap > 200)
        bonus += 2;
    else if (gap > 100)
        bonus += 1;
    else if (gap < -200)
        bonus -= 1;
    // The steps above sum to between -3 and 8, so this limit starts to bite only if an award is
    // raised.
    return std::clamp(static_cast<int>(bonus), -MAX_PERFORMANCE_BONUS, MAX_PERFORMANCE_BONUS);
}

std::vector<EloCalculator::EloChange>
EloCalculator::calculate_1v1(const std::string& winner_id, int winner_elo, const std::string& loser_id,
                             int loser_elo, int winner_games, int loser_games, bool is_draw,
                             const Dict& winner_stats, const Dict& loser_stats) {
    const double winner_score = is_draw ? 0.5 : 1.0;
    const double loser_score = is_draw ? 0.5 : 0.0;
    // Both calls use the ratings from before the match, so their order does not affect the
    // numbers. Without statistics and at 50 games, 1200 beating 1000 gains 32 * 0.24, cut to 7;
    // the loser's -7 is eased by a bonus of 1 for the stronger opponent, giving 1207 and 994.
    auto side = [](const std::string& id, int elo, int other, int games, double score, const Dict& stats) {
        const double expected = expected_score(elo, other);
        const int base = static_cast<int>(get_k_factor(elo, games) * (score - expected));
        const int bonus = calculate_performance_bonus(
            static_cast<int>(stats.get_int("kills", 0)), static_cast<int>(stats.get_int("deaths", 0)),
            static_cast<int>(stats.get_int("mechs_destroyed", 0)), elo, other);
        const int change = std::clamp(base + bonus, -MAX_CHANGE_PER_GAME, MAX_CHANGE_PER_GAME);
        // EloChange derives its change from before and after, so it reports what was applied: 105
        // with a change of -16 ends at 100 and reports -5.
        return EloChange(id, elo, std::clamp(elo + change, MIN_ELO, MAX_ELO), bonus);
    };
    return {side(winner_id, winner_elo, loser_elo, winner_games, winner_score, winner_stats),
            side(loser_id, loser_elo, winner_elo, loser_games, loser_score, loser_stats)};
}

std::vector<EloCalculator::EloChange>
EloCalculator::calculate_team_match(const std::vector<EloPlayerData>& players, int winning_team) {
    int64_t sum_one = 0, sum_two = 0;
    int count_one = 0, count_two = 0;
    for (const EloPlayerData& p : players) {
        if (p.team == 1) {
            sum_one += p.elo;
            ++count_one;
        } else {
            sum_two += p.elo;
            ++count_two;
        }
    }
    if (count_one == 0 || count_two == 0) return {};
    const int avg_one = static_cast<int>(sum_one / count_one);
    const int avg_two = static_cast<int>(sum_two / count_two);
    std::vector<EloChange> out;
    for (const EloPlayerData& p : players) {
        const bool first = p.team == 1;
        const int own = first ? avg_one : avg_two;
        const int other = first ? avg_two : avg_one;
        const double score = winning_team == 0 ? 0.5 : (p.team == winning_team ? 1.0 : 0.0);
        // The prediction uses team averages, K the player's own rating and games. On even teams
        // below 2000 a win is worth 24 at 5 games and 16 at 50, before the bonus.
        const double expected = expected_score(own, other);
        const int base = static_cast<int>(get_k_factor(p.elo, p.games_played) * (score - expected));
        const int bonus = calculate_performance_bonus(p.kills, p.deaths, p.mechs_destroyed, own, other);
        const int change = std::clamp(base + bonus, -MAX_CHANGE_PER_GAME, MAX_CHANGE_PER_GAME);
        out.emplace_back(p.user_id, p.elo, std::clamp(p.elo + change, MIN_ELO, MAX_ELO), bonus);
    }
    return out;
}

// 1399 gives index 4, Elite. A rating below 0 reaches no threshold and stays at index 0, so the
// result can index RANKS unchecked.
size_t EloCalculator::_rank_index(int elo) {
    size_t index = 0;
    for (size_t i = 0; i < RANKS.size(); ++i)
        if (RANKS[i].min_elo <= elo) index = i;
    return index;
}

std::string EloCalculator::get_rank_name(int elo) {
    return RANKS[_rank_index(elo)].name;
}

int EloCalculator::get_rank_tier(int elo) {
    return RANKS[_rank_index(elo)].tier;
}

Dict EloCalculator::get_rank_info(int elo) {
    const size_t i = _rank_index(elo);
    const Rank& rank = RANKS[i];
    Dict info{{"name", rank.name}, {"tier", rank.tier}, {"min_elo", rank.min_elo}};
    if (i + 1 < RANKS.size()) {
        const int next = RANKS[i + 1].min_elo;
        info.set("next_rank_elo", next);
        // 1100 lies halfway between 1000 and 1200 and gives 0.5; the clamp holds a negative rating
        // at 0.
        const double progress =
            static_cast<double>(elo - rank.min_elo) / static_cast<double>(next - rank.min_elo);
        info.set("progress_to_next", std::clamp(progress, 0.0, 1.0));
    } else {
        info.set("next_rank_elo", -1);
        info.set("progress_to_next", 1.0);
    }
    return info;
}

int EloCalculator::points_to_next_rank(int elo) {
    for (const Rank& rank : RANKS)
        if (rank.min_elo > elo) return rank.min_elo - elo;
    return 0;
}

// The keys depend on the case: a rise has no ranked_down, and an unchanged tier has no rank names
// or tier_change. Going from 990 to 1010 is tier 3 to 4, so tier_change is 1.
Dict EloCalculator::check_rank_up(int old_elo, int new_elo) {
    const int old_tier = get_rank_tier(old_elo);
    const int new_tier = get_rank_tier(new_elo);
    if (new_tier > old_tier)
        return Dict{{"ranked_up", true},
                    {"old_rank", get_rank_name(old_elo)},
                    {"new_rank", get_rank_name(new_elo)},
                    {"tier_change", new_tier - old_tier}};
    if (new_tier < old_tier)
        return Dict{{"ranked_up", false},
                    {"ranked_down", true},
                    {"old_rank", get_rank_name(old_elo)},
                    {"new_rank", get_rank_name(new_elo)},
                    {"tier_change", new_tier - old_tier}};
    return Dict{{"ranked_up", false}, {"ranked_down", false}};
}

int EloCalculator::get_k_factor_simple(int games_played) {
    if (games_played < 30) return 48;
    if (games_played < 100) return 32;
    if (games_played < 200) return 24;
    return 16;
}

Dict EloCalculator::calculate_elo_change(int player_elo, int opponent_elo, bool won, int games_played) {
    const double expected = expected_score(player_elo, opponent_elo);
    // K is at most 48, so the change stays within 64 points without a clamp.
    const int change =
        static_cast<int>(get_k_factor(player_elo, games_played) * ((won ? 1.0 : 0.0) - expected));
    return Dict{{"new_elo", std::clamp(player_elo + change, MIN_ELO, MAX_ELO)},
                {"elo_change", change},
                {"expected", expected}};
}

Dict EloCalculator::calculate_match_result(int p1_elo, int p2_elo, bool p1_won, int p1_games, int p2_games) {
    const int winner = p1_won ? p1_elo : p2_elo;
    const int loser = p1_won ? p2_elo : p1_elo;
    const int winner_games = p1_won ? p1_games : p2_games;
    const int loser_games = p1_won ? p2_games : p1_games;
    return Dict{{"winner", calculate_elo_change(winner, loser, true, winner_games)},
                {"loser", calculate_elo_change(loser, winner, false, loser_games)}};
}

Dict EloCalculator::get_rank_for_elo(int elo) {
    if (elo < 0)
        return Dict{{"name", RANKS[0].name}, {"tier", RANKS[0].tier}, {"min_elo", 0}, {"max_elo", MAX_ELO}};
    const size_t i = _rank_index(elo);
    const Rank& rank = RANKS[i];
    // A rank ends one point below the next threshold: Veteran covers 1000 to 1199, and the top
    // rank ends at MAX_ELO.
    const int max_elo = i + 1 < RANKS.size() ? RANKS[i + 1].min_elo - 1 : MAX_ELO;
    return Dict{{"name", rank.name}, {"tier", rank.tier}, {"min_elo", rank.min_elo}, {"max_elo", max_elo}};
}

} // namespace vordane
