// The media layer in the program's main loop: a screenshot run opens a window, shows the first scene,
// writes the PNG after the asked number of frames and ends the program with success.
#include "engine/core/host.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/media/media_layer.hpp"
#include "engine/media/media_test_env.hpp"
#include "engine/media/media_test_scene.hpp"
#include "foundation/program.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace vordane;

TEST(MediaLayer, ScreenshotRunSavesThePictureAndQuits) {
    ASSERT_TRUE(test::media_display().has_renderer());
    register_media_test_scene();
    Host::get().clear_quit_request();
    std::string path =
        (std::filesystem::path(std::getenv("VORDANE_USER_DIR") ? std::getenv("VORDANE_USER_DIR") : "/tmp") /
         "media_layer_shot.png")
            .string();
    std::filesystem::remove(path);

    MediaLayerOptions options;
    options.display.hidden = true;
    options.display.width = 320;
    options.display.height = 200;
    options.display.vsync = false;
    options.screenshot_path = path;
    options.screenshot_frames = 3;
    ProgramOptions program_options;
    program_options.first_scene = "media_test";
    program_options.sleep = [](std::chrono::nanoseconds) {};
    int code = 0;
    {
        Program program(program_options);
        auto layer = std::make_unique<MediaLayer>(options);
        MediaLayer* media = layer.get();
        program.add_layer(std::move(layer));
        code = program.run();
        EXPECT_EQ(program.frames_run(), 3u);
        EXPECT_FALSE(media->display().is_open()); // closed at shutdown
    }
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The picture is the window's size; the test's own window keeps working afterwards.
    ResourceCache::get().clear();
    TextureHandle shot = ResourceCache::get().load_texture(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->get_width(), 320);
    EXPECT_EQ(shot->get_height(), 200);
    Host::get().clear_quit_request();
    Viewport::main().set_size(test::media_display().get_width(), test::media_display().get_height());
}
