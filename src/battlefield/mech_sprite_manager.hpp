// The sprite lookup of a battle unit: one picture per weight class and facing, loaded by path on first
// use and then served from the lookup's own cache. One colour set serves both sides. A set holds eight
// directional images; a hex has six facings, so two of the images (the pure east and west views) are
// never shown.
#pragma once

#include "engine/core/texture_2d.hpp"

#include <array>
#include <map>
#include <string>

namespace vordane {

class MechSpriteManager {
  public:
    enum MechClass : int { LIGHT = 0, MEDIUM = 1, ASSAULT = 2 };

    static constexpr const char* BASE_PATH = "assets/sprites/mechs/red/";
    static constexpr std::array<const char*, 3> SPRITE_PATHS{"light/", "medium/", "assault/"};
    // Facing (0 north, clockwise) -> image index of the set.
    static constexpr std::array<int, 6> FACING_TO_SPRITE{0, 1, 3, 4, 5, 7};

    // base_path: the folder holding the class folders (tests point it elsewhere).
    explicit MechSpriteManager(std::string base_path = BASE_PATH);

    // LIGHT up to 35 tons, MEDIUM up to 55, ASSAULT above.
    static MechClass get_mech_class(int tonnage);
    // Any facing counts modulo 6, negative ones included (a facing may come from the network).
    static int get_sprite_index(int facing);
    std::string get_sprite_path(int tonnage, int facing) const;
    // The picture, or null when it cannot be loaded (nothing is cached then, so a later call retries).
    TextureHandle get_sprite_for_mech(int tonnage, int facing);
    void clear_cache() { _texture_cache.clear(); }
    const std::map<std::string, TextureHandle>& get_cache() const { return _texture_cache; }

  private:
    std::string _base_path;
    std::map<std::string, TextureHandle> _texture_cache;
};

} // namespace vordane
