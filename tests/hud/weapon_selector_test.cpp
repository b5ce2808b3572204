// The weapon-fire dialog over the HUD, driven by taps: which weapons can be switched on (range ends,
// destroyed and empty weapons), the switch-on order, the rows kept clear of FIRE at both screen shapes,
// and the information popup's contents.
#include "hud/battle_weapon_selector_panel.hpp"
#include "hud/hud_test_support.hpp"

#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/rich_text_label.hpp"

using namespace vordane;
using namespace vordane::test;

namespace {

// Fixture for the tests on the weapon dialog. A test calls build() for a scene with one attacker
// and one target, then open() with a weapon list and a range, and reads the result through panel
// and row(). The three pointers only borrow: the scene owns the units and ui holds the selector,
// so they are stale once the scene is freed, until build() runs again.
struct WeaponSelector : HudFixture {
    Mech* attacker = nullptr;
    Mech* target = nullptr;
    BattleWeaponSelectorPanel* panel = nullptr;
    // Hides the base build() and calls it first, since scene and ui must exist before the units
    // are added. A failed ASSERT here leaves only this function, not the test that called it.
    void build(Vector2 size = {1280, 720}) {
        HudFixture::build(size);
        attacker = scene->add_child_as(make_unit("Atlas"));
        target = scene->add_child_as(make_unit("Locust"));
        scene->player_mechs.push_back(attacker);
        scene->enemy_mechs.push_back(target);
        panel = dynamic_cast<BattleWeaponSelectorPanel*>(ui->weapon_selector);
        ASSERT_TRUE(panel);
    }
    // The list replaces the attacker's weapons before the dialog is shown, and a frame runs before
    // the caller reads or taps anything.
    void open(Array weapons, int range) {
        attacker->weapons = std::move(weapons);
        ui->show_weapon_selector(attacker, target, range);
        frame();
    }
    // The index is cast but not checked, so it must lie below the number of weapons last opened.
    const BattleWeaponSelectorPanel::Row& row(int i) { return panel->get_rows()[static_cast<size_t>(i)]; }
};

// Carries no "min_range", "ammo", "type" or short and medium range, so tests can add one key at a
// time or check what the dialog does without them.
Dict laser(const std::string& name = "Medium Laser") {
    return Dict{{"name", name}, {"damage", 5}, {"heat", 3}, {"long_range", 9}};
}

// Joins the spans' text without the colour tags, so "[color=#FF6060]+4[/color]" can be looked for
// as plain "+4".
std::string parse_bbcode_text(const std::string& markup) {
    std::string text;
    for (const RichTextSpan& span : parse_bbcode(markup))
        text += span.text;
    return text;
}

// Tests address these by index: 0 Large Laser, 1 AC/20, 2 LRM 20, 3 SRM 6. At range 6 each can
// fire, the LRM 20 exactly at its minimum; at range 3 it cannot.
Array four_weapons() {
    return Array{Dict{{"name", "Large Laser"}, {"damage", 8}, {"heat", 8}, {"long_range", 15}},
                 Dict{{"name", "AC/20"}, {"damage", 20}, {"heat", 7}, {"long_range", 9}},
                 Dict{{"name", "LRM 20"}, {"damage", 12}, {"heat", 6}, {"min_range", 6}, {"long_range", 21}},
                 Dict{{"name", "SRM 6"}, {"damage", 12}, {"heat", 4}, {"long_range", 9}}};
}

} // namespace

