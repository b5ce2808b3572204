// The player's records: progress (experience, level, results, credits, rating), inventory (mechs and the
// saved-loadout copies) and settings, each with its dictionary form as the save files hold it; the error
// record of loads and writes; and the reasons given with every change (SaveTrigger).
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

inline constexpr int SAVE_VERSION = 2;

enum class SaveTrigger : int { LOGIN, LOGOUT, MATCH_END, MECH_BAY, PURCHASE, SETTINGS, PERIODIC, MANUAL };
enum class DataMode : int { ONLINE, OFFLINE };
enum class DataErrorType : int {
    NONE,
    LOAD_FAILED,
    SAVE_FAILED,
    SYNC_FAILED,
    NETWORK_ERROR,
    INVALID_DATA,
    VERSION_MISMATCH,
    PERMISSION_DENIED,
    CHECKSUM_FAILED
};

struct DataError {
    DataErrorType type = DataErrorType::NONE;
    std::string message; // technical text
    Dict details;
    // The text for the player.
    std::string get_user_message() const;
};

class ProgressData {
  public:
    int64_t version = SAVE_VERSION;
    std::string user_id;
    int64_t xp = 0;
    int64_t level = 1;
    int64_t wins = 0;
    int64_t losses = 0;
    int64_t draws = 0;
    int64_t total_matches = 0;
    int64_t credits = 1000;
    int64_t premium_credits = 0;
    int64_t elo_rating = 1000;
    int64_t rank_tier = 0;
    int64_t season_wins = 0;
    int64_t created_at = 0;
    int64_t last_updated = 0;
    int64_t last_match_at = 0;
    std::vector<std::string> achievements;
    bool tutorial_completed = false;

    // A new record: created now, last_updated equal to created_at.
    static std::shared_ptr<ProgressData> create(const std::string& user_id);
    // Level 1 below 100 experience; level L from 100 * L * (L - 1) / 2.
    static int64_t calculate_level(int64_t total_xp);
    int64_t xp_for_next_level() const { return level * 100; }
    int64_t xp_in_current_level() const;
    double level_progress_percent() const;
    double win_rate() const;
    Dict to_dict() const;
    // Each field from its key, or its default when absent (created_at and last_updated: 0).
    static std::shared_ptr<ProgressData> from_dict(const Dict& data);
    std::shared_ptr<ProgressData> duplicate() const { return from_dict(to_dict()); }
};

class InventoryData {
  public:
    int64_t version = SAVE_VERSION;
    std::string user_id;
    std::vector<std::string> owned_mechs;
    // Mech key -> list of loadout copies by slot (empty dictionaries fill the gaps).
    Dict saved_loadouts;
    std::vector<std::string> owned_skins;
    std::vector<std::string> owned_camos;
    std::vector<std::string> owned_emblems;
    Dict active_loadout_per_mech;
    int64_t last_updated = 0;
    std::vector<std::string> favorite_mechs;

    // A new record owning the three starting mechs "locust", "commando", "jenner".
    static std::shared_ptr<InventoryData> create(const std::string& user_id);
    Dict to_dict() const;
    // A dictionary without "owned_mechs" owns none.
    static std::shared_ptr<InventoryData> from_dict(const Dict& data);
};

class SettingsData {
  public:
    int64_t version = SAVE_VERSION;
    double master_volume = 1.0;
    double music_volume = 0.8;
    double sfx_volume = 1.0;
    double voice_volume = 1.0;
    bool mute_all = false;
    int64_t quality_preset = 1;
    bool vsync_enabled = true;
    bool show_fps = false;
    bool screen_shake = true;
    bool particle_effects = true;
    double touch_sensitivity = 1.0;
    bool invert_pan = false;
    bool confirm_end_turn = true;
    bool show_move_preview = true;
    bool show_attack_preview = true;
    int64_t colorblind_mode = 0;
    bool large_text = false;
    bool reduce_motion = false;
    std::string language = "es";
    bool push_notifications = true;
    bool sound_notifications = true;

    Dict to_dict() const;
    static std::shared_ptr<SettingsData> from_dict(const Dict& data);
    // Sets the field of that name from the value (converted to the field's kind); false for a key that
    // names no field.
    bool set_field(const std::string& key, const Value& value);
};

} // namespace vordane
