/*
 * Gives the program and the scene registry a factory for each account node, keyed by the name or
 * path its class declares. Nothing is built here: a node comes into being when its factory runs,
 * and the returned unique_ptr passes ownership to the caller.
 */
#include "account/account_registration.hpp"

#include "account/auth_manager.hpp"
#include "account/auth_preview_scene.hpp"
#include "account/auth_screen.hpp"
#include "account/database_manager.hpp"
#include "account/player_data.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/program.hpp"

#include <memory>

namespace vordane {

void register_account_services() {
    Program::register_service(DatabaseManager::SERVICE_NAME,
                              [] { return std::make_unique<DatabaseManager>(); });
    Program::register_service(AuthManager::SERVICE_NAME, [] { return std::make_unique<AuthManager>(); });
    Program::register_service(PlayerData::SERVICE_NAME, [] { return std::make_unique<PlayerData>(); });
}

void register_account_scenes() {
    // The written return type converts the concrete scene's pointer to unique_ptr<Node>.
    SceneRegistry::register_scene(AuthScreen::SCENE_PATH,
                                  []() -> std::unique_ptr<Node> { return std::make_unique<AuthScreen>(); });
    SceneRegistry::register_scene(AuthPreviewScene::SCENE_PATH, []() -> std::unique_ptr<Node> {
        return std::make_unique<AuthPreviewScene>();
    });
}

} // namespace vordane
