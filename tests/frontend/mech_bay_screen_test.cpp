// The loadout browser: which copy it lists, the details of an entry, deletion from both copies, and the
// hand-over to the editor.
#include "engine/core/ui/button.hpp"
#include "frontend/mech_bay_screen.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend_flow.hpp"
#include "rules/component_database.hpp"
#include "rules/component_types.hpp"

using namespace vordane;
using vordane::test::Flow;

namespace {

// Builds a saved loadout with one Medium Laser at location "4". Location keys are text, as in
// JSON. The weight is a parameter so that a test can place it above, at or below the tonnage.
Dict entry(const std::string& name, const std::string& mech, int tonnage, double weight = 20.0) {
    return Dict{{"name", name},
                {"mech_name", mech},
                {"mech_tonnage", tonnage},
                {"engine_rating", 200},
                {"heat_sinks", 11},
                {"armor_weight", 0.0},
                {"current_weight", weight},
                {"loadout", Dict{{"4", Array{Dict{{"name", "Medium Laser"}, {"type", 0}}}}}}};
}

std::vector<std::string> texts(const ItemList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->get_item_count(); ++i)
        out.push_back(list->get_item_text(i));
    return out;
}

} // namespace

TEST(MechBayScreen, TheMirrorWinsOverTheFileAndTheFileIsTheFallback) {
    Flow flow;
    // Written before the scene opens, because the list is filled on opening. The player's mirror
    // is not loaded yet, so the file is what gets listed.
    SavedLoadoutsStore::write(Dict{{"FromFile", entry("FromFile", "Atlas AS7-D", 100)}});
    flow.open(MECH_BAY_SCREEN_SCENE);
    EXPECT_EQ(texts(flow.find<ItemList>("LoadoutsList")),
              std::vector<std::string>{"▸ FromFile\n  [Atlas AS7-D - 100 tons]"});

    flow.player->loaded = true;
    Dict unnamed = entry("", "Locust LCT-1V", 20);
    // Removes the key altogether, so the screen has to make up a name instead of showing an empty
    // one.
    unnamed.erase("name");
    // The empty first slot is skipped but still counts as a position. The unnamed loadout sits at
    // index 1 and is therefore listed as "Locust LCT-1V_slot_1".
    flow.player->mirror.set("Locust LCT-1V", Array{Dict{}, unnamed});
    flow.player->mirror.set("Atlas AS7-D", Array{entry("Twin", "Atlas AS7-D", 100)});
    // Two mechs hold a loadout named "Twin". Rows are unique by name, and the one set later, the
    // Hunchback's, is the one shown. "FromFile" is gone from the list because the two copies are
    // not merged.
    flow.player->mirror.set("Hunchback HBK-4G", Array{entry("Twin", "Hunchback HBK-4G", 50)});
    flow.open(MECH_BAY_SCREEN_SCENE);
    EXPECT_EQ(texts(flow.find<ItemList>("LoadoutsList")),
              (std::vector<std::string>{"▸ Locust LCT-1V_slot_1\n  [Locust LCT-1V - 20 tons]",
                                        "▸ Twin\n  [Hunchback HBK-4G - 50 tons]"}));
}

TEST(MechBayScreen, WithNothingSavedItSaysSo) {
    Flow flow;
    flow.open(MECH_BAY_SCREEN_SCENE);
    EXPECT_EQ(flow.find<ItemList>("LoadoutsList")->get_item_count(), 0);
    EXPECT_NE(flow.find<RichTextLabel>("MechStatsLabel")->get_parsed_text().find("⚠ NO SAVED LOADOUTS FOUND"),
              std::string::npos);
}

