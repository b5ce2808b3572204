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
    // Requests are answered at their arrival whatever the rate; frames run the timers (the match flow's
    // pauses, half a second and longer) and ENet's own (retransmissions, pings, time-outs). Thirty a
    // second keep those within a thirtieth of a second and wake a server that waits for players half
    // as often as the client's sixty would.
    static constexpr double FRAMES_PER_SECOND = 30.0;

    explicit ServerLoopLayer(double frames_per_second = FRAMES_PER_SECOND) : _fps(frames_per_second) {}

    void on_frame_begin(SceneTree& tree) override;
    void on_frame_end(SceneTree& tree) override;
    bool paces_frames() const override { return true; }
    void on_shutdown(SceneTree& tree) override;

  private:
    double _fps;
    std::chrono::steady_clock::time_point _frame_start{};
};

} // namespace vordane
