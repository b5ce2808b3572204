// Media benchmarks: a full 12 x 16 board of textured, lit hexes with their outlines and labels, drawn at
// 1280 x 720 by the GL renderer on the offscreen driver (llvmpipe without a GPU). Timed per frame with
// glFinish before the clock stops, after warm-up frames that compile the shaders and fill the caches.
#include "engine/core/camera_2d.hpp"
#include "engine/core/polygon_2d.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_display.hpp"

#include "bench_frames.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace vordane;

namespace {

constexpr int BOARD_W = 12, BOARD_H = 16;

// One hex top as the terrain renderer draws it: a textured, lit polygon, its outline and its label.
class BoardHex : public Polygon2D {
  public:
    BoardHex(int q, int r, TextureHandle texture, ShaderHandle shader)
        : _label(std::to_string(q) + "," + std::to_string(r)) {
        Vector2 centre{96.0f * q, 110.85f * (r + q / 2.0f)};
        std::vector<Vector2> corners, uv;
        for (int i = 0; i < 6; ++i)
            corners.push_back(centre + Vector2::from_angle(static_cast<float>(PI / 3 * i)) * 64.0f);
        for (Vector2 p : corners)
            uv.push_back(
                {(p.x - centre.x + 64.0f) / 128.0f * 1000.0f, (p.y - centre.y + 55.4f) / 110.85f * 1000.0f});
        set_polygon(corners);
        set_uv(uv);
        set_texture(std::move(texture));
        set_texture_repeat(TextureRepeat::ENABLED);
        set_z_index(static_cast<int>(centre.y));
        _centre = centre;
        _shader = std::move(shader);
        rebuild_material(q, r);
    }
    void rebuild_material(int q, int r) {
        auto m = std::make_shared<ShaderMaterial>(_shader);
        m->set_shader_parameter("use_texture", true);
        m->set_shader_parameter("albedo", Color{0.8f + 0.01f * q, 0.9f, 0.7f + 0.01f * r});
        m->set_shader_parameter("surface_normal", Vector3{0.1f * (q % 3), 0.0f, 1.0f});
        set_material(m);
        queue_redraw();
    }

  protected:
    void _draw() override {
        Polygon2D::_draw();
        std::vector<Vector2> ring = get_polygon();
        ring.push_back(ring.front());
        draw_polyline(ring, {0.2f, 0.2f, 0.2f, 0.5f}, 2.0f, true);
        draw_string(nullptr, _centre + Vector2{-20, 6}, _label, HorizontalAlignment::CENTER, 40, 14,
                    colors::WHITE, 2);
    }

  private:
    std::string _label;
    Vector2 _centre;
    ShaderHandle _shader;
};

struct Board {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    std::vector<BoardHex*> hexes;

    explicit Board(float zoom) {
        ResourceCache& cache = ResourceCache::get();
        TextureHandle texture = cache.load_texture("assets/media_test/tile.png");
        ShaderHandle shader = cache.load_shader("shaders/media_test_lit");
        Node* scene = tree->root()->add_child(std::make_unique<Node2D>("Board"));
        auto* camera = scene->add_child_as(std::make_unique<Camera2D>());
        camera->set_position(
            {96.0f * (BOARD_W - 1) / 2, 110.85f * (BOARD_H - 1) / 2 + 55.4f * (BOARD_W - 1) / 2});
        camera->set_zoom({zoom, zoom});
        for (int q = 0; q < BOARD_W; ++q)
            for (int r = 0; r < BOARD_H; ++r)
                hexes.push_back(scene->add_child_as(std::make_unique<BoardHex>(q, r, texture, shader)));
    }
};

void run_board(benchmark::State& state, bool rebuild_every_frame) {
    const float zoom = static_cast<float>(state.range(0)) / 100.0f;
    MediaDisplay* display = bench::bench_display();
    if (!display) {
        state.SkipWithError("no OpenGL 3.3 renderer");
        return;
    }
    Board board(zoom);
    bench::time_frames(state, *display, *board.tree, [&] {
        if (rebuild_every_frame)
            for (size_t i = 0; i < board.hexes.size(); ++i)
                board.hexes[i]->rebuild_material(static_cast<int>(i) / BOARD_H,
                                                 static_cast<int>(i) % BOARD_H);
    });
}

} // namespace

static void BM_MediaBoardFrame(benchmark::State& state) {
    run_board(state, false);
}
// Argument: the camera zoom in percent (80: the battle's start, part of the board off screen; 36: all of it).
BENCHMARK(BM_MediaBoardFrame)->Arg(80)->Arg(36)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every hex re-records its drawing and gets a new material each frame, as the terrain renderer does.
static void BM_MediaBoardFrameRebuilt(benchmark::State& state) {
    run_board(state, true);
}
BENCHMARK(BM_MediaBoardFrameRebuilt)
    ->Arg(80)
    ->Arg(36)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
