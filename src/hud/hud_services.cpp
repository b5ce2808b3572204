/*
 * Finds the HUD's optional services by name on a scene tree. A null tree is accepted, so callers
 * need no check of their own before asking.
 */
#include "hud/hud_services.hpp"

#include "battlefield/board_services.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/audio_manager.hpp"

namespace vordane {

HudTutorialService* find_hud_tutorial(const SceneTree* tree) {
    if (!tree) return nullptr;
    // dynamic_cast of a null pointer is null again, so no separate test for an absent service is
    // needed.
    return dynamic_cast<HudTutorialService*>(tree->get_service(TUTORIAL_MANAGER_SERVICE));
}

HudNetworkService* find_hud_network(const SceneTree* tree) {
    if (!tree) return nullptr;
    return dynamic_cast<HudNetworkService*>(tree->get_service(NETWORK_MANAGER_SERVICE));
}

AudioManager* find_audio_manager(const SceneTree* tree) {
    if (!tree) return nullptr;
    return tree->get_service_as<AudioManager>(AudioManager::SERVICE_NAME);
}

HudTutorialService* active_hud_tutorial(const SceneTree* tree) {
    HudTutorialService* t = find_hud_tutorial(tree);
    // Asked afresh on each call, nothing is cached.
    return t && t->is_tutorial_active() ? t : nullptr;
}

} // namespace vordane
