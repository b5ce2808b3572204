/*
 * Shows, sizes and hides floating panels, and builds a modal dialog and a drop-down chooser on
 * them. Opening goes through popup(), which grows the requested size to the content's minimum;
 * closing goes through close(), which signals only if the panel was visible. The dialog routes its
 * buttons and keys into confirm() and cancel(). The chooser ties its item records to its list
 * buttons by index, and a click there comes back through choose().
 */
#include "engine/core/ui/popup_panel.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

PopupPanel::PopupPanel(std::string name) : PanelContainer(std::move(name)) {
    set_visible(false);
    // Above everything else on its canvas, whatever its place in the tree.
    set_z_as_relative(false);
    set_z_index(Z_MAX - 1);
}

// The signal goes out before the size is measured, so a handler can still change the content and
// have it counted. Each axis is taken on its own: 200 by 0 over a minimum of 120 by 90 opens at
// 200 by 90.
void PopupPanel::popup(Rect2 rect) {
    about_to_popup.emit();
    Vector2 min = get_combined_minimum_size();
    Vector2 size{std::max(rect.size.x, min.x), std::max(rect.size.y, min.y)};
    set_anchors_preset(LayoutPreset::TOP_LEFT);
    set_position(rect.position);
    set_size(size);
    show();
    update_layout();
}

void PopupPanel::popup_centered(Vector2 size) {
    Vector2 min = get_combined_minimum_size();
    Vector2 s{std::max(size.x, min.x), std::max(size.y, min.y)};
    Vector2 area = get_parent_control() ? get_parent_control()->get_size() : get_viewport_rect().size;
    popup({{std::floor((area.x - s.x) * 0.5f), std::floor((area.y - s.y) * 0.5f)}, s});
}

void PopupPanel::close() {
    if (!is_visible()) return;
    hide();
    popup_hide.emit();
}

void PopupPanel::_gui_input(InputEvent& event) {
    // Presses on the panel itself go no further.
    if (event.type == InputEvent::Type::MOUSE_BUTTON || event.type == InputEvent::Type::TOUCH) accept_event();
    // An exclusive panel leaves ui_cancel unhandled here; AcceptDialog, which is exclusive, deals
    // with the key itself so that Escape also emits canceled.
    if (event.is_action_pressed("ui_cancel") && !_exclusive) {
        accept_event();
        close();
    }
}

// ---- dialog

AcceptDialog::AcceptDialog(std::string name, std::string title, std::string text)
    : PopupPanel(std::move(name)) {
    set_exclusive(true);
    auto* box = add_child_as(std::make_unique<VBoxContainer>("Box"));
    box->add_theme_constant_override("separation", 10);
    _title = box->add_child_as(std::make_unique<Label>("Title", title));
    _title->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _title->add_theme_font_size_override("font_size", 20);
    _title->set_visible(!title.empty());
    _message = box->add_child_as(std::make_unique<Label>("Message", text));
    _message->set_autowrap(true);
    _message->set_custom_minimum_size({260, 0});
    _message->set_visible(!text.empty());
    _content = box->add_child_as(std::make_unique<VBoxContainer>("Content"));
    _buttons = box->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    _buttons->set_alignment(BoxContainer::Alignment::CENTER);
    _buttons->add_theme_constant_override("separation", 16);
    _ok = _buttons->add_child_as(std::make_unique<Button>("Ok", "OK"));
    _ok->set_custom_minimum_size({80, 0});
    _ok->pressed.connect([this] { confirm(); }, this);
}

void AcceptDialog::set_title(const std::string& t) {
    _title->set_text(t);
    _title->set_visible(!t.empty());
}

void AcceptDialog::set_text(const std::string& t) {
    _message->set_text(t);
    _message->set_visible(!t.empty());
}

// A later call only changes the label, so the button is connected to cancel() once. Escape works
// without the button.
Button* AcceptDialog::add_cancel_button(const std::string& text) {
    if (!_cancel) {
        _cancel = _buttons->add_child_as(std::make_unique<Button>("Cancel", text));
        _cancel->set_custom_minimum_size({80, 0});
        _cancel->pressed.connect([this] { cancel(); }, this);
    }
    _cancel->set_text(text);
    return _cancel;
}

// The dialog is already hidden when confirmed is emitted, so a handler may open it again. With
// _hide_on_ok off it stays open until something else closes it.
void AcceptDialog::confirm() {
    if (_hide_on_ok) close();
    confirmed.emit();
}

void AcceptDialog::cancel() {
    close();
    canceled.emit();
}

void AcceptDialog::_gui_input(InputEvent& event) {
    if (event.type == InputEvent::Type::KEY && event.is_action_pressed("ui_accept")) {
        accept_event();
        confirm();
    } else if (event.type == InputEvent::Type::KEY && event.is_action_pressed("ui_cancel")) {
        accept_event();
        cancel();
    } else {
        PopupPanel::_gui_input(event);
    }
}

// ---- option button

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
    set_text_alignment(HorizontalAlignment::LEFT);
    _popup = add_child_as(std::make_unique<PopupPanel>("Popup"));
    _list = _popup->add_child_as(std::make_unique<VBoxContainer>("List"));
    pressed.connect([this] { open_list(); }, this);
}

// Each list button captures its index by value. That holds because items are only appended or all
// removed together; removing a single one would make later buttons choose the wrong entry. Without
// an id the index is used, so the third item gets 2.
void OptionButton::add_item(const std::string& text, int id) {
    int index = static_cast<int>(_items.size());
    _items.push_back({text, id < 0 ? index : id});
    auto* b = _list->add_child_as(std::make_unique<Button>("Item", text));
    b->set_text_alignment(HorizontalAlignment::LEFT);
    b->pressed.connect([this, index] { choose(index); }, this);
    if (_selected < 0) select(0);
}

void OptionButton::clear() {
    _items.clear();
    for (Node* n : _list->get_children())
        _list->remove_child(n);
    _selected = -1;
    set_text("");
}

const std::string& OptionButton::get_item_text(int index) const {
    static const std::string empty;
    if (index < 0 || index >= get_item_count()) return empty;
    return _items[static_cast<size_t>(index)].text;
}

int OptionButton::get_item_id(int index) const {
    if (index < 0 || index >= get_item_count()) return -1;
    return _items[static_cast<size_t>(index)].id;
}

void OptionButton::select(int index) {
    if (index < -1 || index >= get_item_count()) return;
    _selected = index;
    set_text(index >= 0 ? _items[static_cast<size_t>(index)].text : "");
}

// Picking the current item again just closes the list. For a new one the selection is updated
// before the signal, so a handler reads the new value from get_selected().
void OptionButton::choose(int index) {
    _popup->close();
    if (index == _selected) return;
    select(index);
    item_selected.emit(index);
}

void OptionButton::open_list() {
    if (_items.empty()) return;
    // The popup is a child of the button, so this places it directly below, in the button's own
    // frame. popup() raises the zero height to the list's minimum.
    _popup->popup({{0, get_size().y}, {get_size().x, 0}});
}

Vector2 OptionButton::_get_minimum_size() const {
    // Wide enough for the longest item, so choosing one does not resize the row.
    Vector2 m = Button::_get_minimum_size();
    for (Node* n : _list->get_children())
        if (auto* b = dynamic_cast<Button*>(n)) m.x = std::max(m.x, b->get_combined_minimum_size().x);
    return m;
}

} // namespace vordane
