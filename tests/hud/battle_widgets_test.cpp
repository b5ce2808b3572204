// The widgets the battle places itself and the plain log: the active-unit banner's slide-in and auto-hide,
// the long-press ring's progress and visibility as the router times a press, and combat-log lines shown as
// literal text.
#include "battle/battle_input_router.hpp"
#include "hud/battle_combat_log_panel.hpp"
#include "hud/battle_ui_components.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_test_support.hpp"

using namespace vordane;
using namespace vordane::test;

namespace {

// Steps simulated time forward and checks widget state at chosen moments. The banner, log and
// facade tests call the fixture's build() before they touch ui or scene, while the ring test sets
// up its own tree around this scene. The scene hands out the address of its own router, or null
// once has_router is cleared, and the test writes the router's press fields by hand instead of
// sending input. The facade test makes a second facade next to the fixture's HUD and compares its
// answers before and after its log is created.
class RouterScene : public FakeBattleScene {
  public:
    BattleInputRouter router;
    bool has_router = true;
    const BattleInputRouter* get_input_router() const override { return has_router ? &router : nullptr; }
};

} // namespace

TEST_F(HudFixture, BannerSlidesInNamesTheUnitAndLeavesByItself) {
    build();
    auto banner = ui->create_active_mech_indicator();
    ASSERT_TRUE(banner);
    // Taken before the unique_ptr is moved into the layer. After the move the tree owns the banner
    // and b merely observes it.
    auto* b = dynamic_cast<ActiveMechIndicator*>(banner.get());
    auto* layer = scene->add_child_as(std::make_unique<CanvasLayer>("BannerLayer", 50));
    layer->add_child(std::move(banner));
    EXPECT_FALSE(b->is_visible());
    b->hide_indicator();
    EXPECT_FALSE(b->is_showing()) << "hiding a banner that is not showing does nothing";
    b->show_for_unit("Atlas");
    EXPECT_EQ(b->get_text(), "► Atlas ACTIVE ◄");
    // A 300 wide banner centred in 1280 sits at x = 490. The slide starts above the top edge, at y
    // = -50, and ends at y = 20.
    EXPECT_FLOAT_EQ(b->get_position().x, (1280 - 300) / 2.0f);
    EXPECT_FLOAT_EQ(b->get_position().y, -50);
    wait(0.45);
    EXPECT_NEAR(b->get_position().y, 20.0f, 0.01f);
    EXPECT_NEAR(b->get_modulate().a, 1.0f, 1e-4f);
    // 0.45 + 2.9 = 3.35 s since the show, just before the auto-hide at 3.4 s. The next 0.1 s steps
    // past it.
    wait(2.9);
    EXPECT_TRUE(b->is_showing()) << "leaves 3.4 s after it was shown";
    wait(0.1);
    EXPECT_FALSE(b->is_showing());
    // is_showing() turns false when the slide-out starts, is_visible() when it ends, so the two
    // are not interchangeable.
    EXPECT_TRUE(b->is_visible()) << "sliding out";
    wait(0.3);
    EXPECT_FALSE(b->is_visible()) << "gone at 3.7 s";

    // The same instance is shown again, so a banner that has left can return.
    b->show_for_unit("Hunchback", false);
    wait(5.0);
    EXPECT_TRUE(b->is_visible()) << "without auto-hide it stays";
}

