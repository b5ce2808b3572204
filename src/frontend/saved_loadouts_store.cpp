// Reading, writing and mirroring the saved loadouts.
#include "frontend/saved_loadouts_store.hpp"

#include "account/bounded_file.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/value_codec.hpp"
#include "foundation/log.hpp"
#include "frontend/frontend_services.hpp"

namespace vordane {

// Loadouts are decoded from one file into a dictionary, changed in memory and encoded back whole,
// so a save or a delete is a read followed by a full write. The read status decides how a save
// goes on: a missing file starts an empty store, while an unreadable or undecodable one is first
// moved away. The mirror groups loadouts in lists by mech key, and a loadout's slot is its index
// in that list. A save reaches the mirror only after the file was written; deleting from the file
// and deleting from the mirror are separate calls, and neither checks the other.
SavedLoadoutsStore::ReadResult SavedLoadoutsStore::read(const std::string& path) {
    ReadResult result;
    const BoundedFile::Read file = BoundedFile::read(path, MAX_FILE_BYTES);
    if (file.status == BoundedFile::Status::MISSING) return result;
    if (file.status == BoundedFile::Status::TOO_LARGE) {
        result.status = ReadStatus::INVALID;
        return result;
    }
    if (!file.ok()) {
        result.status = ReadStatus::UNREADABLE;
        return result;
    }
    DecodeResult decoded =
        ValueCodec::decode(reinterpret_cast<const uint8_t*>(file.text.data()), file.text.size());
    if (!decoded.ok || !decoded.value.is_dict()) {
        result.status = ReadStatus::INVALID;
        return result;
    }
    result.status = ReadStatus::OK;
    result.entries = std::move(decoded.value.dict());
    return result;
}

// Entries absent from the dictionary are gone from the file afterwards, so a caller that changes
// one loadout must pass everything it read along with the change.
bool SavedLoadoutsStore::write(const Dict& entries, std::string* error, const std::string& path) {
    Bytes bytes = ValueCodec::encode(Value(entries));
    return UserDir::write_atomic(path, std::string(bytes.begin(), bytes.end()), error);
}

std::string SavedLoadoutsStore::mech_key(const Dict& entry) {
    // A null id counts as absent and falls through to the name.
    if (const Value* id = entry.find("mech_id"); id != nullptr && !id->is_null()) return id->as_string();
    return entry.get_string("mech_name", "");
}

SavedLoadoutsStore::SaveResult SavedLoadoutsStore::save_entry(const std::string& name, Dict entry,
                                                              PlayerDataService* player_data,
                                                              const std::string& path) {
    SaveResult result;
    ReadResult store = read(path);
    // MISSING passes this test with empty entries, so the first save creates the file. After a
    // successful set-aside the entries are empty too, and the new file starts with this loadout
    // alone.
    if (store.status == ReadStatus::UNREADABLE || store.status == ReadStatus::INVALID) {
        // Writing now would replace every loadout the file holds with this one: keep the old file.
        std::optional<std::string> moved = UserDir::set_aside(path);
        if (!moved) {
            result.error = "the saved-loadouts file cannot be read and cannot be set aside";
            log_error("MechBay", "Saved loadouts not written: " + result.error,
                      Dict{{"path", UserDir::resolve(path)}});
            return result;
        }
        log_warning("MechBay", "Unreadable saved-loadouts file set aside", Dict{{"path", *moved}});
    }
    // The name is stored inside the entry as well as being its key, because mirror lists have no
    // keys and are searched by this field.
    entry.set("name", name);
    store.entries.set(name, entry);
    if (!write(store.entries, &result.error, path)) {
        log_error("MechBay", "Saved loadouts not written", Dict{{"error", result.error}});
        return result;
    }
    result.written = true;

    const std::string key = mech_key(entry);
    int slot = 0;
    // Without a player or a mirror the save still counts as written, and the slot stays 0.
    if (player_data != nullptr && player_data->saved_loadouts_mirror() != nullptr) {
        const Array& list = player_data->saved_loadouts_mirror()->get(key).array_or_empty();
        // One past the end is the slot for a new name; a match below overrides it. In a list of
        // three, a name found at index 1 gives slot 1, and an unknown name gives slot 3.
        slot = static_cast<int>(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].is_dict() && list[i].get_string("name") == name) {
                slot = static_cast<int>(i);
                break;
            }
        }
        player_data->save_loadout(key, entry, slot);
    }
    result.slot = slot;
    log_info("MechBay",
             "Loadout '" + name + "' saved to PlayerDataManager (slot " + std::to_string(slot) + ")");
    return result;
}

bool SavedLoadoutsStore::delete_from_file(const std::string& name, const std::string& path) {
    ReadResult store = read(path);
    // A missing file also ends here, so a delete never creates one.
    if (!store.ok()) return false;
    store.entries.erase(name);
    std::string error;
    if (!write(store.entries, &error, path)) {
        log_error("MechBay", "Saved loadouts not written", Dict{{"error", error}});
        return false;
    }
    return true;
}

bool SavedLoadoutsStore::delete_from_mirror(const Dict& entry, const std::string& name,
                                            PlayerDataService* player_data) {
    if (player_data == nullptr || player_data->saved_loadouts_mirror() == nullptr) return false;
    Dict& mirror = *player_data->saved_loadouts_mirror();
    // The pointer leads into the mirror itself, so the erase below changes the player's data and
    // moves later entries down one slot.
    Value* list = mirror.find(mech_key(entry));
    if (list == nullptr || !list->is_array()) return false;
    Array& entries = list->array();
    bool removed = false;
    // The test reads i before lowering it, so the unsigned index cannot wrap inside the body:
    // three entries are visited as 2, 1, 0, and an empty list is not entered.
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].is_dict() && entries[i].get_string("name") == name) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            break;
        }
    }
    player_data->mark_dirty_mech_bay();
    log_info("MechBay", "Loadout deleted from PlayerDataManager: " + name);
    return removed;
}

Dict SavedLoadoutsStore::list_mirror(PlayerDataService* player_data) {
    Dict view;
    if (player_data == nullptr || player_data->saved_loadouts_mirror() == nullptr) return view;
    for (const auto& [key, list] : *player_data->saved_loadouts_mirror()) {
        const Array& entries = list.array_or_empty();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].is_dict() || entries[i].dict().empty()) continue;
            std::string name = entries[i].get_string("name", "");
            // Skipped fillers still advance i, so the made-up name carries the true slot: a
            // nameless entry after one filler ends in "_slot_1".
            if (name.empty()) name = key + "_slot_" + std::to_string(i);
            // A later entry of the same name replaces the earlier one, in the earlier one's place.
            view.set(name, entries[i]);
        }
    }
    return view;
}

} // namespace vordane
