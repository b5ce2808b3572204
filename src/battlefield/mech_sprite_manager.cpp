// Sprite paths by weight class and facing, and the per-unit texture cache.
#include "battlefield/mech_sprite_manager.hpp"

#include "engine/core/math_types.hpp"
#include "engine/core/resource_cache.hpp"

#include <cstdio>

namespace vordane {

MechSpriteManager::MechSpriteManager(std::string base_path) : _base_path(std::move(base_path)) {}

MechSpriteManager::MechClass MechSpriteManager::get_mech_class(int tonnage) {
    if (tonnage <= 35) return LIGHT;
    if (tonnage <= 55) return MEDIUM;
    return ASSAULT;
}

int MechSpriteManager::get_sprite_index(int facing) {
    return FACING_TO_SPRITE[static_cast<size_t>(posmod(facing, 6))];
}

std::string MechSpriteManager::get_sprite_path(int tonnage, int facing) const {
    char file[32];
    std::snprintf(file, sizeof(file), "mech_%d.png", get_sprite_index(facing));
    return _base_path + SPRITE_PATHS[static_cast<size_t>(get_mech_class(tonnage))] + file;
}

TextureHandle MechSpriteManager::get_sprite_for_mech(int tonnage, int facing) {
    const std::string path = get_sprite_path(tonnage, facing);
    if (auto it = _texture_cache.find(path); it != _texture_cache.end()) return it->second;
    ResourceCache& cache = ResourceCache::get();
    // A missing picture is the caller's warning to give; only a file that fails to decode is reported here.
    if (!cache.exists(path)) return nullptr;
    TextureHandle texture = cache.load_texture(path);
    if (texture) _texture_cache[path] = texture;
    return texture;
}

} // namespace vordane
