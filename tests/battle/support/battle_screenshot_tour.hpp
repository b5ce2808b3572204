// One battle played through the real scene, stopped at the moments worth a screenshot: deployment with
// its zone, the initiative screen with its results, a movement preview, a beam in flight and the end of
// the battle. The caller renders each moment (a GL window of its own size) and probes the picture.
#pragma once

#include "battle/battle_combat_executor.hpp"
#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/support/battle_player_driver.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ui/button.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace vordane::test {

struct BattleTourMoment {
    std::string name;
    BattleScene* scene;
    BattlePlayerDriver* driver;
};

// Plays the battle and calls `shoot` at each moment (in this order: deployment, initiative,
// movement_preview, beam, end).
inline void run_battle_screenshot_tour(TreeHarness& h,
                                       const std::function<void(const BattleTourMoment&)>& shoot) {
    Random::global().set_seed(3);
    HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
    set_battle_hud_factory([] { return std::make_unique<BattlePlayerDriver>(); });
    BattleScene* scene = h.tree->root()->add_child_as(BattleScene::create());
    set_battle_hud_factory({});
    auto* driver = dynamic_cast<BattlePlayerDriver*>(scene->ui);
    ASSERT_NE(driver, nullptr);
    auto run_until = [&](const std::function<bool()>& done, double limit) {
        for (double t = 0.0; t < limit && !done(); t += 1.0 / 30.0)
            h.advance(1.0 / 30.0, 1.0 / 30.0);
        return done();
    };
    auto moment = [&](const char* name) { shoot({name, scene, driver}); };

    // Deployment: two of the player's units placed, the third being placed on the green zone.
    ASSERT_TRUE(run_until([&] { return scene->player_mechs.size() == 2; }, 30.0));
    driver->playing = false;
    h.advance(0.3);
    // Zoomed out over the zone, as a player pans and turns the wheel to see all of it.
    Vector2 centre;
    const auto& zone = *scene->deployment_zones->find("player");
    for (HexCoord hex : zone)
        centre = centre + scene->hex_grid->hex_to_pixel(hex);
    centre = centre * (1.0f / static_cast<float>(zone.size()));
    scene->camera->set_zoom({0.55f, 0.55f});
    scene->camera->set_position(scene->hex_grid->get_global_position() + centre);
    scene->camera->reset_smoothing();
    h.advance(0.1);
    moment("deployment");
    driver->playing = true;

    // The initiative screen with its results and START.
    driver->hold_initiative_start = true;
    ASSERT_TRUE(run_until(
        [&] {
            auto* screen = dynamic_cast<InitiativeScreen*>(scene->get_node_or_null("InitiativeScreen"));
            return screen && screen->continue_button->is_visible() &&
                   screen->continue_button->get_modulate().a > 0.99f;
        },
        60.0));
    moment("initiative");
    driver->hold_initiative_start = false;

    // A movement preview: the reach in blue, the path to the tapped hex in amber, awaiting "Confirm
    // Movement".
    driver->play_turns = false;
    TurnManager* tm = scene->turn_manager;
    ASSERT_TRUE(run_until(
        [&] {
            Mech* unit = tm->get_active_unit();
            return tm->current_phase == GameEnums::TurnPhase::MOVEMENT && unit &&
                   scene->_is_player_unit(unit) && driver->movement_selector_unit == unit;
        },
        60.0));
    Mech* unit = tm->get_active_unit();
    scene->select_movement_type(2);
    h.advance(0.3);
    HexCoord destination = unit->hex_position;
    int best = std::numeric_limits<int>::max();
    for (HexCoord hex : scene->state().reachable_hexes) {
        if (scene->hex_grid->get_unit(hex)) continue;
        for (Mech* enemy : scene->enemy_mechs) {
            const int d = hex_distance(hex, enemy->hex_position);
            if (d >= 2 && d < best) {
                best = d;
                destination = hex;
            }
        }
    }
    driver->tap_hex(destination);
    h.advance(0.3);
    ASSERT_TRUE(scene->state().pending_move_confirmation);
    moment("movement_preview");
    driver->play_turns = true;
    driver->press_confirm();

    // A beam in flight: a laser shot, some 0.1 s after it left the muzzle.
    bool laser = false;
    scene->battle_components->combat_executor->animation_manager->animation_started.connect(
        [&](Node2D*, Node2D*, std::string label) {
            if (label.find("Laser") != std::string::npos) laser = true;
        },
        scene);
    ASSERT_TRUE(run_until([&] { return laser; }, 600.0));
    h.advance(0.1, 1.0 / 60.0);
    moment("beam");

    // The end of the battle behind its end screen.
    ASSERT_TRUE(run_until([&] { return scene->is_battle_over(); }, 4000.0));
    h.advance(1.0);
    moment("end");

    HexGrid::set_drawing_factory({});
}

} // namespace vordane::test
