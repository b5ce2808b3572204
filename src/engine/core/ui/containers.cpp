/*
 * Places child controls inside containers by two cooperating steps: _get_minimum_size reports the
 * room the children need, and _sort_children divides the actual size among them. Both work from
 * layout_children, so measuring and placing skip the same children. Boxes and grids compute tracks
 * along their axes, the margin, centre and panel containers give their children the same area, and
 * the scroll container shifts one content child by its offset. A change to how one step counts
 * separations or margins must be matched in the other.
 */
#include "engine/core/ui/containers.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

Container::Container(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::PASS);
}

// Hidden and top-level children take no space and are not placed. The pointers are borrowed from
// the node tree, and the list is rebuilt on each call in child order.
std::vector<Control*> Container::layout_children() const {
    std::vector<Control*> out;
    for (Node* n : get_children())
        if (auto* c = dynamic_cast<Control*>(n); c && c->is_visible() && !c->is_top_level()) out.push_back(c);
    return out;
}

// The largest width and the largest height are taken separately, possibly from different children,
// because the callers lay children over each other. Without children it is zero.
Vector2 Container::children_minimum() const {
    Vector2 m;
    for (Control* c : layout_children()) {
        Vector2 cm = c->get_combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m;
}

// ---- boxes

BoxContainer::BoxContainer(std::string name, bool vertical)
    : Container(std::move(name)), _vertical(vertical) {}

// Sums the minimums along the box's axis and takes the largest across it. Minimums of 10, 20 and
// 30 with separation 4 need 60 + 2 * 4 = 68.
Vector2 BoxContainer::_get_minimum_size() const {
    auto kids = layout_children();
    float along = 0, across = 0;
    for (Control* c : kids) {
        Vector2 m = c->get_combined_minimum_size();
        along += _vertical ? m.y : m.x;
        across = std::max(across, _vertical ? m.x : m.y);
    }
    // The guard matters because size() - 1 would wrap around for an empty list.
    if (kids.size() > 1) along += static_cast<float>(get_separation()) * static_cast<float>(kids.size() - 1);
    return _vertical ? Vector2{across, along} : Vector2{along, across};
}

void BoxContainer::_sort_children() {
    auto kids = layout_children();
    if (kids.empty()) return;
    const float sep = static_cast<float>(get_separation());
    const Vector2 size = get_size();
    const float length = _vertical ? size.y : size.x;
    const float across = _vertical ? size.x : size.y;

    std::vector<float> mins(kids.size()), cells(kids.size());
    std::vector<bool> expand(kids.size());
    // Collects what cannot be shared out: the separations plus the minimums of children that do
    // not expand.
    float fixed = sep * static_cast<float>(kids.size() - 1);
    for (size_t i = 0; i < kids.size(); ++i) {
        Vector2 m = kids[i]->get_combined_minimum_size();
        mins[i] = _vertical ? m.y : m.x;
        expand[i] =
            ((_vertical ? kids[i]->get_v_size_flags() : kids[i]->get_h_size_flags()) & SIZE_EXPAND) != 0;
        cells[i] = mins[i];
        if (!expand[i]) fixed += mins[i];
    }
    // Expanding children share the room left by the others by stretch ratio; one whose share is below
    // its minimum keeps the minimum and drops out of the sharing, and the rest is shared again.
    bool any_expand = std::any_of(expand.begin(), expand.end(), [](bool e) { return e; });
    if (any_expand) {
        std::vector<bool> sharing = expand;
        float room = length - fixed;
        for (bool again = true; again;) {
            again = false;
            float ratio_sum = 0;
            for (size_t i = 0; i < kids.size(); ++i)
                if (sharing[i]) ratio_sum += kids[i]->get_stretch_ratio();
            // Avoids dividing by zero once no child with a positive ratio is left. Cells keep the
            // sizes they already have.
            if (ratio_sum <= 0) break;
            for (size_t i = 0; i < kids.size(); ++i) {
                if (!sharing[i]) continue;
                float share = room * kids[i]->get_stretch_ratio() / ratio_sum;
                // With 300 to share, equal ratios and minimums 200, 10 and 10, the first share of
                // 100 is too small. That child keeps 200, and the other two split the remaining
                // 100 into 50 each.
                if (share < mins[i]) {
                    sharing[i] = false;
                    room -= mins[i];
                    cells[i] = mins[i];
                    again = true;
                    // The room and ratio sum used for this pass are now out of date, so sharing
                    // restarts. Each restart removes one child, so the loop ends.
                    break;
                }
                cells[i] = share;
            }
        }
        // Whole pixels, the rounding remainder going to the last expanding child.
        float used = sep * static_cast<float>(kids.size() - 1);
        size_t last = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (expand[i]) {
                // Flooring could push a share below a fractional minimum, so the minimum is
                // applied again.
                cells[i] = std::max(mins[i], std::floor(cells[i]));
                last = i;
            }
            used += cells[i];
        }
        // Three equal children in 100 pixels become 33, 33 and 34. The guard leaves cells alone
        // when the minimums already overflow the box.
        if (used < length) cells[last] += length - used;
    }
    float total = sep * static_cast<float>(kids.size() - 1);
    for (float c : cells)
        total += c;
    float pos = 0;
    // Alignment matters only when nothing expands and room is left over. Otherwise the children
    // start at 0, and an overflow runs out past the end.
    if (!any_expand && total < length) {
        if (_alignment == Alignment::CENTER) pos = std::floor((length - total) * 0.5f);
        if (_alignment == Alignment::END) pos = length - total;
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        Rect2 cell = _vertical ? Rect2{0, pos, across, cells[i]} : Rect2{pos, 0, cells[i], across};
        fit_child_in_rect(*kids[i], cell);
        pos += cells[i] + sep;
    }
}

