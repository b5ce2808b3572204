// Component catalogue benchmarks: record lookups, the cross-table search, the unit questions over a
// mech record, and the balance report built from the catalogue.
#include "rules/component_database.hpp"
#include "rules/lance_data.hpp"
#include "rules/mech_loadout.hpp"
#include "rules/weapons_balance_table.hpp"

#include <benchmark/benchmark.h>

using namespace vordane;

// Asks for the same id on every pass, which gives a baseline for the mixed search below.
static void BM_CatalogueWeaponCopy(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ComponentDatabase::get_weapon("medium_laser"));
}
BENCHMARK(BM_CatalogueWeaponCopy);

static void BM_CatalogueSearchAcrossTables(benchmark::State& state) {
    // The loop cycles through these six ids: pass 0 takes the first, pass 5 the last, pass 6 the
    // first again. The reported time is therefore an average over different kinds of lookup, not
    // the cost of any one of them.
    const char* ids[] = {"medium_laser", "thunderbolt20", "ac10_ammo", "case", "partial_wing", "missing_id"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComponentDatabase::find_component(ids[i % std::size(ids)]));
        ++i;
    }
}
BENCHMARK(BM_CatalogueSearchAcrossTables);

// The record is put together once, before timing starts, so an iteration costs four questions and
// none of the catalogue lookups that built it.
static void BM_CatalogueUnitQuestions(benchmark::State& state) {
    Array weapons;
    for (const char* id : {"medium_laser", "medium_laser", "ac20", "lrm20", "srm6", "ppc"})
        weapons.push_back(ComponentDatabase::get_component(id));
    Array equipment;
    for (const char* id : {"ac20_ammo", "lrm_ammo", "srm_ammo", "heat_sink", "case", "ecm_suite"}) {
        Dict e = ComponentDatabase::get_component(id);
        // The two location questions below ask about left_torso, so every equipment entry is
        // placed there and none can be passed over for being elsewhere.
        e.set("location", "left_torso");
        equipment.push_back(e);
    }
    Dict record{{"weapons", weapons}, {"equipment", equipment}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComponentDatabase::has_ecm_suite(record));
        benchmark::DoNotOptimize(ComponentDatabase::has_beagle_probe(record));
        benchmark::DoNotOptimize(ComponentDatabase::has_case_in_location(record, "left_torso"));
        benchmark::DoNotOptimize(ComponentDatabase::get_explosive_ammo_in_location(record, "left_torso"));
    }
}
BENCHMARK(BM_CatalogueUnitQuestions);

// The loadout is filled once and then stays the same; what repeats is the weight calculation and
// the validity check.
static void BM_LoadoutValidation(benchmark::State& state) {
    MechLoadout loadout;
    loadout.mech_tonnage = 75;
    loadout.add_component(MechLoadout::RIGHT_TORSO, ComponentDatabase::get_component("ac10"));
    loadout.add_component(MechLoadout::LEFT_TORSO, ComponentDatabase::get_component("lrm15"));
    loadout.add_component(MechLoadout::LEFT_TORSO, ComponentDatabase::get_component("lrm_ammo"));
    loadout.add_component(MechLoadout::LEFT_ARM, ComponentDatabase::get_component("medium_laser"));
    for (auto _ : state) {
        // Called explicitly because no component changes inside the loop, so the timing has to ask
        // for the recalculation itself.
        loadout._recalculate_weight();
        benchmark::DoNotOptimize(loadout.is_valid_loadout());
    }
}
BENCHMARK(BM_LoadoutValidation);

// One iteration builds both lances, so the reported time is for the pair.
static void BM_BuiltInLances(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LanceData::get_player_lance());
        benchmark::DoNotOptimize(LanceData::get_enemy_lance());
    }
}
BENCHMARK(BM_BuiltInLances);

static void BM_BalanceReport(benchmark::State& state) {
    for (auto _ : state) {
        // Without this reset, later passes could be answered from the cache and the benchmark
        // would no longer time the building of the report.
        WeaponsBalanceTable::reset_cache();
        benchmark::DoNotOptimize(WeaponsBalanceTable::get_balance_report());
    }
    // Runs after the loop, so counting the warnings and building the label are not timed.
    state.SetLabel(std::to_string(WeaponsBalanceTable::get_balance_warnings().size()) + " warnings");
}
BENCHMARK(BM_BalanceReport);