TEST_F(WeaponSelector, OnlyWeaponsThatCanFireAtThisRangeSwitchOn) {
    build();
    // An empty mark goes with a switchable weapon, and a filled one names why the switch stays
    // off.
    struct Case {
        Dict weapon;
        int range;
        bool switchable;
        const char* mark;
    };
    // Both ends of the band count as in range: 3 and 9 switch on, while 2 and 10, one hex outside,
    // do not.
    const Dict banded{{"name", "PPC"}, {"damage", 10}, {"heat", 10}, {"min_range", 3}, {"long_range", 9}};
    Dict destroyed = laser();
    destroyed.set("destroyed", true);
    Dict empty = laser("AC/5");
    // Zero rounds blocks the weapon. A count of -1, or no "ammo" key as in the plain laser, does
    // not.
    empty.set("ammo", 0);
    Dict loaded = laser("AC/5");
    loaded.set("ammo", 5);
    Dict unlimited = laser();
    unlimited.set("ammo", -1);
    const Case cases[] = {
        {banded, 3, true, ""}, // exactly the minimum range
        {banded, 9, true, ""}, // exactly the long range
        {banded, 2, false, BattleWeaponSelectorPanel::OUT_OF_RANGE_MARK},
        {banded, 10, false, BattleWeaponSelectorPanel::OUT_OF_RANGE_MARK},
        {laser(), 0, true, ""}, // no minimum: point blank is in range
        {destroyed, 3, false, BattleWeaponSelectorPanel::DESTROYED_MARK},
        {empty, 3, false, BattleWeaponSelectorPanel::NO_AMMO_MARK},
        {loaded, 3, true, ""},
        {unlimited, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon.get_string("name") + " at " + std::to_string(c.range));
        // Opened again for each case, so the switch starts off and a single tap shows whether it
        // can go on.
        open(Array{c.weapon}, c.range);
        EXPECT_EQ(row(0).weapon_switch->is_enabled(), c.switchable);
        const std::string& text = row(0).label->get_text();
        // A filled mark must be the very end of the label. Without one, the label must not hold
        // two spaces and a bracket, which is how a mark would begin.
        if (*c.mark)
            EXPECT_EQ(text.substr(text.size() - std::string(c.mark).size()), c.mark) << text;
        else
            EXPECT_EQ(text.find("  ["), std::string::npos) << text;
        // A tap on a dimmed switch is taken and changes nothing.
        EXPECT_TRUE(tap(row(0).weapon_switch));
        EXPECT_EQ(row(0).weapon_switch->is_toggled(), c.switchable);
        // With a single row, FIRE is enabled exactly when that row's switch went on.
        EXPECT_EQ(panel->get_fire_button()->is_disabled(), !c.switchable);
        // A row names its to-hit number unless there is none to roll for at this range.
        const bool out_of_range = std::string(c.mark) == BattleWeaponSelectorPanel::OUT_OF_RANGE_MARK;
        // Destroyed and empty weapons, both tried at range 3, still show their number; only the
        // range cases drop it.
        EXPECT_EQ(text.find("To-Hit: ") != std::string::npos, !out_of_range) << text;
    }
}

