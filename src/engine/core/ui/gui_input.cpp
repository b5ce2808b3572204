#include "engine/core/ui/gui_input.hpp"

#include "engine/core/canvas_layer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/viewport.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

namespace vordane::gui {

namespace {

// One program has one pointer and one keyboard, so the router's memory is global; controls leaving the
// tree are forgotten (forget), so these never dangle.
struct State {
    Control* focus = nullptr;
    Control* hovered = nullptr;
    Control* pointer_grab = nullptr;
    bool focus_from_keyboard = false;
};

State& state() {
    static State s;
    return s;
}

struct Candidate {
    int layer;
    int z;
    int order;
    Control* control;
};

// Visible controls in drawing order. A hidden item or layer hides its subtree; sub-viewports have
// coordinates of their own and are left out.
void collect(Node* node, int layer, int& order, std::vector<Candidate>& out) {
    for (Node* child : node->get_children()) {
        int child_layer = layer;
        if (auto* l = dynamic_cast<CanvasLayer*>(child)) {
            if (!l->is_visible()) continue;
            child_layer = l->get_layer();
        } else if (dynamic_cast<Viewport*>(child)) {
            continue;
        } else if (auto* item = dynamic_cast<CanvasItem*>(child)) {
            if (!item->is_visible()) continue;
            if (auto* c = dynamic_cast<Control*>(child))
                out.push_back({child_layer, c->get_effective_z_index(), order++, c});
        }
        collect(child, child_layer, order, out);
    }
}

InputEvent to_local(const InputEvent& event, const Control& c) {
    InputEvent local = event;
    Transform2D inv = c.get_global_transform_with_canvas().affine_inverse();
    local.position = inv.xform(event.position);
    local.relative = inv.basis_xform(event.relative);
    local.handled = false;
    return local;
}

bool contains(const Control& c, Vector2 window_pos) {
    Vector2 p = c.get_global_transform_with_canvas().affine_inverse().xform(window_pos);
    return Rect2{Vector2{}, c.get_size()}.has_point(p);
}

// Under the pointer: inside its own rect and inside every clipping ancestor.
bool hit(const Control& c, Vector2 window_pos) {
    if (!contains(c, window_pos)) return false;
    for (Control* p = c.get_parent_control(); p; p = p->get_parent_control())
        if (p->is_clipping_contents() && !contains(*p, window_pos)) return false;
    return true;
}

// While the tree is paused only controls that run while paused (process mode ALWAYS, set on them or
// inherited) take input: a paused dialog neither reacts nor lets the press through to what lies below.
bool paused_out(const Control& c) {
    SceneTree* tree = c.get_tree();
    if (!tree || !tree->is_paused()) return false;
    for (const Node* n = &c; n; n = n->get_parent()) {
        Node::ProcessMode mode = n->get_process_mode();
        if (mode == Node::ProcessMode::INHERIT) continue;
        return mode != Node::ProcessMode::ALWAYS;
    }
    return true;
}

bool is_pointer(const InputEvent& e) {
    using T = InputEvent::Type;
    return e.type == T::MOUSE_BUTTON || e.type == T::MOUSE_MOTION || e.type == T::TOUCH || e.type == T::DRAG;
}

bool is_press(const InputEvent& e) {
    return (e.type == InputEvent::Type::MOUSE_BUTTON || e.type == InputEvent::Type::TOUCH) && e.pressed;
}

bool is_wheel(const InputEvent& e) {
    return e.is_mouse_button(MouseButton::WHEEL_UP) || e.is_mouse_button(MouseButton::WHEEL_DOWN);
}

void set_hovered(Control* c) {
    State& s = state();
    if (s.hovered == c) return;
    Control* old = s.hovered;
    s.hovered = c;
    if (old) old->notify_mouse(false);
    if (c) c->notify_mouse(true);
}

// Offers the event to `c` and then, while the controls let it pass, to their parents. Wheel and finger
// drags also travel on past controls that stop the pointer, so a list of buttons still scrolls.
// Returns the control that took it (nullptr when none); `stopped` tells whether any control stopped it.
Control* bubble(Control* c, const InputEvent& event, bool& stopped) {
    bool travels = is_wheel(event) || event.type == InputEvent::Type::DRAG;
    for (; c; c = c->get_parent_control()) {
        if (c->get_mouse_filter() == Control::MouseFilter::IGNORE) continue;
        InputEvent local = to_local(event, *c);
        if (c->deliver_gui_input(local)) {
            stopped = true;
            return c;
        }
        if (c->get_mouse_filter() == Control::MouseFilter::STOP) {
            stopped = true;
            if (!travels) return c;
        }
    }
    return nullptr;
}

// Visible controls, topmost first.
std::vector<Candidate> topmost_first(Node* root) {
    std::vector<Candidate> all;
    int order = 0;
    collect(root, 0, order, all);
    std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.layer, a.z, a.order) > std::tie(b.layer, b.z, b.order);
    });
    return all;
}

