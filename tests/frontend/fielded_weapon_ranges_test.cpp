// The weapon selector over units built from what the player can field: a mech-library variant (what team
// setup's random design draws, "range_*" bands) and a saved loadout converted by team setup ("*_range"
// bands). At several ranges each weapon's switch, row text and popup bands follow the weapon's own
// ranges, a weapon out of range names no target number, and a long-range weapon fires at its real range.
#include "battle/battle_combat_executor.hpp"
#include "battle/battle_scene.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "frontend/loadout_conversion.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend/team_setup.hpp"
#include "frontend_flow.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/hud_player.hpp"
#include "hud/hud_test_support.hpp"
#include "rules/component_types.hpp"
#include "rules/weapon_ranges.hpp"

#include <map>
#include <sstream>

using namespace vordane;
using namespace vordane::test;
using vordane::test::Flow;
using vordane::test::FlowOptions;

namespace {

// Components carry just a name and a type, with no ranges, so the bands expected in the test have
// to be supplied when the loadout is converted. Location keys are strings, as in stored data.
Dict saved_loadout() {
    using T = ComponentTypes;
    auto component = [](const char* name, int type) { return Dict{{"name", name}, {"type", type}}; };
    return Dict{{"mech_name", "Hunchback HBK-4G"},
                {"mech_tonnage", 50},
                {"engine_rating", 200},
                {"heat_sinks", 10},
                {"loadout", Dict{{"2", Array{component("Large Laser", T::WEAPON_ENERGY)}},
                                 {"3", Array{component("LRM 15", T::WEAPON_MISSILE)}},
                                 {"4", Array{component("Small Laser", T::WEAPON_ENERGY)}}}}};
}

// Holds one Locust as the target and fields attackers on demand. The scene owns the units; the
// pointers here are only borrowed and become stale when the scene is freed.
struct FieldedWeapons : HudFixture {
    Mech* target = nullptr;
    BattleWeaponSelectorPanel* panel = nullptr;
    MechFactory factory;

    Mech* field(const Dict& row) { return scene->add_child_as(factory.create_for_deployment(row, "player")); }
    // Separate from the usual set-up because the test builds a new scene for each window size,
    // which also renews target and panel.
    void build_at(Vector2 size) {
        HudFixture::build(size);
        target = scene->add_child_as(make_unit("Locust"));
        scene->enemy_mechs.push_back(target);
        panel = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
        ASSERT_TRUE(panel);
    }
    // A row knows its weapon only by index into the unit's weapons, so the name is looked up
    // through that index. The first match wins if a weapon is carried twice, and null means no
    // row. The result points into the panel's rows and should be fetched again after each opening.
    const BattleWeaponSelectorPanel::Row* row_of(const Mech& unit, const std::string& weapon) const {
        for (const auto& r : panel->get_rows())
            if (unit.weapons[static_cast<size_t>(r.weapon_index)].get_string("name") == weapon) return &r;
        return nullptr;
    }
};

} // namespace

