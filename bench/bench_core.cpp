// Engine core benchmarks: the value model's JSON and binary round trips, and the decoding of hostile
// input near the remote-call limit (a map of as many distinct keys as fit in 1 MiB; deep JSON).
#include "engine/core/json.hpp"
#include "engine/core/value_codec.hpp"
#include "support/hostile_input.hpp"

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

// Time per key must stay flat as the map widens; the largest size is just under the 1 MiB call limit.
static void BM_CodecDecodeWideMap(benchmark::State& state) {
    const Bytes bytes = test::wide_map_bytes(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        DecodeResult r = ValueCodec::decode(bytes);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["input_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CodecDecodeWideMap)
    ->Arg(1 << 10)
    ->Arg(1 << 13)
    ->Arg(1 << 16)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

// Writing a decoded wide map again: time per key must stay flat here too.
static void BM_CodecEncodeWideMap(benchmark::State& state) {
    DecodeResult decoded = ValueCodec::decode(test::wide_map_bytes(static_cast<uint32_t>(state.range(0))));
    if (!decoded.ok) state.SkipWithError(decoded.error.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(ValueCodec::encode(decoded.value));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CodecEncodeWideMap)
    ->Arg(1 << 10)
    ->Arg(1 << 13)
    ->Arg(1 << 16)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);

// Nesting far past the limit is refused at the limit: the cost does not grow with the input.
static void BM_JsonDeepNestingRefused(benchmark::State& state) {
    const auto depth = static_cast<size_t>(state.range(0));
    const std::string text = test::nested_json_arrays(depth);
    for (auto _ : state) {
        JsonParseResult r = parse_json(text);
        if (r.ok) state.SkipWithError("deep input accepted");
        benchmark::DoNotOptimize(r);
    }
    state.counters["input_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonDeepNestingRefused)->Arg(1 << 10)->Arg(1 << 19)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