Control* top_under(const std::vector<Candidate>& all, Vector2 position) {
    for (const Candidate& c : all)
        if (c.control->get_mouse_filter() != Control::MouseFilter::IGNORE && hit(*c.control, position))
            return c.control;
    return nullptr;
}

bool route_pointer(Node* root, InputEvent& event) {
    State& s = state();
    bool left_release = event.is_mouse_button(MouseButton::LEFT) && !event.pressed;
    if (s.pointer_grab && (event.type == InputEvent::Type::MOUSE_MOTION || left_release)) {
        // Until the release the pointer belongs to the control that got the press, wherever it goes.
        Control* grab = s.pointer_grab;
        if (left_release) s.pointer_grab = nullptr;
        bool stopped = false;
        bubble(grab, event, stopped);
        if (event.type == InputEvent::Type::MOUSE_MOTION)
            set_hovered(hit(*grab, event.position) ? grab : nullptr);
        event.handled = true;
        return true;
    }

    const std::vector<Candidate> all = topmost_first(root);
    Control* top = top_under(all, event.position);

    // The topmost open popup owns the pointer.
    PopupPanel* popup = nullptr;
    for (const Candidate& c : all)
        if (auto* p = dynamic_cast<PopupPanel*>(c.control)) {
            popup = p;
            break;
        }
    if (popup && !(top && (top == popup || popup->is_ancestor_of(top)))) {
        if (is_press(event) && !popup->is_exclusive()) popup->hide();
        if (is_press(event) || popup->is_exclusive()) {
            event.handled = true;
            return true;
        }
    }

    if (top && paused_out(*top)) {
        if (event.type == InputEvent::Type::MOUSE_MOTION) set_hovered(nullptr);
        event.handled = true;
        return true;
    }
    if (event.type == InputEvent::Type::MOUSE_MOTION) set_hovered(top);
    if (!top) {
        if (is_press(event) && !is_wheel(event)) set_focus(nullptr);
        return false;
    }
    bool stopped = false;
    Control* taker = bubble(top, event, stopped);
    if (event.is_mouse_button(MouseButton::LEFT) && event.pressed && stopped) s.pointer_grab = top;
    if (is_press(event) && !is_wheel(event)) {
        Control* focusable = nullptr;
        for (Control* c = taker ? taker : top; c; c = c->get_parent_control())
            if (c->get_focus_mode() != Control::FocusMode::NONE) {
                focusable = c;
                break;
            }
        set_focus(focusable);
    }
    if (stopped) event.handled = true;
    return event.handled;
}

