// Every front-end screen drawn by the GL renderer under the offscreen driver, in landscape (1280 x 720)
// and portrait (720 x 1280), kept as "frontend_<screen>_<w>x<h>.png" to be looked at, and probed: every
// control that matters lies inside the window and the screen's main pieces do not overlap.
#include "engine/core/random.hpp"
#include "engine/core/ui/button.hpp"
#include "frontend/frontend_flow.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/mech_bay_screen.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend/team_setup.hpp"
#include "rules/component_database.hpp"
#include "support/screenshot.hpp"

#include <gtest/gtest.h>

using namespace vordane;
using vordane::test::Flow;
using vordane::test::FlowOptions;

namespace {

// Draws the front-end screens at two window sizes, saves the pictures and checks the layout. The
// test parameter gives the size, which the fixture uses for both the display and the Flow, so
// layout and picture agree. Tests bring a screen into a state, call shoot to render it and check
// named controls against the window, then compare main pieces with overlap. Loadouts come from
// saved_entry, which builds a real MechLoadout and adds the name, and write_store saves three of
// them before a scene that lists them is opened.
Dict saved_entry(const std::string& name, const std::string& mech, int tonnage, int engine,
                 std::initializer_list<std::pair<int, const char*>> parts) {
    MechLoadout loadout;
    loadout.mech_name = mech;
    loadout.mech_tonnage = tonnage;
    loadout.engine_rating = engine;
    for (const auto& [location, id] : parts)
        loadout.add_component(location, ComponentDatabase::get_component(id));
    Dict e = loadout.to_dict();
    e.set("name", name);
    return e;
}

// A failed assertion returns from this helper only; the test that called it is marked as failed
// but carries on.
void write_store() {
    Dict store;
    for (Dict e : {saved_entry("Brawler", "Hunchback HBK-4G", 50, 200,
                               {{MechLoadout::RIGHT_TORSO, "ac20"},
                                {MechLoadout::LEFT_ARM, "medium_laser"},
                                {MechLoadout::RIGHT_ARM, "medium_laser"},
                                {MechLoadout::LEFT_TORSO, "ac20_ammo"}}),
                   saved_entry("Scout", "Jenner JR7-D", 35, 245,
                               {{MechLoadout::LEFT_ARM, "medium_laser"},
                                {MechLoadout::RIGHT_ARM, "medium_laser"},
                                {MechLoadout::CENTER_TORSO, "srm4"}}),
                   saved_entry("Long Tom", "Catapult CPLT-C1", 65, 260,
                               {{MechLoadout::LEFT_TORSO, "lrm15"}, {MechLoadout::RIGHT_TORSO, "lrm15"}})})
        store.set(e.get_string("name"), e);
    // Entries are filed under the same name that they carry inside.
    ASSERT_TRUE(SavedLoadoutsStore::write(store));
}

// One window size in pixels, used as the parameter of the whole suite.
struct Shot {
    int width, height;
};

class FrontendScreens : public ::testing::TestWithParam<Shot> {
  protected:
    // Skipping here keeps the test body from running, so the tests can use the display without
    // checking for a renderer themselves.
    void SetUp() override {
        display = &test::display_for(size());
        if (!display->has_renderer()) GTEST_SKIP() << "no GL renderer";
    }

    // Renders the current frame, keeps it and checks the named controls lie inside the window.
    void shoot(Flow& flow, const std::string& screen, std::initializer_list<const char*> inside = {}) {
        // Runs two frames before drawing, so that the last input has been handled and the layout
        // has followed it.
        flow.frames(2);
        const Image img = test::render_frame(*display, *flow.h.tree);
        // The assertions here leave shoot but not the calling test, which goes on to its next
        // step.
        ASSERT_FALSE(img.is_empty());
        ASSERT_EQ(img.width, GetParam().width);
        ASSERT_EQ(img.height, GetParam().height);
        test::save_screenshot(img, test::shot_name("frontend", screen, size()));
        const Rect2 window{{0, 0}, size()};
        for (const char* control : inside) {
            Control* c = flow.find(control);
            // Names the control that could not be found and stops before its rectangle is asked
            // for.
            ASSERT_NE(c, nullptr) << control;
            const Rect2 r = c->get_global_rect();
            EXPECT_TRUE(test::inside(window, r)) << screen << ": " << control << " at " << r.position.x << ","
                                                 << r.position.y << " size " << r.size.x << "x" << r.size.y;
        }
    }

