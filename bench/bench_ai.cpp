// The computer opponent's decisions on a generated 12 x 16 map: the movement decision (target choice,
// movement type and the scoring of every reachable hex, line of sight from each) for a running heavy mech
// facing a full lance, and one whole computer activation on a full board (four against four): the move
// choice and then the attack choice (target, weapons, physical attack) from the hex it moved to. The think
// delays are not part of them.
#include "battle/battle_ai.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/procedural_map_generator.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vordane {
namespace {

struct AiBoard {
    std::unique_ptr<HexGrid> grid = std::make_unique<HexGrid>();
    std::vector<std::unique_ptr<Mech>> mechs;
    std::vector<Mech*> players;
    Mech* unit = nullptr;

    // The walkable, empty hex nearest to `wanted` (board order breaks ties).
    HexCoord free_hex_near(HexCoord wanted) const {
        HexCoord best = wanted;
        int best_distance = 1 << 30;
        for (auto [hex, cell] : grid->hex_data) {
            if (!cell.is_walkable() || cell.unit != nullptr) continue;
            const int d = hex_distance(hex, wanted);
            if (d < best_distance) {
                best = hex;
                best_distance = d;
            }
        }
        return best;
    }
    Mech* place(const char* name, HexCoord wanted) {
        mechs.push_back(std::make_unique<Mech>());
        Mech* m = mechs.back().get();
        m->mech_name = name;
        m->weapons = Mech::default_weapons();
        m->walk_mp = 4;
        m->hex_position = free_hex_near(wanted);
        grid->set_unit(m->hex_position, m);
        return m;
    }
};

AiBoard make_board(int64_t seed) {
    AiBoard b;
    ProceduralMapGenerator generator(12, 16, seed);
    b.grid->hex_data = std::move(generator.generate_map());
    for (auto [name, hex] : {std::pair{"A", HexCoord{3, 3}}, std::pair{"B", HexCoord{5, 2}},
                             std::pair{"C", HexCoord{7, 3}}, std::pair{"D", HexCoord{9, 2}}})
        b.players.push_back(b.place(name, hex));
    b.unit = b.place("Hunter", {6, 12});
    return b;
}

void BM_AiMovementDecision(benchmark::State& state) {
    AiBoard b = make_board(72);
    BattleAI ai;
    ai.set_difficulty(static_cast<BattleAI::Difficulty>(state.range(0)));
    ai.setup(b.grid.get(), b.players, nullptr);
    BattleAI::MovementPlan plan;
    for (auto _ : state) {
        plan = ai.plan_movement(*b.unit);
        benchmark::DoNotOptimize(plan);
    }
    state.counters["moves"] = plan.destination != b.unit->hex_position ? 1 : 0;
    state.counters["mp"] = b.unit->current_movement;
    state.SetLabel(BattleAI::difficulty_name(ai.difficulty));
}
BENCHMARK(BM_AiMovementDecision)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_AiActivation(benchmark::State& state) {
    AiBoard b = make_board(72);
    // The computer's own lance beside the mover: a full board of eight units.
    std::vector<Mech*> computer = {b.unit};
    for (auto [name, hex] : {std::pair{"E2", HexCoord{4, 13}}, std::pair{"E3", HexCoord{8, 12}},
                             std::pair{"E4", HexCoord{10, 13}}})
        computer.push_back(b.place(name, hex));
    BattleAI ai;
    ai.set_difficulty(static_cast<BattleAI::Difficulty>(state.range(0)));
    ai.setup(b.grid.get(), b.players, nullptr);
    size_t next = 0;
    int attacks = 0;
    for (auto _ : state) {
        Mech* unit = computer[next++ % computer.size()];
        unit->reset_movement();
        const BattleAI::MovementPlan plan = ai.plan_movement(*unit);
        // The attack is chosen from where the move ends.
        const HexCoord from = unit->hex_position;
        unit->hex_position = plan.destination;
        Mech* target = ai.difficulty == BattleAI::Difficulty::EASY ? ai.find_closest_visible_target(*unit)
                                                                   : ai.find_best_target(*unit);
        if (target) {
            const int distance = hex_distance(unit->hex_position, target->hex_position);
            benchmark::DoNotOptimize(ai.choose_weapons(*unit, distance));
            ++attacks;
        }
        if (Mech* adjacent = ai.find_closest_adjacent_target(*unit))
            benchmark::DoNotOptimize(ai.choose_physical_attack(*unit, *adjacent));
        unit->hex_position = from;
    }
    state.counters["with_target"] =
        benchmark::Counter(static_cast<double>(attacks), benchmark::Counter::kAvgIterations);
    state.SetLabel(BattleAI::difficulty_name(ai.difficulty));
}
BENCHMARK(BM_AiActivation)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vordane
