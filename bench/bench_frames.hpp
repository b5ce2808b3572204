// Frame timing shared by the GL benchmarks: the binary's one hidden window (tests/support), warm-up
// frames that compile the shaders and fill the caches, then one timed frame per iteration with glFinish
// before the clock stops, the renderer's counters of the last frame, and the CPU time per frame of the
// process's other threads (on llvmpipe its rasteriser threads) as `raster_cpu_ms`.
#pragma once

#include "engine/core/scene_tree.hpp"
#include "engine/media/media_display.hpp"
#include "support/shared_display.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace vordane::bench {

inline double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The window, or nullptr when it has no OpenGL 3.3 renderer. A running X server is used when there is
// one, so the figures can come from a real GPU; offscreen (llvmpipe) otherwise.
inline MediaDisplay* bench_display() {
    MediaDisplay& display = test::shared_display(true);
    return display.has_renderer() ? &display : nullptr;
}

// `before_frame()` runs inside the timed part of each frame, before the tree's frame is processed.
template <typename BeforeFrame>
void time_frames(benchmark::State& state, MediaDisplay& display, SceneTree& tree, BeforeFrame before_frame) {
    constexpr double FRAME = 1.0 / 60.0;
    for (int i = 0; i < 10; ++i) {
        tree.process_frame(FRAME);
        display.render(tree);
        display.renderer()->finish();
        display.present();
    }
    const double process_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        before_frame();
        tree.process_frame(FRAME);
        display.render(tree);
        display.renderer()->finish();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        display.present();
    }
    const double others = (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start) -
                          (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_start);
    if (state.iterations() > 0)
        state.counters["raster_cpu_ms"] = others * 1e3 / static_cast<double>(state.iterations());
    const auto& stats = display.renderer()->last_stats();
    state.counters["items"] = stats.items;
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["vertices"] = stats.vertices;
    state.counters["sub_viewports"] = stats.sub_viewports;
}

} // namespace vordane::bench