TEST_F(WeaponSelector, SwitchOrderIsKeptAndReopeningStartsAfresh) {
    build();
    // Range 6 is the one minimum in the list, so the LRM 20 can be switched on along with the
    // others.
    open(four_weapons(), 6);
    EXPECT_EQ(panel->get_title_label()->get_text(), "Atlas attacking Locust - SELECT WEAPONS");
    // The expected number comes from the row's own to_hit, so this checks that label and result
    // agree without fixing a to-hit figure.
    EXPECT_EQ(row(1).label->get_text(),
              "AC/20 (Dmg:20 Heat:7)  To-Hit: " + std::to_string(row(1).to_hit.target_number));
    // The taps go against row order on purpose: a selection sorted by row would give 0, 1, 2 and
    // fail.
    for (int i : {2, 0, 1})
        tap(row(i).weapon_switch);
    EXPECT_EQ(panel->get_selected_weapons(), (std::vector<int>{2, 0, 1}));
    // The knob's x shows the state: 32 while the switch is on, 12 after it goes off.
    EXPECT_FLOAT_EQ(row(0).weapon_switch->get_knob_x(), 32.0f);
    tap(row(0).weapon_switch);
    // Switching row 0 off takes it out of the middle of 2, 0, 1, and the other two keep their
    // order.
    EXPECT_EQ(panel->get_selected_weapons(), (std::vector<int>{2, 1}));
    EXPECT_FLOAT_EQ(row(0).weapon_switch->get_knob_x(), 12.0f);
    tap(row(2).weapon_switch);
    tap(row(1).weapon_switch);
    EXPECT_TRUE(panel->get_selected_weapons().empty());
    EXPECT_TRUE(panel->get_fire_button()->is_disabled());

    // One switch is left on before the dialog is shown again; otherwise the empty selection below
    // would prove nothing.
    tap(row(3).weapon_switch);
    ui->show_weapon_selector(attacker, target, 3);
    frame();
    EXPECT_TRUE(panel->get_selected_weapons().empty()) << "a new opening drops the old selection";
    EXPECT_TRUE(panel->get_fire_button()->is_disabled());
    EXPECT_EQ(panel->get_rows().size(), 4u);
    for (const auto& r : panel->get_rows())
        EXPECT_FALSE(r.weapon_switch->is_toggled());

    // No attacker: nothing changes. No weapons: no rows, only CANCEL acts.
    ui->show_weapon_selector(nullptr, target, 3);
    EXPECT_EQ(panel->get_rows().size(), 4u);
    open(Array{}, 3);
    EXPECT_TRUE(panel->get_rows().empty());
    EXPECT_TRUE(panel->get_fire_button()->is_disabled());
    tap(panel->get_cancel_button());
    EXPECT_FALSE(panel->is_visible_panel());
}

TEST_F(WeaponSelector, RowsNeverRunUnderFireAtEitherScreenShape) {
    for (Vector2 size : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        build(size);
        // Two cases per screen: four rows must fit whole, twenty must overflow and scroll.
        for (int count : {4, 20}) {
            Array weapons;
            for (int i = 0; i < count; ++i)
                weapons.push_back(laser("Laser " + std::to_string(i)));
            open(weapons, 3);
            const Rect2 fire = panel->get_fire_button()->get_global_rect();
            const Rect2 area = panel->get_row_scroll()->get_global_rect();
            // y grows downwards, so the scroll area has to end at or above the top edge of FIRE.
            EXPECT_LE(area.end().y, fire.position.y) << count << " weapons";
            // Starts below zero so that a first row at the very top of the screen passes the
            // overlap check.
            float last_bottom = -1;
            int fully_shown = 0;
            for (const auto& r : panel->get_rows()) {
                const Rect2 box = r.row->get_global_rect();
                EXPECT_GE(box.position.y, last_bottom) << "rows overlap";
                last_bottom = box.end().y;
                // Counts rows whose bottom lies inside the scroll area, with 0.01 allowed for
                // float rounding.
                if (box.end().y <= area.end().y + 0.01f) ++fully_shown;
                // Label and switch fit the row, side by side.
                EXPECT_LE(r.label->get_global_rect().end().x, r.weapon_switch->get_global_rect().position.x);
                EXPECT_LE(r.weapon_switch->get_global_rect().end().y, box.end().y + 0.01f);
            }
            if (count == 4) {
                EXPECT_EQ(fully_shown, 4) << "four weapons fit without scrolling";
                // Tapping the last row's switch reaches it, not FIRE.
                tap(row(3).weapon_switch);
                EXPECT_EQ(panel->get_selected_weapons(), std::vector<int>{3});
            } else {
                EXPECT_LT(fully_shown, count) << "twenty rows scroll";
                EXPECT_GT(panel->get_row_scroll()->get_max_scroll(), 0.0f);
            }
        }
        // The deletion is only queued, so a frame runs before the next pass builds its own scene.
        // After this, panel, attacker and target must not be used until build() sets them again.
        scene->queue_free();
        frame();
    }
}

