// The declaration of every remote call in one table: its name, which side runs it, the types of its
// arguments and its handler. Incoming calls are checked against the table (name, direction, arity,
// argument types) before any handler runs; outgoing calls are checked the same way, so a caller's
// mistake shows at the sender instead of as a dropped call at the other end.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

enum class RpcDirection {
    TO_SERVER, // runs on the server, sent by a client
    TO_CLIENT, // runs on a client, sent by the server only
};

// FLOAT accepts integers too (a real that happens to be whole may be sent as one); ANY accepts anything.
enum class RpcArg { BOOL, INT, FLOAT, STRING, ARRAY, DICT, ANY };

struct RpcCall {
    using Handler = std::function<void(int sender_id, const Array& args)>;

    std::string name;
    RpcDirection direction = RpcDirection::TO_SERVER;
    std::vector<RpcArg> args;
    Handler handler; // may be empty on the side that only sends the call
};

class RpcTable {
  public:
    RpcTable() = default;
    RpcTable(std::initializer_list<RpcCall> calls);
    RpcTable(const RpcTable& other);
    RpcTable& operator=(const RpcTable& other);
    RpcTable(RpcTable&&) noexcept = default;
    RpcTable& operator=(RpcTable&&) noexcept = default;

    // A second declaration under the same name replaces the first.
    void add(RpcCall call);
    // Sets the handler of a declared call; false when the name is not declared.
    bool set_handler(const std::string& name, RpcCall::Handler handler);
    const RpcCall* find(std::string_view name) const;
    size_t size() const { return _entries.size(); }
    // A declared call with its handler as a shared reference that outlives a replacement of the table
    // (what a dispatcher holds while the handler runs); both null for an undeclared name.
    struct Found {
        const RpcCall* call = nullptr;
        std::shared_ptr<const RpcCall::Handler> handler;
    };
    Found lookup(std::string_view name) const;

    // "" when `args` fit the call's declaration, else the reason.
    static std::string check_args(const RpcCall& call, const Array& args);
    // The same question without building a text (the dispatcher asks it for every call).
    static bool args_fit(const RpcCall& call, const Array& args);
    static const char* arg_name(RpcArg arg);

  private:
    struct Entry {
        RpcCall call;
        std::shared_ptr<const RpcCall::Handler> handler;
        uint64_t hash = 0;
    };
    static uint64_t hash_name(std::string_view name);
    Entry* _find_entry(std::string_view name) const;
    void _rebuild_slots();

    // Every arriving call is looked up by its name as it lies in the packet: an open-addressing table of
    // entry indices, probed linearly, so a lookup is one short hash and, as a rule, one comparison.
    // A slot holds its entry's hash next to the entry, so a probe reads the entry only on a likely match.
    struct Slot {
        uint64_t hash = 0;
        Entry* entry = nullptr; // nullptr: empty
    };
    std::vector<std::unique_ptr<Entry>> _entries; // stable addresses: find() hands out pointers
    std::vector<Slot> _slots;                     // a power of two, at least twice the entries
};

} // namespace vordane
