// The battle map's input router: tap versus drag, long press, pan and zoom (see the header).
#include "battle/battle_input_router.hpp"

#include "battle/battle_hud.hpp"
#include "engine/core/ui/button.hpp"

#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_item.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/node.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vordane {

namespace {

using Type = InputEvent::Type;

// Sorts raw pointer events into camera gestures, hex taps and long presses. Events enter through
// process_input, which tries the gestures first; what they leave unclaimed reaches the press,
// movement and release handling, where a release becomes a tap unless it moved, already fired a
// long press or is blocked. process_delta has to run once per frame, since it times the long
// press, runs down the cool-down and counts frames. Nodes are held as raw pointers beside weak
// life tokens, and the private helpers that use the board or camera directly rely on process_input
// having checked both.
bool is_pointer_event(const InputEvent& e) {
    return e.type == Type::MOUSE_BUTTON || e.type == Type::MOUSE_MOTION || e.type == Type::TOUCH ||
           e.type == Type::DRAG;
}

bool is_mouse_event(const InputEvent& e) {
    return e.type == Type::MOUSE_BUTTON || e.type == Type::MOUSE_MOTION;
}

bool is_left(const InputEvent& e, bool pressed) {
    return e.is_mouse_button(MouseButton::LEFT) && e.pressed == pressed;
}

bool is_touch(const InputEvent& e, bool pressed) {
    return e.type == Type::TOUCH && e.pressed == pressed;
}

// Keeps a zoom factor within 0.3 to 2.0: 3.0 becomes 2.0 and 0.1 becomes 0.3.
float clamp_zoom(float z) {
    // NaN would pass any comparison; it can only come from a broken camera, so it reads as the lowest zoom.
    if (!(z >= BattleInputRouter::MIN_ZOOM)) return BattleInputRouter::MIN_ZOOM;
    return std::min(z, BattleInputRouter::MAX_ZOOM);
}

// Nodes that cannot be hidden count as visible.
bool is_node_visible(const Node& node) {
    if (auto* item = dynamic_cast<const CanvasItem*>(&node)) return item->is_visible();
    if (auto* layer = dynamic_cast<const CanvasLayer*>(&node)) return layer->is_visible();
    return true;
}

// A null start, as when a root has no parent, counts as visible.
bool is_chain_visible(const Node* node) {
    for (; node; node = node->get_parent())
        if (!is_node_visible(*node)) return false;
    return true;
}

std::string vec_text(Vector2 v) {
    return format_text("(%g, %g)", static_cast<double>(v.x), static_cast<double>(v.y));
}

} // namespace

std::string hud_rect_text(const Rect2& r) {
    return "[P: " + vec_text(r.position) + ", S: " + vec_text(r.size) + "]";
}

void BattleInputRouter::setup(HexGrid* p_hex_grid, Camera2D* p_camera, BattleHud* p_ui) {
    _hex_grid = p_hex_grid;
    _hex_grid_life = p_hex_grid ? p_hex_grid->life_token() : std::weak_ptr<const void>{};
    set_camera(p_camera);
    set_ui(p_ui);
    log_info(LOG_CATEGORY, "BattleInputRouter initialized");
}

void BattleInputRouter::set_camera(Camera2D* p_camera) {
    _camera = p_camera;
    _camera_life = p_camera ? p_camera->life_token() : std::weak_ptr<const void>{};
}

// The HUD is watched through its root node's token. A HUD without a root leaves an empty token,
// which reads as expired, so ui() answers nullptr and no HUD test can block a tap.
void BattleInputRouter::set_ui(BattleHud* p_ui) {
    _ui = p_ui;
    Node* root = p_ui ? p_ui->get_hud_root() : nullptr;
    _ui_root_life = root ? root->life_token() : std::weak_ptr<const void>{};
}

BattleHud* BattleInputRouter::ui() const {
    return _ui && !_ui_root_life.expired() ? _ui : nullptr;
}

void BattleInputRouter::set_local_facing_selector(Node* selector) {
    _local_facing_selector = selector;
    _local_facing_selector_life = selector ? selector->life_token() : std::weak_ptr<const void>{};
}

