// The item list's rows (hit testing, selection that skips disabled rows, the right button, a long press
// standing in for it on touch screens), the clip of a rich text label that grew since its last drawing,
// and a line edit's whole-text selection.
#include "engine/core/canvas_render_list.hpp"
#include "engine/core/ui/item_list.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/viewport.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Each test adds a control under the root of a test tree and checks it through public state,
// signals or the built render list. Clicks, typed text and keys all enter through the tree's
// push_input, so routing to the control under the pointer or to the focused one is tested too. The
// item list sits at the origin, which lets its row rectangles serve directly as pointer positions.
// A press and its release are separate events, and time may pass between them.
void press(SceneTree& tree, Vector2 at, MouseButton button, bool pressed) {
    InputEvent e = InputEvent::mouse_button(button, at, pressed);
    tree.push_input(e);
}

} // namespace

TEST(ItemList, RowsSelectClickAndLongPress) {
    test::TreeHarness h;
    Viewport::main().set_size(1280, 720);
    auto* list = static_cast<ItemList*>(h.tree->root()->add_child(std::make_unique<ItemList>("L")));
    list->add_item("Header", true);
    list->add_item("Two\nlines");
    list->add_item("Three");
    list->set_item_metadata(2, "three");
    list->set_position({0, 0});
    // The height comes from the rows' minimum, so it has to be read after the items are added.
    list->set_size({300, list->get_combined_minimum_size().y});
    h.advance(1.0 / 60.0);
    EXPECT_GT(list->get_item_rect(1).size.y, list->get_item_rect(2).size.y);
    EXPECT_EQ(list->get_item_at_position(list->get_item_rect(2).center()), 2);
    // Five pixels below the last row there is no item, which is reported as -1 and not as the
    // nearest row.
    EXPECT_EQ(list->get_item_at_position({10, list->get_combined_minimum_size().y + 5}), -1);

    std::vector<int> selected;
    std::vector<std::pair<int, MouseButton>> clicked;
    list->item_selected.connect([&](int i) { selected.push_back(i); });
    list->item_clicked.connect([&](int i, MouseButton b) { clicked.emplace_back(i, b); });
    // With a hold, the tree's clock runs between press and release; without one, both events
    // arrive in the same instant.
    auto click = [&](int row, MouseButton button, double hold = 0.0) {
        const Vector2 at = list->get_item_rect(row).center();
        press(*h.tree, at, button, true);
        if (hold > 0.0) h.advance(hold);
        press(*h.tree, at, button, false);
    };
    click(0, MouseButton::LEFT);
    EXPECT_TRUE(selected.empty()) << "a disabled row selects nothing";
    EXPECT_EQ(list->get_selected(), -1);
    click(2, MouseButton::LEFT);
    EXPECT_EQ(selected, std::vector<int>{2});
    EXPECT_EQ(list->get_item_metadata(list->get_selected()), "three");
    click(1, MouseButton::RIGHT);
    EXPECT_EQ(list->get_selected(), 2) << "the right button does not select";
    // Holding for 0.6 s is long enough to count as a long press.
    click(1, MouseButton::LEFT, 0.6);
    // Four clicks give five entries: the disabled row 0 still reports its click, and the long
    // press reports LEFT first and then RIGHT for the same row.
    const std::vector<std::pair<int, MouseButton>> expected = {{0, MouseButton::LEFT},
                                                               {2, MouseButton::LEFT},
                                                               {1, MouseButton::RIGHT},
                                                               {1, MouseButton::LEFT},
                                                               {1, MouseButton::RIGHT}};
    EXPECT_EQ(clicked, expected);
}

TEST(CanvasRenderList, AClipSetWhileDrawingAppliesToThatDrawing) {
    test::TreeHarness h;
    Viewport::main().set_size(1280, 720);
    auto* label =
        static_cast<RichTextLabel*>(h.tree->root()->add_child(std::make_unique<RichTextLabel>("R")));
    label->set_position({0, 0});
    label->set_size({200, 20});
    label->set_text("one");
    // This first build draws the label at 20 px high; its result is dropped, only the drawing it
    // leaves behind matters.
    CanvasRenderList::build(*h.tree->root(), Viewport::main());
    label->set_size({200, 120});
    label->set_text("one\ntwo\nthree");
    // No frame runs after the resize, so the 120 px clip can only come from the drawing done
    // within this build. A clip kept from the first one would still be 20 px high.
    CanvasRenderList list = CanvasRenderList::build(*h.tree->root(), Viewport::main());
    // Without this flag the test would pass when the list holds no item for the label at all.
    bool found = false;
    for (const CanvasDrawItem& d : list.items)
        if (d.item == label) {
            found = true;
            ASSERT_TRUE(d.clipped);
            EXPECT_NEAR(d.clip.size.y, 120.0f, 0.5f);
        }
    EXPECT_TRUE(found);
}

TEST(LineEditSelection, SelectAllIsReplacedByTypingClearedByBackspaceAndDroppedByACaretMove) {
    test::TreeHarness h;
    Viewport::main().set_size(1280, 720);
    auto* edit = static_cast<LineEdit*>(h.tree->root()->add_child(std::make_unique<LineEdit>("E")));
    edit->set_size({300, 30});
    // Text and key events carry no position, so focus decides who receives them.
    edit->grab_focus();
    std::vector<std::string> changes;
    edit->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
    auto text = [&](const std::string& t) {
        InputEvent e;
        e.type = InputEvent::Type::TEXT;
        e.text = t;
        h.tree->push_input(e);
    };
    auto key = [&](int code) {
        InputEvent e = InputEvent::key(code, true);
        h.tree->push_input(e);
    };
    edit->set_text("Hunchback");
    edit->select_all();
    text("B");
    EXPECT_EQ(edit->get_text(), "B");
    EXPECT_FALSE(edit->has_selection());
    edit->set_text("Atlas");
    edit->select_all();
    key(keys::BACKSPACE);
    EXPECT_EQ(edit->get_text(), "");
    edit->set_text("Atlas");
    edit->select_all();
    // The caret goes from the end to just before the "s", so the typed "x" lands inside the word
    // and replaces nothing.
    key(keys::LEFT);
    text("x");
    EXPECT_EQ(edit->get_text(), "Atlaxs");
    // The three set_text calls leave no entry here: only edits made by input are signalled.
    EXPECT_EQ(changes, (std::vector<std::string>{"B", "", "Atlaxs"}));
    LineEdit empty;
    empty.select_all();
    EXPECT_FALSE(empty.has_selection());
}
