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
