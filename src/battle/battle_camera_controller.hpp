// The battle camera controller: a gesture interpreter for the battle camera (one-finger and middle-button
// pan, pinch and wheel zoom, taps with their debounce, long presses, a click-over-HUD test) and the camera
// moves of the battle (centre on a hex, pan to a point, zoom). The components integrator owns it and
// connects its signals itself. In a battle the live gestures are the input router's; the battle uses this
// controller for its camera pans (the heat phase pans to each unit). It is a node that is never added to
// the tree, so its own long presses and ignore timer run only where a host does add it.
#pragma once

#include "engine/core/input_event.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "rules/hex_coord.hpp"

#include <cstdint>
#include <map>
#include <memory>

namespace vordane {

class BattleHud;
class Camera2D;
class HexGrid;
class Tween;

class BattleCameraController : public Node {
  public:
    static constexpr float MIN_ZOOM = 0.3f;
    static constexpr float MAX_ZOOM = 2.0f;
    static constexpr double LONG_PRESS_DURATION = 0.5;
    static constexpr int HEX_CLICK_DEBOUNCE_MS = 150;
    static constexpr int IGNORE_CLICK_DEBOUNCE_MS = 200;
    static constexpr double PAN_DURATION = 0.4;
    static constexpr const char* FACING_SELECTOR_NAME = "FacingSelector";
    static constexpr const char* LOG_CATEGORY = "System";

    BattleCameraController();
    ~BattleCameraController() override;

    // May lie off the board: receivers check it.
    Signal<HexCoord> hex_clicked;
    Signal<HexCoord> long_press_started;
    Signal<HexCoord> long_press_completed;
    Signal<> camera_moved;

    // --- State ---
    bool is_dragging = false;
    Vector2 drag_start_pos;
    Vector2 camera_start_pos;
    std::map<int, Vector2> touch_points;
    float initial_pinch_distance = 0.0f;
    Vector2 initial_zoom{1.0f, 1.0f};
    std::map<int, Vector2> touch_start_positions;
    bool has_moved_significantly = false;
    double long_press_timer = 0.0;
    Vector2 long_press_start_pos;
    HexCoord long_press_start_hex = HexCoord::invalid();
    bool long_press_active = false;
    bool ignore_next_click = false;
    int64_t ignore_until_time = 0;
    int64_t _last_hex_click_time = 0;
    int64_t _last_click_frame = -1;

    // The camera, the board and the HUD whose controls shield taps are the battle scene's; each is kept
    // only while it lives. The battle gives no HUD root.
    void initialize(Camera2D* p_camera, HexGrid* p_hex_grid, BattleHud* p_ui_root = nullptr);
    void set_camera(Camera2D* p_camera);
    Camera2D* camera() const;
    HexGrid* hex_grid() const;
    // The facing selector's controls never shield taps.
    void set_facing_selector(Node* facing_selector);

    // True when the event was consumed.
    bool handle_input(const InputEvent& event);
    bool is_click_over_ui(Vector2 screen_pos) const;
    double get_long_press_progress() const;
    bool is_long_press_active() const { return long_press_active; }
    void start_ignore_click_timer(int duration_ms = IGNORE_CLICK_DEBOUNCE_MS);
    void reset_movement_flag() { has_moved_significantly = false; }
    bool did_move_significantly() const { return has_moved_significantly; }
    // The camera takes the hex's centre at once (its own smoothing makes the view glide).
    void center_on_hex(HexCoord hex, bool smooth = true);
    // smooth: a 0.4 s quadratic ease-out tween; otherwise at once. Then camera_moved.
    void pan_to_position(Vector2 world_pos, bool smooth = true);
    // Limited to 0.3..2.0, at once whatever smooth says.
    void set_zoom(float zoom_level, bool smooth = false);
    float get_zoom() const;
    // The long-press step of a frame (also run by the tree while the controller is in one).
    void step_long_press(double delta);

  protected:
    void _process(double delta) override;

  private:
    bool _handle_gesture(const InputEvent& event);
    bool _handle_tap(Vector2 position);
    bool _debounce_refuses();
    HexCoord _hex_at_screen(Vector2 screen_pos) const;
    void _start_long_press(Vector2 position);
    void _cancel_long_press();
    void _pan_by_drag(Vector2 position);
    void _zoom_to(Vector2 zoom);
    int64_t _now_ms() const;
    int64_t _frame() const;

    Camera2D* _camera = nullptr;
    std::weak_ptr<const void> _camera_life;
    HexGrid* _hex_grid = nullptr;
    std::weak_ptr<const void> _hex_grid_life;
    BattleHud* _ui_root = nullptr;
    Node* _facing_selector = nullptr;
    std::weak_ptr<const void> _facing_selector_life;
    std::shared_ptr<Tween> _pan_tween;
};

} // namespace vordane
