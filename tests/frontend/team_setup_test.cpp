// Team setup: slots filled from the store and the catalogue, the list marking loadouts in use, what the
// start button hands over and what the back button does not.
#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ui/button.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend/team_setup.hpp"
#include "frontend_flow.hpp"

using namespace vordane;
using vordane::test::Flow;

namespace {

// Runs the team setup screen from a store written by the test and checks the slots, their markup
// and the lance passed to a battle. A slot holds a saved loadout's name or an id starting with
// "RANDOM_" for a catalogue design. Tests write the store before opening the scene, so the list is
// built with those loadouts, then fill or clear slots by button or by direct call. Starting hands
// over the lance and the difficulty; going back hands over neither.
Dict entry(const std::string& name, const std::string& mech, int tonnage) {
    return Dict{{"name", name},
                {"mech_name", mech},
                {"mech_tonnage", tonnage},
                {"engine_rating", 245},
                {"heat_sinks", 10},
                {"armor_weight", 0.0},
                {"current_weight", 30.0},
                {"loadout", Dict{{"4", Array{Dict{{"name", "Medium Laser"}, {"type", 0}}}}}}};
}

// Counts the slots whose id starts with "RANDOM_"; saved names and empty slots add nothing.
int randoms(const TeamSetup& setup) {
    int n = 0;
    for (const std::string& s : setup.selected_mechs())
        n += s.rfind("RANDOM_", 0) == 0 ? 1 : 0;
    return n;
}

} // namespace

TEST(TeamSetup, FillRandomWithAnEmptyStoreDrawsFourCatalogueDesigns) {
    Flow flow;
    flow.open(TEAM_SETUP_SCENE);
    auto* setup = flow.scene_as<TeamSetup>();
    EXPECT_EQ(setup->slot_markup(0), "[center][color=gray]Empty Slot[/color][/center]");
    flow.press("FillRandomButton");
    EXPECT_EQ(randoms(*setup), 4);
    for (int i = 0; i < 4; ++i) {
        // The number in the id is the slot's own index, from "RANDOM_0" to "RANDOM_3".
        EXPECT_EQ(setup->selected_mechs()[static_cast<size_t>(i)], "RANDOM_" + std::to_string(i));
        EXPECT_NE(setup->slot_markup(i).find("(Random)"), std::string::npos);
    }
    ASSERT_EQ(setup->build_lance().size(), 4u);
    EXPECT_FALSE(setup->build_lance()[0].get_string("variant").empty());
}

TEST(TeamSetup, FillRandomUsesEachSavedLoadoutOnceThenTheCatalogue) {
    Flow flow;
    SavedLoadoutsStore::write(Dict{{"Brawler", entry("Brawler", "Hunchback HBK-4G", 50)},
                                   {"Scout", entry("Scout", "Jenner JR7-D", 35)}});
    flow.open(TEAM_SETUP_SCENE);
    auto* setup = flow.scene_as<TeamSetup>();
    flow.press("FillRandomButton");
    std::vector<std::string> named;
    for (const std::string& s : setup->selected_mechs())
        if (s.rfind("RANDOM_", 0) != 0) named.push_back(s);
    // Sorted because the test does not fix which slot each loadout lands in.
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"Brawler", "Scout"}));
    // Four slots less the two saved loadouts leaves two for the catalogue.
    EXPECT_EQ(randoms(*setup), 2);
    // Both list buttons read as selected and are disabled.
    for (Node* n : flow.find("MechList")->get_children())
        if (auto* b = dynamic_cast<Button*>(n); b && b->is_visible()) {
            // Being disabled keeps a loadout in use from being picked from the list a second time.
            EXPECT_TRUE(b->is_disabled());
            EXPECT_NE(b->get_text().find(" - SELECTED"), std::string::npos);
        }
}

