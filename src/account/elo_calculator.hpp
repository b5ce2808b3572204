// Ratings of the Elo kind as pure functions: expected score, a K factor by experience and rating, a small
// performance bonus from a match's statistics, the changes of a one-against-one and of a team match, and
// an eleven-rank ladder. Whole-number conversions cut toward zero; results stay within 100..3000 and one
// match moves a rating by at most 64 points.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <string>
#include <vector>

namespace vordane {

class EloCalculator {
  public:
    static constexpr int BASE_K_FACTOR = 32;
    static constexpr int MIN_K_FACTOR = 16;
    static constexpr int MAX_K_FACTOR = 48;
    static constexpr int PROVISIONAL_GAMES = 10;
    static constexpr int ESTABLISHED_GAMES = 30;
    static constexpr int MIN_ELO = 100;
    static constexpr int MAX_ELO = 3000;
    static constexpr int MAX_CHANGE_PER_GAME = 64;
    static constexpr int STARTING_ELO = 1000;
    static constexpr int MAX_PERFORMANCE_BONUS = 10;

    enum MatchResult : int { WIN = 1, DRAW = 0, LOSS = -1 };

    struct Rank {
        int min_elo;
        const char* name;
        int tier;
    };
    static const std::array<Rank, 11> RANKS;

    struct EloChange {
        std::string user_id;
        int elo_before = 0;
        int elo_after = 0;
        int elo_change = 0;
        int performance_bonus = 0;
        EloChange(std::string id, int before, int after, int bonus = 0)
            : user_id(std::move(id)), elo_before(before), elo_after(after), elo_change(after - before),
              performance_bonus(bonus) {}
    };

    struct EloPlayerData {
        std::string user_id;
        int elo = 0;
        int team = 0;
        int kills = 0;
        int deaths = 0;
        int damage_dealt = 0;
        int mechs_destroyed = 0;
        int games_played = 50;
        EloPlayerData(std::string id, int p_elo, int p_team)
            : user_id(std::move(id)), elo(p_elo), team(p_team) {}
    };

    EloCalculator() = delete;

    static double expected_score(int player_elo, int opponent_elo);
    static double get_k_factor(int elo, int games_played);
    static int calculate_performance_bonus(int kills, int deaths, int mechs_destroyed, int team_avg_elo,
                                           int enemy_avg_elo);
    // The winner's change first.
    static std::vector<EloChange> calculate_1v1(const std::string& winner_id, int winner_elo,
                                                const std::string& loser_id, int loser_elo,
                                                int winner_games = 50, int loser_games = 50,
                                                bool is_draw = false, const Dict& winner_stats = {},
                                                const Dict& loser_stats = {});
    // Team 1 against everyone else; winning_team 0 is a draw. Empty when a side has nobody.
    static std::vector<EloChange> calculate_team_match(const std::vector<EloPlayerData>& players,
                                                       int winning_team);
    static std::string get_rank_name(int elo);
    static int get_rank_tier(int elo);
    static Dict get_rank_info(int elo);
    static int points_to_next_rank(int elo);
    static Dict check_rank_up(int old_elo, int new_elo);
    static int get_k_factor_simple(int games_played);
    static Dict calculate_elo_change(int player_elo, int opponent_elo, bool won, int games_played = 50);
    static Dict calculate_match_result(int p1_elo, int p2_elo, bool p1_won, int p1_games = 50,
                                       int p2_games = 50);
    static Dict get_rank_for_elo(int elo);

  private:
    static size_t _rank_index(int elo);
};

} // namespace vordane
