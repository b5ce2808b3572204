// The mech catalogue, the hangar file and the scene hand-over values of the mech bay service.
#include "frontend/mech_bay_manager.hpp"
#include "frontend/selected_loadout_manager.hpp"

#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "rules/lance_data.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

constexpr const char* HANGAR = MechBayManager::SAVE_FILE_PATH;

// Names come back in hangar order, so a comparison with an expected list checks the order of the
// rows as well as their content. The manager is taken by non-const reference because the hangar it
// returns can be edited in place.
std::vector<std::string> hangar_names(MechBayManager& bay) {
    std::vector<std::string> out;
    for (const Value& row : bay.get_player_hangar())
        out.push_back(row.get_string("name"));
    return out;
}

// A scene tree whose services hold a mech bay that has started (entered the tree).
struct BayHarness {
    // The bay loads or creates its hangar file while it is being added, so a test that needs a
    // stored file must write it before it builds this harness. Each service is handed over as a
    // unique_ptr, and the pointer that comes back is kept for the test to call.
    BayHarness() {
        bay = static_cast<MechBayManager*>(h.tree->add_service(std::make_unique<MechBayManager>()));
        selection = static_cast<SelectedLoadoutManager*>(
            h.tree->add_service(std::make_unique<SelectedLoadoutManager>()));
    }
    // Holds the tree, which owns both services. The two pointers below are borrowed: they are good
    // for as long as this member lives and must not be deleted.
    test::TreeHarness h;
    MechBayManager* bay = nullptr;
    SelectedLoadoutManager* selection = nullptr;
};

class MechBayFiles : public ::testing::Test {
  protected:
    // Empties the user folder so that the next bay to start finds no hangar file. The test of
    // damaged files also calls this by hand between its cases.
    void SetUp() override {
        for (const std::string& name : UserDir::list(UserDir::root()))
            UserDir::remove(UserDir::root() + "/" + name);
    }
};

// The order matters: one test takes the first four rows as the fallback lance, and others compare
// the whole list row by row.
const std::vector<std::string> DEFAULT_HANGAR = {"Atlas AS7-D",
                                                 "Atlas AS7-K",
                                                 "Mad Cat (Timber Wolf) Prime",
                                                 "Mad Cat (Timber Wolf) A",
                                                 "Hunchback HBK-4G",
                                                 "Hunchback HBK-4P",
                                                 "Locust LCT-1V"};

} // namespace

// This bay never enters a tree, so the catalogue has to answer without a start and without a
// hangar file.
TEST(MechCatalogue, ChassisVariantsAndDefaults) {
    MechBayManager bay;
    EXPECT_EQ(bay.get_available_mech_types(),
              (std::vector<std::string>{"Atlas", "Mad Cat", "Hunchback", "Locust", "Daishi", "Catapult",
                                        "Kit Fox"}));
    EXPECT_EQ(bay.get_variants_for_mech("Locust"), std::vector<std::string>{"LCT-1V"});
    // "Timber Wolf" occurs in display names and variant names, but the chassis key is "Mad Cat". A
    // name that is no chassis key gives an empty list.
    EXPECT_TRUE(bay.get_variants_for_mech("Timber Wolf").empty());

    struct Case {
        const char* chassis;
        const char* variant;
        const char* name;
        const char* used;
        int tonnage;
    };
    // An empty or unknown variant falls back on the chassis's default, so Atlas with "XYZ" gives
    // the AS7-D row. The variant in the row is the one really used, not the one asked for. It can
    // also differ from the display name: the Daishi row is named "Daishi (Dire Wolf) Prime" while
    // its variant is "Dire Wolf Prime".
    for (const Case& c :
         std::vector<Case>{{"Atlas", "", "Atlas AS7-D", "AS7-D", 100},
                           {"Atlas", "XYZ", "Atlas AS7-D", "AS7-D", 100},
                           {"Atlas", "AS7-K", "Atlas AS7-K", "AS7-K", 100},
                           {"Hunchback", "", "Hunchback HBK-4G", "HBK-4G", 50},
                           {"Daishi", "", "Daishi (Dire Wolf) Prime", "Dire Wolf Prime", 100},
                           {"Mad Cat", "", "Mad Cat (Timber Wolf) Prime", "Timber Wolf Prime", 75},
                           {"Catapult", "", "Catapult CPLT-C1", "CPLT-C1", 65},
                           {"Kit Fox", "", "Kit Fox Prime", "Kit Fox Prime", 30}}) {
        Dict row = bay.get_mech_data(c.chassis, c.variant);
        EXPECT_EQ(row.get_string("name"), c.name) << c.chassis << "/" << c.variant;
        EXPECT_EQ(row.get_string("mech_type"), c.chassis);
        EXPECT_EQ(row.get_string("variant"), c.used);
        EXPECT_EQ(row.get_int("tonnage"), c.tonnage);
        EXPECT_EQ(row.get_int("gunnery_skill"), 4);
        // Rear armour has entries of its own, such as center_torso_rear, and they count towards
        // the eleven.
        EXPECT_EQ(row.get("armor").size(), 11u);
    }
    // The fallback covers variants alone. An unknown chassis gives an empty row, which callers can
    // test with empty().
    EXPECT_TRUE(bay.get_mech_data("Timber Wolf", "").empty());
    EXPECT_TRUE(bay.get_mech_data("Jenner", "").empty());
}

