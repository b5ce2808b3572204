// The unit inspector and the paper doll: the inspector's open-close toggle, units out of sight, its
// status line, the armor diagram's colours at their strict bounds and its proportions, the popup kept
// inside itself; the doll's tints at its thresholds, location names, missing images, its place in the
// unit panel and the modal dialog.
#include "hud/gantrix_inspector.hpp"
#include "hud/hud_log_capture.hpp"
#include "hud/hud_test_support.hpp"
#include "hud/mech_paper_doll.hpp"

#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"

using namespace vordane;
using namespace vordane::test;

namespace {

// Fixture for the tests that need a whole HUD. Its build() puts one unit on each side, and the
// tests then call the HUD with own or enemy and read the result back through inspector() or the
// doll. Tests that change a unit's armor, structure or visibility do so before the HUD call that
// reads it.
struct Inspector : HudFixture {
    // Both units belong to the scene, and these are plain pointers into it: null until build()
    // runs, dangling once that scene is freed, and set afresh by the next build().
    Mech* own = nullptr;
    Mech* enemy = nullptr;
    // Hides the base build() rather than overriding it, so the call must be made on this type to
    // get the units. It can run again after the old scene is freed, because the new scene starts
    // with empty unit lists.
    void build(Vector2 size = {1280, 720}) {
        // Has to come before the HUD is built: the unit panel takes its doll from the registered
        // scene.
        MechPaperDoll::register_scene();
        HudFixture::build(size);
        own = scene->add_child_as(make_unit("Atlas"));
        // Ownership decides who may be inspected: a player's unit stays inspectable even when its
        // visibility is off, while the enemy, left without this flag, depends on being seen.
        own->is_player_controlled = true;
        enemy = scene->add_child_as(make_unit("Locust"));
        scene->player_mechs.push_back(own);
        scene->enemy_mechs.push_back(enemy);
    }
    // Looks the inspector up on each call and gives null when there is none or it has another
    // type, which is why tests assert on it after the first show call.
    GantrixInspector* inspector() const { return dynamic_cast<GantrixInspector*>(ui->get_mech_inspector()); }
};

} // namespace

TEST_F(Inspector, ASecondCallClosesAThirdOpensForTheNewUnit) {
    build();
    ui->show_mech_inspector(own);
    ASSERT_TRUE(inspector());
    ASSERT_TRUE(inspector()->is_inspector_visible());
    EXPECT_EQ(inspector()->get_name_label()->get_text(), "ATLAS");
    // The popup is open for own, so this call only closes it; it does not switch to the enemy. The
    // same call made again below finds it closed and opens it.
    ui->show_mech_inspector(enemy);
    EXPECT_FALSE(inspector()->is_inspector_visible()) << "closes, whatever unit";
    frame();
    ui->show_mech_inspector(enemy);
    ASSERT_TRUE(inspector()->is_inspector_visible());
    EXPECT_EQ(inspector()->get_name_label()->get_text(), "LOCUST");
    tap(inspector()->get_close_button());
    // The popup is checked for null only after a frame has run since the tap on the close button.
    frame();
    EXPECT_FALSE(inspector()->is_inspector_visible());
    EXPECT_FALSE(inspector()->get_popup());
}

TEST_F(Inspector, UnitsOutOfSightCannotBeInspected) {
    build();
    enemy->set_visibility(false);
    ui->show_mech_inspector(enemy);
    ASSERT_TRUE(inspector());
    EXPECT_FALSE(inspector()->is_inspector_visible());
    // An open popup stays open: the press on a hidden unit's hex tells nothing.
    ui->show_mech_inspector(own);
    // The sight check comes before the toggle: a call for a hidden unit neither opens the popup
    // nor closes an open one.
    ui->show_mech_inspector(enemy);
    EXPECT_TRUE(inspector()->is_inspector_visible());
    // Seen again, it is inspectable; own units always are.
    ui->show_mech_inspector(own);
    // The second call for own just above has closed the popup through the toggle. Without it, the
    // next call for the enemy would close the popup instead of opening it.
    enemy->set_visibility(true);
    ui->show_mech_inspector(enemy);
    EXPECT_TRUE(inspector()->is_inspector_visible());
    own->set_visibility(false);
    EXPECT_TRUE(GantrixInspector::can_inspect(*own));
}

