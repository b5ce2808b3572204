// Input through the scene tree into controls: the topmost control under the pointer gets the event in
// its own coordinates, STOP marks it handled so the nodes behind never see it, PASS and IGNORE let it
// through; buttons press, toggle and stay quiet when disabled; popups own the pointer; line edits edit.
#include "engine/core/canvas_layer.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/gui_input.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/viewport.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Stands in for the map: counts what reaches the plain node input.
class MapCatcher : public Node {
  public:
    // The name is fixed because tests tell the catcher apart by the fixture's map pointer and
    // never look it up.
    MapCatcher() : Node("Map") {}
    int seen = 0;

  protected:
    // Counts an event without marking it handled, so the count shows whether a control let it
    // through and never changes the result that click() returns.
    void _input(InputEvent& event) override {
        (void)event;
        ++seen;
    }
};

// A control that records where each event hit it, in its own coordinates. With accept left false
// it never marks an event handled itself, so a handled click must then come from the mouse filter
// or from another control.
class Probe : public Control {
  public:
    explicit Probe(std::string name, bool accept = false) : Control(std::move(name)), _accept(accept) {}
    std::vector<Vector2> local_positions;

  protected:
    // The position is stored before the event is accepted, so the list grows by one per delivered
    // event whether or not the probe accepts it. A full click therefore adds two entries.
    void _gui_input(InputEvent& event) override {
        local_positions.push_back(event.position);
        if (_accept) accept_event();
    }

  private:
    bool _accept;
};

// GoogleTest builds a new fixture for each test, so the tree, the map and the HUD start fresh. The
// map is a plain node under the root and the HUD a canvas layer at 100, so controls placed on the
// HUD get the chance to stop an event before the map counts it.
struct UiInput : ::testing::Test {
    test::TreeHarness h;
    MapCatcher* map = nullptr;
    CanvasLayer* hud = nullptr;
    void SetUp() override {
        map = h.tree->root()->add_child_as(std::make_unique<MapCatcher>());
        hud = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Hud", 100));
    }
    // Moves ownership of the control into the tree and returns a plain pointer that stays valid
    // only while the control lives there. Without a parent the control lands on the HUD. Position
    // and size are set after adding, relative to that parent.
    template <class T> T* place(std::unique_ptr<T> c, Rect2 r, Node* parent = nullptr) {
        T* raw = (parent ? parent : hud)->add_child_as(std::move(c));
        raw->set_position(r.position);
        raw->set_size(r.size);
        return raw;
    }
    // Sends a press and a release at the same point but returns only whether the press was
    // handled. A test that cares about the release, or wants the two at different points, has to
    // push the events itself.
    bool click(Vector2 at) {
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
        return down.handled;
    }
    void frame() { h.advance(1.0 / 60.0); }
    // Delivers the whole string as a single text event with no key events around it, so a limit or
    // a refusal applies to the string as one piece of input.
    void type(const std::string& text) {
        InputEvent e;
        e.type = InputEvent::Type::TEXT;
        e.text = text;
        h.tree->push_input(e);
    }
    // Sends the press alone, with no release and no text event. A letter sent this way is a
    // shortcut key, not typing.
    void key(int code) {
        InputEvent e = InputEvent::key(code, true);
        h.tree->push_input(e);
    }
};

} // namespace

// The probe never accepts, so the filter alone decides the outcome. STOP gives the probe both
// events and the map none, PASS gives both to each of them, and IGNORE leaves the probe empty
// while the map counts two.
TEST_F(UiInput, MouseFilterDecidesWhetherTheMapSeesThePress) {
    struct Case {
        Control::MouseFilter filter;
        bool handled;
        size_t probe_events; // press + release reach the probe
    };
    const Case cases[] = {{Control::MouseFilter::STOP, true, 2},
                          {Control::MouseFilter::PASS, false, 2},
                          {Control::MouseFilter::IGNORE, false, 0}};
    for (const Case& c : cases) {
        // The cases share one tree, so the count is reset before each click that is measured.
        map->seen = 0;
        auto* p = place(std::make_unique<Probe>("Probe"), {100, 100, 50, 50});
        p->set_mouse_filter(c.filter);
        frame();
        EXPECT_EQ(click({120, 130}), c.handled) << static_cast<int>(c.filter);
        EXPECT_EQ(p->local_positions.size(), c.probe_events);
        if (!p->local_positions.empty()) {
            // The probe stands at (100, 100), so a click at (120, 130) arrives as (20, 30).
            EXPECT_EQ(p->local_positions[0], Vector2(20, 30)) << "local coordinates";
        }
        EXPECT_EQ(map->seen, c.handled ? 0 : 2);
        // Outside the control the map always gets it.
        map->seen = 0;
        EXPECT_FALSE(click({10, 10}));
        EXPECT_EQ(map->seen, 2);
        // The frame lets the queued removal happen before the next case places its own probe on
        // the same spot; a leftover STOP probe would otherwise catch that click too.
        p->queue_free();
        frame();
    }
}