HexGrid* BattleInputRouter::hex_grid() const {
    return _hex_grid && !_hex_grid_life.expired() ? _hex_grid : nullptr;
}

Camera2D* BattleInputRouter::camera() const {
    return _camera && !_camera_life.expired() ? _camera : nullptr;
}

Node* BattleInputRouter::_hud_root() const {
    BattleHud* hud = ui();
    return hud ? hud->get_hud_root() : nullptr;
}

bool BattleInputRouter::process_input(const InputEvent& event) {
    // The gesture and tap helpers below use the board and camera without testing them again, so
    // this check has to come before them.
    if (!hex_grid() || !camera()) return false;
    if (is_mouse_event(event) && event.emulated_from_touch) return false;

    // The platform moves the pointer with the mouse and, for touch screens, with the first finger.
    if (is_mouse_event(event) ||
        ((event.type == Type::TOUCH || event.type == Type::DRAG) && event.finger_index == 0))
        _pointer_position = event.position;

    // Tested before the gestures, so a wheel notch or a drag over the log moves no camera. Only
    // the held state of a release is cleaned up.
    if (BattleHud* hud = ui(); is_pointer_event(event) && hud && hud->is_mouse_over_log_panel()) {
        _forget_release(event);
        return false;
    }

    // A claimed event also ends the timed press, so a pan or pinch cannot turn into a long press
    // halfway through.
    if (_handle_camera_gestures(event)) {
        long_press_active = false;
        return true;
    }

    // Camera gestures work before this point in any phase; taps and long presses need one of the
    // two flags.
    if (!deployment_phase && !battle_started) return false;

    if (is_touch(event, true) || is_left(event, true)) {
        // The gesture step has already entered a touching finger, so a lone finger gives size 1,
        // while a mouse press adds no entry.
        if (touch_points.size() <= 1) {
            _long_press_fired = false;
            long_press_active = true;
            long_press_timer = 0.0;
            long_press_start_pos = event.position;
            has_moved_significantly = false;
            touch_start_positions[event.type == Type::TOUCH ? event.finger_index : 0] = event.position;
            // The hex is fixed at the press, so a pointer that drifts within the threshold still
            // long-presses the hex it started on.
            long_press_start_hex = _hex_under_pointer();
        }
    }

    if (event.type == Type::DRAG || event.type == Type::MOUSE_MOTION) {
        // The comparison is strict: a distance of exactly 15 still leaves the press a possible
        // tap.
        if (long_press_active && event.position.distance_to(long_press_start_pos) > TOUCH_MOVE_THRESHOLD) {
            long_press_active = false;
            has_moved_significantly = true;
        }
        int index = event.type == Type::DRAG ? event.finger_index : 0;
        auto start = touch_start_positions.find(index);
        if (start != touch_start_positions.end() &&
            event.position.distance_to(start->second) > TOUCH_MOVE_THRESHOLD)
            has_moved_significantly = true;
    }

    if (is_touch(event, false) || is_left(event, false)) {
        // An early release stops the timing here, ahead of the release handlers, because they
        // refuse to tap while long_press_active is set.
        if (long_press_active && long_press_timer < LONG_PRESS_DURATION) long_press_active = false;
    }

    if (event.is_mouse_button(MouseButton::RIGHT) && event.pressed) {
        hex_long_pressed.emit(_hex_under_pointer());
        return true;
    }

    if (is_touch(event, false)) return _handle_touch_release(event);

    if (is_left(event, true)) {
        touch_start_positions[0] = event.position;
        has_moved_significantly = false;
        return false;
    }

    // Left-button events answer false even when they tapped, so they travel on to other receivers;
    // a touch release is consumed instead.
    if (is_left(event, false)) {
        _handle_mouse_release(event);
        return false;
    }

    return false;
}