TEST_F(Inspector, TheStatusLineAndTheDiagramShowTheUnitAsItIs) {
    build();
    own->is_destroyed = true;
    own->heat = 12;
    own->tonnage = 100;
    own->pilot_skill = 3;
    // A current value above a maximum of 0 is the case where a plain ratio would divide by zero;
    // the diagram must treat it as the worst state.
    own->armor["head"] = Dict{{"current", 5}, {"max", 0}};
    // Removes the entry altogether instead of setting it to 0, to exercise the fallback for a
    // location the unit lacks.
    own->structure.erase("left_leg");
    ui->show_mech_inspector(own);
    Label* status = inspector()->get_status_label();
    EXPECT_EQ(status->get_text(), "DESTROYED | 100 tons | Heat: 12/30 | Pilot: 3");
    EXPECT_EQ(status->get_theme_color("font_color"), colors::RED);
    CustomArmorPanel* diagram = inspector()->get_armor_panel();
    const Dict& map = diagram->get_armor();
    EXPECT_EQ(map.get_int("left_leg_structure", -1), 0) << "absent from the structure: 0 of 1";
    EXPECT_EQ(map.get_int("left_leg_structure_max", -1), 1);
    EXPECT_EQ(map.get("center_torso_rear").get_int("max"),
              own->armor.get("center_torso_rear").get_int("max"));
    // Fills the command list directly, so the rectangles can be read without anything being
    // rendered.
    diagram->update_draw_commands();
    std::vector<DrawRect> rects;
    // The list holds commands of several kinds; get_if gives null for those that are not
    // rectangles. The matches are copied, so rects does not depend on the panel afterwards.
    for (const DrawCommand& c : diagram->get_draw_commands())
        if (auto* r = std::get_if<DrawRect>(&c)) rects.push_back(*r);
    // Each box adds its fill and then its frame, so box i has its fill at 2i and its frame at 2i +
    // 1. The fill shows structure and the frame shows armor: index 1 is the frame of box 0, the
    // head, and index 12 is the fill of box 6, the left leg.
    ASSERT_EQ(rects.size(), 16u) << "eight boxes, each filled and framed; rear armor is not drawn";
    const Color red{1.0f, 0.1f, 0.1f, 1.0f};
    EXPECT_EQ(rects[1].color, red) << "an armor maximum of 0 frames the head red";
    EXPECT_EQ(rects[12].color, red) << "a leg missing from the structure is filled red";
    EXPECT_TRUE(rects[0].filled);
    EXPECT_FALSE(rects[1].filled);

    // The popup keeps its rows inside itself at both screen shapes.
    for (Vector2 size : {Vector2{1280, 720}, Vector2{720, 1280}}) {
        ui->hide_mech_inspector();
        // The HUD is a child of the scene and goes with it, so status, diagram and map from above
        // must not be used from here on. The frame that follows lets the queued deletion happen
        // before a new scene is built.
        scene->queue_free();
        frame();
        build(size);
        ui->show_mech_inspector(own);
        frame();
        const Rect2 popup = inspector()->get_popup()->get_global_rect();
        const Rect2 close = inspector()->get_close_button()->get_global_rect();
        EXPECT_LE(close.end().y, popup.end().y + 0.5f) << size.x;
        EXPECT_GE(inspector()->get_armor_panel()->get_size().y, 1.0f) << size.x;
        // Half the window's width and 35 percent of its height: 640 by 252 in the wide window, 360
        // by 448 in the tall one.
        EXPECT_NEAR(popup.size.x, 0.5f * size.x, 0.5f);
        EXPECT_NEAR(popup.size.y, 0.35f * size.y, 0.5f);
    }
}