TEST(TeamSetup, SlotFiguresOfASavedLoadout) {
    Flow flow;
    // The name itself contains markup, which must be shown as plain text and not make the slot
    // bold.
    SavedLoadoutsStore::write(Dict{{"[b]Scout[/b]", entry("[b]Scout[/b]", "Jenner JR7-D", 35)}});
    flow.open(TEAM_SETUP_SCENE);
    auto* setup = flow.scene_as<TeamSetup>();
    setup->choose_saved_loadout("[b]Scout[/b]");
    // Each "[" of the name is written as "[lb]" while "]" stays, so "[b]Scout[/b]" becomes
    // "[lb]b]Scout[lb]/b]". The first move figure is the engine rating over the tonnage, 245 / 35
    // = 7, and the one weapon is the entry's medium laser.
    EXPECT_EQ(setup->slot_markup(0),
              "[center][b][lb]b]Scout[lb]/b][/b]\n[color=gray]Jenner JR7-D[/color]\n"
              "[color=yellow]35 tons[/color]\n\nMove: 7/10/0\nArmor: 196\nWeapons: 1[/center]");
}

TEST(TeamSetup, StartingWithOnlySlotThreeHandsOverALanceOfOne) {
    Flow flow;
    SavedLoadoutsStore::write(Dict{{"A", entry("A", "Hunchback HBK-4G", 50)},
                                   {"B", entry("B", "Jenner JR7-D", 35)},
                                   {"C", entry("C", "Atlas AS7-D", 100)}});
    flow.open(TEAM_SETUP_SCENE);
    auto* setup = flow.scene_as<TeamSetup>();
    for (const char* name : {"A", "B", "C"})
        setup->choose_saved_loadout(name);
    // Clearing leaves a gap and moves nothing up: "C" stays at index 2.
    setup->clear_slot(0);
    setup->clear_slot(1);
    EXPECT_EQ(setup->selected_mechs()[2], "C");
    flow.press("StartBattleButton");
    flow.frames(1);
    ASSERT_TRUE(test::last_battle().has_value());
    // The empty slots are dropped at the hand-over, so "C" comes first in a lance of one.
    ASSERT_EQ(test::last_battle()->player_lance.size(), 1u);
    EXPECT_EQ(test::last_battle()->player_lance[0].get_string("name"), "C");
    EXPECT_EQ(test::last_battle()->difficulty, 1) << "Normal unless changed";
}

TEST(TeamSetup, NothingIsHandedOverWithEmptySlotsOrByTheBackButton) {
    Flow flow;
    flow.open(TEAM_SETUP_SCENE);
    {
        // The inner block limits the capture to this one press, so the count covers just its
        // warning.
        OutputCapture out;
        flow.press("StartBattleButton");
        EXPECT_EQ(out.warnings.size(), 1u);
        EXPECT_NE(out.warnings[0].find("Need at least one mech to start battle!"), std::string::npos);
    }
    flow.frames(1);
    // The refused start also leaves the player on the setup screen.
    EXPECT_NE(flow.scene_as<TeamSetup>(), nullptr);
    EXPECT_FALSE(flow.bay->has_meta(MechBayManager::BATTLE_LANCE_KEY));

    // Sets a known value that differs from the 2 chosen on the screen, so a difficulty passed on
    // by the back button would show.
    flow.bay->set_ai_difficulty(0);
    // Fills the slots, so that there is a lance that could be handed over by mistake.
    flow.scene_as<TeamSetup>()->fill_random();
    flow.scene_as<TeamSetup>()->set_difficulty(2);
    flow.press("BackButton");
    flow.frames(1);
    EXPECT_NE(flow.scene_as<MainMenu>(), nullptr);
    EXPECT_FALSE(flow.bay->has_meta(MechBayManager::BATTLE_LANCE_KEY));
    EXPECT_EQ(flow.bay->chosen_ai_difficulty(), 0) << "the last difficulty handed over stays";
}

TEST(TeamSetup, AFifthLoadoutFindsNoSlot) {
    Flow flow;
    Dict store;
    for (const char* name : {"A", "B", "C", "D", "E"})
        store.set(name, entry(name, "Hunchback HBK-4G", 50));
    SavedLoadoutsStore::write(store);
    flow.open(TEAM_SETUP_SCENE);
    auto* setup = flow.scene_as<TeamSetup>();
    for (const char* name : {"A", "B", "C", "D"})
        setup->choose_saved_loadout(name);
    // Created after the first four picks, so the single warning belongs to the fifth.
    OutputCapture out;
    setup->choose_saved_loadout("E");
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_NE(out.warnings[0].find("No empty slots available"), std::string::npos);
    // The refused loadout must not push out the one in the last slot.
    EXPECT_EQ(setup->selected_mechs()[3], "D");
}
