// The battle map's pointer input: turns raw events into taps on a hex (`hex_clicked`) and long presses
// (`hex_long_pressed`, also the right mouse button), and runs the camera gestures itself: one-finger,
// left-button and middle-button drag pan, two-finger pinch and the wheel zoom. The left button pans as a
// finger does, once it has moved beyond the tap threshold; a shorter movement leaves it a tap. It is one of
// the battle components, a plain object the integrator owns; the integrator forwards every input event of the
// battle scene and every frame's time step to it. What a tap means is the battle scene's business.
//
// The hex under the pointer is always taken from the pointer's world position through the camera, minus
// the board's origin; an event's own position serves only for distances and the HUD tests.
//
// A press held until its long press fires is a long press only: its release taps nothing, so
// inspecting a unit never also orders a move or an attack on its hex.
//
// Mouse events the platform synthesises from a touch (`emulated_from_touch`) are passed over: the touch
// events carry the same gesture, and a synthesised motion would otherwise pan an armed finger pan with
// no dead zone and spoil every tap. Platforms that do not flag them are still covered: a left release
// in the frame in which a touch release tapped is dropped, so one touch always gives one tap.
#pragma once

#include "engine/core/input_event.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class Camera2D;
class HexGrid;
class Node;

class BattleHud;

// A HUD button as the router's tap test sees it.
struct HudButtonFace {
    std::string text;
    // On screen (the button's global rectangle).
    Rect2 rect;
};

// The first visible button (depth first, in tree order) under the root whose global rectangle holds the
// point; subtrees for which `skip` answers true (the facing selector) are passed over. A hidden node hides
// its whole subtree, and a hidden ancestor of the root hides everything.
std::optional<HudButtonFace> find_visible_hud_button(const Node& root, Vector2 position,
                                                     const std::function<bool(const Node&)>& skip);
// A rectangle as the tap blockers' debug lines print it: "[P: (x, y), S: (w, h)]".
std::string hud_rect_text(const Rect2& rect);

class BattleInputRouter : public Object {
  public:
    static constexpr double LONG_PRESS_DURATION = 0.5;
    static constexpr float TOUCH_MOVE_THRESHOLD = 15.0f;
    static constexpr float MIN_ZOOM = 0.3f;
    static constexpr float MAX_ZOOM = 2.0f;
    static constexpr float WHEEL_ZOOM_IN = 1.1f;
    static constexpr float WHEEL_ZOOM_OUT = 0.9f;
    static constexpr double UI_INTERACTION_COOLDOWN = 0.1;
    static constexpr const char* FACING_SELECTOR_NAME = "FacingSelector";
    static constexpr const char* LOG_CATEGORY = "Input";

    BattleInputRouter() = default;
    ~BattleInputRouter() override = default;

    // Always on the board.
    Signal<HexCoord> hex_clicked;
    // May lie off the board: the battle scene checks it.
    Signal<HexCoord> hex_long_pressed;
    Signal<> movement_flag_reset_requested;
    // Part of the component's interface; nothing emits them.
    Signal<> movement_gesture_detected;
    Signal<> camera_pan_started;
    Signal<> camera_pan_ended;

    // --- State (public as the long-press ring and the tutorial read and write it) ---
    std::map<int, Vector2> touch_points;
    // Index 0 also stands for the left mouse button.
    std::map<int, Vector2> touch_start_positions;
    bool is_dragging = false;
    Vector2 drag_start_pos;
    Vector2 camera_start_pos;
    float initial_pinch_distance = 0.0f;
    Vector2 initial_zoom{1.0f, 1.0f};
    bool long_press_active = false;
    double long_press_timer = 0.0;
    Vector2 long_press_start_pos;
    HexCoord long_press_start_hex = HexCoord::invalid();
    bool has_moved_significantly = false;
    bool deployment_phase = false;
    bool battle_started = false;
    bool ignore_next_click = false;
    double ui_interaction_cooldown = 0.0;

