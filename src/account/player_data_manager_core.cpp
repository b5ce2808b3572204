/*
 * Keeps one player's progress and inventory in memory and moves them between memory and a save
 * file, with settings in a file of their own. A load picks the path, checks and migrates the data
 * and emits data_loaded; changes then pass through _mark_dirty, which writes at once or leaves the
 * work to check_periodic_sync or on_logout. Two states block writing: _read_only for a newer
 * format and _protected_path for a damaged file that could not be moved. Records whose logout
 * write failed wait in _held, keyed by path, until a later write or load picks them up.
 */
#include "account/player_data_manager_core.hpp"

#include "account/bounded_file.hpp"
#include "account/player_save_file.hpp"
#include "engine/core/host.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <algorithm>

namespace vordane {

namespace {

constexpr const char* LOG_CATEGORY = "SAVE";

int64_t now_seconds() {
    return Host::get().unix_time();
}

// The strict length test demands at least one character between prefix and suffix:
// "player_data_7.save" matches, "player_data_.save" does not.
bool is_account_save(const std::string& name) {
    const std::string prefix = "player_data_";
    const std::string suffix = ".save";
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Array int_list(const std::vector<int64_t>& items) {
    Array out(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        out[i] = Value(items[i]);
    return out;
}

} // namespace

// Settings start as defaults before the file is read, so a missing or unreadable file still leaves
// a usable object.
PlayerDataManagerCore::PlayerDataManagerCore() : _settings(std::make_shared<SettingsData>()) {
    _load_settings_from_local();
}

void PlayerDataManagerCore::_raise(DataErrorType type, const std::string& message) {
    DataError error;
    error.type = type;
    error.message = message;
    data_error.emit(error);
}

// Replaces both records in memory only; the disk is untouched until the next save.
void PlayerDataManagerCore::_new_records(const std::string& user_id) {
    _progress = ProgressData::create(user_id);
    _inventory = InventoryData::create(user_id);
}

void PlayerDataManagerCore::_set_aside(const std::string& path) {
    // Once the damaged file is moved, its path is free and the next save can create a fresh file
    // there.
    if (auto aside = UserDir::set_aside(path)) {
        log_warning(LOG_CATEGORY, "Damaged save set aside", {{"file", path}, {"kept_as", *aside}});
        return;
    }
    // It stays where it is, so nothing may be written over it.
    _protected_path = path;
    log_error(LOG_CATEGORY, "Damaged save could not be set aside; it will not be written over",
              {{"file", path}});
}

// --- Loads ---

void PlayerDataManagerCore::load_player_data(const std::string& user_id, bool is_online) {
    _mode = is_online ? DataMode::ONLINE : DataMode::OFFLINE;
    if (!is_online) {
        _load_from_local(user_id, PlayerSaveFile::OFFLINE_SAVE_PATH);
        return;
    }
    const std::string own = PlayerSaveFile::account_save_path(user_id);
    // The account's own path wins if records are held for it or its file exists. It is also used
    // when there is no shared file to take over, and the load then starts new records.
    if (_held.count(own) || UserDir::exists(own) || !UserDir::exists(PlayerSaveFile::LOCAL_SAVE_PATH)) {
        _load_from_local(user_id, own);
        return;
    }
    // The file every account shared before: this account takes it over, and no later one sees it.
    _save_path = own;
    _read_only = false;
    _protected_path.clear();
    bool rewrite = false;
    // Reads from the shared path while _save_path already names the account's own file. The
    // rewrite flag is not needed, since the save below stores the data in any case.
    if (!_read_save(user_id, PlayerSaveFile::LOCAL_SAVE_PATH, &rewrite)) return;
    // The own file is written before the shared one is renamed. If the write fails, the shared
    // file stays where it is and the next load can try the takeover again.
    if (!_read_only && _save_to_local()) {
        const std::string claimed =
            std::string(PlayerSaveFile::LOCAL_SAVE_PATH) + PlayerSaveFile::LEGACY_CLAIMED_SUFFIX;
        UserDir::rename(PlayerSaveFile::LOCAL_SAVE_PATH, claimed);
        log_info(LOG_CATEGORY, "Shared save taken over by the first account to load", {{"file", own}});
    }
    data_loaded.emit(_progress);
}

void PlayerDataManagerCore::load_offline_data() {
    _mode = DataMode::OFFLINE;
    _load_from_local(OFFLINE_USER_ID, PlayerSaveFile::OFFLINE_SAVE_PATH);
}

void PlayerDataManagerCore::_load_from_local(const std::string& user_id, const std::string& path) {
    // The two write blocks belong to the file loaded before, so they are cleared before this one
    // is examined.
    _save_path = path;
    _read_only = false;
    _protected_path.clear();
    // What a failed logout held for this file is newer than the file: it goes first.
    write_unsaved_records();
    // Reached with an entry for this path only if the write just above failed. Reading the file
    // instead would bring back older progress.
    if (_take_back_held(user_id, path)) return;
    bool rewrite = false;
    // On failure new records are already in place and data_error has been raised, so data_loaded
    // is not emitted.
    if (!_read_save(user_id, path, &rewrite)) return;
    // Stores migrated data in the current format. The load goes on even if this write fails.
    if (rewrite) _save_to_local();
    data_loaded.emit(_progress);
}

// Returns true when the records can be used, including new ones for a missing file. False means
// the file was rejected: it was set aside, new records were made and an error was raised. The
// caller sets _save_path and clears the write blocks beforehand.
bool PlayerDataManagerCore::_read_save(const std::string& user_id, const std::string& path, bool* rewrite) {
    *rewrite = false;
    // The file is set aside before new records exist, so a later save cannot replace the damaged
    // data with an empty profile.
    auto fall_back = [&](DataErrorType type, const std::string& message) {
        _set_aside(path);
        _new_records(user_id);
        _raise(type, message);
        return false;
    };
    // A missing file is a new player, not an error.
    if (!UserDir::exists(path)) {
        _new_records(user_id);
        _had_checksum_error = false;
        return true;
    }
    _had_checksum_error = false;
    const BoundedFile::Read file = BoundedFile::read(path, MAX_SAVE_FILE_BYTES);
    if (file.status == BoundedFile::Status::TOO_LARGE)
        return fall_back(DataErrorType::INVALID_DATA, "Archivo demasiado grande");
    if (!file.ok()) return fall_back(DataErrorType::LOAD_FAILED, "No se pudo abrir archivo");
    JsonParseResult parsed = parse_json(file.text);
    if (!parsed.ok || !parsed.value.is_dict()) return fall_back(DataErrorType::INVALID_DATA, "JSON inválido");
    Dict data = parsed.value.dict();
    const std::string stored = data.get_string("checksum");
    if (!stored.empty()) {
        Dict body = data;
        // The checksum covers the rest of the save, so its own key has to go before the
        // comparison.
        body.erase("checksum");
        if (!PlayerSaveFile::_verify_checksum(body, stored)) {
            _had_checksum_error = true;
            return fall_back(DataErrorType::CHECKSUM_FAILED, "Los datos están corruptos (checksum inválido)");
        }
    }
    // A save without a version counts as version 1. Older data is migrated and flagged for
    // rewriting, an equal version passes straight through, and a newer one is loaded but blocks
    // writing.
    const int64_t version = data.get_int("version", 1);
    if (version < SAVE_VERSION) {
        MigrationResult migrated = PlayerSaveFile::migrate_data(data);
        if (!migrated.success) return fall_back(DataErrorType::VERSION_MISMATCH, migrated.error_message);
        data = std::move(migrated.data);
        *rewrite = true;
        log_info(LOG_CATEGORY, "Datos migrados",
                 {{"from_version", migrated.from_version},
                  {"to_version", migrated.to_version},
                  {"migrations", int_list(migrated.migrations_applied)}});
    } else if (version > SAVE_VERSION) {
        // A later build's file: used as it is, but never written back with what this build knows.
        _read_only = true;
        // The load still succeeds here, so listeners get data_error first and data_loaded
        // afterwards.
        _raise(DataErrorType::VERSION_MISMATCH, "Versión más nueva");
    }
    // The sections are judged separately: a save with valid progress but no inventory keeps the
    // progress and gets a new inventory.
    const Value& progress = data.get("progress");
    const Value& inventory = data.get("inventory");
    _progress = progress.is_dict() ? ProgressData::from_dict(progress.dict()) : ProgressData::create(user_id);
    _inventory =
        inventory.is_dict() ? InventoryData::from_dict(inventory.dict()) : InventoryData::create(user_id);
    // The id asked for replaces the one in the file, which matters when an account takes over the
    // shared save.
    _progress->user_id = user_id;
    _inventory->user_id = user_id;
    return true;
}

// --- Writing ---

bool PlayerDataManagerCore::_write_records(const std::string& path, ProgressData& progress,
                                           const InventoryData* inventory, std::string* error) {
    // Stamped before to_dict so that the file carries the time of this write.
    progress.last_updated = now_seconds();
    const Dict save{{"version", SAVE_VERSION},
                    {"progress", progress.to_dict()},
                    {"inventory", inventory ? inventory->to_dict() : Dict{}}};
    return UserDir::write_atomic(path, PlayerSaveFile::serialize(save), error);
}

bool PlayerDataManagerCore::_save_to_local() {
    // Nothing loaded is a quiet refusal; the two blocks below also raise SAVE_FAILED.
    if (!_progress || _save_path.empty()) return false;
    if (_read_only) {
        _raise(DataErrorType::SAVE_FAILED, "Versión más nueva: el archivo no se sobrescribe");
        return false;
    }
    if (_save_path == _protected_path) {
        _raise(DataErrorType::SAVE_FAILED, "Archivo dañado en su sitio: no se sobrescribe");
        return false;
    }
    std::string error;
    if (!_write_records(_save_path, *_progress, _inventory.get(), &error)) {
        log_warning(LOG_CATEGORY, "Save write failed", {{"file", _save_path}, {"error", error}});
        _raise(DataErrorType::SAVE_FAILED, "No se pudo crear archivo");
        return false;
    }
    // Reached only after a successful write. After a failure _dirty stays set and _last_write does
    // not move, so a later sync or logout tries again.
    _last_write = now_seconds();
    _dirty = false;
    dirty_state_changed.emit(false);
    data_saved.emit();
    // The disk takes writes again: what a failed logout held goes too.
    write_unsaved_records();
    return true;
}

// Tries each held entry once: a failed one stays and does not stop the rest. True means nothing is
// left, also when nothing was held.
bool PlayerDataManagerCore::write_unsaved_records() {
    for (auto it = _held.begin(); it != _held.end();) {
        std::string error;
        if (!_write_records(it->first, *it->second.progress, it->second.inventory.get(), &error)) {
            ++it;
            continue;
        }
        log_info(LOG_CATEGORY, "Progress held since a failed logout written", {{"file", it->first}});
        // erase returns the next entry; stepping the old iterator after it would be invalid.
        it = _held.erase(it);
    }
    return _held.empty();
}

bool PlayerDataManagerCore::_take_back_held(const std::string& user_id, const std::string& path) {
    auto held = _held.find(path);
    if (held == _held.end()) return false;
    _progress = held->second.progress;
    _inventory = held->second.inventory ? held->second.inventory : InventoryData::create(user_id);
    _progress->user_id = user_id;
    _inventory->user_id = user_id;
    // The records are the current ones from here on, so the entry goes and only the normal save
    // path writes them.
    _held.erase(held);
    _had_checksum_error = false;
    // Still not on disk: the records are loaded as changed, so the next write stores them.
    const bool was_dirty = _dirty;
    _dirty = true;
    if (!was_dirty) dirty_state_changed.emit(true);
    log_warning(LOG_CATEGORY, "Progress not yet on disk taken back from memory", {{"file", path}});
    data_loaded.emit(_progress);
    return true;
}

// Writes even when nothing has changed. The outcome shows only in the signals.
void PlayerDataManagerCore::force_sync() {
    if (!_progress) return;
    _save_to_local();
}

void PlayerDataManagerCore::_mark_dirty(SaveTrigger trigger) {
    // dirty_state_changed(true) is sent only on the step from clean to dirty. The flag is set
    // before the sync, so a failed write leaves it standing. MECH_BAY changes do not write here
    // and wait for a later save.
    const bool was_dirty = _dirty;
    _dirty = true;
    if (!was_dirty) dirty_state_changed.emit(true);
    // A match's result reaches the disk when the match ends, not only at logout.
    if (trigger == SaveTrigger::PURCHASE || trigger == SaveTrigger::LOGOUT ||
        trigger == SaveTrigger::MATCH_END)
        force_sync();
}

bool PlayerDataManagerCore::on_logout() {
    bool stored = true;
    if (_dirty && _progress) {
        stored = _save_to_local();
        // A file of a newer version, or a damaged one that stays in place, is never written: holding the
        // records would not change that. Any other failure may pass (a full disk, a folder not writable).
        if (!stored && !_read_only && _save_path != _protected_path) {
            // The path is the key, so the next load of the same file finds these records. An
            // earlier entry for that path is replaced.
            _held[_save_path] = HeldRecords{_progress, _inventory};
            log_warning(LOG_CATEGORY, "Progress could not be saved at logout; kept in memory",
                        {{"file", _save_path}});
        }
    }
    // Drops this object's pointers; records placed in _held stay alive through the map.
    _progress.reset();
    _inventory.reset();
    _dirty = false;
    _read_only = false;
    // False also when this player's data was stored but records for another file are still
    // waiting.
    return stored && _held.empty();
}

void PlayerDataManagerCore::check_periodic_sync() {
    // The interval runs from the last successful write, so after a failure a due sync is tried
    // again at each call.
    if (_dirty && static_cast<double>(now_seconds() - _last_write) >= SYNC_INTERVAL) force_sync();
}

// --- Changes ---

void PlayerDataManagerCore::add_xp(int64_t amount, SaveTrigger trigger) {
    if (!_progress) return;
    _progress->xp += amount;
    // The level is derived from total XP and must be recomputed wherever XP changes.
    _progress->level = ProgressData::calculate_level(_progress->xp);
    _mark_dirty(trigger);
}

void PlayerDataManagerCore::record_match_result(bool won, int64_t xp_earned, int64_t elo_change) {
    if (!_progress) return;
    _progress->total_matches += 1;
    _progress->last_match_at = now_seconds();
    if (won) {
        _progress->wins += 1;
        _progress->season_wins += 1;
    } else {
        _progress->losses += 1;
    }
    if (xp_earned > 0) {
        // One change, written once.
        _progress->xp += xp_earned;
        _progress->level = ProgressData::calculate_level(_progress->xp);
    }
    // The rating stops at 0: 10 with a change of -25 gives 0, not -15.
    _progress->elo_rating = std::max<int64_t>(0, _progress->elo_rating + elo_change);
    _mark_dirty(SaveTrigger::MATCH_END);
}

// A draw leaves XP, rating and season wins as they are.
void PlayerDataManagerCore::record_draw() {
    if (!_progress) return;
    _progress->total_matches += 1;
    _progress->draws += 1;
    _progress->last_match_at = now_seconds();
    _mark_dirty(SaveTrigger::MATCH_END);
}

bool PlayerDataManagerCore::modify_credits(int64_t amount, SaveTrigger trigger) {
    if (!_progress) return false;
    // The new balance is tested before it is stored, so a refusal changes nothing: with 100
    // credits, -150 returns false and -100 leaves 0. True does not promise that the write
    // succeeded.
    const int64_t balance = _progress->credits + amount;
    if (balance < 0) return false;
    _progress->credits = balance;
    _mark_dirty(trigger);
    return true;
}

bool PlayerDataManagerCore::modify_premium_credits(int64_t amount) {
    if (!_progress) return false;
    const int64_t balance = _progress->premium_credits + amount;
    if (balance < 0) return false;
    _progress->premium_credits = balance;
    _mark_dirty(SaveTrigger::PURCHASE);
    return true;
}

void PlayerDataManagerCore::add_mech(const std::string& mech_id) {
    if (!_inventory) return;
    auto& owned = _inventory->owned_mechs;
    // An owned mech is ignored without a write, so ids stay unique when added here.
    if (std::find(owned.begin(), owned.end(), mech_id) != owned.end()) return;
    owned.push_back(mech_id);
    _inventory->last_updated = now_seconds();
    _mark_dirty(SaveTrigger::PURCHASE);
}

void PlayerDataManagerCore::save_loadout(const std::string& mech_id, const Dict& loadout_data, int64_t slot) {
    if (!_inventory || slot < 0) return;
    Value& list = _inventory->saved_loadouts[mech_id];
    if (!list.is_array()) list = Array{};
    Array& slots = list.array();
    // Fills the gap up to the slot with empty entries: with one slot saved, writing slot 3 grows
    // the list to four and leaves 1 and 2 empty.
    while (static_cast<int64_t>(slots.size()) <= slot)
        slots.push_back(Dict{});
    slots[static_cast<size_t>(slot)] = loadout_data;
    _inventory->last_updated = now_seconds();
    _mark_dirty(SaveTrigger::MECH_BAY);
}

Dict PlayerDataManagerCore::get_loadout(const std::string& mech_id, int64_t slot) const {
    if (!_inventory || slot < 0) return {};
    const Value& list = _inventory->saved_loadouts.get(mech_id);
    // A slot never reached gives the same empty Dict as a padded one, so callers cannot tell the
    // two apart.
    if (!list.is_array() || slot >= static_cast<int64_t>(list.array().size())) return {};
    return list.array()[static_cast<size_t>(slot)].dict_or_empty();
}

// --- Settings ---

void PlayerDataManagerCore::update_setting(const std::string& key, const Value& value) {
    // Writes only when set_field accepts the change.
    if (_settings->set_field(key, value)) _save_settings_to_local();
}

void PlayerDataManagerCore::save_settings(std::shared_ptr<SettingsData> new_settings) {
    // A null argument keeps the current settings and just writes them again.
    if (new_settings) _settings = std::move(new_settings);
    _save_settings_to_local();
}

void PlayerDataManagerCore::_load_settings_from_local() {
    const BoundedFile::Read file = BoundedFile::read(PlayerSaveFile::SETTINGS_PATH, MAX_SETTINGS_FILE_BYTES);
    if (file.status == BoundedFile::Status::TOO_LARGE)
        log_warning(LOG_CATEGORY, "Settings file too large; defaults used",
                    {{"file", PlayerSaveFile::SETTINGS_PATH}});
    if (!file.ok()) return;
    JsonParseResult parsed = parse_json(file.text);
    if (parsed.ok && parsed.value.is_dict()) _settings = SettingsData::from_dict(parsed.value.dict());
}

void PlayerDataManagerCore::_save_settings_to_local() {
    std::string error;
    // Unlike a failed progress save, this is only logged and raises no data_error.
    if (!UserDir::write_atomic(PlayerSaveFile::SETTINGS_PATH, PlayerSaveFile::pretty(_settings->to_dict()),
                               &error))
        log_warning(LOG_CATEGORY, "Settings write failed", {{"error", error}});
}

// --- File queries ---

bool PlayerDataManagerCore::has_local_save() {
    // Offline saves do not count here; has_offline_save answers for them.
    if (UserDir::exists(PlayerSaveFile::LOCAL_SAVE_PATH)) return true;
    for (const std::string& name : UserDir::list("user://"))
        if (is_account_save(name)) return true;
    return false;
}

bool PlayerDataManagerCore::has_offline_save() {
    return UserDir::exists(PlayerSaveFile::OFFLINE_SAVE_PATH);
}

void PlayerDataManagerCore::clear_all_local_data() {
    const std::string claimed =
        std::string(PlayerSaveFile::LOCAL_SAVE_PATH) + PlayerSaveFile::LEGACY_CLAIMED_SUFFIX;
    const std::vector<std::string> files = {PlayerSaveFile::LOCAL_SAVE_PATH,
                                            PlayerSaveFile::OFFLINE_SAVE_PATH, PlayerSaveFile::SETTINGS_PATH,
                                            claimed};
    auto is_player_file = [&](const std::string& name) {
        return is_account_save(name) || std::find(files.begin(), files.end(), name) != files.end();
    };
    for (const std::string& name : UserDir::list("user://")) {
        // A copy set aside as damaged is "<name>.corrupt-<time>[-n]": the player's data as much as the file.
        const size_t mark = name.find(".corrupt-");
        // Cutting at the mark lets one test cover both kinds: "player_data_7.save.corrupt-5-2" is
        // judged as "player_data_7.save", while remove still gets the full name.
        const std::string original = mark == std::string::npos ? name : name.substr(0, mark);
        if (is_player_file(original)) UserDir::remove(name);
    }
}

} // namespace vordane