bool route_keys(Node* root, InputEvent& event) {
    State& s = state();
    Control* target = s.focus && s.focus->is_visible_in_tree() && !paused_out(*s.focus) ? s.focus : nullptr;
    if (!target) {
        // Without focus an open popup (a dialog's OK / Cancel keys) gets the keys.
        for (const Candidate& c : topmost_first(root))
            if (dynamic_cast<PopupPanel*>(c.control) && !paused_out(*c.control)) {
                target = c.control;
                break;
            }
    }
    for (Control* c = target; c; c = c->get_parent_control()) {
        InputEvent local = event;
        if (c->deliver_gui_input(local)) {
            event.handled = true;
            return true;
        }
    }
    if (s.focus && event.is_key(keys::TAB) && event.pressed && !event.ctrl_pressed &&
        focus_neighbour(!event.shift_pressed)) {
        event.handled = true;
        return true;
    }
    return false;
}

bool takes_keyboard_focus(const Control& c) {
    if (c.get_focus_mode() != Control::FocusMode::ALL || !c.is_visible_in_tree() || paused_out(c))
        return false;
    auto* button = dynamic_cast<const Button*>(&c);
    return !button || !button->is_disabled();
}

// Controls that take keyboard focus under `node`, in tree order; hidden branches are passed over.
void collect_focusable(Node* node, std::vector<Control*>& out) {
    for (Node* child : node->get_children()) {
        if (dynamic_cast<Viewport*>(child)) continue;
        if (auto* item = dynamic_cast<CanvasItem*>(child); item && !item->is_visible()) continue;
        if (auto* layer = dynamic_cast<CanvasLayer*>(child); layer && !layer->is_visible()) continue;
        if (auto* c = dynamic_cast<Control*>(child); c && takes_keyboard_focus(*c)) out.push_back(c);
        collect_focusable(child, out);
    }
}

// Where Tab moves within: the open popup holding the control, else its top control (a form laid over
// a menu keeps the focus to itself).
Control* focus_scope(Control* c) {
    Control* top = c;
    for (Control* p = c; p; p = p->get_parent_control()) {
        if (dynamic_cast<PopupPanel*>(p)) return p;
        top = p;
    }
    return top;
}

} // namespace

bool route_input(Node* root, InputEvent& event) {
    if (!root || event.handled) return event.handled;
    if (is_pointer(event)) return route_pointer(root, event);
    if (event.type == InputEvent::Type::KEY || event.type == InputEvent::Type::TEXT)
        return route_keys(root, event);
    return false;
}

Control* find_control_at(Node* root, Vector2 position) {
    return root ? top_under(topmost_first(root), position) : nullptr;
}

Control* get_focus_owner() {
    return state().focus;
}
Control* get_hovered() {
    return state().hovered;
}

bool focus_neighbour(bool forward) {
    State& s = state();
    if (!s.focus) return false;
    Control* scope = focus_scope(s.focus);
    std::vector<Control*> order;
    if (takes_keyboard_focus(*scope)) order.push_back(scope);
    collect_focusable(scope, order);
    if (order.empty()) return false;
    const auto at = std::find(order.begin(), order.end(), s.focus);
    const int n = static_cast<int>(order.size());
    int index = 0;
    if (at != order.end()) {
        const int i = static_cast<int>(at - order.begin());
        index = forward ? (i + 1) % n : (i + n - 1) % n;
    } else if (!forward) {
        index = n - 1;
    }
    Control* next = order[static_cast<size_t>(index)];
    set_focus(next);
    s.focus_from_keyboard = true;
    next->queue_redraw();
    return true;
}

bool is_focus_from_keyboard() {
    return state().focus && state().focus_from_keyboard;
}

void set_focus(Control* control) {
    State& s = state();
    s.focus_from_keyboard = false;
    if (s.focus == control) return;
    Control* old = s.focus;
    s.focus = control;
    if (old) old->notify_focus(false);
    if (control) control->notify_focus(true);
}

void forget(const Control* control) {
    State& s = state();
    if (s.focus == control) s.focus = nullptr;
    if (s.hovered == control) s.hovered = nullptr;
    if (s.pointer_grab == control) s.pointer_grab = nullptr;
}

} // namespace vordane::gui
