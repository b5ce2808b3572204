// The ENet transport of online play: one server (peer id 1) and its clients, each given a unique id
// above 1 by the server. Polled once per frame from the main loop; it starts no thread. Every packet is
// sent reliably on one channel, so a peer receives packets in the order they were sent, and the id
// assignment always arrives before the first payload. A payload above MAX_PAYLOAD_BYTES is refused by
// ENet itself, before it is reassembled. Every packet or connection refused is counted and logged
// (rate-limited, RefusalLog): the host's raw datagrams are looked at before ENet handles them, so an
// oversize packet is noticed at its first fragment and a connection beyond the slots is answered at once,
// however many arrive together.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/net/net_result.hpp"
#include "engine/net/refusal_log.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace vordane {

// ENet's per-peer time-out: a peer that acknowledges nothing for `limit` retransmissions within
// [min_ms, max_ms] is dropped. ENet's defaults (5 s to 30 s) are far too slow to notice a vanished player.
struct PeerTimeout {
    uint32_t limit = 0; // 0: ENet's default retransmission limit
    uint32_t min_ms = 0;
    uint32_t max_ms = 0;
};

class MultiplayerPeer {
  public:
    static constexpr int SERVER_PEER_ID = 1;
    static constexpr int TARGET_ALL = 0;
    // The largest payload either side accepts or sends. ENet's own default (32 MiB) would let a peer make
    // the host reassemble and hold that much per packet before anything could refuse it.
    static constexpr size_t MAX_PAYLOAD_BYTES = 1024 * 1024;
    // The first byte of every packet: its kind. The id assignment travels on the same ordered channel as
    // the payloads, so a client knows its id before its first payload arrives.
    static constexpr uint8_t FRAME_ASSIGN_ID = 0; // server to client, then the id in 4 bytes (little end)
    static constexpr uint8_t FRAME_PAYLOAD = 1;   // then the payload
    // Sent with the disconnection of a client refused because every slot is taken.
    static constexpr uint32_t REFUSED_SERVER_FULL = 1;
    // Sent with the disconnection of a peer that sent a packet above the limit: ENet never acknowledges
    // such a packet, so everything the peer sends after it would wait behind it for ever.
    static constexpr uint32_t REFUSED_OVERSIZE_PACKET = 2;
    // Sent to an unconfirmed peer that gave way to a new connection (set_displace_unconfirmed_after).
    static constexpr uint32_t REFUSED_DISPLACED = 3;

    // A server's keep-alive ping to a client that has sent nothing for this long. Clients ping after
    // ENet's 500 ms, so a connected client's own pings keep the server from pinging it too (any datagram
    // of a peer counts as hearing from it, see _heard_from); a client gone silent is pinged, and dropped
    // at its time-out, a quarter of a second later than at ENet's interval.
    static constexpr uint32_t SERVER_PING_INTERVAL_MS = 750;

    enum class Status { DISCONNECTED, CONNECTING, CONNECTED };

    MultiplayerPeer();
    ~MultiplayerPeer();
    MultiplayerPeer(const MultiplayerPeer&) = delete;
    MultiplayerPeer& operator=(const MultiplayerPeer&) = delete;

    // `bind_address`: a numeric IPv4 address or "*" for every interface; port 0 lets the system choose
    // (read it back with get_bound_port).
    NetResult create_server(int port, int max_clients, const std::string& bind_address = "*");
    // `local_address`: the address to send from ("" lets the system choose).
    NetResult create_client(const std::string& address, int port, const std::string& local_address = "");
    // Takes the server's or a client's role, connected, with no host and no socket: in-memory tests and
    // fuzzers hand payloads to the remote calls through packet_received. Nothing can be sent. Refused
    // while a host is active; creating a server or client later replaces it.
    NetResult start_detached(bool as_server);
    // Tells every peer goodbye and waits briefly for the acknowledgements (at most `grace_ms`), so the
    // other side learns of the departure at once instead of after its time-out. No signals are emitted.
    void close(uint32_t grace_ms = 200);
    // Drops the host without a word to anyone, as a crashed program would (the others notice only after
    // their time-out).
    void abandon();

    // Services the host: connections, disconnections and packets, in arrival order. `wait_ms` above 0
    // waits that long for the first event when none is pending (a server loop that sleeps on its socket
    // answers a request at once instead of at the next frame).
    void poll(uint32_t wait_ms = 0);
    // Sends what is queued, then waits at most `most` (to the nanosecond) for a datagram on the host's
    // socket and reads nothing: true when one is waiting for poll. False when the time ran out, a signal
    // came or there is no host. A loop that waits here between frames wakes once per arrival and never
    // reads an empty socket.
    bool wait_for_datagram(std::chrono::nanoseconds most);

    // Reliable send on the ordered channel. `peer_id` TARGET_ALL: every connected peer.
    NetResult send(int peer_id, const Bytes& payload);
    // Graceful by default (peer_disconnected follows from poll); `now` drops the peer at once and
    // emits peer_disconnected before returning.
    void disconnect_peer(int peer_id, bool now = false);

    // Applies to the peers already connected and to every later one.
    void set_timeout(const PeerTimeout& timeout);

