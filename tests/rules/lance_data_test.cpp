// The built-in lances and the loaders with the mech bay library, the selected loadout and the
// loadout conversion present or absent.
#include "rules/lance_data.hpp"
#include "rules/weapon_ranges.hpp"

#include "engine/core/node.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vordane;

namespace {

// Reduces a lance to its names in order, so that one comparison checks its size, its order and,
// through the " LIB" suffix of FakeLibrary, which rows came from the library.
std::vector<std::string> names(const std::vector<MechData>& lance) {
    std::vector<std::string> out;
    for (const auto& m : lance)
        out.push_back(m.get_string("name"));
    return out;
}

// The mech bay's library with its chassis keys; each answer is the first variant.
class FakeLibrary : public MechLibrary {
  public:
    // Known chassis get a row whose name ends in " LIB". "Timber Wolf" and "Jenner" are not keys
    // here, so the loaders have to cope with a miss for those two. The requested variant is
    // recorded but does not change the answer, whose variant is "V1" for each known chassis.
    Dict get_mech_data(const std::string& mech_type, const std::string& variant) override {
        // Recorded before the lookup, so that a miss is logged too. An empty variant leaves a
        // trailing bar: "Atlas|" against "Atlas|AS7-D".
        asked.push_back(mech_type + "|" + variant);
        static const std::map<std::string, int> TONNAGE = {{"Atlas", 100}, {"Mad Cat", 75}, {"Hunchback", 50},
                                                           {"Locust", 20}, {"Daishi", 100}, {"Catapult", 65},
                                                           {"Kit Fox", 30}};
        auto it = TONNAGE.find(mech_type);
        // An empty dictionary is how this library says that it does not know the chassis.
        if (it == TONNAGE.end()) return Dict{};
        return Dict{{"name", mech_type + " LIB"},
                    {"walk_mp", 4},
                    {"mech_type", mech_type},
                    {"variant", "V1"},
                    {"tonnage", it->second}};
    }
    // Questions in call order. Tests compare the whole list, so an extra, missing or reordered
    // lookup fails them.
    std::vector<std::string> asked;
};

// Whether a loadout is selected follows from the dictionary being non-empty, so Dict{} stands for
// "nothing selected".
class FakeSelection : public LoadoutSelection {
  public:
    explicit FakeSelection(Dict loadout) : _loadout(std::move(loadout)) {}
    bool has_loadout() const override { return !_loadout.empty(); }
    Dict get_selected_loadout() const override { return _loadout; }

  private:
    Dict _loadout;
};

class FakeConverter : public LoadoutConverter {
  public:
    // A true "broken" entry forces the failed conversion. Otherwise name and tonnage are carried
    // over and nothing else, which is enough to recognise the converted row by its mech_name.
    std::optional<Dict> convert_loadout_to_mech_data(const Dict& loadout) override {
        if (loadout.get_bool("broken")) return std::nullopt;
        return Dict{{"name", loadout.get_string("mech_name")}, {"tonnage", loadout.get_int("mech_tonnage")}};
    }
};

// Both a tree node and a library: the node base lets the tree hold it under the service name, the
// other base is what find_mech_library has to reach.
class LibraryNode : public Node, public FakeLibrary {
  public:
    LibraryNode() : Node(MECH_BAY_SERVICE) {}
};

// Registered under the selection's service name. The loadout is moved into the FakeSelection base;
// the Node base takes nothing but the name.
class SelectionNode : public Node, public FakeSelection {
  public:
    explicit SelectionNode(Dict loadout)
        : Node(SELECTED_LOADOUT_SERVICE), FakeSelection(std::move(loadout)) {}
};

} // namespace

