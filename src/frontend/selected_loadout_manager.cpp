// The one selected loadout.
#include "frontend/selected_loadout_manager.hpp"

#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"

namespace vordane {

// Holds a copied loadout and a flag, changed together: selecting an empty dictionary sets the
// flag, yet has_loadout still reports false because it also tests the dictionary.
SelectedLoadoutManager::SelectedLoadoutManager() : Node(SERVICE_NAME) {}

// A null tree gives a null result, so callers must test the pointer.
SelectedLoadoutManager* SelectedLoadoutManager::find(const SceneTree* tree) {
    return tree != nullptr ? tree->get_service_as<SelectedLoadoutManager>(SERVICE_NAME) : nullptr;
}

void SelectedLoadoutManager::set_selected_loadout(const Dict& loadout_data) {
    _selected_loadout = loadout_data;
    _has_selection = true;
    log_debug("Mech", "Loadout seleccionado",
              Dict{{"name", loadout_data.get_string("mech_name", "Unknown")}});
}

void SelectedLoadoutManager::clear_selection() {
    _selected_loadout = Dict{};
    _has_selection = false;
}

} // namespace vordane
