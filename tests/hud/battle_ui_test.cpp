// The HUD facade over a stand-in battle scene: its layout at portrait and landscape sizes, the unit panel
// (name, movement dots, heat bar colours), what shows together never overlapping, the phase label, END with
// the tutorial's two modes and the scene's guard, the main interface around the initiative screen, chat, and
// the input-shielding queries.
#include "battle/initiative_screen.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/resource_cache.hpp"
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/gantrix_inspector.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_test_support.hpp"

#include <cmath>
#include <functional>

using namespace vordane;
using namespace vordane::test;

namespace {

void expect_rect(const Control* c, Rect2 expected, const std::string& what) {
    // A failed assertion leaves this helper but not the test that called it, so the remaining
    // controls are still checked.
    ASSERT_TRUE(c) << what;
    Rect2 r = c->get_global_rect();
    EXPECT_NEAR(r.position.x, expected.position.x, 0.01f) << what;
    EXPECT_NEAR(r.position.y, expected.position.y, 0.01f) << what;
    EXPECT_NEAR(r.size.x, expected.size.x, 0.01f) << what;
    EXPECT_NEAR(r.size.y, expected.size.y, 0.01f) << what;
}

// The label's text as it is drawn (its lines at the font it is drawn at) lies inside the label, and the
// label inside its box.
void expect_text_inside(const Label* label, const Rect2& box, const std::string& what) {
    ASSERT_TRUE(label) << what;
    ResourceCache& cache = ResourceCache::get();
    // The size the label really draws at is used here, because a label that shrinks its text to
    // fit may draw smaller than its theme says.
    const int font = label->get_draw_font_size();
    const float line_h = cache.get_font_metrics(label->get_theme_font(), font).height;
    const std::vector<std::string> lines = label->get_lines();
    const Vector2 size = label->get_size();
    // Each line is measured by itself, since a wrapped text is as wide as its longest line and not
    // as the whole string.
    for (const std::string& line : lines)
        EXPECT_LE(cache.get_string_width(label->get_theme_font(), line, font), size.x + 0.5f)
            << what << ": \"" << line << "\" at " << font << " px runs past its right edge";
    // The height needed is the line height times the number of lines: three lines of 20 px need 60
    // px, and a label 59 px high fails.
    EXPECT_LE(line_h * static_cast<float>(lines.size()), size.y + 0.5f)
        << what << ": " << lines.size() << " lines at " << font << " px run past its bottom";
    // Text inside the label proves little if the label itself sticks out of its panel, so the
    // label's own rectangle is checked against the box as well.
    const Rect2 r = label->get_global_rect();
    EXPECT_TRUE(r.position.x >= box.position.x - 0.5f && r.position.y >= box.position.y - 0.5f &&
                r.end().x <= box.end().x + 0.5f && r.end().y <= box.end().y + 0.5f)
        << what << " leaves its box";
}

} // namespace

// Adds one unit for each side to the HUD fixture. Both pointers are null until build() has run,
// belong to the scene, and are replaced when a test builds again.
struct BattleUIBasics : HudFixture {
    Mech* player = nullptr;
    Mech* enemy = nullptr;
    void build(Vector2 size = {1280, 720}) {
        // The qualified name calls the inherited build; without it this function would call
        // itself.
        HudFixture::build(size);
        player = scene->add_child_as(make_unit("Atlas"));
        enemy = scene->add_child_as(make_unit("Hunchback"));
        // The HUD tells the player's units from the enemy's through these lists, so a unit left
        // out of them would not be treated as the player's.
        scene->player_mechs.push_back(player);
        scene->enemy_mechs.push_back(enemy);
        // One frame lets the HUD finish its setup and first layout before a test measures
        // anything.
        frame();
    }
};

TEST(HudLayoutOpenMap, TheOpenMapIsTheLargerFreeAreaBesideOrBelowTheRightColumn) {
    struct Case {
        Vector2 window;
        Rect2 open;
    };
    // Landscape: beside the unit panel and overlay menu; portrait: the taller band beside them too, since
    // below them only 399 of the 773 rows between the top bar and the log are left.
    for (const Case& k :
         {Case{{1280, 720}, {{10, 154}, {950, 358.8f}}}, Case{{720, 1280}, {{10, 154}, {488.4f, 773.2f}}},
          Case{{1920, 1080}, {{15, 231}, {1575, 538.2f}}}}) {
        SCOPED_TRACE(k.window.x);
        // The layout is computed from the window size alone, so no scene or tree is needed here.
        const HudLayout layout = HudLayout::from_viewport(k.window);
        // The area keeps one margin from its neighbours. At 1280x720 it runs from x 10 to 960, 10
        // px short of the unit panel at 970, and down to y 512.8, 10 px above the log at 522.8.
        const Rect2 open = layout.open_map();
        EXPECT_NEAR(open.position.x, k.open.position.x, 0.5f);
        EXPECT_NEAR(open.position.y, k.open.position.y, 0.5f);
        EXPECT_NEAR(open.size.x, k.open.size.x, 0.5f);
        EXPECT_NEAR(open.size.y, k.open.size.y, 0.5f);
        // The expected numbers cover three windows; this loop states the rule behind them, that
        // the open area shares no space with the fixed parts of the HUD.
        for (const Rect2& fixed : {layout.top_left_column(), layout.active_unit_banner(),
                                   layout.right_column(), layout.combat_log(), layout.menu_button()})
            EXPECT_FALSE(open.intersects(fixed));
    }
}

