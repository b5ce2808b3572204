// The advanced loadout editor: its default chassis, the add popup's filters, removal by right click,
// saving and loading by name, and Apply.
#include "engine/core/engine_output.hpp"
#include "engine/core/ui/button.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend_flow.hpp"
#include "rules/component_database.hpp"
#include "rules/component_types.hpp"

using namespace vordane;
using vordane::test::Flow;

namespace {

// Plays the mech bay editor scene through a simulated front end and checks what the player would
// see: labels, list rows, popups and toasts. Tests start from an Editor, which opens the scene and
// keeps a pointer to its MechBayUI. They then act by simulated input through Flow or by calling
// the editor directly, and read the outcome back from its widgets and its current loadout. In the
// add popup's list, headings and components share the same rows; a row without a record is a
// heading. Where a test changes the loadout object itself, the editor must reload it or reopen the
// popup before its rows are checked.
std::vector<std::string> texts(const ItemList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->get_item_count(); ++i)
        out.push_back(list->get_item_text(i));
    return out;
}

// Compares the whole row text, so the caller passes the heading with its arrow and exact capitals.
bool lists_header(const ItemList* list, const std::string& header) {
    for (const std::string& t : texts(list))
        if (t == header) return true;
    return false;
}

// Matches on the record's id rather than the row text, which also carries weight and slots.
// Heading rows have a null record and are passed over.
bool lists_component(const MechBayUI& editor, const std::string& id) {
    for (int i = 0; i < editor.component_list()->get_item_count(); ++i)
        if (const Dict* r = editor.component_row_record(i); r && r->get_string("id") == id) return true;
    return false;
}

// Opens the editor once per test. The pointer is set only in the constructor, so after another
// flow.open it no longer stands for the scene on screen and must not be used.
struct Editor {
    Editor() {
        flow.open(MECH_BAY_ADVANCED_SCENE);
        ui = flow.scene_as<MechBayUI>();
    }
    Flow flow;
    MechBayUI* ui = nullptr;
};

} // namespace

TEST(MechBayUI, OpensOnTheHunchbackWithItsWeightSlotsAndAValidLoadout) {
    Editor e;
    // Stops the test here if the scene did not open as a MechBayUI; the lines below use the
    // pointer without checking it.
    ASSERT_NE(e.ui, nullptr);
    EXPECT_EQ(e.ui->chassis_selector()->get_selected(), 4);
    EXPECT_EQ(e.ui->chassis_selector()->get_item_text(4), "Hunchback HBK-4G (50 tons)");
    // The three figures hang together: 50 - 18.5 = 31.5 tons.
    EXPECT_EQ(e.ui->weight_label()->get_text(), "Weight: 18.5 / 50 tons (31.5 available)");
    // The centre torso's 10 is the sum of its fixed rows checked below, 6 for the engine and 4 for
    // the gyro. The side torsos start empty.
    const std::vector<std::pair<int, const char*>> slots = {
        {MechLoadout::CENTER_TORSO, "Slots: 10/12"}, {MechLoadout::HEAD, "Slots: 4/6"},
        {MechLoadout::LEFT_ARM, "Slots: 4/12"},      {MechLoadout::RIGHT_ARM, "Slots: 4/12"},
        {MechLoadout::LEFT_LEG, "Slots: 4/6"},       {MechLoadout::RIGHT_LEG, "Slots: 4/6"},
        {MechLoadout::LEFT_TORSO, "Slots: 0/12"},    {MechLoadout::RIGHT_TORSO, "Slots: 0/12"}};
    for (const auto& [location, text] : slots)
        EXPECT_EQ(e.ui->location_slots_label(location)->get_text(), text) << location;
    EXPECT_EQ(texts(e.ui->location_list(MechLoadout::CENTER_TORSO)),
              (std::vector<std::string>{"[FIXED] Engine (6 slots)", "[FIXED] Gyro (4 slots)"}));
    // A valid loadout gives one row saying so, not an empty list.
    EXPECT_EQ(texts(e.ui->validation_list()), std::vector<std::string>{"✓ Loadout válido"});
    EXPECT_EQ(e.ui->toast()->get_text(), "Mech cargado: Hunchback HBK-4G");

    // The Urbanmech's small engine takes no slots.
    e.flow.press(e.ui->chassis_selector());
    // Picks from the opened drop-down as a player would, instead of calling choose_chassis, so the
    // selector's own route to the editor is covered too.
    Node* list = Flow::find_in(e.ui->chassis_selector(), "List");
    e.flow.press(dynamic_cast<Control*>(list->get_child(2)));
    EXPECT_EQ(e.ui->get_current_loadout()->mech_name, "Urbanmech UM-R60");
    EXPECT_EQ(texts(e.ui->location_list(MechLoadout::CENTER_TORSO)),
              std::vector<std::string>{"[FIXED] Gyro (4 slots)"});
}

