// One input event type for everything the player does: mouse buttons and wheel notches, motion, touch
// down/up/drag with finger index (pixels), keys with echo, and the actions "ui_accept" / "ui_cancel".
// Pure data: the media layer fills it from SDL, tests build it by hand.
#pragma once

#include "engine/core/math_types.hpp"

#include <string>

namespace vordane {

enum class MouseButton { NONE = 0, LEFT = 1, RIGHT = 2, MIDDLE = 3, WHEEL_UP = 4, WHEEL_DOWN = 5 };

// Key codes for the keys the game reads; other keys carry their SDL keycode value.
namespace keys {
inline constexpr int ENTER = 13;
inline constexpr int ESCAPE = 27;
inline constexpr int SPACE = 32;
inline constexpr int BACKSPACE = 8;
inline constexpr int TAB = 9;
inline constexpr int A = 97;
inline constexpr int F1 = 0x4000003A;
inline constexpr int F12 = 0x40000045;
inline constexpr int KP_ENTER = 0x40000058;
inline constexpr int LEFT = 0x40000050;
inline constexpr int RIGHT = 0x4000004F;
inline constexpr int UP = 0x40000052;
inline constexpr int DOWN = 0x40000051;
} // namespace keys

struct InputEvent {
    enum class Type { NONE, MOUSE_BUTTON, MOUSE_MOTION, KEY, TOUCH, DRAG, TEXT };

    Type type = Type::NONE;
    Vector2 position; // pixels, window coordinates
    Vector2 relative; // motion / drag delta
    MouseButton button = MouseButton::NONE;
    int button_mask = 0;  // buttons held during motion (bit 0 left, 1 right, 2 middle)
    bool pressed = false; // mouse button, key or touch down
    bool double_click = false;
    float wheel_factor = 1.0f; // wheel notches
    int keycode = 0;
    bool echo = false;                // key repeat
    bool shift_pressed = false;       // keys: Shift held
    bool ctrl_pressed = false;        // keys: Ctrl (or the Command key) held
    int finger_index = 0;             // touch and drag
    bool emulated_from_touch = false; // a mouse event the platform synthesised from a touch
    std::string text;                 // TEXT events (UTF-8)
    bool handled = false;             // set by a receiver to stop the event

    bool is_mouse_button(MouseButton b) const { return type == Type::MOUSE_BUTTON && button == b; }
    bool is_key(int code) const { return type == Type::KEY && keycode == code; }
    // "ui_accept" (Enter, keypad Enter, Space) and "ui_cancel" (Escape), on key press.
    bool is_action_pressed(const std::string& action) const;
    bool is_action(const std::string& action) const;

    static InputEvent mouse_button(MouseButton b, Vector2 pos, bool pressed);
    static InputEvent mouse_motion(Vector2 pos, Vector2 rel, int mask = 0);
    static InputEvent key(int code, bool pressed, bool echo = false);
    static InputEvent touch(int finger, Vector2 pos, bool pressed);
    static InputEvent drag(int finger, Vector2 pos, Vector2 rel);
};

} // namespace vordane
