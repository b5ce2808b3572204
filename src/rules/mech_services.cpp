// Look-up of the mech bay services among the scene tree's services.
#include "rules/mech_services.hpp"

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

namespace vordane {

// Finds mech bay services by name and casts each to the requested interface, giving nullptr for a
// null tree or a service of another type.
MechLibrary* find_mech_library(const SceneTree* tree) {
    return tree != nullptr ? dynamic_cast<MechLibrary*>(tree->get_service(MECH_BAY_SERVICE)) : nullptr;
}

LoadoutSelection* find_loadout_selection(const SceneTree* tree) {
    return tree != nullptr ? dynamic_cast<LoadoutSelection*>(tree->get_service(SELECTED_LOADOUT_SERVICE))
                           : nullptr;
}

// Uses the same service name as find_mech_library, so one object has to implement both interfaces.
BattleHandOver* find_battle_hand_over(const SceneTree* tree) {
    return tree != nullptr ? dynamic_cast<BattleHandOver*>(tree->get_service(MECH_BAY_SERVICE)) : nullptr;
}

} // namespace vordane
