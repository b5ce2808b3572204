// ENet transport: id assignment, connection bookkeeping and the framing of one control byte per packet.
#include "engine/net/multiplayer_peer.hpp"

#include <enet/enet.h>

#include "engine/core/host.hpp"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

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

// ENet's host carries no user data: the datagram hook finds its peer object here.
std::mutex& hosts_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<const ENetHost*, MultiplayerPeer*>& hosts() {
    static std::map<const ENetHost*, MultiplayerPeer*> owners;
    return owners;
}

int ENET_CALLBACK intercept_datagram(ENetHost* host, ENetEvent*) {
    MultiplayerPeer* owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(hosts_mutex());
        auto it = hosts().find(host);
        if (it != hosts().end()) owner = it->second;
    }
    return owner ? owner->_intercept_datagram() : 0;
}

void attach_host(ENetHost* host, MultiplayerPeer* owner) {
    {
        std::lock_guard<std::mutex> lock(hosts_mutex());
        hosts()[host] = owner;
    }
    host->intercept = intercept_datagram;
}

void detach_host(ENetHost* host) {
    std::lock_guard<std::mutex> lock(hosts_mutex());
    hosts().erase(host);
}

uint16_t read_net16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return ENET_NET_TO_HOST_16(v);
}
uint32_t read_net32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return ENET_NET_TO_HOST_32(v);
}

// Right after creation, before any packet can arrive: a packet above the limit is then refused when its
// first fragment announces its size, and no peer can make the host hold more than one such packet.
void limit_packets(ENetHost* host) {
    host->maximumPacketSize = MultiplayerPeer::MAX_PAYLOAD_BYTES + 1; // + the frame byte
    host->maximumWaitingData = MultiplayerPeer::MAX_PAYLOAD_BYTES + 1;
}