TEST(MechCatalogue, TheOnlineLanceIsFourEntriesOfTheLibrary) {
    MechBayManager bay;
    // Matched to the online entries by index, so a change to their order or number has to be made
    // here too.
    const char* names[] = {"Atlas AS7-D", "Mad Cat (Timber Wolf) Prime", "Hunchback HBK-4G", "Kit Fox Prime"};
    for (size_t i = 0; i < LanceData::online_player_entries().size(); ++i) {
        const LanceData::LibraryEntry& entry = LanceData::online_player_entries()[i];
        const Dict row = bay.get_mech_data(entry.chassis, entry.variant);
        EXPECT_EQ(row.get_string("name"), names[i]) << entry.chassis;
        // This check rules out the silent fallback: a misspelt variant in the entry would still
        // give a row, but one that carries the default variant's name.
        EXPECT_EQ(row.get_string("variant"), entry.variant) << entry.chassis;
    }
    // The Timber Wolf of the built-in lance is the library's Mad Cat Prime: the same unit.
    const Dict timber = LanceData::get_player_lance()[1];
    const Dict prime = bay.get_mech_data("Mad Cat", "Timber Wolf Prime");
    for (const char* key : {"tonnage", "walk_mp", "run_mp", "jump_mp", "heat_capacity"})
        EXPECT_EQ(prime.get_int(key), timber.get_int(key)) << key;
    EXPECT_EQ(prime.get("armor"), timber.get("armor"));
    // Armour is compared value by value, weapons by their number alone, so the two sources may
    // describe a weapon differently without failing here.
    EXPECT_EQ(prime.get("weapons").size(), timber.get("weapons").size());
}

TEST(MechCatalogue, RowsCarryTheirWeaponsAndArmour) {
    MechBayManager bay;
    Dict atlas = bay.get_mech_data("Atlas", "AS7-D");
    std::vector<std::string> weapons;
    for (const Value& w : atlas.get("weapons").array())
        weapons.push_back(w.get_string("name"));
    // A weapon that is mounted twice appears as two entries, so the list has six elements for four
    // different names.
    EXPECT_EQ(weapons, (std::vector<std::string>{"AC/20", "LRM 20", "Medium Laser", "Medium Laser", "SRM 6",
                                                 "SRM 6"}));
    EXPECT_EQ(atlas.get("armor")["center_torso_rear"].get_int("max"), 14);
    EXPECT_EQ(atlas.get("weapons").array()[1].get_int("min_range"), 6);
    EXPECT_EQ(atlas.get("weapons").array()[1].get_int("range_long"), 21);
    // The Dire Wolf's Ultra AC/5 hits harder than the Timber Wolf's, under the same name.
    const Dict daishi = bay.get_mech_data("Daishi", "");
    const Dict timber_a = bay.get_mech_data("Mad Cat", "Timber Wolf A");
    // Both rows carry the weapon at index 2, and the name checks below confirm that before the
    // damage is compared. Damage has to be read from the weapon in the row, since the name alone
    // does not settle it: 10 here against 5 there.
    const Value& dire = daishi.get("weapons").array()[2];
    const Value& timber = timber_a.get("weapons").array()[2];
    EXPECT_EQ(dire.get_string("name"), "Ultra AC/5");
    EXPECT_EQ(timber.get_string("name"), "Ultra AC/5");
    EXPECT_EQ(dire.get_int("damage"), 10);
    EXPECT_EQ(timber.get_int("damage"), 5);
    Dict catapult = bay.get_mech_data("Catapult", "");
    EXPECT_EQ(catapult.get_int("jump_mp"), 4);
    EXPECT_EQ(catapult.get_int("heat_capacity"), 15);
}

