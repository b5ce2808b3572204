// The built-in lances and the loaders that consult the mech bay's library and the selected loadout.
#include "rules/lance_data.hpp"

#include "foundation/log.hpp"

#include <array>
#include <string_view>

namespace vordane {

namespace {

// The text fields are views of string literals, which live as long as the program, so the tables
// can be constexpr and own no memory.
struct WeaponProfile {
    std::string_view name;
    int damage; // whole salvo
    int heat;
    int min_range;
    int short_range;
    int medium_range;
    int long_range;
    std::string_view type;
};

// The name is the key that mounts refer to. It must match a mount's spelling exactly, including
// case and spaces, or the weapon loses its numbers in weapon_entry.
constexpr WeaponProfile PROFILES[] = {
    {"AC/20", 20, 7, 0, 3, 6, 9, "ballistic"},
    {"LRM 20", 20, 6, 6, 7, 14, 21, "missile"},
    {"LRM 15", 15, 5, 6, 7, 14, 21, "missile"},
    {"LRM 10", 10, 4, 6, 7, 14, 21, "missile"},
    {"SRM 6", 12, 4, 0, 3, 6, 9, "missile"},
    {"SRM 4", 8, 3, 0, 3, 6, 9, "missile"},
    {"ER PPC", 10, 15, 0, 7, 14, 23, "energy"},
    {"ER Large Laser", 8, 12, 0, 8, 15, 25, "energy"},
    {"Medium Pulse Laser", 6, 4, 0, 2, 4, 6, "energy"},
    {"Medium Laser", 5, 3, 0, 3, 6, 9, "energy"},
    {"Small Laser", 3, 1, 0, 1, 2, 3, "energy"},
    {"Machine Gun", 2, 0, 0, 1, 2, 3, "ballistic"},
};

// A slot that a row leaves out is value-initialised, so its weapon name is empty; build_row relies
// on this to tell used slots from unused ones.
struct Mount {
    std::string_view weapon; // a profile name
    std::string_view location;
};

// One built-in unit in compact form, which build_row expands into the record the loaders return.
// Armor and structure carry no location names, only positions, so two swapped numbers compile
// without complaint and land on the wrong part. Numbers left out at the end of a list become 0,
// while too many fail to compile.
struct MechRow {
    std::string_view name;
    int tonnage;
    int walk_mp;
    int run_mp;
    int jump_mp;
    int heat_capacity;
    int heat_dissipation;
    // In ARMOR_LOCATION_NAMES order.
    std::array<int, 11> armor;
    // In LOCATION_NAMES order.
    std::array<int, 8> structure;
    std::array<Mount, 6> weapons; // an empty weapon name ends the list
};

// Both skills are shared by all built-in units, on the player's side and the enemy's alike; rows
// from other sources bring their own data.
constexpr int GUNNERY_SKILL = 4;
constexpr int PILOTING_SKILL = 5;

// clang-format off
constexpr MechRow PLAYER_ROWS[] = {
    {"Atlas", 100, 3, 5, 0, 30, 20,
     {9, 47, 14, 32, 10, 32, 10, 34, 34, 41, 41}, {3, 31, 21, 21, 17, 17, 21, 21},
     {{{"AC/20", "right_torso"}, {"LRM 20", "left_torso"}, {"Medium Laser", "left_arm"},
       {"Medium Laser", "right_arm"}, {"SRM 6", "left_torso"}}}},
    {"Timber Wolf", 75, 5, 8, 0, 26, 20,
     {9, 34, 11, 25, 8, 25, 8, 24, 24, 32, 32}, {3, 23, 16, 16, 12, 12, 16, 16},
     {{{"ER Large Laser", "left_arm"}, {"ER Large Laser", "right_arm"}, {"LRM 20", "left_torso"},
       {"LRM 20", "right_torso"}, {"Medium Pulse Laser", "center_torso"},
       {"Medium Pulse Laser", "center_torso"}}}},
    {"Hunchback", 50, 4, 6, 0, 13, 10,
     {9, 21, 7, 16, 6, 16, 6, 16, 16, 20, 20}, {3, 16, 12, 12, 8, 8, 12, 12},
     {{{"AC/20", "right_torso"}, {"Medium Laser", "left_arm"}, {"Medium Laser", "right_arm"},
       {"Small Laser", "head"}}}},
    {"Jenner", 35, 7, 11, 5, 10, 10,
     {9, 16, 5, 12, 4, 12, 4, 11, 11, 15, 15}, {3, 11, 8, 8, 6, 6, 8, 8},
     {{{"SRM 4", "center_torso"}, {"Medium Laser", "left_arm"}, {"Medium Laser", "right_arm"},
       {"Medium Laser", "right_arm"}, {"Medium Laser", "left_arm"}}}},
};

// The fields follow the same order as in PLAYER_ROWS. The Mad Cat has the same numbers and weapons
// as the player's Timber Wolf, but the name still matters: lookup_row asks the library by it.
constexpr MechRow ENEMY_ROWS[] = {
    {"Daishi", 100, 3, 5, 0, 30, 20,
     {9, 50, 16, 35, 12, 35, 12, 34, 34, 42, 42}, {3, 31, 21, 21, 17, 17, 21, 21},
     {{{"ER PPC", "right_arm"}, {"ER PPC", "left_arm"}, {"LRM 10", "left_torso"}, {"LRM 10", "right_torso"},
       {"Medium Laser", "center_torso"}, {"Medium Laser", "center_torso"}}}},
    {"Mad Cat", 75, 5, 8, 0, 26, 20,
     {9, 34, 11, 25, 8, 25, 8, 24, 24, 32, 32}, {3, 23, 16, 16, 12, 12, 16, 16},
     {{{"ER Large Laser", "left_arm"}, {"ER Large Laser", "right_arm"}, {"LRM 20", "left_torso"},
       {"LRM 20", "right_torso"}, {"Medium Pulse Laser", "center_torso"},
       {"Medium Pulse Laser", "center_torso"}}}},
    {"Catapult", 65, 4, 6, 4, 20, 16,
     {9, 31, 10, 24, 6, 24, 6, 20, 20, 30, 30}, {3, 21, 15, 15, 10, 10, 15, 15},
     {{{"LRM 15", "left_arm"}, {"LRM 15", "right_arm"}, {"Medium Laser", "center_torso"},
       {"Medium Laser", "center_torso"}}}},
    {"Kit Fox", 30, 8, 12, 0, 12, 10,
     {9, 14, 4, 11, 3, 11, 3, 10, 10, 13, 13}, {3, 10, 7, 7, 5, 5, 7, 7},
     {{{"ER Large Laser", "right_arm"}, {"Medium Laser", "left_arm"}, {"Machine Gun", "left_torso"},
       {"Machine Gun", "right_torso"}}}},
};
// clang-format on

const WeaponProfile* find_profile(std::string_view name) {
    // A linear search is enough for a dozen entries. The returned pointer leads into the static
    // table, so it stays valid after the call.
    for (const auto& p : PROFILES)
        if (p.name == name) return &p;
    return nullptr;
}

// Joins the weapon's numbers from its profile with the place from the mount. Each mount gets its
// own entry, so the Jenner's four Medium Lasers become four separate records, two per arm.
Dict weapon_entry(const Mount& mount) {
    const WeaponProfile* p = find_profile(mount.weapon);
    // Every mount names a listed profile; a missing one would be a typing error in the rows above.
    if (p == nullptr) return Dict{{"name", mount.weapon}, {"location", mount.location}};
    return Dict{
        {"name", p->name},
        {"damage", p->damage},
        {"heat", p->heat},
        {"min_range", p->min_range},
        {"short_range", p->short_range},
        {"medium_range", p->medium_range},
        {"long_range", p->long_range},
        {"type", p->type},
        {"location", mount.location},
    };
}

// Expands a compact row into a self-contained dictionary. Its keys are the record's format, so
// renaming one here affects whoever reads the record by key.
MechData build_row(const MechRow& row) {
    Array weapons;
    // Unused slots are passed over: the Hunchback fills four of its six and gets four weapon
    // entries.
    for (const Mount& mount : row.weapons)
        if (!mount.weapon.empty()) weapons.push_back(weapon_entry(mount));
    Dict armor;
    // Names and numbers are paired by index, with the name list setting the loop's length. The
    // row's array must be at least as long as that list, because operator[] does not check its
    // bounds. The structure loop below works the same way.
    for (size_t i = 0; i < ARMOR_LOCATION_NAMES.size(); ++i)
        armor.set(ARMOR_LOCATION_NAMES[i], location_points(row.armor[i], row.armor[i]));
    Dict structure;
    for (size_t i = 0; i < LOCATION_NAMES.size(); ++i)
        structure.set(LOCATION_NAMES[i], location_points(row.structure[i], row.structure[i]));
    return MechData{
        {"name", row.name},
        {"tonnage", row.tonnage},
        {"walk_mp", row.walk_mp},
        {"run_mp", row.run_mp},
        {"jump_mp", row.jump_mp},
        {"gunnery_skill", GUNNERY_SKILL},
        {"piloting_skill", PILOTING_SKILL},
        {"heat_capacity", row.heat_capacity},
        {"heat_dissipation", row.heat_dissipation},
        {"weapons", std::move(weapons)},
        {"armor", std::move(armor)},
        {"internal_structure", std::move(structure)},
    };
}

// The rows chosen in team setup (one to four), or none.
std::vector<MechData> chosen_lance(const BattleHandOver* hand_over) {
    // An empty result means that no choice was made. The callers test for exactly that before
    // falling back to another source, so a missing hand-over and one with no usable rows are
    // treated alike.
    std::vector<MechData> chosen;
    if (hand_over == nullptr) return chosen;
    // Entries that are not dictionaries, or are empty, are skipped without using up a place. With
    // six entries of which two are empty, the other four are all taken; usable rows beyond
    // LANCE_SIZE are dropped in order.
    for (const Value& row : hand_over->chosen_battle_lance())
        if (row.is_dict() && !row.dict().empty() &&
            chosen.size() < static_cast<size_t>(LanceData::LANCE_SIZE))
            chosen.push_back(row.dict());
    if (!chosen.empty())
        log_info("Match", "Using the lance chosen in team setup",
                 Dict{{"mech_count", static_cast<int64_t>(chosen.size())}});
    return chosen;
}

// The array's length is deduced from the table, so a row added there lengthens the lance without a
// change here. For the player's table, online_player_entries must then grow as well.
template <size_t N> std::vector<MechData> build_lance(const MechRow (&rows)[N]) {
    std::vector<MechData> out;
    out.reserve(N);
    for (const auto& row : rows)
        out.push_back(build_row(row));
    return out;
}

} // namespace

// Builds new records on each call, so a caller may change or move from them without affecting
// later calls.
std::vector<MechData> LanceData::get_player_lance() {
    return build_lance(PLAYER_ROWS);
}

std::vector<MechData> LanceData::get_enemy_lance() {
    return build_lance(ENEMY_ROWS);
}

// Prefers the library's data for the row's name. An answer replaces the whole row and nothing is
// merged, so any field the library leaves out is not filled in from the built-in numbers.
MechData LanceData::lookup_row(const MechData& row, MechLibrary* mech_bay_manager) {
    if (mech_bay_manager != nullptr) {
        Dict answer = mech_bay_manager->get_mech_data(row.get_string("name"), "");
        if (!answer.empty()) return answer;
    }
    return row;
}

// Folds three failures into one absent result: no converter, a converter that returns nothing, and
// one that returns an empty record. Callers therefore need a single has_value test before using
// the unit.
std::optional<MechData> LanceData::convert_selected_loadout(const Dict& loadout,
                                                            LoadoutConverter* mech_factory) {
    // Until a unit builder is handed in there is nothing to convert with.
    if (mech_factory == nullptr) return std::nullopt;
    std::optional<Dict> converted = mech_factory->convert_loadout_to_mech_data(loadout);
    if (!converted.has_value() || converted->empty()) return std::nullopt;
    return converted;
}

// Returns as many units as the built-in lance has, with or without a loadout. A converted loadout
// comes first, followed by the remaining rows in table order, each looked up in the library.
std::vector<MechData> LanceData::load_player_lance_data(const LoadoutSelection* loadout_manager,
                                                        MechLibrary* mech_bay_manager,
                                                        LoadoutConverter* mech_factory) {
    std::vector<MechData> rows = get_player_lance();
    std::vector<MechData> out;
    out.reserve(rows.size());
    // Stays 0 when there is no loadout or its conversion fails, so the Atlas is then kept and the
    // lance is not one unit short.
    size_t first_row = 0;
    if (loadout_manager != nullptr && loadout_manager->has_loadout()) {
        std::optional<MechData> converted =
            convert_selected_loadout(loadout_manager->get_selected_loadout(), mech_factory);
        if (converted.has_value()) {
            out.push_back(std::move(*converted));
            first_row = 1; // the selected loadout takes the Atlas' place
        } else {
            log_warning("Mech", "Selected loadout could not be converted; using the built-in lance");
        }
    }
    for (size_t i = first_row; i < rows.size(); ++i)
        out.push_back(lookup_row(rows[i], mech_bay_manager));
    return out;
}

// The enemy has no loadout step: each built-in row is looked up by name and kept as it is when the
// library is absent or has no answer.
std::vector<MechData> LanceData::load_enemy_lance_data(MechLibrary* mech_bay_manager) {
    std::vector<MechData> out;
    for (const MechData& row : get_enemy_lance())
        out.push_back(lookup_row(row, mech_bay_manager));
    return out;
}

// Only gathers the helpers from the scene tree. The pointer version accepts null for the loadout
// selection, the library and the converter.
std::vector<MechData> LanceData::load_player_lance_data(const SceneTree* tree,
                                                        LoadoutConverter* mech_factory) {
    return load_player_lance_data(find_loadout_selection(tree), find_mech_library(tree), mech_factory);
}

std::vector<MechData> LanceData::load_enemy_lance_data(const SceneTree* tree) {
    return load_enemy_lance_data(find_mech_library(tree));
}

// The lance from team setup wins outright. It is returned as chosen, without library lookup,
// loadout or padding, so a choice of one mech gives a lance of one.
std::vector<MechData> LanceData::load_battle_player_lance(const BattleHandOver* hand_over,
                                                          const LoadoutSelection* loadout_manager,
                                                          MechLibrary* mech_bay_manager,
                                                          LoadoutConverter* mech_factory) {
    std::vector<MechData> chosen = chosen_lance(hand_over);
    if (!chosen.empty()) return chosen;
    return load_player_lance_data(loadout_manager, mech_bay_manager, mech_factory);
}

std::vector<MechData> LanceData::load_battle_player_lance(const SceneTree* tree,
                                                          LoadoutConverter* mech_factory) {
    return load_battle_player_lance(find_battle_hand_over(tree), find_loadout_selection(tree),
                                    find_mech_library(tree), mech_factory);
}

// Entry i is the library's counterpart of row i in PLAYER_ROWS. The online loader pairs them by
// index alone, so reordering one table without the other would make a failed lookup fall back to
// the wrong mech.
const std::array<LanceData::LibraryEntry, LanceData::LANCE_SIZE>& LanceData::online_player_entries() {
    // The Timber Wolf row is the library's Mad Cat Prime under its other name. The library has no Jenner:
    // the Kit Fox Prime is its light chassis nearest to it (30 t against 35 t, the same 7 / 11 movement).
    static const std::array<LibraryEntry, LANCE_SIZE> entries = {{{"Atlas", "AS7-D"},
                                                                  {"Mad Cat", "Timber Wolf Prime"},
                                                                  {"Hunchback", "HBK-4G"},
                                                                  {"Kit Fox", "Kit Fox Prime"}}};
    return entries;
}

// Follows the same order of preference as load_battle_player_lance, but asks the library for a
// fixed chassis and variant instead of the built-in row's name.
std::vector<MechData> LanceData::load_online_player_lance(const BattleHandOver* hand_over,
                                                          const LoadoutSelection* loadout_manager,
                                                          MechLibrary* mech_bay_manager,
                                                          LoadoutConverter* mech_factory) {
    std::vector<MechData> chosen = chosen_lance(hand_over);
    if (!chosen.empty()) return chosen;
    // With no library to ask, the ordinary loader does the work; it still honours a selected
    // loadout and fills the other places with built-in rows.
    if (mech_bay_manager == nullptr) return load_player_lance_data(loadout_manager, nullptr, mech_factory);
    const std::vector<MechData> rows = get_player_lance();
    std::vector<MechData> out;
    out.reserve(rows.size());
    size_t first_row = 0;
    if (loadout_manager != nullptr && loadout_manager->has_loadout()) {
        std::optional<MechData> converted =
            convert_selected_loadout(loadout_manager->get_selected_loadout(), mech_factory);
        if (converted.has_value()) {
            out.push_back(std::move(*converted));
            // Skips the first entry as well as the first row, since both stand for the Atlas whose
            // place the loadout has taken.
            first_row = 1;
        } else {
            log_warning("Mech", "Selected loadout could not be converted; using the library's lance");
        }
    }
    for (size_t i = first_row; i < rows.size(); ++i) {
        // The index is not checked, so PLAYER_ROWS must not hold more rows than there are entries.
        const LibraryEntry& entry = online_player_entries()[i];
        Dict answer = mech_bay_manager->get_mech_data(entry.chassis, entry.variant);
        if (answer.empty()) {
            log_warning("Mech", "Online lance entry missing from the library; using the built-in row",
                        Dict{{"chassis", entry.chassis}, {"variant", entry.variant}});
            // The fallback works per place: if only the Kit Fox is missing, the fourth unit is the
            // built-in Jenner and the others keep their library data.
            answer = rows[i];
        }
        out.push_back(std::move(answer));
    }
    return out;
}

// Passes on what the tree lookups find; a missing hand-over, selection or library is handled as
// null by the version above.
std::vector<MechData> LanceData::load_online_player_lance(const SceneTree* tree,
                                                          LoadoutConverter* mech_factory) {
    return load_online_player_lance(find_battle_hand_over(tree), find_loadout_selection(tree),
                                    find_mech_library(tree), mech_factory);
}

} // namespace vordane
