// Look-up of the services the screens use, by their fixed names.
#include "frontend/frontend_services.hpp"

#include "engine/core/scene_tree.hpp"

namespace vordane {

namespace {

template <class T> T* service_as(const SceneTree* tree, const char* name) {
    return tree != nullptr ? tree->get_service_as<T>(name) : nullptr;
}

} // namespace

ServiceRef<AccountService> FrontendServices::account(const SceneTree* tree) {
    return ServiceRef<AccountService>(service_as<AccountService>(tree, "AuthManager"));
}

ServiceRef<PlayerDataService> FrontendServices::player_data(const SceneTree* tree) {
    return ServiceRef<PlayerDataService>(service_as<PlayerDataService>(tree, "PlayerData"));
}

MatchConnectionService* FrontendServices::match_connection(const SceneTree* tree) {
    return service_as<MatchConnectionService>(tree, "NetworkManager");
}

TutorialService* FrontendServices::tutorial(const SceneTree* tree) {
    return service_as<TutorialService>(tree, "TutorialManager");
}

} // namespace vordane