    // Slots are earned. A connected peer counts as unconfirmed until its owner confirms it (the game
    // server does so at registration). With a grace above 0, when every slot is taken a new connection
    // takes the slot of an unconfirmed peer that has had at least `grace_usec` (host clock) to confirm
    // itself and whose address holds more unconfirmed connections than the newcomer's does; the address
    // holding the most gives way first, its longest-connected peer first. That peer is told
    // (REFUSED_DISPLACED), counted and logged. So connections that never confirm cannot keep a player
    // of another address out, however fast they come back, and connections from one address cannot
    // turn each other out to keep their slots young. 0 (the default): never.
    void set_displace_unconfirmed_after(uint64_t grace_usec) { _displace_after_usec = grace_usec; }
    void confirm_peer(int peer_id) { _unconfirmed.erase(peer_id); }

    bool is_server() const { return _is_server; }
    bool is_active() const { return _host != nullptr; }
    // 1 on the server; the assigned id on a connected client; 0 before.
    int get_unique_id() const { return _unique_id; }
    int get_bound_port() const;
    Status get_connection_status() const { return _status; }
    // Connected peers in id order (on a client: the server once connected).
    std::vector<int> get_peer_ids() const;

    // Packets dropped here: empty, of an unknown kind, an id assignment out of place (any at the server),
    // a payload from a peer without an id, or a packet above the limit.
    uint64_t get_dropped_packet_count() const { return _dropped_packets; }
    // Packets above MAX_PAYLOAD_BYTES (each also counts as dropped); their senders are disconnected.
    uint64_t get_oversize_packet_count() const { return _oversize_packets; }
    // Connections the server turned away because all `max_clients` slots were taken.
    uint64_t get_refused_connection_count() const { return _refused_connections; }
    // Unconfirmed peers that gave way to a new connection.
    uint64_t get_displaced_peer_count() const { return _displaced_peers; }
    // Bytes ENet holds for the peers: packets being reassembled and packets not yet handed on.
    size_t get_buffered_bytes() const;

    Signal<int> peer_connected;    // id
    Signal<int> peer_disconnected; // id
    Signal<> connected_to_server;
    Signal<> connection_failed;
    Signal<> server_disconnected;
    // A payload from a connected peer; the id is the transport's, never the payload's.
    Signal<int, const Bytes&> packet_received;
    // The remote-call layer's own receiver of arriving payloads: called first, with the bytes in place (no
    // copy), valid only during the call. Its owner also listens to packet_received (payloads delivered by
    // emitting the signal, as a detached peer is fed); for an arriving packet the signal is emitted only
    // when someone else listens too, and then with in_direct_delivery() true so the owner skips it.
    std::function<void(int sender_id, const uint8_t* data, size_t size)> payload_receiver;
    bool in_direct_delivery() const { return _direct_delivery; }

    // Called by the host for every datagram before ENet reads it (public only for that callback).
    int _intercept_datagram();

  private:
    // What the datagram hook saw, acted on once the host's service call has returned (a handler may
    // then do anything, even close this peer).
    struct RawRefusal {
        enum class Kind { SERVER_FULL, OVERSIZE, DISPLACED };
        Kind kind = Kind::SERVER_FULL;
        int peer_id = 0;           // the displaced peer
        uint64_t connected_ms = 0; // how long it had been connected
        size_t peer_index = 0;     // the sender of an oversize packet, while it keeps its connection id
        uint32_t connect_id = 0;
        std::string address;
        uint64_t bytes = 0;
    };

    void _handle_event(_ENetEvent& event);
    void _handle_connect(_ENetPeer* peer);
    void _handle_disconnect(_ENetPeer* peer);
    void _handle_receive(_ENetPeer* peer, const uint8_t* data, size_t size);
    void _apply_timeout(_ENetPeer* peer) const;
    void _reset_state();
    bool _all_slots_taken(const uint8_t* connect_command) const;
    // A datagram of the peer's session arrived: the peer is there, so ENet's keep-alive ping waits.
    static void _heard_from(_ENetPeer& peer, uint16_t header);
    // Frees the slot of an unconfirmed peer past its grace for a newcomer from `from` (the rule at
    // set_displace_unconfirmed_after); false when no peer may give way.
    bool _displace_unconfirmed(uint32_t from);
    void _refuse_connection_now(const uint8_t* connect_command);
    void _drop_peer_now(int peer_id, uint32_t reason);
    void _act_on_raw_refusals();
    void _drop_packet(_ENetPeer* peer, const char* kind, Dict context = {},
                      const char* message = "Network packet dropped");

    bool _direct_delivery = false;
    _ENetHost* _host = nullptr;   // owned; destroyed by close/abandon
    _ENetPeer* _server = nullptr; // client side only; owned by the host
    bool _is_server = false;
    int _unique_id = 0;
    int _next_client_id = 2;
    Status _status = Status::DISCONNECTED;
    PeerTimeout _timeout;
    int _max_clients = 0;
    std::map<int, _ENetPeer*> _peers; // connected (id known) peers; owned by the host
    uint64_t _dropped_packets = 0;
    uint64_t _refused_connections = 0;
    uint64_t _oversize_packets = 0;
    uint64_t _displaced_peers = 0;
    uint64_t _displace_after_usec = 0;
    struct Unconfirmed {
        uint64_t at = 0;      // connected at (host clock)
        uint32_t address = 0; // the peer's IPv4 address as ENet holds it
    };
    std::map<int, Unconfirmed> _unconfirmed; // connected, not yet confirmed
    std::vector<RawRefusal> _raw_refusals;
    RefusalLog _refusals;
};

} // namespace vordane
