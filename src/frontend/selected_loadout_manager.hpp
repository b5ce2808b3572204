// The global service "SelectedLoadoutManager": one loadout (LoadoutData) carried from the loadout browser
// to the editor, and from the editor's Apply to every battle that builds the player's lance, until the
// editor is opened again and takes it.
#pragma once

#include "engine/core/node.hpp"
#include "rules/mech_services.hpp"

namespace vordane {

class SelectedLoadoutManager : public Node, public LoadoutSelection {
  public:
    static constexpr const char* SERVICE_NAME = "SelectedLoadoutManager";

    SelectedLoadoutManager();

    static SelectedLoadoutManager* find(const SceneTree* tree);

    // Keeps its own copy: later changes of the caller's dictionary do not reach it.
    void set_selected_loadout(const Dict& loadout_data);
    Dict get_selected_loadout() const override { return _selected_loadout; }
    void clear_selection();
    bool has_loadout() const override { return _has_selection && !_selected_loadout.empty(); }
    bool has_selection() const { return _has_selection; }

  private:
    Dict _selected_loadout;
    bool _has_selection = false;
};

} // namespace vordane
