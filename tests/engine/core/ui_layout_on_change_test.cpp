// Layout at the start of a frame lays out only what changed: a still tree does no layout work, and every
// kind of change (text, minimum size, size flags, visibility, theme, overrides, children, order, anchors,
// offsets, the window) lays out again what it must, ending where a full layout of the tree ends.
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vordane;
using namespace vordane::test;

namespace {

// A screen: a column 400 px wide anchored to the top left holding a label and a row (a button and a
// block), and a panel anchored to the bottom right outside any container.
struct Screen {
    TreeHarness h;
    Control* root = nullptr;
    VBoxContainer* column = nullptr;
    Label* label = nullptr;
    HBoxContainer* row = nullptr;
    Button* button = nullptr;
    Control* block = nullptr;
    Control* corner = nullptr;

    Screen() {
        Viewport::main().set_size(1280, 720);
        auto r = std::make_unique<Control>("Screen");
        r->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
        root = r.get();
        column = root->add_child_as(std::make_unique<VBoxContainer>("Column"));
        column->set_custom_minimum_size({400, 0});
        label = column->add_child_as(std::make_unique<Label>("Title", "Hello"));
        row = column->add_child_as(std::make_unique<HBoxContainer>("Row"));
        button = row->add_child_as(std::make_unique<Button>("Go", "Go"));
        block = row->add_child_as(std::make_unique<Control>("Block"));
        block->set_custom_minimum_size({60, 30});
        corner = root->add_child_as(std::make_unique<Control>("Corner"));
        corner->set_anchors_preset(Control::LayoutPreset::BOTTOM_RIGHT);
        corner->set_offset(Side::LEFT, -100);
        corner->set_offset(Side::TOP, -50);
        h.tree->root()->add_child(std::move(r));
    }
    ~Screen() { Viewport::main().set_size(1280, 720); }

    void frames(int n) { h.advance(n / 60.0); }
    // Controls laid out over the next frames.
    uint64_t work(int n) {
        const uint64_t before = Control::layout_count();
        frames(n);
        return Control::layout_count() - before;
    }
    // Every control's rect on the screen, in tree order.
    std::vector<Rect2> rects() const {
        std::vector<Rect2> out;
        std::function<void(const Node*)> visit = [&](const Node* n) {
            if (auto* c = dynamic_cast<const Control*>(n)) out.push_back(c->get_global_rect());
            for (const Node* child : n->get_children())
                visit(child);
        };
        visit(root);
        return out;
    }
};

} // namespace

TEST(UiLayoutOnChange, AStillTreeDoesNoLayoutWork) {
    Screen s;
    EXPECT_GT(s.work(1), 0u) << "the first frame lays the screen out";
    s.frames(3);
    EXPECT_EQ(s.work(30), 0u);
    // A forced layout still lays out the whole tree.
    const uint64_t before = Control::layout_count();
    s.root->update_layout();
    EXPECT_EQ(Control::layout_count() - before, 7u);
}

TEST(UiLayoutOnChange, EveryKindOfChangeLaysOutAgainWhatItMust) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
    };
    auto bigger_font = std::make_shared<Theme>();
    bigger_font->set_font_size("font_size", "Label", 30);
    bigger_font->set_font_size("font_size", "Button", 28);
    const Case cases[] = {
        {"label text",
         [](Screen& s) {
             s.label->set_text("A title much longer than the four hundred pixels of the column");
         }},
        {"button text", [](Screen& s) { s.button->set_text("Go further"); }},
        {"custom minimum size",
         [](Screen& s) {
             s.block->set_custom_minimum_size({90, 60});
         }},
        {"size flags", [](Screen& s) { s.block->set_h_size_flags(Control::SIZE_EXPAND_FILL); }},
        {"hidden", [](Screen& s) { s.label->hide(); }},
        {"theme above", [bigger_font](Screen& s) { s.column->set_theme(bigger_font); }},
        {"font size override", [](Screen& s) { s.label->add_theme_font_size_override("font_size", 40); }},
        {"separation override", [](Screen& s) { s.row->add_theme_constant_override("separation", 25); }},
        {"child added",
         [](Screen& s) {
             auto extra = std::make_unique<Control>("Extra");
             extra->set_custom_minimum_size({70, 45});
             s.row->add_child(std::move(extra));
         }},
        {"child removed", [](Screen& s) { s.row->remove_child(s.button); }},
        {"order", [](Screen& s) { s.row->move_child(s.block, 0); }},
        {"anchors", [](Screen& s) { s.column->set_anchors_preset(Control::LayoutPreset::CENTER); }},
        {"offset", [](Screen& s) { s.corner->set_offset(Side::LEFT, -300); }},
        {"position",
         [](Screen& s) {
             s.column->set_position({50, 60});
         }},
        {"window", [](Screen& s) { Viewport::main().set_size(720, 1280); }},
    };
    for (const Case& c : cases) {
        Screen s;
        s.frames(5);
        ASSERT_EQ(s.work(2), 0u) << c.what << ": not still before the change";
        const std::vector<Rect2> before = s.rects();
        c.change(s);
        EXPECT_GT(s.work(1), 0u) << c.what << ": no layout work after the change";
        s.frames(3);
        const std::vector<Rect2> incremental = s.rects();
        EXPECT_NE(incremental, before) << c.what << ": nothing moved";
        // What a full layout of the tree gives.
        s.root->update_layout();
        s.root->update_layout();
        EXPECT_EQ(incremental, s.rects()) << c.what << ": differs from a full layout";
        EXPECT_EQ(s.work(5), 0u) << c.what << ": still laying out after the change settled";
    }
}

TEST(UiLayoutOnChange, AResizeReachesTheSubtreeOnlyWhenTheSizeChanged) {
    Screen s;
    s.frames(5);
    // Moving the column keeps its size: only the column itself is placed again.
    s.column->set_position({200, 100});
    EXPECT_EQ(s.work(1), 2u) << "the screen and the column";
    EXPECT_EQ(s.label->get_global_rect().position, Vector2(200, 100));
    // A longer text widens the column: the label and the row are laid out at the new width, while the
    // row's children keep their sizes and are only placed.
    s.label->set_text("A title wider than the four hundred pixels of the column");
    EXPECT_EQ(s.work(1), 4u) << "the screen, the column, the label and the row";
    EXPECT_GT(s.row->get_size().x, 400.0f);
    EXPECT_FLOAT_EQ(s.row->get_size().x, s.label->get_size().x);
}
