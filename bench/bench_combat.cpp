// The combat rules' hot paths: one to-hit number (without and with the board's line of sight), a full
// weapon volley with hit locations, damage and critical hits, and the reach search over (hex, facing) for
// a run of 8 points from the board's centre (clear ground is the widest search; a generated map too).
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "engine/core/random.hpp"
#include "rules/board_view.hpp"
#include "rules/movement_system.hpp"
#include "rules/weapon_attack_system.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace vordane {
namespace {

std::unique_ptr<Mech> attacker_at(HexCoord hex) {
    auto mech = std::make_unique<Mech>();
    mech->hex_position = hex;
    mech->weapons = Mech::default_weapons();
    mech->movement_type_used = Mech::WALK;
    mech->heat = 12;
    return mech;
}

void BM_ToHit(benchmark::State& state) {
    auto attacker = attacker_at({6, 12});
    auto target = attacker_at({6, 8});
    target->hexes_moved_this_turn = 5;
    const Dict weapon{{"name", "Large Laser"}, {"range_short", 5}, {"range_medium", 10}, {"range_long", 15}};
    for (auto _ : state)
        benchmark::DoNotOptimize(WeaponAttackSystem::calculate_to_hit(*attacker, *target, weapon, 4));
}
BENCHMARK(BM_ToHit);

void BM_ToHitWithLineOfSight(benchmark::State& state) {
    CellMapBoard board(12, 16);
    board.cells.at({6, 10}).terrain = TerrainType::LIGHT_WOODS;
    auto attacker = attacker_at({6, 12});
    auto target = attacker_at({6, 8});
    const Dict weapon{{"name", "Large Laser"}, {"range_short", 5}, {"range_medium", 10}, {"range_long", 15}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WeaponAttackSystem::calculate_to_hit(*attacker, *target, weapon, 4, 0, &board));
}
BENCHMARK(BM_ToHitWithLineOfSight);

// Four weapons at one target: to-hit, the roll, the location, the damage chain and the critical hits of
// every location in it. The target starts fresh each time, as a new battle's unit would.
void BM_WeaponVolley(benchmark::State& state) {
    auto attacker = attacker_at({6, 12});
    const Mech fresh;
    Array target_weapons = Mech::default_weapons();
    Random::global().set_seed(1234);
    int hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mech target;
        target.hex_position = {6, 9};
        target.armor = fresh.armor;
        target.structure = fresh.structure;
        target.weapons = target_weapons;
        state.ResumeTiming();
        for (const Value& weapon : attacker->weapons) {
            ToHitResult to_hit = WeaponAttackSystem::calculate_to_hit(*attacker, target, weapon.dict(), 3);
            const int roll = WeaponAttackSystem::roll_to_hit();
            if (!WeaponAttackSystem::check_hit(roll, to_hit)) continue;
            ++hits;
            std::string location = WeaponAttackSystem::roll_hit_location();
            // Heavy enough that structure damage, transfer and critical hits all happen.
            DamageResult result = WeaponAttackSystem::apply_damage(target, location, 40);
            const DamageResult* step = &result;
            while (step != nullptr) {
                if (step->critical_hit)
                    benchmark::DoNotOptimize(
                        WeaponAttackSystem::roll_critical_hits(target, location, step->structure_damage));
                location = step->transferred_to;
                step = step->transfer_result.get();
            }
        }
    }
    state.counters["hits_per_volley"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WeaponVolley);

void BM_ReachRunWithFacings(benchmark::State& state) {
    CellMapBoard board(12, 16);
    auto mover = attacker_at({6, 8});
    mover->facing = 0;
    size_t reached = 0;
    for (auto _ : state) {
        ReachableHexDetails reach =
            MovementSystem::get_reachable_hexes_with_details({6, 8}, 8, 2, board, mover.get());
        reached = reach.size();
        benchmark::DoNotOptimize(reach);
    }
    state.counters["hexes"] = static_cast<double>(reached);
}
BENCHMARK(BM_ReachRunWithFacings)->Unit(benchmark::kMicrosecond);

void BM_ReachRunOnGeneratedMap(benchmark::State& state) {
    // Of a few generated maps, the one whose centre is least hemmed in by water and cliffs.
    auto mover = attacker_at({6, 8});
    HexGrid grid;
    size_t widest = 0;
    for (int64_t seed = 1; seed <= 16; ++seed) {
        HexGrid candidate;
        ProceduralMapGenerator generator(12, 16, seed);
        candidate.hex_data = std::move(generator.generate_map());
        candidate.set_unit({6, 8}, mover.get());
        const size_t size = MovementSystem::get_reachable_hexes({6, 8}, 8, 2, candidate, mover.get()).size();
        if (size > widest) {
            widest = size;
            grid.hex_data = candidate.hex_data;
        }
    }
    size_t reached = 0;
    for (auto _ : state) {
        ReachableHexDetails reach =
            MovementSystem::get_reachable_hexes_with_details({6, 8}, 8, 2, grid, mover.get());
        reached = reach.size();
        benchmark::DoNotOptimize(reach);
    }
    state.counters["hexes"] = static_cast<double>(reached);
}
BENCHMARK(BM_ReachRunOnGeneratedMap)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vordane
