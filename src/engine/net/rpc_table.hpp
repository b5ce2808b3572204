// The declaration of every remote call in one table: its name, which side runs it, the types of its
// arguments and its handler. Incoming calls are checked against the table (name, direction, arity,
// argument types) before any handler runs; outgoing calls are checked the same way, so a caller's
// mistake shows at the sender instead of as a dropped call at the other end.
#pragma once

#include "engine/core/value.hpp"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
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

    // A second declaration under the same name replaces the first.
    void add(RpcCall call);
    // Sets the handler of a declared call; false when the name is not declared.
    bool set_handler(const std::string& name, RpcCall::Handler handler);
    const RpcCall* find(const std::string& name) const;
    size_t size() const { return _calls.size(); }

    // "" when `args` fit the call's declaration, else the reason.
    static std::string check_args(const RpcCall& call, const Array& args);
    static const char* arg_name(RpcArg arg);

  private:
    std::map<std::string, RpcCall> _calls;
};

} // namespace vordane
