// Engine core benchmarks: the value model's JSON and binary round trips.
#include "engine/core/json.hpp"
#include "engine/core/value_codec.hpp"

#include <benchmark/benchmark.h>

using namespace vordane;

namespace {
Value sample_mech() {
    Dict d{{"name", "Atlas AS7-D"}, {"tonnage", 100}, {"walk_mp", 3}, {"run_mp", 5}};
    Array weapons;
    for (int i = 0; i < 6; ++i)
        weapons.push_back(Dict{{"name", "Medium Laser"}, {"damage", 5}, {"heat", 3}, {"range_long", 9}});
    d.set("weapons", weapons);
    return Value(d);
}
} // namespace

static void BM_JsonRoundTrip(benchmark::State& state) {
    Value v = sample_mech();
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_json(to_json(v)));
}
BENCHMARK(BM_JsonRoundTrip);

static void BM_CodecRoundTrip(benchmark::State& state) {
    Value v = sample_mech();
    for (auto _ : state)
        benchmark::DoNotOptimize(ValueCodec::decode(ValueCodec::encode(v)));
}
BENCHMARK(BM_CodecRoundTrip);

BENCHMARK_MAIN();
