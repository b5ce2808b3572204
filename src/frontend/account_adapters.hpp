// The account layer's services as the front end uses them: AuthManager as an AccountService and
// PlayerData as a PlayerDataService.
#pragma once

#include "frontend/frontend_services.hpp"

namespace vordane {

class AuthManager;
class PlayerData;

class AuthManagerAccount : public AccountService {
  public:
    explicit AuthManagerAccount(AuthManager& auth) : _auth(auth) {}
    bool is_authenticated() const override;
    Dict get_current_user() const override;
    void login_as_guest() override;
    void logout() override;

  private:
    AuthManager& _auth;
};

class PlayerDataAccess : public PlayerDataService {
  public:
    explicit PlayerDataAccess(PlayerData& data) : _data(data) {}
    void load_offline_data() override;
    void load_player_data(const std::string& user_id) override;
    bool on_logout() override;
    std::optional<ProgressSummary> progress_summary() const override;
    Dict* saved_loadouts_mirror() override;
    void save_loadout(const std::string& mech_key, const Dict& entry, int slot) override;
    void mark_dirty_mech_bay() override;

  private:
    PlayerData& _data;
};

} // namespace vordane
