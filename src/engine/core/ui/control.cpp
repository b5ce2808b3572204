/*
 * Turns each control's anchors, offsets and minimum size into a rectangle, and answers the theme,
 * focus and event calls made on it. Setters store a value and mark the control and its ancestors
 * through `queue_layout`; the rectangle follows later, when the topmost control runs `layout_pass`
 * from the frame signal or someone calls `update_layout`. A pass goes from parent to child, since
 * a child's rectangle depends on its parent's final size. Size changes go through `apply_rect`,
 * which queues another layout and emits `resized`. Theme lookups climb the same parent chain,
 * while focus and hover are held by the `gui` router.
 */
#include "engine/core/ui/control.hpp"

#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/gui_input.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {
struct PresetAnchors {
    float l, t, r, b;
};

// Equal anchors on an axis pin the control to a point of the parent; 0 and 1 stretch it along that
// axis. VCENTER_WIDE is thus a full-width strip at mid height, HCENTER_WIDE a full-height strip at
// mid width.
PresetAnchors preset_anchors(Control::LayoutPreset p) {
    using P = Control::LayoutPreset;
    switch (p) {
    case P::TOP_LEFT:
        return {0, 0, 0, 0};
    case P::TOP_RIGHT:
        return {1, 0, 1, 0};
    case P::BOTTOM_LEFT:
        return {0, 1, 0, 1};
    case P::BOTTOM_RIGHT:
        return {1, 1, 1, 1};
    case P::CENTER_LEFT:
        return {0, 0.5f, 0, 0.5f};
    case P::CENTER_TOP:
        return {0.5f, 0, 0.5f, 0};
    case P::CENTER_RIGHT:
        return {1, 0.5f, 1, 0.5f};
    case P::CENTER_BOTTOM:
        return {0.5f, 1, 0.5f, 1};
    case P::CENTER:
        return {0.5f, 0.5f, 0.5f, 0.5f};
    case P::LEFT_WIDE:
        return {0, 0, 0, 1};
    case P::TOP_WIDE:
        return {0, 0, 1, 0};
    case P::RIGHT_WIDE:
        return {1, 0, 1, 1};
    case P::BOTTOM_WIDE:
        return {0, 1, 1, 1};
    case P::VCENTER_WIDE:
        return {0, 0.5f, 1, 0.5f};
    case P::HCENTER_WIDE:
        return {0.5f, 0, 0.5f, 1};
    case P::FULL_RECT:
        return {0, 0, 1, 1};
    }
    return {0, 0, 0, 0};
}

// Offsets along one axis that put a box of `size` at anchors (a0, a1), `margin` from the edges.
std::pair<float, float> preset_offsets(float a0, float a1, float size, float margin) {
    // On a stretched axis the size comes from the parent, so only the margin matters.
    if (a0 != a1) return {margin, -margin};
    if (a0 <= 0.0f) return {margin, margin + size};
    // Measured back from the far edge: size 200 with margin 10 gives -210 and -10.
    if (a0 >= 1.0f) return {-margin - size, -margin};
    // The floor keeps the offsets whole for a whole size: 25 gives -12 and 13. The margin has no
    // meaning on a centred axis.
    float half = std::floor(size * 0.5f);
    return {-half, size - half};
}

// Raised only when `layout_pass` gets past its early return, so a skipped subtree adds nothing.
uint64_t g_layout_count = 0;
} // namespace

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    // Signals rather than overrides, so a derived control's own _process or _exit_tree cannot skip them.
    // A node keeps its parent while it is in the tree, so only a control entering without a parent
    // control lays out its tree each frame.
    tree_entered.connect(
        [this] {
            queue_layout();
            if (!get_parent_control())
                _frame_connection =
                    get_tree()->process_frame_signal.connect([this] { layout_pass(false); }, this);
        },
        this);
    tree_exiting.connect(
        [this] {
            // The parent is still linked at this point, and a container has to close the gap this
            // control leaves.
            if (Control* parent = get_parent_control()) parent->queue_layout();
            if (get_tree() && _frame_connection)
                get_tree()->process_frame_signal.disconnect(_frame_connection);
            // Zero stands for no connection; on entering a tree again the control decides afresh
            // whether it is the top one.
            _frame_connection = 0;
            gui::forget(this);
        },
        this);
    // Marks the ancestors too, so a container places its children again when one is shown or
    // hidden.
    visibility_changed.connect([this] { queue_layout(); }, this);
}

Control::~Control() {
    // `grab_focus` does not ask for a tree, so a control that never entered one, and so never left
    // one, may still hold the focus.
    gui::forget(this);
}

