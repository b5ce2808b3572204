// The dedicated server's main-loop layer: instead of sleeping between frames it waits on the network
// socket and services the host there, at each arrival and at least once a frame, so a request is
// answered the moment it arrives rather than at the next frame (timers and the match flow's pauses still
// run once per frame). It also hands the platform's close request to the
// server scene, which stops the server before the process ends.
#pragma once

#include "foundation/program.hpp"

#include <chrono>

namespace vordane {

class ServerLoopLayer : public ProgramLayer {
  public:
    explicit ServerLoopLayer(double frames_per_second = 60.0) : _fps(frames_per_second) {}

    void on_frame_begin(SceneTree& tree) override;
    void on_frame_end(SceneTree& tree) override;
    bool paces_frames() const override { return true; }
    void on_shutdown(SceneTree& tree) override;

  private:
    double _fps;
    std::chrono::steady_clock::time_point _frame_start{};
};

} // namespace vordane