TEST_F(FieldedWeapons, EachWeaponShowsAndFiresAtItsOwnRangesFromEitherKeyFamily) {
    struct Case {
        const char* source;
        const char* weapon;
        int range;
        bool fires;
        // Three bands separated by spaces, split again where the popup is checked. They describe
        // the range table alone: the LRM 20 shows 1-7 even though it cannot fire at 5.
        const char* bands; // short, medium and long as the popup gives them
    };
    // Several cases sit on an edge: the ER Large Laser fires at 25, the last hex of its long band,
    // and not at 26. The LRM 20 is refused at 5 but fires at 21, so both ends of a range are
    // covered.
    const Case cases[] = {
        // A library variant, as team setup's random design draws it.
        {"Kit Fox", "ER Large Laser", 10, true, "1-8 9-15 16-25"},
        {"Kit Fox", "ER Large Laser", 25, true, "1-8 9-15 16-25"},
        {"Kit Fox", "ER Large Laser", 26, false, "1-8 9-15 16-25"},
        {"Kit Fox", "ER Medium Laser", 15, true, "1-5 6-10 11-15"},
        {"Kit Fox", "Machine Gun", 3, true, "1-1 2-2 3-3"},
        {"Kit Fox", "Machine Gun", 6, false, "1-1 2-2 3-3"},
        {"Mad Cat", "LRM 20", 5, false, "1-7 8-14 15-21"}, // inside its minimum range
        {"Mad Cat", "LRM 20", 21, true, "1-7 8-14 15-21"},
        {"Mad Cat", "Medium Pulse Laser", 7, false, "1-2 3-4 5-6"},
        // A saved loadout, converted by team setup.
        {"loadout", "Large Laser", 12, true, "1-5 6-10 11-15"},
        {"loadout", "LRM 15", 6, true, "1-7 8-14 15-21"},
        {"loadout", "Small Laser", 4, false, "1-1 2-2 3-3"},
    };
    for (Vector2 window : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        build_at(window);
        // Fielded again for each window, since the previous units went with their scene. Library
        // rows and the converted loadout pass through the same factory call, so only the source of
        // the ranges differs.
        const std::map<std::string, Mech*> units = {
            {"Kit Fox", field(MechBayManager::library_row("Kit Fox", "Kit Fox Prime"))},
            {"Mad Cat", field(MechBayManager::library_row("Mad Cat", "Timber Wolf Prime"))},
            {"loadout", field(LoadoutConversion::convert("Longshot", saved_loadout()))},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.source) + " " + c.weapon + " at " + std::to_string(c.range) + ", " +
                         std::to_string(static_cast<int>(window.x)));
            Mech* unit = units.at(c.source);
            scene->player_mechs = {unit};
            // The range is handed over directly, so the units need not be moved to stand that many
            // hexes apart.
            ui->show_weapon_selector(unit, target, c.range);
            frame();
            const BattleWeaponSelectorPanel::Row* row = row_of(*unit, c.weapon);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->weapon_switch->is_enabled(), c.fires);
            const std::string text = row->label->get_text();
            if (c.fires) {
                // A weapon that may fire must have a real target number, and the row must print
                // that same number; out of range the text has no "To-Hit" part at all.
                EXPECT_LT(row->to_hit.target_number, WeaponAttackSystem::IMPOSSIBLE_TARGET_NUMBER);
                EXPECT_NE(text.find("To-Hit: " + std::to_string(row->to_hit.target_number)),
                          std::string::npos)
                    << text;
                EXPECT_EQ(text.find("[OUT OF RANGE]"), std::string::npos) << text;
            } else {
                EXPECT_EQ(text.find("To-Hit"), std::string::npos) << text;
                EXPECT_NE(text.find("[OUT OF RANGE]"), std::string::npos) << text;
            }
            EXPECT_EQ(row->label->get_tooltip_text().find("Target Number: 99"), std::string::npos);
            EXPECT_EQ(row->label->get_tooltip_text().find("Target Number: 100"), std::string::npos);

            // The popup gives the weapon's own bands, and no stand-in number out of range.
            tap(row->label);
            ASSERT_TRUE(panel->get_info_popup()->is_visible());
            const std::string body = panel->get_info_body()->get_parsed_text();
            std::istringstream bands(c.bands);
            // For "1-8 9-15 16-25" this looks for " 1-8 hexes", " 9-15 hexes" and " 16-25 hexes".
            // The space in front and the word behind fix both ends, so that "1-1" is not found
            // inside "11-15".
            for (std::string band; bands >> band;)
                EXPECT_NE(body.find(" " + band + " hexes"), std::string::npos) << band << "\n" << body;
            // Comparing the search result with c.fires checks both directions at once: the number
            // must be there when the weapon can fire and must be missing when it cannot.
            EXPECT_EQ(body.find("TARGET NUMBER: " + std::to_string(row->to_hit.target_number) + "+") !=
                          std::string::npos,
                      c.fires);
            EXPECT_EQ(body.find("OUT OF RANGE") != std::string::npos, !c.fires);
            EXPECT_EQ(body.find("99"), std::string::npos) << body;
            tap(panel->get_info_close_button());

            // A weapon that can fire is chosen and fired at this range.
            tap(row->weapon_switch);
            EXPECT_EQ(panel->get_fire_button()->is_disabled(), !c.fires);
            if (c.fires) {
                // Copied out before firing, so the check afterwards does not depend on the row
                // still existing.
                const int index = row->weapon_index;
                tap(panel->get_fire_button());
                EXPECT_EQ(scene->last_weapon_indices, (std::vector<int>{index}));
                EXPECT_TRUE(scene->called("execute_weapon_attack " + std::to_string(c.range)));
            } else {
                // Nothing was fired in this case, so the selector is closed by hand before the
                // next case opens it.
                ui->hide_weapon_selector();
            }
        }
        // The frame after the request lets the queued removal happen before build_at sets up the
        // next scene.
        scene->queue_free();
        frame();
    }
}

