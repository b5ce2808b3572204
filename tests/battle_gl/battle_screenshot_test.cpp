// The battle scene drawn by the real renderer under the offscreen GL driver at 1280 x 720, at the
// moments of one battle: deployment with its zone, the initiative screen, a movement preview, a beam in
// flight and the end of the battle. The screenshots are saved as battle_<moment>_1280x720.png in the
// build tree's screenshots folder (or $VORDANE_SCREENSHOT_DIR) and probed.
#include "battle/support/battle_screenshot_probes.hpp"
#include "battle/support/battle_screenshot_tour.hpp"
#include "support/shared_display.hpp"

#include <gtest/gtest.h>

using namespace vordane;

TEST(BattleScreenshots, Landscape1280x720) {
    ASSERT_TRUE(test::shared_display().is_open()) << "no offscreen window";
    ASSERT_TRUE(test::shared_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
    test::TreeHarness h;
    int moments = 0;
    test::run_battle_screenshot_tour(h, [&](const test::BattleTourMoment& m) {
        Image frame = test::render_frame(*h.tree);
        test::check_battle_moment(m, frame, "1280x720");
        ++moments;
    });
    EXPECT_EQ(moments, 5);
}
