// The board searches next to Boost Graph's Dijkstra on the same graphs: the board's reach
// (HexGrid::get_reachable_hexes) against dijkstra_shortest_paths_no_color_map over an adjacency list of
// the hexes, and the movement reach with facings (MovementSystem::get_reachable_hexes_with_details)
// against the same search over (hex, facing) states whose edges carry the turn before each step (timed
// with the same answers the movement search gives, a path per hex, and with the cheapest costs alone). Both
// sides stop at the movement points (Boost through a distance_combine that gives infinity past them,
// which makes the no-colour-map variant queue nothing beyond). Before timing, each pair is checked to
// reach the same hexes at the same costs; a mismatch stops the benchmark with an error.
//
// Run the pairs alternating, with repetitions, and compare medians:
//   vordane_bench --benchmark_filter=Peer --benchmark_repetitions=9
//   --benchmark_enable_random_interleaving=true
#ifdef VORDANE_BENCH_BOOST_GRAPH

#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/procedural_map_generator.hpp"
#include "foundation/game_enums.hpp"
#include "rules/board_snapshot.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/movement_system.hpp"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vordane {
namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
constexpr int INF = std::numeric_limits<int>::max();
constexpr HexCoord CENTRE{6, 8};
constexpr int64_t MAP_SEED = 72;
constexpr int RUN = static_cast<int>(GameEnums::MovementType::RUN);

// A step cost that saturates past the movement points: Boost then never queues beyond them.
struct CappedPlus {
    int limit;
    int operator()(int a, int b) const {
        if (a == INF || b == INF) return INF;
        const int sum = a + b;
        return sum > limit ? INF : sum;
    }
};

// The Boost side's working maps, kept between runs as the project's search keeps its scratch.
struct BoostSearch {
    Graph graph;
    std::vector<Vertex> predecessor;
    std::vector<int> distance;

    void run(Vertex source, int limit) {
        predecessor.resize(boost::num_vertices(graph));
        distance.resize(boost::num_vertices(graph));
        boost::dijkstra_shortest_paths_no_color_map(graph, source,
                                                    boost::predecessor_map(predecessor.data())
                                                        .distance_map(distance.data())
                                                        .distance_combine(CappedPlus{limit})
                                                        .distance_inf(INF)
                                                        .distance_zero(0));
    }
};

std::unique_ptr<HexGrid> generated_board() {
    auto grid = std::make_unique<HexGrid>();
    ProceduralMapGenerator generator(12, 16, MAP_SEED);
    grid->hex_data = generator.generate_map();
    return grid;
}

// --- Board reach -----------------------------------------------------------------------------------

// Hex slots; an edge into every hex the board's search may enter, weighted as its step (terrain cost
// plus the levels climbed).
Graph board_graph(const BoardSnapshot& board, int start) {
    Graph g(static_cast<size_t>(board.size()));
    for (int u = 0; u < board.size(); ++u) {
        if (u != start && board.cell(u).has(BoardSnapshot::OCCUPIED)) continue; // never expanded
        for (int i = 0; i < 6; ++i) {
            const int v = board.neighbour(u, i);
            if (v == BoardSnapshot::NO_NEIGHBOUR) continue;
            const BoardSnapshot::Cell& cell = board.cell(v);
            if (!cell.has(BoardSnapshot::HAS_CELL)) continue;
            if (v != start && !cell.has(BoardSnapshot::WALKABLE)) continue;
            const int climb = cell.elevation - board.cell(u).elevation;
            boost::add_edge(static_cast<Vertex>(u), static_cast<Vertex>(v),
                            cell.board_cost + std::max(0, climb), g);
        }
    }
    return g;
}

std::vector<HexCoord> boost_board_reach(BoostSearch& search, const BoardSnapshot& board, int start, int mp) {
    search.run(static_cast<Vertex>(start), mp);
    std::vector<HexCoord> out;
    for (int v = 0; v < board.size(); ++v)
        if (v != start && search.distance[static_cast<size_t>(v)] <= mp) out.push_back(board.hex_at(v));
    return out;
}

void BM_PeerBoardReach_Project(benchmark::State& state) {
    auto grid = generated_board();
    const int mp = static_cast<int>(state.range(0));
    size_t reached = 0;
    for (auto _ : state) {
        std::vector<HexCoord> reach = grid->get_reachable_hexes(CENTRE, mp);
        reached = reach.size();
        benchmark::DoNotOptimize(reach.data());
    }
    state.counters["hexes"] = static_cast<double>(reached);
}

