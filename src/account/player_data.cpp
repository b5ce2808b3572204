/*
 * Passes calls from the scenes to the manager and sends the manager's signals back out as its own,
 * so listeners need to connect only to this node. The save trigger is chosen here for XP and
 * credits, which decides when those changes reach the disk. Without a manager, calls do nothing
 * and queries return an empty or false value.
 */
#include "account/player_data.hpp"

#include "foundation/log.hpp"

namespace vordane {

PlayerData::PlayerData() : Node(SERVICE_NAME), _manager(std::make_unique<PlayerDataManagerCore>()) {
    _manager->data_loaded.connect([this](std::shared_ptr<ProgressData> p) { data_loaded.emit(p); }, this);
    _manager->data_saved.connect([this] { data_saved.emit(); }, this);
    _manager->data_error.connect([this](const DataError& e) { data_error.emit(e); }, this);
    _manager->dirty_state_changed.connect([this](bool dirty) { dirty_state_changed.emit(dirty); }, this);
}

PlayerData::~PlayerData() = default;

// The current records go first, because a successful write also stores the held ones. The second
// step then covers held records that remain, or that exist while nothing is dirty.
void PlayerData::_exit_tree() {
    // The program is closing (services leave the tree last): what was gained since the last write stays.
    if (_manager && _manager->is_dirty()) {
        log_info("SAVE", "Writing unsaved player data at close");
        _manager->force_sync();
    }
    if (_manager && _manager->has_unsaved_records() && !_manager->write_unsaved_records())
        log_error("SAVE", "Progress could not be saved before closing");
}

void PlayerData::load_player_data(const std::string& user_id, bool is_online) {
    if (_manager) _manager->load_player_data(user_id, is_online);
}

void PlayerData::load_offline_data() {
    if (_manager) _manager->load_offline_data();
}

// MATCH_END makes the manager write at once, so a call costs a file write.
void PlayerData::add_xp(int64_t amount) {
    if (_manager) _manager->add_xp(amount, SaveTrigger::MATCH_END);
}

void PlayerData::record_match_result(bool won, int64_t xp_earned, int64_t elo_change) {
    if (_manager) _manager->record_match_result(won, xp_earned, elo_change);
}

void PlayerData::record_draw() {
    if (_manager) _manager->record_draw();
}

// True means the balance was changed in memory; a failed write is reported through data_error
// instead.
bool PlayerData::modify_credits(int64_t amount) {
    return _manager && _manager->modify_credits(amount, SaveTrigger::PURCHASE);
}

bool PlayerData::modify_premium_credits(int64_t amount) {
    return _manager && _manager->modify_premium_credits(amount);
}

void PlayerData::add_mech(const std::string& mech_id) {
    if (_manager) _manager->add_mech(mech_id);
}

void PlayerData::save_loadout(const std::string& mech_id, const Dict& loadout_data, int64_t slot) {
    if (_manager) _manager->save_loadout(mech_id, loadout_data, slot);
}

Dict PlayerData::get_loadout(const std::string& mech_id, int64_t slot) const {
    return _manager ? _manager->get_loadout(mech_id, slot) : Dict{};
}

void PlayerData::save_settings(std::shared_ptr<SettingsData> new_settings) {
    if (_manager) _manager->save_settings(std::move(new_settings));
}

void PlayerData::update_setting(const std::string& key, const Value& value) {
    if (_manager) _manager->update_setting(key, value);
}

void PlayerData::force_sync() {
    if (_manager) _manager->force_sync();
}

// With no manager there is nothing to lose, so this counts as stored.
bool PlayerData::on_logout() {
    return !_manager || _manager->on_logout();
}

void PlayerData::check_periodic_sync() {
    if (_manager) _manager->check_periodic_sync();
}

void PlayerData::_mark_dirty(SaveTrigger trigger) {
    if (_manager) _manager->_mark_dirty(trigger);
}

} // namespace vordane