TEST(MechCatalogue, EveryCallIsAnIndependentCopy) {
    MechBayManager bay;
    Dict first = bay.get_mech_data("Atlas", "");
    // Both edits reach below the top level. If nested values were shared with the catalogue, the
    // second call would show 1 point on the head instead of 9 and no weapons instead of six.
    first["armor"]["head"]["current"] = 1;
    first["weapons"].array().clear();
    Dict second = bay.get_mech_data("Atlas", "");
    EXPECT_EQ(second.get("armor")["head"].get_int("current"), 9);
    EXPECT_EQ(second.get("weapons").array().size(), 6u);
}

TEST(MechCatalogue, InfoSummaryCountsArmourAndWeapons) {
    MechBayManager bay;
    // Movement is written as walk/run/jump, so the Locust's 8/12/0 means that it cannot jump.
    EXPECT_EQ(
        MechBayManager::get_mech_info_summary(bay.get_mech_data("Locust", "")),
        "[b]Locust LCT-1V[/b]\nTonnage: 20 tons\nMovement: 8/12/0\nTotal Armor: 52\nHeat Capacity: 10\n\n"
        "Weapons: 3\n");
    // An empty row, as an unknown chassis gives, must still format: the name becomes "Unknown" and
    // each number 0.
    EXPECT_EQ(
        MechBayManager::get_mech_info_summary(Dict{}),
        "[b]Unknown[/b]\nTonnage: 0 tons\nMovement: 0/0/0\nTotal Armor: 0\nHeat Capacity: 0\n\nWeapons: 0\n");
}

TEST_F(MechBayFiles, FirstStartWritesTheDefaultHangar) {
    // Nothing has been written at this point, so the file read below can come only from the bay's
    // own start.
    BayHarness b;
    EXPECT_EQ(hangar_names(*b.bay), DEFAULT_HANGAR);
    auto text = UserDir::read_text(HANGAR);
    ASSERT_TRUE(text.has_value());
    // The search text holds a real line break and tab, so a file written on a single line would
    // fail here.
    EXPECT_NE(text->find("\n\t\"hangar\""), std::string::npos) << "tab-indented";
    JsonParseResult parsed = parse_json(*text);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.value.get_string("version"), "1.0");
    EXPECT_EQ(parsed.value.dict().get("hangar").array().size(), 7u);
    EXPECT_EQ(parsed.value.dict().get("hangar").array()[0].get_string("variant"), "AS7-D");
}

TEST_F(MechBayFiles, AStoredHangarIsReadBackAsWritten) {
    // An empty hangar is a valid file, so the start keeps it and does not put the default in its
    // place. The stored index 5 points at no row, yet the selected mech is still an Atlas AS7-D
    // and the lance has one mech, so callers get something to field.
    UserDir::write_atomic(HANGAR, R"({"version": "1.0", "hangar": [], "selected_mech_index": 5})");
    BayHarness b;
    EXPECT_TRUE(b.bay->get_player_hangar().empty());
    EXPECT_EQ(b.bay->get_selected_player_mech().get_string("name"), "Atlas AS7-D");
    EXPECT_EQ(b.bay->get_player_lance().size(), 1u);

    // Neither writer nor reader enters a tree, so no start fills their hangars. That is why the
    // list read back holds just the two added mechs, with no default rows.
    MechBayManager writer;
    writer.add_mech_to_hangar("Locust", "LCT-1V");
    writer.add_mech_to_hangar("Kit Fox", "Kit Fox Prime");
    // Index 1 is the Kit Fox. The reader selects the same mech without being told, which shows
    // that the index is stored with the hangar.
    writer.set_selected_mech(1);
    ASSERT_TRUE(writer.save_hangar_to_file());
    MechBayManager reader;
    ASSERT_TRUE(reader.load_hangar_from_file());
    EXPECT_EQ(hangar_names(reader), (std::vector<std::string>{"Locust LCT-1V", "Kit Fox Prime"}));
    EXPECT_EQ(reader.get_selected_player_mech().get_string("name"), "Kit Fox Prime");
    // An index outside the hangar falls back on the first row.
    reader.get_player_hangar().pop_back();
    EXPECT_EQ(reader.get_selected_player_mech().get_string("name"), "Locust LCT-1V");
}