// Returning true keeps the event from the tap handling. The first finger's press, the last
// finger's release and movement inside the dead zone return false, since together they may still
// form a tap.
bool BattleInputRouter::_handle_camera_gestures(const InputEvent& event) {
    Camera2D* cam = camera();
    switch (event.type) {
    case Type::TOUCH:
        if (event.pressed) {
            touch_points[event.finger_index] = event.position;
            // Pointer and camera are anchored as a pair; every later pan position is worked out
            // from these two values.
            if (touch_points.size() == 1) {
                is_dragging = true;
                drag_start_pos = event.position;
                camera_start_pos = cam->get_position();
                return false;
            }
            // The second finger turns the pan into a pinch. The map is ordered by finger index, so
            // with two entries begin and rbegin are the two fingers.
            if (touch_points.size() == 2) {
                is_dragging = false;
                initial_pinch_distance =
                    touch_points.begin()->second.distance_to(touch_points.rbegin()->second);
                initial_zoom = cam->get_zoom();
            }
            return true;
        }
        touch_points.erase(event.finger_index);
        if (touch_points.empty()) {
            is_dragging = false;
            return false;
        }
        // Lifting one of two fingers resumes panning with the one that stays. Without a fresh
        // anchor at its present position the camera would jump by its distance from the old
        // anchor.
        if (touch_points.size() == 1) {
            is_dragging = true;
            drag_start_pos = touch_points.begin()->second;
            camera_start_pos = cam->get_position();
        }
        return true;

    case Type::DRAG:
        touch_points[event.finger_index] = event.position;
        if (touch_points.size() == 1 && is_dragging) {
            // The dead zone only delays the pan and is not subtracted from it: at a movement of 20
            // the camera shifts for all 20, not for 5.
            if (event.position.distance_to(drag_start_pos) <= TOUCH_MOVE_THRESHOLD) return false;
            _pan_camera_to(event.position);
            has_moved_significantly = true;
            return true;
        }
        if (touch_points.size() == 2) {
            has_moved_significantly = true;
            // Two fingers landing on one spot give no ratio to scale by; the zoom then stays.
            if (initial_pinch_distance > 0.0f) {
                // Scales the zoom stored when the pinch began, not the current one, so successive
                // drags do not compound. From distance 100 at zoom 1.0, spreading to 150 gives
                // 1.5; spreading to 300 gives 3.0, which is clamped to 2.0.
                float distance = touch_points.begin()->second.distance_to(touch_points.rbegin()->second);
                _zoom_camera(initial_zoom * (distance / initial_pinch_distance));
            }
            return true;
        }
        return false;

    case Type::MOUSE_BUTTON:
        switch (event.button) {
        case MouseButton::LEFT:
            // The left button is the mouse's finger: armed at the press, panning once past the dead zone;
            // the press and the release go on to the tap handling either way.
            _left_pan_armed = event.pressed;
            if (event.pressed) {
                drag_start_pos = event.position;
                camera_start_pos = cam->get_position();
            }
            return false;
        // The middle button never taps, so it needs no dead zone: it pans from the first motion
        // and its events are consumed.
        case MouseButton::MIDDLE:
            is_dragging = event.pressed;
            if (event.pressed) {
                drag_start_pos = event.position;
                camera_start_pos = cam->get_position();
            }
            return true;
        case MouseButton::WHEEL_UP:
        case MouseButton::WHEEL_DOWN:
            // The platform reports each notch as a press and a release: one notch is one zoom step.
            if (!event.pressed) return true;
            // Steps multiply the current zoom, so one notch in and one out from 1.0 give 1.1 and
            // then 0.99, not exactly 1.0.
            _zoom_camera(cam->get_zoom() *
                         (event.button == MouseButton::WHEEL_UP ? WHEEL_ZOOM_IN : WHEEL_ZOOM_OUT));
            has_moved_significantly = true;
            return true;
        default:
            return false;
        }

    case Type::MOUSE_MOTION:
        // A pan already running through is_dragging takes precedence and is served by the code
        // after this block.
        if (_left_pan_armed && !is_dragging) {
            // A release the router did not see (it went to a control) leaves no pan behind.
            if (!(event.button_mask & LEFT_BUTTON_MASK)) {
                _left_pan_armed = false;
                return false;
            }
            if (event.position.distance_to(drag_start_pos) <= TOUCH_MOVE_THRESHOLD) return false;
            _pan_camera_to(event.position);
            has_moved_significantly = true;
            return true;
        }
        if (!is_dragging) return false;
        _pan_camera_to(event.position);
        has_moved_significantly = true;
        return true;

    default:
        return false;
    }
}