void Control::set_anchor(Side side, float anchor) {
    if (_anchor[static_cast<int>(side)] == anchor) return;
    _anchor[static_cast<int>(side)] = anchor;
    queue_layout();
}

void Control::set_offset(Side side, float offset) {
    if (_offset[static_cast<int>(side)] == offset) return;
    _offset[static_cast<int>(side)] = offset;
    queue_layout();
}

// Offsets stay as they are, so the control may move or grow at the next layout: with a right
// offset of 110 in a parent 800 wide, going from TOP_LEFT to FULL_RECT moves the right edge from
// 110 to 910.
void Control::set_anchors_preset(LayoutPreset preset) {
    queue_layout();
    PresetAnchors a = preset_anchors(preset);
    _anchor[0] = a.l;
    _anchor[1] = a.t;
    _anchor[2] = a.r;
    _anchor[3] = a.b;
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, float margin) {
    set_anchors_preset(preset);
    Vector2 min = get_combined_minimum_size();
    // The present size is kept where it exceeds the minimum.
    Vector2 size{std::max(_rect.size.x, min.x), std::max(_rect.size.y, min.y)};
    auto [l, r] = preset_offsets(_anchor[0], _anchor[2], size.x, margin);
    auto [t, b] = preset_offsets(_anchor[1], _anchor[3], size.y, margin);
    queue_layout();
    _offset[0] = l;
    _offset[1] = t;
    _offset[2] = r;
    _offset[3] = b;
}

// The origin is zero because a control's rectangle is expressed in its parent's own frame.
Rect2 Control::parent_rect() const {
    if (Control* p = get_parent_control()) return {Vector2{}, p->get_size()};
    return {Vector2{}, get_viewport_rect().size};
}

// All four offsets are rewritten so that the next layout arrives at the same place; the position
// itself changes at once.
void Control::set_position(Vector2 p) {
    Vector2 ps = parent_rect().size;
    set_offsets_of_rect({p, _rect.size}, ps, 0);
    _rect.position = p;
}

// The inverse of the edge arithmetic in `layout_pass`. With a right anchor of 1 in a parent 800
// wide, a rect at x 100 and 200 wide gets the right offset 300 - 800 = -500, and layout turns that
// back into 300.
void Control::set_offsets_of_rect(const Rect2& r, Vector2 ps, int first_side) {
    const float offsets[4] = {r.position.x - _anchor[0] * ps.x, r.position.y - _anchor[1] * ps.y,
                              r.position.x + r.size.x - _anchor[2] * ps.x,
                              r.position.y + r.size.y - _anchor[3] * ps.y};
    // Inside a container the rect is the container's to set again.
    bool changed = get_parent_control() && get_parent_control()->is_container();
    for (int i = first_side; i < 4; ++i) {
        changed = changed || offsets[i] != _offset[i];
        _offset[i] = offsets[i];
    }
    if (changed) queue_layout();
}

void Control::set_size(Vector2 s) {
    // Wrapping text measures its lines at the width it is being given, not at the old one.
    Vector2 old = _rect.size;
    _rect.size = s;
    Vector2 min = get_combined_minimum_size();
    // Restored so that `apply_rect` can still see the size change and announce it.
    _rect.size = old;
    s = {std::max(s.x, min.x), std::max(s.y, min.y)};
    // Starts at RIGHT: the left and top offsets stay, so resizing does not move the control.
    set_offsets_of_rect({_rect.position, s}, parent_rect().size, 2);
    apply_rect({_rect.position, s});
}

Rect2 Control::get_global_rect() const {
    Transform2D t = get_global_transform();
    return {t.origin, _rect.size};
}

// Scales about the pivot, which stays in place. At position (100, 100) with pivot (50, 20) and
// scale 2, the pivot stays at (150, 120) and the top left corner lands on (50, 80). Layout does
// not read the scale.
Transform2D Control::get_transform() const {
    if (_scale == Vector2{1, 1}) return Transform2D::translation(_rect.position);
    return Transform2D::translation(_rect.position + _pivot) * Transform2D::scaling(_scale) *
           Transform2D::translation(Vector2{-_pivot.x, -_pivot.y});
}

void Control::set_custom_minimum_size(Vector2 s) {
    // Clamped before comparing, so a negative size set over zero counts as no change.
    Vector2 clamped{std::max(0.0f, s.x), std::max(0.0f, s.y)};
    if (clamped == _custom_min) return;
    _custom_min = clamped;
    queue_layout();
}

// Each axis is decided on its own: content of 80 by 20 with a custom minimum of 50 by 40 gives 80
// by 40.
Vector2 Control::get_combined_minimum_size() const {
    Vector2 own = _get_minimum_size();
    return {std::max(own.x, _custom_min.x), std::max(own.y, _custom_min.y)};
}

