// The map generator: its noise, the invariants every seed must keep, determinism, and three golden
// maps that pin every draw and every stage. A golden map changing means every online match between an
// old and a new build would play on two different maps.
#include "battlefield/procedural_map_generator.hpp"
#include "engine/core/asset_path.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vordane {
namespace {

using Gen = ProceduralMapGenerator;
using T = TerrainType;

// One line per cell in the map's own iteration order: q, r, terrain, elevation, zone (-1 for
// none), walkable as 1 or 0. The terrain goes in as its enum number, so renumbering the terrain
// types or changing the iteration order breaks the golden maps even when the board itself is the
// same.
std::string digest(const HexCellMap& map) {
    std::ostringstream out;
    for (auto [hex, cell] : map) {
        out << hex.q << ' ' << hex.r << ' ' << static_cast<int>(cell.terrain) << ' ' << cell.elevation << ' '
            << cell.zone.value_or(-1) << ' ' << (cell.is_walkable() ? 1 : 0) << '\n';
    }
    return out.str();
}

// Drops blank lines and '#' comments and ends each kept line with '\n', the form digest writes. A
// file that can't be opened gives an empty string.
std::string read_fixture(const std::string& name) {
    std::ifstream in(AssetPath::root() + "/tests/battlefield/fixtures/" + name);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') out << line << '\n';
    }
    return out.str();
}

TEST(MapGeneratorNoise, KnownValues) {
    Gen g0(12, 16, 5);
    // Set after construction, because a constructor seed of 0 is replaced by a drawn one.
    g0.seed_value = 0;
    EXPECT_DOUBLE_EQ(g0._simple_noise(0, 0), 1376312589.0 / 2147483647.0);
    // Needs the products to wrap around.
    Gen g1(12, 16, 1);
    EXPECT_DOUBLE_EQ(g1._simple_noise(2, 3), 181853437.0 / 2147483647.0);
    EXPECT_NEAR(g1._octave_noise(2, 3, 3), 0.3417, 5e-5);
    double s = g1._simple_noise(2, 3), s2 = g1._simple_noise(4, 6), s4 = g1._simple_noise(8, 12);
    // Each octave doubles the coordinates and halves the weight. Dividing by the sum of the
    // weights, 1 + 0.5 + 0.25 = 1.75, keeps the result between 0 and 1.
    EXPECT_DOUBLE_EQ(g1._octave_noise(2, 3, 3), (s + 0.5 * s2 + 0.25 * s4) / 1.75);
    EXPECT_DOUBLE_EQ(g1._octave_noise(2, 3, 1), s);
    // Extreme coordinates and seeds wrap instead of overflowing.
    Gen big(12, 16, INT64_MIN);
    // Eight octaves double the coordinates seven times, so the last one reaches 128 times
    // INT32_MAX, far beyond 32 bits.
    double v = big._octave_noise(INT32_MAX, INT32_MIN, 8);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
}

TEST(MapGenerator, GoldenMapsNeverChange) {
    for (int64_t seed : {int64_t{72}, int64_t{300}, int64_t{4294967295}}) {
        SCOPED_TRACE(seed);
        std::string expected = read_fixture("map_seed_" + std::to_string(seed) + ".txt");
        // Stops at a missing fixture here instead of reporting the whole map as a difference.
        ASSERT_FALSE(expected.empty());
        Gen gen(12, 16, seed);
        EXPECT_EQ(digest(gen.generate_map()), expected);
    }
}

TEST(MapGenerator, InvariantsOverManySeeds) {
    int three_zone_maps = 0;
    for (int64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        Gen gen(12, 16, seed);
        const HexCellMap& map = gen.generate_map();
        ASSERT_EQ(map.size(), 192u);
        const int n = static_cast<int>(gen.get_zone_types().size());
        // A fresh Random with the same seed replays the generator's first draw. A draw added ahead
        // of the zone count would shift everything after it and fail here.
        EXPECT_EQ(n, Random(static_cast<uint64_t>(seed)).randi_range(3, 6))
            << "the first draw is the zone count";
        // There may be fewer centres than zone types, but at least one. Centre i takes type i, so
        // types past the last centre own no hex.
        ASSERT_GE(gen.zone_centers.size(), 1u);
        ASSERT_LE(static_cast<int>(gen.zone_centers.size()), n);

        bool has[T::TYPE_COUNT] = {};
        for (auto [hex, cell] : map) {
            const int zone = cell.zone.value_or(-1);
            ASSERT_EQ(zone, static_cast<int>(gen.get_zone(hex)));
            // Nearest centre, lowest index on ties.
            size_t nearest = 0;
            for (size_t i = 1; i < gen.zone_centers.size(); ++i) {
                if (hex_distance(hex, gen.zone_centers[i]) < hex_distance(hex, gen.zone_centers[nearest]))
                    nearest = i;
            }
            EXPECT_EQ(zone, static_cast<int>(gen.get_zone_types()[nearest]));

            has[cell.terrain] = true;
            EXPECT_EQ(cell.is_walkable(), cell.terrain != T::WATER);
            EXPECT_EQ(cell.map_walkable, cell.walkable);
            EXPECT_EQ(cell.unit, nullptr);
            // Outer bounds for every cell. The table below ends at 5, so only a building can stand
            // at 6.
            EXPECT_GE(cell.elevation, -1);
            EXPECT_LE(cell.elevation, 6);
            if (cell.terrain == T::BUILDING) {
                EXPECT_EQ(zone, Gen::URBAN_ZONE);
                EXPECT_GE(cell.elevation, 3);
            } else {
                // Lowest and highest elevation, indexed by the zone's enum value: zone 2 allows 2
                // to 5, zone 3 allows -1 to 0. The rows must follow the order of the zone enum.
                static const int ranges[6][2] = {{0, 1}, {1, 3}, {2, 5}, {-1, 0}, {0, 2}, {0, 1}};
                EXPECT_GE(cell.elevation, ranges[zone][0]) << hex;
                EXPECT_LE(cell.elevation, ranges[zone][1]) << hex;
            }
            if (cell.terrain == T::WATER || cell.terrain == T::SAND) {
                EXPECT_EQ(zone, Gen::WATER_ZONE);
            }
            if (cell.terrain == T::LIGHT_WOODS || cell.terrain == T::HEAVY_WOODS) {
                EXPECT_NE(zone, Gen::WATER_ZONE);
                EXPECT_NE(zone, Gen::URBAN_ZONE);
            }
        }
        for (T::Type never : {T::FOREST, T::ICE, T::BOG, T::ROAD, T::RUBBLE})
            EXPECT_FALSE(has[never]);
        // Terrain bound to water and urban zones may appear only on maps with four or more zones.
        if (n == 3) {
            ++three_zone_maps;
            for (T::Type absent : {T::WATER, T::SAND, T::BUILDING, T::PAVEMENT})
                EXPECT_FALSE(has[absent]);
        }
    }
    // Without a single three-zone map the check above would pass without having tested anything.
    EXPECT_GT(three_zone_maps, 0);
}