// All four probes cover the point (30, 30), so position never decides who wins; layer, draw order,
// z index and visibility do. The probes that accept are what make the click handled, since Second
// merely passes it on.
TEST_F(UiInput, TopmostControlWinsByLayerThenDrawOrderAndPassBubblesToParent) {
    auto* low_layer = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Low", 5));
    auto* under = place(std::make_unique<Probe>("Under", true), {0, 0, 200, 200}, low_layer);
    auto* parent = place(std::make_unique<Probe>("Parent", true), {0, 0, 200, 200});
    auto* first = place(std::make_unique<Probe>("First", true), {10, 10, 50, 50}, parent);
    auto* second = place(std::make_unique<Probe>("Second"), {20, 20, 50, 50}, parent);
    second->set_mouse_filter(Control::MouseFilter::PASS);
    frame();
    EXPECT_TRUE(click({30, 30}));
    EXPECT_EQ(second->local_positions.size(), 2u) << "drawn last, so on top";
    EXPECT_TRUE(first->local_positions.empty());
    EXPECT_EQ(parent->local_positions.size(), 2u) << "PASS bubbles to the parent, which accepts";
    // The parent sits at the origin of the layer, so its local point equals the screen point. Had
    // the event kept the coordinates of Second, which stands at (20, 20), this would read (10,
    // 10).
    EXPECT_EQ(parent->local_positions[0], Vector2(30, 30));
    EXPECT_TRUE(under->local_positions.empty()) << "a lower canvas layer is below";

    // A higher z puts the first child on top of its later sibling.
    first->set_z_index(1);
    EXPECT_TRUE(click({30, 30}));
    // First had received nothing until now, so two entries are exactly this press and release.
    EXPECT_EQ(first->local_positions.size(), 2u);
    // A hidden layer takes nothing.
    hud->hide();
    // With the HUD hidden its three probes drop out together, and the click falls to the probe on
    // layer 5, which accepts it.
    EXPECT_TRUE(click({30, 30}));
    EXPECT_EQ(under->local_positions.size(), 2u);
}

// The press count runs through the whole test: one plain click, a cancelled one that adds nothing,
// two toggle clicks that bring it to three, and then no change once the button is disabled.
TEST_F(UiInput, ButtonPressToggleDisabledAndCancelledRelease) {
    auto* b = place(std::make_unique<Button>("B", "Go"), {100, 100, 80, 30});
    int presses = 0;
    std::vector<bool> toggles;
    b->pressed.connect([&] { ++presses; });
    b->toggled.connect([&](bool on) { toggles.push_back(on); });
    frame();
    EXPECT_TRUE(click({110, 110}));
    EXPECT_EQ(presses, 1);
    // Outside toggle mode a click emits pressed but not toggled.
    EXPECT_TRUE(toggles.empty());

    // A release away from the button cancels; the button keeps the pointer meanwhile.
    InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, {110, 110}, true);
    // The press and release are pushed separately here because they land at different points,
    // which click() cannot do.
    h.tree->push_input(down);
    EXPECT_TRUE(b->is_held());
    InputEvent move = InputEvent::mouse_motion({400, 400}, {290, 290}, 1);
    h.tree->push_input(move);
    // The pointer is far outside the 80 x 30 button, yet the motion is handled, because the held
    // button owns the pointer until the release.
    EXPECT_TRUE(move.handled);
    InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, {400, 400}, false);
    h.tree->push_input(up);
    EXPECT_TRUE(up.handled) << "the release belongs to the button that got the press";
    EXPECT_EQ(presses, 1);

    b->set_toggle_mode(true);
    click({110, 110});
    click({110, 110});
    // The first click switches the button on and the second off. Both also emit pressed, which
    // takes the count from 1 to 3.
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
    EXPECT_EQ(presses, 3);

    b->set_disabled(true);
    map->seen = 0;
    EXPECT_TRUE(click({110, 110})) << "a disabled button still covers the map";
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(map->seen, 0);
    // Pressing from code obeys the disabled state just as the pointer does, so the count stays at
    // 3.
    b->press();
    EXPECT_EQ(presses, 3);
}