// Looks at the direct parent only. A plain node in between therefore ends the chain, and the
// control below it is laid out as a top control against the viewport.
Control* Control::get_parent_control() const {
    return dynamic_cast<Control*>(get_parent());
}

void Control::grab_focus() {
    if (_focus_mode != FocusMode::NONE) gui::set_focus(this);
}

void Control::release_focus() {
    // The check keeps a control from clearing a focus that belongs to another one.
    if (has_focus()) gui::set_focus(nullptr);
}

bool Control::has_focus() const {
    return gui::get_focus_owner() == this;
}
bool Control::is_hovered() const {
    return gui::get_hovered() == this;
}

// A colour does not alter any measurement here, so unlike the other overrides it asks for a redraw
// without a layout.
void Control::add_theme_color_override(const std::string& name, const Color& c) {
    _color_overrides[name] = c;
    queue_redraw();
}
void Control::add_theme_font_size_override(const std::string& name, int size) {
    _font_size_overrides[name] = size;
    queue_redraw();
    queue_layout();
}
void Control::add_theme_constant_override(const std::string& name, int value) {
    _constant_overrides[name] = value;
    queue_redraw();
    queue_layout();
}
void Control::add_theme_stylebox_override(const std::string& name, StyleBoxHandle box) {
    _stylebox_overrides[name] = std::move(box);
    queue_redraw();
    queue_layout();
}
void Control::remove_theme_overrides() {
    _color_overrides.clear();
    _font_size_overrides.clear();
    _constant_overrides.clear();
    _stylebox_overrides.clear();
    queue_redraw();
    queue_layout();
}

template <class T, class Getter>
T Control::lookup(const std::map<std::string, T>& overrides, const std::string& name, const std::string& type,
                  Getter getter, T fallback) const {
    // An override wins whatever `type` was asked for.
    if (auto it = overrides.find(name); it != overrides.end()) return it->second;
    const std::string t = type.empty() ? get_theme_type() : type;
    for (const Node* n = this; n; n = n->get_parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        // The first ancestor that is not a control ends the search, so themes above it are not
        // seen; the default theme comes next.
        if (!c) break;
        if (c->_theme)
            if (auto v = getter(*c->_theme, name, t)) return *v;
    }
    if (auto v = getter(*Theme::get_default(), name, t)) return *v;
    return fallback;
}

Color Control::get_theme_color(const std::string& name, const std::string& type) const {
    return lookup<Color>(
        _color_overrides, name, type,
        [](const Theme& th, const std::string& n, const std::string& t) { return th.get_color(n, t); },
        colors::WHITE);
}

// Follows the same path as `lookup`, but tells a missing colour from the white that
// `get_theme_color` falls back to.
bool Control::has_theme_color(const std::string& name, const std::string& type) const {
    if (_color_overrides.count(name)) return true;
    const std::string t = type.empty() ? get_theme_type() : type;
    for (const Node* n = this; n; n = n->get_parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c) break;
        if (c->_theme && c->_theme->get_color(name, t)) return true;
    }
    return Theme::get_default()->get_color(name, t).has_value();
}

int Control::get_theme_font_size(const std::string& name, const std::string& type) const {
    return lookup<int>(
        _font_size_overrides, name, type,
        [](const Theme& th, const std::string& n, const std::string& t) { return th.get_font_size(n, t); },
        16);
}

int Control::get_theme_constant(const std::string& name, const std::string& type) const {
    return lookup<int>(
        _constant_overrides, name, type,
        [](const Theme& th, const std::string& n, const std::string& t) { return th.get_constant(n, t); }, 0);
}

StyleBoxHandle Control::get_theme_stylebox(const std::string& name, const std::string& type) const {
    return lookup<StyleBoxHandle>(
        _stylebox_overrides, name, type,
        [](const Theme& th, const std::string& n, const std::string& t) -> std::optional<StyleBoxHandle> {
            // An empty result becomes nullopt so the search goes on to the next theme. An empty
            // box set as an override is still returned, and so hides the themes' boxes.
            if (auto b = th.get_stylebox(n, t)) return b;
            return std::nullopt;
        },
        nullptr);
}

FontHandle Control::get_theme_font() const {
    for (const Node* n = this; n; n = n->get_parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c) break;
        if (c->_theme && c->_theme->get_default_font()) return c->_theme->get_default_font();
    }
    return ResourceCache::get().get_default_font();
}

