// Line of sight next to a direct implementation: the same verdicts (result, cover modifier, cover kind,
// whether every location can be hit) worked out in one loop straight over the board store, without the
// rules' board view, messages or list of blocking hexes. Both sides run over every ordered pair of hexes
// of a generated 12 x 16 map; before timing, every pair is checked to give the same verdict.
#include "battlefield/hex_grid.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "rules/line_of_sight.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vordane {
namespace {

using LoS = LineOfSight;

struct Verdict {
    LoS::Result result = LoS::Result::CLEAR;
    int modifier = 0;
    LoS::CoverType cover = LoS::CoverType::NONE;
    bool all_locations = true;
    bool operator==(const Verdict&) const = default;
};

// The rules of LineOfSight::calculate_los, written out directly.
Verdict direct_los(const HexCellMap& cells, HexCoord a, HexCoord t) {
    Verdict v;
    if (!cells.contains(a) || !cells.contains(t))
        return {LoS::Result::BLOCKED, 0, LoS::CoverType::NONE, true};
    if (a == t) return v;
    const int64_t eye_a = static_cast<int64_t>(cells.at(a).elevation) + LoS::MECH_HEIGHT_LEVELS;
    const int64_t eye_t = static_cast<int64_t>(cells.at(t).elevation) + LoS::MECH_HEIGHT_LEVELS;
    const int d = hex_distance(a, t);
    const int n = d > 1 ? d - 1 : 0;
    int light = 0, heavy = 0;
    for (int i = 0; i < n; ++i) {
        const HexCoord h = LoS::line_hex_at(a, t, i + 1, d);
        const HexCell* c = cells.find(h);
        if (c && c->unit) return {LoS::Result::BLOCKED, v.modifier, LoS::CoverType::MECH_BLOCKING, true};
        const TerrainType::Type terrain = c ? c->terrain : TerrainType::CLEAR;
        const int e = c ? c->elevation : 0;
        const int obstacle = LoS::obstacle_height(terrain, e);
        const double line = static_cast<double>(eye_a) +
                            static_cast<double>((eye_t - eye_a) * (i + 1)) / static_cast<double>(n + 1);
        for (HexCoord dir : HEX_DIRECTIONS) {
            const HexCoord nb = h + dir;
            if (!cells.contains(nb)) continue;
            const int other = cells.at(nb).elevation;
            const int diff = other - e;
            if ((diff >= 1 || diff <= -1) && line < static_cast<double>(std::max(e, other)))
                return {LoS::Result::BLOCKED, v.modifier, v.cover, true};
        }
        if (static_cast<double>(obstacle) >= line) return {LoS::Result::BLOCKED, v.modifier, v.cover, true};
        if (terrain == TerrainType::LIGHT_WOODS) ++light;
        if (terrain == TerrainType::HEAVY_WOODS || terrain == TerrainType::FOREST) ++heavy;
        if (terrain == TerrainType::BUILDING && static_cast<double>(obstacle) >= line - 1.0) {
            v.result = LoS::Result::PARTIAL;
            v.modifier += 2;
            v.cover = LoS::CoverType::BUILDING;
        }
    }
    if (heavy >= 2) return {LoS::Result::BLOCKED, v.modifier, LoS::CoverType::HEAVY_WOODS, true};
    if (heavy == 1) {
        v.result = LoS::Result::PARTIAL;
        v.modifier += 2;
        v.cover = LoS::CoverType::HEAVY_WOODS;
    }
    if (light > 0) {
        if (v.result == LoS::Result::CLEAR) {
            v.result = LoS::Result::PARTIAL;
            v.cover = LoS::CoverType::LIGHT_WOODS;
        }
        v.modifier += light;
    }
    const int te = cells.at(t).elevation;
    for (HexCoord dir : HEX_DIRECTIONS) {
        const HexCoord nb = t + dir;
        if (!cells.contains(nb) || cells.at(nb).elevation != te + 1) continue;
        const int64_t dot =
            static_cast<int64_t>(dir.q) * (a.q - t.q) + static_cast<int64_t>(dir.r) * (a.r - t.r);
        if (dot > 0) {
            v.result = LoS::Result::PARTIAL;
            v.modifier += 1;
            v.all_locations = false;
            v.cover = LoS::CoverType::HULL_DOWN;
            break;
        }
    }
    return v;
}

struct Field {
    std::unique_ptr<HexGrid> grid = std::make_unique<HexGrid>();
    std::vector<HexCoord> hexes;
    Field() {
        ProceduralMapGenerator generator(12, 16, 72);
        grid->hex_data = generator.generate_map();
        for (int q = 0; q < 12; ++q)
            for (int r = 0; r < 16; ++r)
                hexes.push_back({q, r});
    }
};

void BM_PeerLineOfSight_Project(benchmark::State& state) {
    Field f;
    int blocked = 0;
    for (auto _ : state) {
        blocked = 0;
        for (HexCoord a : f.hexes)
            for (HexCoord b : f.hexes) {
                if (a == b) continue;
                blocked += LoS::calculate_los(*f.grid, a, b).result == LoS::Result::BLOCKED;
            }
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_PeerLineOfSight_Project)->Unit(benchmark::kMillisecond);

void BM_PeerLineOfSight_Direct(benchmark::State& state) {
    Field f;
    const HexCellMap& cells = std::as_const(f.grid->hex_data);
    for (HexCoord a : f.hexes)
        for (HexCoord b : f.hexes) {
            const LoS::LoSData los = LoS::calculate_los(*f.grid, a, b);
            const Verdict theirs = direct_los(cells, a, b);
            if (theirs !=
                Verdict{los.result, los.to_hit_modifier, los.cover_type, los.can_hit_all_locations}) {
                state.SkipWithError("the direct line of sight gives another verdict");
                return;
            }
        }
    int blocked = 0;
    for (auto _ : state) {
        blocked = 0;
        for (HexCoord a : f.hexes)
            for (HexCoord b : f.hexes) {
                if (a == b) continue;
                blocked += direct_los(cells, a, b).result == LoS::Result::BLOCKED;
            }
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_PeerLineOfSight_Direct)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vordane