TEST(LanceDataTest, BuiltInRows) {
    auto player = LanceData::get_player_lance();
    auto enemy = LanceData::get_enemy_lance();
    EXPECT_EQ(names(player), (std::vector<std::string>{"Atlas", "Timber Wolf", "Hunchback", "Jenner"}));
    EXPECT_EQ(names(enemy), (std::vector<std::string>{"Daishi", "Mad Cat", "Catapult", "Kit Fox"}));

    // Expected figures of one mech, in the order used by the table below; armor_ct and
    // structure_ct are the maximum points of the center torso.
    struct Row {
        int tonnage, walk, run, jump, capacity, dissipation;
        size_t weapons;
        int armor_ct, structure_ct;
    };
    // Player rows first, then enemy rows, matched by position: row 4 is the Daishi. A mech added
    // to a lance needs its row at the same place here. In each row the run value is one and a half
    // times the walk value, rounded up: 3 gives 5, 7 gives 11.
    const Row rows[] = {
        {100, 3, 5, 0, 30, 20, 5, 47, 31}, {75, 5, 8, 0, 26, 20, 6, 34, 23},
        {50, 4, 6, 0, 13, 10, 4, 21, 16},  {35, 7, 11, 5, 10, 10, 5, 16, 11},
        {100, 3, 5, 0, 30, 20, 6, 50, 31}, {75, 5, 8, 0, 26, 20, 6, 34, 23},
        {65, 4, 6, 4, 20, 16, 4, 31, 21},  {30, 8, 12, 0, 12, 10, 4, 14, 10},
    };
    std::vector<MechData> all = player;
    all.insert(all.end(), enemy.begin(), enemy.end());
    for (size_t i = 0; i < all.size(); ++i) {
        const MechData& m = all[i];
        const Row& r = rows[i];
        SCOPED_TRACE(m.get_string("name"));
        // The keys are compared as an ordered list, so a renamed, added or merely moved key fails.
        EXPECT_EQ(m.keys(),
                  (std::vector<std::string>{"name", "tonnage", "walk_mp", "run_mp", "jump_mp",
                                            "gunnery_skill", "piloting_skill", "heat_capacity",
                                            "heat_dissipation", "weapons", "armor", "internal_structure"}));
        EXPECT_EQ(m.get_int("tonnage"), r.tonnage);
        EXPECT_EQ(m.get_int("walk_mp"), r.walk);
        EXPECT_EQ(m.get_int("run_mp"), r.run);
        EXPECT_EQ(m.get_int("jump_mp"), r.jump);
        EXPECT_EQ(m.get_int("heat_capacity"), r.capacity);
        EXPECT_EQ(m.get_int("heat_dissipation"), r.dissipation);
        EXPECT_EQ(m.get_int("gunnery_skill"), 4);
        EXPECT_EQ(m.get_int("piloting_skill"), 5);
        EXPECT_EQ(m.get("weapons").size(), r.weapons);
        const Dict& armor = m.get("armor").dict();
        const Dict& structure = m.get("internal_structure").dict();
        // Asserted rather than expected, because the loops below index keys() by position and must
        // not run past a shorter dictionary.
        ASSERT_EQ(armor.size(), 11u);
        ASSERT_EQ(structure.size(), 8u);
        for (size_t k = 0; k < ARMOR_LOCATION_NAMES.size(); ++k)
            EXPECT_EQ(armor.keys()[k], ARMOR_LOCATION_NAMES[k]);
        for (size_t k = 0; k < LOCATION_NAMES.size(); ++k)
            EXPECT_EQ(structure.keys()[k], LOCATION_NAMES[k]);
        // The two defaults differ on purpose of the check: if both numbers were missing, -1
        // against -2 would still fail instead of passing as equal.
        for (const auto& [loc, points] : armor)
            EXPECT_EQ(points.get_int("current", -1), points.get_int("max", -2)) << loc;
        for (const auto& [loc, points] : structure)
            EXPECT_EQ(points.get_int("current", -1), points.get_int("max", -2)) << loc;
        EXPECT_EQ(armor.get("center_torso").get_int("max"), r.armor_ct);
        EXPECT_EQ(structure.get("center_torso").get_int("max"), r.structure_ct);
        EXPECT_EQ(armor.get("head").get_int("max"), 9);
        // Server bounds on deployment.
        EXPECT_TRUE(r.walk <= 20 && r.run <= 20 && r.jump <= 10 && r.tonnage >= 20 && r.tonnage <= 100);
    }
}