// Ten buttons of 50 with no separation make 500 of content in a view of 100, so the scroll can
// reach 400. The wheel and the drag are sent over the buttons, and the container scrolls all the
// same.
TEST_F(UiInput, WheelScrollsAListOfButtonsAndDragScrollsIt) {
    auto* scroll = place(std::make_unique<ScrollContainer>("Scroll"), {0, 0, 200, 100});
    auto* list = scroll->add_child_as(std::make_unique<VBoxContainer>("List"));
    // Any separation would add to the content height and move the expected end of 400.
    list->add_theme_constant_override("separation", 0);
    for (int i = 0; i < 10; ++i)
        list->add_child_as(std::make_unique<Button>("B", "x"))->set_custom_minimum_size({0, 50});
    frame();
    InputEvent wheel = InputEvent::mouse_button(MouseButton::WHEEL_DOWN, {50, 50}, true);
    h.tree->push_input(wheel);
    EXPECT_TRUE(wheel.handled);
    EXPECT_FLOAT_EQ(scroll->get_scroll_vertical(), 40);
    InputEvent drag = InputEvent::drag(0, {50, 50}, {0, -1000});
    h.tree->push_input(drag);
    // Dragging up by 1000 from a scroll of 40 asks for 1040, which is cut to the 400 available.
    EXPECT_FLOAT_EQ(scroll->get_scroll_vertical(), 400) << "clamped at the end";
    frame();
    // A button scrolled out of the view cannot be clicked through the clip.
    int hits = 0;
    static_cast<Button*>(list->get_child(0))->pressed.connect([&] { ++hits; });
    click({50, 150});
    EXPECT_EQ(hits, 0);
}

// An exclusive dialog and a plain popup both keep an outside press from the button behind, but the
// dialog stays open while the popup closes.
TEST_F(UiInput, ExclusivePopupSwallowsOutsidePressesAndPlainPopupCloses) {
    auto* behind = place(std::make_unique<Button>("Behind", "x"), {0, 0, 100, 100});
    int behind_presses = 0;
    behind->pressed.connect([&] { ++behind_presses; });
    auto* dialog = hud->add_child_as(std::make_unique<AcceptDialog>("Dialog", "Title", "Sure?"));
    dialog->add_cancel_button();
    int confirmed = 0, canceled = 0;
    dialog->confirmed.connect([&] { ++confirmed; });
    dialog->canceled.connect([&] { ++canceled; });
    dialog->popup_centered({300, 150});
    frame();
    Rect2 r = dialog->get_rect();
    // The dialog is centred on the viewport, whose middle is (640, 360) at 1280 x 720. The
    // tolerance of one pixel leaves room for rounding.
    EXPECT_NEAR(r.center().x, 640, 1);
    EXPECT_NEAR(r.center().y, 360, 1);

    map->seen = 0;
    // The point lies on the button behind and outside the dialog, so the press counts as handled
    // although nobody acts on it.
    EXPECT_TRUE(click({50, 50}));
    EXPECT_EQ(behind_presses, 0);
    EXPECT_EQ(map->seen, 0);
    EXPECT_TRUE(dialog->is_visible());
    // Escape counts as cancelling: it emits canceled once and closes the dialog, which is then
    // opened again for the OK path.
    key(keys::ESCAPE);
    EXPECT_EQ(canceled, 1);
    EXPECT_FALSE(dialog->is_visible());
    dialog->popup_centered();
    // The reopened dialog needs a frame of layout before the rectangle of its OK button can be
    // used as a click target.
    frame();
    Rect2 ok = dialog->get_ok_button()->get_global_rect();
    EXPECT_TRUE(click(ok.center()));
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(dialog->is_visible());

    auto* popup = hud->add_child_as(std::make_unique<PopupPanel>("Plain"));
    popup->popup({{300, 300}, {100, 100}});
    frame();
    EXPECT_TRUE(click({50, 50}));
    EXPECT_FALSE(popup->is_visible()) << "a press outside closes it";
    EXPECT_EQ(behind_presses, 0) << "and goes no further";
}

