// Floating panels: a PopupPanel is hidden until `popup()` / `popup_centered()` and drawn above the
// other controls of its canvas; a press outside closes it, or, when exclusive (modal), is swallowed.
// AcceptDialog adds a title, a wrapped message and OK (and optionally Cancel) buttons answering to
// Enter and Escape. OptionButton shows the chosen item of a list that opens in a popup.
#pragma once

#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"

namespace vordane {

class PopupPanel : public PanelContainer {
  public:
    explicit PopupPanel(std::string name = "");
    std::string get_theme_type() const override { return "PopupPanel"; }
    bool is_top_level() const override { return true; }

    void set_exclusive(bool exclusive) { _exclusive = exclusive; }
    bool is_exclusive() const { return _exclusive; }
    // Shows it at `rect` in the parent's frame (an empty size: its minimum size).
    void popup(Rect2 rect = {});
    // Shows it in the middle of the parent (the screen for a top control), at least `size` large.
    void popup_centered(Vector2 size = {});
    // Hides it; emits popup_hide once when it was showing.
    void close();

    Signal<> about_to_popup;
    Signal<> popup_hide;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    bool _exclusive = false;
};

class AcceptDialog : public PopupPanel {
  public:
    explicit AcceptDialog(std::string name = "", std::string title = "", std::string text = "");
    std::string get_theme_type() const override { return "AcceptDialog"; }

    void set_title(const std::string& t);
    void set_text(const std::string& t);
    const std::string& get_text() const { return _message->get_text(); }
    Button* get_ok_button() const { return _ok; }
    // Adds the Cancel button (once) and returns it.
    Button* add_cancel_button(const std::string& text = "Cancel");
    Button* get_cancel_button() const { return _cancel; }
    // Extra content (a line edit) goes here, above the buttons.
    VBoxContainer* get_content() const { return _content; }
    void set_hide_on_ok(bool hide) { _hide_on_ok = hide; }

    void confirm();
    void cancel();

    Signal<> confirmed;
    Signal<> canceled;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    Label* _title;
    Label* _message;
    VBoxContainer* _content;
    HBoxContainer* _buttons;
    Button* _ok;
    Button* _cancel = nullptr;
    bool _hide_on_ok = true;
};

class OptionButton : public Button {
  public:
    explicit OptionButton(std::string name = "");
    std::string get_theme_type() const override { return "OptionButton"; }

    void add_item(const std::string& text, int id = -1);
    void clear();
    int get_item_count() const { return static_cast<int>(_items.size()); }
    const std::string& get_item_text(int index) const;
    int get_item_id(int index) const;
    // Selects without a signal; -1 clears. Out-of-range indices are ignored.
    void select(int index);
    int get_selected() const { return _selected; }
    int get_selected_id() const { return _selected >= 0 ? get_item_id(_selected) : -1; }
    PopupPanel* get_popup() const { return _popup; }

    Signal<int> item_selected;

  protected:
    Vector2 _get_minimum_size() const override;

  private:
    void open_list();
    void choose(int index);

    struct Item {
        std::string text;
        int id;
    };
    std::vector<Item> _items;
    int _selected = -1;
    PopupPanel* _popup;
    VBoxContainer* _list;
};

} // namespace vordane
