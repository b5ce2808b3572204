// The catalogue tables, built once on first use.
#include "frontend/mech_library.hpp"

#include "rules/mech_data.hpp"

#include <array>
#include <string_view>

namespace vordane {

namespace {

// Rows are filled by position and six of the fields are plain ints, so swapping two numbers in a
// row still compiles. Keep the order name, damage, heat, the four ranges, type.
struct WeaponStats {
    std::string_view name;
    // In each row the short, medium and long ranges rise strictly, such as 7, 15, 22 for the Gauss
    // Rifle. A min_range of 0 is used for weapons without a minimum.
    int damage, heat, min_range, range_short, range_medium, range_long;
    std::string_view type;
};

// "damage" is the whole salvo.
constexpr std::array<WeaponStats, 17> WEAPON_STATS = {{
    {"AC/20", 20, 7, 0, 3, 6, 9, "ballistic"},
    {"Gauss Rifle", 15, 1, 2, 7, 15, 22, "ballistic"},
    {"Ultra AC/5", 5, 1, 0, 6, 13, 20, "ballistic"},
    {"Machine Gun", 2, 0, 0, 1, 2, 3, "ballistic"},
    {"LRM 20", 20, 6, 6, 7, 14, 21, "missile"},
    {"LRM 15", 15, 5, 6, 7, 14, 21, "missile"},
    {"LRM 10", 10, 4, 6, 7, 14, 21, "missile"},
    {"SRM 6", 12, 4, 0, 3, 6, 9, "missile"},
    {"Streak SRM 6", 12, 4, 0, 3, 6, 9, "missile"},
    {"Small Laser", 3, 1, 0, 1, 2, 3, "energy"},
    {"Medium Laser", 5, 3, 0, 3, 6, 9, "energy"},
    {"Large Laser", 8, 8, 0, 5, 10, 15, "energy"},
    {"Medium Pulse Laser", 6, 4, 0, 2, 4, 6, "energy"},
    {"ER Medium Laser", 5, 5, 0, 5, 10, 15, "energy"},
    {"ER Large Laser", 8, 12, 0, 8, 15, 25, "energy"},
    {"ER PPC", 10, 15, 0, 7, 14, 23, "energy"},
    // The Dire Wolf's heavier Ultra AC/5 mount, looked up by its own key.
    {"Ultra AC/5 (Dire Wolf)", 10, 2, 0, 6, 13, 20, "ballistic"},
}};

// Linear search by exact, case-sensitive key. Each call builds a fresh record, so two mounts of
// one weapon are separate entries.
Dict weapon(std::string_view key) {
    for (const WeaponStats& w : WEAPON_STATS) {
        if (w.name != key) continue;
        // The Dire Wolf key exists for lookup alone. Its record is named "Ultra AC/5" but carries
        // damage 10 and heat 2 instead of 5 and 1, so the name in a finished record does not
        // identify its table row.
        const std::string_view shown = key == "Ultra AC/5 (Dire Wolf)" ? "Ultra AC/5" : w.name;
        return Dict{
            {"name", std::string(shown)}, {"damage", w.damage},           {"heat", w.heat},
            {"min_range", w.min_range},   {"range_short", w.range_short}, {"range_medium", w.range_medium},
            {"range_long", w.range_long}, {"type", std::string(w.type)}};
    }
    // An unknown key gives an empty record, not an error. weapons() appends it all the same, so a
    // misspelt key leaves an entry without fields in the variant.
    return {};
}

// Weapon keys with a repeat count, in array order.
Array weapons(std::initializer_list<std::pair<std::string_view, int>> list) {
    Array out;
    // A count of 2 adds two records in a row: the AS7-D list of 1, 1, 2 and 2 becomes six entries.
    // A count of 0 adds nothing.
    for (const auto& [key, count] : list)
        for (int i = 0; i < count; ++i)
            out.push_back(weapon(key));
    return out;
}

// Head, center torso and rear, left torso and rear, right torso and rear, arms, legs.
Dict armor(std::array<int, 11> points) {
    Dict out;
    // The index pairs each number with a location name, so the order of ARMOR_LOCATION_NAMES must
    // match the order of the points, and it may not hold more than 11 names. For the Atlas, index
    // 1 gives 47 to the center torso and index 2 gives 14 to its rear. A list with fewer than 11
    // numbers compiles and leaves the rest at 0.
    for (size_t i = 0; i < ARMOR_LOCATION_NAMES.size(); ++i)
        out.set(ARMOR_LOCATION_NAMES[i], location_points(points[i], points[i]));
    return out;
}

// The run value is passed in, not computed. Every row below keeps it at one and a half times walk,
// rounded up: 3 gives 5, 7 gives 11. Gunnery skill is the same 4 for every variant.
Dict row(const char* name, int walk, int run, int jump, Dict armour, Array weapon_list, int heat_capacity) {
    return Dict{{"name", name},
                {"walk_mp", walk},
                {"run_mp", run},
                {"jump_mp", jump},
                {"armor", std::move(armour)},
                {"weapons", std::move(weapon_list)},
                {"heat_capacity", heat_capacity},
                {"gunnery_skill", 4}};
}

Dict build_library() {
    // These three armour sets are each shared by both variants of a chassis, so changing a number
    // alters both. The other chassis write theirs inline.
    const std::array<int, 11> atlas = {9, 47, 14, 32, 10, 32, 10, 34, 34, 41, 41};
    const std::array<int, 11> timber = {9, 34, 11, 25, 8, 25, 8, 24, 24, 32, 32};
    const std::array<int, 11> hunch = {9, 21, 7, 16, 6, 16, 6, 16, 16, 20, 20};
    Dict lib;
    // The chassis key and the variant key are the lookup path, while the name inside the row is
    // separate text: "Atlas" then "AS7-D" leads to "Atlas AS7-D". Renaming a key means updating
    // default_hangar() too.
    lib.set(
        "Atlas",
        Dict{{"tonnage", 100},
             {"variants",
              Dict{{"AS7-D",
                    row("Atlas AS7-D", 3, 5, 0, armor(atlas),
                        weapons({{"AC/20", 1}, {"LRM 20", 1}, {"Medium Laser", 2}, {"SRM 6", 2}}), 30)},
                   {"AS7-K",
                    row("Atlas AS7-K", 3, 5, 0, armor(atlas),
                        weapons(
                            {{"Gauss Rifle", 1}, {"ER Large Laser", 2}, {"LRM 15", 1}, {"Medium Laser", 1}}),
                        30)}}}});
    lib.set("Mad Cat",
            Dict{{"tonnage", 75},
                 {"variants",
                  Dict{{"Timber Wolf Prime",
                        row("Mad Cat (Timber Wolf) Prime", 5, 8, 0, armor(timber),
                            weapons({{"ER Large Laser", 2}, {"LRM 20", 2}, {"Medium Pulse Laser", 2}}), 26)},
                       {"Timber Wolf A",
                        row("Mad Cat (Timber Wolf) A", 5, 8, 0, armor(timber),
                            weapons({{"ER PPC", 2}, {"Ultra AC/5", 2}, {"Streak SRM 6", 1}}), 26)}}}});
    lib.set("Hunchback",
            Dict{{"tonnage", 50},
                 {"variants",
                  Dict{{"HBK-4G", row("Hunchback HBK-4G", 4, 6, 0, armor(hunch),
                                      weapons({{"AC/20", 1}, {"Medium Laser", 2}}), 13)},
                       {"HBK-4P",
                        row("Hunchback HBK-4P", 4, 6, 0, armor(hunch),
                            weapons({{"Large Laser", 2}, {"Medium Laser", 4}, {"Small Laser", 2}}), 13)}}}});
    lib.set("Locust",
            Dict{{"tonnage", 20},
                 {"variants",
                  Dict{{"LCT-1V", row("Locust LCT-1V", 8, 12, 0, armor({6, 8, 2, 6, 2, 6, 2, 4, 4, 6, 6}),
                                      weapons({{"Medium Laser", 1}, {"Machine Gun", 2}}), 10)}}}});
    lib.set("Daishi",
            Dict{{"tonnage", 100},
                 {"variants",
                  Dict{{"Dire Wolf Prime",
                        row("Daishi (Dire Wolf) Prime", 3, 5, 0,
                            armor({9, 50, 15, 34, 10, 34, 10, 34, 34, 41, 41}),
                            weapons({{"ER Large Laser", 2}, {"Ultra AC/5 (Dire Wolf)", 2}, {"LRM 10", 2}}),
                            30)}}}});
    lib.set("Catapult",
            Dict{{"tonnage", 65},
                 {"variants", Dict{{"CPLT-C1", row("Catapult CPLT-C1", 4, 6, 4,
                                                   armor({9, 31, 10, 24, 6, 24, 6, 20, 20, 20, 20}),
                                                   weapons({{"LRM 15", 2}, {"Medium Laser", 2}}), 15)}}}});
    lib.set("Kit Fox",
            Dict{{"tonnage", 30},
                 {"variants",
                  Dict{{"Kit Fox Prime",
                        row("Kit Fox Prime", 7, 11, 0, armor({6, 10, 4, 8, 3, 8, 3, 6, 6, 8, 8}),
                            weapons({{"ER Large Laser", 1}, {"ER Medium Laser", 1}, {"Machine Gun", 2}}),
                            12)}}}});
    return lib;
}

} // namespace

// The function-local static is built on the first call, which C++ makes thread-safe, and the
// returned reference stays valid until static destruction at program exit.
const Dict& MechLibraryData::mech_library() {
    static const Dict library = build_library();
    return library;
}

// Pairs of chassis key and variant key, spelled as in build_library(); nothing here checks that
// they match. It lists seven of the ten variants, leaving out Daishi, Catapult and Kit Fox, so a
// new library entry does not appear here by itself.
const std::vector<std::pair<std::string, std::string>>& MechLibraryData::default_hangar() {
    static const std::vector<std::pair<std::string, std::string>> rows = {
        {"Atlas", "AS7-D"},           {"Atlas", "AS7-K"},      {"Mad Cat", "Timber Wolf Prime"},
        {"Mad Cat", "Timber Wolf A"}, {"Hunchback", "HBK-4G"}, {"Hunchback", "HBK-4P"},
        {"Locust", "LCT-1V"}};
    return rows;
}

} // namespace vordane
