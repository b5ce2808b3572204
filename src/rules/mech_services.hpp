// Seams to the mech bay services the lance loaders and the battle consult. The front end's MechBayManager and
// SelectedLoadoutManager implement these interfaces and are found among the scene tree's services by
// their names; the unit builder implements the loadout conversion. Any of them may be absent, and the
// loaders then fall back to the built-in rows.
#pragma once

#include "engine/core/value.hpp"

#include <optional>
#include <string>

namespace vordane {

class SceneTree;

// The mech bay's library of chassis and variants (service "MechBayManager").
class MechLibrary {
  public:
    virtual ~MechLibrary() = default;
    // A deep copy of the library's row with "mech_type", "variant" and "tonnage" added; an empty
    // dictionary for a chassis the library lacks. An empty or unknown variant picks the first one.
    virtual Dict get_mech_data(const std::string& mech_type, const std::string& variant) = 0;
};

// The one loadout carried from the loadout browser to the editor and the battle
// (service "SelectedLoadoutManager").
class LoadoutSelection {
  public:
    virtual ~LoadoutSelection() = default;
    virtual bool has_loadout() const = 0;
    // A deep copy of the selected LoadoutData (empty when none); reading leaves the selection in place.
    virtual Dict get_selected_loadout() const = 0;
};

// Turns a saved LoadoutData into MechData (the unit builder).
class LoadoutConverter {
  public:
    virtual ~LoadoutConverter() = default;
    // Absent when the loadout cannot be converted.
    virtual std::optional<Dict> convert_loadout_to_mech_data(const Dict& loadout) = 0;
};

// What team setup hands to the next single-player battle (service "MechBayManager").
class BattleHandOver {
  public:
    virtual ~BattleHandOver() = default;
    // The lance chosen in team setup, one to four MechData rows in slot order; empty when none was chosen.
    virtual Array chosen_battle_lance() const = 0;
    // The computer opponent's difficulty chosen in team setup (0 easy, 1 normal, 2 hard); absent when
    // none was handed over.
    virtual std::optional<int> chosen_ai_difficulty() const = 0;
};

inline constexpr const char* MECH_BAY_SERVICE = "MechBayManager";
inline constexpr const char* SELECTED_LOADOUT_SERVICE = "SelectedLoadoutManager";

// The services of the tree when they are present and implement the interface; nullptr otherwise
// (also for a null tree).
MechLibrary* find_mech_library(const SceneTree* tree);
LoadoutSelection* find_loadout_selection(const SceneTree* tree);
BattleHandOver* find_battle_hand_over(const SceneTree* tree);

} // namespace vordane
