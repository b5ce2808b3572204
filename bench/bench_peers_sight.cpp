// Line of sight next to a table-driven loop written for this board alone: the same verdicts (result,
// cover modifier, cover kind, whether every location can be hit) from flat per-hex tables (level,
// obstacle top, occupancy, terrain class, the level below which a line over the hex crosses an edge,
// the neighbours one level up) and every ordered pair's traced line, all worked out before timing. It
// builds no message and no list of blocking hexes. Both sides run over every ordered pair of hexes of a
// generated 12 x 16 map; before timing, every pair is checked to give the same verdict.
#include "battlefield/hex_grid.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/unit_view.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vordane {
namespace {

using LoS = LineOfSight;

// The board and its lines as flat tables, indexed q * height + r.
class TableDrivenSight {
  public:
    explicit TableDrivenSight(const HexCellMap& cells) : _width(cells.width()), _height(cells.height()) {
        const int count = _width * _height;
        _hex.resize(static_cast<size_t>(count));
        for (int q = 0; q < _width; ++q)
            for (int r = 0; r < _height; ++r) {
                const HexCell& c = cells.at({q, r});
                Hex& h = _hex[static_cast<size_t>(index({q, r}))];
                h.elevation = c.elevation;
                h.obstacle = LoS::obstacle_height(c.terrain, c.elevation);
                h.occupied = c.unit != nullptr;
                h.light = c.terrain == TerrainType::LIGHT_WOODS;
                h.heavy = c.terrain == TerrainType::HEAVY_WOODS || c.terrain == TerrainType::FOREST;
                h.building = c.terrain == TerrainType::BUILDING;
            }
        for (int q = 0; q < _width; ++q)
            for (int r = 0; r < _height; ++r) {
                Hex& h = _hex[static_cast<size_t>(index({q, r}))];
                for (int i = 0; i < 6; ++i) {
                    const HexCoord n = HexCoord{q, r} + HEX_DIRECTIONS[static_cast<size_t>(i)];
                    if (!on_board(n)) continue;
                    const int other = _hex[static_cast<size_t>(index(n))].elevation;
                    if (other != h.elevation) h.edge = std::max(h.edge, std::max(h.elevation, other));
                    if (other == h.elevation + 1) h.up_one |= static_cast<uint8_t>(1u << i);
                }
            }
        // Every pair's line, the points interpolated in double precision and held as floats before
        // rounding (which decides exact ties).
        _first.reserve(static_cast<size_t>(count) * static_cast<size_t>(count) + 1);
        for (int a = 0; a < count; ++a)
            for (int b = 0; b < count; ++b) {
                _first.push_back(static_cast<uint32_t>(_line.size()));
                const HexCoord from = hex(a), to = hex(b);
                const int d = hex_distance(from, to);
                for (int i = 1; i < d; ++i) {
                    const double t = static_cast<double>(i) / d;
                    const float fq = static_cast<float>(from.q + (to.q - from.q) * t);
                    const float fr = static_cast<float>(from.r + (to.r - from.r) * t);
                    const HexCoord h = round_hex(fq, fr);
                    // The lines between hexes of this map never leave it.
                    _line.push_back(static_cast<uint16_t>(index(h)));
                }
            }
        _first.push_back(static_cast<uint32_t>(_line.size()));
    }

    bool lines_stay_on_board() const {
        return std::all_of(_line.begin(), _line.end(), [&](uint16_t i) { return i < _hex.size(); });
    }

    LoS::Verdict verdict(HexCoord a, HexCoord t) const {
        LoS::Verdict v;
        if (!on_board(a) || !on_board(t)) return {LoS::Result::BLOCKED, 0, LoS::CoverType::NONE, true};
        if (a == t) return v;
        const int ia = index(a), it = index(t);
        const double eye_a = _hex[static_cast<size_t>(ia)].elevation + LoS::MECH_HEIGHT_LEVELS;
        const double eye_t = _hex[static_cast<size_t>(it)].elevation + LoS::MECH_HEIGHT_LEVELS;
        const size_t pair = static_cast<size_t>(ia) * _hex.size() + static_cast<size_t>(it);
        const uint16_t* first = _line.data() + _first[pair];
        const uint16_t* last = _line.data() + _first[pair + 1];
        const double span = static_cast<double>(last - first + 1);
        int light = 0, heavy = 0;
        int k = 1;
        for (const uint16_t* p = first; p != last; ++p, ++k) {
            const Hex& h = _hex[*p];
            if (h.occupied)
                return {LoS::Result::BLOCKED, v.to_hit_modifier, LoS::CoverType::MECH_BLOCKING, true};
            const double line = eye_a + (eye_t - eye_a) * k / span;
            if (line < h.edge || h.obstacle >= line)
                return {LoS::Result::BLOCKED, v.to_hit_modifier, v.cover_type, true};
            light += h.light;
            heavy += h.heavy;
            if (h.building && h.obstacle >= line - 1.0) {
                v.result = LoS::Result::PARTIAL;
                v.to_hit_modifier += 2;
                v.cover_type = LoS::CoverType::BUILDING;
            }
        }
        if (heavy >= 2) return {LoS::Result::BLOCKED, v.to_hit_modifier, LoS::CoverType::HEAVY_WOODS, true};
        if (heavy == 1) {
            v.result = LoS::Result::PARTIAL;
            v.to_hit_modifier += 2;
            v.cover_type = LoS::CoverType::HEAVY_WOODS;
        }
        if (light > 0) {
            if (v.result == LoS::Result::CLEAR) {
                v.result = LoS::Result::PARTIAL;
                v.cover_type = LoS::CoverType::LIGHT_WOODS;
            }
            v.to_hit_modifier += light;
        }
        for (uint8_t up = _hex[static_cast<size_t>(it)].up_one; up != 0; up &= static_cast<uint8_t>(up - 1)) {
            const HexCoord dir = HEX_DIRECTIONS[static_cast<size_t>(__builtin_ctz(up))];
            if (dir.q * (a.q - t.q) + dir.r * (a.r - t.r) > 0) {
                v.result = LoS::Result::PARTIAL;
                v.to_hit_modifier += 1;
                v.can_hit_all_locations = false;
                v.cover_type = LoS::CoverType::HULL_DOWN;
                break;
            }
        }
        return v;
    }