TEST(MechBayUI, TheAddPopupListsWhatFitsTheLocation) {
    Editor e;
    e.flow.press(e.ui->location_add_button(MechLoadout::LEFT_LEG));
    EXPECT_EQ(e.ui->toast()->get_text(), "Mech cargado: Hunchback HBK-4G")
        << "the + button plays no click, shows no toast";
    // No weapon that fires through the weapon rules goes into a leg (TAG and NARC are special kit).
    for (int i = 0; i < e.ui->component_list()->get_item_count(); ++i) {
        // Heading rows have no record and hold no type to check.
        if (const Dict* r = e.ui->component_row_record(i)) {
            EXPECT_FALSE(ComponentTypes::is_ranged_weapon_type(static_cast<int>(r->get_int("type"))))
                << r->get_string("name");
        }
    }
    // With no ballistic weapon left to offer, the heading goes as well, while groups that still
    // have rows keep theirs.
    EXPECT_FALSE(lists_header(e.ui->component_list(), "▼ BALLISTIC"));
    EXPECT_TRUE(lists_header(e.ui->component_list(), "▼ AMMO"));
    EXPECT_TRUE(lists_header(e.ui->component_list(), "▼ EQUIPMENT"));
    EXPECT_FALSE(lists_component(*e.ui, "case"));
    e.ui->add_popup()->close();
    // Closing the popup also forgets the location it was opened for.
    EXPECT_FALSE(e.ui->target_location().has_value());
    for (int location : {MechLoadout::LEFT_TORSO, MechLoadout::RIGHT_TORSO, MechLoadout::CENTER_TORSO}) {
        e.ui->open_add_popup(location);
        // One comparison covers both outcomes: "case" must be listed for the two side torsos and
        // missing for the centre torso.
        EXPECT_EQ(lists_component(*e.ui, "case"), location != MechLoadout::CENTER_TORSO) << location;
        e.ui->add_popup()->close();
    }

    // One free slot left in the centre torso: only one-slot lasers that fit the weight are offered.
    ASSERT_TRUE(e.ui->get_current_loadout()->add_component(MechLoadout::CENTER_TORSO,
                                                           ComponentDatabase::get_weapon("small_laser")));
    // Opened after the laser went in, so the list is worked out from 11 of 12 slots in use: the 10
    // fixed ones plus 1.
    e.ui->open_add_popup(MechLoadout::CENTER_TORSO);
    // Typed in capitals while the names contain "Laser", so the search has to ignore case.
    e.ui->set_search_text("LASER");
    // The loop sorts the rows into headings, kept in order, and components, which are checked and
    // counted.
    std::vector<std::string> headers;
    int lasers = 0;
    for (int i = 0; i < e.ui->component_list()->get_item_count(); ++i) {
        const Dict* r = e.ui->component_row_record(i);
        if (r == nullptr) {
            headers.push_back(e.ui->component_list()->get_item_text(i));
            continue;
        }
        EXPECT_NE(r->get_string("name").find("Laser"), std::string::npos);
        EXPECT_EQ(r->get_int("slots"), 1) << r->get_string("name");
        ++lasers;
    }
    // Without a minimum count, an empty list would pass, because the checks inside the loop would
    // not run.
    EXPECT_GE(lasers, 6);
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front(), "▼ ENERGY");
    EXPECT_FALSE(lists_header(e.ui->component_list(), "▼ BALLISTIC"));
    // Compares the complete text, so any change to the row's format shows up here.
    bool medium_row = false;
    for (const std::string& t : texts(e.ui->component_list()))
        medium_row = medium_row || t == "Medium Laser (1.0t, 1s, D5, H5)";
    EXPECT_TRUE(medium_row);
}