TEST_F(BattleUIBasics, LayoutFollowsTheShorterSideAtPortraitAndLandscapeSizes) {
    // One window with the rectangles expected in it, each given as position and then size in
    // pixels. The two floats at the end describe the column of movement dots in the unit panel.
    struct Case {
        Vector2 window;
        float f;
        Rect2 end_button, menu_button, unit_panel, combat_log, movement_dialog, help, cancel;
        float dot_column_width, dot_size;
    };
    // The factor f is the shorter side over 720, so 720x1280 and 1280x720 both give 1 and
    // 1920x1080 gives 1.5. END shows it plainly: 18, 62, 100, 38 becomes 27, 93, 150, 57. The log
    // instead takes 26 percent of the height, 0.26 * 1280 = 332.8, and ends one margin above the
    // bottom edge.
    const Case cases[] = {
        {{720, 1280},
         1.0f,
         {{18, 62}, {100, 38}},
         {{676, 10}, {34, 34}},
         {{508.4f, 48}, {201.6f, 230.4f}},
         {{10, 937.2f}, {684, 332.8f}},
         {{54, 528.4f}, {612, 398.8f}},
         {{18, 104}, {200, 40}},
         {{300, 80}, {120, 35}},
         0.12f * 181.44f,
         0.9f * 0.12f * 181.44f},
        {{1280, 720},
         1.0f,
         {{18, 62}, {100, 38}},
         {{1236, 10}, {34, 34}},
         {{970, 48}, {300, 129.6f}},
         {{10, 522.8f}, {1216, 187.2f}},
         {{320, 148}, {640, 324}},
         {{18, 104}, {200, 40}},
         {{580, 80}, {120, 35}},
         24.0f,
         20.0f},
        {{1920, 1080},
         1.5f,
         {{27, 93}, {150, 57}},
         {{1854, 15}, {51, 51}},
         {{1605, 72}, {300, 194.4f}},
         {{15, 784.2f}, {1824, 280.8f}},
         {{342, 222}, {1236, 486}},
         {{27, 156}, {300, 60}},
         {{870, 85}, {180, 52}},
         24.0f,
         20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.window.x)) + "x" +
                     std::to_string(static_cast<int>(c.window.y)));
        build(c.window);
        EXPECT_FLOAT_EQ(ui->scale_factor, c.f);
        EXPECT_FLOAT_EQ(ui->margin, 10 * c.f);
        expect_rect(ui->end_turn_button, c.end_button, "END");
        expect_rect(ui->pause_menu_button, c.menu_button, "menu button");
        expect_rect(ui->info_panel, c.unit_panel, "unit panel");
        expect_rect(ui->log_panel, c.combat_log, "combat log");
        expect_rect(ui->movement_selector_panel, c.movement_dialog, "movement dialog");
        expect_rect(ui->help_label, c.help, "help label");
        expect_rect(ui->cancel_movement_button, c.cancel, "cancel button");
        // In portrait the dot column is 12 percent of the panel's inner width, 0.12 * 181.44 =
        // 21.8 px. On the wider 300 px panel the same share would be about 32 px, but the column
        // stays at 24.
        EXPECT_NEAR(ui->mp_container->get_size().x, c.dot_column_width, 0.01f);
        EXPECT_NEAR(ui->mp_dots[0]->get_custom_minimum_size().x, c.dot_size, 0.01f);
        // All twelve dots exist from the start; showing a unit changes which of them are visible,
        // not how many there are.
        EXPECT_EQ(ui->mp_dots.size(), 12u);
        // The help line starts below END, not across its lower edge.
        EXPECT_GE(ui->help_label->get_global_rect().position.y,
                  ui->end_turn_button->get_global_rect().end().y);
        // What starts hidden.
        EXPECT_FALSE(ui->info_panel->is_visible());
        EXPECT_FALSE(ui->cancel_movement_button->is_visible());
        EXPECT_FALSE(ui->movement_selector_panel->is_visible());
        EXPECT_FALSE(ui->pause_menu_panel->is_visible());
        // These texts stand before any turn or phase has been reported, so the top bar is not
        // blank in the first frames.
        EXPECT_EQ(ui->turn_label->get_text(), "T1");
        EXPECT_EQ(ui->phase_label->get_text(), "MOVEMENT");
        EXPECT_EQ(ui->end_turn_button->get_text(), "END ▶");
        // The loop builds a new scene for the next window, so the old one is queued for deletion
        // and a frame is run to let that happen first.
        scene->queue_free();
        frame();
    }
}

