// The board's hot paths on the game's 12 x 16 board (192 hexes): building a map, a reach search from
// the centre, a path corner to corner, and line of sight over every ordered pair of hexes.
#include "battlefield/hex_grid.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "rules/line_of_sight.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace vordane {
namespace {

// Fills the grid's cells straight from the generator, with no scene tree or drawing. The search
// and sight benchmarks all pass seed 72, so they work on the same map settings.
std::unique_ptr<HexGrid> generated_board(int64_t seed) {
    auto grid = std::make_unique<HexGrid>();
    ProceduralMapGenerator generator(12, 16, seed);
    grid->hex_data = std::move(generator.generate_map());
    return grid;
}

void BM_GenerateMap(benchmark::State& state) {
    int64_t seed = 1;
    for (auto _ : state) {
        // A new seed on each pass (1, 2, 3 and so on) spreads the average over many maps instead
        // of timing a single layout. Constructing the generator is part of the time.
        ProceduralMapGenerator generator(12, 16, seed++);
        benchmark::DoNotOptimize(generator.generate_map());
    }
}
BENCHMARK(BM_GenerateMap)->Unit(benchmark::kMicrosecond);

void BM_ReachableFromCentre(benchmark::State& state) {
    auto grid = generated_board(72);
    const int movement_points = static_cast<int>(state.range(0));
    // Kept outside the loop so the size of the last search can be reported; each pass repeats the
    // same search.
    size_t reached = 0;
    for (auto _ : state) {
        std::vector<HexCoord> reach = grid->get_reachable_hexes({6, 8}, movement_points);
        reached = reach.size();
        benchmark::DoNotOptimize(reach.data());
    }
    state.counters["hexes"] = static_cast<double>(reached);
}
BENCHMARK(BM_ReachableFromCentre)->Arg(5)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_FindPathCornerToCorner(benchmark::State& state) {
    auto grid = generated_board(72);
    for (auto _ : state) {
        std::vector<HexCoord> path = grid->find_path({0, 0}, {11, 15});
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(BM_FindPathCornerToCorner)->Unit(benchmark::kMicrosecond);

void BM_LineOfSightAllPairs(benchmark::State& state) {
    auto grid = generated_board(72);
    // The coordinates are copied out once, untimed, so the pair loops below walk a plain vector
    // and not the map.
    std::vector<HexCoord> hexes;
    for (auto [hex, cell] : grid->hex_data)
        hexes.push_back(hex);
    int blocked = 0;
    for (auto _ : state) {
        // Restarted on each pass, so the reported figure is for one sweep of the board and doesn't
        // grow with the iteration count.
        blocked = 0;
        for (HexCoord a : hexes) {
            for (HexCoord b : hexes) {
                // A hex is not paired with itself, but a to b and b to a are both worked out: 192
                // x 191 = 36,672 checks per pass, the same product as the "pairs" counter.
                if (a == b) continue;
                LineOfSight::LoSData los = LineOfSight::calculate_los(*grid, a, b);
                blocked += los.result == LineOfSight::Result::BLOCKED;
            }
        }
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["pairs"] = static_cast<double>(hexes.size() * (hexes.size() - 1));
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_LineOfSightAllPairs)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vordane