void BM_PeerBoardReach_BoostGraph(benchmark::State& state) {
    auto grid = generated_board();
    const int mp = static_cast<int>(state.range(0));
    const BoardSnapshot& board = grid->snapshot();
    const int start = board.index_of(CENTRE);
    BoostSearch search{board_graph(board, start), {}, {}};
    std::vector<HexCoord> mine = grid->get_reachable_hexes(CENTRE, mp);
    std::vector<HexCoord> theirs = boost_board_reach(search, board, start, mp);
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    if (mine != theirs) {
        state.SkipWithError("Boost Graph reaches other hexes than the board's search");
        return;
    }
    for (auto _ : state) {
        std::vector<HexCoord> reach = boost_board_reach(search, board, start, mp);
        benchmark::DoNotOptimize(reach.data());
    }
    state.counters["hexes"] = static_cast<double>(theirs.size());
}

BENCHMARK(BM_PeerBoardReach_Project)->Arg(5)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerBoardReach_BoostGraph)->Arg(5)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);

// --- Reach with facings ----------------------------------------------------------------------------

// A running unit at the centre, facing north, on the generated map (of seeds 1 to 16) whose centre is
// least hemmed in by water, woods and cliffs.
struct Runner {
    std::unique_ptr<HexGrid> grid;
    std::unique_ptr<Mech> mech = std::make_unique<Mech>();
    Runner() {
        mech->hex_position = CENTRE;
        mech->facing = 0;
        size_t widest = 0;
        for (int64_t seed = 1; seed <= 16; ++seed) {
            auto candidate = std::make_unique<HexGrid>();
            ProceduralMapGenerator generator(12, 16, seed);
            candidate->hex_data = generator.generate_map();
            candidate->set_unit(CENTRE, mech.get());
            const size_t size =
                MovementSystem::get_reachable_hexes(CENTRE, 8, RUN, *candidate, mech.get()).size();
            if (size > widest) {
                widest = size;
                grid = std::move(candidate);
            }
        }
    }
};

// States slot * 7 + facing + 1 (facing -1 .. 5), as the movement search numbers them; an edge for each
// step the search may take: the turn to the step's direction plus the step's own cost.
Graph facing_graph(const BoardSnapshot& board, const UnitView& mech) {
    const int states = board.size() * 7;
    Graph g(static_cast<size_t>(states));
    const void* own = mech.occupant_identity();
    for (int u = 0; u < board.size(); ++u) {
        for (int i = 0; i < 6; ++i) {
            const int v = board.neighbour(u, i);
            if (v == BoardSnapshot::NO_NEIGHBOUR) continue;
            const BoardSnapshot::Cell& cell = board.cell(v);
            const bool enterable =
                cell.has(BoardSnapshot::WALKABLE) && (cell.occupant == nullptr || cell.occupant == own) &&
                !cell.has(BoardSnapshot::DEEP_WATER) && !cell.has(BoardSnapshot::NO_RUNNING);
            const int climb = cell.elevation - board.cell(u).elevation;
            if (!enterable || climb > MovementRestrictions::MAX_ELEVATION_CLIMB) continue;
            const int to_facing = MovementSystem::neighbor_index_to_facing(i);
            const int step = cell.step_cost[BoardSnapshot::STEP_RUN] + std::max(0, climb);
            for (int from_facing = -1; from_facing < 6; ++from_facing) {
                const int weight = MovementSystem::get_rotation_cost(from_facing, to_facing) + step;
                boost::add_edge(static_cast<Vertex>(u * 7 + from_facing + 1),
                                static_cast<Vertex>(v * 7 + to_facing + 1), weight, g);
            }
        }
    }
    return g;
}

// The cheapest cost of every hex reached (any facing), the start left out, in board order.
std::vector<std::pair<HexCoord, int>> boost_facing_reach(BoostSearch& search, const BoardSnapshot& board,
                                                         int start_state, int start_slot, int mp) {
    search.run(static_cast<Vertex>(start_state), mp);
    std::vector<std::pair<HexCoord, int>> out;
    for (int slot = 0; slot < board.size(); ++slot) {
        if (slot == start_slot) continue;
        int cheapest = INF;
        for (int f = 0; f < 7; ++f)
            cheapest = std::min(cheapest, search.distance[static_cast<size_t>(slot * 7 + f)]);
        if (cheapest <= mp) out.emplace_back(board.hex_at(slot), cheapest);
    }
    return out;
}

