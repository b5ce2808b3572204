// The player save file: one JSON object {"checksum", "inventory", "progress", "version"} with a SHA-256
// checksum over the rest (normalised: keys in ascending order, whole reals as integers, compact), written
// pretty-printed with tabs and sorted keys; step-by-step migration of older versions (1 -> 2). The
// checksum detects damage and hand edits; it carries no secret.
//
// Each registered account has a file of its own, named from a digest of its id (the raw id never becomes
// a path); guests share "offline_player_data.save". The one shared "player_data.save" that older builds
// wrote for every account is read once, as the first account's to load, and then put away.
#pragma once

#include "engine/core/value.hpp"

#include <string>
#include <vector>

namespace vordane {

struct MigrationResult {
    bool success = false;
    Dict data;
    int64_t from_version = 0;
    int64_t to_version = 0;
    std::string error_message;
    std::vector<int64_t> migrations_applied;

    static MigrationResult ok(Dict data, int64_t from, int64_t to, std::vector<int64_t> applied);
    static MigrationResult fail(std::string message, int64_t from);
};

class PlayerSaveFile {
  public:
    static constexpr const char* LOCAL_SAVE_PATH = "player_data.save";
    static constexpr const char* OFFLINE_SAVE_PATH = "offline_player_data.save";
    static constexpr const char* SETTINGS_PATH = "settings.save";
    // Where the shared file goes once an account has taken it over.
    static constexpr const char* LEGACY_CLAIMED_SUFFIX = ".claimed";

    // "player_data_<32 hex digits of SHA-256 of the id>.save".
    static std::string account_save_path(const std::string& user_id);

    static Value _normalize_for_checksum(const Value& value);
    // Over the object without "checksum".
    static std::string _calculate_checksum(const Dict& data);
    static bool _verify_checksum(const Dict& data, const std::string& stored_checksum);
    static MigrationResult migrate_data(const Dict& data);

    // The object with its checksum added, as file text.
    static std::string serialize(const Dict& save_without_checksum);
    // Pretty-printed with tabs and sorted keys (the settings file's form too).
    static std::string pretty(const Dict& data);
};

} // namespace vordane
