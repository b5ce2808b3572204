// A part of the program that needs the main loop: the window pumps events before a frame and presents
// after it, and paces the loop itself when it waits for the display. The program's lifecycle (a layer
// above) calls these hooks; the engine's own layers implement them.
#pragma once

#include "engine/core/scene_tree.hpp"

namespace vordane {

class ProgramLayer {
  public:
    virtual ~ProgramLayer() = default;
    virtual void on_services_ready(SceneTree& tree) { (void)tree; }
    virtual void on_frame_begin(SceneTree& tree) { (void)tree; }
    virtual void on_frame_end(SceneTree& tree) { (void)tree; }
    // True when the layer already waits for the next frame (vertical sync), so the loop needs no sleep.
    virtual bool paces_frames() const { return false; }
    virtual void on_shutdown(SceneTree& tree) { (void)tree; }
};

} // namespace vordane