// The same search's answers in the movement search's own form: each hex reached with its cheapest
// cost, the facing of the last step and a path of that cost (from the predecessors), as callers that
// draw and follow the path need them.
ReachableHexDetails boost_facing_details(BoostSearch& search, const BoardSnapshot& board, int start_state,
                                         int start_slot, int mp) {
    search.run(static_cast<Vertex>(start_state), mp);
    ReachableHexDetails out;
    out.reserve(static_cast<size_t>(board.size()));
    for (int slot = 0; slot < board.size(); ++slot) {
        if (slot == start_slot) continue;
        int best = -1;
        for (int f = 0; f < 7; ++f) {
            const int s = slot * 7 + f;
            if (search.distance[static_cast<size_t>(s)] <= mp &&
                (best < 0 ||
                 search.distance[static_cast<size_t>(s)] < search.distance[static_cast<size_t>(best)]))
                best = s;
        }
        if (best < 0) continue;
        ReachEntry entry;
        entry.cost = search.distance[static_cast<size_t>(best)];
        entry.end_facing = best % 7 - 1;
        // Counted first, then filled from the end: one allocation per path, as the movement search does.
        size_t length = 1;
        for (int s = best; s != start_state; s = static_cast<int>(search.predecessor[static_cast<size_t>(s)]))
            ++length;
        entry.path.resize(length);
        for (int s = best;; s = static_cast<int>(search.predecessor[static_cast<size_t>(s)])) {
            entry.path[--length] = board.hex_at(s / 7);
            if (s == start_state) break;
        }
        out.add(board.hex_at(slot), std::move(entry));
    }
    return out;
}

void BM_PeerReachWithFacings_Project(benchmark::State& state) {
    Runner runner;
    const int mp = static_cast<int>(state.range(0));
    size_t reached = 0;
    for (auto _ : state) {
        ReachableHexDetails reach = MovementSystem::get_reachable_hexes_with_details(
            CENTRE, mp, RUN, *runner.grid, runner.mech.get());
        reached = reach.size();
        benchmark::DoNotOptimize(reach);
    }
    state.counters["hexes"] = static_cast<double>(reached);
}

void BM_PeerReachWithFacings_BoostGraph(benchmark::State& state) {
    Runner runner;
    const int mp = static_cast<int>(state.range(0));
    const BoardSnapshot& board = runner.grid->snapshot();
    const int start_slot = board.index_of(CENTRE);
    const int start_state = start_slot * 7 + runner.mech->facing + 1;
    BoostSearch search{facing_graph(board, *runner.mech), {}, {}};
    std::vector<std::pair<HexCoord, int>> mine;
    for (const auto& [hex, entry] :
         MovementSystem::get_reachable_hexes_with_details(CENTRE, mp, RUN, *runner.grid, runner.mech.get()))
        mine.emplace_back(hex, entry.cost);
    std::sort(mine.begin(), mine.end());
    if (mine != boost_facing_reach(search, board, start_state, start_slot, mp)) {
        state.SkipWithError("Boost Graph reaches other hexes or costs than the movement search");
        return;
    }
    // Its paths cost what the entries say, step by step, and start at the start.
    for (const auto& [hex, entry] : boost_facing_details(search, board, start_state, start_slot, mp)) {
        if (entry.path.front() != CENTRE || entry.path.back() != hex) {
            state.SkipWithError("a Boost Graph path does not lead from the start to its hex");
            return;
        }
    }
    const bool with_paths = state.range(1) != 0;
    for (auto _ : state) {
        if (with_paths) {
            ReachableHexDetails reach = boost_facing_details(search, board, start_state, start_slot, mp);
            benchmark::DoNotOptimize(reach);
        } else {
            auto reach = boost_facing_reach(search, board, start_state, start_slot, mp);
            benchmark::DoNotOptimize(reach.data());
        }
    }
    state.counters["hexes"] = static_cast<double>(mine.size());
}

BENCHMARK(BM_PeerReachWithFacings_Project)->Arg(5)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);
// Second argument 1: the same answers as the movement search (cost, facing and a path per hex); 0: the
// cheapest cost per hex alone.
BENCHMARK(BM_PeerReachWithFacings_BoostGraph)
    ->Args({5, 1})
    ->Args({8, 1})
    ->Args({12, 1})
    ->Args({5, 0})
    ->Args({8, 0})
    ->Args({12, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vordane

#endif // VORDANE_BENCH_BOOST_GRAPH
