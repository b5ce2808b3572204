// Headless layout of the user-interface toolkit: boxes with separation and expanding children, anchors
// presets, minimum sizes travelling up through nested containers, grids, margins and scroll clamping.
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/viewport.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Builds a plain control with a fixed minimum size for the containers to arrange. The flags cover
// the horizontal axis only; a test that needs vertical expansion sets it on the returned control.
std::unique_ptr<Control> block(Vector2 min, int h_flags = Control::SIZE_FILL, float ratio = 1.0f) {
    auto c = std::make_unique<Control>("Block");
    c->set_custom_minimum_size(min);
    c->set_h_size_flags(h_flags);
    c->set_stretch_ratio(ratio);
    return c;
}

// A box of the given width holding blocks; returns the blocks' rects after layout.
struct BoxCase {
    const char* what;
    float width;
    std::vector<std::pair<float, int>> blocks;     // minimum width, flags
    // Runs parallel to blocks: the test reads one entry per child by index, so both lists need the
    // same length.
    std::vector<std::pair<float, float>> expected; // x, width
};

} // namespace

// Each case builds its own row with a separation of 10 and compares position and width per child.
// The forced layout makes a scene tree or a running frame unnecessary.
TEST(UiLayout, HorizontalBoxSharesRoomBetweenExpandingChildrenAfterSeparation) {
    const int E = Control::SIZE_EXPAND_FILL, F = Control::SIZE_FILL;
    // With one expander, 300 less 10 and 50 leaves it 240. Two expanders in 310 share 300 as 150
    // each. When an equal share of 145 falls below a minimum of 200, that child keeps 200 and the
    // other gets the remaining 90. Without fill, the child's slot is still 220 wide, so its
    // neighbour starts at 230 although the child itself stays at 50.
    const BoxCase cases[] = {
        {"no expanders keep their minimum", 300, {{50, F}, {70, F}}, {{0, 50}, {60, 70}}},
        {"one expander takes the rest", 300, {{50, F}, {70, E}}, {{0, 50}, {60, 240}}},
        {"two expanders share equally", 310, {{50, E}, {70, E}}, {{0, 150}, {160, 150}}},
        {"an expander below its minimum keeps it", 300, {{200, E}, {20, E}}, {{0, 200}, {210, 90}}},
        {"too narrow: minimums overflow", 50, {{50, E}, {70, F}}, {{0, 50}, {60, 70}}},
        {"expand without fill stays small", 300, {{50, Control::SIZE_EXPAND}, {70, F}}, {{0, 50}, {230, 70}}},
    };
    for (const BoxCase& c : cases) {
        HBoxContainer box("Row");
        box.add_theme_constant_override("separation", 10);
        std::vector<Control*> kids;
        for (auto [w, flags] : c.blocks)
            kids.push_back(box.add_child_as(block({w, 20}, flags)));
        box.set_size({c.width, 40});
        box.update_layout();
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_FLOAT_EQ(kids[i]->get_position().x, c.expected[i].first) << c.what << " child " << i;
            EXPECT_FLOAT_EQ(kids[i]->get_size().x, c.expected[i].second) << c.what << " child " << i;
            // The blocks ask for a height of 20 but get the full 40, since the default vertical
            // flags fill the cross axis.
            EXPECT_FLOAT_EQ(kids[i]->get_size().y, 40) << "fill across: " << c.what;
        }
    }
}

// The hidden block asks for 500 in a box of 400, so counting it anywhere would upset every number
// below. The two visible ones share 400 by their ratios of 1 and 3, which gives 100 and 300.
TEST(UiLayout, StretchRatioAndHiddenChildrenAndCrossAxisFlags) {
    VBoxContainer box("Column");
    box.add_theme_constant_override("separation", 0);
    auto* a = box.add_child_as(block({10, 0}));
    auto* hidden = box.add_child_as(block({10, 500}));
    auto* b = box.add_child_as(block({10, 0}));
    hidden->hide();
    a->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    b->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    b->set_stretch_ratio(3);
    a->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    box.set_size({100, 400});
    box.update_layout();
    EXPECT_FLOAT_EQ(a->get_size().y, 100);
    EXPECT_FLOAT_EQ(b->get_position().y, 100);
    EXPECT_FLOAT_EQ(b->get_size().y, 300);
    EXPECT_EQ(a->get_rect(), Rect2(45, 0, 10, 100)); // centred across, at its minimum width
    EXPECT_FLOAT_EQ(box.get_combined_minimum_size().y, 0) << "hidden children take no room";
}

