// SDL events to the engine's InputEvent: mouse buttons, wheel notches (a press and a release per notch),
// motion, touch down/up/drag in window pixels with a finger index (the lowest free index when a finger
// lands, as touch screens number them), keys with repeat as echo, and text input. Mouse events that SDL
// makes up from touches are marked `emulated_from_touch`.
#pragma once

#include "engine/core/input_event.hpp"

#include <SDL.h>

#include <map>
#include <vector>

namespace vordane {

class SdlInputTranslator {
  public:
    // Touch coordinates arrive normalised; the window size turns them into pixels.
    void set_window_size(int width, int height) {
        _width = width;
        _height = height;
    }

    // The events one SDL event stands for (none for events the game does not read).
    std::vector<InputEvent> translate(const SDL_Event& event);

    int active_touch_count() const { return static_cast<int>(_fingers.size()); }

  private:
    int finger_index(SDL_FingerID id, bool allocate);

    int _width = 1280;
    int _height = 720;
    std::map<SDL_FingerID, int> _fingers;
    Vector2 _mouse;
};

} // namespace vordane