    // The board and the camera are the battle scene's nodes; the router keeps them only while they live.
    // The HUD (nullptr: none) is asked before a release becomes a tap; it is kept while its node lives.
    void setup(HexGrid* p_hex_grid, Camera2D* p_camera = nullptr, BattleHud* p_ui = nullptr);
    void set_camera(Camera2D* p_camera);
    void set_ui(BattleHud* p_ui);
    void set_local_facing_selector(Node* selector);

    void set_deployment_phase(bool active) { deployment_phase = active; }
    void set_battle_started(bool started) { battle_started = started; }

    // True: the event was handled here and should go no further.
    bool process_input(const InputEvent& event);
    // Once per frame: the cool-down, the long-press timing, and the frame count of the one-tap rule.
    void process_delta(double delta);

    // --- Long press, as the ring reads it ---
    bool is_long_press_active() const { return long_press_active; }
    Vector2 get_long_press_start_pos() const { return long_press_start_pos; }
    HexCoord get_long_press_start_hex() const { return long_press_start_hex; }
    // 0 while no press is timed, else the held share of the long-press time, 0..1.
    double get_long_press_progress() const;
    // The long-press half of process_delta; true in the call that fires the long press.
    bool update_long_press_timer(double delta);
    void cancel_long_press();

    // --- Tap blockers ---
    // The duration is accepted for the callers' sake: the flag stays until cleared.
    void start_ignore_click_timer(int duration_ms = 200);
    void stop_ignore_click() { ignore_next_click = false; }
    void clear_ignore_click() { ignore_next_click = false; }
    void notify_ui_interaction() { ui_interaction_cooldown = UI_INTERACTION_COOLDOWN; }
    void reset_movement_flag() { has_moved_significantly = false; }

    HexGrid* hex_grid() const;
    Camera2D* camera() const;
    // The HUD, while its node lives; nullptr otherwise.
    BattleHud* ui() const;
    // The frame count kept by process_delta (the one-tap rule compares it).
    int64_t current_frame() const { return _frame; }
    int64_t last_click_frame() const { return _last_click_frame; }
    // Where the pointer was last seen on screen (mouse events and the first finger).
    Vector2 pointer_position() const { return _pointer_position; }

    // Whether the tap released at this screen position is blocked (cool-down, HUD, open facing dial,
    // ignore flag), with the debug line of a HUD block.
    bool is_tap_blocked(Vector2 position) const;
    // The visible HUD button holding the point, outside any facing selector; nullopt when none.
    std::optional<HudButtonFace> find_button_at(Vector2 position) const;

  private:
    // True when the event was a camera gesture.
    bool _handle_camera_gestures(const InputEvent& event);
    bool _handle_touch_release(const InputEvent& event);
    void _handle_mouse_release(const InputEvent& event);
    void _emit_tap();
    // A release over the log panel is not the map's, but the finger or button is up all the same: a
    // finger left behind would turn every later touch into a pinch, a pan left armed would follow the
    // bare pointer, and a timed press would fire its long press after the release.
    void _forget_release(const InputEvent& event);
    void _pan_camera_to(Vector2 pointer);
    void _zoom_camera(Vector2 zoom);
    HexCoord _hex_under_pointer() const;
    Node* _hud_root() const;
    bool _is_facing_selector(const Node& node) const;

    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
    Camera2D* _camera = nullptr;
    std::weak_ptr<const void> _camera_life;
    BattleHud* _ui = nullptr;
    std::weak_ptr<const void> _ui_root_life;
    Node* _local_facing_selector = nullptr;
    std::weak_ptr<const void> _local_facing_selector_life;
    Vector2 _pointer_position;
    int64_t _frame = 0;
    int64_t _last_click_frame = -1;
    // The press now held has already fired its long press: its release is not also a tap.
    bool _long_press_fired = false;
    // The left button is down on the map: motion beyond the threshold pans from drag_start_pos.
    bool _left_pan_armed = false;
    static constexpr int LEFT_BUTTON_MASK = 1;
};

} // namespace vordane