TEST(MechBayScreen, DetailsShowWeightInColourLocationsByNumberAndNamesAsPlainText) {
    Dict over = entry("Heavy", "Hunchback HBK-4G", 50, 52.5);
    EXPECT_NE(MechBayScreen::stats_markup(over).find("[color=#ff6666]52.5[/color] / 50 tons"),
              std::string::npos);
    // The limit itself is allowed: 50.0 of 50 tons is green, while 52.5 is red.
    Dict exact = entry("Exact", "Hunchback HBK-4G", 50, 50.0);
    EXPECT_NE(MechBayScreen::stats_markup(exact).find("[color=#66ff66]50.0[/color]"), std::string::npos);
    // A loadout without a heat sink count is shown with 10, not 0.
    EXPECT_NE(MechBayScreen::stats_markup(Dict{}).find("Heat Sinks:[/b] 10"), std::string::npos);

    // Keys are read as numbers, so "2" and "2.0" both name the left torso. They remain separate
    // keys, and the heading appears once for each. Key "9" is no known location and gives
    // "UNKNOWN", and the empty list at "3" gets no heading at all.
    Dict keys{{"loadout", Dict{{"2", Array{Dict{{"name", "AC/20"}, {"type", 1}}}},
                               {"2.0", Array{Dict{{"name", "Heat Sink"}, {"type", 5}}}},
                               {"9", Array{Dict{{"name", "[color=red]Fake[/color]"}, {"type", 10}}}},
                               {"3", Array{}}}}};
    const std::string markup = MechBayScreen::components_markup(keys);
    // In the typed name each opening bracket becomes [lb], which is enough to stop the label from
    // reading a tag; closing brackets stay as they are.
    EXPECT_EQ(
        markup,
        "[color=#66aaff]▸ LEFT TORSO[/color]\n  [color=#99ccff]⚔[/color] AC/20\n\n"
        "[color=#66aaff]▸ LEFT TORSO[/color]\n  [color=#99ccff]◉[/color] Heat Sink\n\n"
        "[color=#66aaff]▸ UNKNOWN[/color]\n  [color=#99ccff]▪[/color] [lb]color=red]Fake[lb]/color]\n\n");
    EXPECT_EQ(MechBayScreen::components_markup(Dict{}),
              "[center][color=gray]⚠ No components installed[/color][/center]");
    EXPECT_EQ(MechBayScreen::kind_mark(ComponentTypes::ENGINE), "⚙");
    EXPECT_EQ(MechBayScreen::kind_mark(ComponentTypes::EQUIPMENT_JUMPJET), "•");

    // A typed name stays text on the screen.
    Flow flow;
    SavedLoadoutsStore::write(Dict{{"[b]Bold[/b]", entry("[b]Bold[/b]", "[color=red]X[/color]", 50)}});
    flow.open(MECH_BAY_SCREEN_SCENE);
    flow.press_row(flow.find<ItemList>("LoadoutsList"), 0);
    // Label and ItemList do not interpret markup, so the name must arrive here unescaped. An [lb]
    // would be visible to the player.
    EXPECT_EQ(flow.find<Label>("MechNameLabel")->get_text(), "⬢ [color=red]X[/color]");
    EXPECT_EQ(flow.find<ItemList>("LoadoutsList")->get_item_text(0),
              "▸ [b]Bold[/b]\n  [[color=red]X[/color] - 50 tons]");
}