// Walks through one choice: the first item shows before anything is chosen, a click opens the
// list, and a click on an entry emits its index, takes over its text and closes the list.
TEST_F(UiInput, OptionButtonChoosesFromItsList) {
    auto* option = place(std::make_unique<OptionButton>("Difficulty"), {100, 100, 150, 30});
    for (const char* item : {"Easy", "Normal", "Hard"})
        option->add_item(item);
    std::vector<int> chosen;
    option->item_selected.connect([&](int i) { chosen.push_back(i); });
    frame();
    EXPECT_EQ(option->get_text(), "Easy");
    click({120, 110});
    ASSERT_TRUE(option->get_popup()->is_visible());
    frame();
    // The path depends on how the popup is built: its first child holds the entries in the order
    // they were added, so child 2 is Hard. The cast is unchecked, so a change to that structure
    // must be followed here.
    Control* hard = static_cast<Control*>(option->get_popup()->get_child(0)->get_child(2));
    click(hard->get_global_rect().center());
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(option->get_text(), "Hard");
    EXPECT_FALSE(option->get_popup()->is_visible());
}

// Follows one text through typing, caret moves, deletion and submission. The changes list at the
// end must hold one entry per real edit, so an extra or missing signal shows up there.
TEST_F(UiInput, LineEditTypesWithinItsLimitAndKeepsKeysFromTheMap) {
    auto* edit = place(std::make_unique<LineEdit>("Name"), {100, 100, 200, 30});
    edit->set_max_length(6);
    std::vector<std::string> changes, submits;
    edit->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
    edit->text_submitted.connect([&](const std::string& t) { submits.push_back(t); });
    frame();
    map->seen = 0;
    type("ab");
    EXPECT_EQ(edit->get_text(), "") << "no focus, no typing";
    // With no focus owner the text event passes the field by and reaches the map.
    EXPECT_EQ(map->seen, 1);
    click({150, 110});
    ASSERT_TRUE(edit->has_focus());
    map->seen = 0;
    // Five characters but seven bytes in UTF-8, which leaves room for one more under the limit of
    // 6. Of "xyz" only the x is taken.
    type("ñandú");
    type("xyz");
    EXPECT_EQ(edit->get_text(), "ñandúx") << "cut at six characters, not bytes";
    // The caret goes from 6 to 4, so Backspace removes the d at index 3 and leaves the caret
    // there. Delete then removes the ú now standing at index 3 and does not move the caret.
    key(keys::LEFT);
    key(keys::LEFT);
    key(keys::BACKSPACE);
    EXPECT_EQ(edit->get_text(), "ñanúx");
    EXPECT_EQ(edit->get_caret_column(), 3);
    key(LineEdit::KEY_DELETE);
    EXPECT_EQ(edit->get_text(), "ñanx");
    // A bare key press without a text event changes nothing in the field, but it must still be
    // kept from the map.
    key('w');
    key(keys::ENTER);
    EXPECT_EQ(map->seen, 0) << "typing must not reach the map's shortcuts";
    EXPECT_EQ(submits, std::vector<std::string>{"ñanx"});
    EXPECT_EQ(changes, (std::vector<std::string>{"ñandú", "ñandúx", "ñanúx", "ñanx"}));

    edit->set_secret(true);
    // One bullet per character, so the four characters of "ñanx" show as four although the ñ takes
    // two bytes.
    EXPECT_EQ(edit->get_display_text(), "••••");
    edit->set_text("line\nbreak and more");
    // The line break is dropped first and the limit applied afterwards, so six letters remain:
    // "line" and "br".
    EXPECT_EQ(edit->get_text(), "linebr");
    EXPECT_EQ(changes.size(), 4u) << "set_text is quiet";

    // A click elsewhere takes the focus away.
    click({5, 5});
    EXPECT_FALSE(edit->has_focus());
    // A focused control that leaves the tree is forgotten.
    click({150, 110});
    // Focus is kept outside the field, so removal has to clear it; otherwise the focus owner would
    // point to a destroyed control.
    edit->queue_free();
    frame();
    EXPECT_EQ(gui::get_focus_owner(), nullptr);
}

