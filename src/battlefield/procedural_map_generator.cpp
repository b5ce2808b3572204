// The generator's stages, in the order generate_map runs them. Real arithmetic is IEEE double, one
// operation at a time: contraction into fused multiply-adds is switched off for this file, so that every
// processor truncates to the same integers.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include "battlefield/procedural_map_generator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vordane {

namespace {

int clamp_int(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// trunc toward zero of a finite double that fits an int (all values here are small).
int trunc_int(double v) {
    // The cast drops the fraction on both sides of zero, so -0.7 becomes 0 where a floor would
    // give -1. The blends of negative water elevations below depend on this.
    return static_cast<int>(v);
}

} // namespace

// The numeric value of the zone picks the row, so the rows must stay in the order of the enum. A
// value outside 0..5 gets the LOWLAND rules instead of reading past the table.
const ProceduralMapGenerator::ZoneRules& ProceduralMapGenerator::_rules(ZoneType zone) {
    // base, first clamp, smoothing clamp, smoothing step, hill cap, elevation range
    static const ZoneRules RULES[6] = {
        {0, 0, 1, 0, 1, 1, 2, 2},         // LOWLAND
        {2, 2, 3, 1, 3, 1, 4, 2},         // HIGHLAND
        {3, 3, 5, 2, 5, 2, 5, 3},         // MOUNTAIN
        {-1, -1, 0, -1, 0, 1, NO_CAP, 2}, // WATER_ZONE
        {0, 0, 2, 0, 2, 1, 3, 3},         // FOREST_ZONE
        {0, 0, 1, 0, 1, 1, NO_CAP, 2},    // URBAN_ZONE
    };
    int i = static_cast<int>(zone);
    return RULES[(i >= 0 && i < 6) ? i : 0];
}

// A seed of 0 asks for a random one, and the loop draws again until it is not 0. The chosen value
// stays in seed_value, because the noise hash reads it directly while the random stream is seeded
// from it once, here. generate_map does not reseed, so a second call on the same object continues
// the stream.
ProceduralMapGenerator::ProceduralMapGenerator(int width, int height, int64_t map_seed)
    : grid_width(width), grid_height(height), seed_value(map_seed), rng(0) {
    while (seed_value == 0)
        seed_value = static_cast<int64_t>(Random::global().randi());
    rng.set_seed(static_cast<uint64_t>(seed_value));
}

// The order of the stages is part of the result, since they draw from one random stream and build
// on each other's terrain and elevations. Sizes are clamped before anything is allocated from
// them. Hills and lakes are shaped between the two smoothing runs, so the second run blends them
// in; buildings come after it, or their height would be levelled away.
HexCellMap& ProceduralMapGenerator::generate_map() {
    if (grid_width < 0) grid_width = 0;
    if (grid_height < 0) grid_height = 0;
    hex_data.reset(grid_width, grid_height);
    zones.assign(static_cast<size_t>(_count()), LOWLAND);
    zone_centers.clear();
    _zone_types.clear();
    _build_neighbor_table();

    _generate_zones();
    _assign_zone_elevations();
    _generate_base_terrain();
    _smooth_elevation_transitions(2);
    _distribute_terrain_details();
    _smooth_elevation_transitions(3);
    _add_obstacles();
    _validate_playability();
    return hex_data;
}

// Until zones holds one entry for each hex of the current board, the answer is LOWLAND, as it is
// for a hex off the board.
ProceduralMapGenerator::ZoneType ProceduralMapGenerator::get_zone(HexCoord hex) const {
    if (!_is_valid_hex(hex) || zones.size() != static_cast<size_t>(_count())) return LOWLAND;
    return zones[static_cast<size_t>(_index(hex))];
}

// The neighbours come out in the order of HEX_DIRECTIONS, with those off the board left out. Code
// that draws random numbers or breaks ties while walking over neighbours depends on that order, so
// changing it changes the map of a given seed.
HexNeighbors ProceduralMapGenerator::_get_neighbors(HexCoord hex) const {
    HexNeighbors out;
    for (HexCoord d : HEX_DIRECTIONS) {
        HexCoord n = hex + d;
        if (_is_valid_hex(n)) out.push_back(n);
    }
    return out;
}

// The tables depend on the board's size alone, so each thread keeps the last set built and
// generators of the same size share it. The shared set is const because another generator may
// still hold it; a different size builds a new set and leaves the old one to its remaining
// holders.
void ProceduralMapGenerator::_build_neighbor_table() {
    thread_local std::shared_ptr<const BoardTables> last;
    if (last && last->width == grid_width && last->height == grid_height) {
        _tables = last;
        return;
    }
    _tables.reset();
    auto tables = std::make_shared<BoardTables>();
    tables->width = grid_width;
    tables->height = grid_height;
    const size_t count = static_cast<size_t>(_count());
    tables->hexes.resize(count);
    tables->neighbors.resize(count);
    tables->indices.resize(count);
    for (int i = 0; i < _count(); ++i) {
        // Hexes are numbered column by column: with a height of 10, index 23 is q = 2, r = 3. This
        // must stay the inverse of _index, as the arrays of the stages are addressed both ways.
        const HexCoord hex{i / grid_height, i % grid_height};
        tables->hexes[static_cast<size_t>(i)] = hex;
        HexNeighbors& around = tables->neighbors[static_cast<size_t>(i)];
        around = _get_neighbors(hex);
        NeighborIndices& indices = tables->indices[static_cast<size_t>(i)];
        for (HexCoord n : around)
            indices.index[indices.count++] = _index(n);
    }
    _tables = tables;
    last = std::move(tables);
}

// ---------------------------------------------------------------------------------------------------
// Noise

namespace {

// The hash behind the noise, on coordinates already wrapped to 64 bits. Unsigned arithmetic wraps by
// definition; only the low 31 bits of the result are kept, and they are the same for every wrap-around
// width of 32 bits or more.
double hash_noise(uint64_t x, uint64_t y, int64_t seed) {
    // The multipliers fold position and seed into one number, which the shift, the xor and the
    // polynomial then scatter. The mask leaves 0..2147483647, so the quotient lies in 0..1 with
    // both ends possible. A sum that wraps to 0, such as x = -131, y = 0 with seed 1, gives
    // 1376312589 / 2147483647, about 0.641.
    uint64_t n = x + 57u * y + 131u * static_cast<uint64_t>(seed);
    n = (n << 13) ^ n;
    uint64_t m = (n * (n * n * 15731u + 789221u) + 1376312589u) & 2147483647u;
    return static_cast<double>(m) / 2147483647.0;
}

// A negative value becomes 2^64 minus its magnitude, so -1 turns into 2^64 - 1 and the hash's sums
// still come out right modulo 2^64.
uint64_t wrap64(int v) {
    return static_cast<uint64_t>(static_cast<int64_t>(v));
}

} // namespace

double ProceduralMapGenerator::_simple_noise(int x, int y) const {
    return hash_noise(wrap64(x), wrap64(y), seed_value);
}

double ProceduralMapGenerator::_octave_noise(int x, int y, int octaves) const {
    // At least one octave must run, or weight_sum would stay 0 and the final division would be 0 /
    // 0.
    if (octaves < 1) octaves = 1;
    double total = 0.0;
    double weight_sum = 0.0;
    double weight = 1.0;
    for (int i = 0; i < octaves; ++i) {
        // x * 2^i, wrapping like the hash does.
        uint64_t sx = i < 64 ? wrap64(x) << i : 0;
        // The guard on i is needed because shifting a 64-bit value by 64 or more is undefined.
        // With three octaves the hex (2, 1) samples (2, 1), (4, 2) and (8, 4) with weights 1, 0.5
        // and 0.25, and the total is divided by 1.75.
        uint64_t sy = i < 64 ? wrap64(y) << i : 0;
        total += hash_noise(sx, sy, seed_value) * weight;
        weight_sum += weight;
        weight *= 0.5;
    }
    return total / weight_sum;
}

// Value noise between the integer lattice points of _simple_noise, in -1..1.
double ProceduralMapGenerator::_lattice_noise(double x, double y) const {
    // The floor gives the lattice cell and the remainder the position within it. The four corners
    // are blended along x first and then along y: corners a = 0.2 and b = 0.6 with tx = 0.5 give
    // top = 0.4. _mapped_elevation_noise repeats these operations, so a change to their order here
    // must be made there too.
    double fx = std::floor(x);
    double fy = std::floor(y);
    int ix = static_cast<int>(fx);
    int iy = static_cast<int>(fy);
    double tx = x - fx;
    double ty = y - fy;
    double a = _simple_noise(ix, iy);
    double b = _simple_noise(ix + 1, iy);
    double c = _simple_noise(ix, iy + 1);
    double d = _simple_noise(ix + 1, iy + 1);
    double top = a + (b - a) * tx;
    double bottom = c + (d - c) * tx;
    double v = top + (bottom - top) * ty;
    return v * 2.0 - 1.0;
}

// Four octaves at frequency 0.1 x 2^k and weight 0.5^k, each a signed value noise sampled at the hex
// scaled by its frequency (and shifted on the lattice, so the octaves do not share their origin); the
// weighted mean in -1..1 maps to 0..1 by (v + 1) / 2 and scales to the zone's elevation range.
int ProceduralMapGenerator::_elevation_noise_term(HexCoord pos, ZoneType zone) const {
    double total = 0.0;
    double weight = 1.0;
    double frequency = 0.1;
    for (int k = 0; k < 4; ++k) {
        double offset = 17.0 * static_cast<double>(k);
        double sample = _lattice_noise(static_cast<double>(pos.q) * frequency + offset,
                                       static_cast<double>(pos.r) * frequency + offset);
        total += sample * weight;
        weight *= 0.5;
        frequency *= 2.0;
    }
    // The divisor is the sum of the four weights, 1 + 0.5 + 0.25 + 0.125, and must change with the
    // number of octaves.
    double v = total / 1.875;
    double mapped = (v + 1.0) / 2.0;
    // Truncation makes the top of the range rare: with a range of 2, mapped values below 0.5 give
    // 0, values from 0.5 up give 1, and 2 needs exactly 1.0.
    return trunc_int(mapped * static_cast<double>(_rules(zone).elevation_range));
}

// The same mapped noise (0..1, before the zone's range) for every hex at once. The lattice values of each
// octave are looked up once per lattice point instead of four times per hex; every other operation is
// the one _elevation_noise_term performs, in the same order, so the values are the same to the bit.
std::vector<double> ProceduralMapGenerator::_mapped_elevation_noise() const {
    struct Octave {
        double offset = 0.0, weight = 0.0, frequency = 0.0;
        int x0 = 0, y0 = 0, columns = 0;
        std::vector<double> lattice;
    };
    Octave octaves[4];
    double weight = 1.0;
    double frequency = 0.1;
    for (int k = 0; k < 4; ++k) {
        Octave& o = octaves[k];
        o.offset = 17.0 * static_cast<double>(k);
        o.weight = weight;
        o.frequency = frequency;
        // The lattice cells the board's sample points fall in: from the first hex's to one past the last.
        o.x0 = static_cast<int>(std::floor(o.offset));
        // Both axes use the same offset and start at coordinate 0, so their first lattice cell is
        // the same.
        o.y0 = o.x0;
        // The extra 1 covers the right and lower corners that the blend reads beyond the last
        // sample's cell. For a width of 30 the second octave (frequency 0.2, offset 17) reaches 29
        // * 0.2 + 17 = 22.8, so x1 is 23 and, from x0 = 17, the lattice has 7 columns.
        const int x1 =
            static_cast<int>(std::floor(static_cast<double>(grid_width - 1) * frequency + o.offset)) + 1;
        const int y1 =
            static_cast<int>(std::floor(static_cast<double>(grid_height - 1) * frequency + o.offset)) + 1;
        o.columns = x1 - o.x0 + 1;
        o.lattice.resize(static_cast<size_t>(o.columns) * static_cast<size_t>(y1 - o.y0 + 1));
        for (int y = o.y0; y <= y1; ++y)
            for (int x = o.x0; x <= x1; ++x)
                o.lattice[static_cast<size_t>((y - o.y0) * o.columns + (x - o.x0))] = _simple_noise(x, y);
        weight *= 0.5;
        frequency *= 2.0;
    }
    // A sample point's lattice cell and position in it depend on its column (x) or its row (y) alone.
    struct Axis {
        int cell = 0;
        double t = 0.0;
    };
    std::vector<Axis> columns[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        const Octave& o = octaves[k];
        const auto axis = [&](int v, int origin) {
            // This must stay the same expression as the one that sized the lattice. If the two
            // rounded differently, a sample close to a whole number could land in a cell outside
            // the stored points.
            const double p = static_cast<double>(v) * o.frequency + o.offset;
            const double f = std::floor(p);
            return Axis{static_cast<int>(f) - origin, p - f};
        };
        for (int q = 0; q < grid_width; ++q)
            columns[k].push_back(axis(q, o.x0));
        for (int r = 0; r < grid_height; ++r)
            rows[k].push_back(axis(r, o.y0));
    }
    const int count = _count();
    std::vector<double> mapped(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const HexCoord pos = _hex(i);
        double total = 0.0;
        for (int k = 0; k < 4; ++k) {
            const Octave& o = octaves[k];
            const Axis& x = columns[k][static_cast<size_t>(pos.q)];
            const Axis& y = rows[k][static_cast<size_t>(pos.r)];
            // The pointer stands on the upper left corner; the next entry is the right neighbour
            // and the entry one row length on is the one below. With 4 columns, cell x = 2, y = 1
            // reads entries 6, 7, 10 and 11.
            const double* row = &o.lattice[static_cast<size_t>(y.cell * o.columns + x.cell)];
            const double a = row[0];
            const double b = row[1];
            const double c = row[o.columns];
            const double d = row[o.columns + 1];
            const double top = a + (b - a) * x.t;
            const double bottom = c + (d - c) * x.t;
            const double v = top + (bottom - top) * y.t;
            total += (v * 2.0 - 1.0) * o.weight;
        }
        const double v = total / 1.875;
        mapped[static_cast<size_t>(i)] = (v + 1.0) / 2.0;
    }
    return mapped;
}

// ---------------------------------------------------------------------------------------------------
// 1. Zones

void ProceduralMapGenerator::_generate_zones() {
    // The sampling may return fewer than n centres, but n types are drawn regardless. Each centre
    // index therefore has a type, and the number of draws for types does not depend on how many
    // centres found room.
    int n = static_cast<int>(rng.randi_range(3, 6));
    zone_centers = _poisson_disk_sampling(n);
    _zone_types.clear();
    for (int i = 0; i < n; ++i)
        _zone_types.push_back(_decide_zone_type(i, n));
    for (int i = 0; i < _count(); ++i) {
        int zone_index = _find_closest_zone(_hex(i));
        zones[static_cast<size_t>(i)] =
            zone_index >= 0 ? _zone_types[static_cast<size_t>(zone_index)] : LOWLAND;
    }
}

std::vector<HexCoord> ProceduralMapGenerator::_poisson_disk_sampling(int num_samples) {
    std::vector<HexCoord> points;
    // The spacing is 0.8 times the side of the square each sample would have if the board were
    // shared out evenly. For 20 x 15 hexes and 4 samples that is sqrt(75) * 0.8, about 6.93, so
    // centres lie at least 7 steps apart.
    double min_distance =
        std::sqrt(static_cast<double>(grid_width * grid_height) / static_cast<double>(num_samples)) * 0.8;
    int max_attempts = 30 * num_samples;

    // The first centre is accepted without a distance test, so the list is not empty and later
    // candidates have something to be measured against. Candidates may lie one hex nearer the edge
    // than this one.
    int q = static_cast<int>(rng.randi_range(2, grid_width - 3));
    int r = static_cast<int>(rng.randi_range(2, grid_height - 3));
    points.push_back({q, r});

    int attempts = 0;
    // The attempt limit ends the search when the remaining room is too tight, at 120 tries for 4
    // samples. Rejected candidates use up their two draws as well.
    while (static_cast<int>(points.size()) < num_samples && attempts < max_attempts) {
        ++attempts;
        int cq = static_cast<int>(rng.randi_range(1, grid_width - 2));
        int cr = static_cast<int>(rng.randi_range(1, grid_height - 2));
        HexCoord candidate{cq, cr};
        bool valid = true;
        for (HexCoord p : points) {
            if (static_cast<double>(hex_distance(candidate, p)) < min_distance) {
                valid = false;
                break;
            }
        }
        if (valid) points.push_back(candidate);
    }
    return points;
}

// The first three types are fixed and use no random draw. Water, urban and mountain zones can
// therefore appear from the fourth zone on, with chances of 15, 15 and 5 percent; a draw of 0.72,
// for example, gives WATER_ZONE.
ProceduralMapGenerator::ZoneType ProceduralMapGenerator::_decide_zone_type(int zone_index, int) {
    if (zone_index == 0) return LOWLAND;
    if (zone_index == 1) return HIGHLAND;
    if (zone_index == 2) return FOREST_ZONE;
    double v = rng.randf();
    if (v < 0.3) return LOWLAND;
    if (v < 0.5) return HIGHLAND;
    if (v < 0.65) return FOREST_ZONE;
    if (v < 0.8) return WATER_ZONE;
    if (v < 0.95) return URBAN_ZONE;
    return MOUNTAIN;
}

// The strict comparison gives a hex equally far from two centres to the one with the lower index.
// The result is -1 when there are no centres.
int ProceduralMapGenerator::_find_closest_zone(HexCoord pos) const {
    int best = -1;
    int best_distance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < zone_centers.size(); ++i) {
        int d = hex_distance(pos, zone_centers[i]);
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Infinity for a board without centres fails the "nearer than" tests of the water zone, so such a
// hex gets neither water nor sand.
double ProceduralMapGenerator::_distance_to_zone_center(HexCoord pos) const {
    int zone_index = _find_closest_zone(pos);
    if (zone_index < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(hex_distance(pos, zone_centers[static_cast<size_t>(zone_index)]));
}

// ---------------------------------------------------------------------------------------------------
// 2. Zone elevations

void ProceduralMapGenerator::_assign_zone_elevations() {
    // The work takes two passes: the first array is completed before any blending starts, so a hex
    // sees its neighbours' unblended values and the order of the loop does not affect the result.
    const int count = _count();
    std::vector<int> first(static_cast<size_t>(count));
    const std::vector<double> noise = _mapped_elevation_noise();
    for (int i = 0; i < count; ++i) {
        ZoneType zone = zones[static_cast<size_t>(i)];
        const ZoneRules& rules = _rules(zone);
        // _elevation_noise_term(_hex(i), zone), from the values worked out for the whole board.
        const int term =
            trunc_int(noise[static_cast<size_t>(i)] * static_cast<double>(rules.elevation_range));
        // A HIGHLAND hex with noise 0.6 gets 2 + trunc(1.2) = 3, and the clamp keeps that zone
        // within 2..3 at this point.
        int e1 = rules.base_elevation + term;
        first[static_cast<size_t>(i)] = clamp_int(e1, rules.first_min, rules.first_max);
    }
    for (int i = 0; i < count; ++i) {
        ZoneType zone = zones[static_cast<size_t>(i)];
        int e1 = first[static_cast<size_t>(i)];
        int sum = 0;
        int other = 0;
        for (HexCoord n : _neighbors_of(i)) {
            int ni = _index(n);
            // Neighbours of the same zone are left out, so the blend softens zone borders and
            // leaves the interior as the noise made it.
            if (zones[static_cast<size_t>(ni)] != zone) {
                sum += first[static_cast<size_t>(ni)];
                ++other;
            }
        }
        int e = e1;
        if (other > 0) {
            // Both steps truncate. A mountain hex at 4 whose three foreign neighbours sum to 5
            // gets a = 1 and then 2.8 + 0.3 = 3.1, so 3. A water hex at -1 beside zeros becomes
            // -0.7, so 0. No clamp follows, and the result may leave the zone's first range until
            // the smoothing.
            int a = sum / other;
            e = trunc_int(0.7 * static_cast<double>(e1) + 0.3 * static_cast<double>(a));
        }
        HexCell& cell = _cell(i);
        cell.elevation = e;
        cell.zone = static_cast<int>(zone);
    }
}

// ---------------------------------------------------------------------------------------------------
// 3. Base terrain

TerrainType::Type ProceduralMapGenerator::_get_base_terrain_for_zone(ZoneType zone, HexCoord pos) const {
    switch (zone) {
    case LOWLAND:
        return _octave_noise(pos.q, pos.r, 3) > 0.7 ? TerrainType::ROUGH : TerrainType::CLEAR;
    case HIGHLAND:
        return _octave_noise(pos.q, pos.r, 3) > 0.6 ? TerrainType::HILL : TerrainType::ROUGH;
    case MOUNTAIN:
        return TerrainType::HILL;
    case WATER_ZONE: {
        // This is the same nearest-centre search that gave the hex its zone, so the distance is to
        // the hex's own centre. Distances are whole steps: 0 and 1 are water, 2 is sand, and from
        // 3 on the ground is clear.
        double d = _distance_to_zone_center(pos);
        if (d < 2.0) return TerrainType::WATER;
        if (d < 3.0) return TerrainType::SAND;
        return TerrainType::CLEAR;
    }
    // Both zones start as clear ground; their woods and buildings are placed by later stages.
    case FOREST_ZONE:
    case URBAN_ZONE:
    default:
        return TerrainType::CLEAR;
    }
}

void ProceduralMapGenerator::_generate_base_terrain() {
    for (int i = 0; i < _count(); ++i) {
        HexCell& cell = _cell(i);
        cell.terrain = _get_base_terrain_for_zone(zones[static_cast<size_t>(i)], _hex(i));
        cell.set_map_walkable(cell.terrain != TerrainType::WATER);
        cell.unit = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// 4. / 6. Smoothing

void ProceduralMapGenerator::_smooth_elevation_transitions(int passes) {
    // Each pass reads current and writes next, so a hex does not see neighbours already smoothed
    // in the same pass. Terrain is not touched; the cells' elevations are read once at the start
    // and written back once at the end.
    const int count = _count();
    std::vector<int> current(static_cast<size_t>(count));
    std::vector<int> next(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        current[static_cast<size_t>(i)] = _cell(i).elevation;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < count; ++i) {
            int e = current[static_cast<size_t>(i)];
            const NeighborIndices& around = _tables->indices[static_cast<size_t>(i)];
            // A board of a single hex has no neighbours. Without this exit the mean would divide
            // by zero and the two extremes would keep their start values.
            if (around.count == 0) {
                next[static_cast<size_t>(i)] = e;
                continue;
            }
            int max_n = std::numeric_limits<int>::min();
            int min_n = std::numeric_limits<int>::max();
            int sum = 0;
            for (int k = 0; k < around.count; ++k) {
                int ne = current[static_cast<size_t>(around.index[k])];
                max_n = std::max(max_n, ne);
                min_n = std::min(min_n, ne);
                sum += ne;
            }
            // The mean, truncated toward zero; the divisors are written out so each division becomes a
            // multiplication.
            int a = 0;
            switch (around.count) {
            case 1:
                a = sum;
                break;
            case 2:
                a = sum / 2;
                break;
            case 3:
                a = sum / 3;
                break;
            case 4:
                a = sum / 4;
                break;
            case 5:
                a = sum / 5;
                break;
            case 6:
                a = sum / 6;
                break;
            default:
                a = sum / around.count;
                break;
            }
            const ZoneRules& rules = _rules(zones[static_cast<size_t>(i)]);
            int s = rules.smoothing_step;
            int x = e;
            // A hex within one step of the mean keeps its height; others move 60 percent of the
            // way. In HIGHLAND, with step 1, a hex at 4 among neighbours at 2 becomes trunc(1.6 +
            // 1.2) = 2.
            if (std::abs(e - a) > s)
                x = trunc_int(0.4 * static_cast<double>(e) + 0.6 * static_cast<double>(a));
            // The blend can still overshoot the surroundings: with step 1, a 5 among zeros blends
            // to 2 and is cut to 1.
            if (x > max_n + s) {
                x = max_n + s;
            } else if (x < min_n - s) {
                x = min_n - s;
            }
            // The zone's range is applied last and so takes precedence over the neighbour limit.
            next[static_cast<size_t>(i)] = clamp_int(x, rules.smooth_min, rules.smooth_max);
        }
        // After the swap the newest values are in current, which is why the write-back below reads
        // that array for any number of passes.
        std::swap(current, next);
    }
    for (int i = 0; i < count; ++i)
        _cell(i).elevation = current[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------------------------------
// 5. Terrain details

void ProceduralMapGenerator::_distribute_terrain_details() {
    _add_forest_clusters();
    _add_hill_elevation();
    _add_water_features();
    _add_rough_on_elevation_changes();
}

void ProceduralMapGenerator::_add_forest_clusters() {
    std::vector<HexCoord> forest;
    for (int i = 0; i < _count(); ++i) {
        if (zones[static_cast<size_t>(i)] == FOREST_ZONE) forest.push_back(_hex(i));
    }
    if (forest.empty()) return;
    int clusters = static_cast<int>(rng.randi_range(3, 7));
    for (int c = 0; c < clusters; ++c) {
        if (forest.empty()) break;
        size_t pick = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(forest.size()) - 1));
        HexCoord center = forest[pick];
        // Removing the centre keeps two clusters from starting on the same hex. The hexes a
        // cluster grows over stay in the list, so a later cluster may start inside an earlier one.
        // Erasing in place keeps the order on which the next pick depends.
        forest.erase(forest.begin() + static_cast<std::ptrdiff_t>(pick));
        int size = static_cast<int>(rng.randi_range(3, 7));
        _generate_forest_cluster(center, size);
    }
}

void ProceduralMapGenerator::_generate_forest_cluster(HexCoord center, int size) {
    // Level map of this cluster alone: 0 = not in it.
    std::vector<int> level(static_cast<size_t>(_count()), 0);
    std::vector<HexCoord> tree{center};
    level[static_cast<size_t>(_index(center))] = 2;
    _cell(_index(center)).terrain = TerrainType::HEAVY_WOODS;

    // Each step picks one hex of the cluster and tries its neighbours, so size counts growth
    // steps, not hexes.
    for (int step = 0; step < size; ++step) {
        size_t pick = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(tree.size()) - 1));
        HexCoord grow = tree[pick];
        int l = level[static_cast<size_t>(_index(grow))];
        for (HexCoord m : _neighbors_of(_index(grow))) {
            int mi = _index(m);
            if (level[static_cast<size_t>(mi)] > 0) continue;
            // This draw comes before the zone test, so blocked hexes use a random number too;
            // swapping the two tests would change the rest of the map for the same seed.
            if (rng.randf() > 0.7) continue;
            HexCell& cell = _cell(mi);
            ZoneType zone = zones[static_cast<size_t>(mi)];
            if (zone == WATER_ZONE || zone == URBAN_ZONE || cell.terrain == TerrainType::WATER ||
                cell.terrain == TerrainType::BUILDING) {
                continue;
            }
            // A new hex inherits the level, or with 40 percent chance one less. Around heavy woods
            // an allowed neighbour thus becomes heavy with 0.7 * 0.6 = 42 percent and light with
            // 28 percent. Around light woods the lower level is 0: the hex stays out, unchanged,
            // and may be tried again in a later step.
            int new_level = l;
            if (rng.randf() < 0.4) new_level = std::max(0, l - 1);
            if (new_level == 2) {
                cell.terrain = TerrainType::HEAVY_WOODS;
            } else if (new_level == 1) {
                cell.terrain = TerrainType::LIGHT_WOODS;
            }
            if (new_level > 0) {
                level[static_cast<size_t>(mi)] = new_level;
                tree.push_back(m);
            }
        }
    }
}

// A breadth-first flood fill gathers connected hexes of one terrain. Clusters appear in the order
// of their lowest index and their hexes in the order of the search, which fixes who draws first in
// _add_hill_elevation.
std::vector<std::vector<int>> ProceduralMapGenerator::_clusters_of(TerrainType::Type terrain) const {
    std::vector<std::vector<int>> clusters;
    std::vector<char> clustered(static_cast<size_t>(_count()), 0);
    std::vector<int> queue;
    for (int i = 0; i < _count(); ++i) {
        if (hex_data.cell_at(i).terrain != terrain || clustered[static_cast<size_t>(i)]) continue;
        std::vector<int> cluster;
        queue.clear();
        queue.push_back(i);
        for (size_t head = 0; head < queue.size(); ++head) {
            int x = queue[head];
            // Hexes are marked when taken from the queue, not when added, so one reached from
            // several sides can be queued more than once and must be skipped here.
            if (clustered[static_cast<size_t>(x)]) continue;
            clustered[static_cast<size_t>(x)] = 1;
            cluster.push_back(x);
            for (HexCoord n : _neighbors_of(x)) {
                int ni = _index(n);
                if (hex_data.cell_at(ni).terrain == terrain && !clustered[static_cast<size_t>(ni)]) {
                    queue.push_back(ni);
                }
            }
        }
        clusters.push_back(std::move(cluster));
    }
    return clusters;
}

void ProceduralMapGenerator::_add_hill_elevation() {
    for (const std::vector<int>& cluster : _clusters_of(TerrainType::HILL)) {
        // A lone hill rises by 1 without using a random draw.
        if (cluster.size() == 1) {
            _cell(cluster[0]).elevation += 1;
            continue;
        }
        int sum_q = 0;
        int sum_r = 0;
        for (int i : cluster) {
            sum_q += _hex(i).q;
            sum_r += _hex(i).r;
        }
        int size = static_cast<int>(cluster.size());
        // The centre is the truncated mean of the coordinates and need not belong to the cluster.
        // For (4, 4), (5, 4) and (5, 5) it is (4, 4), with squared distances 0, 1 and 2: the first
        // hex gains 2 to 3, the others 1 to 2.
        int cq = sum_q / size;
        int cr = sum_r / size;
        for (int i : cluster) {
            HexCoord h = _hex(i);
            int dq = h.q - cq;
            int dr = h.r - cr;
            int d2 = dq * dq + dr * dr;
            int bonus = 1;
            if (d2 == 0) {
                bonus = static_cast<int>(rng.randi_range(2, 3));
            } else if (d2 <= 2) {
                bonus = static_cast<int>(rng.randi_range(1, 2));
            }
            HexCell& cell = _cell(i);
            cell.elevation += bonus;
            // The cap is applied after the bonus, so a HIGHLAND hex at 3 that gains 2 ends at 4,
            // not 5.
            int cap = _rules(zones[static_cast<size_t>(i)]).hill_cap;
            if (cell.elevation > cap) cell.elevation = cap;
        }
    }
}

// The hexes of a lake get one common level, one below its lowest bank: banks at 2, 1 and 1 put the
// water at 0. A lake without any bank, where water fills the board, gets -1.
void ProceduralMapGenerator::_add_water_features() {
    for (const std::vector<int>& cluster : _clusters_of(TerrainType::WATER)) {
        bool found = false;
        int lowest = 0;
        for (int i : cluster) {
            for (HexCoord n : _neighbors_of(i)) {
                const HexCell& cell = hex_data.cell_at(_index(n));
                if (cell.terrain == TerrainType::WATER) continue;
                if (!found || cell.elevation < lowest) lowest = cell.elevation;
                found = true;
            }
        }
        int level = found ? lowest - 1 : -1;
        for (int i : cluster)
            _cell(i).elevation = level;
    }
}

// Terrain is changed in place, but the test reads elevations, so the order of the loop does not
// matter. Woods, hills and water keep their terrain at a step of 2 or more. Ground made rough here
// stays rough even if the next smoothing flattens the step.
void ProceduralMapGenerator::_add_rough_on_elevation_changes() {
    for (int i = 0; i < _count(); ++i) {
        HexCell& cell = _cell(i);
        if (cell.terrain != TerrainType::CLEAR && cell.terrain != TerrainType::SAND) continue;
        for (HexCoord n : _neighbors_of(i)) {
            if (std::abs(hex_data.cell_at(_index(n)).elevation - cell.elevation) >= 2) {
                cell.terrain = TerrainType::ROUGH;
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// 7. Buildings and roads

void ProceduralMapGenerator::_add_obstacles() {
    std::vector<HexCoord> urban;
    for (int i = 0; i < _count(); ++i) {
        if (zones[static_cast<size_t>(i)] == URBAN_ZONE) urban.push_back(_hex(i));
    }
    if (urban.empty()) return;
    int tries = static_cast<int>(rng.randi_range(2, 5));
    std::vector<HexCoord> buildings;
    for (int t = 0; t < tries; ++t) {
        if (urban.empty()) break;
        size_t pick = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(urban.size()) - 1));
        HexCoord p = urban[pick];
        urban.erase(urban.begin() + static_cast<std::ptrdiff_t>(pick));
        bool too_close = false;
        // A site fewer than 3 steps from a building is given up and still costs a try, so there
        // may be fewer buildings than tries. The first site has nothing to conflict with, so an
        // urban zone gets at least one building.
        for (HexCoord b : buildings) {
            if (hex_distance(p, b) < 3) {
                too_close = true;
                break;
            }
        }
        if (too_close) continue;
        HexCell& cell = _cell(_index(p));
        cell.terrain = TerrainType::BUILDING;
        cell.elevation += static_cast<int>(rng.randi_range(3, 5));
        buildings.push_back(p);
    }
    _connect_buildings_with_roads(buildings);
}

// Starting from the first building, the nearest waiting one is joined to the connected group until
// none is left, so k buildings get k - 1 roads. With distances A-B 4, B-C 5 and A-C 9, the roads
// are A-B and B-C. Among equal distances the earliest pair wins, which keeps the layout
// repeatable.
void ProceduralMapGenerator::_connect_buildings_with_roads(const std::vector<HexCoord>& buildings) {
    if (buildings.size() < 2) return;
    std::vector<HexCoord> connected{buildings[0]};
    std::vector<HexCoord> waiting(buildings.begin() + 1, buildings.end());
    while (!waiting.empty()) {
        int best_distance = std::numeric_limits<int>::max();
        size_t best_connected = 0;
        size_t best_waiting = 0;
        for (size_t c = 0; c < connected.size(); ++c) {
            for (size_t w = 0; w < waiting.size(); ++w) {
                int d = hex_distance(connected[c], waiting[w]);
                if (d < best_distance) {
                    best_distance = d;
                    best_connected = c;
                    best_waiting = w;
                }
            }
        }
        HexCoord from = connected[best_connected];
        HexCoord to = waiting[best_waiting];
        _create_road_between(from, to);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(best_waiting));
        connected.push_back(to);
    }
}

void ProceduralMapGenerator::_create_road_between(HexCoord start, HexCoord end) {
    for (HexCoord h : _find_path(start, end)) {
        // The ends are the buildings themselves. Water on the way keeps its terrain, so the paving
        // breaks off there and resumes behind it; woods, hills and rough ground are paved over
        // with their elevation unchanged.
        if (h == start || h == end) continue;
        HexCell* cell = hex_data.find(h);
        if (!cell || cell->terrain == TerrainType::BUILDING || cell->terrain == TerrainType::WATER) continue;
        cell->terrain = TerrainType::PAVEMENT;
    }
}

// An A* search with cost 1 per step that ignores terrain and elevation. In g, -1 means not reached
// yet; in parent, -1 marks the start and ends the walk back from the goal. The path includes both
// ends, and an invalid end gives an empty one.
std::vector<HexCoord> ProceduralMapGenerator::_find_path(HexCoord start, HexCoord goal) const {
    if (!_is_valid_hex(start) || !_is_valid_hex(goal)) return {};
    const size_t count = static_cast<size_t>(_count());
    std::vector<int> g(count, -1);
    std::vector<int> f(count, 0);
    std::vector<int> parent(count, -1);
    std::vector<char> in_open(count, 0);
    std::vector<int> open{_index(start)};
    g[static_cast<size_t>(_index(start))] = 0;
    f[static_cast<size_t>(_index(start))] = hex_distance(start, goal);
    in_open[static_cast<size_t>(_index(start))] = 1;
    const int goal_index = _index(goal);

    while (!open.empty()) {
        // The lowest score; the earliest in the list among equals.
        size_t best = 0;
        for (size_t k = 1; k < open.size(); ++k) {
            if (f[static_cast<size_t>(open[k])] < f[static_cast<size_t>(open[best])]) best = k;
        }
        int current = open[best];
        if (current == goal_index) {
            std::vector<HexCoord> path;
            for (int at = current; at != -1; at = parent[static_cast<size_t>(at)])
                path.push_back(_hex(at));
            std::reverse(path.begin(), path.end());
            return path;
        }
        // Erasing in place keeps the list's order, on which the choice among equal scores rests;
        // moving the last entry into the gap would lay different roads.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
        in_open[static_cast<size_t>(current)] = 0;
        for (HexCoord n : _get_neighbors(_hex(current))) {
            size_t ni = static_cast<size_t>(_index(n));
            int tentative = g[static_cast<size_t>(current)] + 1;
            if (g[ni] < 0 || tentative < g[ni]) {
                parent[ni] = current;
                g[ni] = tentative;
                f[ni] = tentative + hex_distance(n, goal);
                // A hex already waiting gets its better score without being listed twice.
                if (!in_open[ni]) {
                    open.push_back(static_cast<int>(ni));
                    in_open[ni] = 1;
                }
            }
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// 8. Walkability

void ProceduralMapGenerator::_validate_playability() {
    // The flag is derived again from the finished terrain, so it agrees with it whatever the
    // stages in between changed. Water is the one terrain that clears it; buildings leave it set.
    for (int i = 0; i < _count(); ++i) {
        HexCell& cell = _cell(i);
        cell.set_map_walkable(cell.terrain != TerrainType::WATER);
    }
}

} // namespace vordane
