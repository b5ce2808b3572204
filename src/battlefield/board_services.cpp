// Look-ups of the services the board consults.
#include "battlefield/board_services.hpp"

#include "engine/core/scene_tree.hpp"

namespace vordane {

MatchSeedSource* find_match_seed_source(const SceneTree* tree) {
    if (!tree) return nullptr;
    // A dynamic_cast of a null pointer gives null, so an absent service and one without the
    // interface end alike.
    return dynamic_cast<MatchSeedSource*>(tree->get_service(NETWORK_MANAGER_SERVICE));
}

bool is_tutorial_flag_set(const SceneTree* tree) {
    if (!tree) return false;
    Node* mech_bay = tree->get_service(MECH_BAY_MANAGER_SERVICE);
    if (!mech_bay || !mech_bay->has_meta("is_tutorial")) return false;
    const Value& flag = mech_bay->get_meta("is_tutorial");
    // A flag of another type, such as the number 1, counts as not set: as_bool() is reached only
    // for a boolean.
    return flag.is_bool() && flag.as_bool();
}

} // namespace vordane
