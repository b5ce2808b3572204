// The media test scene as a person would see it, probed pixel by pixel with a tolerance (pixel results
// differ between renderers, so no byte-exact golden image), plus a missing asset that shows nothing and
// is reported once.
#include "engine/core/engine_log.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_test_env.hpp"
#include "engine/media/media_test_scene.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vordane;
using vordane::test::luminance;
using vordane::test::media_display;
using vordane::test::render_frame;

TEST(MediaTestScene, ScreenshotShowsShadedTexturedAndRenderTargetHexesTextAndSprite) {
    ASSERT_TRUE(media_display().has_renderer());
    register_media_test_scene();
    test::TreeHarness h;
    h.tree->change_scene_to_file("media_test");
    h.advance(1.0 / 60.0);
    ASSERT_NE(h.tree->current_scene(), nullptr);
    Image img = render_frame(*h.tree);
    ASSERT_EQ(img.width, 1280);
    if (const char* out = std::getenv("VORDANE_MEDIA_SCREENSHOT")) {
        std::string error;
        MediaDisplay::save_png(img, out, error);
    }
    auto row = MediaTestScene::first_row_centres();
    auto at = [&](Vector2 p, float dx = 0, float dy = 0) {
        return img.get_pixel(static_cast<int>(p.x + dx), static_cast<int>(p.y + dy));
    };
    // Gradient hex: light green at the centre, darker toward the rim.
    EXPECT_TRUE(test::color_near(at(row[0]), Color{0.52f, 0.91f, 0.39f}, 0.05f))
        << test::describe(at(row[0]));
    EXPECT_LT(luminance(at(row[0], 50, 0)), luminance(at(row[0])) - 0.15f);
    // Textured hex: the brown tile, not white and not the background.
    Color tile = at(row[1], 5, 5);
    EXPECT_GT(tile.r, tile.b + 0.15f) << test::describe(tile);
    // Lit hexes: the same colour, the one facing the light far brighter.
    EXPECT_GT(luminance(at(row[2])), luminance(at(row[3])) + 0.2f);
    // Render-target hex: the orange and yellow rings drawn into the target.
    Color ring = at(row[5]);
    EXPECT_GT(ring.r, 0.85f) << test::describe(ring);
    EXPECT_LT(ring.b, 0.4f) << test::describe(ring);
    // Sprite: the red dot at the marker's centre.
    Color dot = img.get_pixel(static_cast<int>(MediaTestScene::sprite_position().x),
                              static_cast<int>(MediaTestScene::sprite_position().y) + 2);
    EXPECT_TRUE(test::color_near(dot, Color{0.914f, 0.310f, 0.216f}, 0.08f)) << test::describe(dot);
    // The symbol line: white ink somewhere along it, and ink where the emoji stand near its end.
    Vector2 text = MediaTestScene::symbol_line_position();
    int white = 0;
    for (int x = static_cast<int>(text.x); x < 700; ++x)
        for (int y = static_cast<int>(text.y) - 30; y < static_cast<int>(text.y) + 8; ++y)
            if (luminance(img.get_pixel(x, y)) > 0.9f) ++white;
    EXPECT_GT(white, 400);
}

TEST(MediaAssets, MissingTextureGivesNothingAndOneLogLine) {
    ASSERT_TRUE(media_display().is_open());
    test::TreeHarness h;
    ResourceCache& cache = ResourceCache::get();
    {
        EngineLogCapture log;
        EXPECT_FALSE(cache.exists("assets/sprites/no_such_picture.png"));
        EXPECT_EQ(cache.load_texture("assets/sprites/no_such_picture.png"), nullptr);
        EXPECT_EQ(cache.load_texture("assets/sprites/no_such_picture.png"), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, EngineLog::Level::ERROR);
        EXPECT_EQ(log.lines[0].category, "System");
        EXPECT_EQ(log.lines[0].message, "Texture not found");
        EXPECT_EQ(log.lines[0].context.get_string("path"), "assets/sprites/no_such_picture.png");
    }
    {
        // With no logger to take it, the line still reaches the engine's error output.
        EngineLog::set_sink({});
        OutputCapture capture;
        EXPECT_EQ(cache.load_texture("assets/sprites/no_such_drawing.png"), nullptr);
        EXPECT_EQ(cache.load_texture("assets/sprites/no_such_drawing.png"), nullptr);
        ASSERT_EQ(capture.errors.size(), 1u);
        EXPECT_EQ(capture.errors[0], "[SYSTEM] Texture not found | path=assets/sprites/no_such_drawing.png");
    }

    // A sprite without a texture draws nothing and the frame goes on.
    auto* sprite = h.tree->root()->add_child_as(std::make_unique<Sprite2D>("Empty", nullptr));
    sprite->set_position({5, 5});
    Image img = render_frame(*h.tree);
    EXPECT_PIXEL_NEAR(img, 5, 5, (Color{0.12f, 0.13f, 0.15f}));
    EXPECT_TRUE(cache.exists("assets/media_test/marker.svg"));
    TextureHandle svg = cache.load_texture("assets/media_test/marker.svg");
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->get_width(), 96);
}
