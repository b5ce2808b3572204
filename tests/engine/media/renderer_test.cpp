// The GL renderer under the offscreen driver: drawing order, inherited transform and modulate, shader
// parameters, render targets sampled by other drawing, clipping, the no-leak rule for materials, cached
// branches and stacked textures.
#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/polygon_2d.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_test_env.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace vordane;
using vordane::test::media_display;
using vordane::test::render_frame;

namespace {

// An item that draws whatever the test hands it.
class Painter : public Node2D {
  public:
    explicit Painter(std::string name, std::function<void(Painter&)> paint)
        : Node2D(std::move(name)), _paint(std::move(paint)) {}

  protected:
    void _draw() override { _paint(*this); }

  private:
    std::function<void(Painter&)> _paint;
};

Painter* add_rect(Node* parent, const std::string& name, Rect2 rect, Color color, int z = 0) {
    auto* p = parent->add_child_as(
        std::make_unique<Painter>(name, [rect, color](Painter& self) { self.draw_rect(rect, color); }));
    p->set_z_index(z);
    return p;
}

std::vector<Vector2> square(float x, float y, float size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(media_display().is_open()) << "no offscreen window";
        ASSERT_TRUE(media_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        scene = h.tree->root()->add_child(std::make_unique<Node>("Scene"));
        Viewport::main().set_canvas_transform(Transform2D::identity());
    }
    test::TreeHarness h;
    Node* scene = nullptr;
};

const Color RED{1, 0, 0}, GREEN{0, 1, 0}, BLUE{0, 0, 1}, WHITE{1, 1, 1};

} // namespace

TEST_F(RendererTest, HigherZDrawsOverAndEqualZFollowsTreeOrder) {
    // Three overlapping squares: the first in the tree has the highest z, the other two tie.
    add_rect(scene, "Top", {10, 10, 60, 60}, RED, 5);
    add_rect(scene, "TieFirst", {30, 30, 60, 60}, GREEN, 1);
    add_rect(scene, "TieSecond", {50, 50, 60, 60}, BLUE, 1);
    // A relative child of a low item stays under the high one; an absolute one may rise above it.
    auto* low = add_rect(scene, "Low", {200, 10, 40, 40}, GREEN, -10);
    add_rect(low, "RelativeChild", {210, 20, 40, 40}, BLUE, 12); // effective 2
    add_rect(scene, "Middle", {215, 25, 40, 40}, RED, 3);
    auto* absolute = add_rect(low, "AbsoluteChild", {300, 10, 40, 40}, BLUE, 4);
    absolute->set_z_as_relative(false);
    add_rect(scene, "UnderAbsolute", {310, 20, 40, 40}, RED, 3);

    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 40, 40, RED);   // z 5 over both ties
    EXPECT_PIXEL_NEAR(img, 80, 80, BLUE);  // tie: later in the tree over earlier
    EXPECT_PIXEL_NEAR(img, 75, 40, GREEN); // only the first tie there
    EXPECT_PIXEL_NEAR(img, 230, 40, RED);  // z 3 over effective 2
    EXPECT_PIXEL_NEAR(img, 320, 30, BLUE); // absolute 4 over 3
}

TEST_F(RendererTest, ChildrenInheritTransformAndModulate) {
    auto* parent = scene->add_child_as(std::make_unique<Node2D>("Parent"));
    parent->set_position({400, 300});
    parent->set_rotation(static_cast<float>(PI / 2)); // +x now points down the screen
    parent->set_scale({2, 2});
    parent->set_modulate({1, 0.5f, 1});
    auto* child = add_rect(parent, "Child", {10, -5, 10, 10}, WHITE); // local x 10..20 -> screen y 320..340
    child->set_self_modulate({1, 1, 0}); // removes blue from the child's own drawing only
    auto* grandchild = add_rect(child, "Grandchild", {30, -5, 10, 10}, WHITE); // screen y 360..380

    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 400, 330, (Color{1, 0.5f, 0}));          // parent modulate x self-modulate
    EXPECT_PIXEL_NEAR(img, 400, 370, (Color{1, 0.5f, 1}));          // only the inherited modulate
    EXPECT_PIXEL_NEAR(img, 430, 330, (Color{0.12f, 0.13f, 0.15f})); // nothing at the unrotated spot
    (void)grandchild;
}