    // Two controls overlap when their ranges cross on both axes by more than half a pixel, so
    // touching edges and rounding do not count. If one ends at x = 100, a neighbour starting at
    // 99.6 passes because 99.6 is not below 99.5, while one starting at 99 overlaps if they also
    // cross vertically.
    static bool overlap(const Control* a, const Control* b) {
        const Rect2 ra = a->get_global_rect(), rb = b->get_global_rect();
        return ra.position.x < rb.end().x - 0.5f && rb.position.x < ra.end().x - 0.5f &&
               ra.position.y < rb.end().y - 0.5f && rb.position.y < ra.end().y - 0.5f;
    }

    static Vector2 size() {
        return {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    }
    // Gives the Flow the same size as the display, which the rectangle checks in shoot depend on.
    FlowOptions options() const {
        return FlowOptions{.width = GetParam().width, .height = GetParam().height};
    }
    // Points at the display that SetUp got from display_for; the fixture does not own it.
    MediaDisplay* display = nullptr;
};

} // namespace

TEST_P(FrontendScreens, MainMenuWithUserBarOptionsAndTutorialQuestion) {
    Flow flow(options());
    flow.player->progress = ProgressSummary{12, 1487, 1234567};
    flow.open(MAIN_MENU_SCENE);
    shoot(flow, "main_menu", {"UserBar", "LogoutButton", "NewGameButton", "QuitButton"});
    EXPECT_FALSE(overlap(flow.find("UserBar"), flow.find("Title")));
    EXPECT_FALSE(overlap(flow.find("NewGameButton"), flow.find("MechBayButton")));
    flow.press("OptionsButton");
    shoot(flow, "main_menu_options", {"OptionsPanel", "Slider0", "Slider2", "CloseButton"});
    // Looks for the button inside the options panel, so another control of the same name cannot be
    // hit. The panel is closed before the next button is pressed.
    flow.press(Flow::find_in(flow.scene_as<MainMenu>()->options_panel(), "CloseButton"));
    flow.press("NewGameButton");
    shoot(flow, "main_menu_tutorial", {"TutorialDialog"});
}

TEST_P(FrontendScreens, MainMenuSignedOutUnderTheSignInScreen) {
    FlowOptions o = options();
    o.real_accounts = true;
    Flow flow(o);
    flow.open(MAIN_MENU_SCENE);
    // Waits for the connection check for at most 60 frames, so a check that does not finish ends
    // in a failed test and not in an endless loop.
    for (int i = 0; i < 60 && !flow.auth->connection_check_done; ++i)
        flow.frames(1);
    // Gives the menu a little more time after the check before the overlay is expected.
    flow.h.advance(0.3);
    ASSERT_TRUE(flow.scene_as<MainMenu>()->overlay_shown());
    shoot(flow, "main_menu_login", {"AuthScreen"});
}

TEST_P(FrontendScreens, TeamSetupWithTwoLoadoutsAndARandomDesign) {
    Flow flow(options());
    write_store();
    flow.open(TEAM_SETUP_SCENE);
    auto* setup = flow.scene_as<TeamSetup>();
    setup->choose_saved_loadout("Brawler");
    setup->choose_saved_loadout("Long Tom");
    // A fixed seed makes the random part of the filling repeatable, so pictures from different
    // runs can be compared.
    Random::global().set_seed(7);
    // Slots 0 and 1 are taken, so this fills 2 and 3, from the remaining saved loadout and the
    // catalogue. Clearing slot 2 then puts an empty slot in the picture as well.
    setup->fill_random();
    setup->clear_slot(2);
    shoot(flow, "team_setup",
          {"LanceContainer", "MechListScroll", "StartBattleButton", "DifficultySelector"});
    EXPECT_FALSE(overlap(flow.find("LanceContainer"), flow.find("MechListScroll")));
    EXPECT_FALSE(overlap(flow.find("MechListScroll"), flow.find("Controls")));
    // Opens the drop-down, so the next picture shows the selector with its choices.
    flow.press("DifficultySelector");
    shoot(flow, "team_setup_difficulty", {"DifficultySelector"});
}

TEST_P(FrontendScreens, MechBayWithAPickedLoadoutAndTheDeleteQuestion) {
    Flow flow(options());
    write_store();
    flow.open(MECH_BAY_SCREEN_SCENE);
    // Taken before a row is picked, so the list is also seen without a chosen loadout.
    shoot(flow, "mech_bay_list", {"LoadoutsList", "CreateNewButton", "BackButton"});
    flow.press_row(flow.find<ItemList>("LoadoutsList"), 0);
    shoot(flow, "mech_bay", {"ListPanel", "DetailPanel", "EditButton", "DeleteButton"});

    EXPECT_FALSE(overlap(flow.find("ListPanel"), flow.find("DetailPanel")));
    // This only brings up the question; the test does not confirm it.
    flow.press("DeleteButton");
    shoot(flow, "mech_bay_delete", {"DeleteDialog"});
}

TEST_P(FrontendScreens, AdvancedEditorWithItsPopups) {
    Flow flow(options());
    write_store();
    flow.open(MECH_BAY_ADVANCED_SCENE);
    auto* editor = flow.scene_as<MechBayUI>();
    editor->get_current_loadout()->add_component(MechLoadout::RIGHT_TORSO,
                                                 ComponentDatabase::get_weapon("ac20"));
    editor->get_current_loadout()->add_component(MechLoadout::LEFT_ARM,
                                                 ComponentDatabase::get_weapon("medium_laser"));
    // The two weapons were added to the loadout directly. Loading its own dictionary back makes
    // the editor rebuild its rows, so that they appear in the picture.
    editor->load_loadout_from_dict(editor->get_current_loadout()->to_dict());
    shoot(flow, "editor",
          {"LocationsContainer", "SidePanel", "ApplyButton", "ChassisSelector", "WeightLabel"});
    EXPECT_FALSE(overlap(flow.find("LocationsContainer"), flow.find("SidePanel")));
    flow.press(editor->location_add_button(MechLoadout::LEFT_ARM));
    // Pressing the search field gives it the focus, which the typed text needs to arrive there.
    flow.press(editor->search_edit());
    flow.type("laser");
    // The index counts heading rows too, so 2 does not mean the third component.
    flow.press_row(editor->component_list(), 2);
    shoot(flow, "editor_add", {"AddComponentPopup"});
    // Closed before the next button is pressed, so the popups are pictured one at a time.
    editor->add_popup()->close();
    flow.press("SaveButton");
    shoot(flow, "editor_save", {"SavePopup"});
    editor->save_popup()->close();
    flow.press("LoadButton");
    shoot(flow, "editor_load", {"LoadPopup"});
}

// Runs every test of the suite twice, once per orientation.
INSTANTIATE_TEST_SUITE_P(Orientations, FrontendScreens, ::testing::Values(Shot{1280, 720}, Shot{720, 1280}),
                         [](const auto& info) {
                             // Turns the size into the last part of the test name: 1280 > 720
                             // gives "Landscape", 720 x 1280 gives "Portrait". GoogleTest needs
                             // these names to be unique, so a third size would need a name of its
                             // own.
                             return info.param.width > info.param.height ? "Landscape" : "Portrait";
                         });
