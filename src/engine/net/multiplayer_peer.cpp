// ENet transport: id assignment, connection bookkeeping and the framing of one control byte per packet.
#include "engine/net/multiplayer_peer.hpp"

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>

namespace vordane {

namespace {

constexpr uint8_t CHANNEL = 0;

bool ensure_enet() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
    });
    return ok;
}

// Right after creation, before any packet can arrive: a packet above the limit is then refused when its
// first fragment announces its size, and no peer can make the host hold more than one such packet.
void limit_packets(ENetHost* host) {
    host->maximumPacketSize = MultiplayerPeer::MAX_PAYLOAD_BYTES + 1; // + the frame byte
    host->maximumWaitingData = MultiplayerPeer::MAX_PAYLOAD_BYTES + 1;
}

std::string address_text(const ENetPeer* peer) {
    char ip[64] = "?";
    enet_address_get_host_ip(&peer->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer->address.port);
}

int peer_id_of(ENetPeer* peer) {
    return static_cast<int>(reinterpret_cast<intptr_t>(peer->data));
}
void set_peer_id(ENetPeer* peer, int id) {
    peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

bool send_frame(ENetPeer* peer, uint8_t kind, const uint8_t* data, size_t size) {
    ENetPacket* packet = enet_packet_create(nullptr, size + 1, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    packet->data[0] = kind;
    if (size) std::memcpy(packet->data + 1, data, size);
    if (enet_peer_send(peer, CHANNEL, packet) != 0) {
        enet_packet_destroy(packet); // not queued: still ours
        return false;
    }
    return true;
}

} // namespace

MultiplayerPeer::MultiplayerPeer() = default;

MultiplayerPeer::~MultiplayerPeer() {
    close();
}

NetResult MultiplayerPeer::create_server(int port, int max_clients, const std::string& bind_address) {
    if (_host) return NetResult::failure("Peer already active");
    if (!ensure_enet()) return NetResult::failure("ENet initialisation failed");
    if (port < 0 || port > 65535) return NetResult::failure("Invalid port");
    // One slot more than the clients: a connection beyond the limit lands there, so it can be told and
    // logged instead of being ignored by ENet without a trace.
    if (max_clients < 1 || max_clients >= ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return NetResult::failure("Invalid client limit");
    ENetAddress address{};
    address.port = static_cast<enet_uint16>(port);
    if (bind_address.empty() || bind_address == "*") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, bind_address.c_str()) != 0) {
        return NetResult::failure("Invalid bind address: " + bind_address);
    }
    _host = enet_host_create(&address, static_cast<size_t>(max_clients) + 1, 1, 0, 0);
    if (!_host) return NetResult::failure("Cannot create server on port " + std::to_string(port));
    limit_packets(_host);
    _max_clients = max_clients;
    _is_server = true;
    _unique_id = SERVER_PEER_ID;
    _next_client_id = 2;
    _status = Status::CONNECTED;
    return NetResult::success();
}

NetResult MultiplayerPeer::create_client(const std::string& address, int port) {
    if (_host) return NetResult::failure("Peer already active");
    if (!ensure_enet()) return NetResult::failure("ENet initialisation failed");
    if (port <= 0 || port > 65535) return NetResult::failure("Invalid port");
    ENetAddress target{};
    target.port = static_cast<enet_uint16>(port);
    if (enet_address_set_host(&target, address.c_str()) != 0)
        return NetResult::failure("Cannot resolve address: " + address);
    _host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!_host) return NetResult::failure("Cannot create client host");
    limit_packets(_host);
    _server = enet_host_connect(_host, &target, 1, 0);
    if (!_server) {
        enet_host_destroy(_host);
        _host = nullptr;
        return NetResult::failure("Cannot start connection");
    }
    _apply_timeout(_server);
    _is_server = false;
    _unique_id = 0;
    _status = Status::CONNECTING;
    return NetResult::success();
}

NetResult MultiplayerPeer::start_detached(bool as_server) {
    if (_host) return NetResult::failure("Peer already active");
    _reset_state();
    _is_server = as_server;
    _unique_id = as_server ? SERVER_PEER_ID : SERVER_PEER_ID + 1;
    _status = Status::CONNECTED;
    return NetResult::success();
}