// Through the real screens: team setup's "Fill Random" fields library variants, and in the battle played
// by taps every weapon selector that opens lists each weapon by its own ranges (the rules' reader, the
// same the combat executor uses), never with a stand-in number; the chosen weapons fire.
class FieldedWeaponsInBattle : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FieldedWeaponsInBattle, ARandomLanceFromTeamSetupFiresAtItsRealRanges) {
    Flow flow(FlowOptions{.width = GetParam().first, .height = GetParam().second});
    ASSERT_TRUE(SavedLoadoutsStore::write(Dict{})) << "no saved loadouts: every slot is a library variant";
    // Seeded before the menu opens, so that the lance drawn by "Fill Random" and later draws from
    // this generator start from the same point on every run.
    Random::global().set_seed(7);
    flow.open(MAIN_MENU_SCENE);
    flow.press("NewGameButton");
    flow.press(flow.find<AcceptDialog>("TutorialDialog")->get_cancel_button());
    flow.frames(1);
    ASSERT_NE(flow.scene_as<TeamSetup>(), nullptr);
    flow.press("FillRandomButton");
    BattleScene::register_scenes();
    // This battle gets the full BattleUI, because the weapon selector under test belongs to it. As
    // the scene is created from the factory, it has to be set before the start button is pressed.
    set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
    flow.press("StartBattleButton");
    flow.frames(2);
    set_battle_hud_factory({});
    auto* battle = flow.scene_as<BattleScene>();
    ASSERT_NE(battle, nullptr);
    auto* ui = dynamic_cast<BattleUI*>(battle->ui);
    ASSERT_NE(ui, nullptr);
    auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
    ASSERT_NE(selector, nullptr);

    test::HudPlayer player(*flow.h.tree, *battle, *ui);
    // These counters guard against an empty pass: the loop may end on time or with the battle's
    // end, and the expectations after it demand that something was really checked.
    int selectors_checked = 0, rows_checked = 0, library_bands = 0;
    const Control* last_row = nullptr;
    // Called every frame, but examines each opening of the selector once. The first row's control
    // serves as its mark and is only compared, never read through, so it does no harm if that
    // control has since been deleted.
    auto check_open_selector = [&] {
        if (!selector->is_visible_panel() || selector->get_rows().empty()) return;
        if (selector->get_rows().front().row == last_row) return;
        last_row = selector->get_rows().front().row;
        ++selectors_checked;
        Mech* attacker = selector->get_current_attacker();
        ASSERT_NE(attacker, nullptr);
        const int range = selector->get_current_range();
        for (const auto& row : selector->get_rows()) {
            const Dict& weapon = attacker->weapons[static_cast<size_t>(row.weapon_index)].dict_or_empty();
            const WeaponRanges bands = weapon_ranges(weapon);
            // Counts the weapons that carry the library's "range_long" key. The total must equal
            // the rows checked, which proves that no weapon came from the other key family.
            library_bands += weapon.has("range_long") ? 1 : 0;
            // Both ends are included: with a longest range of 21, a distance of 21 is still in
            // range and 22 is not.
            const bool in_range = bands.min_range <= range && range <= bands.long_range;
            const std::string text = row.label->get_text();
            SCOPED_TRACE(text + " at " + std::to_string(range));
            // The row's flag is stricter than its text. It also needs an empty refusal from the
            // combat executor, so a weapon within its bands but refused for another reason has the
            // flag off while the text still shows "To-Hit".
            EXPECT_EQ(row.in_range, in_range && BattleCombatExecutor::weapon_refusal(
                                                    *attacker, row.weapon_index, range) == "");
            EXPECT_EQ(text.find("To-Hit") == std::string::npos, !in_range);
            EXPECT_EQ(text.find("[OUT OF RANGE]") != std::string::npos, !in_range);
            EXPECT_EQ(text.find("99"), std::string::npos);
            ++rows_checked;
        }
    };
    const double step = 1.0 / 30.0;
    double since = 0.0;
    // Ends after three checked selectors, at the battle's end, or after 900 simulated seconds,
    // whichever comes first.
    for (double t = 0.0; t < 900.0 && !battle->get_battle_end_screen() && selectors_checked < 3; t += step) {
        flow.h.advance(step, step);
        player.frame();
        check_open_selector();
        since += step;
        // The player acts at most about every 0.3 seconds and never while busy. The timer keeps
        // growing during a busy spell, so the next action comes in the first free frame after it.
        if (since >= 0.3 && !player.busy()) {
            since = 0.0;
            player.act();
        }
    }
    EXPECT_GE(selectors_checked, 1) << "the battle reached a weapon attack";
    EXPECT_GT(rows_checked, 0);
    EXPECT_EQ(library_bands, rows_checked) << "every weapon came with the library's own bands";
    EXPECT_GE(player.fires, 1);
}

INSTANTIATE_TEST_SUITE_P(LandscapeAndPortrait, FieldedWeaponsInBattle,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}), [](const auto& info) {
                             return info.param.first > info.param.second ? "Landscape" : "Portrait";
                         });