// ---- margins, centre

void MarginContainer::set_margin_all(int m) {
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        add_theme_constant_override(side, m);
}

Vector2 MarginContainer::_get_minimum_size() const {
    Vector2 m = children_minimum();
    return {m.x + static_cast<float>(get_theme_constant("margin_left") + get_theme_constant("margin_right")),
            m.y + static_cast<float>(get_theme_constant("margin_top") + get_theme_constant("margin_bottom"))};
}

void MarginContainer::_sort_children() {
    float l = static_cast<float>(get_theme_constant("margin_left"));
    float t = static_cast<float>(get_theme_constant("margin_top"));
    float r = static_cast<float>(get_theme_constant("margin_right"));
    float b = static_cast<float>(get_theme_constant("margin_bottom"));
    // Margins wider than the container leave an inner size of 0, not a negative one: width 100
    // with 60 on both sides gives width 0 at x 60.
    Rect2 inner{l, t, std::max(0.0f, get_size().x - l - r), std::max(0.0f, get_size().y - t - b)};
    for (Control* c : layout_children())
        fit_child_in_rect(*c, inner);
}

void CenterContainer::_sort_children() {
    for (Control* c : layout_children()) {
        Vector2 m = c->get_combined_minimum_size();
        // A child larger than the container gets a negative offset and spills over both sides: 120
        // wide in 100 starts at -10.
        Vector2 p{std::floor((get_size().x - m.x) * 0.5f), std::floor((get_size().y - m.y) * 0.5f)};
        set_child_rect(*c, {p, m});
    }
}

// ---- grid

GridContainer::GridContainer(std::string name, int columns) : Container(std::move(name)) {
    set_columns(columns);
}

