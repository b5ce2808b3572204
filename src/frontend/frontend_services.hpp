// What the front-end screens ask of the global services they reach by name. Each lookup gives nullptr
// when the service is absent (a missing service changes what a screen does but never stops it). The
// services above this layer (tutorial, online client) and the account services implement these
// interfaces (the tutorial and online services), or are reached through an adapter over the account
// layer's nodes (AuthManager, PlayerData), so the compiler checks every operation the screens rely on;
// tests put fakes implementing the interfaces in their place.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class SceneTree;

// Service "AuthManager".
class AccountService {
  public:
    virtual ~AccountService() = default;
    virtual bool is_authenticated() const = 0;
    // AuthUserInfo: "username", "elo_rating", "c_bills", "user_id" / "id", "is_guest".
    virtual Dict get_current_user() const = 0;
    virtual void login_as_guest() = 0;
    virtual void logout() = 0;
};

struct ProgressSummary {
    int64_t level = 1;
    int64_t elo_rating = 1000;
    int64_t credits = 0;
};

// Service "PlayerData".
class PlayerDataService {
  public:
    virtual ~PlayerDataService() = default;
    virtual void load_offline_data() = 0;
    virtual void load_player_data(const std::string& user_id) = 0;
    // Saves unsaved changes, then drops the loaded data; false when the save failed (the data service
    // then keeps what it could not write until a later write succeeds).
    virtual bool on_logout() = 0;
    // Absent before a load.
    virtual std::optional<ProgressSummary> progress_summary() const = 0;
    // The loaded inventory's "saved_loadouts" (mech key -> list of entries by slot); nullptr before a
    // load. Changes made through it stay in memory until the player save is next written.
    virtual Dict* saved_loadouts_mirror() = 0;
    // Puts the entry into the mirror at that slot and marks the data changed for the mech bay.
    virtual void save_loadout(const std::string& mech_key, const Dict& entry, int slot) = 0;
    // Marks the data changed for the mech bay; saves nothing at once.
    virtual void mark_dirty_mech_bay() = 0;
};

// Service "NetworkManager".
class MatchConnectionService {
  public:
    virtual ~MatchConnectionService() = default;
    virtual bool is_in_match() const = 0;
    virtual void disconnect_from_server() = 0;
};

// Service "TutorialManager".
class FrontendTutorialService {
  public:
    virtual ~FrontendTutorialService() = default;
    // Records the tutorial as completed and clears the mech bay's "is_tutorial" flag.
    virtual void skip_tutorial() = 0;
};

// A service as the screens use it: the node itself when it implements the interface, or an adapter over
// the account layer's node, owned here. Empty when the service is absent.
template <class I> class ServiceRef {
  public:
    ServiceRef() = default;
    explicit ServiceRef(I* service) : _service(service) {}
    explicit ServiceRef(std::unique_ptr<I> adapter) : _owned(std::move(adapter)), _service(_owned.get()) {}
    I* get() const { return _service; }
    I* operator->() const { return _service; }
    explicit operator bool() const { return _service != nullptr; }

  private:
    std::unique_ptr<I> _owned;
    I* _service = nullptr;
};

class FrontendServices {
  public:
    FrontendServices() = delete;
    static ServiceRef<AccountService> account(const SceneTree* tree);
    static ServiceRef<PlayerDataService> player_data(const SceneTree* tree);
    static MatchConnectionService* match_connection(const SceneTree* tree);
    static FrontendTutorialService* tutorial(const SceneTree* tree);
};

} // namespace vordane