// What shows together never overlaps and stays on screen, at both sizes: the top bar, the unit panel
// with the overlay menu open, the combat log and the active-unit banner at rest, with each of the
// movement dialog, the cancel-movement button, the physical-attack dialog, and the facing dial wherever
// its hex lies; with the longest unit names the texts naming the unit stay in their boxes; the pause menu
// clears the combat log; and nothing of the HUD lies over the initiative screen.
TEST_F(BattleUIBasics, WhatShowsTogetherNeverOverlapsAtEitherSize) {
    for (Vector2 window : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        const std::string size =
            std::to_string(static_cast<int>(window.x)) + "x" + std::to_string(static_cast<int>(window.y));
        SCOPED_TRACE(size);
        build(window);
        // The unit panel starts hidden and appears once a unit of the player is reported. The eye
        // button tapped next sits in it.
        ui->update_unit_info(player);
        tap(ui->eye_button);
        ASSERT_TRUE(ui->eye_menu_panel->is_visible());
        auto* layer = scene->add_child_as(std::make_unique<CanvasLayer>("BannerLayer", 5));
        auto* banner = layer->add_child_as(ui->create_active_mech_indicator());
        banner->show_for_unit("Atlas", false);
        // The banner moves or fades when it is shown, so its rectangle is taken after a second,
        // when it has come to rest.
        wait(1.0);

        using Named = std::pair<std::string, Rect2>;
        auto rect_of = [](const Control* c) { return c->get_global_rect(); };
        // The rectangles are copied here, once. Later checks compare against these resting places,
        // so a part that moved afterwards would not be noticed through this list.
        const std::vector<Named> always = {
            {"turn label", rect_of(ui->turn_label)},
            {"phase label", rect_of(ui->phase_label)},
            {"END", rect_of(ui->end_turn_button)},
            {"help text", rect_of(ui->help_label)},
            {"menu button", rect_of(ui->pause_menu_button)},
            {"unit panel", rect_of(ui->info_panel)},
            {"overlay menu", rect_of(ui->eye_menu_panel)},
            {"combat log", rect_of(ui->log_panel)},
            {"banner", rect_of(banner)},
        };
        // Checks one control against the screen edges and against the list above. Entries are
        // matched by name, so a control from the list is not compared with itself; a new entry
        // needs a name of its own.
        auto expect_apart = [&](const Named& shown) {
            const Rect2& r = shown.second;
            EXPECT_TRUE(r.position.x >= 0 && r.position.y >= 0 && r.end().x <= window.x &&
                        r.end().y <= window.y)
                << shown.first << " runs off the screen";
            for (const Named& other : always) {
                if (other.first == shown.first) continue;
                EXPECT_FALSE(r.intersects(other.second)) << shown.first << " overlaps the " << other.first;
            }
        };
        for (const Named& shown : always)
            expect_apart(shown);

        // The dialogs below are not meant to show together, so each is opened, measured and closed
        // before the next. They are measured without a frame in between, so showing one must
        // already leave it in its final place.
        ui->show_movement_type_selector(player);
        expect_apart({"movement dialog", rect_of(ui->movement_selector_panel)});
        ui->hide_movement_type_selector();
        ui->show_cancel_movement_button();
        expect_apart({"cancel button", rect_of(ui->cancel_movement_button)});
        ui->hide_cancel_movement_button();
        ui->show_physical_attack_options(player, enemy);
        expect_apart({"physical-attack dialog", rect_of(ui->physical_attack_panel)});
        ui->hide_physical_attack_options();

        // The dial over a hex anywhere on the screen, the top edge's middle (under the banner) first.
        for (float fx : {0.5f, 0.0f, 1.0f, 0.3f, 0.7f})
            for (float fy : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
                // With five columns and five rows of points, the dial is tried at 25 places,
                // corners included. For a hex at 1280, 720 a dial centred on it would run off the
                // screen and into the log, so it has to be moved aside.
                const Vector2 hex{fx * window.x, fy * window.y};
                ui->show_facing_selector_with_current(hex, 0, 2, HexCoord::invalid());
                SCOPED_TRACE("dial at " + std::to_string(hex.x) + ", " + std::to_string(hex.y));
                expect_apart({"facing dial", rect_of(ui->facing_selector)});
                // Hidden again so that the next position starts from a closed dial.
                ui->hide_facing_selector();
            }

        // The longest names the player can field: every text naming the unit stays inside its box, and
        // the dialog with the longer title still keeps clear of the rest.
        auto* shown_banner = dynamic_cast<ActiveMechIndicator*>(banner);
        ASSERT_TRUE(shown_banner);
        auto* selector = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
        ASSERT_TRUE(selector);
        // Kept because the loop overwrites the unit's name, and the banner and the initiative
        // screen further down use the original.
        const std::string old_name = player->mech_name;
        for (const std::string& name : longest_unit_names()) {
            SCOPED_TRACE(name);
            player->mech_name = name;
            // The enemy gets the long name too, because the inspector below is opened on the enemy
            // and its name label is one of those measured.
            enemy->mech_name = name;
            enemy->is_visible_to_player = true;
            shown_banner->show_for_unit(name, false);
            ui->update_unit_info(player);
            // Banner and unit panel are measured after the banner has settled with the new name;
            // measured at once, it could still be on its way.
            wait(1.0);
            expect_text_inside(shown_banner->get_label(), rect_of(banner), "banner");
            expect_text_inside(ui->mech_name_label, rect_of(ui->info_panel), "unit panel name");
            EXPECT_FALSE(rect_of(ui->mech_name_label).intersects(rect_of(ui->eye_button)))
                << "the unit's name runs under the eye button";
            ui->show_movement_type_selector(player);
            frame();
            expect_text_inside(ui->movement_selector_panel->title, rect_of(ui->movement_selector_panel),
                               "movement dialog title");
            // A longer title may make the dialog grow, so its distance to the other parts is
            // checked again for every name.
            expect_apart({"movement dialog", rect_of(ui->movement_selector_panel)});
            ui->hide_movement_type_selector();
            ui->show_weapon_selector(player, enemy, 3);
            // The frame lays out the new title before its lines are measured.
            frame();
            expect_text_inside(selector->get_title_label(), rect_of(selector), "weapon selector title");
            ui->hide_weapon_selector();
            ui->show_mech_inspector(enemy);
            frame();
            auto* inspector = dynamic_cast<GantrixInspector*>(ui->get_mech_inspector());
            // The assertion also protects the calls on the inspector below from a null pointer.
            ASSERT_TRUE(inspector && inspector->is_inspector_visible());
            expect_text_inside(inspector->get_name_label(), rect_of(inspector->get_popup()),
                               "inspector name");
            // Closing is required, not just tidy: asking for the inspector while it is open closes
            // it, so the next name in the loop would find it shut.
            ui->hide_mech_inspector();
            frame();
        }
        player->mech_name = old_name;
        shown_banner->show_for_unit(old_name, false);
        wait(1.0);

        // The pause menu over the HUD keeps on the screen and clear of the combat log.
        EXPECT_TRUE(tap(ui->pause_menu_button));
        ASSERT_TRUE(ui->pause_menu_panel->is_visible());
        const Rect2 menu = rect_of(ui->pause_menu_panel);
        EXPECT_TRUE(menu.position.x >= 0 && menu.position.y >= 0 && menu.end().x <= window.x &&
                    menu.end().y <= window.y)
            << "the pause menu runs off the screen";
        // The menu may cover the middle of the HUD, so unlike the dialogs it is held to a shorter
        // list: the screen edges, the log and the banner.
        EXPECT_FALSE(menu.intersects(rect_of(ui->log_panel))) << "the pause menu reaches over the combat log";
        EXPECT_FALSE(menu.intersects(rect_of(banner))) << "the pause menu reaches over the banner";
        // Resuming matters for what follows, since an open menu leaves the tree paused and lies
        // over the initiative screen.
        tap(ui->pause_menu_panel->resume_button);
        ASSERT_FALSE(ui->pause_menu_panel->is_visible());

        // The initiative screen over the HUD, with help given in the phase before: nothing of the HUD
        // shows through or over it.
        ui->set_help_text("Click on an enemy to select weapons");
        ui->update_phase_info("Initiative");
        ui->hide_main_ui();
        auto* screen = scene->add_child_as(std::make_unique<InitiativeScreen>());
        // The names are set before the first frame the screen gets, so they are there when it
        // fills its lists.
        screen->player_mech_names = {old_name, "Mad Cat (Timber Wolf) Prime"};
        screen->enemy_mech_names = {"Hunchback", "Daishi (Dire Wolf) Prime"};
        frame(2);
        std::vector<Named> initiative;
        // The lambda calls itself to walk the whole tree, which needs a named std::function; a
        // lambda stored with auto could not refer to itself here.
        std::function<void(const Node&)> collect = [&](const Node& node) {
            for (const Node* child : node.get_children()) {
                auto* c = dynamic_cast<const Control*>(child);
                // Hidden controls cover nothing and are skipped, as is the one named Tint. Its
                // children are still visited, because the descent below does not depend on this
                // test.
                if (c && c->get_name() != "Tint" && c->is_visible_in_tree())
                    initiative.push_back({"initiative " + std::string(c->get_name()), c->get_global_rect()});
                collect(*child);
            }
        };
        collect(*screen);
        // An empty list would let the overlap loop pass without comparing anything.
        ASSERT_FALSE(initiative.empty());
        const std::vector<std::pair<std::string, const Control*>> top = {
            {"turn label", ui->turn_label},         {"phase label", ui->phase_label},
            {"END", ui->end_turn_button},           {"help text", ui->help_label},
            {"menu button", ui->pause_menu_button}, {"unit panel", ui->info_panel},
            {"overlay menu", ui->eye_menu_panel},   {"combat log", ui->log_panel}};
        for (const auto& [what, c] : top) {
            // A part of the HUD satisfies this test in one of two ways: it is hidden, or it is
            // visible and clear of every collected control.
            if (!c->is_visible_in_tree()) continue;
            for (const Named& part : initiative)
                EXPECT_FALSE(c->get_global_rect().intersects(part.second))
                    << "the " << what << " shows over the " << part.first;
        }
        EXPECT_EQ(ui->help_label->get_text(), "") << "the last phase's help is gone";
        screen->queue_free();
        // The main interface was hidden for the initiative screen and is shown again before the
        // scene goes.
        ui->show_main_ui();
        scene->queue_free();
        frame();
    }
}