TEST_F(RendererTest, CameraMovesTheWorldButNotCanvasLayers) {
    auto* camera = scene->add_child_as(std::make_unique<Camera2D>());
    camera->set_position({1000, 1000});
    camera->set_zoom({2, 2});
    add_rect(scene, "World", {990, 990, 10, 10}, RED); // -> screen (620, 340)-(640, 360)
    auto* hud = scene->add_child_as(std::make_unique<CanvasLayer>("Hud", 100));
    add_rect(hud, "Hud", {10, 10, 20, 20}, GREEN);
    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 630, 350, RED);
    EXPECT_PIXEL_NEAR(img, 20, 20, GREEN);
}

TEST_F(RendererTest, ShaderParametersChangeWhatIsDrawnAndDoNotLeak) {
    ShaderHandle lit = ResourceCache::get().load_shader("shaders/media_test_lit");
    ASSERT_TRUE(lit);
    auto make = [&](Vector2 at, std::optional<Color> albedo) {
        auto* poly = scene->add_child_as(std::make_unique<Polygon2D>());
        poly->set_polygon(square(at.x, at.y, 40));
        auto mat = std::make_shared<ShaderMaterial>(lit);
        mat->set_shader_parameter("ambient_intensity", 1.0);
        mat->set_shader_parameter("diffuse_intensity", 0.0);
        if (albedo) mat->set_shader_parameter("albedo", *albedo);
        poly->set_material(mat);
    };
    make({10, 200}, Color{1, 0, 0});
    make({60, 200}, Color{0, 0, 1});
    make({110, 200}, std::nullopt); // takes the file's default (white), not the blue set just before
    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 30, 220, RED);
    EXPECT_PIXEL_NEAR(img, 80, 220, BLUE);
    EXPECT_PIXEL_NEAR(img, 130, 220, WHITE);
}

TEST_F(RendererTest, RenderTargetIsSampledBySecondDraw) {
    auto* target = scene->add_child_as(std::make_unique<SubViewport>("Target", 64, 32));
    target->set_transparent_background(true);
    add_rect(target, "LeftHalf", {0, 0, 32, 32}, RED);
    add_rect(target, "RightHalf", {32, 0, 32, 32}, BLUE);
    // The target's picture stretched over a 128 x 64 rectangle of the window.
    auto* sprite = scene->add_child_as(std::make_unique<Sprite2D>("Show", target->get_texture()));
    sprite->set_centered(false);
    sprite->set_position({500, 100});
    sprite->set_scale({2, 2});

    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 530, 130, RED);
    EXPECT_PIXEL_NEAR(img, 600, 130, BLUE);
    // Not drawn into the window by itself: its items only reach the screen through the sprite.
    EXPECT_PIXEL_NEAR(img, 16, 16, (Color{0.12f, 0.13f, 0.15f}));
    auto picture = media_display().capture_render_target(target->get_texture());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
    EXPECT_PIXEL_NEAR(*picture, 5, 5, RED); // top row first, as drawn
}

