// The toolkit pieces the battle HUD leans on: the slider (snapping, pointer and keys), buttons with
// several lines, label shadows, slanted and blended style boxes, themes read from JSON files, and input
// while the tree is paused (only controls that run while paused take it).
#include "engine/core/canvas_layer.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/slider.hpp"
#include "engine/core/ui/theme_file.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace vordane;

namespace {

// Checks controls and style boxes through what they compute: values, font sizes, minimum sizes and
// the draw commands they record. This helper picks the commands of one type, in drawing order,
// which lets a test tell a shadow from its text or a border from its fill. The pointers lead into
// the item's own command list, so they have to be fetched again after each new drawing. Tests that
// need pointer or key input use the fixture below, which supplies a tree and a layer; the others
// work on controls outside any tree.
template <class T> std::vector<const T*> commands_of(const CanvasItem& item) {
    std::vector<const T*> out;
    for (const DrawCommand& c : item.get_draw_commands())
        if (auto* p = std::get_if<T>(&c)) out.push_back(p);
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own tree and an
// empty layer.
struct Widgets : ::testing::Test {
    test::TreeHarness h;
    CanvasLayer* hud = nullptr;
    void SetUp() override { hud = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Hud", 100)); }
    // The parent takes ownership, and the returned pointer is valid only as long as the parent
    // keeps the control. Without a parent given, the control goes on the hud layer.
    template <class T> T* place(std::unique_ptr<T> c, Rect2 r, Node* parent = nullptr) {
        T* raw = (parent ? parent : hud)->add_child_as(std::move(c));
        raw->set_position(r.position);
        raw->set_size(r.size);
        return raw;
    }
    void frame() { h.advance(1.0 / 60.0); }
    // Takes a named event, so the caller can read its handled flag afterwards.
    void push(InputEvent& e) { h.tree->push_input(e); }
    // Lets a test pass a temporary when it has no interest in the handled flag; inside, the named
    // parameter is an lvalue again and fits push_input.
    void push(InputEvent&& e) { h.tree->push_input(e); }
};

} // namespace

TEST(UiSlider, ValuesSnapToTheStepFromTheMinimumAndStayInTheRange) {
    struct Case {
        double min, max, step, wanted, expected;
    };
    // Steps count from the minimum, not from zero: with 10..20 by 3, 15 lies 1.67 steps up and
    // goes to 16. Likewise 0.37 is 7.4 steps and goes down to 0.35, while 0.38 is 7.6 and goes up
    // to 0.40. A step of zero turns snapping off, and NaN gives the minimum.
    const Case cases[] = {
        {0.0, 1.0, 0.05, 0.37, 0.35}, {0.0, 1.0, 0.05, 0.38, 0.40}, {0.0, 1.0, 0.05, 1.7, 1.0},
        {0.0, 1.0, 0.05, -3.0, 0.0},  {10, 20, 3, 15.0, 16.0},      {0.0, 1.0, 0.0, 0.3333, 0.3333},
        {0.0, 1.0, 0.05, NAN, 0.0},
    };
    for (const Case& c : cases) {
        HSlider s;
        s.set_min(c.min);
        s.set_max(c.max);
        s.set_step(c.step);
        s.set_value(c.wanted);
        // Multiples of 0.05 have no exact binary form, hence the small tolerance.
        EXPECT_NEAR(s.get_value(), c.expected, 1e-9) << c.wanted << " in " << c.min << ".." << c.max;
    }
}

TEST_F(Widgets, SliderFollowsThePressAndTheDragAndTheKeys) {
    // The width of 218 is the 200 px of travel plus 9 px at each end, which makes one pixel worth
    // 0.005.
    auto* s = place(std::make_unique<HSlider>("Volume"), {100, 100, 218, 30});
    s->set_max(1.0);
    s->set_step(0.05);
    s->set_value(1.0);
    std::vector<double> changes;
    std::vector<double> ends;
    s->value_changed.connect([&](double v) { changes.push_back(v); });
    s->drag_ended.connect([&](double v) { ends.push_back(v); });
    frame();
    // The grabber's centre runs from 9 px to 209 px inside the slider: 200 px for the whole range.
    EXPECT_FLOAT_EQ(s->get_grabber_x(), 209.0f);
    // The press lands 50 px along the travel, away from the grabber at the far end, and the value
    // jumps there at once: 50 / 200 = 0.25.
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, {100 + 9 + 50, 115}, true);
    push(down);
    EXPECT_TRUE(down.handled);
    EXPECT_NEAR(s->get_value(), 0.25, 1e-9);
    // The drag keeps the pointer even outside the slider, clamped at the ends.
    push(InputEvent::mouse_motion({100 + 9 + 150, 300}, {100, 0}, 1));
    EXPECT_NEAR(s->get_value(), 0.75, 1e-9);
    // The pointer is now left of the slider altogether, so the value stops at the minimum.
    push(InputEvent::mouse_motion({0, 300}, {-259, 0}, 1));
    EXPECT_NEAR(s->get_value(), 0.0, 1e-9);
    push(InputEvent::mouse_button(MouseButton::LEFT, {0, 300}, false));
    // One drag gives one drag_ended, with the final value, however many moves it had.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], 0.0);
    // Moving after the release changes nothing; the focused slider steps with the arrow keys.
    push(InputEvent::mouse_motion({200, 115}, {}, 0));
    EXPECT_EQ(s->get_value(), 0.0);
    // Nothing here grabs focus explicitly; the earlier press on the slider gave it.
    push(InputEvent::key(keys::RIGHT, true));
    EXPECT_NEAR(s->get_value(), 0.05, 1e-9);
    // Neither the release nor the later motion appears, as they left the value unchanged.
    EXPECT_EQ(changes, (std::vector<double>{0.25, 0.75, 0.0, 0.05}));
}

TEST(UiButton, TextWithLineBreaksDrawsEachLineAndNeedsTheirHeight) {
    Button one("One", "WALK (4 MP)");
    Button two("Two", "WALK (4 MP)\nNo penalty");
    Vector2 a = one.get_combined_minimum_size();
    Vector2 b = two.get_combined_minimum_size();
    float line = ResourceCache::get().get_font_metrics(nullptr, 16).height;
    // The buttons differ by one line of text, so their minimum heights differ by one line height.
    // No font size is set, so the comparison rests on the default being 16.
    EXPECT_NEAR(b.y - a.y, line, 1.0f);
    two.set_size({200, 80});
    two.update_draw_commands();
    auto strings = commands_of<DrawString>(two);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0]->text, "WALK (4 MP)");
    EXPECT_EQ(strings[1]->text, "No penalty");
    EXPECT_NEAR(strings[1]->position.y - strings[0]->position.y, line, 0.01f);
    // The block is centred: as much room above the first line as below the last.
    float top = strings[0]->position.y - ResourceCache::get().get_font_metrics(nullptr, 16).ascent;
    // A string's position is its baseline, so taking off the ascent gives the top of the first
    // line.
    EXPECT_NEAR(top, (80 - 2 * line) / 2, 1.0f);
}