TEST_F(BattleUIBasics, MovementDotsShowTheWalkingPointsAndFillThosePointsLeft) {
    build({720, 1280});
    struct Case {
        int walk, left;
        int visible, filled;
    };
    // The visible dots are the walking points up to 12, and the filled ones are the points left up
    // to the visible count. 14 points show 12 dots; 4 walking points with 6 left, as after
    // choosing to run, fill 4 and not 6.
    for (const Case& c : {Case{14, 14, 12, 12}, Case{4, 6, 4, 4}, Case{5, 2, 5, 2}, Case{6, 0, 6, 0}}) {
        player->walk_mp = c.walk;
        player->current_movement = c.left;
        ui->update_unit_info(player);
        int visible = 0, filled = 0;
        for (MpDot* d : ui->mp_dots) {
            if (!d->is_visible()) continue;
            ++visible;
            // Filled and empty dots differ in their tint alone, so the tint is what gets counted,
            // and a visible dot with any third tint fails.
            if (d->get_self_modulate() == BattleUI::MP_FILLED_TINT)
                ++filled;
            else
                EXPECT_EQ(d->get_self_modulate(), BattleUI::MP_EMPTY_TINT);
        }
        EXPECT_EQ(visible, c.visible) << c.walk << " walking MP";
        EXPECT_EQ(filled, c.filled) << c.walk << " walking MP, " << c.left << " left";
    }
    // However many show, the dots stay above the heat row.
    player->walk_mp = 12;
    ui->update_unit_info(player);
    // The dots that have just become visible get their places in this frame; before it their
    // rectangles could be out of date.
    frame();
    // The lowest edge is searched over all dots instead of taken from the last one, so the check
    // does not depend on how they are arranged.
    float bottom = 0;
    for (MpDot* d : ui->mp_dots)
        bottom = std::max(bottom, d->get_global_rect().end().y);
    EXPECT_LE(bottom, ui->heat_icon->get_global_rect().position.y + 0.5f);
}