TEST(MapGenerator, SameSeedSameMapAndZeroSeedIsRebuildable) {
    for (int64_t seed : {int64_t{1}, int64_t{123456789}, int64_t{-5}}) {
        Gen a(12, 16, seed), b(12, 16, seed);
        EXPECT_EQ(a.generate_map(), b.generate_map());
        EXPECT_EQ(a.zone_centers, b.zone_centers);
    }
    Gen r1(12, 16, 0), r2(12, 16, 0);
    EXPECT_NE(r1.seed_value, 0);
    EXPECT_NE(r1.seed_value, r2.seed_value);
    // A copy, so that the later generate_map call on r1 can't change what it is compared with.
    const HexCellMap first = r1.generate_map();
    EXPECT_NE(first, r2.generate_map());
    // The drawn seed is kept in seed_value, and that number alone is enough to rebuild the first
    // map.
    Gen rebuilt(12, 16, r1.seed_value);
    EXPECT_EQ(rebuilt.generate_map(), first);
    // A second map from one generator continues its rng: another map.
    EXPECT_NE(r1.generate_map(), first);
}

TEST(MapGenerator, RoadPathHasExactlyDistanceSteps) {
    Gen gen(12, 16, 7);
    const HexCoord pairs[][2] = {{{0, 0}, {11, 15}}, {{11, 0}, {0, 15}}, {{5, 5}, {5, 5}}, {{3, 9}, {8, 2}}};
    for (auto& p : pairs) {
        std::vector<HexCoord> path = gen._find_path(p[0], p[1]);
        // Both ends count, so a path from {5, 5} to itself is one hex long. The search needs no
        // generated map, only the board.
        ASSERT_EQ(static_cast<int>(path.size()), hex_distance(p[0], p[1]) + 1);
        EXPECT_EQ(path.front(), p[0]);
        EXPECT_EQ(path.back(), p[1]);
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_EQ(hex_distance(path[i - 1], path[i]), 1);
    }
    // Columns run from 0 to 11, so {12, 0} lies off the board and the path comes back empty.
    EXPECT_TRUE(gen._find_path({0, 0}, {12, 0}).empty());
    // Ties go to the earliest open entry, which runs in neighbour order: straight north first.
    EXPECT_EQ(gen._find_path({4, 4}, {5, 2}), (std::vector<HexCoord>{{4, 4}, {4, 3}, {5, 2}}));
}

TEST(MapGenerator, RoadsKeepBuildingsAndWater) {
    int maps_with_roads = 0;
    for (int64_t seed = 1; seed <= 300; ++seed) {
        Gen gen(12, 16, seed);
        const HexCellMap& map = gen.generate_map();
        std::vector<HexCoord> buildings;
        bool paved = false;
        for (auto [hex, cell] : map) {
            if (cell.terrain == T::BUILDING) buildings.push_back(hex);
            if (cell.terrain == T::PAVEMENT) paved = true;
        }
        // Checks each pair once: at least two hexes lie between any two buildings.
        for (size_t i = 0; i < buildings.size(); ++i)
            for (size_t j = i + 1; j < buildings.size(); ++j)
                EXPECT_GE(hex_distance(buildings[i], buildings[j]), 3);
        // A road needs two buildings to join, so pavement without them is an error. Two buildings
        // without pavement are allowed; the count only makes sure that roads turn up on some
        // seeds.
        if (buildings.size() < 2) {
            EXPECT_FALSE(paved) << seed;
        } else if (paved) {
            ++maps_with_roads;
        }
    }
    EXPECT_GT(maps_with_roads, 0);
}

TEST(MapGenerator, DegenerateBoardsDoNotCrash) {
    // An empty board, a single hex with fewer hexes than the minimum of three zones, a tiny board
    // and a long narrow one. Each must still fill exactly w * h cells.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 2}, std::pair{4, 20}}) {
        Gen gen(w, h, 99);
        EXPECT_EQ(gen.generate_map().size(), static_cast<size_t>(w * h));
    }
}

} // namespace
} // namespace vordane