// Layout must not hang on a control's own processing: Busy replaces _process without calling the
// base, and the first frame runs while the tree is paused.
TEST_F(UiInput, TopControlsLayOutEveryFrameEvenWhenPausedOrOverridingProcess) {
    struct Busy : public Control {
        Busy() : Control("Busy") {}
        int frames = 0;
        void _process(double) override { ++frames; }
    };
    auto* busy = hud->add_child_as(std::make_unique<Busy>());
    busy->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    auto* column = busy->add_child_as(std::make_unique<VBoxContainer>("Column"));
    column->set_anchors_preset(Control::LayoutPreset::FULL_RECT);
    auto* item = column->add_child_as(std::make_unique<Control>("Item"));
    item->set_custom_minimum_size({0, 30});
    h.tree->set_pause(true);
    frame();
    EXPECT_EQ(busy->get_size(), Viewport::main().get_size());
    // The item has no width of its own and is stretched across the column, while its height stays
    // at the minimum of 30.
    EXPECT_EQ(item->get_size(), Vector2(Viewport::main().get_size().x, 30));
    h.tree->set_pause(false);
    frame();
    // Shows that the override really ran after the pause ended, so the layout above was not tested
    // against an idle control.
    EXPECT_GT(busy->frames, 0);
}

TEST_F(UiInput, TabAndShiftTabMoveTheFocusInTreeOrderWithinItsForm) {
    // A form on its own top control: three fields, a hidden one, a check box, a disabled and a
    // pointer-only button, and a button outside the form.
    auto* form = place(std::make_unique<Control>("Form"), {0, 0, 600, 400});
    auto* column = place(std::make_unique<VBoxContainer>("Column"), {10, 10, 300, 380}, form);
    auto* name = column->add_child_as(std::make_unique<LineEdit>("Name"));
    auto* hidden = column->add_child_as(std::make_unique<LineEdit>("Hidden"));
    hidden->hide();
    auto* mail = column->add_child_as(std::make_unique<LineEdit>("Mail"));
    auto* check = column->add_child_as(std::make_unique<Button>("Check", "Remember me"));
    check->set_toggle_mode(true);
    auto* disabled = column->add_child_as(std::make_unique<Button>("Disabled", "Wait"));
    disabled->set_disabled(true);
    auto* pointer_only = column->add_child_as(std::make_unique<Button>("PointerOnly", "x"));
    pointer_only->set_focus_mode(Control::FocusMode::CLICK);
    auto* ok = column->add_child_as(std::make_unique<Button>("Ok", "OK"));
    // Placed straight on the HUD, outside the form's top control, so Tab must wrap from Ok to Name
    // without ever stopping here.
    place(std::make_unique<Button>("Elsewhere", "Elsewhere"), {700, 10, 100, 30});
    frame();

    auto tab = [&](bool shift) {
        InputEvent e = InputEvent::key(keys::TAB, true);
        e.shift_pressed = shift;
        h.tree->push_input(e);
        return e.handled;
    };
    map->seen = 0;
    // The unhandled Tab is counted by the map once; the later check that the count is still 1
    // covers all the Tabs inside the form.
    EXPECT_FALSE(tab(false)) << "without a focus owner Tab is the game's";
    EXPECT_EQ(map->seen, 1);
    name->grab_focus();
    std::vector<std::string> forward, backward;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(tab(false));
        forward.push_back(gui::get_focus_owner()->get_name());
    }
    // Starting from Name, Tab skips the hidden, the disabled and the click-only control and wraps
    // after Ok. Five steps go one past the wrap and end on Mail.
    EXPECT_EQ(forward, (std::vector<std::string>{"Mail", "Check", "Ok", "Name", "Mail"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tab(true));
        backward.push_back(gui::get_focus_owner()->get_name());
    }
    // Shift+Tab starts from Mail, where the forward run ended, and wraps from Name back to Ok.
    EXPECT_EQ(backward, (std::vector<std::string>{"Name", "Ok", "Check"}));
    EXPECT_TRUE(gui::is_focus_from_keyboard()) << "a button reached by Tab shows its focus frame";
    EXPECT_EQ(map->seen, 1) << "Tab inside the form does not reach the map";

    // Enter keeps its meaning: it presses the focused button and submits the focused field.
    int ok_presses = 0;
    std::vector<std::string> submits;
    ok->pressed.connect([&] { ++ok_presses; });
    mail->text_submitted.connect([&](const std::string& t) { submits.push_back(t); });
    ok->grab_focus();
    EXPECT_FALSE(gui::is_focus_from_keyboard()) << "focus given otherwise shows no frame";
    key(keys::ENTER);
    EXPECT_EQ(ok_presses, 1);
    mail->grab_focus();
    type("a@b.c");
    key(keys::ENTER);
    EXPECT_EQ(submits, std::vector<std::string>{"a@b.c"});
    EXPECT_TRUE(mail->has_focus()) << "Enter does not move the focus";

    // An open popup keeps Tab inside itself.
    auto* popup = place(std::make_unique<PopupPanel>("Popup"), {320, 10, 200, 200});
    auto* inner = popup->add_child_as(std::make_unique<VBoxContainer>("Inner"));
    auto* yes = inner->add_child_as(std::make_unique<Button>("Yes", "Yes"));
    inner->add_child_as(std::make_unique<Button>("No", "No"));
    popup->popup();
    frame();
    yes->grab_focus();
    std::vector<std::string> in_popup;
    for (int i = 0; i < 3; ++i) {
        tab(false);
        in_popup.push_back(gui::get_focus_owner()->get_name());
    }
    // With two focusable buttons in the popup, three Tabs alternate between them. Any name from
    // the form here would mean the focus had escaped.
    EXPECT_EQ(in_popup, (std::vector<std::string>{"No", "Yes", "No"}));
}