TEST_F(BattleUIBasics, HeatBarTakesTheColourOfItsShareOfTheCapacity) {
    build();
    struct Case {
        int heat, capacity;
        Color fill, text;
        double bar_max;
        const char* label;
    };
    // Each colour begins exactly at its share: 9/30 is 0.3 and already yellow, 18/30 is 0.6 and
    // orange, 24/30 is 0.8 and red, while 8/30 is still green. A capacity of 0 must not be divided
    // by: the bar then runs to 30 and stays green, although 12/30 would be yellow.
    const Case cases[] = {
        {8, 30, {0.2f, 0.7f, 0.3f, 1}, {0.6f, 0.9f, 0.6f, 1}, 30, "8/30"},
        {9, 30, {0.8f, 0.7f, 0.2f, 1}, {0.9f, 0.9f, 0.5f, 1}, 30, "9/30"},
        {18, 30, {0.9f, 0.5f, 0.1f, 1}, {1.0f, 0.7f, 0.4f, 1}, 30, "18/30"},
        {24, 30, {0.9f, 0.2f, 0.1f, 1}, {1.0f, 0.5f, 0.5f, 1}, 30, "24/30"},
        {12, 0, {0.2f, 0.7f, 0.3f, 1}, {0.6f, 0.9f, 0.6f, 1}, 30, "12/0"},
    };
    for (const Case& c : cases) {
        player->heat = c.heat;
        player->heat_capacity = c.capacity;
        ui->update_unit_info(player);
        EXPECT_EQ(ui->heat_bar->get_theme_stylebox("fill")->bg_color, c.fill) << c.label;
        EXPECT_EQ(ui->heat_label->get_theme_color("font_color"), c.text) << c.label;
        EXPECT_EQ(ui->heat_bar->get_max(), c.bar_max) << c.label;
        EXPECT_EQ(ui->heat_label->get_text(), c.label);
    }
}