TEST_F(RendererTest, RepeatingTextureAndClipRect) {
    // Quadrants of 2 x 2 texels, so the probes below sit inside one colour even after filtering.
    Image checker(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.set_pixel(x, y, (x < 2) == (y < 2) ? RED : GREEN);
    TextureHandle tex = ResourceCache::get().create_texture(checker, "checker");
    auto* poly = scene->add_child_as(std::make_unique<Polygon2D>());
    poly->set_polygon(square(700, 300, 80));
    poly->set_uv({{0, 0}, {16, 0}, {16, 16}, {0, 16}}); // texels: the 4-texel picture four times over
    poly->set_texture(tex);
    poly->set_texture_repeat(CanvasItem::TextureRepeat::ENABLED);
    auto* clipper = scene->add_child_as(std::make_unique<Node2D>("Clip"));
    clipper->set_clip_rect(Rect2{900, 300, 20, 20});
    add_rect(clipper, "Clipped", {880, 280, 80, 80}, BLUE);

    Image img = render_frame(*h.tree);
    // 80 px over 4 repeats: 10-pixel cells, red at the top-left of each 20-pixel tile.
    EXPECT_PIXEL_NEAR(img, 705, 305, RED);
    EXPECT_PIXEL_NEAR(img, 715, 305, GREEN);
    EXPECT_PIXEL_NEAR(img, 725, 305, RED);
    EXPECT_PIXEL_NEAR(img, 775, 305, GREEN);
    EXPECT_PIXEL_NEAR(img, 705, 315, GREEN);
    EXPECT_PIXEL_NEAR(img, 910, 310, BLUE);
    EXPECT_PIXEL_NEAR(img, 890, 310, (Color{0.12f, 0.13f, 0.15f}));
}

TEST_F(RendererTest, BrokenShaderIsReportedOnceAndDrawsPlain) {
    auto shader = std::make_shared<Shader>("shaders/broken_for_test", "void main() { frag_color = nope; }");
    OutputCapture capture;
    for (int i = 0; i < 2; ++i) {
        auto* poly = scene->add_child_as(std::make_unique<Polygon2D>());
        poly->set_polygon(square(10 + 50.0f * i, 400, 40));
        poly->set_color(GREEN);
        poly->set_material(std::make_shared<ShaderMaterial>(shader));
    }
    Image img = render_frame(*h.tree);
    render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 30, 420, GREEN);
    EXPECT_PIXEL_NEAR(img, 80, 420, GREEN);
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_NE(capture.errors[0].find("Shader failed to compile"), std::string::npos);
}

TEST_F(RendererTest, CachedBranchShowsItsPictureUntilSomethingInItChanges) {
    // The same two squares, one half see-through over the other, drawn directly and from a kept picture.
    auto build = [&](const std::string& name, float x, bool cached) {
        auto* root = scene->add_child_as(std::make_unique<Node2D>(name));
        root->set_draw_cached(cached);
        add_rect(root, name + "Under", {x, 300, 80, 80}, RED, 1);
        Painter* over = add_rect(root, name + "Over", {x + 40, 340, 80, 80}, BLUE.with_alpha(0.5f), 2);
        return std::pair{root, over};
    };
    auto [direct, direct_over] = build("Direct", 100, false);
    auto [cached, cached_over] = build("Cached", 400, true);
    (void)direct;
    // Outside the branch with a z between its children's: it draws above the whole branch.
    add_rect(scene, "Outside", {410, 310, 20, 20}, GREEN, 1);

    for (int frame = 0; frame < 2; ++frame) {
        Image img = render_frame(*h.tree);
        for (auto [x, y] : {std::pair{60, 340}, std::pair{100, 400}, std::pair{20, 20}, std::pair{70, 70}})
            EXPECT_TRUE(test::color_near(img.get_pixel(100 + x, y), img.get_pixel(400 + x, y)))
                << "frame " << frame << " at " << x << ", " << y;
        EXPECT_PIXEL_NEAR(img, 420, 320, GREEN);
    }
    // A still branch is one quad: the direct pair and the outside square add one call each at most.
    EXPECT_LE(media_display().renderer()->last_stats().draw_calls, 4);

    // The see-through square fades out: where the two overlap only the red one is left.
    cached_over->set_modulate({1, 1, 1, 0});
    direct_over->set_modulate({1, 1, 1, 0});
    Image changed = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(changed, 160, 360, RED);
    EXPECT_PIXEL_NEAR(changed, 460, 360, RED);

    // The camera moves the branch's picture with the world.
    Viewport::main().set_canvas_transform(Transform2D::from_trs({30, 0}, 0.0f, {1, 1}));
    Image moved = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(moved, 490, 360, RED);
    EXPECT_PIXEL_NEAR(moved, 505, 395, (Color{0.12f, 0.13f, 0.15f}));
}