void MultiplayerPeer::close(uint32_t grace_ms) {
    if (!_host) return;
    size_t pending = 0;
    for (size_t i = 0; i < _host->peerCount; ++i) {
        ENetPeer* peer = &_host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
        enet_peer_disconnect(peer, 0);
        ++pending;
    }
    // Bounded: the far side acknowledges within a round trip, or it is gone and never will.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
    ENetEvent event;
    while (pending > 0 && std::chrono::steady_clock::now() < deadline) {
        int got = enet_host_service(_host, &event, 5);
        if (got < 0) break;
        if (got == 0) continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            --pending;
    }
    enet_host_flush(_host);
    enet_host_destroy(_host);
    _reset_state();
}

void MultiplayerPeer::abandon() {
    if (!_host) return;
    enet_host_destroy(_host); // resets the peers without sending anything
    _reset_state();
}

void MultiplayerPeer::_reset_state() {
    _host = nullptr;
    _server = nullptr;
    _peers.clear();
    _is_server = false;
    _unique_id = 0;
    _status = Status::DISCONNECTED;
}

void MultiplayerPeer::poll() {
    ENetEvent event;
    // A handler may close this peer; re-check the host on every turn.
    while (_host) {
        int got = enet_host_service(_host, &event, 0);
        if (got <= 0) break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            _handle_connect(event.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            _handle_disconnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            // The packet is ours now and outlives the host: it is destroyed after the handlers, whatever
            // they do (close this peer included), and its payload is copied only once, for them.
            struct Release {
                ENetPacket* packet;
                ~Release() { enet_packet_destroy(packet); }
            } release{event.packet};
            _handle_receive(event.peer, event.packet->data, event.packet->dataLength);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    if (_host) enet_host_flush(_host);
}

void MultiplayerPeer::_handle_connect(ENetPeer* peer) {
    if (_is_server) {
        if (static_cast<int>(_peers.size()) >= _max_clients) {
            ++_refused_connections;
            _refusals.refuse("server full", "Connection refused: server full",
                             Dict{{"address", address_text(peer)}, {"max_clients", _max_clients}});
            enet_peer_disconnect(peer, REFUSED_SERVER_FULL); // it never gets an id
            return;
        }
        // Ids are never reused while their peer is connected, and the counter never overflows.
        auto after = [](int n) { return n >= std::numeric_limits<int32_t>::max() ? 2 : n + 1; };
        int id = _next_client_id;
        while (_peers.count(id))
            id = after(id);
        _next_client_id = after(id);
        set_peer_id(peer, id);
        _apply_timeout(peer);
        uint8_t bytes[4] = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>((id >> 8) & 0xFF),
                            static_cast<uint8_t>((id >> 16) & 0xFF), static_cast<uint8_t>((id >> 24) & 0xFF)};
        send_frame(peer, FRAME_ASSIGN_ID, bytes, sizeof bytes);
        _peers[id] = peer;
        peer_connected.emit(id);
    }
    // A client counts as connected only once it knows its id (_handle_receive).
}

void MultiplayerPeer::_handle_disconnect(ENetPeer* peer) {
    if (_is_server) {
        int id = peer_id_of(peer);
        peer->data = nullptr;
        if (id != 0 && _peers.erase(id)) peer_disconnected.emit(id);
        return;
    }
    bool was_connected = _status == Status::CONNECTED;
    _peers.clear();
    _server = nullptr;
    _status = Status::DISCONNECTED;
    _unique_id = 0;
    if (was_connected) {
        peer_disconnected.emit(SERVER_PEER_ID);
        server_disconnected.emit();
    } else {
        connection_failed.emit();
    }
}

void MultiplayerPeer::_drop_packet(ENetPeer* peer, const char* kind, Dict context, const char* message) {
    ++_dropped_packets;
    context.set("peer", peer_id_of(peer));
    context.set("address", address_text(peer));
    context.set("reason", kind);
    _refusals.refuse(kind, message, std::move(context));
}

void MultiplayerPeer::_handle_receive(ENetPeer* peer, const uint8_t* data, size_t size) {
    if (size == 0) return _drop_packet(peer, "empty packet");
    if (data[0] == FRAME_ASSIGN_ID) {
        if (_is_server) return _drop_packet(peer, "id assignment sent to the server");
        if (_status != Status::CONNECTING || peer != _server || size != 5)
            return _drop_packet(peer, "unexpected id assignment", Dict{{"bytes", size}});
        int id =
            static_cast<int>(static_cast<uint32_t>(data[1]) | (static_cast<uint32_t>(data[2]) << 8) |
                             (static_cast<uint32_t>(data[3]) << 16) | (static_cast<uint32_t>(data[4]) << 24));
        if (id <= SERVER_PEER_ID)
            return _drop_packet(peer, "invalid peer id", Dict{{"id", id}},
                                "Server assigned an invalid peer id");
        _unique_id = id;
        _status = Status::CONNECTED;
        set_peer_id(peer, SERVER_PEER_ID);
        _peers[SERVER_PEER_ID] = peer;
        peer_connected.emit(SERVER_PEER_ID);
        connected_to_server.emit();
        return;
    }
    if (data[0] != FRAME_PAYLOAD) return _drop_packet(peer, "unknown packet kind", Dict{{"kind", data[0]}});
    int sender = peer_id_of(peer);
    // A client before its id, a connection refused for lack of slots, or a stale peer.
    if (sender == 0 || !_peers.count(sender)) return _drop_packet(peer, "payload from a peer without an id");
    Bytes payload(data + 1, data + size);
    packet_received.emit(sender, payload);
}

NetResult MultiplayerPeer::send(int peer_id, const Bytes& payload) {
    if (!_host) return NetResult::failure("Peer not active");
    if (peer_id == TARGET_ALL) {
        bool all = true;
        for (auto& [id, peer] : _peers)
            all = send_frame(peer, FRAME_PAYLOAD, payload.data(), payload.size()) && all;
        return all ? NetResult::success() : NetResult::failure("Send failed");
    }
    auto it = _peers.find(peer_id);
    if (it == _peers.end()) return NetResult::failure("Unknown peer " + std::to_string(peer_id));
    if (!send_frame(it->second, FRAME_PAYLOAD, payload.data(), payload.size()))
        return NetResult::failure("Send failed");
    return NetResult::success();
}

void MultiplayerPeer::disconnect_peer(int peer_id, bool now) {
    auto it = _peers.find(peer_id);
    if (it == _peers.end()) return;
    ENetPeer* peer = it->second;
    if (!now) {
        enet_peer_disconnect(peer, 0);
        return;
    }
    enet_peer_disconnect_now(peer, 0);
    _peers.erase(it);
    peer->data = nullptr;
    if (!_is_server) {
        _server = nullptr;
        _status = Status::DISCONNECTED;
        _unique_id = 0;
    }
    peer_disconnected.emit(peer_id);
    if (!_is_server) server_disconnected.emit();
}

void MultiplayerPeer::set_timeout(const PeerTimeout& timeout) {
    _timeout = timeout;
    if (_server) _apply_timeout(_server);
    for (auto& [id, peer] : _peers)
        _apply_timeout(peer);
}

void MultiplayerPeer::_apply_timeout(ENetPeer* peer) const {
    // Zeros select ENet's defaults, so an untouched setting changes nothing.
    enet_peer_timeout(peer, _timeout.limit, _timeout.min_ms, _timeout.max_ms);
}

size_t MultiplayerPeer::get_buffered_bytes() const {
    if (!_host) return 0;
    size_t total = 0;
    for (size_t i = 0; i < _host->peerCount; ++i)
        total += _host->peers[i].totalWaitingData;
    return total;
}

int MultiplayerPeer::get_bound_port() const {
    return _host ? _host->address.port : 0;
}

std::vector<int> MultiplayerPeer::get_peer_ids() const {
    std::vector<int> ids;
    for (const auto& [id, peer] : _peers)
        ids.push_back(id);
    return ids;
}

} // namespace vordane
