// The legacy unit class (damage without transfer, signals, scale by class, falls) and the unit preview
// scene's facing cycle.
#include "battlefield/mech_entity.hpp"
#include "battlefield/mech_sprite_preview.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/sprite_2d.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vordane {
namespace {

// Records the signals of one fresh unit: every mech_damaged as a (location, points) pair in the
// order sent, and the number of mech_destroyed. Tests clear `damaged` between hits so that each
// check sees one step only.
class MechEntityDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        entity.mech_damaged.connect(
            [this](std::string location, int points) { damaged.emplace_back(std::move(location), points); });
        entity.mech_destroyed.connect([this] { ++destroyed; });
    }
    MechEntity entity;
    std::vector<std::pair<std::string, int>> damaged;
    int destroyed = 0;
};

TEST_F(MechEntityDamage, ArmFromArmorThroughStructureWithoutTransfer) {
    // The arm has 34 armor and 17 structure. Armor takes 34 of the 60 points and structure the
    // other 26, so 17 - 26 = -9: structure is not stopped at 0. Each layer sends its own signal,
    // and the left torso keeps its full 32.
    entity.take_damage("left_arm", 60);
    EXPECT_EQ(entity.get_location_armor("left_arm"), 0);
    EXPECT_EQ(entity.get_location_structure("left_arm"), -9);
    EXPECT_EQ(damaged, (std::vector<std::pair<std::string, int>>{{"left_arm", 34}, {"left_arm", 26}}));
    EXPECT_EQ(entity.arms_functional, 1);
    EXPECT_EQ(entity.get_location_armor("left_torso"), 32);

    damaged.clear();
    // The arm was already counted as lost, so a second hit must not lower arms_functional again.
    entity.take_damage("left_arm", 10); // structure no longer above 0: nothing more
    EXPECT_TRUE(damaged.empty());
    EXPECT_EQ(entity.arms_functional, 1);
    EXPECT_EQ(entity.get_location_structure("left_arm"), -9);
}

TEST_F(MechEntityDamage, SmallHitsAndUnknownLocations) {
    // 40 - 34 = 6 points reach the structure, 17 - 6 = 11, and the arm still works.
    entity.take_damage("right_arm", 40);
    EXPECT_EQ(entity.get_location_structure("right_arm"), 11);
    EXPECT_EQ(entity.arms_functional, 2);

    damaged.clear();
    entity.take_damage("head", 5);
    // One signal only, since armor stopped the whole hit: 9 - 5 = 4.
    EXPECT_EQ(damaged, (std::vector<std::pair<std::string, int>>{{"head", 5}}));
    EXPECT_EQ(entity.get_location_armor("head"), 4);
    EXPECT_EQ(entity.get_location_structure("head"), 3);

    damaged.clear();
    // A name that is no location is ignored, and reading its armor gives 0 instead of failing.
    entity.take_damage("random", 5);
    entity.take_damage("center_torso", -10); // no healing through negative damage
    EXPECT_TRUE(damaged.empty());
    EXPECT_EQ(entity.get_location_armor("center_torso"), 47);
    EXPECT_EQ(entity.get_location_armor("random"), 0);

    // The 4 armor points left and the 3 of structure cannot hold 20, and losing the head destroys
    // the unit. The signal has come exactly once over all the hits in this test.
    entity.take_damage("head", 20);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MechEntityDamage, UiDataUsesTheHundredTonMaxima) {
    // Changing the tonnage afterwards does not rescale the points: the leg still has 41 armor and
    // 21 structure, so 45 damage leaves 0 and 21 - 4 = 17.
    entity.tonnage = 20;
    entity.take_damage("left_leg", 45);
    const Dict ui = entity.get_armor_data_for_ui();
    // Three keys for a location (armor, structure, structure maximum), so 24 keys cover eight
    // locations.
    EXPECT_EQ(ui.size(), 24u);
    EXPECT_EQ(ui.get("left_leg").get_int("current", -1), 0);
    EXPECT_EQ(ui.get("left_leg").get_int("max", -1), 41);
    EXPECT_EQ(ui.get_int("left_leg_structure", -1), 17);
    EXPECT_EQ(ui.get_int("left_leg_structure_max", -1), 21);
    // A leg without armor takes half the walking points (3 - 3 / 2 = 2); running is 1.5 times that.
    EXPECT_EQ(entity.get_walk_distance(), 2);
    EXPECT_EQ(entity.get_run_distance(), 3);
}

TEST(MechEntityHeat, HeatSignalsShutdownAndDissipation) {
    MechEntity entity;
    std::vector<int> heats;
    entity.heat_changed.connect([&](int h) { heats.push_back(h); });
    entity.add_heat(12);
    // Returns the heat removed, not the heat left: 12 - 10 leaves 2, and the next call can take
    // only those 2.
    EXPECT_EQ(entity.dissipate_heat(), 10);
    EXPECT_EQ(entity.dissipate_heat(), 2);
    EXPECT_EQ(entity.dissipate_heat(), 0);
    // One entry for the gain and one for each dissipation, even the last, which had nothing to
    // remove.
    EXPECT_EQ(heats, (std::vector<int>{12, 2, 0, 0}));
    entity.add_heat(30);
    // No roll is scripted, so at 30 heat the shutdown must not depend on the dice.
    EXPECT_TRUE(entity.check_shutdown());
    EXPECT_TRUE(entity.is_shutdown);
}