// Our hosts set no bandwidth limits, so every peer is told "unlimited both ways" in the handshake. ENet
// tells every connected peer so again after each connection or departure (one reliable datagram to each,
// and an acknowledgement back from each): with players coming and going that is a datagram each way per
// player for every arrival, and it changes nothing. A host with limits keeps ENet's announcements.
int service_host(ENetHost* host, ENetEvent* event, uint32_t timeout_ms) {
    const bool unlimited = host->incomingBandwidth == 0 && host->outgoingBandwidth == 0;
    if (unlimited) host->recalculateBandwidthLimits = 0;
    const int got = enet_host_service(host, event, timeout_ms);
    if (unlimited) host->recalculateBandwidthLimits = 0;
    return got;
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

// The answer ENet itself gives when it drops a peer at once: an unsequenced disconnect carrying
// `reason`, addressed to the peer index (and session) the other side knows itself by.
void send_disconnect_notice(ENetSocket socket, const ENetAddress& to, enet_uint16 peer_field,
                            uint32_t reason) {
    struct {
        enet_uint16 peer_id;
        ENetProtocolDisconnect disconnect;
    } ENET_PACKED notice{};
    notice.peer_id = ENET_HOST_TO_NET_16(peer_field);
    notice.disconnect.header.command = static_cast<enet_uint8>(int(ENET_PROTOCOL_COMMAND_DISCONNECT) |
                                                               int(ENET_PROTOCOL_COMMAND_FLAG_UNSEQUENCED));
    notice.disconnect.header.channelID = 0xFF;
    notice.disconnect.header.reliableSequenceNumber = 0;
    notice.disconnect.data = ENET_HOST_TO_NET_32(reason);
    ENetBuffer buffer;
    buffer.data = &notice;
    buffer.dataLength = sizeof notice;
    enet_socket_send(socket, &to, &buffer, 1);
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
    attach_host(_host, this);
    _max_clients = max_clients;
    _is_server = true;
    _unique_id = SERVER_PEER_ID;
    _next_client_id = 2;
    _status = Status::CONNECTED;
    return NetResult::success();
}

NetResult MultiplayerPeer::create_client(const std::string& address, int port,
                                         const std::string& local_address) {
    if (_host) return NetResult::failure("Peer already active");
    if (!ensure_enet()) return NetResult::failure("ENet initialisation failed");
    if (port <= 0 || port > 65535) return NetResult::failure("Invalid port");
    ENetAddress target{};
    target.port = static_cast<enet_uint16>(port);
    if (enet_address_set_host(&target, address.c_str()) != 0)
        return NetResult::failure("Cannot resolve address: " + address);
    ENetAddress local{};
    if (!local_address.empty() && enet_address_set_host_ip(&local, local_address.c_str()) != 0)
        return NetResult::failure("Invalid local address: " + local_address);
    _host = enet_host_create(local_address.empty() ? nullptr : &local, 1, 1, 0, 0);
    if (!_host) return NetResult::failure("Cannot create client host");
    limit_packets(_host);
    attach_host(_host, this);
    _server = enet_host_connect(_host, &target, 1, 0);
    if (!_server) {
        detach_host(_host);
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
        int got = service_host(_host, &event, 5);
        if (got < 0) break;
        if (got == 0) continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            --pending;
    }
    enet_host_flush(_host);
    detach_host(_host);
    enet_host_destroy(_host);
    _reset_state();
}

void MultiplayerPeer::abandon() {
    if (!_host) return;
    detach_host(_host);
    enet_host_destroy(_host); // resets the peers without sending anything
    _reset_state();
}

void MultiplayerPeer::_reset_state() {
    _host = nullptr;
    _server = nullptr;
    _peers.clear();
    _unconfirmed.clear();
    _raw_refusals.clear();
    _is_server = false;
    _unique_id = 0;
    _status = Status::DISCONNECTED;
}

void MultiplayerPeer::poll(uint32_t wait_ms) {
    if (!_host) return;
    // One service call reads every datagram waiting on the socket (waiting up to wait_ms for the first);
    // the events it queued are then handed out from memory, and the answers to them all leave together
    // in the flush. What arrives meanwhile is read at the next poll.
    ENetEvent event;
    int got = service_host(_host, &event, wait_ms);
    // A handler may close this peer; re-check the host after every event.
    while (got > 0) {
        _handle_event(event);
        if (_host && !_raw_refusals.empty()) _act_on_raw_refusals();
        got = _host ? enet_host_check_events(_host, &event) : 0;
    }
    if (_host && !_raw_refusals.empty()) _act_on_raw_refusals();
    if (_host) enet_host_flush(_host);
}

bool MultiplayerPeer::wait_for_datagram(std::chrono::nanoseconds most) {
    if (!_host) return false;
    // What the frame's work queued leaves now, not after the wait.
    enet_host_flush(_host);
    if (most.count() <= 0) most = std::chrono::nanoseconds(0);
    pollfd socket{};
    socket.fd = _host->socket;
    socket.events = POLLIN;
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(most.count() / 1'000'000'000);
    limit.tv_nsec = static_cast<long>(most.count() % 1'000'000'000);
    const int ready = ::ppoll(&socket, 1, &limit, nullptr);
    if ((ready < 0 && errno != EINTR) || (ready > 0 && (socket.revents & POLLNVAL) != 0)) {
        // Never a busy loop: a socket that cannot be waited on is slept past.
        std::this_thread::sleep_for(most);
        return false;
    }
    return ready > 0 && (socket.revents & (POLLIN | POLLERR)) != 0;
}

void MultiplayerPeer::_handle_event(ENetEvent& event) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        _handle_connect(event.peer);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        _handle_disconnect(event.peer);
        break;
    case ENET_EVENT_TYPE_RECEIVE: {
        // The packet is ours: it is destroyed when this scope ends, whatever the handlers do (even
        // close this peer), and the handlers read it in place.
        struct PacketGuard {
            ENetPacket* packet;
            ~PacketGuard() { enet_packet_destroy(packet); }
        } guard{event.packet};
        _handle_receive(event.peer, guard.packet->data, guard.packet->dataLength);
        break;
    }
    case ENET_EVENT_TYPE_NONE:
        break;
    }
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
        enet_peer_ping_interval(peer, SERVER_PING_INTERVAL_MS);
        uint8_t bytes[4] = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>((id >> 8) & 0xFF),
                            static_cast<uint8_t>((id >> 16) & 0xFF), static_cast<uint8_t>((id >> 24) & 0xFF)};
        send_frame(peer, FRAME_ASSIGN_ID, bytes, sizeof bytes);
        _peers[id] = peer;
        _unconfirmed[id] = Unconfirmed{Host::get().ticks_usec(), peer->address.host};
        peer_connected.emit(id);
    }
    // A client counts as connected only once it knows its id (_handle_receive).
}

