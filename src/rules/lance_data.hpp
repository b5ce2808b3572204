// The two built-in lances of four mechs and the loaders the battle scene calls when it sets up a
// battle. Every built-in row is first looked up by name in the mech bay's library, whose answer wins;
// a loadout chosen in the mech bay takes the place of the first player mech.
#pragma once

#include "rules/mech_data.hpp"
#include "rules/mech_services.hpp"

#include <array>
#include <optional>
#include <vector>

namespace vordane {

class SceneTree;

class LanceData {
  public:
    LanceData() = delete;

    static constexpr int LANCE_SIZE = 4;

    // Atlas, Timber Wolf, Hunchback, Jenner: built anew on every call.
    static std::vector<MechData> get_player_lance();
    // Daishi, Mad Cat, Catapult, Kit Fox: built anew on every call.
    static std::vector<MechData> get_enemy_lance();

    // Always four entries. Any of the three services may be null.
    static std::vector<MechData> load_player_lance_data(const LoadoutSelection* loadout_manager,
                                                        MechLibrary* mech_bay_manager,
                                                        LoadoutConverter* mech_factory);
    static std::vector<MechData> load_enemy_lance_data(MechLibrary* mech_bay_manager);

    // The same with the services looked up among the tree's services.
    static std::vector<MechData> load_player_lance_data(const SceneTree* tree,
                                                        LoadoutConverter* mech_factory);
    static std::vector<MechData> load_enemy_lance_data(const SceneTree* tree);

    // The player's lance of a single-player battle: the rows chosen in team setup (one to four, each a
    // copy) when a lance was chosen, otherwise the four of load_player_lance_data.
    static std::vector<MechData> load_battle_player_lance(const BattleHandOver* hand_over,
                                                          const LoadoutSelection* loadout_manager,
                                                          MechLibrary* mech_bay_manager,
                                                          LoadoutConverter* mech_factory);
    static std::vector<MechData> load_battle_player_lance(const SceneTree* tree,
                                                          LoadoutConverter* mech_factory);

    // The library entry (chassis, variant) each player row is fielded as online, in row order.
    struct LibraryEntry {
        const char* chassis;
        const char* variant;
    };
    static const std::array<LibraryEntry, LANCE_SIZE>& online_player_entries();

    // The player's own lance of an online match. A match puts this client's units on a server and before
    // an opponent, so every unit must be one the client offers in team setup and the mech bay: the rows
    // chosen in team setup when a lance was chosen; otherwise the selected loadout in the first place and
    // the library's entries of online_player_entries() for the rest. Only without a library (or for an
    // entry it lacks, with a warning) does a built-in row stand in.
    static std::vector<MechData> load_online_player_lance(const BattleHandOver* hand_over,
                                                          const LoadoutSelection* loadout_manager,
                                                          MechLibrary* mech_bay_manager,
                                                          LoadoutConverter* mech_factory);
    static std::vector<MechData> load_online_player_lance(const SceneTree* tree,
                                                          LoadoutConverter* mech_factory);

    // The library's answer for the row's "name" (empty variant) when it is a non-empty dictionary,
    // otherwise the row itself.
    static MechData lookup_row(const MechData& row, MechLibrary* mech_bay_manager);

    // Hands the selected loadout to the unit builder's conversion; absent without a builder or when
    // the builder cannot convert it.
    static std::optional<MechData> convert_selected_loadout(const Dict& loadout,
                                                            LoadoutConverter* mech_factory);
};

} // namespace vordane
