// Where the game's read-only assets ("assets/audio/...", "shaders/...") live on disk. Asset paths are
// relative to the project folder; "res://" in front is accepted and dropped. The folder is
// $VORDANE_ASSET_DIR when set, else the working directory when it holds an "assets" folder (the program
// started from the project), else the source tree the program was built from.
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