TEST(MechBayUI, AddAndRemoveByRightClickButNeverAFixedRow) {
    Editor e;
    // Nothing has been selected yet, so the call must answer with a toast and add nothing.
    e.ui->add_selected_component();
    EXPECT_EQ(e.ui->toast()->get_text(), "Selecciona un componente primero");
    e.flow.press(e.ui->location_add_button(MechLoadout::RIGHT_ARM));
    e.ui->set_search_text("Medium Laser");
    // The row number has to be searched for because headings take up rows too. It stays at -1 when
    // the id is not found, which the assertion below catches before the row is pressed.
    int row = -1;
    for (int i = 0; i < e.ui->component_list()->get_item_count(); ++i)
        if (const Dict* r = e.ui->component_row_record(i); r && r->get_string("id") == "medium_laser")
            row = i;
    ASSERT_GE(row, 0);
    e.flow.press_row(e.ui->component_list(), row);
    e.flow.press(Flow::find_in(e.ui->add_popup(), "AddButton"));
    EXPECT_EQ(e.ui->toast()->get_text(), "Componente añadido: Medium Laser");
    ItemList* arm = e.ui->location_list(MechLoadout::RIGHT_ARM);
    // The arm starts with four fixed rows, so the new laser is the fifth, at index 4.
    ASSERT_EQ(arm->get_item_count(), 5);
    // The laser adds 1 ton: 18.5 + 1.0 = 19.5, which leaves 50 - 19.5 = 30.5.
    EXPECT_EQ(e.ui->weight_label()->get_text(), "Weight: 19.5 / 50 tons (30.5 available)");
    // Row 0 is one of the fixed rows, so the right click must be refused and the count must stay
    // at 5.
    e.flow.press_row(arm, 0, MouseButton::RIGHT);
    EXPECT_EQ(e.ui->toast()->get_text(), "No puedes eliminar componentes fijos");
    EXPECT_EQ(arm->get_item_count(), 5);
    e.flow.press_row(arm, 4, MouseButton::LEFT);
    EXPECT_EQ(arm->get_item_count(), 5) << "a left click removes nothing";
    e.flow.press_row(arm, 4, MouseButton::RIGHT);
    EXPECT_EQ(e.ui->toast()->get_text(), "Componente eliminado");
    EXPECT_EQ(arm->get_item_count(), 4);

    // On a touch screen a long press on a row does what the right button does.
    ASSERT_TRUE(e.ui->get_current_loadout()->add_component(MechLoadout::RIGHT_ARM,
                                                           ComponentDatabase::get_weapon("medium_laser")));
    // The laser was added to the loadout object, not through the editor. Handing the loadout's own
    // dictionary back makes the editor rebuild its rows, so that there is a fifth row to press.
    e.ui->load_loadout_from_dict(e.ui->get_current_loadout()->to_dict());
    arm = e.ui->location_list(MechLoadout::RIGHT_ARM);
    ASSERT_EQ(arm->get_item_count(), 5);
    // An item's rectangle is relative to the list, while input events need a window position, so
    // the list's own position is added.
    const Vector2 at = arm->get_global_rect().position + arm->get_item_rect(4).center();
    // Presses the left button, lets the given time pass with it held, releases it, then runs one
    // frame so the result can be read.
    auto hold = [&](double seconds) {
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        e.flow.h.tree->push_input(down);
        e.flow.h.advance(seconds);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        e.flow.h.tree->push_input(up);
        e.flow.frames(1);
    };
    hold(0.2);
    EXPECT_EQ(arm->get_item_count(), 5) << "a tap removes nothing";
    // Together with the tap above, this places the long press limit somewhere between 0.2 and 0.6
    // seconds.
    hold(0.6);
    EXPECT_EQ(arm->get_item_count(), 4);
}

TEST(MechBayUI, SavingLoadingAndDeletingByName) {
    Editor e;
    // With the player marked as loaded, saving also fills the mirror, which the last check of this
    // test relies on.
    e.flow.player->loaded = true;
    e.ui->open_load_popup();
    EXPECT_EQ(e.ui->toast()->get_text(), "No hay loadouts guardados");
    e.ui->open_save_popup();
    // A name made only of spaces counts as no name. The popup stays open so that another can be
    // typed.
    e.ui->save_name_edit()->set_text("   ");
    e.ui->confirm_save();
    EXPECT_EQ(e.ui->toast()->get_text(), "Debes introducir un nombre");
    EXPECT_TRUE(e.ui->save_popup()->is_visible());
    // The field opens holding the mech's name, all selected, with the focus: typing replaces it.
    for (int i = 0; i < 2; ++i) {
        // The second pass saves under the same name again; the key list below must still hold
        // "Brawler" once.
        e.ui->open_save_popup();
        EXPECT_EQ(e.ui->save_name_edit()->get_text(), "Hunchback HBK-4G");
        EXPECT_TRUE(e.ui->save_name_edit()->has_focus());
        EXPECT_TRUE(e.ui->save_name_edit()->has_selection());
        e.flow.type("Brawler");
        // Enter in the name field confirms the save without pressing a button.
        e.flow.key(keys::ENTER);
    }
    // Entry 19 is the Atlas, as the load list shows further down.
    e.ui->choose_chassis(19);
    e.ui->open_save_popup();
    e.ui->save_name_edit()->set_text("Tank");
    e.ui->confirm_save();
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), (std::vector<std::string>{"Brawler", "Tank"}));

    e.ui->open_load_popup();
    EXPECT_EQ(texts(e.ui->load_list()), (std::vector<std::string>{"Brawler (Hunchback HBK-4G, 50 tons)",
                                                                  "Tank (Atlas AS7-D, 100 tons)"}));
    // Opening the popup selects no row, so confirming straight away must ask for one.
    e.ui->confirm_load();
    EXPECT_EQ(e.ui->toast()->get_text(), "Selecciona un loadout primero");
    e.flow.press_row(e.ui->load_list(), 0);
    e.flow.press(Flow::find_in(e.ui->load_popup(), "LoadConfirmButton"));
    EXPECT_EQ(e.ui->toast()->get_text(), "Loadout 'Brawler' cargado");
    EXPECT_EQ(e.ui->get_current_loadout()->mech_name, "Hunchback HBK-4G");
    // A successful load closes the popup, unlike the delete below, which leaves it open with its
    // list refreshed.
    EXPECT_FALSE(e.ui->load_popup()->is_visible());

    e.ui->open_load_popup();
    e.flow.press_row(e.ui->load_list(), 1);
    e.flow.press(Flow::find_in(e.ui->load_popup(), "DeleteButton"));
    EXPECT_EQ(e.ui->toast()->get_text(), "Loadout 'Tank' eliminado");
    EXPECT_TRUE(e.ui->load_popup()->is_visible());
    EXPECT_EQ(texts(e.ui->load_list()), std::vector<std::string>{"Brawler (Hunchback HBK-4G, 50 tons)"});
    // The editor's delete leaves the player's mirror alone.
    EXPECT_EQ(e.flow.player->mirror.get("Atlas AS7-D").array().size(), 1u);
}