TEST(LanceDataTest, RosterWeaponEntries) {
    // The row is copied out of the returned lance, since the references taken below point into it
    // and must stay valid to the end of the test.
    const MechData atlas = LanceData::get_player_lance()[0];
    const Array& weapons = atlas.get("weapons").array();
    ASSERT_EQ(weapons.size(), 5u);
    const Dict& lrm = weapons[1].dict();
    EXPECT_EQ(lrm.keys(), (std::vector<std::string>{"name", "damage", "heat", "min_range", "short_range",
                                                    "medium_range", "long_range", "type", "location"}));
    EXPECT_EQ(lrm.get_string("name"), "LRM 20");
    EXPECT_EQ(lrm.get_int("damage"), 20);
    EXPECT_EQ(lrm.get_string("type"), "missile");
    EXPECT_EQ(lrm.get_string("location"), "left_torso");
    // Roster weapons carry no ammunition count under this key.
    EXPECT_FALSE(lrm.has("ammo"));
    // The one range accessor sees the roster bands, not the 3/6/9 fallback.
    EXPECT_EQ(weapon_ranges(lrm), (WeaponRanges{7, 14, 21, 6, true}));
    EXPECT_EQ(weapons[4].get_string("name"), "SRM 6");
    // The roster holds the damage of a full salvo, 12 for six missiles, whereas the loadout
    // catalogue gives launchers their damage per missile.
    EXPECT_EQ(weapons[4].get_int("damage"), 12);

    // Held in a variable because kit_fox refers into it.
    const auto enemy = LanceData::get_enemy_lance();
    const Array& kit_fox = enemy[3].get("weapons").array();
    EXPECT_EQ(kit_fox[0].get_string("name"), "ER Large Laser");
    // Bands read short, medium, long and then minimum, so this laser has 8/15/25 and no minimum
    // range.
    EXPECT_EQ(weapon_ranges(kit_fox[0]), (WeaponRanges{8, 15, 25, 0, true}));
    EXPECT_EQ(kit_fox[3].get_string("location"), "right_torso");
}

// The edits reach three depths: a top-level value, a number inside the nested armor and a whole
// weapon array. If two calls shared nested storage, the second lance would show the damage.
TEST(LanceDataTest, FreshRowsOnEveryCall) {
    auto first = LanceData::get_player_lance();
    first[0].set("name", "Changed");
    first[0]["armor"]["head"].dict().set("current", 0);
    first[1]["weapons"].array().clear();
    auto second = LanceData::get_player_lance();
    EXPECT_EQ(second[0].get_string("name"), "Atlas");
    EXPECT_EQ(second[0].get("armor")["head"].get_int("current"), 9);
    EXPECT_EQ(second[1].get("weapons").size(), 6u);
}

TEST(LanceDataTest, LoadersWithoutServicesUseTheBuiltInRows) {
    EXPECT_EQ(LanceData::load_player_lance_data(nullptr, nullptr, nullptr), LanceData::get_player_lance());
    // The cast picks the overload. A bare nullptr would fit the library pointer and the tree
    // pointer alike.
    EXPECT_EQ(LanceData::load_enemy_lance_data(static_cast<MechLibrary*>(nullptr)),
              LanceData::get_enemy_lance());
    // A tree without the services must lead to the same rows as null pointers do.
    test::TreeHarness harness;
    EXPECT_EQ(LanceData::load_player_lance_data(harness.tree.get(), nullptr), LanceData::get_player_lance());
    EXPECT_EQ(LanceData::load_enemy_lance_data(static_cast<const SceneTree*>(nullptr)),
              LanceData::get_enemy_lance());
}

TEST(LanceDataTest, LibraryAnswersReplaceListedChassis) {
    FakeLibrary library;
    auto player = LanceData::load_player_lance_data(nullptr, &library, nullptr);
    EXPECT_EQ(names(player),
              (std::vector<std::string>{"Atlas LIB", "Timber Wolf", "Hunchback LIB", "Jenner"}));
    // The library has no Timber Wolf, so the built-in row stays, whole and unchanged.
    EXPECT_EQ(player[1], LanceData::get_player_lance()[1]);
    // One question for each listed mech, in lance order and with an empty variant, including the
    // two the library cannot answer.
    EXPECT_EQ(library.asked, (std::vector<std::string>{"Atlas|", "Timber Wolf|", "Hunchback|", "Jenner|"}));
    auto enemy = LanceData::load_enemy_lance_data(&library);
    EXPECT_EQ(names(enemy),
              (std::vector<std::string>{"Daishi LIB", "Mad Cat LIB", "Catapult LIB", "Kit Fox LIB"}));
    // The library's row replaces the built-in one instead of being merged into it: the fake's
    // answer has no internal_structure, so none may be left over.
    EXPECT_FALSE(enemy[0].has("internal_structure"));
}

