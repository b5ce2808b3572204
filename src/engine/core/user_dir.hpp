// The per-user data directory and whole-file access inside it. Root: $VORDANE_USER_DIR when set (tests),
// else $XDG_DATA_HOME/vordane, else ~/.local/share/vordane. Paths given as "user://x/y" or relative
// paths resolve under the root; absolute paths are used as they are.
// Writes replace a file atomically (temporary file in the same folder, flushed to disk, then renamed over
// the old one), so a crash mid-write leaves either the old or the new content, never a mix.
// A second root, the per-user configuration folder, holds what must not travel with the data folder
// (keys): $VORDANE_CONFIG_DIR when set (tests), else $XDG_CONFIG_HOME/vordane, else ~/.config/vordane.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class UserDir {
  public:
    static std::string root();
    static std::string config_root();
    // "user://logs/a.log" -> "<root>/logs/a.log"; absolute paths unchanged.
    static std::string resolve(const std::string& path);

    static bool exists(const std::string& path);
    static bool is_directory(const std::string& path);
    // Creates the folder with its missing parents; true when it exists afterwards.
    static bool make_dirs(const std::string& path);
    // Names of the entries of a folder (files and folders), sorted; empty when unreadable.
    static std::vector<std::string> list(const std::string& path);
    // Unix seconds of the last modification; nullopt when missing.
    static std::optional<int64_t> modified_time(const std::string& path);
    static bool remove(const std::string& path);
    static bool copy(const std::string& from, const std::string& to);
    static bool rename(const std::string& from, const std::string& to);

    // Whole-file read; nullopt when missing or unreadable.
    static std::optional<std::string> read_text(const std::string& path);
    // Whole-file write, atomic replace; creates missing parent folders. false (and `error` filled) on
    // failure. `mode` is the new file's permission bits (0600: owner only), before the umask.
    static bool write_atomic(const std::string& path, const std::string& content,
                             std::string* error = nullptr, unsigned mode = 0644);
    // Moves a damaged file aside as "<name>.corrupt-<unix time>" so it is kept, not overwritten.
    static std::optional<std::string> set_aside(const std::string& path);
};

} // namespace vordane