TEST(UiButton, FittedTextShrinksUntilItsLinesFitAndSetsNoMinimum) {
    Button b("Walk", "WALK (4 MP)\nNo penalty");
    b.add_theme_font_size_override("font_size", 46);
    b.set_text_fit(true);
    b.set_size({300, 60});
    // The text must not count towards the minimum, or the button could never be made smaller than
    // its text at size 46.
    EXPECT_EQ(b.get_combined_minimum_size().y, 10.0f) << "only the box margins (5 above, 5 below)";
    int size = b.get_draw_font_size();
    EXPECT_LT(size, 46);
    ResourceCache& cache = ResourceCache::get();
    // The 60 px height less the 10 px of margins leaves 50 px for two lines. This check and the
    // next enclose the answer from both sides.
    EXPECT_LE(2 * cache.get_font_metrics(nullptr, size).height, 50.0f);
    EXPECT_GT(2 * cache.get_font_metrics(nullptr, size + 1).height, 50.0f) << "the largest size that fits";
    b.set_size({1000, 400});
    EXPECT_EQ(b.get_draw_font_size(), 46) << "never larger than the theme's size";
}

TEST(UiLabel, AWrappedLabelSizedFromNothingMeasuresAtItsNewWidth) {
    Label label("Question", "Leave battle and return to the main menu?");
    label.set_autowrap(true);
    // The label had no width until now. Wrapping at that old width would put each word on its own
    // line, and the resulting minimum height would push the label far beyond the 30 px asked for.
    label.set_size({600, 30});
    float line = ResourceCache::get().get_font_metrics(nullptr, 16).height;
    EXPECT_EQ(label.get_lines().size(), 1u);
    // The label takes the larger of the requested height and its minimum, one line rounded up.
    EXPECT_NEAR(label.get_size().y, std::max(30.0f, std::ceil(line)), 0.01f)
        << "not the height of one word per line";
}

