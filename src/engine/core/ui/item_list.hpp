// A list of selectable rows of text (a row may hold several lines). A left press on a row selects it
// and emits `item_selected`; every left or right press on a row emits `item_clicked` with the button,
// so a list can offer an action on right click. Rows may be disabled (headers, fixed entries: they
// select nothing) and carry their own colour and a text of metadata. On a touch screen, where there is no
// right button, a press held LONG_PRESS_SECONDS on one row counts as a right press on release. The list is as
// tall as its rows: put it in a ScrollContainer to scroll.
#pragma once

#include "engine/core/ui/control.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vordane {

class ItemList : public Control {
  public:
    struct Item {
        std::string text;
        std::string metadata;
        bool disabled = false;
        bool has_color = false;
        Color color;
    };

    static constexpr double LONG_PRESS_SECONDS = 0.5;

    explicit ItemList(std::string name = "");
    std::string get_theme_type() const override { return "ItemList"; }

    int add_item(const std::string& text, bool disabled = false);
    void clear();
    int get_item_count() const { return static_cast<int>(_items.size()); }
    const Item& get_item(int index) const { return _items.at(static_cast<size_t>(index)); }
    const std::string& get_item_text(int index) const { return get_item(index).text; }
    void set_item_metadata(int index, const std::string& metadata);
    const std::string& get_item_metadata(int index) const { return get_item(index).metadata; }
    void set_item_disabled(int index, bool disabled);
    bool is_item_disabled(int index) const { return get_item(index).disabled; }
    void set_item_custom_fg_color(int index, const Color& color);

    // Space above and below each row's text (6 px by default).
    void set_row_padding(float padding) {
        _row_padding = padding < 0.0f ? 0.0f : padding;
        queue_redraw();
        queue_layout();
    }

    // -1 when nothing is selected.
    int get_selected() const { return _selected; }
    void select(int index);
    void deselect_all();

    // The row's rectangle in the list's own frame; the row under a local point, or -1.
    Rect2 get_item_rect(int index) const;
    int get_item_at_position(Vector2 local) const;

    Signal<int> item_selected;
    Signal<int, MouseButton> item_clicked;

  protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    float _line_height() const;
    int _font_size() const;
    float _row_height(const Item& item) const;

    std::vector<Item> _items;
    int _selected = -1;
    float _row_padding = 6.0f;
    int _pressed_row = -1;
    uint64_t _pressed_at_usec = 0;
};

} // namespace vordane
