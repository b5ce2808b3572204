// Reading a file the player's folder holds when its size cannot be trusted: the account and loadout files
// are small, so anything far larger was not written by the game and is refused before it is read, let
// alone parsed. Only regular files are read (a pipe or a device under a file's name would block or never
// end); the size is checked before reading and the read stops one byte past the cap, so a file that grows
// meanwhile is refused too.
#pragma once

#include <cstddef>
#include <string>

namespace vordane {

class BoundedFile {
  public:
    BoundedFile() = delete;

    enum class Status { OK, MISSING, UNREADABLE, TOO_LARGE };
    struct Read {
        Status status = Status::MISSING;
        std::string text; // empty unless OK
        bool ok() const { return status == Status::OK; }
    };

    // `path` as UserDir resolves it ("user://x", relative to the data folder, or absolute).
    static Read read(const std::string& path, size_t max_bytes);
};

} // namespace vordane
