// Signals: listeners called in connection order; one-shot connections; a connection bound to an owner
// object drops out when the owner is destroyed. Emission works on a snapshot, so listeners may connect,
// disconnect or destroy the signal's owner while it runs.
#pragma once

#include "engine/core/object.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vordane {

using ConnectionId = uint64_t;

enum ConnectFlags : int {
    CONNECT_DEFAULT = 0,
    CONNECT_ONE_SHOT = 1,
};

ConnectionId next_connection_id();

template <class... Args> class Signal {
  public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        *_alive = false;
        drop_all();
    }

    // Removes every connection; waits on this signal are cancelled (they unwind instead of resuming).
    void drop_all() {
        auto conns = std::move(_conns);
        _conns.clear();
        for (auto& c : conns) {
            bool was_alive = c->alive;
            c->alive = false;
            if (was_alive && c->on_drop) c->on_drop();
        }
    }

    // `owner`: the connection lives only as long as this object (usually the listening node).
    ConnectionId connect(Slot slot, const Object* owner = nullptr, int flags = CONNECT_DEFAULT) {
        auto c = std::make_shared<Conn>();
        c->id = next_connection_id();
        c->slot = std::move(slot);
        if (owner) {
            c->owner = owner->life_token();
            c->owned = true;
        }
        c->one_shot = (flags & CONNECT_ONE_SHOT) != 0;
        _conns.push_back(c);
        return c->id;
    }

    // Member-function form: binds the connection to the object.
    template <class O>
    ConnectionId connect(O* object, void (O::*method)(Args...), int flags = CONNECT_DEFAULT) {
        return connect([object, method](Args... args) { (object->*method)(args...); }, object, flags);
    }

    // Internal: a connection whose `on_drop` runs if the signal dies before it fires (used by waits).
    ConnectionId connect_with_drop(Slot slot, std::function<void()> on_drop) {
        ConnectionId id = connect(std::move(slot), nullptr, CONNECT_ONE_SHOT);
        _conns.back()->on_drop = std::move(on_drop);
        return id;
    }

    bool disconnect(ConnectionId id) {
        for (auto it = _conns.begin(); it != _conns.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                _conns.erase(it);
                return true;
            }
        }
        return false;
    }

    bool is_connected(ConnectionId id) const {
        for (const auto& c : _conns)
            if (c->id == id) return c->alive && !(c->owned && c->owner.expired());
        return false;
    }

    // Live connections (owners destroyed no longer count).
    size_t get_connection_count() const {
        size_t n = 0;
        for (const auto& c : _conns)
            if (c->alive && !(c->owned && c->owner.expired())) ++n;
        return n;
    }

    void disconnect_all() {
        for (auto& c : _conns)
            c->alive = false;
        _conns.clear();
    }

    void emit(Args... args) {
        auto snapshot = _conns;
        auto alive = _alive;
        for (auto& c : snapshot) {
            if (!c->alive) continue;
            if (c->owned && c->owner.expired()) {
                c->alive = false;
                continue;
            }
            if (c->one_shot) {
                c->alive = false;
                c->on_drop = nullptr;
            }
            c->slot(args...);
            if (!*alive) return; // the signal itself was destroyed by a listener
        }
        std::erase_if(_conns, [](const std::shared_ptr<Conn>& c) {
            return !c->alive || (c->owned && c->owner.expired());
        });
    }

  private:
    struct Conn {
        ConnectionId id = 0;
        Slot slot;
        std::weak_ptr<const void> owner;
        bool owned = false;
        bool one_shot = false;
        bool alive = true;
        std::function<void()> on_drop;
    };
    std::vector<std::shared_ptr<Conn>> _conns;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace vordane