TEST(UiLabel, ShadowIsDrawnUnderTheTextAtItsOffsetOnlyWhenVisible) {
    Label label("Announcement", "SHUTDOWN!");
    label.set_size({300, 60});
    label.update_draw_commands();
    EXPECT_EQ(commands_of<DrawString>(label).size(), 1u) << "the default shadow is transparent";
    // Only the colour's alpha makes the shadow visible; the offsets alone would not.
    label.add_theme_color_override("font_shadow_color", Color{0, 0, 0, 0.8f});
    label.add_theme_constant_override("shadow_offset_x", 3);
    label.add_theme_constant_override("shadow_offset_y", 3);
    label.update_draw_commands();
    auto strings = commands_of<DrawString>(label);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0]->color, (Color{0, 0, 0, 0.8f})) << "shadow first, so the text covers it";
    // The difference is shadow minus text, so a positive offset puts the shadow to the right and
    // below.
    EXPECT_NEAR(strings[0]->position.x - strings[1]->position.x, 3.0f, 1e-4f);
    EXPECT_NEAR(strings[0]->position.y - strings[1]->position.y, 3.0f, 1e-4f);
    // Clipping keeps the drawing inside the label.
    EXPECT_FALSE(label.get_clip_rect().has_value());
    label.set_clip_contents(true);
    label.queue_redraw();
    label.update_draw_commands();
    ASSERT_TRUE(label.get_clip_rect().has_value());
    EXPECT_EQ(label.get_clip_rect()->size, Vector2(300, 60));
}

TEST(UiStyleBox, SkewLeansTheTopRightAndBlendFadesTheBorderIntoTheFill) {
    CanvasItem item;
    StyleBoxFlat box;
    box.bg_color = {0.1f, 0.1f, 0.2f, 0.5f};
    box.skew = {0.05f, 0};
    box.draw(item, {{0, 0}, {100, 40}});
    auto polys = commands_of<DrawPolygon>(item);
    ASSERT_EQ(polys.size(), 1u);
    float min_top = 1e9f, min_bottom = 1e9f;
    // The skew has no vertical part, so y stays exactly 0 or 40 and can be compared without a
    // tolerance.
    for (Vector2 p : polys[0]->points) {
        if (p.y == 0) min_top = std::min(min_top, p.x);
        if (p.y == 40) min_bottom = std::min(min_bottom, p.x);
    }
    EXPECT_FLOAT_EQ(min_top, 1.0f) << "top edge 20 px above the centre moves 20 * 0.05 right";
    // The bottom edge lies 20 px below the centre and moves the same distance to the left.
    EXPECT_FLOAT_EQ(min_bottom, -1.0f);

    CanvasItem ring;
    StyleBoxFlat framed;
    framed.bg_color = {0.1f, 0.1f, 0.2f, 0.5f};
    framed.border_color = {0.3f, 0.7f, 1, 1};
    framed.set_border_width_all(3);
    framed.border_blend = true;
    framed.draw(ring, {{0, 0}, {100, 40}});
    auto parts = commands_of<DrawPolygon>(ring);
    ASSERT_GT(parts.size(), 1u);
    // The border is drawn after the fill, so the last polygon is one of its sides.
    const DrawPolygon* quad = parts.back();
    ASSERT_EQ(quad->colors.size(), 4u);
    // The quad starts at the outer edge in the border's colour, and its third corner lies on the
    // inner edge in the fill's colour, which makes the fade.
    EXPECT_EQ(quad->colors[0], framed.border_color);
    EXPECT_EQ(quad->colors[2], framed.bg_color);

    // A copy is a box of its own.
    auto original = make_style_box({0.2f, 0.2f, 0.2f, 1});
    // Style boxes are passed around by handle, so editing one without copying would change it for
    // every holder.
    auto changed = original->copy();
    changed->bg_color = colors::RED;
    EXPECT_EQ(original->bg_color, (Color{0.2f, 0.2f, 0.2f, 1}));
}