TEST(MechEntityPosture, FallLandsFivePointsOnALimbOnce) {
    MechEntity entity;
    int falls = 0, stands = 0;
    entity.mech_fell.connect([&] { ++falls; });
    entity.mech_stood_up.connect([&] { ++stands; });
    Random::global().push_script({3}); // remainder 3: right arm
    entity.fall_prone();
    EXPECT_TRUE(entity.is_prone);
    // 34 - 5 = 29. Falling while already prone, or standing up while standing, sends no further
    // signal.
    EXPECT_EQ(entity.get_location_armor("right_arm"), 29);
    entity.fall_prone();
    EXPECT_EQ(falls, 1);
    entity.stand_up();
    entity.stand_up();
    EXPECT_EQ(stands, 1);
    EXPECT_FALSE(entity.is_prone);

    // A die is the draw's remainder by 6 plus one. Meeting the target passes; with the modifier of
    // 1 below, the same 5 has to reach 6 and fails.
    Random::global().push_script({2, 1}); // dice 3 + 2 = 5 against piloting 5
    EXPECT_TRUE(entity.check_piloting_skill_roll());
    Random::global().push_script({2, 1});
    EXPECT_FALSE(entity.check_piloting_skill_roll(1));
}

TEST(MechEntityPosture, RollsDrawFromTheGeneratorGiven) {
    MechEntity entity;
    entity.heat = 24;
    Random match(5);
    // Used up in call order: 2 and 1 for the piloting roll, 0 for the limb, 0 and 0 for the
    // shutdown (1 + 1 = 2), 5 and 5 for the ammunition (6 + 6 = 12). An extra or missing draw
    // anywhere shifts every later result.
    match.push_script({2, 1, 0, 0, 0, 5, 5});
    const uint64_t global_draws = Random::global().draw_count();
    EXPECT_TRUE(entity.check_piloting_skill_roll(0, match)); // 3 + 2 against piloting 5
    entity.fall_prone(match);                                // remainder 0: left leg
    EXPECT_EQ(entity.get_location_armor("left_leg"), 36);
    EXPECT_TRUE(entity.check_shutdown(match));        // 2 against 8
    EXPECT_FALSE(entity.check_ammo_explosion(match)); // 12 against 5
    EXPECT_EQ(match.draw_count(), 7u);
    // The global count is a running total, so it is compared with the value saved before. A roll
    // that ignored the generator passed in would raise it.
    EXPECT_EQ(Random::global().draw_count(), global_draws);
}

TEST(MechEntityVisual, ScaleByClassHidingAndName) {
    for (auto [tonnage, scale] : {std::pair{25, 0.8f}, std::pair{45, 1.0f}, std::pair{60, 1.4f}})
        EXPECT_EQ(MechEntity::get_scale_for_tonnage(tonnage), scale) << tonnage;

    test::TreeHarness harness;
    auto node = std::make_unique<MechEntity>();
    node->tonnage = 45;
    // Tonnage and side are set before the node enters the tree, and the sprite is found built from
    // them right afterwards: 45 tons gives the medium folder and scale 1.0, "enemy" the red
    // folder.
    node->initialize({3, 4}, "enemy");
    MechEntity* entity = harness.tree->root()->add_child_as(std::move(node));
    EXPECT_EQ(entity->get_name(), "Atlas_enemy");
    EXPECT_EQ(entity->hex_position, HexCoord(3, 4));
    EXPECT_TRUE(entity->is_in_group("mechs"));
    ASSERT_NE(entity->sprite, nullptr);
    EXPECT_EQ(entity->sprite->get_scale(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(entity->sprite->get_texture()->get_path(), "assets/sprites/mechs/red/medium/mech_0.png");

    entity->set_visibility(false);
    EXPECT_FALSE(entity->is_visible());
    // A unit the player controls is shown again by update_visual, even after it was hidden.
    entity->is_player_controlled = true;
    entity->update_visual();
    EXPECT_TRUE(entity->is_visible());
}

TEST(MechSpritePreview, CyclesEightStepsThroughSixFacings) {
    EXPECT_FALSE(SceneRegistry::instantiate("scenes/no_such_scene"));
    test::TreeHarness harness;
    MechSpritePreview* preview = harness.tree->root()->add_child_as(std::make_unique<MechSpritePreview>());
    auto images = [&] {
        // A missing texture becomes an empty path, so the comparison fails with a readable list
        // instead of dereferencing null.
        std::vector<std::string> paths;
        for (Sprite2D* s : {preview->light_mech, preview->medium_mech, preview->assault_mech})
            paths.push_back(s->get_texture() ? s->get_texture()->get_path() : "");
        return paths;
    };
    auto set = [](int image) {
        const std::string file = "/mech_" + std::to_string(image) + ".png";
        return std::vector<std::string>{"assets/sprites/mechs/red/light" + file,
                                        "assets/sprites/mechs/red/medium" + file,
                                        "assets/sprites/mechs/red/assault" + file};
    };
    EXPECT_EQ(preview->light_mech->get_position(), Vector2(200.0f, 500.0f));
    EXPECT_EQ(preview->assault_mech->get_scale(), Vector2(1.4f, 1.4f));
    EXPECT_EQ(images(), set(0));

    // Facings 1, 2, 3, 4, 5, then the counter's 6 and 7 show facings 0 and 1 again.
    const std::vector<int> expected_images = {1, 3, 4, 5, 7, 0, 1, 0};
    // Each step is two half-second advances: after the first the counter must not have moved,
    // after the second it has and the images follow. Image numbers are not facing numbers: facing
    // 2 shows mech_3 and facing 5 shows mech_7. The eighth step brings the counter back to 0.
    for (size_t step = 0; step < expected_images.size(); ++step) {
        harness.advance(0.5, 0.5);
        EXPECT_EQ(preview->current_facing, static_cast<int>(step));
        harness.advance(0.5, 0.5);
        EXPECT_EQ(images(), set(expected_images[step])) << "after " << step + 1 << " advances";
    }
    EXPECT_EQ(preview->current_facing, 0);
}

} // namespace
} // namespace vordane
