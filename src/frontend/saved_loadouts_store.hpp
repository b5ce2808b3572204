// The saved-loadouts store: the file "saved_loadouts.json" in the per-user data directory (despite its
// name one dictionary in the binary value codec: loadout name -> LoadoutData with "name" added) and its
// mirror in the loaded player's inventory. A file that exists but cannot be read or decoded is set
// aside before a save writes a new one, so no save ever silently drops the loadouts it held. A file over
// MAX_FILE_BYTES is not read at all and counts as one that cannot be decoded.
#pragma once

#include "engine/core/value.hpp"

#include <cstddef>
#include <string>

namespace vordane {

class PlayerDataService;

class SavedLoadoutsStore {
  public:
    SavedLoadoutsStore() = delete;

    static constexpr const char* SAVED_LOADOUTS_PATH = "user://saved_loadouts.json";
    // A saved loadout is about 1 kB: this holds thousands.
    static constexpr size_t MAX_FILE_BYTES = 4 * 1024 * 1024;

    // INVALID: not a dictionary in the value codec, or larger than MAX_FILE_BYTES.
    enum class ReadStatus { OK, MISSING, UNREADABLE, INVALID };
    struct ReadResult {
        ReadStatus status = ReadStatus::MISSING;
        Dict entries; // empty unless OK
        bool ok() const { return status == ReadStatus::OK; }
    };
    struct SaveResult {
        bool written = false;
        int slot = 0;
        std::string error;
    };

    static ReadResult read(const std::string& path = SAVED_LOADOUTS_PATH);
    // Writes the whole dictionary, replacing the file.
    static bool write(const Dict& entries, std::string* error = nullptr,
                      const std::string& path = SAVED_LOADOUTS_PATH);

    // Puts the entry under its name (replacing any entry of that name) and writes the file; only when
    // that write succeeded the entry is mirrored into the loaded player's inventory.
    static SaveResult save_entry(const std::string& name, Dict entry, PlayerDataService* player_data,
                                 const std::string& path = SAVED_LOADOUTS_PATH);
    // Removes the entry of that name from the file; true when the file was written. A missing file or
    // one that cannot be read or decoded is left alone.
    static bool delete_from_file(const std::string& name, const std::string& path = SAVED_LOADOUTS_PATH);
    // Removes the last mirror entry of that name under the entry's mech key; true when one was removed.
    static bool delete_from_mirror(const Dict& entry, const std::string& name,
                                   PlayerDataService* player_data);

    // The mirror's entries by their names ("<mech key>_slot_<n>" for an entry without one), empty
    // filler entries skipped, a later entry of a name replacing an earlier one.
    static Dict list_mirror(PlayerDataService* player_data);

    // "mech_id" when present, else "mech_name", else "".
    static std::string mech_key(const Dict& entry);
};

} // namespace vordane