TEST_F(WeaponSelector, APressOnARowOpensItsInformationPopup) {
    build();
    // Bands of 7, 14 and 21 must read 1-7, 8-14 and 15-21. The minimum of 6 puts the weapon out of
    // range at 3, and the number 2 as type stands for MISSILE.
    Dict missile{{"name", "LRM 10"},      {"damage", 6},        {"heat", 4},        {"min_range", 6},
                 {"short_range", 7},      {"medium_range", 14}, {"long_range", 21}, {"type", 2},
                 {"requires_ammo", true}, {"ammo", 3}};
    open(Array{laser(), missile}, 3);
    EXPECT_FALSE(panel->get_info_popup()->is_visible());
    // The out-of-range row opens its popup too.
    EXPECT_TRUE(tap(row(1).label));
    ASSERT_TRUE(panel->get_info_popup()->is_visible());
    EXPECT_EQ(panel->get_info_name_label()->get_text(), "▲  LRM 10");
    EXPECT_EQ(panel->get_info_kind_label()->get_text(), "▸ MISSILE WEAPON ◂");
    std::string body = panel->get_info_body()->get_parsed_text();
    for (const char* part : {"⚔ COMBAT STATISTICS", "◎ RANGE PROFILE", "⎯ TO-HIT ANALYSIS",
                             "⊘ Minimum Range:", "hexes (cannot fire)", "1-7", "8-14", "15-21",
                             "rounds remaining", "OUT OF RANGE"})
        EXPECT_NE(body.find(part), std::string::npos) << part;
    EXPECT_EQ(body.find("TARGET NUMBER"), std::string::npos) << "inside its minimum range there is no roll";
    // The popup counts as part of the panel for the map input.
    const Rect2 popup = panel->get_info_popup()->get_global_rect();
    // The point lies two units inside the popup's corner, clear of its edge.
    EXPECT_TRUE(ui->is_point_over_attack_panels(popup.position + Vector2{2, 2}));
    tap(panel->get_info_close_button());
    EXPECT_FALSE(panel->get_info_popup()->is_visible());
    EXPECT_TRUE(panel->is_visible_panel()) << "the cross closes the popup alone";

    tap(row(0).label);
    body = panel->get_info_body()->get_parsed_text();
    // The laser gives only a long range of 9, so the popup splits it into thirds: 1-3, 4-6 and
    // 7-9. With no minimum and no ammunition keys, those lines are left out.
    EXPECT_NE(body.find("1-3"), std::string::npos);
    EXPECT_NE(body.find("4-6"), std::string::npos);
    EXPECT_NE(body.find("7-9"), std::string::npos);
    EXPECT_EQ(body.find("Minimum Range"), std::string::npos);
    EXPECT_EQ(body.find("Ammunition"), std::string::npos);
    EXPECT_EQ(panel->get_info_name_label()->get_text(), "⚡  Medium Laser");
    // The popup is still open when the whole selector is hidden, so the check asks for visibility
    // in the tree, which a hidden parent also ends.
    ui->hide_weapon_selector();
    EXPECT_FALSE(panel->get_info_popup()->is_visible_in_tree());
}