TEST_F(UiInput, CtrlASelectsTheWholeLineAndTextBeyondTheLimitIsRefusedVisibly) {
    auto* edit = place(std::make_unique<LineEdit>("Name"), {100, 100, 200, 30});
    edit->set_max_length(5);
    std::vector<std::string> refused;
    edit->text_change_rejected.connect([&](const std::string& t) { refused.push_back(t); });
    frame();
    click({150, 110});
    type("abc");
    InputEvent select = InputEvent::key(keys::A, true);
    // The modifier is set on the event by hand because key() sends plain presses.
    select.ctrl_pressed = true;
    h.tree->push_input(select);
    EXPECT_TRUE(select.handled);
    EXPECT_TRUE(edit->has_selection());
    EXPECT_EQ(edit->get_text(), "abc") << "Ctrl+A types nothing";
    type("xy");
    EXPECT_EQ(edit->get_text(), "xy") << "typing replaces the selection";

    EXPECT_FALSE(edit->is_refusal_flashing());
    // Two characters plus three fill the limit of 5 exactly, which is still accepted without a
    // refusal.
    type("123");
    EXPECT_EQ(edit->get_text(), "xy123");
    EXPECT_TRUE(refused.empty());
    type("45");
    EXPECT_EQ(edit->get_text(), "xy123") << "nothing beyond the limit";
    // The signal carries the text that was turned away, not the content of the field.
    EXPECT_EQ(refused, std::vector<std::string>{"45"});
    EXPECT_TRUE(edit->is_refusal_flashing()) << "the field shows it refused the text";
    // Going a tenth of a second past the flash's length avoids testing right on its boundary.
    h.advance(LineEdit::REFUSAL_FLASH_SECONDS + 0.1);
    EXPECT_FALSE(edit->is_refusal_flashing()) << "the flash is brief";
    type("ab");
    EXPECT_EQ(refused, (std::vector<std::string>{"45", "ab"}));
    EXPECT_TRUE(edit->is_refusal_flashing()) << "each refusal flashes again";
}