// Sizes each column to its widest child and each row to its tallest, filling cells row by row. One
// expanding child makes its whole row or column expand. The column count is a divisor here, so it
// must not be zero.
GridContainer::Tracks GridContainer::measure() const {
    Tracks t;
    auto kids = layout_children();
    size_t cols = static_cast<size_t>(_columns);
    // Rounds up so a partly filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    size_t rows = (kids.size() + cols - 1) / cols;
    // With fewer children than columns the unused columns get no track, and so add no width or
    // separation.
    t.widths.assign(std::min(cols, kids.size()), 0);
    t.col_expand.assign(t.widths.size(), false);
    t.heights.assign(rows, 0);
    t.row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t c = i % cols, r = i / cols;
        Vector2 m = kids[i]->get_combined_minimum_size();
        t.widths[c] = std::max(t.widths[c], m.x);
        t.heights[r] = std::max(t.heights[r], m.y);
        if (kids[i]->get_h_size_flags() & SIZE_EXPAND) t.col_expand[c] = true;
        if (kids[i]->get_v_size_flags() & SIZE_EXPAND) t.row_expand[r] = true;
    }
    return t;
}

Vector2 GridContainer::_get_minimum_size() const {
    Tracks t = measure();
    float w = 0, h = 0;
    for (float x : t.widths)
        w += x;
    for (float y : t.heights)
        h += y;
    if (t.widths.size() > 1)
        w += static_cast<float>(get_theme_constant("h_separation")) * (t.widths.size() - 1);
    if (t.heights.size() > 1)
        h += static_cast<float>(get_theme_constant("v_separation")) * (t.heights.size() - 1);
    return {w, h};
}

void GridContainer::_sort_children() {
    Tracks t = measure();
    Vector2 min = _get_minimum_size();
    // Shares spare room equally among expanding tracks, on top of their measured size. The
    // rounding remainder stays empty at the end: 10 spare over 3 tracks adds 3 to each and leaves
    // 1.
    auto spread = [](std::vector<float>& tracks, const std::vector<bool>& expand, float spare) {
        long n = std::count(expand.begin(), expand.end(), true);
        if (n == 0 || spare <= 0) return;
        float each = std::floor(spare / static_cast<float>(n));
        for (size_t i = 0; i < tracks.size(); ++i)
            if (expand[i]) tracks[i] += each;
    };
    spread(t.widths, t.col_expand, get_size().x - min.x);
    spread(t.heights, t.row_expand, get_size().y - min.y);
    float hs = static_cast<float>(get_theme_constant("h_separation"));
    float vs = static_cast<float>(get_theme_constant("v_separation"));
    auto kids = layout_children();
    size_t cols = static_cast<size_t>(_columns);
    float y = 0;
    for (size_t r = 0; r < t.heights.size(); ++r) {
        float x = 0;
        for (size_t c = 0; c < t.widths.size(); ++c) {
            // Must match the row and column numbering in measure(), or children would land in
            // tracks sized for others.
            size_t i = r * cols + c;
            if (i >= kids.size()) break;
            fit_child_in_rect(*kids[i], {x, y, t.widths[c], t.heights[r]});
            x += t.widths[c] + hs;
        }
        y += t.heights[r] + vs;
    }
}

// ---- panel

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
    set_mouse_filter(MouseFilter::STOP);
}

Vector2 PanelContainer::_get_minimum_size() const {
    Vector2 m = children_minimum();
    if (auto box = get_theme_stylebox("panel")) m = m + box->get_minimum_size();
    return m;
}

void PanelContainer::_sort_children() {
    Rect2 inner{Vector2{}, get_size()};
    if (auto box = get_theme_stylebox("panel")) {
        // The style box's margins 0 and 1 offset the content, while its minimum size is taken off
        // the panel's size, so the children stay clear of the frame.
        inner.position = {box->get_margin(0), box->get_margin(1)};
        inner.size = {std::max(0.0f, inner.size.x - box->get_minimum_size().x),
                      std::max(0.0f, inner.size.y - box->get_minimum_size().y)};
    }
    for (Control* c : layout_children())
        fit_child_in_rect(*c, inner);
}

void PanelContainer::_draw() {
    if (auto box = get_theme_stylebox("panel")) box->draw(*this, {Vector2{}, get_size()});
}

