// Bounded real-time pumping for the network tests: poll until a condition holds or a deadline passes.
#pragma once

#include "engine/core/value_codec.hpp"

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace vordane::test {

// Runs `poll` until `done` is true or `seconds` have passed; true when `done` became true.
inline bool pump_until(const std::function<void()>& poll, const std::function<bool()>& done,
                       double seconds = 3.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// A bare ENet client with the library's defaults (32 MiB packets), sending whatever bytes a test gives
// it on channel 0: what a hostile peer can send. Needs ENet initialised (any MultiplayerPeer host does).
class RawEnetClient {
  public:
    RawEnetClient() : host(enet_host_create(nullptr, 1, 1, 0, 0)) {}
    ~RawEnetClient() {
        if (host) enet_host_destroy(host);
    }
    RawEnetClient(const RawEnetClient&) = delete;
    RawEnetClient& operator=(const RawEnetClient&) = delete;

    bool connect(int port) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        peer = host ? enet_host_connect(host, &address, 1, 0) : nullptr;
        return peer != nullptr;
    }
    void service() {
        ENetEvent event;
        while (host && enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                disconnect_data = event.data;
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }
    bool send(const Bytes& bytes) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (!packet || enet_peer_send(peer, 0, packet) != 0) return false;
        enet_host_flush(host);
        return true;
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool disconnected = false;
    uint32_t disconnect_data = 0;
    std::vector<Bytes> received;
};

} // namespace vordane::test
