// The units the client can field, as rows and as the records the online battle sends for them.
#pragma once

#include "battle/battle_scene.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/mech_library.hpp"
#include "rules/lance_data.hpp"

#include <vector>

namespace vordane::test {

// The mech bay's answers, as the lance loaders see them.
struct LibraryAnswers : MechLibrary {
    Dict get_mech_data(const std::string& mech_type, const std::string& variant) override {
        return MechBayManager::library_row(mech_type, variant);
    }
};

inline std::vector<MechData> every_built_in_mech() {
    std::vector<MechData> rows = LanceData::get_player_lance();
    for (MechData& row : LanceData::get_enemy_lance())
        rows.push_back(std::move(row));
    return rows;
}

// Every row the client can field: each library variant as the mech bay and team setup hand it over,
// and the built-in lances with and without the library's answers.
inline std::vector<MechData> every_fieldable_row() {
    std::vector<MechData> rows;
    for (const auto& [chassis, entry] : MechLibraryData::mech_library())
        for (const std::string& variant : entry["variants"].dict_or_empty().keys())
            rows.push_back(MechBayManager::library_row(chassis, variant));
    LibraryAnswers library;
    for (std::vector<MechData> lance : {LanceData::load_player_lance_data(nullptr, &library, nullptr),
                                        LanceData::load_enemy_lance_data(&library), every_built_in_mech()})
        for (MechData& row : lance)
            rows.push_back(std::move(row));
    return rows;
}

// What the online battle sends when it deploys a unit built from the row.
inline Dict deployment_record(const MechData& row) {
    MechFactory factory;
    return BattleScene::deployment_record(*factory.create_for_deployment(row, "player"));
}

} // namespace vordane::test