void BattleInputRouter::_forget_release(const InputEvent& event) {
    if (is_touch(event, false)) {
        touch_points.erase(event.finger_index);
        touch_start_positions.erase(event.finger_index);
        if (touch_points.empty()) {
            is_dragging = false;
        } else if (touch_points.size() == 1) {
            // The same fresh anchor as in the gesture step, which process_input does not reach for
            // events over the log panel.
            is_dragging = true;
            drag_start_pos = touch_points.begin()->second;
            camera_start_pos = camera()->get_position();
        }
        long_press_active = false;
    } else if (is_left(event, false)) {
        touch_start_positions.erase(0);
        long_press_active = false;
        _left_pan_armed = false;
    } else if (event.is_mouse_button(MouseButton::MIDDLE) && !event.pressed) {
        is_dragging = false;
    }
}

void BattleInputRouter::_pan_camera_to(Vector2 pointer) {
    Camera2D* cam = camera();
    float zoom = cam->get_zoom().x;
    // The router never sets a zoom below MIN_ZOOM, but another owner of the camera might.
    if (!(zoom > 0.0f) || !std::isfinite(zoom)) zoom = 1.0f;
    // Worked out from the anchors instead of adding up steps, so no error accumulates. Dividing by
    // the zoom turns screen distance into world distance: dragging 40 to the left at zoom 2 moves
    // the camera 20 to the right, and the map follows the pointer.
    cam->set_position(camera_start_pos + (drag_start_pos - pointer) / zoom);
}

void BattleInputRouter::_zoom_camera(Vector2 zoom) {
    camera()->set_zoom({clamp_zoom(zoom.x), clamp_zoom(zoom.y)});
}

bool BattleInputRouter::_handle_touch_release(const InputEvent& event) {
    touch_start_positions.erase(event.finger_index);
    // Read before it is cleared: the flag has to veto this tap and yet be reset for the next
    // press.
    const bool was_long_press = _long_press_fired;
    if (touch_points.empty()) _long_press_fired = false;
    if (touch_points.empty() && !long_press_active && !has_moved_significantly && !was_long_press &&
        !is_tap_blocked(event.position)) {
        _emit_tap();
        // Recorded even when the tap fell off the board, so a mouse release made up from this
        // touch is still dropped.
        _last_click_frame = _frame;
    }
    if (touch_points.empty()) movement_flag_reset_requested.emit();
    return true;
}

void BattleInputRouter::_handle_mouse_release(const InputEvent& event) {
    // The left release a platform makes up from the touch that has just tapped.
    if (_last_click_frame == _frame) return;
    const bool was_long_press = _long_press_fired;
    _long_press_fired = false;
    if (!long_press_active && !has_moved_significantly && !was_long_press && !is_tap_blocked(event.position))
        _emit_tap();
    touch_start_positions.erase(0);
    movement_flag_reset_requested.emit();
}

void BattleInputRouter::_emit_tap() {
    HexCoord hex = _hex_under_pointer();
    if (hex_grid()->is_valid_hex(hex)) hex_clicked.emit(hex);
}

// Works from the stored pointer position, which process_input updates before any tap or long-press
// handling asks for a hex. Both the board and the camera must be alive.
HexCoord BattleInputRouter::_hex_under_pointer() const {
    HexGrid* grid = hex_grid();
    Vector2 world = camera()->screen_to_world(_pointer_position);
    return grid->pixel_to_hex(world - grid->get_global_position());
}

