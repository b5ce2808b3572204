// A battle scene in a test tree on the manual clock, built as its scene file builds it, with the driving
// HUD of battle_player_driver.hpp (or none), and a clock that runs until a condition holds.
#pragma once

#include "battle/battle_scene.hpp"
#include "battle/support/battle_player_driver.hpp"
#include "engine/core/random.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vordane::test {

class BattleSceneFixture : public ::testing::Test {
  protected:
    void SetUp() override { Random::global().clear_script(); }
    void TearDown() override {
        set_battle_hud_factory({});
        Random::global().clear_script();
    }

    // The battle scene as its scene file builds it, with the driving HUD (or none), in the tree.
    BattleScene* build(bool with_hud = true, const std::function<void(BattleScene&)>& before = {}) {
        if (with_hud) set_battle_hud_factory([] { return std::make_unique<BattlePlayerDriver>(); });
        std::unique_ptr<BattleScene> made = BattleScene::create();
        set_battle_hud_factory({});
        if (before) before(*made);
        scene = h.tree->root()->add_child_as(std::move(made));
        driver = dynamic_cast<BattlePlayerDriver*>(scene->ui);
        return scene;
    }

    // Runs the clock until the condition holds, at most `limit` seconds; whether it came to hold.
    bool run_until(const std::function<bool()>& done, double limit, double step = 1.0 / 30.0) {
        for (double t = 0.0; t < limit; t += step) {
            if (done()) return true;
            h.advance(step, step);
        }
        return done();
    }

    TreeHarness h;
    BattleScene* scene = nullptr;
    BattlePlayerDriver* driver = nullptr;
};

} // namespace vordane::test
