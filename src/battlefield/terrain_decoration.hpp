// A sprite for one terrain decoration (a tree, a rock, a building, a cactus, a bush, a water plant),
// chosen at random for a terrain kind, lifted to its hex's elevation and varied a little in size, angle
// and position. Kept for tools and future maps: the battle board uses the renderer's pooled decorator
// sprites instead, and nothing in the game creates these.
#pragma once

#include "engine/core/sprite_2d.hpp"
#include "rules/terrain_type.hpp"

#include <memory>
#include <vector>

namespace vordane {

class TerrainDecoration : public Sprite2D {
  public:
    enum DecorationType : int {
        TREE_SINGLE = 0,
        TREE_CLUSTER = 1,
        ROCK_SMALL = 2,
        ROCK_LARGE = 3,
        BUILDING_SMALL = 4,
        BUILDING_MEDIUM = 5,
        BUILDING_TALL = 6,
        CACTUS = 7,
        BUSH = 8,
        WATER_PLANT = 9,
    };
    static constexpr int DECORATION_TYPE_COUNT = 10;

    // Picture path, scale and upward offset (0 or negative) by kind.
    static const char* decoration_path(DecorationType type);
    static Vector2 decoration_scale(DecorationType type);
    static float decoration_y_offset(DecorationType type);

    TerrainDecoration(DecorationType type, TerrainType::Type terrain);

    DecorationType decoration_type;
    TerrainType::Type terrain_type;

    static std::vector<DecorationType> get_decorations_for_terrain(TerrainType::Type terrain);
    // A decoration of a kind drawn from the engine's global generator; null when the terrain has none.
    static std::unique_ptr<TerrainDecoration> create_random_for_terrain(TerrainType::Type terrain);

    void adjust_for_elevation(int elevation, int base_elevation = -2);
    void add_random_variation();
};

} // namespace vordane