TEST_F(BattleUIBasics, EnemyActivationHidesTheUnitPanelAndShowMainUiBringsBackTheLastUnit) {
    build();
    // An empty name is a valid state for a unit, and the panel then falls back to the pilot so
    // that it is not left without a heading.
    player->mech_name = "";
    player->pilot_name = "Kell";
    ui->update_unit_info(player);
    EXPECT_TRUE(ui->info_panel->is_visible());
    EXPECT_EQ(ui->mech_name_label->get_text(), "Kell") << "the pilot when the mech has no name";
    // The enemy's activation hides the panel without replacing the remembered unit. The last check
    // of this test depends on that.
    ui->update_unit_info(enemy);
    EXPECT_FALSE(ui->info_panel->is_visible());
    ui->hide_main_ui();
    EXPECT_FALSE(ui->end_turn_button->is_visible());
    EXPECT_FALSE(ui->log_panel->is_visible());
    // The top bar leaves with the rest: the initiative screen's title band lies over it.
    EXPECT_FALSE(ui->turn_label->is_visible());
    EXPECT_FALSE(ui->help_label->is_visible());
    EXPECT_FALSE(ui->pause_menu_button->is_visible());
    // The cancel button is shown while the rest is already hidden, and the interface is hidden a
    // second time. Hiding must therefore reach this button even when there is nothing else left to
    // hide.
    ui->show_cancel_movement_button();
    ui->hide_main_ui();
    EXPECT_FALSE(ui->cancel_movement_button->is_visible());
    ui->show_main_ui();
    EXPECT_TRUE(ui->info_panel->is_visible());
    EXPECT_TRUE(ui->end_turn_button->is_visible());
    EXPECT_TRUE(ui->log_panel->is_visible());
    for (const Control* c :
         {static_cast<const Control*>(ui->turn_label), static_cast<const Control*>(ui->phase_label),
          static_cast<const Control*>(ui->help_label), static_cast<const Control*>(ui->pause_menu_button)})
        EXPECT_TRUE(c->is_visible()) << c->get_name() << " is back";
    // Whether a movement can be cancelled depends on the moment, so bringing the interface back
    // does not bring this button back with it.
    EXPECT_FALSE(ui->cancel_movement_button->is_visible()) << "the cancel button stays hidden";
    EXPECT_EQ(ui->mech_name_label->get_text(), "Kell");
}

TEST_F(BattleUIBasics, PhaseLabelShowsTheNameInCapitalsInItsColour) {
    build();
    struct Case {
        const char* phase;
        const char* shown;
        Color color;
    };
    // Initiative, Heat and End have colours of their own. The other phases, Deployment among them,
    // share cyan.
    const Case cases[] = {{"Initiative", "INITIATIVE", colors::YELLOW},
                          {"Movement", "MOVEMENT", colors::CYAN},
                          {"Weapon Attack", "WEAPON ATTACK", colors::CYAN},
                          {"Physical Attack", "PHYSICAL ATTACK", colors::CYAN},
                          {"Heat", "HEAT", colors::ORANGE},
                          {"End", "END", Color{0.502f, 0.502f, 0.502f, 1}},
                          {"Deployment", "DEPLOYMENT", colors::CYAN}};
    for (const Case& c : cases) {
        ui->update_phase_info(c.phase);
        EXPECT_EQ(ui->phase_label->get_text(), c.shown);
        EXPECT_EQ(ui->phase_label->get_theme_color("font_color"), c.color) << c.phase;
    }
    ui->update_phase_display(GameEnums::TurnPhase::HEAT);
    EXPECT_EQ(ui->phase_label->get_text(), "HEAT");
    // A number that stands for no phase is shown as digits, so an unexpected value stays visible
    // and does not break the label.
    ui->update_phase_display(42);
    EXPECT_EQ(ui->phase_label->get_text(), "42");
    // The side is passed along with the turn, but the label shows just the number.
    ui->update_turn_info(3, "enemy");
    EXPECT_EQ(ui->turn_label->get_text(), "T3");
}

// The help line is the current phase's: a phase delivered again (the scene forwards the turn manager's)
// keeps it, the next phase starts without the last one's.
TEST_F(BattleUIBasics, TheHelpLineBelongsToThePhaseItWasGivenIn) {
    build();
    ui->update_phase_info("Weapon Attack");
    ui->set_help_text("Click on an enemy to select weapons");
    // The scene may report the same phase twice, and this second report must not wipe a hint that
    // the player still needs.
    ui->update_phase_info("Weapon Attack");
    EXPECT_EQ(ui->help_label->get_text(), "Click on an enemy to select weapons");
    ui->update_phase_info("Physical Attack");
    EXPECT_EQ(ui->help_label->get_text(), "");
    ui->set_help_text("Click on an adjacent enemy to attack");
    // Heat is the phase that clears the text. End and Initiative then show that nothing brings it
    // back.
    for (const char* later : {"Heat", "End", "Initiative"}) {
        ui->update_phase_info(later);
        EXPECT_EQ(ui->help_label->get_text(), "") << later;
    }
}

TEST_F(BattleUIBasics, TheHudFollowsTheTurnManagerOneFrameAfterItEnters) {
    Viewport::main().set_size(1280, 720);
    auto s = std::make_unique<FakeBattleScene>();
    // The raw pointer is taken first, because the next line gives the scene away to the tree.
    scene = s.get();
    h.tree->root()->add_child(std::move(s));
    ui = scene->add_child_as(std::make_unique<BattleUI>());
    // The scene makes its sequencer after the HUD entered.
    scene->turn_manager = scene->add_child_as(std::make_unique<TurnManager>());
    player = scene->add_child_as(make_unit("Atlas"));
    scene->player_mechs.push_back(player);
    frame();
    // The signals are sent by hand. What is tested is the connection the HUD made during the frame
    // before, not the sequence of a real turn.
    scene->turn_manager->turn_changed.emit("player", 4);
    scene->turn_manager->phase_changed.emit("Heat");
    scene->turn_manager->unit_activated.emit(player);
    EXPECT_EQ(ui->turn_label->get_text(), "T4");
    EXPECT_EQ(ui->phase_label->get_text(), "HEAT");
    EXPECT_TRUE(ui->info_panel->is_visible());
}

