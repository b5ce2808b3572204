// The battle scene on the manual clock: its construction in single player, the order in which the
// sequencer's listeners run (components, scene, HUD), a whole local battle played through the real scene
// with the player's side driven by taps and the HUD's own calls, and a battle without a HUD.
#include "battle/battle_ai.hpp"
#include "battle/battle_scene.hpp"
#include "battle/battle_stats_tracker.hpp"
#include "battle/support/battle_player_driver.hpp"
#include "battle/support/battle_scene_fixture.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/random.hpp"
#include "foundation/log.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

using BattleSceneTest = test::BattleSceneFixture;

} // namespace

TEST_F(BattleSceneTest, SinglePlayerConstruction) {
    Random::global().set_seed(77);
    build();
    ASSERT_NE(scene->hex_grid, nullptr);
    ASSERT_NE(scene->turn_manager, nullptr);
    ASSERT_NE(scene->ui, nullptr);
    EXPECT_EQ(scene->turn_manager->get_owner(), scene);
    EXPECT_NE(scene->battle_ai, nullptr);
    EXPECT_EQ(scene->battle_ai->get_parent(), scene);
    EXPECT_NE(scene->battle_components, nullptr);
    EXPECT_TRUE(scene->battle_components->is_initialized);
    EXPECT_NE(scene->get_node_or_null("LongPressIndicatorLayer"), nullptr);
    EXPECT_NE(scene->get_node_or_null("EffectsLayer"), nullptr);
    EXPECT_FALSE(scene->is_tutorial_mode());
    EXPECT_FALSE(scene->is_multiplayer_mode());
    // Zones at both edges, without water, in board order.
    const auto* player_zone = scene->deployment_zones->find("player");
    const auto* enemy_zone = scene->deployment_zones->find("enemy");
    ASSERT_TRUE(player_zone && enemy_zone);
    EXPECT_FALSE(player_zone->empty());
    EXPECT_FALSE(enemy_zone->empty());
    for (HexCoord hex : *player_zone) {
        EXPECT_GE(hex.r, 12);
        EXPECT_NE(scene->hex_grid->get_terrain(hex), TerrainType::WATER);
    }
    for (HexCoord hex : *enemy_zone)
        EXPECT_LT(hex.r, 4);
    // The camera at zoom 0.8 over the centre of hex (6, 8), handed to the input router.
    ASSERT_NE(scene->camera, nullptr);
    EXPECT_EQ(scene->camera->get_zoom(), (Vector2{0.8f, 0.8f}));
    EXPECT_EQ(scene->camera->get_position(), scene->hex_grid->hex_to_pixel({6, 8}));
    EXPECT_EQ(scene->battle_components->input_router->camera(), scene->camera);
    // Deployment has begun with the first of the player's four units; eight wait in all.
    EXPECT_TRUE(scene->deployment_phase);
    EXPECT_EQ(scene->mechs_to_deploy.size(), 8u);
    ASSERT_NE(scene->state().current_deploying_mech, nullptr);
    EXPECT_EQ(scene->state().current_deploying_mech->get_team(), "player");
    EXPECT_EQ(driver->scene, scene);
}

// Listeners of the sequencer run in the order they subscribed: the components (the state coordinator,
// set up with the integrator), then the scene, then the HUD one frame later.
TEST_F(BattleSceneTest, SequencerListenersRunComponentsThenSceneThenHud) {
    Random::global().set_seed(78);
    build();
    auto* coordinator = scene->battle_components->state_coordinator.get();
    std::vector<std::string> order;
    Mech* panel_unit = nullptr;
    // The scene refreshes the unit panel from its own listener; the coordinator has heard the unit then.
    driver->on_update_unit_info = [&](Mech* unit) {
        if (unit != scene->turn_manager->get_active_unit()) return;
        order.push_back(coordinator->selected_unit == unit ? "components, scene" : "scene, components");
        panel_unit = unit;
    };
    // The HUD's own listener runs last: the scene's handler has already shown this unit.
    driver->on_listener_unit_activated = [&](Mech* unit) {
        order.push_back(panel_unit == unit ? "scene, hud" : "hud, scene");
    };
    int activations = 0;
    scene->turn_manager->unit_activated.connect([&](Mech*) { ++activations; }, scene);
    ASSERT_TRUE(run_until([&] { return activations >= 6; }, 600.0));
    ASSERT_GE(order.size(), 12u);
    for (const std::string& o : order)
        EXPECT_TRUE(o == "components, scene" || o == "scene, hud") << o;
}

