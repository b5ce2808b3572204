/*
 * Turns asset names into disk paths; exists goes through resolve, which asks root again for every
 * relative path, so no root is cached here.
 */
#include "engine/core/asset_path.hpp"

#include "engine/core/host.hpp"

#include <filesystem>

namespace vordane {

namespace fs = std::filesystem;

std::string AssetPath::root() {
    if (auto dir = Host::get().env("VORDANE_ASSET_ROOT"); dir && !dir->empty()) return *dir;
    std::error_code ec;
#ifdef VORDANE_SOURCE_DIR
    if (fs::is_directory(fs::path(VORDANE_SOURCE_DIR) / "assets", ec)) return VORDANE_SOURCE_DIR;
#endif
    // current_path clears ec on success, so an error left by the directory check cannot force the
    // "." fallback.
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

std::string AssetPath::resolve(const std::string& path) {
    std::string rel = path.rfind("res://", 0) == 0 ? path.substr(6) : path;
    if (!rel.empty() && rel[0] == '/') return rel;
    return (fs::path(root()) / rel).string();
}

bool AssetPath::exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(resolve(path), ec);
}

} // namespace vordane
