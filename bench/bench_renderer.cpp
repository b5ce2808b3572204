// Terrain renderer benchmarks: the real board (a generated 12 x 16 map from a fixed seed, four units with
// shadows, a ring of highlights) drawn by HexSurfaceRenderer through the GL renderer at 1280 x 720 on the
// offscreen driver (llvmpipe without a GPU). Frames are timed with glFinish before the clock stops, after
// warm-up frames that compile the shaders and fill the caches. The redraw variant rebuilds the whole
// surface list every frame, as the guided tutorial does while its highlights pulse; the update variant
// times that rebuild alone, without drawing.
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/hex_surface_renderer.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"

#include "bench_frames.hpp"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vordane;

namespace {

constexpr uint32_t BENCH_SEED = 1146;

class UnitMarker : public Node2D {
  public:
    UnitMarker() : Node2D("Unit") { add_to_group("mechs"); }
};

struct Battlefield {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    HexGrid* grid = nullptr;
    HexSurfaceRenderer* renderer = nullptr;
    std::vector<HexOverlayEntry> highlights;

    explicit Battlefield(float zoom) {
        Node* scene = tree->root()->add_child(std::make_unique<Node2D>("Battle"));
        auto* camera = scene->add_child_as(std::make_unique<Camera2D>());
        Random::global().push_script({BENCH_SEED});
        auto board = std::make_unique<HexGrid>();
        board->set_drawing(std::make_unique<HexBoardDrawing>());
        grid = scene->add_child_as(std::move(board));
        renderer = HexBoardDrawing::get_renderer(*grid);
        camera->set_position((grid->hex_to_pixel({0, 0}) + grid->hex_to_pixel({11, 15})) * 0.5f);
        camera->set_zoom({zoom, zoom});
        camera->make_current();
        const HexCoord units[] = {{3, 5}, {4, 6}, {8, 9}, {9, 3}};
        for (HexCoord hex : units) {
            auto* unit = scene->add_child_as(std::make_unique<UnitMarker>());
            unit->set_position(grid->hex_to_pixel(hex, true));
        }
        for (HexCoord hex : grid->get_hexes_in_range({4, 6}, 3))
            highlights.push_back({hex, {0.2f, 0.8f, 1.0f, 0.35f}, 0});
        renderer->render_overlays(highlights, grid);
    }
};

void run_frames(benchmark::State& state, bool redraw_every_frame) {
    const float zoom = static_cast<float>(state.range(0)) / 100.0f;
    MediaDisplay* display = bench::bench_display();
    if (!display) {
        state.SkipWithError("no OpenGL 3.3 renderer");
        return;
    }
    Battlefield field(zoom);
    bench::time_frames(state, *display, *field.tree, [&] {
        if (redraw_every_frame) field.renderer->render_overlays(field.highlights, field.grid);
    });
    state.counters["surfaces"] = static_cast<double>(field.renderer->drawn_slot_count());
}

} // namespace

// Argument: the camera zoom in percent (80: the battle's start, part of the board off screen; 29: all of it).
static void BM_TerrainRendererFrame(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_TerrainRendererFrame)
    ->Arg(80)
    ->Arg(29)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

static void BM_TerrainRendererRedrawEveryFrame(benchmark::State& state) {
    run_frames(state, true);
}
BENCHMARK(BM_TerrainRendererRedrawEveryFrame)
    ->Arg(80)
    ->Arg(29)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The board's redraw alone: surface list, depth order, pools, materials, labels and decorators.
static void BM_TerrainSurfaceUpdate(benchmark::State& state) {
    Battlefield field(0.8f);
    HexBoardDrawing drawing;
    for (auto _ : state) {
        field.renderer->render_overlays(field.highlights, field.grid);
        drawing._update_surface_renderer(*field.grid);
        benchmark::DoNotOptimize(field.renderer->drawn_slot_count());
    }
    state.counters["surfaces"] = static_cast<double>(field.renderer->drawn_slot_count());
}
BENCHMARK(BM_TerrainSurfaceUpdate)->Unit(benchmark::kMicrosecond);

// The driver's own cost of a frame with nothing on it (clear and finish): the floor under every figure
// above, and a gauge of how busy the machine's cores are during the run.
static void BM_EmptyFrame(benchmark::State& state) {
    MediaDisplay* display = bench::bench_display();
    if (!display) {
        state.SkipWithError("no OpenGL 3.3 renderer");
        return;
    }
    SceneTree tree;
    bench::time_frames(state, *display, tree, [] {});
}
BENCHMARK(BM_EmptyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