// Checks sizes in both directions: minimums add up from the blocks to the panel, then the panel's
// final size is handed back down through the margins to the column.
TEST(UiLayout, MinimumSizesPropagateThroughNestedContainers) {
    PanelContainer panel("Panel");
    auto box = make_style_box({0, 0, 0, 1});
    // The four margins run left, top, right, bottom and differ on purpose in value, so a swapped
    // side would show in the child's position of (5, 6).
    box->content_margin[0] = 5;
    box->content_margin[1] = 6;
    box->content_margin[2] = 7;
    box->content_margin[3] = 8;
    panel.add_theme_stylebox_override("panel", box);
    auto* margin = panel.add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_margin_all(10);
    auto* column = margin->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->add_theme_constant_override("separation", 4);
    column->add_child(block({120, 30}));
    auto* row = column->add_child_as(std::make_unique<HBoxContainer>("Row"));
    row->add_theme_constant_override("separation", 2);
    row->add_child(block({50, 20}));
    row->add_child(block({80, 25}));
    // Row: 132 x 25; column: 132 x (30 + 4 + 25); margins 20; panel 12 x 14.
    EXPECT_EQ(row->get_combined_minimum_size(), Vector2(132, 25));
    EXPECT_EQ(panel.get_combined_minimum_size(), Vector2(132 + 20 + 12, 59 + 20 + 14));
    panel.set_custom_minimum_size({300, 0});
    // A custom minimum is a floor per axis: 300 beats the computed 164 in width, while 0 leaves
    // the computed height of 93.
    EXPECT_EQ(panel.get_combined_minimum_size(), Vector2(300, 93));

    // A top control never shrinks below its minimum, whatever its anchors say.
    panel.update_layout();
    EXPECT_EQ(panel.get_size(), Vector2(300, 93));
    EXPECT_EQ(margin->get_rect(), Rect2(5, 6, 300 - 12, 93 - 14));
    // The column's rectangle is relative to the margin container, so its position is the margin of
    // 10, and its width is 300 less 12 and 20, which is 268.
    EXPECT_EQ(column->get_rect(), Rect2(10, 10, 300 - 12 - 20, 59));
}

// A margin of 10 moves a control in from the edges it is anchored to and has no effect on a
// centred axis: CENTER gives (400 - 40) / 2 = 180 and (300 - 20) / 2 = 140. A wide preset spans
// its axis less both margins, so 400 becomes 380.
TEST(UiLayout, AnchorPresetsPlaceControlsInTheParentRect) {
    struct Case {
        Control::LayoutPreset preset;
        Rect2 expected; // in a 400 x 300 parent, child minimum 40 x 20, margin 10
    };
    using P = Control::LayoutPreset;
    const Case cases[] = {
        {P::TOP_LEFT, {10, 10, 40, 20}},       {P::TOP_RIGHT, {350, 10, 40, 20}},
        {P::BOTTOM_LEFT, {10, 270, 40, 20}},   {P::BOTTOM_RIGHT, {350, 270, 40, 20}},
        {P::CENTER, {180, 140, 40, 20}},       {P::CENTER_TOP, {180, 10, 40, 20}},
        {P::TOP_WIDE, {10, 10, 380, 20}},      {P::BOTTOM_WIDE, {10, 270, 380, 20}},
        {P::LEFT_WIDE, {10, 10, 40, 280}},     {P::FULL_RECT, {10, 10, 380, 280}},
        {P::HCENTER_WIDE, {180, 10, 40, 280}},
    };
    for (const Case& c : cases) {
        Control parent("Parent");
        parent.set_size({400, 300});
        auto* child = parent.add_child_as(block({40, 20}));
        child->set_anchors_and_offsets_preset(c.preset, 10);
        parent.update_layout();
        EXPECT_EQ(child->get_rect(), c.expected) << "preset " << static_cast<int>(c.preset);
        // Anchors keep following the parent when it grows.
        parent.set_size({800, 600});
        parent.update_layout();
        Rect2 grown = child->get_rect();
        if (c.preset == P::FULL_RECT) {
            EXPECT_EQ(grown, Rect2(10, 10, 780, 580));
        }
        if (c.preset == P::BOTTOM_RIGHT) {
            // The distance to the far corner is what stays fixed: 800 - 10 - 40 = 750 and 600 - 10
            // - 20 = 570, with the size unchanged.
            EXPECT_EQ(grown, Rect2(750, 570, 40, 20));
        }
    }
}

// A control without a parent takes the viewport as its parent rectangle. A child placed by hand in
// a plain control keeps its place and its size through another layout, even above its minimum.
TEST(UiLayout, TopControlsFollowTheViewportAndPositionsSurviveLayout) {
    Control root("Screen");
    root.set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    root.update_layout();
    EXPECT_EQ(root.get_size(), Viewport::main().get_size());
    auto* free = root.add_child_as(block({10, 10}));
    free->set_position({33, 44});
    free->set_size({50, 60});
    root.update_layout();
    EXPECT_EQ(free->get_rect(), Rect2(33, 44, 50, 60));
    EXPECT_EQ(free->get_global_rect().position, Vector2(33, 44));
}

