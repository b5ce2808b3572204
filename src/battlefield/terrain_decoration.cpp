/*
 * Builds sprites for terrain decorations from one table that gives each kind its picture, scale
 * and vertical offset. A terrain kind maps to a list of decoration kinds, one of which is drawn at
 * random and passed to the constructor, which loads the picture and applies the scale. The
 * vertical offset is left to adjust_for_elevation, which shifts the current position, so the
 * sprite must be placed on its hex first.
 */
#include "battlefield/terrain_decoration.hpp"

#include "engine/core/random.hpp"
#include "engine/core/resource_cache.hpp"
#include "foundation/log.hpp"

#include <array>

namespace vordane {

namespace {

struct Kind {
    const char* path;
    Vector2 scale;
    float y_offset;
};

// Rows are found by position, so their order must follow the DecorationType values. A row left out
// would be zero-filled at the end, with a null path that the constructor's std::string cannot
// take.
const std::array<Kind, TerrainDecoration::DECORATION_TYPE_COUNT>& kinds() {
    static const std::array<Kind, TerrainDecoration::DECORATION_TYPE_COUNT> table = {{
        {"assets/sprites/terrain/tree.svg", {0.6f, 0.6f}, -25.0f},
        {"assets/sprites/terrain/tree.svg", {1.0f, 1.0f}, -30.0f},
        {"assets/sprites/terrain/mountain.svg", {0.4f, 0.4f}, -8.0f},
        {"assets/sprites/terrain/mountain.svg", {1.2f, 1.2f}, -40.0f},
        {"assets/sprites/terrain/building.svg", {0.8f, 0.8f}, -20.0f},
        {"assets/sprites/terrain/building.svg", {1.0f, 1.0f}, -25.0f},
        {"assets/sprites/terrain/building.svg", {1.2f, 1.5f}, -35.0f},
        {"assets/sprites/terrain/cactus.svg", {0.5f, 0.5f}, -15.0f},
        {"assets/sprites/terrain/tree.svg", {0.4f, 0.4f}, -8.0f},
        {"assets/sprites/terrain/water.svg", {0.3f, 0.3f}, 0.0f},
    }};
    return table;
}

// The enum's underlying type is int, so a cast can carry a number outside the table; the three
// lookups then fall back to neutral values instead of indexing past its end.
bool is_kind(int type) {
    return type >= 0 && type < TerrainDecoration::DECORATION_TYPE_COUNT;
}

} // namespace

const char* TerrainDecoration::decoration_path(DecorationType type) {
    return is_kind(type) ? kinds()[static_cast<size_t>(type)].path : "";
}

Vector2 TerrainDecoration::decoration_scale(DecorationType type) {
    return is_kind(type) ? kinds()[static_cast<size_t>(type)].scale : Vector2{1.0f, 1.0f};
}

float TerrainDecoration::decoration_y_offset(DecorationType type) {
    return is_kind(type) ? kinds()[static_cast<size_t>(type)].y_offset : 0.0f;
}

TerrainDecoration::TerrainDecoration(DecorationType type, TerrainType::Type terrain)
    : Sprite2D("TerrainDecoration"), decoration_type(type), terrain_type(terrain) {
    set_centered(true);
    const std::string path = decoration_path(type);
    ResourceCache& cache = ResourceCache::get();
    TextureHandle tex = !path.empty() && cache.exists(path) ? cache.load_texture(path) : nullptr;
    if (tex) {
        set_texture(tex);
        log_debug("System", "Loaded decoration texture", Dict{{"path", path}});
    } else {
        log_error("System", "Decoration texture not found", Dict{{"path", path}});
    }
    set_scale(decoration_scale(type));
    // An absolute z index keeps the drawing order independent of the parent's z.
    set_z_as_relative(false);
    set_z_index(10);
}

std::vector<TerrainDecoration::DecorationType>
TerrainDecoration::get_decorations_for_terrain(TerrainType::Type terrain) {
    switch (terrain) {
    case TerrainType::FOREST:
        return {TREE_SINGLE, TREE_CLUSTER, BUSH};
    case TerrainType::ROUGH:
        return {ROCK_SMALL, ROCK_LARGE};
    case TerrainType::HILL:
        return {ROCK_SMALL, BUSH};
    case TerrainType::SAND:
        return {CACTUS, ROCK_SMALL};
    case TerrainType::BUILDING:
        return {BUILDING_SMALL, BUILDING_MEDIUM, BUILDING_TALL};
    case TerrainType::WATER:
        return {WATER_PLANT};
    default:
        return {};
    }
}

std::unique_ptr<TerrainDecoration> TerrainDecoration::create_random_for_terrain(TerrainType::Type terrain) {
    const std::vector<DecorationType> options = get_decorations_for_terrain(terrain);
    // Returning before the draw leaves the global generator untouched for bare terrain, and keeps
    // the modulo below from dividing by zero.
    if (options.empty()) return nullptr;
    const uint32_t draw = Random::global().randi();
    // With FOREST's three options, a draw of 7 gives 7 % 3 = 1, TREE_CLUSTER.
    return std::make_unique<TerrainDecoration>(options[draw % options.size()], terrain);
}

void TerrainDecoration::adjust_for_elevation(int elevation, int base_elevation) {
    Vector2 p = get_position();
    // Smaller y is higher on screen: elevation 1 over base -2 lifts by 30, and TREE_SINGLE's -25
    // makes it 55. A second call adds the whole shift again.
    p.y -= static_cast<float>((elevation - base_elevation) * 10);
    p.y += decoration_y_offset(decoration_type);
    set_position(p);
}

void TerrainDecoration::add_random_variation() {
    Random& rng = Random::global();
    // One factor for both axes keeps the proportions. Scale and position build on their current
    // values, while the rotation is replaced.
    const float k = static_cast<float>(rng.randf_range(0.9, 1.1));
    set_scale(get_scale() * k);
    set_rotation_degrees(static_cast<float>(rng.randf_range(-5.0, 5.0)));
    Vector2 p = get_position();
    p.x += static_cast<float>(rng.randf_range(-5.0, 5.0));
    p.y += static_cast<float>(rng.randf_range(-5.0, 5.0));
    set_position(p);
}

} // namespace vordane