  private:
    struct Hex {
        int elevation = 0;
        int obstacle = 0;
        int edge = INT_MIN;
        uint8_t up_one = 0;
        bool occupied = false;
        uint8_t light = 0;
        uint8_t heavy = 0;
        bool building = false;
    };

    bool on_board(HexCoord h) const { return h.q >= 0 && h.q < _width && h.r >= 0 && h.r < _height; }
    int index(HexCoord h) const { return h.q * _height + h.r; }
    HexCoord hex(int i) const { return {i / _height, i % _height}; }

    static HexCoord round_hex(float fq, float fr) {
        const double q = fq, r = fr, s = -q - r;
        double rq = std::round(q), rr = std::round(r);
        const double rs = std::round(s);
        const double dq = std::fabs(rq - q), dr = std::fabs(rr - r), ds = std::fabs(rs - s);
        if (dq > dr && dq > ds)
            rq = -rr - rs;
        else if (dr > ds)
            rr = -rq - rs;
        return {static_cast<int>(rq), static_cast<int>(rr)};
    }

    int _width;
    int _height;
    std::vector<Hex> _hex;
    std::vector<uint32_t> _first;
    std::vector<uint16_t> _line;
};

struct Field {
    std::unique_ptr<HexGrid> grid = std::make_unique<HexGrid>();
    std::vector<HexCoord> hexes;
    UnitView units[3];
    Field() {
        ProceduralMapGenerator generator(12, 16, 72);
        grid->hex_data = generator.generate_map();
        for (int q = 0; q < 12; ++q)
            for (int r = 0; r < 16; ++r)
                hexes.push_back({q, r});
        // A few units stand in the way, as in a battle.
        const HexCoord spots[] = {{3, 4}, {6, 8}, {9, 11}};
        for (int i = 0; i < 3; ++i)
            grid->set_unit(spots[i], &units[i]);
    }
};

template <typename F> int count_blocked(const Field& f, F&& verdict) {
    int blocked = 0;
    for (HexCoord a : f.hexes)
        for (HexCoord b : f.hexes) {
            if (a == b) continue;
            blocked += verdict(a, b).result == LoS::Result::BLOCKED;
        }
    return blocked;
}

void BM_PeerLineOfSight_Project(benchmark::State& state) {
    Field f;
    int blocked = 0;
    for (auto _ : state) {
        blocked = count_blocked(f, [&](HexCoord a, HexCoord b) { return LoS::calculate_los(*f.grid, a, b); });
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_PeerLineOfSight_Project)->Unit(benchmark::kMillisecond);

void BM_PeerLineOfSight_ProjectVerdict(benchmark::State& state) {
    Field f;
    int blocked = 0;
    for (auto _ : state) {
        blocked =
            count_blocked(f, [&](HexCoord a, HexCoord b) { return LoS::calculate_verdict(*f.grid, a, b); });
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_PeerLineOfSight_ProjectVerdict)->Unit(benchmark::kMillisecond);

void BM_PeerLineOfSight_TableDriven(benchmark::State& state) {
    Field f;
    const TableDrivenSight peer(std::as_const(f.grid->hex_data));
    if (!peer.lines_stay_on_board()) {
        state.SkipWithError("a traced line leaves the board");
        return;
    }
    for (HexCoord a : f.hexes)
        for (HexCoord b : f.hexes) {
            const LoS::LoSData los = LoS::calculate_los(*f.grid, a, b);
            if (peer.verdict(a, b) !=
                LoS::Verdict{los.result, los.to_hit_modifier, los.cover_type, los.can_hit_all_locations}) {
                state.SkipWithError("the table-driven line of sight gives another verdict");
                return;
            }
        }
    int blocked = 0;
    for (auto _ : state) {
        blocked = count_blocked(f, [&](HexCoord a, HexCoord b) { return peer.verdict(a, b); });
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked"] = blocked;
}
BENCHMARK(BM_PeerLineOfSight_TableDriven)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vordane
