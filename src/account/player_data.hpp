// The player data service node "PlayerData": every scene reaches the player's records through it. It owns
// one PlayerDataManagerCore for the run (created with the node, which reads the settings file), forwards
// its operations and re-emits its four signals. When the program closes it writes what is still unsaved,
// the records a failed logout write held in memory included.
//
// Callers: the main menu loads after a sign-in (load_offline_data for a guest, load_player_data(id)
// otherwise), reads progress for its user bar and calls on_logout before the account's logout; the battle
// records online results (record_match_result, then add_xp); the loadout screens read inventory and call
// save_loadout or _mark_dirty(SaveTrigger::MECH_BAY).
#pragma once

#include "account/player_data_manager_core.hpp"
#include "engine/core/node.hpp"

#include <memory>

namespace vordane {

class PlayerData : public Node {
  public:
    static constexpr const char* SERVICE_NAME = "PlayerData";
    using SaveTrigger = vordane::SaveTrigger;

    PlayerData();
    ~PlayerData() override;

    Signal<std::shared_ptr<ProgressData>> data_loaded;
    Signal<> data_saved;
    Signal<const DataError&> data_error;
    Signal<bool> dirty_state_changed;

    PlayerDataManagerCore* get_instance() const { return _manager.get(); }
    std::shared_ptr<ProgressData> progress() const { return _manager ? _manager->progress() : nullptr; }
    std::shared_ptr<SettingsData> settings() const { return _manager ? _manager->settings() : nullptr; }
    std::shared_ptr<InventoryData> inventory() const { return _manager ? _manager->inventory() : nullptr; }
    bool is_dirty() const { return _manager && _manager->is_dirty(); }

    void load_player_data(const std::string& user_id, bool is_online = true);
    void load_offline_data();
    void add_xp(int64_t amount);
    void record_match_result(bool won, int64_t xp_earned = 0, int64_t elo_change = 0);
    void record_draw();
    bool modify_credits(int64_t amount);
    bool modify_premium_credits(int64_t amount);
    void add_mech(const std::string& mech_id);
    void save_loadout(const std::string& mech_id, const Dict& loadout_data, int64_t slot = 0);
    Dict get_loadout(const std::string& mech_id, int64_t slot = 0) const;
    void save_settings(std::shared_ptr<SettingsData> new_settings = nullptr);
    void update_setting(const std::string& key, const Value& value);
    void force_sync();
    // False when the write failed: the records are held in memory (see PlayerDataManagerCore).
    bool on_logout();
    // Progress a failed logout write left in memory, not yet on disk.
    bool has_unsaved_records() const { return _manager && _manager->has_unsaved_records(); }
    void check_periodic_sync();
    void _mark_dirty(SaveTrigger trigger);

  protected:
    void _exit_tree() override;

  private:
    std::unique_ptr<PlayerDataManagerCore> _manager;
};

} // namespace vordane
