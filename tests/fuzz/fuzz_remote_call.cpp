// Fuzzes the receive path of remote calls: arbitrary payloads from any sender reach a server and a client
// through detached peers (no socket). Each payload either runs exactly one handler, with the transport's
// sender and arguments that fit the declaration, or is dropped and counted.
#include "engine/core/json.hpp"
#include "engine/net/multiplayer_api.hpp"
#include "fuzz_support.hpp"
#include "remote_call_table.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace vordane;

namespace {

struct Receiver {
    explicit Receiver(bool server) {
        fuzz::require(api.get_peer().start_detached(server).ok, "a detached peer starts");
        RpcTable table = fuzz::remote_call_table();
        for (const char* name :
             {"join_match", "move_unit", "submit_orders", "chat", "match_state", "roll_result"}) {
            table.set_handler(name, [this, name](int sender, const Array& args) {
                ++runs;
                fuzz::require(sender == expected_sender, "the handler learns the transport's sender");
                fuzz::require(api.get_remote_sender_id() == sender, "the running call's sender is known");
                const RpcCall* call = api.get_table().find(name);
                fuzz::require(call && RpcTable::check_args(*call, args).empty(), "arguments fit");
                // Handlers read what they were given; make the reads happen.
                touched += to_json(Value(args)).size();
            });
        }
        api.set_table(std::move(table));
    }

    MultiplayerApi api;
    int expected_sender = 0;
    uint64_t runs = 0;
    size_t touched = 0;
};

Receiver& receiver(bool server) {
    static Receiver at_server(true);
    static Receiver at_client(false);
    return server ? at_server : at_client;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Receiver& r = receiver(data[0] & 1);
    r.expected_sender = fuzz::SENDERS[(data[0] >> 1) & 3];
    Bytes payload(data + 1, data + size);
    uint64_t runs = r.runs;
    uint64_t dropped = r.api.get_dropped_call_count();
    r.api.get_peer().packet_received.emit(r.expected_sender, payload);
    uint64_t ran = r.runs - runs;
    uint64_t refused = r.api.get_dropped_call_count() - dropped;
    fuzz::require(ran + refused == 1, "a call runs once or is dropped once");
    fuzz::require(r.api.get_remote_sender_id() == 0, "the sender is cleared after the call");
    return 0;
}
