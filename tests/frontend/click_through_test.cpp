// The player's ways through the real front-end screens, driven by synthetic pointer events at the
// controls' screen rectangles: New Game to a battle with the chosen lance and difficulty, and the
// advanced editor's saved loadout showing up in the mech bay.
#include "account/auth_screen.hpp"
#include "battle/battle_ai.hpp"
#include "battle/battle_scene.hpp"
#include "battle/support/battle_player_driver.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "frontend/loadout_conversion.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/mech_bay_screen.hpp"
#include "frontend/mech_bay_ui.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend/team_setup.hpp"
#include "frontend_flow.hpp"
#include "rules/component_database.hpp"

using namespace vordane;
using vordane::test::Flow;
using vordane::test::FlowOptions;

namespace {

// Goes through MechLoadout and to_dict so that the entry has the shape the loadout class itself
// writes. The single medium laser is what the battle test later counts as one weapon.
Dict saved(const std::string& mech_name, int tonnage, int engine) {
    MechLoadout loadout;
    loadout.mech_name = mech_name;
    loadout.mech_tonnage = tonnage;
    loadout.engine_rating = engine;
    loadout.add_component(MechLoadout::LEFT_ARM, ComponentDatabase::get_weapon("medium_laser"));
    return loadout.to_dict();
}

} // namespace

// The parameter is the window's width and height, so each flow is clicked through in both layouts.
class ClickThrough : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ClickThrough, NewGameSkipTutorialTeamSetupTwoMechsAndHardOpensTheBattleWithThem) {
    Flow flow(FlowOptions{.width = GetParam().first, .height = GetParam().second});
    Dict store;
    for (auto [name, mech, tons, engine] :
         std::vector<std::tuple<const char*, const char*, int, int>>{{"Brawler", "Hunchback HBK-4G", 50, 200},
                                                                     {"Scout", "Jenner JR7-D", 35, 245},
                                                                     {"Tank", "Atlas AS7-D", 100, 300}}) {
        Dict e = saved(mech, tons, engine);
        // The loadout's name is separate from the mech's: the entry "Tank" holds an "Atlas AS7-D".
        // The name is written both as the key and inside the entry, and the battle's mechs carry
        // it as mech_name.
        e.set("name", name);
        store.set(name, e);
    }
    // Written before any screen opens, so that team setup finds the three entries. Only two are
    // picked, which leaves "Scout" to show that unpicked loadouts stay out of the battle.
    ASSERT_TRUE(SavedLoadoutsStore::write(store));

    flow.open(MAIN_MENU_SCENE);
    ASSERT_NE(flow.scene_as<MainMenu>(), nullptr);
    flow.press("NewGameButton");
    AcceptDialog* question = flow.find<AcceptDialog>("TutorialDialog");
    ASSERT_TRUE(question->is_visible());
    flow.press(question->get_cancel_button());
    EXPECT_EQ(flow.tutorial->skips, 1);
    // The press only asks for the new scene; a frame has to pass before it is the current one.
    flow.frames(1);
    ASSERT_NE(flow.scene_as<TeamSetup>(), nullptr);

    // Two saved loadouts by their list buttons, in the order picked.
    auto list_button = [&](const std::string& prefix) -> Button* {
        for (Node* n : flow.find("MechList")->get_children())
            if (auto* b = dynamic_cast<Button*>(n);
                b && b->is_visible() && b->get_text().rfind(prefix, 0) == 0)
                return b;
        return nullptr;
    };
    flow.press(list_button("Tank - "));
    flow.press(list_button("Brawler - "));
    EXPECT_TRUE(list_button("✓ Tank - ")->is_disabled());
    auto* selector = flow.find<OptionButton>("DifficultySelector");
    flow.press(selector);
    Button* hard = nullptr;
    // The choices are buttons under the selector's "List" node, searched after the press that
    // opens it. Index 2, checked next, has to arrive in the battle as HARD.
    for (Node* n : Flow::find_in(selector, "List")->get_children())
        if (auto* b = dynamic_cast<Button*>(n); b && b->get_text() == "Hard") hard = b;
    flow.press(hard);
    EXPECT_EQ(flow.scene_as<TeamSetup>()->selected_difficulty(), 2);
    // The real single-player battle, with a HUD that deploys and rolls initiative as a player does.
    BattleScene::register_scenes();
    // Must be in place before the start button is pressed, because the battle scene takes its HUD
    // from this factory. With play_turns off the driver is not asked to play the turns that
    // follow.
    set_battle_hud_factory([] {
        auto driver = std::make_unique<test::BattlePlayerDriver>();
        driver->play_turns = false;
        return driver;
    });
    flow.press("StartBattleButton");
    flow.frames(2);
    // The factory is shared state, so it is reset as soon as the battle has its HUD; otherwise
    // later battles would get this driver too.
    set_battle_hud_factory({});
    auto* battle = flow.scene_as<BattleScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(flow.h.tree->current_scene_path(), BATTLE_SCENE_SIMPLE);
    std::vector<std::string> deployed;
    // The list is filtered by the "team" tag to leave the player's mechs. The expected order is
    // the order of picking, Tank then Brawler, and not the order in which the entries were stored.
    for (const Mech* m : battle->mechs_to_deploy)
        if (m->get_meta("team").as_string() == "player") deployed.push_back(m->mech_name);
    EXPECT_EQ(deployed, (std::vector<std::string>{"Tank", "Brawler"}));