TEST(MechBayScreen, DeletingAfterConfirmationRemovesTheEntryFromBothCopies) {
    Flow flow;
    flow.player->loaded = true;
    flow.player->mirror.set("Hunchback HBK-4G", Array{entry("Brawler", "Hunchback HBK-4G", 50)});
    Dict file;
    // The file holds "Brawler" as well as two entries that the mirror lacks, so the test can tell
    // whether both copies lose the entry and whether the others survive.
    for (const char* name : {"Brawler", "A", "B"})
        file.set(name, entry(name, "Hunchback HBK-4G", 50));
    SavedLoadoutsStore::write(file);
    flow.open(MECH_BAY_SCREEN_SCENE);
    auto* screen = flow.scene_as<MechBayScreen>();
    auto* del = flow.find<Button>("DeleteButton");
    EXPECT_TRUE(del->is_disabled());
    flow.press_row(flow.find<ItemList>("LoadoutsList"), 0);
    EXPECT_FALSE(del->is_disabled());
    flow.press(del);
    AcceptDialog* dialog = screen->delete_dialog();
    ASSERT_TRUE(dialog->is_visible());
    EXPECT_EQ(dialog->get_text(),
              "Are you sure you want to delete 'Brawler'?\nThis action cannot be undone.");
    // Cancelling must leave the stored entry alone and keep the row selected, since the next press
    // of Delete works without picking it again.
    flow.press(dialog->get_cancel_button());
    EXPECT_TRUE(SavedLoadoutsStore::read().entries.has("Brawler"));
    flow.press(del);
    flow.press(dialog->get_ok_button());
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(flow.player->mirror.get("Hunchback HBK-4G").array().empty());
    // One confirmed deletion marks the player's data for saving once; the cancelled attempt adds
    // no mark.
    EXPECT_EQ(flow.player->dirty_marks, 1);
    // The mirror is empty now, so the file's two entries are listed.
    EXPECT_EQ(flow.find<ItemList>("LoadoutsList")->get_item_count(), 2);
    // The deleted row was the selected one, so the button and both labels must return to their
    // unselected state instead of describing an entry that no longer exists.
    EXPECT_TRUE(del->is_disabled());
    EXPECT_EQ(flow.find<Label>("MechNameLabel")->get_text(), "Select a loadout");
    EXPECT_EQ(flow.find<RichTextLabel>("MechStatsLabel")->get_parsed_text(), "No loadout selected");
}

TEST(MechBayScreen, EditHandsACopyToTheEditorWhichTakesIt) {
    Flow flow;
    flow.player->loaded = true;
    // A mirror copy as it comes back from the player's JSON save: text location keys, real numbers.
    Dict from_save{{"name", "Returned"},
                   {"mech_name", "Hunchback HBK-4G"},
                   {"mech_tonnage", 50.0},
                   {"engine_rating", 200.0},
                   {"heat_sinks", 10.0},
                   {"armor_weight", 0.0},
                   {"current_weight", 19.5},
                   {"loadout", Dict{{"4", Array{ComponentDatabase::get_weapon("medium_laser")}}}}};
    // Turns the remaining whole numbers, such as those inside the weapon, into reals too, so the
    // editor gets no integer to rely on.
    test::whole_numbers_as_reals(from_save);
    flow.player->mirror.set("Hunchback HBK-4G", Array{from_save});
    flow.open(MECH_BAY_SCREEN_SCENE);
    flow.press("EditButton");
    EXPECT_FALSE(flow.selection->has_selection()) << "nothing picked, nothing handed over";
    EXPECT_NE(flow.scene_as<MechBayScreen>(), nullptr);
    flow.press_row(flow.find<ItemList>("LoadoutsList"), 0);
    flow.press("EditButton");
    // The change of scene needs a frame before the editor can be found.
    flow.frames(1);
    auto* editor = flow.scene_as<MechBayUI>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(flow.selection->has_loadout()) << "the editor consumed the selection";
    // Location "4" is the left arm. The laser is at index 4, behind four entries that the editor
    // lists there itself, which gives five rows and "Slots: 5/12".
    ASSERT_EQ(editor->location_list(MechLoadout::LEFT_ARM)->get_item_count(), 5);
    EXPECT_EQ(editor->location_list(MechLoadout::LEFT_ARM)->get_item_text(4), "Medium Laser [D5]");
    EXPECT_EQ(editor->location_slots_label(MechLoadout::LEFT_ARM)->get_text(), "Slots: 5/12");
    // The laser is still counted as a weapon although its type arrived as a real number.
    EXPECT_NE(editor->stats_label()->get_parsed_text().find("Weapons: 1"), std::string::npos);
}
