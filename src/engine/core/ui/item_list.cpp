/*
 * Keeps rows of text stacked from the top down, with one index as the selection, and turns presses
 * into signals. No row position is stored: drawing, hit testing and the minimum size each add up
 * _row_height from row 0, so a change to the height rule has to stay in that one method for them
 * to agree. A press is mapped to a row by get_item_at_position, then selects and signals. The
 * release that follows is compared with the row and time remembered from the press to detect a
 * long press.
 */
#include "engine/core/ui/item_list.hpp"

#include "engine/core/host.hpp"
#include "engine/core/resource_cache.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {
constexpr float TEXT_INSET = 8.0f;

// Counts line breaks plus one, so an empty text still takes one line and "a\n" takes two. The
// loops that split the text below yield the same number of pieces.
size_t line_count(const std::string& text) {
    return 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}
} // namespace

ItemList::ItemList(std::string name) : Control(std::move(name)) {
    // A press gives the list the focus, while Tab passes it by, since that walk stops at controls
    // in mode ALL.
    set_focus_mode(FocusMode::CLICK);
}

int ItemList::add_item(const std::string& text, bool disabled) {
    Item item;
    item.text = text;
    item.disabled = disabled;
    _items.push_back(std::move(item));
    queue_redraw();
    queue_layout();
    return static_cast<int>(_items.size()) - 1;
}

void ItemList::clear() {
    _items.clear();
    _selected = -1;
    queue_redraw();
    queue_layout();
}

void ItemList::set_item_metadata(int index, const std::string& metadata) {
    // A negative index becomes a huge size_t in the cast, so at() throws for it just as for one
    // past the end.
    _items.at(static_cast<size_t>(index)).metadata = metadata;
}

void ItemList::set_item_disabled(int index, bool disabled) {
    _items.at(static_cast<size_t>(index)).disabled = disabled;
    queue_redraw();
}

void ItemList::set_item_custom_fg_color(int index, const Color& color) {
    Item& item = _items.at(static_cast<size_t>(index));
    item.has_color = true;
    item.color = color;
    queue_redraw();
}

void ItemList::select(int index) {
    // An index outside the rows clears the selection instead of failing. No signal is emitted
    // here, so code can select a row, even a disabled one, without triggering item_selected.
    _selected = index >= 0 && index < get_item_count() ? index : -1;
    queue_redraw();
}

void ItemList::deselect_all() {
    select(-1);
}

int ItemList::_font_size() const {
    return get_theme_font_size("font_size", "Label");
}

float ItemList::_line_height() const {
    return ResourceCache::get().get_font_metrics(get_theme_font(), _font_size()).height;
}

float ItemList::_row_height(const Item& item) const {
    // With a line height of 18.5 and padding 6, a two-line row is ceil(37 + 12) = 49 high.
    return std::ceil(_line_height() * static_cast<float>(line_count(item.text)) + 2.0f * _row_padding);
}

Rect2 ItemList::get_item_rect(int index) const {
    float y = 0.0f;
    for (int i = 0; i < get_item_count(); ++i) {
        const float h = _row_height(_items[static_cast<size_t>(i)]);
        if (i == index) return {{0.0f, y}, {get_size().x, h}};
        y += h;
    }
    return {};
}

int ItemList::get_item_at_position(Vector2 local) const {
    if (local.x < 0.0f || local.x > get_size().x) return -1;
    float y = 0.0f;
    for (int i = 0; i < get_item_count(); ++i) {
        const float h = _row_height(_items[static_cast<size_t>(i)]);
        // The lower edge belongs to the next row: with rows 32 high, y = 31.9 is row 0 and y = 32
        // is row 1.
        if (local.y >= y && local.y < y + h) return i;
        y += h;
    }
    return -1;
}

Vector2 ItemList::_get_minimum_size() const {
    ResourceCache& cache = ResourceCache::get();
    float width = 0.0f, height = 0.0f;
    for (const Item& item : _items) {
        height += _row_height(item);
        size_t start = 0;
        // The test is <= so that an empty text, or the empty piece after a final line break, still
        // gets its pass. It ends because start becomes size + 1 after the last piece.
        while (start <= item.text.size()) {
            size_t end = item.text.find('\n', start);
            if (end == std::string::npos) end = item.text.size();
            width = std::max(
                width,
                cache.get_string_size(get_theme_font(), item.text.substr(start, end - start), _font_size())
                    .x);
            start = end + 1;
        }
    }
    return {std::ceil(width + 2.0f * TEXT_INSET), height};
}

void ItemList::_gui_input(InputEvent& event) {
    if (event.type != InputEvent::Type::MOUSE_BUTTON) return;
    if (event.button != MouseButton::LEFT && event.button != MouseButton::RIGHT) return;
    const int index = get_item_at_position(event.position);
    if (!event.pressed) {
        // A long press is the touch screen's right click.
        const bool long_press =
            event.button == MouseButton::LEFT && index >= 0 && index == _pressed_row &&
            Host::get().ticks_usec() - _pressed_at_usec >= static_cast<uint64_t>(LONG_PRESS_SECONDS * 1e6);
        // Cleared on the release of either button, so one press can count as a long press once at
        // most.
        _pressed_row = -1;
        if (long_press) {
            accept_event();
            item_clicked.emit(index, MouseButton::RIGHT);
        }
        return;
    }
    if (index < 0) return;
    accept_event();
    // Remembered for disabled rows too, so a long press on a header still reports a right click.
    if (event.button == MouseButton::LEFT) {
        _pressed_row = index;
        _pressed_at_usec = Host::get().ticks_usec();
    }
    if (event.button == MouseButton::LEFT && !_items[static_cast<size_t>(index)].disabled) {
        // Selecting comes before the signal, so a handler that calls get_selected() sees the new
        // row.
        select(index);
        item_selected.emit(index);
    }
    item_clicked.emit(index, event.button);
}

void ItemList::_draw() {
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = get_theme_font();
    const int size = _font_size();
    const FontMetrics m = cache.get_font_metrics(font, size);
    const Color text = get_theme_color("font_color", "Label");
    const Color disabled = get_theme_color("font_disabled_color", "Label");
    draw_rect({{}, get_size()}, Color{0.08f, 0.09f, 0.11f, 1.0f});
    float y = 0.0f;
    for (int i = 0; i < get_item_count(); ++i) {
        const Item& item = _items[static_cast<size_t>(i)];
        const float h = _row_height(item);
        if (i == _selected)
            draw_rect({{0.0f, y}, {get_size().x, h}}, Color{0.16f, 0.36f, 0.55f, 1.0f});
        else if (i % 2 == 1)
            draw_rect({{0.0f, y}, {get_size().x, h}}, Color{0.11f, 0.12f, 0.15f, 1.0f});
        // A row's own colour wins over the disabled one.
        const Color color = item.has_color ? item.color : item.disabled ? disabled : text;
        // Text is placed by its baseline, hence the ascent on top of the padding.
        float line_y = y + _row_padding + m.ascent;
        size_t start = 0;
        while (start <= item.text.size()) {
            size_t end = item.text.find('\n', start);
            if (end == std::string::npos) end = item.text.size();
            draw_string(font, {TEXT_INSET, line_y}, item.text.substr(start, end - start),
                        HorizontalAlignment::LEFT, get_size().x - 2.0f * TEXT_INSET, size, color);
            line_y += m.height;
            start = end + 1;
        }
        y += h;
    }
}

} // namespace vordane
