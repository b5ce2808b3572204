// Where the game's read-only assets ("assets/audio/...", "shaders/...") live on disk: the one rule the
// resource cache, the audio server and the audio backends resolve paths by. Asset paths are relative to
// the asset root; "res://" in front is accepted and dropped. The root is $VORDANE_ASSET_ROOT when set,
// else the source tree the program was built from when it still holds "assets", else the working
// directory.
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