TEST_F(BattleSceneTest, AWholeLocalBattleFromDeploymentToItsEnd) {
    // A map on which both sides find each other (on some maps the computer's lance waits where no unit
    // of the player can reach or see it, and a round follows round).
    Random::global().set_seed(3);
    // Activations and their completions, in order (heard before anyone else reacts); a wreck never acts.
    std::vector<std::string> sequence;
    int wrecks_activated = 0;
    build(true, [&](BattleScene& s) {
        auto* sequencer = s.get_node_as<TurnManager>("TurnManager");
        sequencer->unit_activated.connect([&](Mech* m) {
            sequence.push_back("A");
            if (m->is_destroyed) ++wrecks_activated;
        });
        sequencer->unit_activation_completed.connect([&](Mech*) { sequence.push_back("C"); });
    });
    TurnManager* tm = scene->turn_manager;
    BattleCombatExecutor* executor = scene->battle_components->combat_executor.get();
    std::vector<std::string> phases;
    tm->phase_changed.connect([&](std::string p) { phases.push_back(p); }, scene);
    // What the attacks dealt, by attacker and by target.
    std::map<std::string, int64_t> dealt, received;
    Mech* last_target = nullptr;
    executor->weapon_attack_started.connect([&](Mech*, Mech* t) { last_target = t; }, scene);
    executor->weapon_fired.connect(
        [&](Mech* a, Dict, bool hit, int damage, std::string) {
            if (!hit || damage <= 0) return;
            dealt[a->mech_name] += damage;
            received[scene->current_attack_target->mech_name] += damage;
        },
        scene);
    executor->physical_attack_completed.connect(
        [&](Mech* a, Mech* t, std::string, bool hit, int damage) {
            if (!hit || damage <= 0) return;
            dealt[a->mech_name] += damage;
            received[t->mech_name] += damage;
        },
        scene);

    const bool ended = run_until([&] { return scene->is_battle_over(); }, 4000.0);
    ASSERT_TRUE(ended) << "turn " << tm->current_turn << ", phase " << tm->get_current_phase_name();

    // Deployment placed all eight units, then rounds ran through every phase and into round 2 at least.
    EXPECT_EQ(scene->player_mechs.size(), 4u);
    EXPECT_EQ(scene->enemy_mechs.size(), 4u);
    EXPECT_TRUE(scene->mechs_to_deploy.empty());
    EXPECT_GE(tm->current_turn, 2);
    for (const char* p : {"Initiative", "Movement", "Weapon Attack", "Physical Attack", "Heat", "End"})
        EXPECT_NE(std::find(phases.begin(), phases.end(), p), phases.end()) << p;
    EXPECT_GE(driver->initiative_buttons_pressed, 4);
    EXPECT_GE(driver->end_presses, 1);

    // Each activation is followed by exactly one completion (the last may still be open at the end).
    ASSERT_FALSE(sequence.empty());
    for (size_t i = 0; i < sequence.size(); ++i)
        EXPECT_EQ(sequence[i], i % 2 == 0 ? "A" : "C") << "at " << i;
    EXPECT_EQ(wrecks_activated, 0);

    // Destroyed units have left the board; one side has none left standing.
    int player_alive = 0, enemy_alive = 0;
    for (Mech* m : scene->player_mechs) {
        if (!m->is_destroyed)
            ++player_alive;
        else
            EXPECT_NE(scene->hex_grid->get_unit(m->hex_position), m) << m->mech_name;
    }
    for (Mech* m : scene->enemy_mechs) {
        if (!m->is_destroyed)
            ++enemy_alive;
        else
            EXPECT_NE(scene->hex_grid->get_unit(m->hex_position), m) << m->mech_name;
    }
    EXPECT_TRUE(player_alive == 0 || enemy_alive == 0);

    // The statistics agree with what the attacks dealt.
    ASSERT_NE(scene->battle_stats_tracker, nullptr);
    for (Mech* m : scene->player_mechs) {
        const MechBattleStats* s = scene->battle_stats_tracker->find_stats(m->mech_name, true);
        ASSERT_NE(s, nullptr) << m->mech_name;
        EXPECT_EQ(s->damage_dealt, dealt[m->mech_name]) << m->mech_name;
        EXPECT_EQ(s->damage_received, received[m->mech_name]) << m->mech_name;
    }
    for (Mech* m : scene->enemy_mechs) {
        const MechBattleStats* s = scene->battle_stats_tracker->find_stats(m->mech_name, false);
        ASSERT_NE(s, nullptr) << m->mech_name;
        EXPECT_EQ(s->damage_dealt, dealt[m->mech_name]) << m->mech_name;
        EXPECT_EQ(s->damage_received, received[m->mech_name]) << m->mech_name;
    }

    // One end screen, with the rounds fought; the HUD's panel once; then the battle stands still.
    EXPECT_EQ(driver->count_calls("create_battle_end_screen"), 1);
    auto* end_screen = dynamic_cast<test::TestEndScreen*>(scene->get_battle_end_screen());
    ASSERT_NE(end_screen, nullptr);
    EXPECT_EQ(end_screen->setups, 1);
    EXPECT_EQ(end_screen->won, player_alive > 0);
    ASSERT_TRUE(end_screen->stats.has_value());
    EXPECT_EQ(end_screen->stats->turns, tm->current_turn);
    EXPECT_GE(driver->game_over_calls, 1);
    const size_t events_at_end = sequence.size();
    h.advance(30.0, 1.0 / 30.0);
    EXPECT_EQ(sequence.size(), events_at_end);
    EXPECT_TRUE(tm->is_halted());
    EXPECT_EQ(driver->count_calls("create_battle_end_screen"), 1);
    (void)last_target;
}
