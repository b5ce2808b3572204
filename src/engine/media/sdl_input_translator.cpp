/*
 * Turns one SDL event into the engine events it stands for, in the order they should be handled.
 * Two pieces of state outlive a call: the last mouse position, which key events borrow, and the
 * map from SDL finger ids to small indices, which a landing finger adds to and a lifted one
 * leaves. Touch positions are scaled by the stored window size, so that has to be current before
 * touches are translated.
 */
#include "engine/media/sdl_input_translator.hpp"

#include <cmath>
#include <set>

namespace vordane {

namespace {

MouseButton map_button(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return MouseButton::LEFT;
    case SDL_BUTTON_RIGHT:
        return MouseButton::RIGHT;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::MIDDLE;
    default:
        return MouseButton::NONE;
    }
}

int button_mask(Uint32 state) {
    int mask = 0;
    if (state & SDL_BUTTON_LMASK) mask |= 1;
    if (state & SDL_BUTTON_RMASK) mask |= 2;
    if (state & SDL_BUTTON_MMASK) mask |= 4;
    return mask;
}

} // namespace

// Known fingers keep their index. With `allocate`, a new one takes the lowest index not in use:
// with 0 and 2 down, the next finger gets 1. Without it, an unknown finger gives -1 and the caller
// drops the event.
int SdlInputTranslator::finger_index(SDL_FingerID id, bool allocate) {
    if (auto it = _fingers.find(id); it != _fingers.end()) return it->second;
    if (!allocate) return -1;
    std::set<int> used;
    for (auto& [fid, index] : _fingers)
        used.insert(index);
    int index = 0;
    while (used.count(index))
        ++index;
    _fingers[id] = index;
    return index;
}

std::vector<InputEvent> SdlInputTranslator::translate(const SDL_Event& ev) {
    std::vector<InputEvent> out;
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton b = map_button(ev.button.button);
        if (b == MouseButton::NONE) break;
        _mouse = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
        InputEvent e = InputEvent::mouse_button(b, _mouse, ev.type == SDL_MOUSEBUTTONDOWN);
        // A third quick click counts as well, since `clicks` is then 3; a release never carries
        // the flag.
        e.double_click = ev.type == SDL_MOUSEBUTTONDOWN && ev.button.clicks >= 2;
        e.emulated_from_touch = ev.button.which == SDL_TOUCH_MOUSEID;
        out.push_back(e);
        break;
    }
    case SDL_MOUSEMOTION: {
        _mouse = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
        InputEvent e = InputEvent::mouse_motion(
            _mouse, {static_cast<float>(ev.motion.xrel), static_cast<float>(ev.motion.yrel)},
            button_mask(ev.motion.state));
        e.emulated_from_touch = ev.motion.which == SDL_TOUCH_MOUSEID;
        out.push_back(e);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = ev.wheel.y;
        // A flipped wheel reports its direction reversed. A flipped y of -2 becomes 2, giving two
        // WHEEL_UP notches and so four events.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        Vector2 at{static_cast<float>(ev.wheel.mouseX), static_cast<float>(ev.wheel.mouseY)};
        MouseButton b = notches > 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN;
        for (int i = 0; i < std::abs(notches); ++i) {
            for (bool pressed : {true, false}) {
                InputEvent e = InputEvent::mouse_button(b, at, pressed);
                e.emulated_from_touch = ev.wheel.which == SDL_TOUCH_MOUSEID;
                out.push_back(e);
            }
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP: {
        bool down = ev.type == SDL_FINGERDOWN;
        // Only a landing finger may claim an index; a lift for an unknown finger yields nothing.
        int index = finger_index(ev.tfinger.fingerId, down);
        if (index < 0) break;
        Vector2 pos{ev.tfinger.x * static_cast<float>(_width), ev.tfinger.y * static_cast<float>(_height)};
        out.push_back(InputEvent::touch(index, pos, down));
        // Erased only after the release event has taken the index, which the next finger to land
        // may then reuse.
        if (!down) _fingers.erase(ev.tfinger.fingerId);
        break;
    }
    case SDL_FINGERMOTION: {
        int index = finger_index(ev.tfinger.fingerId, false);
        if (index < 0) break;
        Vector2 pos{ev.tfinger.x * static_cast<float>(_width), ev.tfinger.y * static_cast<float>(_height)};
        Vector2 rel{ev.tfinger.dx * static_cast<float>(_width), ev.tfinger.dy * static_cast<float>(_height)};
        out.push_back(InputEvent::drag(index, pos, rel));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        InputEvent e =
            InputEvent::key(static_cast<int>(ev.key.keysym.sym), ev.type == SDL_KEYDOWN, ev.key.repeat != 0);
        e.position = _mouse;
        e.shift_pressed = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
        // The GUI key counts as Ctrl, so Command shortcuts on a Mac arrive as Ctrl ones.
        e.ctrl_pressed = (ev.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
        out.push_back(e);
        break;
    }
    case SDL_TEXTINPUT: {
        InputEvent e;
        e.type = InputEvent::Type::TEXT;
        e.text = ev.text.text;
        out.push_back(e);
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace vordane