TEST(MechBayUI, ApplyHandsOnlyAValidLoadoutToTheNextBattles) {
    Editor e;
    int applied = 0;
    // Counts the signal, so a refused Apply can be told from an accepted one.
    e.ui->loadout_applied.connect([&](const MechLoadout&) { ++applied; });
    // Overweight: a Locust carrying an AC/20.
    e.ui->choose_chassis(0);
    // Goes straight to the loadout, because the add popup offers only parts that fit the weight.
    e.ui->get_current_loadout()->add_component(MechLoadout::RIGHT_TORSO,
                                               ComponentDatabase::get_weapon("ac20"));
    e.flow.press("ApplyButton");
    EXPECT_EQ(e.ui->toast()->get_text(), "El loadout tiene errores, corrígelos primero");
    EXPECT_FALSE(e.flow.selection->has_selection());
    EXPECT_EQ(applied, 0);

    // Choosing a chassis replaces the overweight loadout with that chassis's default, which is
    // valid.
    e.ui->choose_chassis(4);
    e.flow.press("ApplyButton");
    EXPECT_EQ(e.ui->toast()->get_text(), "Loadout aplicado al mech");
    ASSERT_TRUE(e.flow.selection->has_loadout());
    EXPECT_EQ(e.flow.selection->get_selected_loadout().get_string("mech_name"), "Hunchback HBK-4G");
    EXPECT_EQ(applied, 1);
    // Battles read the selection without taking it.
    std::vector<MechData> lance = LanceData::load_player_lance_data(e.flow.h.tree.get(), nullptr);
    // One loadout is applied, yet the lance still has four mechs.
    EXPECT_EQ(lance.size(), 4u);
    EXPECT_TRUE(e.flow.selection->has_loadout());
    // Opening the editor again consumes it.
    e.flow.open(MECH_BAY_ADVANCED_SCENE);
    EXPECT_FALSE(e.flow.selection->has_loadout());
}

TEST(MechBayUI, TheToastFadesAfterTwoSecondsAndAnEmptyDictionaryLoadsNothing) {
    Editor e;
    e.ui->show_message("Hola", frontend_colors::VALID);
    e.flow.h.advance(1.9);
    EXPECT_TRUE(e.ui->toast()->is_visible());
    // Time adds up across these calls: still visible at 1.9 and 1.9 + 0.4 = 2.3 seconds, gone at
    // 2.6. The fade therefore starts before the toast is hidden and ends between the last two
    // points.
    e.flow.h.advance(0.4);
    EXPECT_TRUE(e.ui->toast()->is_visible());
    e.flow.h.advance(0.3);
    EXPECT_FALSE(e.ui->toast()->is_visible());
    // Has to exist before the call below, so that it catches the error the call prints.
    OutputCapture out;
    EXPECT_FALSE(e.ui->load_loadout_from_dict(Dict{}));
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_NE(out.errors[0].find("Datos de loadout inválidos o vacíos"), std::string::npos);
    // The single-file form reads back what it wrote.
    e.ui->choose_chassis(12);
    ASSERT_TRUE(e.ui->save_loadout("user://one_loadout.bin"));
    // Switches to another mech first, so the Catapult's name can only come back from the file.
    e.ui->choose_chassis(0);
    ASSERT_TRUE(e.ui->load_loadout("user://one_loadout.bin"));
    EXPECT_EQ(e.ui->get_current_loadout()->mech_name, "Catapult CPLT-C1");
    EXPECT_FALSE(e.ui->load_loadout("user://missing.bin"));
}