    // At most 2400 steps of 1/30 second, or 80 simulated seconds; the assertion after the loop
    // tells a start from a timeout.
    for (int i = 0; i < 60 * 40 && !battle->battle_started; ++i)
        flow.h.advance(1.0 / 30.0, 1.0 / 30.0);
    ASSERT_TRUE(battle->battle_started) << "deployment and the first initiative roll";
    std::vector<std::string> fielded;
    for (const Mech* m : battle->player_mechs)
        fielded.push_back(m->mech_name);
    EXPECT_EQ(fielded, (std::vector<std::string>{"Tank", "Brawler"}));
    // An engine rating of 300 over 100 tons gives 3. The Brawler's 200 over 50 would give 4, so
    // this also confirms that slot 0 is the Tank.
    EXPECT_EQ(battle->player_mechs[0]->walk_mp, 3);
    EXPECT_EQ(battle->player_mechs[0]->heat_capacity, 30);
    EXPECT_EQ(battle->player_mechs[1]->weapons.size(), 1u);
    ASSERT_NE(battle->battle_ai, nullptr);
    EXPECT_EQ(battle->battle_ai->difficulty, BattleAI::Difficulty::HARD);
    EXPECT_FALSE(battle->is_tutorial_mode());
}

TEST_P(ClickThrough, AdvancedLoadoutBuildSaveAndTheMechBayListsIt) {
    Flow flow(FlowOptions{.width = GetParam().first, .height = GetParam().second});
    // Set before the menu opens; the save made below is then expected in this player's mirror as
    // well as in the store.
    flow.player->loaded = true;
    flow.open(MAIN_MENU_SCENE);
    flow.press("AdvancedLoadoutButton");
    flow.frames(1);
    auto* editor = flow.scene_as<MechBayUI>();
    ASSERT_NE(editor, nullptr);

    flow.press(editor->location_add_button(MechLoadout::LEFT_ARM));
    ASSERT_TRUE(editor->add_popup()->is_visible());
    // The press gives the search field the focus, without which the typed text would not reach it.
    flow.press(editor->search_edit());
    flow.type("medium laser");
    ItemList* components = editor->component_list();
    int row = -1;
    // The opening parenthesis ends the name, so longer names that begin with "Medium Laser" do not
    // match, nor does an "ER Medium Laser". The row stays -1 when nothing matches and the
    // assertion stops the test before the press.
    for (int i = 0; i < components->get_item_count(); ++i)
        if (components->get_item_text(i).rfind("Medium Laser (", 0) == 0) row = i;
    ASSERT_GE(row, 0);
    flow.press_row(components, row);
    flow.press(Flow::find_in(editor->add_popup(), "AddButton"));
    EXPECT_FALSE(editor->add_popup()->is_visible());
    // The new weapon is appended at index 4, behind the four entries the left arm already had.
    ASSERT_EQ(editor->location_list(MechLoadout::LEFT_ARM)->get_item_count(), 5);
    EXPECT_EQ(editor->location_list(MechLoadout::LEFT_ARM)->get_item_text(4), "Medium Laser [D5]");

    flow.press("SaveButton");
    ASSERT_TRUE(editor->save_popup()->is_visible());
    EXPECT_EQ(editor->save_name_edit()->get_text(), "Hunchback HBK-4G");
    flow.key(keys::BACKSPACE);
    EXPECT_EQ(editor->save_name_edit()->get_text(), "") << "the whole selected name goes at once";
    // The surrounding spaces are typed on purpose: the toast and the store's key must both show
    // the trimmed "Brawler".
    flow.type("  Brawler ");
    flow.press(Flow::find_in(editor->save_popup(), "SaveConfirmButton"));
    EXPECT_FALSE(editor->save_popup()->is_visible());
    EXPECT_EQ(editor->toast()->get_text(), "Loadout 'Brawler' guardado");
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), std::vector<std::string>{"Brawler"});
    // The mirror is keyed by mech name and holds an array of loadouts for each, whereas the store
    // is keyed by loadout name.
    EXPECT_EQ(flow.player->mirror.get("Hunchback HBK-4G").array().size(), 1u);

    flow.press("BackButton");
    flow.frames(1);
    ASSERT_NE(flow.scene_as<MainMenu>(), nullptr);
    flow.press("MechBayButton");
    flow.frames(1);
    auto* bay = flow.scene_as<MechBayScreen>();
    ASSERT_NE(bay, nullptr);
    auto* list = flow.find<ItemList>("LoadoutsList");
    ASSERT_EQ(list->get_item_count(), 1);
    EXPECT_EQ(list->get_item_text(0), "▸ Brawler\n  [Hunchback HBK-4G - 50 tons]");
    flow.press_row(list, 0);
    EXPECT_EQ(bay->selected_loadout_name(), "Brawler");
    EXPECT_EQ(flow.find<Label>("MechNameLabel")->get_text(), "⬢ Hunchback HBK-4G");
}