TEST_F(BattleUIBasics, AStillHudDoesNoLayoutWorkAndAChangedPanelLaysOutAgain) {
    for (Vector2 size : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        build(size);
        ui->update_unit_info(player);
        ui->show_message("Atlas moves");
        // Ten frames let the message and the unit panel settle, so that the measurement starts
        // from a HUD at rest.
        frame(10);
        const auto work = [&](int frames) {
            // The counter is a running total for all controls, so the work of a stretch of frames
            // is the difference between two readings.
            const uint64_t before = Control::layout_count();
            frame(frames);
            return Control::layout_count() - before;
        };
        EXPECT_EQ(work(60), 0u) << "a second of a still HUD at " << size.x << " x " << size.y;
        // Another unit in the panel is laid out at the next frame, and then the HUD is still again.
        ui->update_unit_info(enemy);
        // This also proves that the counter works: if it never moved, the zeros around it would
        // mean nothing.
        EXPECT_GT(work(1), 0u);
        frame(5);
        EXPECT_EQ(work(60), 0u);
        scene->queue_free();
        frame();
    }
}

TEST_F(BattleUIBasics, EndPressEndsTheActivationOnlyWhenTheSceneAllowsIt) {
    build();
    EXPECT_TRUE(tap(ui->end_turn_button));
    EXPECT_EQ(scene->count("end_current_activation"), 1);
    // Mid-resolution or during the computer's turn the scene refuses: END is greyed out and a press
    // reaches nothing.
    scene->can_end = false;
    // END takes up the scene's answer during a frame, so a change of can_end shows on the button
    // after the next one.
    frame();
    EXPECT_TRUE(ui->end_turn_button->is_disabled());
    tap(ui->end_turn_button->get_global_rect().center());
    // Calling press() goes past the pointer handling. Together with the tap above it shows that
    // the refusal does not rest on where the click lands.
    ui->end_turn_button->press();
    EXPECT_EQ(scene->count("end_current_activation"), 1);
    scene->can_end = true;
    frame();
    EXPECT_FALSE(ui->end_turn_button->is_disabled());
}

TEST_F(BattleUIBasics, TutorialLockShowsOnlyTheToastAndSymbolicModeOnlyTellsTheTutorial) {
    // The tutorial service joins the tree before the HUD is built, so it is there when the HUD
    // looks for it.
    auto* tutorial = h.tree->add_service(std::make_unique<FakeHudTutorial>());
    auto* fake = dynamic_cast<FakeHudTutorial*>(tutorial);
    build();
    scene->can_end = false; // the lock keeps END pressable even when the scene would refuse
    ui->set_end_turn_locked(true);
    frame();
    EXPECT_FALSE(ui->end_turn_button->is_disabled());
    // The lock is shown by a tint and not by disabling, because a disabled button would take no
    // press and could not explain itself with the toast.
    EXPECT_EQ(ui->end_turn_button->get_self_modulate(), BattleUI::END_LOCKED_TINT);
    tap(ui->end_turn_button);
    EXPECT_EQ(fake->end_presses, 0);
    EXPECT_EQ(scene->count("end_current_activation"), 0);
    auto* toast = ui->get_node_as<Label>("FloatingMessage");
    // The lookup gives null when there is no toast, so the test stops here before the label is
    // read.
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->get_text(), BattleUI::END_LOCKED_TOAST);
    // The toast fades in, holds and is gone after 1.95 s.
    wait(1.0);
    EXPECT_NEAR(toast->get_modulate().a, 1.0f, 1e-4f);
    wait(1.2);
    // 1.0 + 1.2 = 2.2 s have passed, more than the toast lasts. It is looked up by name again
    // because the pointer from before may refer to a deleted label.
    EXPECT_FALSE(ui->get_node_or_null("FloatingMessage"));

    ui->set_end_turn_locked(false);
    EXPECT_EQ(ui->end_turn_button->get_self_modulate(), colors::WHITE);
    ui->set_end_turn_symbolic(true);
    tap(ui->end_turn_button);
    // In symbolic mode the tutorial hears the press and the battle does not, so a lesson can ask
    // for END without ending the activation.
    EXPECT_EQ(fake->end_presses, 1);
    EXPECT_EQ(scene->count("end_current_activation"), 0);

    ui->set_end_turn_symbolic(false);
    scene->can_end = true;
    // The frame is needed for END to notice that the scene allows it again.
    frame();
    tap(ui->end_turn_button);
    // Outside both modes a press reaches the tutorial and the scene, so the first count rises to 2
    // and the second to 1.
    EXPECT_EQ(fake->end_presses, 2);
    EXPECT_EQ(scene->count("end_current_activation"), 1);
}

