// Waiting on the socket between frames; the close request.
#include "server/server_loop_layer.hpp"

#include "engine/core/scene_tree.hpp"
#include "online/network_manager.hpp"
#include "server/server_main.hpp"

#include <thread>

namespace vordane {

void ServerLoopLayer::on_frame_begin(SceneTree&) {
    _frame_start = std::chrono::steady_clock::now();
}

void ServerLoopLayer::on_frame_end(SceneTree& tree) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / (_fps > 0.0 ? _fps : FRAMES_PER_SECOND)));
    const auto deadline = _frame_start + period;
    auto* network = tree.get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    if (network) network->set_serviced_between_frames(true);
    bool serviced = false;
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || Program::stop_requested()) break;
        if (!network || !network->api().get_peer().is_active()) {
            std::this_thread::sleep_until(deadline);
            break;
        }
        // Wakes at each arrival, handled at once; otherwise at the frame's end, to the nanosecond.
        if (!network->api().get_peer().wait_for_datagram(deadline - now)) continue;
        network->poll_network(0);
        serviced = true;
    }
    // ENet's own timers (retransmissions, time-outs, pings) run at least once a frame.
    if (!serviced && network && network->api().get_peer().is_active()) network->poll_network(0);
}

void ServerLoopLayer::on_shutdown(SceneTree& tree) {
    if (!Program::stop_requested()) return;
    if (auto* server = dynamic_cast<ServerMain*>(tree.current_scene())) server->handle_close_request();
}

} // namespace vordane