TEST_F(RendererTest, StackedTexturesLetDifferentPicturesShareOneDrawCall) {
    auto picture = [](Color c) {
        Image img;
        img.width = img.height = 4;
        img.rgba.clear();
        for (int i = 0; i < 16; ++i)
            for (float v : {c.r, c.g, c.b, c.a})
                img.rgba.push_back(static_cast<uint8_t>(v * 255.0f));
        return ResourceCache::get().create_texture(img);
    };
    TextureHandle red = picture(RED), blue = picture(BLUE);
    // Each item's instance data tints its picture: red stays red, blue gains green.
    auto shader = std::make_shared<Shader>("shaders/layers_for_test",
                                           "void main() { frag_color = engine_texture(v_uv) * v_color + "
                                           "vec4(0.0, v_instance.y, 0.0, 0.0); }");
    auto material = std::make_shared<ShaderMaterial>(shader);
    material->set_shader_parameter(
        "TEXTURE_LAYERS", std::make_shared<const TextureLayers>(std::vector<TextureHandle>{red, blue}));
    for (int i = 0; i < 2; ++i) {
        auto* poly = scene->add_child_as(std::make_unique<Polygon2D>());
        poly->set_polygon(square(100 + 100.0f * i, 500, 60));
        poly->set_uv({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        poly->set_texture(i == 0 ? red : blue);
        poly->set_material(material);
        poly->set_instance_data({0.0f, i == 0 ? 0.0f : 1.0f, 0.0f, 0.0f});
    }
    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 130, 530, RED);
    EXPECT_PIXEL_NEAR(img, 230, 530, (Color{0, 1, 1}));
    EXPECT_EQ(media_display().renderer()->last_stats().draw_calls, 1);
}

TEST_F(RendererTest, CachedBranchOverEarlierDrawingBlendsLikeItsItems) {
    // Something drawn before the branch: the picture is laid over it as its items would be.
    add_rect(scene, "Backdrop", {0, 560, 400, 100}, BLUE, -1);
    auto* cached = scene->add_child_as(std::make_unique<Node2D>("Cached"));
    cached->set_draw_cached(true);
    add_rect(cached, "Half", {20, 580, 60, 60}, RED.with_alpha(0.5f));
    add_rect(scene, "Direct", {220, 580, 60, 60}, RED.with_alpha(0.5f));
    for (int frame = 0; frame < 2; ++frame) {
        Image img = render_frame(*h.tree);
        EXPECT_PIXEL_NEAR(img, 50, 610, (Color{0.5f, 0, 0.5f}));
        EXPECT_TRUE(test::color_near(img.get_pixel(50, 610), img.get_pixel(250, 610))) << "frame " << frame;
        EXPECT_PIXEL_NEAR(img, 150, 610, BLUE); // the branch's see-through part leaves the backdrop
    }
}

TEST_F(RendererTest, CachedBranchFollowsACameraPanWithoutBeingDrawnAgain) {
    // A kept branch wider than the window (its strip) and a twin of its squares drawn item by item, 300
    // pixels to the right; a label outside both. First the branch is the first drawing on the window
    // (its picture is copied in), then a square on a layer below comes first (it is laid over it).
    for (bool below : {false, true}) {
        SCOPED_TRACE(below ? "over a layer below" : "first on the window");
        Viewport::main().set_canvas_transform(Transform2D::identity());
        Node* stage = scene->add_child(std::make_unique<Node>("Stage"));
        if (below) {
            auto* layer = stage->add_child_as(std::make_unique<CanvasLayer>("Below", -1));
            add_rect(layer, "Backdrop", {20, 20, 40, 40}, BLUE);
        }
        auto* board = stage->add_child_as(std::make_unique<Node2D>("Board"));
        board->set_draw_cached(true);
        add_rect(board, "Under", {100, 100, 80, 80}, RED, 1);
        Painter* over = add_rect(board, "Over", {140, 140, 80, 80}, BLUE.with_alpha(0.5f), 2);
        add_rect(board, "Strip", {-3000, 300, 8000, 30}, GREEN);
        add_rect(stage, "TwinUnder", {400, 100, 80, 80}, RED, 1);
        Painter* twin_over = add_rect(stage, "TwinOver", {440, 140, 80, 80}, BLUE.with_alpha(0.5f), 2);
        stage->add_child_as(std::make_unique<Painter>("Label", [](Painter& self) {
            self.draw_string(nullptr, {600, 500}, "Pan", HorizontalAlignment::LEFT, -1, 20, WHITE);
        }));
        struct Step {
            const char* what;
            Vector2 offset;
            float zoom;
            bool change; // the see-through squares fade
            int pictures;
            int tessellated; // items whose triangles were made again
        };
        const Step steps[] = {
            {"still", {0, 0}, 1, false, 0, 0},
            // The picture held what the window showed; moving, it is drawn once with a margin around it.
            {"pan past what the picture holds", {37, -12}, 1, false, 1, 0},
            {"pan within the margin", {45, -5}, 1, false, 0, 0},
            {"pan past the margin", {400, 0}, 1, false, 1, 0},
            // Shown on the nearest whole pixel while moving; the label's text keeps to whole pixels.
            {"pan by a fraction of a pixel", {400.4f, 0.3f}, 1, false, 0, 1},
            {"rest off the picture's pixel", {400.4f, 0.3f}, 1, false, 1, 0},
            {"zoom step", {-150, 0}, 2, false, 1, 6},
            {"still after the zoom", {-150, 0}, 2, false, 0, 0},
            {"drawing changed", {-150, 0}, 2, true, 1, 2},
            {"still after the change", {-150, 0}, 2, false, 0, 0},
        };
        for (int frame = 0; frame < 3; ++frame) // the glyphs, the picture and its triangles are made
            render_frame(*h.tree);
        for (const Step& step : steps) {
            if (step.change) {
                over->set_modulate({1, 1, 1, 0.4f});
                twin_over->set_modulate({1, 1, 1, 0.4f});
            }
            const Transform2D canvas = Transform2D::from_trs(step.offset, 0.0f, {step.zoom, step.zoom});
            Viewport::main().set_canvas_transform(canvas);
            Image img = render_frame(*h.tree);
            const auto& stats = media_display().renderer()->last_stats();
            EXPECT_EQ(stats.pictures_drawn, step.pictures) << step.what;
            EXPECT_EQ(stats.items_tessellated, step.tessellated) << step.what;
            // The kept squares look like their twins: red alone, the overlap, blue alone.
            for (Vector2 p : {Vector2{120, 120}, Vector2{160, 160}, Vector2{200, 200}}) {
                Vector2 kept = canvas.xform(p), twin = canvas.xform(p + Vector2{300, 0});
                EXPECT_TRUE(
                    test::color_near(img.get_pixel(static_cast<int>(kept.x), static_cast<int>(kept.y)),
                                     img.get_pixel(static_cast<int>(twin.x), static_cast<int>(twin.y))))
                    << step.what << " at " << p.x << ", " << p.y;
            }
            Vector2 strip = canvas.xform({700, 315});
            EXPECT_PIXEL_NEAR(img, static_cast<int>(strip.x), static_cast<int>(strip.y), GREEN);
        }
        if (below) EXPECT_PIXEL_NEAR(render_frame(*h.tree), 40, 40, BLUE);
        scene->remove_child(stage);
    }
}
