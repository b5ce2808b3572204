// Plays N seeded battles through the real battle scene on a manual clock, headless: the computer
// opponent (BattleAI at the chosen difficulty) against a computer player that uses the player's own road
// (taps on the map, the HUD's calls, END). Prints one line per battle (seed, winner, rounds, activations,
// wall-clock milliseconds per activation) and a summary. Every move of either side is checked against the
// unit's points: a move that cost more than the unit had is counted and fails the run. A battle in which
// neither side can reach or see the other stops at the round limit and is reported as such. A battle whose
// clock runs on without the rounds moving (an activation nobody ends) is a hang: it is cut off after two
// hours of game time, reported, and the tool exits with status 1 (as it does for an over-spent move).
//
//   vordane_battle_batch [--battles N] [--seed S] [--difficulty 0|1|2] [--max-rounds R]
#include "battle/battle_scene.hpp"
#include "battle/support/battle_player_driver.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace vordane;

namespace {

struct Options {
    int battles = 100;
    uint64_t seed = 1;
    int difficulty = 1;
    int max_rounds = 60;
};

struct Outcome {
    std::string winner;
    int rounds = 0;
    int activations = 0;
    int computer_moves = 0;
    // Moves (either side) that cost more movement points than the unit had.
    int overspent_moves = 0;
    double wall_ms = 0.0;
    double game_seconds = 0.0;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& out) {
            if (!value) return false;
            char* end = nullptr;
            const long long v = std::strtoll(value, &end, 10);
            if (end == value || *end != '\0' || v < 0) return false;
            out = static_cast<std::remove_reference_t<decltype(out)>>(v);
            ++i;
            return true;
        };
        bool ok = false;
        if (arg == "--battles")
            ok = number(options.battles);
        else if (arg == "--seed")
            ok = number(options.seed);
        else if (arg == "--difficulty")
            ok = number(options.difficulty) && options.difficulty <= 2;
        else if (arg == "--max-rounds")
            ok = number(options.max_rounds) && options.max_rounds > 0;
        if (!ok) {
            std::fprintf(stderr, "usage: %s [--battles N] [--seed S] [--difficulty 0|1|2] [--max-rounds R]\n",
                         argv[0]);
            return false;
        }
    }
    return true;
}

Outcome play(uint64_t seed, const Options& options) {
    ManualClock clock;
    Host::get().set_clock(&clock);
    Outcome outcome;
    {
        SceneTree tree;
        Random::global().set_seed(seed);
        set_battle_hud_factory([] { return std::make_unique<test::BattlePlayerDriver>(); });
        std::unique_ptr<BattleScene> made = BattleScene::create();
        set_battle_hud_factory({});
        made->ai_difficulty = options.difficulty;
        BattleScene* scene = tree.root()->add_child_as(std::move(made));
        TurnManager* tm = scene->turn_manager;
        tm->unit_activated.connect([&](Mech*) { ++outcome.activations; }, scene);
        // The unit's points are charged before the signal: what is left is negative only when the move
        // cost more than the unit had.
        scene->battle_components->movement_handler->movement_executed.connect(
            [&](Mech* unit, HexCoord from, HexCoord to, int cost) {
                if (!unit->is_player_controlled) ++outcome.computer_moves;
                if (unit->current_movement >= 0) return;
                ++outcome.overspent_moves;
                std::fprintf(stderr, "over-spent move: %s [%d,%d] -> [%d,%d], %d MP, %d left\n",
                             unit->mech_name.c_str(), from.q, from.r, to.q, to.r, cost,
                             unit->current_movement);
            },
            scene);

        constexpr double STEP = 1.0 / 30.0;
        const auto start = std::chrono::steady_clock::now();
        constexpr double HANG_LIMIT = 7200.0;
        while (!scene->is_battle_over() && tm->current_turn <= options.max_rounds &&
               outcome.game_seconds < HANG_LIMIT) {
            clock.advance_seconds(STEP);
            tree.process_frame(STEP);
            outcome.game_seconds += STEP;
        }
        outcome.wall_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        outcome.rounds = tm->current_turn;
        if (!scene->is_battle_over() && outcome.game_seconds >= HANG_LIMIT) {
            outcome.winner = "HANG";
        } else if (!scene->is_battle_over()) {
            outcome.winner = "none (round limit)";
            outcome.rounds = options.max_rounds;
        } else {
            outcome.winner = scene->get_battle_result().get_bool("player_won", false) ? "player" : "enemy";
        }
    }
    Host::get().reset_overrides();
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;
    // Only the outcome lines: the battle's own log lines and warnings are dropped, errors counted.
    int errors = 0;
    EngineOutput::set_print_sink([](const std::string&) {});
    EngineOutput::set_warning_sink([](const std::string&) {});
    EngineOutput::set_error_sink([&errors](const std::string&) { ++errors; });

    std::printf("%-8s %-20s %6s %11s %12s %10s\n", "seed", "winner", "rounds", "activations", "ms/activation",
                "game s");
    int player_wins = 0, enemy_wins = 0, limited = 0, hangs = 0, computer_moves = 0, overspent = 0;
    long long rounds = 0, activations = 0;
    double wall = 0.0;
    for (int i = 0; i < options.battles; ++i) {
        const uint64_t seed = options.seed + static_cast<uint64_t>(i);
        const Outcome o = play(seed, options);
        std::printf("%-8llu %-20s %6d %11d %12.3f %10.0f\n", static_cast<unsigned long long>(seed),
                    o.winner.c_str(), o.rounds, o.activations,
                    o.activations ? o.wall_ms / o.activations : 0.0, o.game_seconds);
        std::fflush(stdout);
        if (o.winner == "player")
            ++player_wins;
        else if (o.winner == "enemy")
            ++enemy_wins;
        else if (o.winner == "HANG")
            ++hangs;
        else
            ++limited;
        rounds += o.rounds;
        activations += o.activations;
        computer_moves += o.computer_moves;
        overspent += o.overspent_moves;
        wall += o.wall_ms;
    }
    std::printf("\n%d battles (difficulty %d): player %d, enemy %d, round limit %d, hangs %d; mean %.1f "
                "rounds, %.3f ms "
                "per activation, %.0f ms per battle; %d engine errors; %d computer moves, %d over their "
                "points\n",
                options.battles, options.difficulty, player_wins, enemy_wins, limited, hangs,
                options.battles ? static_cast<double>(rounds) / options.battles : 0.0,
                activations ? wall / static_cast<double>(activations) : 0.0,
                options.battles ? wall / options.battles : 0.0, errors, computer_moves, overspent);
    return hangs == 0 && overspent == 0 ? 0 : 1;
}
