// Forwarding to the account layer's services.
#include "frontend/account_adapters.hpp"

#include "account/auth_manager.hpp"
#include "account/player_data.hpp"

namespace vordane {

// Passes the front end's account calls on to the AuthManager or PlayerData object that each
// adapter holds by reference, so that object must outlive its adapter. The adapters keep no state
// of their own.
bool AuthManagerAccount::is_authenticated() const {
    return _auth.is_authenticated();
}

Dict AuthManagerAccount::get_current_user() const {
    return _auth.get_current_user();
}

void AuthManagerAccount::login_as_guest() {
    _auth.login_as_guest();
}

void AuthManagerAccount::logout() {
    _auth.logout();
}

void PlayerDataAccess::load_offline_data() {
    _data.load_offline_data();
}

void PlayerDataAccess::load_player_data(const std::string& user_id) {
    _data.load_player_data(user_id);
}

bool PlayerDataAccess::on_logout() {
    return _data.on_logout();
}

std::optional<ProgressSummary> PlayerDataAccess::progress_summary() const {
    std::shared_ptr<ProgressData> progress = _data.progress();
    // Without loaded progress the caller gets nothing, not a summary of zeros.
    if (!progress) return std::nullopt;
    return ProgressSummary{progress->level, progress->elo_rating, progress->credits};
}

Dict* PlayerDataAccess::saved_loadouts_mirror() {
    std::shared_ptr<InventoryData> inventory = _data.inventory();
    // The pointer does not keep the inventory alive, as the local shared_ptr ends with this call;
    // use it at once and do not store it.
    return inventory ? &inventory->saved_loadouts : nullptr;
}

void PlayerDataAccess::save_loadout(const std::string& mech_key, const Dict& entry, int slot) {
    _data.save_loadout(mech_key, entry, slot);
}

void PlayerDataAccess::mark_dirty_mech_bay() {
    _data._mark_dirty(SaveTrigger::MECH_BAY);
}

} // namespace vordane