TEST_F(MechBayFiles, ADamagedHangarFileIsSetAsideAndTheDefaultSaved) {
    // The cases fail at successive depths: the text does not parse, the top level is not an
    // object, the hangar is absent, and then single rows break a rule. One bad row is enough to
    // reject the whole file.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "{\"hangar\": [ broken"},
        {"not an object", "[1, 2, 3]"},
        {"no hangar", R"({"version": "1.0"})"},
        {"row without a name", R"({"hangar": [{"tonnage": 50, "walk_mp": 4, "run_mp": 6, "jump_mp": 0,
                                               "armor": {}, "weapons": []}]})"},
        {"row with text armour", R"({"hangar": [{"name": "X", "tonnage": 50, "walk_mp": 4, "run_mp": 6,
                                                 "jump_mp": 0, "armor": {"head": "lots"}, "weapons": []}]})"},
        {"row with a negative tonnage", R"({"hangar": [{"name": "X", "tonnage": -5, "walk_mp": 4, "run_mp": 6,
                                                        "jump_mp": 0, "armor": {}, "weapons": []}]})"},
    };
    for (const auto& [what, content] : cases) {
        // The fixture clears the folder once per test, not once per case. Without this call the
        // files of the previous case would remain and the count of two below would fail.
        SetUp();
        UserDir::write_atomic(HANGAR, content);
        BayHarness b;
        EXPECT_EQ(hangar_names(*b.bay), DEFAULT_HANGAR) << what;
        std::vector<std::string> files = UserDir::list(UserDir::root());
        // One file is the freshly saved default, the other the damaged one under its new name.
        ASSERT_EQ(files.size(), 2u) << what;
        // Relies on the listing giving the plain name first, as sorted order does, because it is a
        // prefix of the other name.
        EXPECT_EQ(files[0], "mech_hangar.json");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. What follows the prefix is left open.
        EXPECT_EQ(files[1].rfind("mech_hangar.json.corrupt-", 0), 0u) << what;
        // The damaged text is kept unchanged, so a player's data can still be recovered by hand.
        EXPECT_EQ(UserDir::read_text(UserDir::root() + "/" + files[1]), content) << what;
    }
}

TEST_F(MechBayFiles, ForcedRegenerationRebuildsTheDefault) {
    BayHarness b;
    b.bay->remove_mech_from_hangar(0);
    EXPECT_FALSE(b.bay->remove_mech_from_hangar(10));
    // Adding is stricter than looking up: get_mech_data answers an empty variant with the default,
    // while this call refuses it. Both refused additions and the refused removal leave the hangar
    // alone, so seven rows less the one removed make six.
    EXPECT_FALSE(b.bay->add_mech_to_hangar("Atlas", ""));
    EXPECT_FALSE(b.bay->add_mech_to_hangar("Timber Wolf", "Prime"));
    EXPECT_EQ(b.bay->get_player_hangar().size(), 6u);
    EXPECT_TRUE(b.bay->force_regenerate());
    EXPECT_EQ(hangar_names(*b.bay), DEFAULT_HANGAR);
}