TEST_F(BattleUIBasics, OnlineTheSceneSetsEndAndTheGuardDoesNotOverrideIt) {
    build();
    scene->multiplayer = true;
    // The fake scene would allow ending, so if the frame's guard were applied in a match, it would
    // enable END again here. That the button stays disabled shows the scene's own setting wins.
    ui->update_end_turn_button(false, "WAIT...");
    frame();
    EXPECT_TRUE(ui->end_turn_button->is_disabled());
    EXPECT_EQ(ui->end_turn_button->get_text(), "WAIT...");
    ui->update_end_turn_button(true, "END ▶");
    frame();
    tap(ui->end_turn_button);
    EXPECT_EQ(scene->count("end_current_activation"), 1);
    // Disabling the controls does two things at once, the waiting text and the disabled END, so
    // callers need not set either themselves.
    ui->enable_controls(false);
    EXPECT_EQ(ui->help_label->get_text(), "Waiting for opponent...");
    EXPECT_TRUE(ui->end_turn_button->is_disabled());
}

TEST_F(BattleUIBasics, CancelMovementHidesItselfAndAsksTheScene) {
    build();
    ui->show_cancel_movement_button();
    tap(ui->cancel_movement_button);
    // The button hides itself without an answer from the scene. The fake merely counts the call,
    // so nothing else could have hidden it.
    EXPECT_FALSE(ui->cancel_movement_button->is_visible());
    EXPECT_EQ(scene->count("cancel_movement_selection"), 1);
}

TEST_F(BattleUIBasics, ChatTypedOfflineStaysLocalAndInAMatchGoesToTheOpponent) {
    auto* net = dynamic_cast<FakeHudNetwork*>(h.tree->add_service(std::make_unique<FakeHudNetwork>()));
    build();
    // The signal is sent directly, as if the line had been typed into the log, which keeps text
    // entry out of this test.
    ui->log_panel->chat_message_sent.emit("hola");
    ASSERT_EQ(ui->log_panel->get_chat_history().size(), 1u);
    EXPECT_EQ(ui->log_panel->get_chat_history()[0].sender, "Ana");
    EXPECT_TRUE(net->sent.empty());
    // Switched after the first message, so the HUD has to ask about the match for each line and
    // not once at the start.
    net->in_match = true;
    ui->log_panel->chat_message_sent.emit("gg");
    EXPECT_EQ(net->sent, std::vector<std::string>{"gg"});
    net->received.emit("Rival", "[color=red]fake system line");
    // Three entries: the offline line, the line sent in the match, which is also kept locally, and
    // the opponent's. Sending a line does not replace showing it.
    ASSERT_EQ(ui->log_panel->get_chat_history().size(), 3u);
    const CombatLogEntry& in = ui->log_panel->get_chat_history()[2];
    EXPECT_EQ(in.sender, "Rival");
    // The opponent's line keeps a fixed chat colour although its text contains a colour tag, so a
    // player cannot pass a message off as one from the game.
    EXPECT_EQ(in.color, (Color{1.0f, 0.8f, 0.5f, 1.0f}));
}

TEST_F(BattleUIBasics, ChatWithoutANetworkServiceIsSignedJugador) {
    build();
    ui->log_panel->chat_message_sent.emit("hola");
    ASSERT_EQ(ui->log_panel->get_chat_history().size(), 1u);
    // A missing network service is a normal case for a local battle, and the line still needs a
    // sender.
    EXPECT_EQ(ui->log_panel->get_chat_history()[0].sender, "Jugador");
}

TEST_F(BattleUIBasics, InputShieldingCoversTheLogTheEyeButtonAndOnlyVisibleAttackPanels) {
    build();
    // The eye button belongs to the unit panel, so a unit is shown first to bring it onto the
    // screen.
    ui->update_unit_info(player);
    frame();
    // The query reads the stored pointer position, so setting that is enough and no mouse event
    // has to be sent.
    Viewport::main().set_mouse_position(ui->log_panel->get_global_rect().center());
    EXPECT_TRUE(ui->is_mouse_over_log_panel());
    Viewport::main().set_mouse_position(ui->eye_button->get_global_rect().center());
    EXPECT_TRUE(ui->is_mouse_over_log_panel());
    // This point lies in the open map, which at 1280x720 spans x 10 to 960 and y 154 to 512.8, so
    // the map must be allowed to take the click.
    Viewport::main().set_mouse_position({640, 300});
    EXPECT_FALSE(ui->is_mouse_over_log_panel());
    // A hidden panel still has a rectangle. The same point is asked about twice, so the change in
    // the answer comes from visibility and not from position.
    Vector2 dialog_centre = ui->physical_attack_panel->get_global_rect().center();
    EXPECT_FALSE(ui->is_point_over_attack_panels(dialog_centre)) << "hidden";
    ui->show_physical_attack_options(player, enemy);
    EXPECT_TRUE(ui->is_point_over_attack_panels(dialog_centre));
    // A tap on the log never reaches the map.
    EXPECT_TRUE(tap(ui->log_panel->get_global_rect().center() + Vector2{0, 30}));
}
