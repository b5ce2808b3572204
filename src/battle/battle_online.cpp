/*
 * Finds the online match service by name and gives nullptr for a node of another type.
 */
#include "battle/battle_online.hpp"

#include "engine/core/scene_tree.hpp"

namespace vordane {

BattleMatchService* find_battle_match_service(const SceneTree* tree) {
    if (!tree) return nullptr;
    return dynamic_cast<BattleMatchService*>(tree->get_service("NetworkManager"));
}

} // namespace vordane
