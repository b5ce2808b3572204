// The per-user data directory and whole-file access inside it. Root: $VORDANE_USER_DIR when set (tests),
// else $XDG_DATA_HOME/vordane, else ~/.local/share/vordane. Paths given as "user://x/y" or relative
// paths resolve under the root; absolute paths are used as they are.
// Writes replace a file atomically (temporary file "<name>.tmp-<pid>" in the same folder, synced, then
// renamed, then the folder synced), so a crash mid-write never leaves a half-written file and a reported
// success survives a power loss. A temporary file left by a killed writer is removed at the next start
// (remove_stale_temporaries).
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
    // Whole-file write, atomic replace; creates missing parent folders. true only once the content and
    // the rename are on disk; false (and `error` filled) on any failure, including a failed sync, when the
    // old content may still be what a power loss leaves.
    // `mode` is the new file's permission bits (0600: owner only), before the umask.
    static bool write_atomic(const std::string& path, const std::string& content,
                             std::string* error = nullptr, unsigned mode = 0644);
    // Moves a damaged file aside as "<name>.corrupt-<unix time>" (then "-2", "-3", ... when that name is
    // taken) so it is kept, never overwritten, not even by another copy set aside in the same second. The
    // name used, or nullopt when the file could not be moved.
    static std::optional<std::string> set_aside(const std::string& path);

    // Removes the "<name>.tmp-<pid>" files that write_atomic left in the folder and its subfolders when
    // its process was killed: those whose process is gone, and any older than an hour whatever their pid
    // (a pid can be reused). A live writer's file, this process's included, is left alone, so two
    // programs sharing the folder are safe. The number removed.
    static int remove_stale_temporaries(const std::string& folder = "user://");
};

} // namespace vordane
