/*
 * Builds input events by kind and matches key events to named actions. Each factory starts from a
 * default event and fills in only the fields its kind uses, so the rest keep their defaults.
 * Action checks look at the key code alone, and the pressed variant adds the key state.
 */
#include "engine/core/input_event.hpp"

namespace vordane {

// True for releases as well as presses; an unknown action name matches nothing.
bool InputEvent::is_action(const std::string& action) const {
    if (type != Type::KEY) return false;
    if (action == "ui_accept")
        return keycode == keys::ENTER || keycode == keys::KP_ENTER || keycode == keys::SPACE;
    if (action == "ui_cancel") return keycode == keys::ESCAPE;
    return false;
}

bool InputEvent::is_action_pressed(const std::string& action) const {
    // Echo is not looked at, so a held key's repeats count as presses too.
    return pressed && is_action(action);
}

InputEvent InputEvent::mouse_button(MouseButton b, Vector2 pos, bool is_pressed) {
    InputEvent e;
    e.type = Type::MOUSE_BUTTON;
    e.button = b;
    e.position = pos;
    e.pressed = is_pressed;
    return e;
}

InputEvent InputEvent::mouse_motion(Vector2 pos, Vector2 rel, int mask) {
    InputEvent e;
    e.type = Type::MOUSE_MOTION;
    e.position = pos;
    e.relative = rel;
    e.button_mask = mask;
    return e;
}

InputEvent InputEvent::key(int code, bool is_pressed, bool is_echo) {
    InputEvent e;
    e.type = Type::KEY;
    e.keycode = code;
    e.pressed = is_pressed;
    e.echo = is_echo;
    return e;
}

InputEvent InputEvent::touch(int finger, Vector2 pos, bool is_pressed) {
    InputEvent e;
    e.type = Type::TOUCH;
    e.finger_index = finger;
    e.position = pos;
    e.pressed = is_pressed;
    return e;
}

InputEvent InputEvent::drag(int finger, Vector2 pos, Vector2 rel) {
    InputEvent e;
    e.type = Type::DRAG;
    e.finger_index = finger;
    e.position = pos;
    e.relative = rel;
    return e;
}

} // namespace vordane
