// The manager of the player's records: progress and inventory (from a load after each sign-in until
// logout) and the settings (for the whole run). Every change of progress or inventory passes through
// _mark_dirty with its reason; purchases, logouts and match ends are written at once, the rest at the next
// write (a logout, a purchase, force_sync, a due check_periodic_sync, or the program's close).
//
// Loading never writes over a file it could not use: a file that cannot be read, is not a JSON object,
// fails its checksum or cannot be migrated is set aside ("<name>.corrupt-<time>") before new records take
// its place; a file of a newer version is read but never written back. Every write goes to a temporary
// file first and replaces the save by renaming, so a crash leaves the old save or the new one. Failures
// arrive as DataError through data_error; nothing raises.
//
// A logout whose write fails does not drop what was earned: the records leave the signed-in state but stay
// held in memory, keyed by their file, and are written at the next successful write of any player, at the
// next load of that file (which takes them back if they still cannot be written) or when the program
// closes. has_unsaved_records() tells the screens, so the player hears that the progress is not on disk.
//
// Files far larger than any the game writes (MAX_SAVE_FILE_BYTES, MAX_SETTINGS_FILE_BYTES) are refused
// before they are read: a save is then set aside like a damaged one, the settings fall back to defaults.
#pragma once

#include "account/player_records.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace vordane {

class PlayerDataManagerCore : public Object {
  public:
    static constexpr double SYNC_INTERVAL = 300.0;
    static constexpr const char* OFFLINE_USER_ID = "offline_player";
    // A save holds a few kB plus the saved-loadout copies (about 1 kB each).
    static constexpr size_t MAX_SAVE_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr size_t MAX_SETTINGS_FILE_BYTES = 1024 * 1024;

    // Reads the settings file.
    PlayerDataManagerCore();

    Signal<std::shared_ptr<ProgressData>> data_loaded;
    Signal<> data_saved;
    Signal<const DataError&> data_error;
    Signal<bool> dirty_state_changed;

    const std::shared_ptr<ProgressData>& progress() const { return _progress; }
    const std::shared_ptr<InventoryData>& inventory() const { return _inventory; }
    const std::shared_ptr<SettingsData>& settings() const { return _settings; }
    DataMode mode() const { return _mode; }
    bool is_dirty() const { return _dirty; }
    bool had_checksum_error() const { return _had_checksum_error; }
    // The loaded file is of a newer version: it is never written back.
    bool is_read_only() const { return _read_only; }
    // The file the records of the current load are written to; "" before a load.
    const std::string& save_path() const { return _save_path; }

    // Loads.
    void load_player_data(const std::string& user_id, bool is_online = true);
    void load_offline_data();

    // Progress and inventory; each does nothing (false, {}) while its record is not loaded.
    void add_xp(int64_t amount, SaveTrigger trigger = SaveTrigger::MATCH_END);
    void record_match_result(bool won, int64_t xp_earned = 0, int64_t elo_change = 0);
    void record_draw();
    bool modify_credits(int64_t amount, SaveTrigger trigger = SaveTrigger::PURCHASE);
    bool modify_premium_credits(int64_t amount);
    void add_mech(const std::string& mech_id);
    void save_loadout(const std::string& mech_id, const Dict& loadout_data, int64_t slot = 0);
    Dict get_loadout(const std::string& mech_id, int64_t slot = 0) const;

    // Settings.
    void update_setting(const std::string& key, const Value& value);
    void save_settings(std::shared_ptr<SettingsData> new_settings = nullptr);

    // Writing and logout.
    void force_sync();
    // True when nothing is left unsaved; false when the write failed and the records are held (see above).
    bool on_logout();
    void check_periodic_sync();
    void _mark_dirty(SaveTrigger trigger);

    // File queries.
    static bool has_local_save();
    static bool has_offline_save();
    // Removes the player saves (each account's, the guests', the old shared one and its claimed copy), the
    // settings, and the copies of any of them set aside as damaged.
    static void clear_all_local_data();

    // Records a failed logout write left behind, not yet on disk.
    bool has_unsaved_records() const { return !_held.empty(); }
    // Tries to write every held record; true when none is left.
    bool write_unsaved_records();

  private:
    void _load_from_local(const std::string& user_id, const std::string& path);
    // Reads one file into the records; false when it had to fall back to new ones.
    bool _read_save(const std::string& user_id, const std::string& path, bool* rewrite);
    void _new_records(const std::string& user_id);
    // Keeps a file that could not be used; when it cannot be moved, writes to it are refused instead.
    void _set_aside(const std::string& path);
    bool _save_to_local();
    // Writes one set of records to `path`; the error text on failure.
    static bool _write_records(const std::string& path, ProgressData& progress,
                               const InventoryData* inventory, std::string* error);
    // Takes back records a failed logout held for `path`; false when there were none.
    bool _take_back_held(const std::string& user_id, const std::string& path);
    void _load_settings_from_local();
    void _save_settings_to_local();
    void _raise(DataErrorType type, const std::string& message);

    std::shared_ptr<ProgressData> _progress;
    std::shared_ptr<InventoryData> _inventory;
    std::shared_ptr<SettingsData> _settings;
    DataMode _mode = DataMode::OFFLINE;
    bool _dirty = false;
    int64_t _last_write = 0;
    bool _had_checksum_error = false;
    bool _read_only = false;
    std::string _save_path;
    std::string _protected_path;
    struct HeldRecords {
        std::shared_ptr<ProgressData> progress;
        std::shared_ptr<InventoryData> inventory;
    };
    // By save path: one entry per file, the latest logout's records.
    std::map<std::string, HeldRecords> _held;
};

} // namespace vordane