TEST(LanceDataTest, SelectedLoadoutTakesTheAtlasPlace) {
    FakeLibrary library;
    FakeConverter converter;
    // Non-empty, so it counts as selected; the converter turns it into a row named "My Hunchback".
    FakeSelection selection(Dict{{"mech_name", "My Hunchback"}, {"mech_tonnage", 50}});
    auto player = LanceData::load_player_lance_data(&selection, &library, &converter);
    EXPECT_EQ(names(player),
              (std::vector<std::string>{"My Hunchback", "Timber Wolf", "Hunchback LIB", "Jenner"}));
    EXPECT_TRUE(selection.has_loadout()); // the loader leaves the selection in place
    // The first place is already filled by the selection, so the library is not asked for the
    // Atlas.
    EXPECT_EQ(std::count(library.asked.begin(), library.asked.end(), "Atlas|"), 0);

    // Without a builder (or when it cannot convert) the selected loadout cannot be used: full lance.
    EXPECT_EQ(names(LanceData::load_player_lance_data(&selection, nullptr, nullptr)),
              (std::vector<std::string>{"Atlas", "Timber Wolf", "Hunchback", "Jenner"}));
    FakeSelection broken(Dict{{"broken", true}});
    // The selection is present but its conversion fails; the lance must still have four rows, not
    // three.
    EXPECT_EQ(LanceData::load_player_lance_data(&broken, nullptr, &converter).size(), 4u);
    // A missing converter gives an empty optional, the same answer as a failed conversion.
    EXPECT_FALSE(LanceData::convert_selected_loadout(Dict{{"mech_name", "x"}}, nullptr).has_value());
    // An empty selection does not count as a loadout.
    FakeSelection none{Dict{}};
    // Converting the empty loadout would give a row with an empty name, so "Atlas" shows that no
    // conversion was used.
    EXPECT_EQ(names(LanceData::load_player_lance_data(&none, nullptr, &converter))[0], "Atlas");
}

TEST(LanceDataTest, OnlineThePlayersOwnRowsAreAllLibraryEntries) {
    FakeLibrary library;
    auto player = LanceData::load_online_player_lance(nullptr, nullptr, &library, nullptr);
    EXPECT_EQ(names(player),
              (std::vector<std::string>{"Atlas LIB", "Mad Cat LIB", "Hunchback LIB", "Kit Fox LIB"}));
    // Online each row is asked for by chassis and exact variant. The chassis are ones the fake
    // knows, "Mad Cat" and "Kit Fox" standing where the built-in lance has "Timber Wolf" and
    // "Jenner".
    EXPECT_EQ(library.asked, (std::vector<std::string>{"Atlas|AS7-D", "Mad Cat|Timber Wolf Prime",
                                                       "Hunchback|HBK-4G", "Kit Fox|Kit Fox Prime"}));
    // A selected loadout takes the first place, as in a battle against the computer.
    library.asked.clear();
    FakeConverter converter;
    FakeSelection selection(Dict{{"mech_name", "My Hunchback"}, {"mech_tonnage", 50}});
    EXPECT_EQ(names(LanceData::load_online_player_lance(nullptr, &selection, &library, &converter)),
              (std::vector<std::string>{"My Hunchback", "Mad Cat LIB", "Hunchback LIB", "Kit Fox LIB"}));
    // As offline, the replaced first row costs no lookup, here under its full variant key.
    EXPECT_EQ(std::count(library.asked.begin(), library.asked.end(), "Atlas|AS7-D"), 0);
    // Without a library there is nothing but the built-in rows.
    EXPECT_EQ(LanceData::load_online_player_lance(nullptr, nullptr, nullptr, nullptr),
              LanceData::get_player_lance());
}

TEST(LanceDataTest, ServicesAreFoundInTheTree) {
    test::TreeHarness harness;
    SceneTree* tree = harness.tree.get();
    EXPECT_EQ(find_mech_library(tree), nullptr);
    tree->add_service(std::make_unique<Node>("MechBayManager")); // present but not a library
    // Being a node of that name is not enough; the lookup must also find the library interface on
    // it, or answer null.
    EXPECT_EQ(find_mech_library(tree), nullptr);

    // A second tree, since the first already holds the plain node.
    test::TreeHarness other;
    auto* library = other.tree->add_service(std::make_unique<LibraryNode>());
    other.tree->add_service(std::make_unique<SelectionNode>(Dict{{"mech_name", "Picked"}}));
    ASSERT_NE(find_mech_library(other.tree.get()), nullptr);
    // The library base and the node base are different parts of one object, so the pointer is cast
    // back to Node before the identity check.
    EXPECT_EQ(dynamic_cast<Node*>(find_mech_library(other.tree.get())), library);
    ASSERT_NE(find_loadout_selection(other.tree.get()), nullptr);
    FakeConverter converter;
    // Library and selection come from the tree, while the converter is still passed by hand.
    EXPECT_EQ(names(LanceData::load_player_lance_data(other.tree.get(), &converter)),
              (std::vector<std::string>{"Picked", "Timber Wolf", "Hunchback LIB", "Jenner"}));
    EXPECT_EQ(names(LanceData::load_enemy_lance_data(other.tree.get()))[3], "Kit Fox LIB");
}