TEST(LongPressRing, ShowsFromAFifteenthOfASecondAndFillsUntilTheLongPress) {
    TreeHarness h;
    auto* scene = h.tree->root()->add_child_as(std::make_unique<RouterScene>());
    auto* ring = scene->add_child_as(std::make_unique<LongPressIndicator>(scene));
    struct Case {
        bool active;
        double held;
        bool visible;
        double progress;
    };
    // Progress is (held - 0.15) / 0.35: 0.3 s gives about 0.43 and 0.5 s gives 1.0.
    const Case cases[] = {{false, 0.3, false, 0.0},
                          {true, 0.1, false, 0.0},
                          {true, 0.3, true, (0.3 - 0.15) / 0.35},
                          {true, 0.5, true, 1.0}};
    for (const Case& c : cases) {
        scene->router.long_press_active = c.active;
        scene->router.long_press_timer = c.held;
        scene->router.long_press_start_pos = {300, 200};
        // The ring follows the router as frames run, so the fields must be written before this
        // step.
        h.advance(1.0 / 60.0);
        EXPECT_EQ(ring->is_visible(), c.visible) << c.held;
        EXPECT_NEAR(ring->get_progress(), c.progress, 1e-9) << c.held;
        if (c.visible) {
            EXPECT_EQ(ring->get_position(), Vector2(300, 200));
        }
    }
    // The centre dot appears only past 0.8 of a turn.
    ring->update_draw_commands();
    // Relies on the loop ending with the 0.5 s case: progress is still 1.0 here, so the dot is
    // drawn. Reordering the table can change the count.
    int discs = 0;
    for (const DrawCommand& cmd : ring->get_draw_commands())
        if (std::holds_alternative<DrawCircle>(cmd)) ++discs;
    EXPECT_EQ(discs, 2);
    // The router's fields still describe an active press of 0.5 s, so the missing router alone has
    // to hide the ring.
    scene->has_router = false;
    h.advance(1.0 / 60.0);
    EXPECT_FALSE(ring->is_visible()) << "no router, no ring";
}

TEST_F(HudFixture, LogLinesShowAsWrittenInTheirColour) {
    build();
    ui->add_combat_message("[12:30] [color=red]not a tag[/color]", colors::YELLOW);
    ui->add_combat_message("");
    auto* log = dynamic_cast<BattleCombatLogPanel*>(ui->log_panel);
    ASSERT_TRUE(log);
    std::string shown = log->get_log()->get_parsed_text();
    // Brackets found in the parsed text show that the tag was not consumed as markup.
    EXPECT_NE(shown.find("[12:30] [color=red]not a tag[/color]"), std::string::npos) << shown;
    bool yellow = false;
    for (const RichTextSpan& span : log->get_log()->get_spans())
        if (span.text.find("not a tag") != std::string::npos)
            yellow = span.color && *span.color == colors::YELLOW;
    EXPECT_TRUE(yellow);
    // The empty line counts as an entry too.
    EXPECT_EQ(log->get_message_history().size(), 2u);
}

TEST_F(HudFixture, FacadePassThroughsAnswerTheirDefaultsUntilTheirWidgetIsMade) {
    build();
    auto* layer = scene->add_child_as(std::make_unique<CanvasLayer>("Other", 5));
    BattleUIComponents facade(layer, nullptr, 1.0f, 10.0f);
    // With no log yet the line is dropped, not queued: after setup the history holds just "kept".
    facade.add_combat_message("lost");
    EXPECT_TRUE(facade.message_history().empty());
    EXPECT_EQ(facade.combat_log_mode(), "full");
    EXPECT_FALSE(facade.is_log_collapsed());
    EXPECT_EQ(facade.get_log_expanded_height(), 0.0f);
    EXPECT_FALSE(facade.los_overlay_visible());
    EXPECT_TRUE(facade.los_overlay_hexes().empty());
    EXPECT_FALSE(facade.is_overlay_active("elevation"));
    // The inspector exists from construction on.
    Mech* unit = scene->add_child_as(make_unit("Atlas"));
    facade.show_mech_inspector(unit);
    EXPECT_TRUE(facade.is_mech_inspector_visible());
    facade.hide_mech_inspector();
    EXPECT_FALSE(facade.is_mech_inspector_visible());
    // Once the log is made, lines and chat reach it; a typed line offline stays local as "Jugador".
    CombatLogBase* log = facade.setup_combat_log({10, 400}, {600, 200}, scene);
    ASSERT_TRUE(log);
    facade.add_combat_message("kept", colors::YELLOW);
    ASSERT_EQ(facade.message_history().size(), 1u);
    log->chat_message_sent.emit("hola");
    ASSERT_EQ(facade.chat_history().size(), 1u);
    EXPECT_EQ(facade.chat_history()[0].sender, "Jugador");
    EXPECT_EQ(facade.create_main_panel_style(0.3f)->bg_color.a, 0.3f);
}
