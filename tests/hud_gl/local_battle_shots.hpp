// The set-up both GL tests of the HUD over a real local battle share: the board drawn by its GL drawing,
// the bars and glyphs over units, the screen at the test's size; each shot saved as
// <prefix>_<what>_<W>x<H>.png and remembered by its name.
#pragma once

#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/random.hpp"
#include "engine/core/viewport.hpp"
#include "hud/mech_status_indicators.hpp"
#include "support/screenshot.hpp"
#include "support/test_env.hpp"

#include <set>
#include <string>

namespace vordane::test {

class LocalBattleShots : public ::testing::Test, public ScreenSizeParam {
  protected:
    explicit LocalBattleShots(std::string prefix) : _prefix(std::move(prefix)) {}

    void SetUp() override {
        ASSERT_TRUE(display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        MechStatusIndicators::install();
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
        Viewport::main().set_size(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
    }
    void TearDown() override {
        h.tree->set_pause(false);
        HexGrid::set_drawing_factory({});
        Mech::set_status_indicators_factory({});
        Random::global().clear_script();
        Viewport::main().set_size(1280, 720);
    }
    Image shoot(const std::string& what) {
        h.tree->process_frame(0.0);
        Image img = shoot_png(*h.tree, size(), shot_name(_prefix, what, size()));
        shots.insert(what);
        return img;
    }

    TreeHarness h;
    std::set<std::string> shots;

  private:
    std::string _prefix;
};

} // namespace vordane::test