INSTANTIATE_TEST_SUITE_P(LandscapeAndPortrait, ClickThrough,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}), [](const auto& info) {
                             // The comparison turns 1280 by 720 into "Landscape" and 720 by 1280
                             // into "Portrait". Names must be unique within a suite, so a second
                             // size of either shape would need a finer rule.
                             return info.param.first > info.param.second ? "Landscape" : "Portrait";
                         });

TEST(ClickThroughWithAccounts, GuestSignInBuildsTheMenuAndASavedLoadoutReachesThePlayersMirror) {
    Flow flow(FlowOptions{.real_accounts = true});
    flow.open(MAIN_MENU_SCENE);
    auto* menu = flow.scene_as<MainMenu>();
    ASSERT_TRUE(menu->overlay_shown());
    AuthScreen* screen = AuthScreen::find_in(*menu);
    ASSERT_NE(screen, nullptr);
    // Offline without a backend client: the buttons come alive once the mode is decided.
    for (int i = 0; i < 60 && !flow.auth->connection_check_done; ++i)
        flow.frames(1);
    flow.h.advance(0.3);
    ASSERT_FALSE(screen->guest_button()->is_disabled());
    flow.press(screen->guest_button());
    flow.frames(2);
    ASSERT_TRUE(flow.auth->is_authenticated());
    EXPECT_FALSE(menu->overlay_shown());
    EXPECT_TRUE(menu->menu_built());
    ASSERT_NE(flow.data->progress(), nullptr) << "the guest's save was loaded";
    const std::string bar = menu->user_info_label()->get_text();
    // The search text leaves out the player's name in front and the CT amount behind, so neither
    // is fixed by the test.
    EXPECT_NE(bar.find("  |  Lv.1  |  ELO: 1000  |  CT: "), std::string::npos) << bar;

    flow.press("AdvancedLoadoutButton");
    flow.frames(1);
    auto* editor = flow.scene_as<MechBayUI>();
    ASSERT_NE(editor, nullptr);
    flow.press("SaveButton");
    // Confirms without touching the name field, so the mech's own name becomes both the mirror's
    // key and the loadout's name.
    flow.press(Flow::find_in(editor->save_popup(), "SaveConfirmButton"));
    // This reference points into the player's data, which logout drops, so it is read only before
    // that step.
    const Dict& mirror = flow.data->inventory()->saved_loadouts;
    ASSERT_TRUE(mirror.has("Hunchback HBK-4G"));
    EXPECT_EQ(mirror.get("Hunchback HBK-4G").array()[0].get_string("name"), "Hunchback HBK-4G");
    EXPECT_TRUE(flow.data->is_dirty());

    flow.press("BackButton");
    flow.frames(1);
    flow.press("LogoutButton");
    flow.frames(1);
    EXPECT_FALSE(flow.auth->is_authenticated());
    EXPECT_EQ(flow.data->progress(), nullptr) << "logout saved and dropped the player's data";
    // The scene is fetched afresh because the menu pointer from the start belonged to the scene
    // that the editor replaced.
    ASSERT_NE(flow.scene_as<MainMenu>(), nullptr);
    EXPECT_TRUE(flow.scene_as<MainMenu>()->overlay_shown());
}
