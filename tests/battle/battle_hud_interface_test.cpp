// The battle's HUD interface through the recording HUD the battle tests share: a HUD node found by the
// scene is usable through BattleHud alone, and the HUD factory installed by the HUD layer is the one the
// battle gets back.
#include "battle/battle_ai_host.hpp"
#include "battle/battle_hud.hpp"
#include "battle/battle_hud_host.hpp"
#include "battle/battle_integrator_host.hpp"
#include "battle/battle_scene_paths.hpp"
#include "battle/battle_tutorial.hpp"
#include "battle/support/recording_battle_hud.hpp"
#include "battle/turn_manager_owner.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace vordane;

TEST(BattleHudInterface, HudNodeIsReachedThroughTheInterface) {
    std::unique_ptr<Node> node = std::make_unique<test::RecordingBattleHud>();
    auto* hud = dynamic_cast<BattleHud*>(node.get());
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->get_hud_root(), node.get());
    hud->add_combat_message("hello", colors::CYAN);
    hud->update_phase_info("Movement");
    auto* recording = static_cast<test::RecordingBattleHud*>(node.get());
    ASSERT_EQ(recording->messages.size(), 1u);
    EXPECT_EQ(recording->messages[0], (test::LogLine{"hello", colors::CYAN}));
    EXPECT_EQ(recording->calls.back(), "update_phase_info Movement");
}

TEST(BattleHudInterface, InstalledFactoryIsTheBattlesFactory) {
    EXPECT_FALSE(get_battle_hud_factory());
    set_battle_hud_factory([] { return std::make_unique<test::RecordingBattleHud>(); });
    ASSERT_TRUE(get_battle_hud_factory());
    std::unique_ptr<Node> made = get_battle_hud_factory()();
    EXPECT_NE(dynamic_cast<BattleHud*>(made.get()), nullptr);
    set_battle_hud_factory({});
    EXPECT_FALSE(get_battle_hud_factory());
}