TEST(UiLayout, GridAndCenterContainers) {
    GridContainer grid("Grid", 2);
    grid.add_theme_constant_override("h_separation", 5);
    grid.add_theme_constant_override("v_separation", 3);
    auto* a = grid.add_child_as(block({30, 10}));
    auto* b = grid.add_child_as(block({60, 20}, Control::SIZE_EXPAND_FILL));
    auto* c = grid.add_child_as(block({40, 15}));
    // The third block starts a second row. A column is as wide as its widest block, 40 and 60, and
    // a row as high as its highest, 20 and 15.
    EXPECT_EQ(grid.get_combined_minimum_size(), Vector2(40 + 5 + 60, 20 + 3 + 15));
    grid.set_size({205, 38});
    grid.update_layout();
    EXPECT_EQ(a->get_rect(), Rect2(0, 0, 40, 20));
    // The grid is 205 wide against a minimum of 105, and the spare 100 goes to the second column,
    // which becomes 160. It starts at 40 + 5 = 45.
    EXPECT_EQ(b->get_rect(), Rect2(45, 0, 160, 20)) << "the expanding column takes the spare width";
    EXPECT_EQ(c->get_rect(), Rect2(0, 23, 40, 15));

    CenterContainer centre("Centre");
    auto* inner = centre.add_child_as(block({41, 21}));
    centre.set_size({200, 100});
    centre.update_layout();
    // Odd sizes in an even parent leave half pixels: 79.5 and 39.5 are rounded down, so the
    // control lands on whole pixels.
    EXPECT_EQ(inner->get_rect(), Rect2(79, 39, 41, 21));
}

TEST(UiLayout, ScrollContainerClampsItsScroll) {
    ScrollContainer scroll("Scroll");
    auto* list = scroll.add_child_as(std::make_unique<VBoxContainer>("List"));
    list->add_theme_constant_override("separation", 0);
    for (int i = 0; i < 10; ++i)
        list->add_child(block({50, 30}));
    scroll.set_size({100, 120});
    scroll.update_layout();
    EXPECT_FLOAT_EQ(scroll.get_max_scroll(), 300 - 120);
    EXPECT_EQ(list->get_size(), Vector2(100, 300));
    EXPECT_EQ(scroll.get_combined_minimum_size().y, 0)
        << "a scroll view does not demand its content's height";
    // One value below the range, one far above and one inside give 0, 180 and 90. The list moves
    // at once by the negative scroll, with no layout call in between.
    for (float wanted : {-50.0f, 1e9f, 90.0f}) {
        scroll.set_scroll_vertical(wanted);
        float expected = std::clamp(wanted, 0.0f, 180.0f);
        EXPECT_FLOAT_EQ(scroll.get_scroll_vertical(), expected);
        EXPECT_FLOAT_EQ(list->get_position().y, -expected);
    }
    scroll.scroll_to_end();
    EXPECT_FLOAT_EQ(scroll.get_scroll_vertical(), 180);
    // Content that shrinks pulls the scroll back in.
    while (list->get_child_count() > 3)
        list->remove_child(list->get_child(0));
    scroll.update_layout();
    // Three blocks are 90 high and fit into the view of 120, so nothing is left to scroll and the
    // old value of 180 must fall to 0.
    EXPECT_FLOAT_EQ(scroll.get_scroll_vertical(), 0);
}

TEST(UiLayout, LabelMinimumSizeAndWrapping) {
    Label label("Label", "Hello world");
    label.add_theme_font_size_override("font_size", 10);
    // Headless metrics: 6 px per character, lines 11.7 px apart.
    EXPECT_EQ(label.get_combined_minimum_size(), Vector2(66, 12));
    label.set_autowrap(true);
    label.set_size({40, 0});
    EXPECT_EQ(label.get_lines().size(), 2u);
    // A wrapping label asks for no width, and its height follows from the width it was given: 40
    // px holds six characters, so the words split into two lines, and 23.4 rounds up to 24.
    EXPECT_EQ(label.get_combined_minimum_size(), Vector2(0, 24));
}

// The value is held to the range, whose upper end is 100 by default. Lowering the maximum to 0
// pulls the value down as well, and the ratio is then defined as 0 where a plain division would be
// 0 by 0.
TEST(UiLayout, ProgressBarRatioIsSafeForAnEmptyRange) {
    ProgressBar bar("Bar");
    bar.set_value(250);
    EXPECT_DOUBLE_EQ(bar.get_value(), 100);
    EXPECT_DOUBLE_EQ(bar.get_ratio(), 1.0);
    bar.set_max(0);
    EXPECT_DOUBLE_EQ(bar.get_ratio(), 0.0);
    EXPECT_DOUBLE_EQ(bar.get_value(), 0);
}
