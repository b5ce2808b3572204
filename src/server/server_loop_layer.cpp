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
        std::chrono::duration<double>(1.0 / (_fps > 0.0 ? _fps : 60.0)));
    const auto deadline = _frame_start + period;
    auto* network = tree.get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || Program::stop_requested()) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The socket waits in whole milliseconds: the last fraction of one is slept, not a second wait on
        // the socket (an arrival in it is handled as the next frame begins, well under a millisecond on).
        if (left <= 0) {
            std::this_thread::sleep_until(deadline);
            break;
        }
        const uint32_t wait_ms = static_cast<uint32_t>(left);
        if (network && network->api().get_peer().is_active()) {
            // Returns at the first arrival (handled at once) or when the frame is due.
            network->poll_network(wait_ms);
        } else {
            std::this_thread::sleep_until(deadline);
            break;
        }
    }
}

void ServerLoopLayer::on_shutdown(SceneTree& tree) {
    if (!Program::stop_requested()) return;
    if (auto* server = dynamic_cast<ServerMain*>(tree.current_scene())) server->handle_close_request();
}

} // namespace vordane