// Needs no fixture, since the panel functions used here are static and take the weapon and to-hit
// result as arguments.
TEST(WeaponInfo, KindsGradesAmmunitionAndTheTargetNumber) {
    struct Kind {
        Value type;
        const char* icon;
        const char* name;
    };
    // The type may be a number or a name in any letter case. An unlisted name is kept in capitals
    // with the diamond, while an unlisted number becomes UNKNOWN.
    for (const Kind& k : {Kind{Value(1), "●", "BALLISTIC"}, Kind{Value("Energy"), "⚡", "ENERGY"},
                          Kind{Value("MISSILE"), "▲", "MISSILE"}, Kind{Value("plasma"), "◆", "PLASMA"},
                          Kind{Value(7), "◆", "UNKNOWN"}}) {
        const auto kind = BattleWeaponSelectorPanel::weapon_kind(k.type);
        EXPECT_EQ(kind.icon, k.icon) << k.name;
        EXPECT_EQ(kind.name, k.name);
    }
    struct Ammo {
        int rounds;
        const char* color;
    };
    // The colour falls from green at 6 rounds to yellow at 3 and red at 2, so 3 and 2 sit on
    // either side of a change.
    for (const Ammo& a : {Ammo{6, "#40FF40"}, Ammo{3, "#FFFF40"}, Ammo{2, "#FF4040"}}) {
        Dict w{{"name", "AC/10"}, {"requires_ammo", true}, {"ammo", a.rounds}};
        const std::string markup = BattleWeaponSelectorPanel::weapon_info_markup(w, ToHitResult{});
        EXPECT_NE(markup.find(std::string("[color=") + a.color + "]" + std::to_string(a.rounds) + "[/color]"),
                  std::string::npos)
            << a.rounds;
    }
    ToHitResult to_hit;
    to_hit.target_number = 7;
    // The terms add up to the target number, 4 + 1 + 2 + 0 = 7. Their keys become labels,
    // "target_tmm" turning into "Target Tmm:", and a term of 0 is still listed.
    to_hit.modifiers = Dict{{"gunnery_skill", 4}, {"target_tmm", 1}, {"range", 2}, {"attacker_movement", 0}};
    const std::string text =
        parse_bbcode_text(BattleWeaponSelectorPanel::weapon_info_markup(laser(), to_hit));
    for (const char* part :
         {"Gunnery Skill:", "+4", "Target Tmm:", "+1", "Attacker Movement:", "TARGET NUMBER: 7+", "Moderate"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // Term values above 0 in red, 0 and below in green.
    const std::string markup = BattleWeaponSelectorPanel::weapon_info_markup(laser(), to_hit);
    EXPECT_NE(markup.find("[color=#FF6060]+4[/color]"), std::string::npos);
    EXPECT_NE(markup.find("[color=#50FF80]0[/color]"), std::string::npos);
    // Pins the edges of the middle grade: 7 to 9 is Moderate, 6 is already Easy and 10 already
    // Difficult.
    for (auto [tn, grade] : {std::pair{6, "Easy"}, {7, "Moderate"}, {9, "Moderate"}, {10, "Difficult"}})
        EXPECT_EQ(BattleWeaponSelectorPanel::difficulty(tn), grade) << tn;
}

// The information popup's body, with every line it can have, keeps its framed boxes whole and its
// verdict inside the box at both screen shapes: the font shrinks instead of leaving the verdict below
// the fold.
TEST_F(WeaponSelector, TheInformationPopupFitsItsBoxAtEitherSize) {
    for (Vector2 window : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.x)));
        build(window);
        attacker->heat = 12;
        attacker->movement_type_used = Mech::RUN;
        target->hexes_moved_this_turn = 7;
        // Uses the "range_*" spelling of the bands. Range 18 falls in the long band, 15 to 21, and
        // beyond the minimum of 6, so there is a target number and a verdict to show.
        Dict missile{{"name", "LRM 20"},      {"damage", 20},       {"heat", 6},        {"min_range", 6},
                     {"range_short", 7},      {"range_medium", 14}, {"range_long", 21}, {"type", 2},
                     {"requires_ammo", true}, {"ammo", 6}};
        open(Array{missile}, 18);
        tap(row(0).label);
        ASSERT_TRUE(panel->get_info_popup()->is_visible());
        frame();
        const RichTextLabel* body = panel->get_info_body();
        // Measured against the parent's size, because the text's own content may be taller than
        // the space it gets.
        const Vector2 room = body->get_parent_control()->get_size();
        EXPECT_LE(body->get_content_height(), room.y) << "the verdict lies below the fold";
        const std::string text = body->get_parsed_text();
        for (const char* part :
             {"Ammunition:", "⊘ Minimum Range:", "Heat:", "TARGET NUMBER: ", "Difficulty:"})
            EXPECT_NE(text.find(part), std::string::npos) << part;
        scene->queue_free();
        frame();
    }
}
