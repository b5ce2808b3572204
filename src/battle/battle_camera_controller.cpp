// The battle camera controller: gestures, taps with their debounce, long presses, the HUD shield and the
// camera moves.
#include "battle/battle_camera_controller.hpp"

#include "battle/battle_hud.hpp"
#include "battle/battle_input_router.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {

using Type = InputEvent::Type;

// Each axis is limited on its own, so (3.0, 0.1) becomes (2.0, 0.3). Gesture zooms reach the
// camera through here, which is what brings the huge factor of a pinch begun on one point down to
// MAX_ZOOM.
Vector2 clamp_zoom(Vector2 zoom) {
    return {std::clamp(zoom.x, BattleCameraController::MIN_ZOOM, BattleCameraController::MAX_ZOOM),
            std::clamp(zoom.y, BattleCameraController::MIN_ZOOM, BattleCameraController::MAX_ZOOM)};
}

float distance(Vector2 a, Vector2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

BattleCameraController::BattleCameraController() : Node("BattleCameraController") {}

// The pan tween is created by the camera, not by this node, so it is killed here to keep a pan
// from going on after its controller is gone.
BattleCameraController::~BattleCameraController() {
    if (_pan_tween) _pan_tween->kill();
}

// May be called with null for the camera or the board: the life token is then empty, and camera()
// or hex_grid() returns null until a later call supplies a living object.
void BattleCameraController::initialize(Camera2D* p_camera, HexGrid* p_hex_grid, BattleHud* p_ui_root) {
    set_camera(p_camera);
    _hex_grid = p_hex_grid;
    _hex_grid_life = p_hex_grid ? p_hex_grid->life_token() : std::weak_ptr<const void>{};
    _ui_root = p_ui_root;
    log_debug(LOG_CATEGORY, "BattleCameraController initialized");
}

void BattleCameraController::set_camera(Camera2D* p_camera) {
    _camera = p_camera;
    _camera_life = p_camera ? p_camera->life_token() : std::weak_ptr<const void>{};
}

// The methods ask here at each use instead of reading _camera, because the scene may free the
// camera first; the expired token then turns the stale pointer into null.
Camera2D* BattleCameraController::camera() const {
    return _camera && !_camera_life.expired() ? _camera : nullptr;
}

HexGrid* BattleCameraController::hex_grid() const {
    return _hex_grid && !_hex_grid_life.expired() ? _hex_grid : nullptr;
}

void BattleCameraController::set_facing_selector(Node* facing_selector) {
    _facing_selector = facing_selector;
    _facing_selector_life = facing_selector ? facing_selector->life_token() : std::weak_ptr<const void>{};
}

int64_t BattleCameraController::_now_ms() const {
    return static_cast<int64_t>(Host::get().ticks_msec());
}

// A controller outside the tree has no tree of its own, so the frame count comes from the camera's
// tree or else the current one. The tap debounce compares these counts to spot two taps in one
// frame.
int64_t BattleCameraController::_frame() const {
    SceneTree* tree = get_tree();
    if (!tree) {
        Camera2D* cam = camera();
        tree = cam ? cam->get_tree() : SceneTree::current();
    }
    return tree ? static_cast<int64_t>(tree->frame_count()) : 0;
}

// --- Input ---

bool BattleCameraController::handle_input(const InputEvent& event) {
    if (_handle_gesture(event)) return true;
    // The gesture step lets the last finger's release through, so a press and release without
    // movement arrives here as a tap. Once a pan, pinch or wheel step has set
    // has_moved_significantly, releases stop counting as taps until the caller uses
    // reset_movement_flag().
    const bool touch_release = event.type == Type::TOUCH && !event.pressed;
    const bool left_release = event.is_mouse_button(MouseButton::LEFT) && !event.pressed;
    if ((touch_release || left_release) && !has_moved_significantly) return _handle_tap(event.position);
    return false;
}

// Updates the touch and drag state and moves the camera, and returns true when the event is used
// up. Without a living camera it touches nothing and returns false.
bool BattleCameraController::_handle_gesture(const InputEvent& event) {
    Camera2D* cam = camera();
    if (!cam) return false;
    switch (event.type) {
    case Type::TOUCH: {
        if (event.pressed) {
            touch_points[event.finger_index] = event.position;
            touch_start_positions[event.finger_index] = event.position;
            if (touch_points.size() == 1) {
                is_dragging = true;
                drag_start_pos = event.position;
                // The pan is measured from these two anchors, finger and camera, and not from the
                // previous event, so small errors do not add up over a long drag.
                camera_start_pos = cam->get_position();
                _start_long_press(event.position);
            } else if (touch_points.size() == 2) {
                // A second finger turns the pan into a pinch: dragging stops, the long press is
                // dropped, and the finger distance and zoom of this moment become the reference
                // for every later pinch step.
                is_dragging = false;
                _cancel_long_press();
                auto it = touch_points.begin();
                const Vector2 a = it->second;
                const Vector2 b = std::next(it)->second;
                initial_pinch_distance = distance(a, b);
                initial_zoom = cam->get_zoom();
            }
        } else {
            touch_points.erase(event.finger_index);
            touch_start_positions.erase(event.finger_index);
            if (touch_points.empty()) {
                is_dragging = false;
                _cancel_long_press();
            } else if (touch_points.size() == 1) {
                // One finger is left after a pinch. Both anchors are taken anew from that finger
                // and the present camera position; with the old ones the view would jump at the
                // next drag event.
                is_dragging = true;
                drag_start_pos = touch_points.begin()->second;
                camera_start_pos = cam->get_position();
            }
        }
        // A press is consumed, and so is a release while another finger is still down. Only the
        // release of the last finger returns false, which lets handle_input() test it as a tap.
        return !touch_points.empty();
    }
    case Type::DRAG: {
        touch_points[event.finger_index] = event.position;
        if (touch_points.size() == 1 && is_dragging) {
            _pan_by_drag(event.position);
            return true;
        }
        if (touch_points.size() == 2) {
            has_moved_significantly = true;
            _cancel_long_press();
            auto it = touch_points.begin();
            // The factor compares with the distance at the start of the pinch: from 100 to 150
            // pixels at a starting zoom of 1.0 gives 1.5, and back at 100 pixels the zoom is 1.0
            // again.
            const float now = distance(it->second, std::next(it)->second);
            // A pinch that began with both fingers on one point has no scale to keep: it goes to a limit.
            const float factor = initial_pinch_distance > 0.0f ? now / initial_pinch_distance : 1e9f;
            _zoom_to({initial_zoom.x * factor, initial_zoom.y * factor});
            camera_moved.emit();
            return true;
        }
        return false;
    }
    case Type::MOUSE_BUTTON:
        switch (event.button) {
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
            if (event.pressed) {
                // The steps multiply the present zoom and are not exact inverses: one notch up and
                // one down from 1.0 end at 0.99.
                _zoom_to(cam->get_zoom() * (event.button == MouseButton::WHEEL_UP ? 1.1f : 0.9f));
                has_moved_significantly = true;
                camera_moved.emit();
            }
            return true;
        default:
            return false;
        }
    case Type::MOUSE_MOTION:
        if (!is_dragging) return false;
        _pan_by_drag(event.position);
        return true;
    default:
        return false;
    }
}

// The camera moves against the finger, and the screen distance is divided by the zoom to get world
// units: at zoom 2, a finger going from x 100 to x 60 moves the camera 20 to the right. There is
// no threshold, so the smallest drag event rules out a tap and a long press. The caller must have
// checked that the camera lives.
void BattleCameraController::_pan_by_drag(Vector2 position) {
    Camera2D* cam = camera();
    const float zoom = cam->get_zoom().x != 0.0f ? cam->get_zoom().x : 1.0f;
    cam->set_position(camera_start_pos + (drag_start_pos - position) / zoom);
    has_moved_significantly = true;
    _cancel_long_press();
    camera_moved.emit();
}

void BattleCameraController::_zoom_to(Vector2 zoom) {
    if (Camera2D* cam = camera()) cam->set_zoom(clamp_zoom(zoom));
}

// Answers whether a tap must be dropped, and records the frame as it does so, so ask once per tap.
// The 150 ms run from the last tap that reached a hex, because only _handle_tap() sets that time;
// refused taps do not extend the wait.
bool BattleCameraController::_debounce_refuses() {
    const int64_t frame = _frame();
    if (frame == _last_click_frame) return true;
    _last_click_frame = frame;
    const int64_t now = _now_ms();
    if (now - _last_hex_click_time < HEX_CLICK_DEBOUNCE_MS) return true;
    if (ignore_next_click) return true;
    return now < ignore_until_time;
}

// A refused or shielded tap returns true, so it counts as consumed and goes no further. False
// means only that no hex could be found under the point.
bool BattleCameraController::_handle_tap(Vector2 position) {
    if (_debounce_refuses()) return true;
    if (is_click_over_ui(position)) return true;
    const HexCoord hex = _hex_at_screen(position);
    if (hex.is_invalid()) return false;
    _last_hex_click_time = _now_ms();
    hex_clicked.emit(hex);
    return true;
}

HexCoord BattleCameraController::_hex_at_screen(Vector2 screen_pos) const {
    Camera2D* cam = camera();
    HexGrid* grid = hex_grid();
    if (!cam || !grid) return HexCoord::invalid();
    // pixel_to_hex() works in the board's own coordinates, so the board's global position is taken
    // off the world point first.
    const Vector2 world = cam->screen_to_world(screen_pos);
    return grid->pixel_to_hex(world - grid->get_global_position());
}

bool BattleCameraController::is_click_over_ui(Vector2 screen_pos) const {
    if (!_ui_root) return false;
    if (_ui_root->is_mouse_over_log_panel()) {
        log_debug(LOG_CATEGORY, "Click blocked - over log panel");
        return true;
    }
    if (_ui_root->is_point_over_attack_panels(screen_pos)) {
        log_debug(LOG_CATEGORY, "Click blocked - over attack panel");
        return true;
    }
    Node* root = _ui_root->get_hud_root();
    if (!root) return false;
    // The callback marks nodes to pass over. The facing selector is known by its name, by the node
    // registered here, or by the HUD's own test. The life check stands before the address
    // comparison because a freed node's address may be used again by another node.
    const auto button = find_visible_hud_button(*root, screen_pos, [this](const Node& node) {
        if (node.get_name() == FACING_SELECTOR_NAME) return true;
        if (_facing_selector && !_facing_selector_life.expired() && &node == _facing_selector) return true;
        return _ui_root->is_facing_selector_node(node);
    });
    if (!button) return false;
    log_debug(LOG_CATEGORY, format_text("Click blocked - over button: %s at %s", button->text.c_str(),
                                        hud_rect_text(button->rect).c_str()));
    return true;
}

// --- Long press ---

void BattleCameraController::_start_long_press(Vector2 position) {
    long_press_start_pos = position;
    long_press_timer = 0.0;
    long_press_active = true;
    // The hex is fixed at the press and kept for the completion signal. A press that finds no hex
    // still runs its timer but sends neither signal.
    long_press_start_hex = _hex_at_screen(position);
    if (!long_press_start_hex.is_invalid()) long_press_started.emit(long_press_start_hex);
}

void BattleCameraController::_cancel_long_press() {
    long_press_active = false;
    long_press_timer = 0.0;
}

// Adds the frame time while a press is active; at 0.016 s a frame the 0.5 s are reached on the
// 32nd step. The press is ended before the signal goes out, so it completes once and a listener
// already sees it as inactive.
void BattleCameraController::step_long_press(double delta) {
    if (!long_press_active) return;
    long_press_timer += delta;
    if (long_press_timer < LONG_PRESS_DURATION) return;
    const HexCoord hex = long_press_start_hex;
    _cancel_long_press();
    if (!hex.is_invalid()) long_press_completed.emit(hex);
}

void BattleCameraController::_process(double delta) {
    step_long_press(delta);
}

double BattleCameraController::get_long_press_progress() const {
    if (!long_press_active) return 0.0;
    return std::clamp(long_press_timer / LONG_PRESS_DURATION, 0.0, 1.0);
}

void BattleCameraController::start_ignore_click_timer(int duration_ms) {
    ignore_next_click = true;
    // The deadline backs up the flag when calls overlap. With 200 ms started at 0 and again at
    // 100, the first timer clears the flag at 200, but the clock still refuses taps until 300.
    ignore_until_time = _now_ms() + duration_ms;
    Camera2D* cam = camera();
    SceneTree* tree = get_tree() ? get_tree() : (cam ? cam->get_tree() : nullptr);
    if (!tree) return;
    // The timer belongs to the tree and may fire after this controller is destroyed, so the
    // callback tests the life token before it touches the member.
    std::weak_ptr<const void> life = life_token();
    tree->create_timer(duration_ms / 1000.0)->timeout.connect([this, life] {
        if (!life.expired()) ignore_next_click = false;
    });
}

// --- Camera moves ---

void BattleCameraController::center_on_hex(HexCoord hex, bool) {
    Camera2D* cam = camera();
    HexGrid* grid = hex_grid();
    if (!cam || !grid) return;
    cam->set_position(grid->hex_to_pixel(hex));
}

void BattleCameraController::pan_to_position(Vector2 world_pos, bool smooth) {
    Camera2D* cam = camera();
    if (!cam) return;
    // A running pan is stopped first; otherwise two tweens would both write the camera's position
    // in the same frames.
    if (_pan_tween) _pan_tween->kill();
    _pan_tween.reset();
    if (smooth && cam->is_inside_tree()) {
        _pan_tween = cam->create_tween();
        // The tween's callbacks may run after the camera is freed, so they carry its token: the
        // getter then gives a zero vector and the setter does nothing.
        std::weak_ptr<const void> life = cam->life_token();
        _pan_tween
            ->tween_property<Vector2>(
                [cam, life] { return life.expired() ? Vector2{} : cam->get_position(); },
                [cam, life](const Vector2& p) {
                    if (!life.expired()) cam->set_position(p);
                },
                world_pos, PAN_DURATION)
            .set_trans(TransitionType::QUAD)
            .set_ease(EaseType::OUT);
    } else {
        cam->set_position(world_pos);
    }
    // Sent once, as soon as the pan is set up. A smooth pan is still on its way at this moment, so
    // listeners must not read the final position from the camera.
    camera_moved.emit();
}

void BattleCameraController::set_zoom(float zoom_level, bool) {
    Camera2D* cam = camera();
    if (!cam) return;
    const float level = std::clamp(zoom_level, MIN_ZOOM, MAX_ZOOM);
    cam->set_zoom({level, level});
}

// One axis is enough because set_zoom() writes the same level to both. Without a living camera the
// answer is the neutral 1.0.
float BattleCameraController::get_zoom() const {
    Camera2D* cam = camera();
    return cam ? cam->get_zoom().x : 1.0f;
}

} // namespace vordane
