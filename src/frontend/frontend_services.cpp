// Look-up of the services the screens use, by their fixed names.
#include "frontend/frontend_services.hpp"

#include "account/auth_manager.hpp"
#include "account/player_data.hpp"
#include "engine/core/scene_tree.hpp"
#include "frontend/account_adapters.hpp"

namespace vordane {

namespace {

// Finds the services the screens need on a scene tree and hands them over either directly or
// wrapped. A null tree counts as an absent service. For account and player data the interface type
// is tried first, so a node that implements it wins; only then is the account layer's own node
// tried and wrapped in an adapter. The match and tutorial look-ups have no adapter step and return
// a plain pointer.
template <class T> T* service_as(const SceneTree* tree, const char* name) {
    return tree != nullptr ? tree->get_service_as<T>(name) : nullptr;
}

} // namespace

ServiceRef<AccountService> FrontendServices::account(const SceneTree* tree) {
    if (auto* service = service_as<AccountService>(tree, AuthManager::SERVICE_NAME))
        return ServiceRef<AccountService>(service);
    // The returned ServiceRef owns this adapter, so a pointer taken from its get() must not be
    // kept longer than the ServiceRef itself.
    if (auto* auth = service_as<AuthManager>(tree, AuthManager::SERVICE_NAME))
        return ServiceRef<AccountService>(std::make_unique<AuthManagerAccount>(*auth));
    return {};
}

ServiceRef<PlayerDataService> FrontendServices::player_data(const SceneTree* tree) {
    if (auto* service = service_as<PlayerDataService>(tree, "PlayerData"))
        return ServiceRef<PlayerDataService>(service);
    if (auto* data = service_as<PlayerData>(tree, "PlayerData"))
        return ServiceRef<PlayerDataService>(std::make_unique<PlayerDataAccess>(*data));
    return {};
}

MatchConnectionService* FrontendServices::match_connection(const SceneTree* tree) {
    return service_as<MatchConnectionService>(tree, "NetworkManager");
}

FrontendTutorialService* FrontendServices::tutorial(const SceneTree* tree) {
    return service_as<FrontendTutorialService>(tree, "TutorialManager");
}

} // namespace vordane