bool BattleInputRouter::is_tap_blocked(Vector2 position) const {
    // After notify_ui_interaction sets 0.1, frames of 0.016 leave 0.004 after six steps, so taps
    // are blocked until the seventh.
    if (ui_interaction_cooldown > 0.0) return true;

    BattleHud* hud = ui();
    if (hud && hud->is_mouse_over_log_panel()) {
        log_debug(LOG_CATEGORY, "Click blocked - over log panel");
        return true;
    }
    if (hud && hud->is_point_over_attack_panels(position)) {
        log_debug(LOG_CATEGORY, "Click blocked - over attack panel");
        return true;
    }
    if (auto button = find_button_at(position)) {
        log_debug(LOG_CATEGORY, format_text("Click blocked - over button: %s at %s", button->text.c_str(),
                                            hud_rect_text(button->rect).c_str()));
        return true;
    }

    // The position plays no part here: while the facing selector is open, taps are blocked across
    // the whole screen.
    if (hud && hud->is_facing_selector_visible()) return true;
    return ignore_next_click;
}

bool BattleInputRouter::_is_facing_selector(const Node& node) const {
    if (node.get_name() == FACING_SELECTOR_NAME) return true;
    // The token is tested before the addresses are compared, since a freed selector's address
    // could be reused by an unrelated node.
    if (_local_facing_selector && !_local_facing_selector_life.expired() && &node == _local_facing_selector)
        return true;
    BattleHud* hud = ui();
    return hud && hud->is_facing_selector_node(node);
}

// Walks the tree with an explicit stack and stops at the first hit, so a button wins over its own
// children and over later siblings. The loop tests the root and its descendants for visibility;
// only the ancestors need the separate check at the start.
std::optional<HudButtonFace> find_visible_hud_button(const Node& root, Vector2 position,
                                                     const std::function<bool(const Node&)>& skip) {
    if (!is_chain_visible(root.get_parent())) return std::nullopt;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        // Hidden branches hold no truly visible button; the facing selector has its own input.
        if (!is_node_visible(*node) || (skip && skip(*node))) continue;
        if (auto* button = dynamic_cast<const Button*>(node)) {
            const Rect2 rect = button->get_global_rect();
            // A button without text is reported under its node name, so the debug line can still
            // identify it.
            if (rect.has_point(position))
                return HudButtonFace{button->get_text().empty() ? node->get_name() : button->get_text(),
                                     rect};
        }
        // Children pushed last first, so the walk visits them in tree order.
        for (int i = node->get_child_count() - 1; i >= 0; --i)
            stack.push_back(node->get_child(i));
    }
    return std::nullopt;
}

std::optional<HudButtonFace> BattleInputRouter::find_button_at(Vector2 position) const {
    Node* root = _hud_root();
    if (!root) return std::nullopt;
    return find_visible_hud_button(*root, position,
                                   [this](const Node& node) { return _is_facing_selector(node); });
}

void BattleInputRouter::process_delta(double delta) {
    // Advancing the count ends the span in which a left release is taken for the echo of a touch
    // tap.
    ++_frame;
    // The value may end slightly below zero, which does no harm because the tap test asks only
    // whether it is above zero.
    if (ui_interaction_cooldown > 0.0) ui_interaction_cooldown -= delta;
    update_long_press_timer(delta);
}

bool BattleInputRouter::update_long_press_timer(double delta) {
    if (!long_press_active) return false;
    long_press_timer += delta;
    if (long_press_timer < LONG_PRESS_DURATION) return false;
    // State is settled before the signal goes out, so a listener finds the press no longer active,
    // and the coming release will not tap. With the timer at 0.49, a step of 0.02 reaches 0.51 and
    // fires.
    long_press_active = false;
    _long_press_fired = true;
    hex_long_pressed.emit(long_press_start_hex);
    return true;
}

double BattleInputRouter::get_long_press_progress() const {
    if (!long_press_active) return 0.0;
    // A press held for 0.25 gives 0.5. The clamp matters because the timer is a public field that
    // other code can set.
    return std::clamp(long_press_timer / LONG_PRESS_DURATION, 0.0, 1.0);
}

// Leaves _long_press_fired and has_moved_significantly alone, so a press cancelled while still
// held can become a tap at its release.
void BattleInputRouter::cancel_long_press() {
    long_press_active = false;
    long_press_timer = 0.0;
}

void BattleInputRouter::start_ignore_click_timer(int duration_ms) {
    (void)duration_ms;
    ignore_next_click = true;
}

} // namespace vordane
