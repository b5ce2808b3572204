// The game server's handling cost per request, in one process without the network: a deployment (the
// catalogue check of the record, the stored record, the echo to both players) and a weapon salvo.
#include "engine/core/scene_tree.hpp"
#include "rules/lance_data.hpp"
#include "server/server_battle_manager.hpp"
#include "server/server_board.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vordane;

void BM_ServerDeployRequest(benchmark::State& state) {
    SceneTree tree;
    auto* runner = tree.root()->add_child_as(std::make_unique<ServerBattleManager>());
    size_t sent = 0;
    runner->set_sender([&](int, const std::string&, const Array&) { ++sent; });
    const MechData atlas = LanceData::get_player_lance()[0];
    const int64_t match = 1;
    runner->start_match(2, 3, match, 12345, 1);
    runner->_handle_client_ready(2, match);
    runner->_handle_client_ready(3, match);
    ServerMatchState& m = runner->active_battles.at(match);
    HexCoord hex{0, 13};
    while (!m.board->is_walkable(hex))
        hex.q++;
    for (auto _ : state) {
        runner->_handle_deploy_request(2, match, atlas, {hex.q, hex.r}, 0);
        // Undo it, so every round deploys the same first mech.
        m.mechs.clear();
        m.player1_mech_count = 0;
    }
    benchmark::DoNotOptimize(sent);
}
BENCHMARK(BM_ServerDeployRequest)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- What a hostile peer costs: refusing the worst call, and the logger's line ----

#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "foundation/log.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "server/server_main.hpp"
#include "support/hostile_input.hpp"

namespace {

using namespace vordane;

// Console lines go nowhere (the file is still written): the benchmark measures the logger, not a terminal.
struct QuietConsole {
    QuietConsole() {
        EngineOutput::set_print_sink([](const std::string&) {});
        EngineOutput::set_warning_sink([](const std::string&) {});
        EngineOutput::set_error_sink([](const std::string&) {});
    }
    ~QuietConsole() { EngineOutput::reset_sinks(); }
};

// A deployment call whose hex is a million small integers (1 MiB on the wire), delivered to the real server
// scene with a release logger (INFO and up) as if it had just arrived: the cost of refusing it.
void BM_ServerRefusesAMillionIntegerCall(benchmark::State& state) {
    QuietConsole quiet;
    SceneTree tree;
    Log* log = static_cast<Log*>(tree.add_service(std::make_unique<Log>()));
    log->min_level = log->min_file_level = Log::Level::INFO;
    auto* network = static_cast<NetworkManager*>(tree.add_service(std::make_unique<NetworkManager>()));
    auto scene = std::make_unique<ServerMain>();
    scene->bind_address = "127.0.0.1";
    Host::get().set_args({"--port", "0"});
    tree.root()->add_child_as(std::move(scene));
    const Bytes call = test::call_with_integer_list_bytes(rpc::SERVER_REQUEST_DEPLOY_MECH,
                                                          {int64_t{1}, Dict{}}, 1'000'000, {int64_t{0}});
    for (auto _ : state)
        network->api().deliver(2, call);
    state.counters["dropped"] = static_cast<double>(network->api().get_dropped_call_count());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * call.size()));
    network->stop_server();
}
BENCHMARK(BM_ServerRefusesAMillionIntegerCall)->Unit(benchmark::kMicrosecond);

// One server line as a match writes many (a move: name, two hexes, a facing) to the console and the file.
void BM_LogServerLine(benchmark::State& state) {
    QuietConsole quiet;
    SceneTree tree;
    Log* log = static_cast<Log*>(tree.add_service(std::make_unique<Log>()));
    log->min_level = log->min_file_level = Log::Level::INFO;
    const Dict context{
        {"name", "Atlas AS7-D"}, {"from", Array{4, 13}}, {"to", Array{4, 11}}, {"facing", 2}, {"peer", 3}};
    for (auto _ : state)
        log->info("Movement", "Mech moved", context);
}
BENCHMARK(BM_LogServerLine)->Unit(benchmark::kMicrosecond);

} // namespace