void MultiplayerPeer::_handle_disconnect(ENetPeer* peer) {
    if (_is_server) {
        int id = peer_id_of(peer);
        peer->data = nullptr;
        _unconfirmed.erase(id);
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
    if (!payload_receiver) return packet_received.emit(sender, Bytes(data + 1, data + size));
    payload_receiver(sender, data + 1, size - 1);
    // The receiver's owner is one listener of the signal; only others make the copy worth it.
    if (packet_received.get_connection_count() > 1) {
        _direct_delivery = true;
        packet_received.emit(sender, Bytes(data + 1, data + size));
        _direct_delivery = false;
    }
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
    if (!now) {
        enet_peer_disconnect(it->second, 0);
        return;
    }
    _drop_peer_now(peer_id, 0);
}

void MultiplayerPeer::_drop_peer_now(int peer_id, uint32_t reason) {
    auto it = _peers.find(peer_id);
    if (it == _peers.end()) return;
    ENetPeer* peer = it->second;
    enet_peer_disconnect_now(peer, reason);
    _peers.erase(it);
    _unconfirmed.erase(peer_id);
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

// --- Raw datagrams ---
//
// The hook reads the ENet protocol's own framing (enet/protocol.h): a header naming the receiving peer
// (the highest id while a connection is being asked for), then whole commands, each followed by its data
// when it carries some. It stops at anything it does not understand and leaves that to ENet.

int MultiplayerPeer::_intercept_datagram() {
    const uint8_t* data = _host->receivedData;
    const size_t size = _host->receivedDataLength;
    if (!data || size < sizeof(enet_uint16)) return 0;
    const uint16_t header = read_net16(data);
    const uint16_t flags = header & ENET_PROTOCOL_HEADER_FLAG_MASK;
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 0; // no compressor: ENet ignores it
    const size_t peer_index = header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    size_t pos = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                               : offsetof(ENetProtocolHeader, sentTime);
    if (_host->checksum) pos += sizeof(enet_uint32);
    const ENetAddress& from = _host->receivedAddress;
    ENetPeer* peer = nullptr;
    if (peer_index < _host->peerCount) {
        ENetPeer* p = &_host->peers[peer_index];
        if (p->state != ENET_PEER_STATE_DISCONNECTED && p->state != ENET_PEER_STATE_ZOMBIE &&
            p->address.host == from.host && p->address.port == from.port)
            peer = p;
    }
    if (peer) _heard_from(*peer, header);
    while (pos + sizeof(ENetProtocolCommandHeader) <= size) {
        const uint8_t number = data[pos] & ENET_PROTOCOL_COMMAND_MASK;
        if (number == ENET_PROTOCOL_COMMAND_NONE || number >= ENET_PROTOCOL_COMMAND_COUNT) break;
        const size_t command_size = enet_protocol_command_size(number);
        if (command_size == 0 || pos + command_size > size) break;
        const uint8_t* command = data + pos;
        pos += command_size;
        switch (number) {
        case ENET_PROTOCOL_COMMAND_CONNECT:
            if (_is_server && peer_index == ENET_PROTOCOL_MAXIMUM_PEER_ID && _all_slots_taken(command) &&
                !_displace_unconfirmed(_host->receivedAddress.host)) {
                _refuse_connection_now(command);
                return 1; // ENet never sees it, so it takes no slot
            }
            break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
            const uint32_t total = read_net32(command + offsetof(ENetProtocolSendFragment, totalLength));
            if (peer && total > _host->maximumPacketSize) {
                RawRefusal refusal;
                refusal.kind = RawRefusal::Kind::OVERSIZE;
                refusal.peer_index = peer_index;
                refusal.connect_id = peer->connectID;
                refusal.address = address_text(peer);
                refusal.bytes = total;
                _raw_refusals.push_back(std::move(refusal));
                return 1; // the peer is dropped after the service call; the rest of this is moot
            }
            pos += read_net16(command + offsetof(ENetProtocolSendFragment, dataLength));
            break;
        }
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            pos += read_net16(command + offsetof(ENetProtocolSendReliable, dataLength));
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            pos += read_net16(command + offsetof(ENetProtocolSendUnreliable, dataLength));
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            pos += read_net16(command + offsetof(ENetProtocolSendUnsequenced, dataLength));
            break;
        default:
            break;
        }
    }
    return 0;
}

// ENet pings a peer when nothing it sent reliably is in flight and no acknowledgement has come back for
// the ping interval, even while the peer's own datagrams (its pings, its acknowledgements of what this side
// sends) show that it is there: on a quiet connection both sides pinged every interval. Any datagram of the
// peer's session (the checks ENet makes before reading one) now counts as hearing from it, which is
// what ENet's last-receive time stands for; a peer gone silent is still pinged one interval after its
// last datagram and dropped at the time-out as before. The time stays 0 until the first acknowledgement:
// ENet takes its first round trip from that.
void MultiplayerPeer::_heard_from(ENetPeer& peer, uint16_t header) {
    if (peer.state != ENET_PEER_STATE_CONNECTED || peer.lastReceiveTime == 0) return;
    const uint16_t session =
        (header & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    if (peer.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID && session != peer.incomingSessionID) return;
    peer.lastReceiveTime = peer.host->serviceTime;
}

bool MultiplayerPeer::_all_slots_taken(const uint8_t* connect_command) const {
    uint32_t connect_id; // compared as it travels, as ENet does
    std::memcpy(&connect_id, connect_command + offsetof(ENetProtocolConnect, connectID), sizeof connect_id);
    const ENetAddress& from = _host->receivedAddress;
    size_t taken = 0;
    for (size_t i = 0; i < _host->peerCount; ++i) {
        const ENetPeer& p = _host->peers[i];
        if (p.state == ENET_PEER_STATE_DISCONNECTED) continue;
        // A repeat of a request ENet is already answering: ENet ignores it itself.
        if (p.address.host == from.host && p.address.port == from.port && p.connectID == connect_id)
            return false;
        ++taken;
    }
    return taken >= static_cast<size_t>(_max_clients);
}

bool MultiplayerPeer::_displace_unconfirmed(uint32_t from) {
    if (_displace_after_usec == 0) return false;
    const uint64_t now = Host::get().ticks_usec();
    std::map<uint32_t, size_t> per_address;
    for (const auto& [id, u] : _unconfirmed)
        if (_peers.count(id)) ++per_address[u.address];
    const size_t newcomers = per_address.count(from) ? per_address[from] : 0;
    int oldest = 0;
    uint64_t oldest_at = 0;
    size_t most = 0;
    for (const auto& [id, u] : _unconfirmed) {
        if (!_peers.count(id) || now - u.at < _displace_after_usec) continue;
        const size_t held = per_address[u.address];
        if (held <= newcomers) continue;
        if (oldest == 0 || held > most || (held == most && u.at < oldest_at)) {
            oldest = id;
            oldest_at = u.at;
            most = held;
        }
    }
    if (oldest == 0) return false;
    ENetPeer* peer = _peers[oldest];
    // Told the way ENet tells a peer it drops at once, in the session the peer knows; then the slot is
    // freed without any sending (the host is in the middle of reading), so ENet gives it to the new
    // connection it is about to read. The departure is reported once the service call has returned.
    if (peer->outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID)
        send_disconnect_notice(
            _host->socket, peer->address,
            static_cast<enet_uint16>(peer->outgoingPeerID |
                                     (peer->outgoingSessionID << ENET_PROTOCOL_HEADER_SESSION_SHIFT)),
            REFUSED_DISPLACED);
    RawRefusal refusal;
    refusal.kind = RawRefusal::Kind::DISPLACED;
    refusal.peer_id = oldest;
    refusal.address = address_text(peer);
    refusal.connected_ms = (now - oldest_at) / 1000;
    peer->data = nullptr;
    enet_peer_reset(peer);
    _peers.erase(oldest);
    _unconfirmed.erase(oldest);
    _raw_refusals.push_back(std::move(refusal));
    return true;
}

void MultiplayerPeer::_refuse_connection_now(const uint8_t* connect_command) {
    // A side still connecting ends its attempt on this answer at once (its DISCONNECT event carries
    // REFUSED_SERVER_FULL) instead of retrying until its time-out.
    send_disconnect_notice(
        _host->socket, _host->receivedAddress,
        static_cast<enet_uint16>(read_net16(connect_command + offsetof(ENetProtocolConnect, outgoingPeerID)) &
                                 ENET_PROTOCOL_MAXIMUM_PEER_ID),
        REFUSED_SERVER_FULL);
    char ip[64] = "?";
    enet_address_get_host_ip(&_host->receivedAddress, ip, sizeof ip);
    RawRefusal refusal;
    refusal.kind = RawRefusal::Kind::SERVER_FULL;
    refusal.address = std::string(ip) + ":" + std::to_string(_host->receivedAddress.port);
    _raw_refusals.push_back(std::move(refusal));
}

void MultiplayerPeer::_act_on_raw_refusals() {
    std::vector<RawRefusal> refusals;
    refusals.swap(_raw_refusals);
    for (const RawRefusal& r : refusals) {
        if (!_host) return;
        if (r.kind == RawRefusal::Kind::SERVER_FULL) {
            ++_refused_connections;
            _refusals.refuse("server full", "Connection refused: server full",
                             Dict{{"address", r.address}, {"max_clients", _max_clients}});
            continue;
        }
        if (r.kind == RawRefusal::Kind::DISPLACED) {
            ++_displaced_peers;
            _refusals.refuse(
                "displaced", "Connection closed: gave way to a new one before confirming",
                Dict{{"peer", r.peer_id}, {"address", r.address}, {"connected_ms", r.connected_ms}});
            peer_disconnected.emit(r.peer_id);
            continue;
        }
        // Every fragment of the packet, and each resend, is refused the same way: one count per peer.
        ENetPeer* peer = &_host->peers[r.peer_index];
        if (peer->connectID != r.connect_id || peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
        ++_oversize_packets;
        _drop_packet(peer, "oversize packet",
                     Dict{{"bytes", r.bytes}, {"limit", static_cast<uint64_t>(MAX_PAYLOAD_BYTES)}});
        const int id = peer_id_of(peer);
        if (id != 0 && _peers.count(id)) {
            _drop_peer_now(id, REFUSED_OVERSIZE_PACKET);
        } else {
            peer->data = nullptr;
            enet_peer_disconnect_now(peer, REFUSED_OVERSIZE_PACKET);
        }
    }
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