// Pairs of neighbouring values pin each bound from both sides: 67 of 100 is green but 66 is
// already yellow, 34 is yellow but 33 orange, 16 orange but 15 red. A maximum of 0 gives red
// whatever the current value, and a current value above the maximum stays green.
TEST(ArmorDiagram, HealthColoursAndProportions) {
    struct Case {
        double current, max;
        Color color;
    };
    const Color green{0.2f, 1.0f, 0.2f, 1.0f}, yellow{1.0f, 0.8f, 0.1f, 1.0f}, orange{1.0f, 0.4f, 0.0f, 1.0f},
        red{1.0f, 0.1f, 0.1f, 1.0f};
    for (const Case& c : {Case{67, 100, green}, Case{66, 100, yellow}, Case{34, 100, yellow},
                          Case{33, 100, orange}, Case{16, 100, orange}, Case{15, 100, red}, Case{0, 100, red},
                          Case{5, 0, red}, Case{200, 100, green}})
        EXPECT_EQ(CustomArmorPanel::health_color(c.current, c.max), c.color) << c.current << "/" << c.max;
    CustomArmorPanel panel;
    // The same two sides swapped: the smaller is 120 both times, so the head keeps its width of 20
    // while its place follows the actual width and height.
    for (Vector2 size : {Vector2{240, 120}, Vector2{120, 240}}) {
        panel.set_size(size);
        const Rect2 head = panel.box_rect(CustomArmorPanel::BOXES[0]);
        EXPECT_FLOAT_EQ(head.size.x, 20.0f) << "u follows the smaller side";
        // Half the head's width left of the middle: 110 in a panel 240 wide, 50 in one 120 wide.
        EXPECT_FLOAT_EQ(head.position.x, size.x / 2 - 10);
        EXPECT_FLOAT_EQ(head.position.y, 0.08f * size.y - 45);
    }
    // Nothing drawn before the first set_armor.
    panel.update_draw_commands();
    EXPECT_TRUE(panel.get_draw_commands().empty());
}

TEST(PaperDoll, TintsAtTheThresholds) {
    using D = MechPaperDoll;
    struct Armor {
        int current, max;
        Color tint;
    };
    // The ratio picks the tint: 25 of 34 is about 0.74 and moderate, 17 of 34 is exactly half and
    // already heavy, 8 of 34 is about 0.24 and critical. More than the maximum counts as full, and
    // a maximum of 0 as destroyed.
    for (const Armor& a : {Armor{34, 34, D::COLOR_ARMOR_FULL}, Armor{40, 34, D::COLOR_ARMOR_FULL},
                           Armor{25, 34, D::COLOR_ARMOR_MODERATE}, Armor{17, 34, D::COLOR_ARMOR_HEAVY},
                           Armor{8, 34, D::COLOR_ARMOR_CRITICAL}, Armor{0, 34, D::COLOR_ARMOR_DESTROYED},
                           Armor{5, 0, D::COLOR_ARMOR_DESTROYED}})
        EXPECT_EQ(D::armor_tint(a.current, a.max), a.tint) << a.current << "/" << a.max;
    // Structure has fewer steps than armor. Exactly half, 10 of 20, is already damaged while 11 is
    // intact; 6 of 20 is still damaged, and exactly a quarter, 5 of 20, is critical.
    for (const Armor& s :
         {Armor{20, 20, D::COLOR_STRUCTURE_INTACT}, Armor{11, 20, D::COLOR_STRUCTURE_INTACT},
          Armor{10, 20, D::COLOR_STRUCTURE_DAMAGED}, Armor{6, 20, D::COLOR_STRUCTURE_DAMAGED},
          Armor{5, 20, D::COLOR_STRUCTURE_CRITICAL}, Armor{0, 20, D::COLOR_STRUCTURE_DESTROYED}})
        EXPECT_EQ(D::structure_tint(s.current, s.max), s.tint) << s.current << "/" << s.max;
    // Both word orders and mixed letter case must lead to the same location. Only the first entry
    // spells out std::pair, because the list's element type is deduced from it; the braced entries
    // after it convert to that type.
    for (auto [name, location] : {std::pair{"left_arm", D::MechLocation::ARM_LEFT},
                                  {"ARM_LEFT", D::MechLocation::ARM_LEFT},
                                  {"Center_Torso", D::MechLocation::TORSO_CENTER},
                                  {"torso_right", D::MechLocation::TORSO_RIGHT},
                                  {"head", D::MechLocation::HEAD},
                                  {"LEG_RIGHT", D::MechLocation::LEG_RIGHT}})
        EXPECT_EQ(D::location_from_name(name), location) << name;
    // The doll has no rear plates, so a rear armor key gives an empty result, just as an unknown
    // name does.
    EXPECT_FALSE(D::location_from_name("center_torso_rear"));
    EXPECT_FALSE(D::location_from_name("tail"));
}