// A move without a size change queues nothing, since the children's rectangles are relative to
// this one. `_rect` is stored before `resized` is emitted, so listeners read the new size.
void Control::apply_rect(const Rect2& r) {
    bool resized_now = r.size != _rect.size;
    _rect = r;
    if (resized_now) {
        queue_redraw();
        // What is measured at a width (wrapped text) measures again, and the containers above take
        // the new minimum size into account at the next frame.
        queue_layout();
        resized.emit();
    }
}

void Control::set_child_rect(Control& child, const Rect2& r) {
    child.apply_rect(r);
}

void Control::update_layout() {
    layout_pass(true);
}

void Control::queue_layout() {
    // Climbs to the top even past marked ancestors. During a pass a control may still be marked
    // while its ancestors are already cleared, and stopping early would lose the request.
    for (Control* c = this; c; c = c->get_parent_control())
        c->_layout_queued = true;
}

void Control::queue_layout_subtree() {
    _layout_queued = true;
    for (Node* child : get_children())
        if (auto* c = dynamic_cast<Control*>(child)) c->queue_layout_subtree();
}

uint64_t Control::layout_count() {
    return g_layout_count;
}

void Control::layout_pass(bool forced) {
    Control* parent = get_parent_control();
    // Outside a container the rect follows the anchors in the parent's rect; inside one the container
    // has just placed it.
    const bool own_rect = !parent || !parent->is_container();
    const Vector2 ps = own_rect ? parent_rect().size : Vector2{};
    // Returning here skips the whole subtree. That is sound only because `queue_layout` marks
    // every ancestor: a control that queues itself keeps the path down to it open.
    if (!forced && !_layout_queued && (own_rect ? ps == _laid_out_in : _rect.size == _laid_out_size)) return;
    // Cleared first: a resize below queues this control again for the next frame.
    _layout_queued = false;
    ++g_layout_count;
    if (own_rect) {
        float l = _anchor[0] * ps.x + _offset[0];
        float t = _anchor[1] * ps.y + _offset[1];
        float r = _anchor[2] * ps.x + _offset[2];
        float b = _anchor[3] * ps.y + _offset[3];
        Vector2 min = get_combined_minimum_size();
        // A minimum larger than the anchored span extends the right and bottom edges: edges at 10
        // and 50 with a minimum of 60 give x 10 and width 60.
        apply_rect({{l, t}, {std::max(r - l, min.x), std::max(b - t, min.y)}});
        _laid_out_in = ps;
    }
    // Runs before the children are visited, because children of a container do not work out their
    // own rectangle and need it placed by then.
    _sort_children();
    _laid_out_size = _rect.size;
    for (Node* child : get_children())
        if (auto* c = dynamic_cast<Control*>(child)) c->layout_pass(forced);
}

// FILL outranks the shrink flags, and EXPAND is not read here. In a cell starting at 10 and 100
// long, a centred child needing 41 starts at 10 + floor(29.5) = 39. A child needing more than the
// cell keeps its minimum and overhangs: centred on both sides, with SHRINK_END before the start.
void Control::fit_child_in_rect(Control& child, const Rect2& cell) {
    Vector2 min = child.get_combined_minimum_size();
    auto place = [](int flags, float start, float length, float need) -> std::pair<float, float> {
        if (flags & SIZE_FILL) return {start, std::max(length, need)};
        if (flags & SIZE_SHRINK_CENTER) return {start + std::floor((length - need) * 0.5f), need};
        if (flags & SIZE_SHRINK_END) return {start + length - need, need};
        return {start, need};
    };
    auto [x, w] = place(child._h_flags, cell.position.x, cell.size.x, min.x);
    auto [y, h] = place(child._v_flags, cell.position.y, cell.size.y, min.y);
    child.apply_rect({{x, y}, {w, h}});
}

bool Control::deliver_gui_input(InputEvent& local_event) {
    // Cleared so that an `accept_event` call made outside a delivery does not count for this
    // event.
    _event_accepted = false;
    _gui_input(local_event);
    // Listeners hear the event even if `_gui_input` accepted it. They get it as const, so they
    // stop it through `accept_event`, while the override may also set `handled`.
    gui_input.emit(local_event);
    bool accepted = _event_accepted || local_event.handled;
    _event_accepted = false;
    return accepted;
}

void Control::notify_mouse(bool entered) {
    // The control's own hook runs before the signal, so listeners find its state already updated;
    // focus changes keep the same order.
    _on_hover_changed();
    queue_redraw();
    if (entered)
        mouse_entered.emit();
    else
        mouse_exited.emit();
}

void Control::notify_focus(bool entered) {
    _on_focus_changed();
    queue_redraw();
    if (entered)
        focus_entered.emit();
    else
        focus_exited.emit();
}

} // namespace vordane