TEST(UiThemeFile, ReadsColoursSizesConstantsAndBoxesPerType) {
    // A colour of three numbers gets alpha 1, a single corner radius applies to all four corners,
    // and a list of border widths sets each side. The unknown group is skipped even though its
    // value is not an object.
    ThemeLoadResult r = parse_theme_json(R"({
        "types": {
            "Button": {"colors": {"font_color": [0.9, 0.8, 0.7]}, "font_sizes": {"font_size": 18},
                       "styleboxes": {"normal": {"bg_color": [0.1, 0.2, 0.3, 0.4], "border_width": [1, 2, 3, 4],
                                                 "corner_radius": 6, "skew": [0.05, 0], "anti_aliased": true}}},
            "Label": {"constants": {"outline_size": 2}, "unknown_group": 5}
        }})");
    // The theme is dereferenced from here on, so a failed parse has to end the test.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.theme->get_color("font_color", "Button"), (Color{0.9f, 0.8f, 0.7f, 1}));
    EXPECT_EQ(r.theme->get_font_size("font_size", "Button"), 18);
    EXPECT_EQ(r.theme->get_constant("outline_size", "Label"), 2);
    StyleBoxHandle box = r.theme->get_stylebox("normal", "Button");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->border_width[1], 2);
    EXPECT_EQ(box->corner_radius[3], 6);
    EXPECT_EQ(box->skew, Vector2(0.05f, 0));
    EXPECT_TRUE(box->anti_aliased);

    struct Bad {
        const char* text;
        const char* error_part;
    };
    // A wrong value is reported with its full path of type, group and name, down to the property
    // within a style box. A root that is not an object and text that breaks off have messages of
    // their own.
    const Bad bad[] = {
        {R"({"types": {"Button": {"colors": {"font_color": [1, 2]}}}})", "Button.colors.font_color"},
        {R"({"types": {"Panel": {"styleboxes": {"panel": {"border_width": "x"}}}}})",
         "Panel.styleboxes.panel.border_width"},
        {R"([1, 2])", "one object"},
        {R"({"types": )", "line"},
    };
    for (const Bad& b : bad) {
        ThemeLoadResult e = parse_theme_json(b.text);
        EXPECT_FALSE(e.ok()) << b.text;
        EXPECT_NE(e.error.find(b.error_part), std::string::npos) << e.error;
    }
    // The name is given without an extension; the error shows that the loader adds .json.
    ThemeLoadResult missing = load_theme_file("assets/themes/no_such_theme");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("no_such_theme.json"), std::string::npos);
}

TEST_F(Widgets, WhilePausedOnlyControlsThatRunWhilePausedTakeThePointer) {
    auto* paused = place(std::make_unique<Button>("Paused", "A"), {0, 0, 100, 40});
    auto* always_layer = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Menu", 100));
    // The mode is set on the layer only, and the button placed in it inherits it.
    always_layer->set_process_mode(Node::ProcessMode::ALWAYS);
    auto* running = place(std::make_unique<Button>("Running", "B"), {200, 0, 100, 40}, always_layer);
    int paused_presses = 0, running_presses = 0;
    paused->pressed.connect([&] { ++paused_presses; });
    running->pressed.connect([&] { ++running_presses; });
    // This frame runs before the pause, so both buttons are laid out when the clicks arrive.
    frame();
    h.tree->set_pause(true);
    // These points are the centres of the two buttons, the paused one first.
    for (Vector2 at : {Vector2{50, 20}, Vector2{250, 20}}) {
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        push(down);
        EXPECT_TRUE(down.handled) << "a paused button still keeps the press from what lies below";
        push(InputEvent::mouse_button(MouseButton::LEFT, at, false));
    }
    EXPECT_EQ(paused_presses, 0);
    EXPECT_EQ(running_presses, 1);
    // The same click now counts once, so the one made during the pause was dropped and not kept
    // for later.
    h.tree->set_pause(false);
    push(InputEvent::mouse_button(MouseButton::LEFT, {50, 20}, true));
    push(InputEvent::mouse_button(MouseButton::LEFT, {50, 20}, false));
    EXPECT_EQ(paused_presses, 1);
}
