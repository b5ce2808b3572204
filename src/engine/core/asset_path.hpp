// Where the game's read-only assets ("assets/audio/...", "shaders/...") live on disk. Asset paths are
// relative to the asset root; "res://" in front is accepted and dropped. The root follows the same rule
// as the resource cache's (resource_cache.hpp): $VORDANE_ASSET_ROOT when set, else the source tree the
// program was built from when it still holds "assets", else the working directory. Audio needs only
// this, not the cache's fonts and textures.
#pragma once

#include <string>

namespace vordane {

class AssetPath {
  public:
    // The folder asset paths are relative to.
    static std::string root();
    // "assets/audio/sfx/ui_click.ogg" -> "<root>/assets/audio/sfx/ui_click.ogg"; absolute paths unchanged.
    static std::string resolve(const std::string& path);
    // Whether the asset is a readable regular file.
    static bool exists(const std::string& path);
};

} // namespace vordane