TEST_F(Inspector, TheDollTintsItsImagesAndShowsInTheUnitPanel) {
    build();
    auto* doll = dynamic_cast<MechPaperDoll*>(ui->mech_paper_doll);
    ASSERT_TRUE(doll) << "the unit panel holds the doll of the registered scene";
    EXPECT_FALSE(doll->is_visible());
    own->armor["left_arm"] = Dict{{"current", 17}, {"max", 34}};
    own->structure["left_arm"] = Dict{{"current", 0}, {"max", 17}};
    own->armor["head"] = Dict{{"current", 0}, {"max", 9}};
    // Separates two rules: whether a plate is visible depends on its current armor, here 4, while
    // its tint depends on the ratio, which a maximum of 0 turns into the transparent destroyed
    // tint.
    own->armor["right_leg"] = Dict{{"current", 4}, {"max", 0}};
    ui->update_unit_info(own);
    EXPECT_TRUE(doll->is_visible());
    using L = MechPaperDoll::MechLocation;
    EXPECT_EQ(doll->get_armor_image(L::ARM_LEFT)->get_self_modulate(), MechPaperDoll::COLOR_ARMOR_HEAVY);
    EXPECT_EQ(doll->get_structure_image(L::ARM_LEFT)->get_self_modulate(),
              MechPaperDoll::COLOR_STRUCTURE_DESTROYED);
    EXPECT_TRUE(doll->get_structure_image(L::ARM_LEFT)->is_visible()) << "a destroyed structure still shows";
    EXPECT_FALSE(doll->get_armor_image(L::HEAD)->is_visible()) << "no armor left: the plate goes";
    EXPECT_TRUE(doll->get_armor_image(L::LEG_RIGHT)->is_visible()) << "armor with a maximum of 0 shows";
    EXPECT_EQ(doll->get_armor_image(L::LEG_RIGHT)->get_self_modulate().a, 0.0f) << "but fully transparent";
    EXPECT_EQ(doll->get_armor_image(L::TORSO_CENTER)->get_self_modulate(), MechPaperDoll::COLOR_ARMOR_FULL);
    // The doll stays inside the unit panel.
    frame();
    const Rect2 panel = ui->info_panel->get_global_rect();
    const Rect2 d = doll->get_global_rect();
    EXPECT_GE(d.position.x, panel.position.x);
    EXPECT_LE(d.end().y, panel.end().y + 0.5f);

    // Resets without looking at the unit: the head plate returns although the unit's head armor is
    // still 0.
    doll->reset_all_colors();
    EXPECT_TRUE(doll->get_armor_image(L::HEAD)->is_visible());
    EXPECT_EQ(doll->get_structure_image(L::ARM_LEFT)->get_self_modulate(),
              MechPaperDoll::COLOR_STRUCTURE_INTACT);
    // The flash works on modulate while the tints sit in self_modulate, so the two do not
    // overwrite each other. After 0.05 s the plate must be partly faded; after 0.35 s in total,
    // past the 0.3 s flash, it must be opaque again.
    doll->flash_location(L::HEAD, 0.3);
    wait(0.05);
    EXPECT_LT(doll->get_armor_image(L::HEAD)->get_modulate().a, 0.99f);
    wait(0.3);
    EXPECT_NEAR(doll->get_armor_image(L::HEAD)->get_modulate().a, 1.0f, 1e-4);
}

