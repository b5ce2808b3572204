// The computer opponent's movement decision on a generated 12 x 16 map: target choice, movement type and
// the scoring of every reachable hex (line of sight from each), for a running heavy mech facing a full
// lance. The think delay is not part of it.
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
    ai.setup(b.grid.get(), b.players, {});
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

} // namespace
} // namespace vordane