TEST_F(MechBayFiles, PlayerLanceFallsBackOnTheHangarUntilALanceIsChosen) {
    BayHarness b;
    auto names = [](const Array& lance) {
        std::vector<std::string> out;
        for (const Value& row : lance)
            out.push_back(row.get_string("name"));
        return out;
    };
    // The fallback lance is cut at four mechs although the hangar holds seven.
    const std::vector<std::string> first_four(DEFAULT_HANGAR.begin(), DEFAULT_HANGAR.begin() + 4);
    EXPECT_EQ(names(b.bay->get_player_lance()), first_four);
    // Setting an empty lance counts as choosing none, so the fallback stays in force.
    b.bay->set_battle_lance(Array{});
    EXPECT_EQ(names(b.bay->get_player_lance()), first_four);
    EXPECT_TRUE(b.bay->chosen_battle_lance().empty());

    b.bay->set_battle_lance(Array{Dict{{"name", "Brawler"}}, Dict{{"name", "Scout"}}});
    EXPECT_EQ(names(b.bay->get_player_lance()), (std::vector<std::string>{"Brawler", "Scout"}));
    // The choice is kept as metadata on the service, under a public key. Clearing it removes the
    // key rather than storing an empty list.
    EXPECT_EQ(b.bay->get_meta(MechBayManager::BATTLE_LANCE_KEY).array().size(), 2u);
    b.bay->clear_battle_lance();
    EXPECT_FALSE(b.bay->has_meta(MechBayManager::BATTLE_LANCE_KEY));
    EXPECT_EQ(names(b.bay->get_player_lance()), first_four);

    // The difficulty is optional, so a caller can tell "not chosen" from a chosen value.
    EXPECT_FALSE(b.bay->chosen_ai_difficulty().has_value());
    b.bay->set_ai_difficulty(2);
    EXPECT_EQ(b.bay->chosen_ai_difficulty(), 2);
    EXPECT_EQ(b.bay->get_meta(MechBayManager::AI_DIFFICULTY_KEY).as_int(), 2);
    b.bay->set_tutorial_flag(true);
    EXPECT_TRUE(b.bay->get_meta(MechBayManager::IS_TUTORIAL_KEY).as_bool());
    // A false flag is stored as a missing key, so has_meta and the value cannot disagree.
    b.bay->set_tutorial_flag(false);
    EXPECT_FALSE(b.bay->has_meta(MechBayManager::IS_TUTORIAL_KEY));
}

TEST_F(MechBayFiles, TheBattleFieldsTheChosenLanceElseTheBuiltInOne) {
    BayHarness b;
    // The bay is found through the tree that is passed in. With no lance chosen, the battle takes
    // the built-in one and not the hangar rows that get_player_lance would offer.
    std::vector<MechData> built_in = LanceData::load_battle_player_lance(b.h.tree.get(), nullptr);
    ASSERT_EQ(built_in.size(), 4u);
    EXPECT_EQ(built_in[0].get_string("name"), "Atlas AS7-D");

    b.bay->set_battle_lance(
        Array{Dict{{"name", "Brawler"}, {"tonnage", 50}}, Dict{{"name", "Scout"}, {"tonnage", 20}}});
    std::vector<MechData> chosen = LanceData::load_battle_player_lance(b.h.tree.get(), nullptr);
    // A short lance is fielded as it is and not filled up to four.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].get_string("name"), "Brawler");
    EXPECT_EQ(chosen[1].get_string("name"), "Scout");
    // The battle works on its own copies.
    chosen[0].set("name", "Changed");
    EXPECT_EQ(b.bay->chosen_battle_lance()[0].get_string("name"), "Brawler");
}

TEST(SelectedLoadout, KeepsItsOwnCopyAndClearsWithoutTouchingEarlierCopies) {
    SelectedLoadoutManager selection;
    EXPECT_FALSE(selection.has_loadout());
    // An empty loadout still counts as a selection but not as a loadout, so the two questions can
    // have different answers.
    selection.set_selected_loadout(Dict{});
    EXPECT_TRUE(selection.has_selection());
    EXPECT_FALSE(selection.has_loadout());

    Dict mine{{"mech_name", "Hunchback HBK-4G"},
              {"loadout", Dict{{"4", Array{Dict{{"name", "Medium Laser"}}}}}}};
    selection.set_selected_loadout(mine);
    // One edit is at the top level and the next deep inside, so a copy of the outer dictionary
    // alone would not pass.
    mine.set("mech_name", "Changed");
    mine["loadout"]["4"].array().clear();
    EXPECT_TRUE(selection.has_loadout());
    // Taken before the clearing on purpose: clear_selection has to let go of its data without
    // emptying what was handed out earlier.
    Dict before = selection.get_selected_loadout();
    EXPECT_EQ(before.get_string("mech_name"), "Hunchback HBK-4G");
    EXPECT_EQ(before.get("loadout")["4"].array().size(), 1u);
    selection.clear_selection();
    EXPECT_FALSE(selection.has_loadout());
    EXPECT_TRUE(selection.get_selected_loadout().empty());
    EXPECT_EQ(before.get_string("mech_name"), "Hunchback HBK-4G");
}
