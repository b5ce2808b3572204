// The same battle moments as the landscape screenshots, in a 720 x 1280 portrait window of their own
// (the battle's layouts are sized from the window when they are built): battle_<moment>_720x1280.png.
#include "battle/support/battle_screenshot_probes.hpp"
#include "battle/support/battle_screenshot_tour.hpp"
#include "engine/media/media_display.hpp"
#include "engine/media/sdl_resource_backend.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace vordane;

TEST(BattleScreenshots, Portrait720x1280) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::shared_ptr<SdlResourceBackend> backend;
    if (!SdlResourceBackend::installed()) backend = SdlResourceBackend::install();
    MediaDisplay display;
    MediaDisplayOptions options;
    options.hidden = true;
    options.vsync = false;
    options.resizable = false;
    options.width = 720;
    options.height = 1280;
    ASSERT_TRUE(display.open(options)) << "no offscreen window";
    ASSERT_TRUE(display.has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
    test::TreeHarness h;
    int moments = 0;
    test::run_battle_screenshot_tour(h, [&](const test::BattleTourMoment& m) {
        display.render(*h.tree);
        std::optional<Image> frame = display.capture_frame();
        display.present();
        ASSERT_TRUE(frame.has_value());
        test::check_battle_moment(m, *frame, "720x1280");
        ++moments;
    });
    EXPECT_EQ(moments, 5);
}