// ---- scroll

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::STOP);
}

// The height is left at 0 so tall content scrolls instead of stretching the container. The width
// is still required, since there is no horizontal scrolling.
Vector2 ScrollContainer::_get_minimum_size() const {
    return {children_minimum().x, 0.0f};
}

// Relies on the content height stored by the last _sort_children. Content of 500 in a view of 200
// can scroll by 300, and content shorter than the view by 0.
float ScrollContainer::get_max_scroll() const {
    return std::max(0.0f, _content_height - get_size().y);
}

void ScrollContainer::set_scroll_vertical(float v) {
    float clamped = std::clamp(v, 0.0f, get_max_scroll());
    if (!std::isfinite(clamped)) clamped = 0.0f;
    if (clamped == _scroll) return;
    _scroll = clamped;
    // The offset takes effect only through the content's position, so the children are placed
    // again at once.
    _sort_children();
}

void ScrollContainer::ensure_control_visible(const Control& control) {
    if (!is_ancestor_of(&control)) return;
    Rect2 r = control.get_global_rect();
    // The content sits at -_scroll, so adding the offset back gives a position that does not
    // depend on scrolling. With a view of 100 scrolled by 50, a control 20 tall at 130 in the view
    // spans 180 to 200, past the visible end of 150, so the scroll becomes 100.
    float top = r.position.y - get_global_rect().position.y + _scroll;
    float bottom = top + r.size.y;
    if (top < _scroll)
        set_scroll_vertical(top);
    else if (bottom > _scroll + get_size().y)
        set_scroll_vertical(bottom - get_size().y);
}

void ScrollContainer::_sort_children() {
    set_clip_rect(Rect2{Vector2{}, get_size()});
    auto kids = layout_children();
    if (kids.empty()) {
        _content_height = 0;
        _scroll = 0;
        return;
    }
    Control& content = *kids.front();
    Vector2 m = content.get_combined_minimum_size();
    // Expanding content fills at least the view; otherwise it keeps its minimum height. This must
    // be set before the clamp below, which reads it through get_max_scroll().
    _content_height = std::max(m.y, (content.get_v_size_flags() & SIZE_EXPAND) ? get_size().y : m.y);
    // Pulls the offset back when the content shrank or the view grew. It is assigned directly
    // because set_scroll_vertical() would call this method again.
    _scroll = std::clamp(_scroll, 0.0f, get_max_scroll());
    set_child_rect(content, {{0, -_scroll}, {std::max(m.x, get_size().x), _content_height}});
    // Only the first child is the content; the others are collapsed to zero size.
    for (size_t i = 1; i < kids.size(); ++i)
        set_child_rect(*kids[i], {{0, 0}, {0, 0}});
}

void ScrollContainer::_gui_input(InputEvent& event) {
    if (event.type == InputEvent::Type::MOUSE_BUTTON && event.pressed &&
        (event.button == MouseButton::WHEEL_UP || event.button == MouseButton::WHEEL_DOWN)) {
        // A missing or zero wheel factor counts as one full step.
        float step = _wheel_step * (event.wheel_factor > 0 ? event.wheel_factor : 1.0f);
        set_scroll_vertical(_scroll + (event.button == MouseButton::WHEEL_DOWN ? step : -step));
        accept_event();
    } else if (event.is_mouse_button(MouseButton::LEFT)) {
        _dragging = event.pressed;
        accept_event();
    } else if (event.type == InputEvent::Type::MOUSE_MOTION && _dragging && (event.button_mask & 1)) {
        // Subtracting makes the content follow the pointer: moving down by 10 lowers the offset by
        // 10, within its limits.
        set_scroll_vertical(_scroll - event.relative.y);
        accept_event();
    } else if (event.type == InputEvent::Type::DRAG) {
        set_scroll_vertical(_scroll - event.relative.y);
        accept_event();
    }
}

} // namespace vordane