TEST_F(Inspector, ADollMissingAnImageReportsItAndUpdatesTheOthers) {
    build();
    LogCapture capture(*h.tree);
    auto made = MechPaperDoll::create();
    Node* arm = made->get_node_or_null("Container/ArmLeft");
    ASSERT_TRUE(arm);
    // remove_child hands back ownership, and reset destroys the image at once. This happens before
    // the doll joins the scene, so the doll enters the tree already incomplete.
    arm->remove_child(arm->get_node_or_null("Armor")).reset();
    auto* doll = scene->add_child_as(std::move(made));
    own->armor["head"] = Dict{{"current", 8}, {"max", 34}};
    doll->update_from_mech(*own);
    EXPECT_TRUE(capture.erred("ArmLeft"));
    EXPECT_EQ(doll->get_armor_image(MechPaperDoll::MechLocation::HEAD)->get_self_modulate(),
              MechPaperDoll::COLOR_ARMOR_CRITICAL)
        << "the other locations are updated";
    // The arm's structure image still exists, but a location missing either image is skipped
    // whole, so this one keeps its untinted white.
    EXPECT_EQ(doll->get_structure_image(MechPaperDoll::MechLocation::ARM_LEFT)->get_self_modulate(),
              colors::WHITE)
        << "the incomplete location is left alone";
    doll->update_from_mech(nullptr);
    EXPECT_TRUE(capture.erred("without a unit"));
}

TEST_F(Inspector, ThePaperDollDialogSizesItselfFromTheDoll) {
    build();
    LogCapture capture(*h.tree);
    ui->show_mech_paper_doll_dialog(nullptr);
    EXPECT_TRUE(capture.warned("show_paper_doll_dialog called with null mech"));
    ui->show_mech_paper_doll_dialog(own);
    Control* overlay = inspector()->get_paper_doll_overlay();
    ASSERT_TRUE(overlay);
    auto* modal = dynamic_cast<Panel*>(overlay->get_node_or_null("PaperDollModal"));
    ASSERT_TRUE(modal);
    // The doll declares no size of its own: 120 x 170, so 220 x 242 for the panel.
    EXPECT_FLOAT_EQ(modal->get_size().x, 220.0f);
    // The panel adds 100 to the doll's width and 72 to its height. With the doll at 36 from the
    // top, 36 + 170 leaves another 36 below it.
    EXPECT_FLOAT_EQ(modal->get_size().y, 242.0f);
    auto* doll = dynamic_cast<MechPaperDoll*>(modal->get_node_or_null(MechPaperDoll::NODE_NAME));
    ASSERT_TRUE(doll);
    EXPECT_FLOAT_EQ(doll->get_position().y, 36.0f);
    EXPECT_EQ(doll->get_armor_image(MechPaperDoll::MechLocation::HEAD)->get_self_modulate(),
              MechPaperDoll::COLOR_ARMOR_FULL);
    // The overlay takes the pointer; its cross frees it.
    EXPECT_TRUE(tap(overlay->get_global_rect().position + Vector2{3, 3}));
    tap(dynamic_cast<Button*>(modal->get_node_or_null("Close")));
    frame();
    EXPECT_FALSE(inspector()->get_paper_doll_overlay());
}
