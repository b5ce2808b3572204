// The seeded battle-map generator. For every hex of a width x height board it decides a zone, an
// elevation and a terrain kind, and returns the board store. In an online match both clients build the
// map themselves from the shared seed, so the generator is a pure function of (width, height, seed):
// every draw comes from its own seedable generator in one fixed order, the noise is a stateless hash
// of the seed and the hex, every loop runs in board order and every tie has a stated winner. One draw
// more or less, or two draws swapped, gives another map.
#pragma once

#include "engine/core/random.hpp"
#include "rules/hex_cell.hpp"
#include "rules/hex_coord.hpp"
#include "rules/terrain_type.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vordane {

class ProceduralMapGenerator {
  public:
    enum ZoneType : int {
        LOWLAND = 0,
        HIGHLAND = 1,
        MOUNTAIN = 2,
        WATER_ZONE = 3,
        FOREST_ZONE = 4,
        URBAN_ZONE = 5
    };

    // A map_seed of 0 is replaced by a draw of the engine's global generator (never 0 itself), so
    // seed_value always rebuilds the same map.
    explicit ProceduralMapGenerator(int width = 12, int height = 16, int64_t map_seed = 0);

    // Clears and refills hex_data (and zones, zone_centers) and returns it. A second call continues
    // the same rng, so it builds another map.
    HexCellMap& generate_map();

    ZoneType get_zone(HexCoord hex) const;
    // The type of each zone index 0 .. n - 1 of the last map (more than the centres found, at times).
    const std::vector<ZoneType>& get_zone_types() const { return _zone_types; }

    // Noise in 0..1 from seed_value and the coordinates alone (no draw).
    double _simple_noise(int x, int y) const;
    // Octaves at doubling scales with halving weights; octaves below 1 count as 1.
    double _octave_noise(int x, int y, int octaves = 3) const;
    // Road path: A* with unit steps; empty when no path exists.
    std::vector<HexCoord> _find_path(HexCoord start, HexCoord goal) const;

    int grid_width = 12;
    int grid_height = 16;
    int64_t seed_value = 0;
    Random rng;
    // Zone of each hex, in board order.
    std::vector<ZoneType> zones;
    // Zone centres in the order found; a zone's index is its position here.
    std::vector<HexCoord> zone_centers;
    HexCellMap hex_data;

  private:
    struct ZoneRules {
        int base_elevation;
        int first_min, first_max;
        int smooth_min, smooth_max;
        int smoothing_step;
        int hill_cap; // NO_CAP when the zone has none
        int elevation_range;
    };
    static constexpr int NO_CAP = 1 << 20;
    static const ZoneRules& _rules(ZoneType zone);

    int _count() const { return grid_width * grid_height; }
    int _index(HexCoord hex) const { return hex.q * grid_height + hex.r; }
    HexCoord _hex(int index) const {
        return _tables ? _tables->hexes[static_cast<size_t>(index)]
                       : HexCoord{index / grid_height, index % grid_height};
    }
    bool _is_valid_hex(HexCoord hex) const {
        return hex.q >= 0 && hex.q < grid_width && hex.r >= 0 && hex.r < grid_height;
    }
    HexNeighbors _get_neighbors(HexCoord hex) const;
    void _build_neighbor_table();
    const HexNeighbors& _neighbors_of(int index) const {
        return _tables->neighbors[static_cast<size_t>(index)];
    }
    HexCell& _cell(int index) { return hex_data.cell_at(index); }

    void _generate_zones();
    std::vector<HexCoord> _poisson_disk_sampling(int num_samples);
    ZoneType _decide_zone_type(int zone_index, int total_zones);
    int _find_closest_zone(HexCoord pos) const;
    double _distance_to_zone_center(HexCoord pos) const;
    int _elevation_noise_term(HexCoord pos, ZoneType zone) const;
    // For every hex in board order: the noise of _elevation_noise_term before the zone's range scales it.
    std::vector<double> _mapped_elevation_noise() const;
    double _lattice_noise(double x, double y) const;
    void _assign_zone_elevations();
    TerrainType::Type _get_base_terrain_for_zone(ZoneType zone, HexCoord pos) const;
    void _generate_base_terrain();
    void _smooth_elevation_transitions(int passes);
    void _distribute_terrain_details();
    void _add_forest_clusters();
    void _generate_forest_cluster(HexCoord center, int size);
    // Clusters of same-terrain hexes, each in the order its hexes joined, grown breadth first.
    std::vector<std::vector<int>> _clusters_of(TerrainType::Type terrain) const;
    void _add_hill_elevation();
    void _add_water_features();
    void _add_rough_on_elevation_changes();
    void _add_obstacles();
    void _connect_buildings_with_roads(const std::vector<HexCoord>& buildings);
    void _create_road_between(HexCoord start, HexCoord end);
    void _validate_playability();

    std::vector<ZoneType> _zone_types;
    // What depends on the board's size alone, shared by the generators of one thread while the size
    // stays the same: each hex by index, its neighbours, and the same neighbours as indices.
    struct NeighborIndices {
        int index[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
    };
    struct BoardTables {
        int width = 0, height = 0;
        std::vector<HexCoord> hexes;
        std::vector<HexNeighbors> neighbors;
        std::vector<NeighborIndices> indices;
    };
    std::shared_ptr<const BoardTables> _tables;
};

} // namespace vordane
