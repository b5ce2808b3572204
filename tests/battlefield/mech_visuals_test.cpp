// The battle unit's looks: sprite lookup by class and facing, draw order, hiding, posture tints, the
// badges and the effect animations at chosen moments of a manual clock.
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_sprite_manager.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/tween.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <variant>

namespace vordane {
namespace {

// Tests what a unit shows: first the sprite lookup and the draw-order arithmetic as plain
// calculations, then units in a scene tree, where entering builds their child sprites. Animations
// are sampled by advancing the harness clock and comparing color, scale and position with values
// worked out from the tween durations. The advances add up, so an expected value depends on the
// time already spent before it. Two tints have to be kept apart: the unit's own, which carries
// side and posture, and the sprite's, which carries the shutdown grey and the heat glow.
constexpr float EPS = 1e-3f;

void expect_color(const Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, EPS);
    EXPECT_NEAR(c.g, g, EPS);
    EXPECT_NEAR(c.b, b, EPS);
    EXPECT_NEAR(c.a, a, EPS);
}

TEST(MechSpriteManager, FacingTableAndClasses) {
    // Six facings are mapped onto image numbers that run from 0 to 7, so numbers 2 and 6 are
    // skipped and a facing must not be used as an image number directly.
    EXPECT_EQ(MechSpriteManager::FACING_TO_SPRITE, (std::array<int, 6>{0, 1, 3, 4, 5, 7}));

    struct Case {
        int tonnage;
        MechSpriteManager::MechClass expected;
    };
    // The pairs 35/36 and 55/56 pin the class limits: 35 is still light and 55 still medium.
    // Tonnages beyond the usual range stay in the nearest class.
    for (const Case& c : {Case{15, MechSpriteManager::LIGHT}, Case{35, MechSpriteManager::LIGHT},
                          Case{36, MechSpriteManager::MEDIUM}, Case{40, MechSpriteManager::MEDIUM},
                          Case{55, MechSpriteManager::MEDIUM}, Case{56, MechSpriteManager::ASSAULT},
                          Case{130, MechSpriteManager::ASSAULT}})
        EXPECT_EQ(MechSpriteManager::get_mech_class(c.tonnage), c.expected) << c.tonnage;
}

TEST(MechSpriteManager, PathsFollowFacingModuloSixIncludingNegativeFacings) {
    MechSpriteManager manager;
    struct Case {
        int tonnage;
        int facing;
        const char* path;
    };
    // The facing is reduced to 0 to 5 before the table lookup. The % operator of C++ keeps the
    // sign, so -13 % 6 is -1 and would index outside the table; adding 6 gives facing 5 and image
    // 7.
    for (const Case& c : {Case{100, 2, "assets/sprites/mechs/red/assault/mech_3.png"},
                          Case{25, 7, "assets/sprites/mechs/red/light/mech_1.png"},
                          Case{50, 5, "assets/sprites/mechs/red/medium/mech_7.png"},
                          Case{50, 3, "assets/sprites/mechs/red/medium/mech_4.png"},
                          // A facing from outside may be negative: -1 is facing 5, -6 facing 0.
                          Case{100, -1, "assets/sprites/mechs/red/assault/mech_7.png"},
                          Case{100, -6, "assets/sprites/mechs/red/assault/mech_0.png"},
                          Case{100, -13, "assets/sprites/mechs/red/assault/mech_7.png"}})
        EXPECT_EQ(manager.get_sprite_path(c.tonnage, c.facing), c.path) << c.tonnage << " " << c.facing;
}

TEST(MechSpriteManager, LoadsOncePerPathAndCachesNothingForMissingImages) {
    MechSpriteManager manager;
    TextureHandle first = manager.get_sprite_for_mech(100, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_path(), "assets/sprites/mechs/red/assault/mech_3.png");
    // The cache goes by path, so facings 2 and 8 share one texture handle and one entry.
    EXPECT_EQ(manager.get_sprite_for_mech(100, 8), first); // facing 8 is facing 2
    EXPECT_EQ(manager.get_cache().size(), 1u);
    manager.clear_cache();
    EXPECT_TRUE(manager.get_cache().empty());

    MechSpriteManager missing("assets/no_such_folder/");
    // A failed load returns null and leaves no entry, so a null handle is never served from the
    // cache.
    EXPECT_EQ(missing.get_sprite_for_mech(100, 0), nullptr);
    EXPECT_TRUE(missing.get_cache().empty());
}

TEST(MechDrawOrder, DepthFromScreenYAndElevationWithinTheCanvasRange) {
    struct Case {
        // Worked case: 500.7 is cut to 500, two levels add 2000 and the lift adds 250, which makes
        // 2750. Truncation goes towards zero, so -0.9 counts as 0 and gives 250 rather than 249.
        // 3846.5 lands exactly on the limit, 3846 + 250 = 4096. NaN counts as 0, since converting
        // it to int is undefined in C++.
        float y;
        int elevation;
        int expected;
    };
    // y truncated + 1000 per level above ground + 250, clamped.
    for (const Case& c :
         {Case{500.7f, 2, 2750}, Case{300.0f, 1, 1550}, Case{0.0f, 0, 250}, Case{-0.9f, 0, 250},
          // Below ground level sorts as on the ground, not under every hex.
          Case{300.0f, -1, 550}, Case{1500.0f, 3, 4096}, Case{3846.5f, 0, 4096}, Case{-4500.0f, 0, -4096},
          Case{100.0f, 2000000, 4096}, Case{NAN, 1, 1250}})
        EXPECT_EQ(Mech::compute_draw_order(c.y, c.elevation), c.expected) << c.y << " " << c.elevation;
}

// Terrain keys are the surfaces' screen depths (tops at ground y + 20, decorators at centre y + 210,
// highlights 100 over their hex): none of the hex a unit stands on, nor of the hex south of it that its
// picture overlaps, may draw over the unit.
TEST(MechDrawOrder, GroundUnitDrawsOverTheTerrainItOverlaps) {
    // A level raises the picture by 10 pixels, hence the smaller y. The tightest case is elevation
    // 0: the unit has 700 + 250 = 950, and the highest terrain key is 700 + 110.85 + 121, cut to
    // 931. Lowering the lift by 19 or more would let that terrain cover the unit.
    for (int elevation : {-1, 0, 1, 2}) {
        const float ground_y = 700.0f;
        const float unit_y = ground_y - 10.0f * elevation;
        const int unit = Mech::compute_draw_order(unit_y, elevation);
        const float south = ground_y + 110.85f;
        for (float terrain_key : {ground_y + 20.0f, ground_y + 210.0f, south + 20.0f, south + 121.0f})
            EXPECT_GT(unit, static_cast<int>(terrain_key)) << elevation;
    }
    // Higher ground still wins over lower ground in front of it.
    EXPECT_GT(Mech::compute_draw_order(600.0f, 1), Mech::compute_draw_order(800.0f, 0));
}

TEST(MechDrawOrder, PositionAndOrderComeFromTheBoard) {
    HexGrid grid;
    grid.hex_data = HexCellMap(12, 16);
    Mech unit;
    unit.update_visual_position(&grid);
    EXPECT_EQ(unit.get_position(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(unit.get_z_index(), Mech::UNIT_DEPTH_LIFT);

    grid.hex_data.at({2, 3}).elevation = 2;
    // The grid is moved away from the origin so that the test notices if its own offset is left
    // out of the unit's position or its depth.
    grid.set_position({10.0f, 20.0f});
    unit.hex_position = {2, 3};
    unit.update_visual_position(&grid);
    const Vector2 expected = grid.hex_to_pixel({2, 3}, true) + Vector2(10.0f, 20.0f);
    EXPECT_EQ(unit.get_position(), expected);
    EXPECT_EQ(unit.get_z_index(), static_cast<int>(expected.y) + 2000 + Mech::UNIT_DEPTH_LIFT);

    // Deep in the map a high hex would order past the canvas limit.
    grid.hex_data.at({11, 15}).elevation = 4;
    unit.hex_position = {11, 15};
    unit.update_visual_position(&grid);
    EXPECT_EQ(unit.get_z_index(), 4096);

    // Without a board only a redraw is asked for.
    unit.set_position({5.0f, 5.0f});
    unit.update_visual_position(nullptr);
    EXPECT_EQ(unit.get_position(), Vector2(5.0f, 5.0f));
    EXPECT_TRUE(unit.is_redraw_queued());
}

class MechInTree : public ::testing::Test {
  protected:
    // Tonnage and side are set before the unit is added, because entering the tree builds the
    // sprite from them. The tree then owns the unit; the raw pointer is taken before the move, and
    // the returned reference is valid as long as the harness keeps the node.
    Mech& add_unit(int tonnage, bool player_controlled) {
        auto node = std::make_unique<Mech>();
        node->tonnage = tonnage;
        node->is_player_controlled = player_controlled;
        Mech* raw = node.get();
        harness.tree->root()->add_child(std::move(node));
        return *raw;
    }
    // Gives an empty string for a unit without a sprite or texture, so a missing picture fails the
    // comparison instead of dereferencing null.
    std::string sprite_path(const Mech& unit) const {
        return unit.sprite && unit.sprite->get_texture() ? unit.sprite->get_texture()->get_path() : "";
    }
    test::TreeHarness harness;
};

TEST_F(MechInTree, EnteringTheTreeBuildsPictureAndSmokeAfterTheDefaultWeapons) {
    Mech& unit = add_unit(100, true);
    EXPECT_EQ(unit.weapons.size(), 4u);
    ASSERT_NE(unit.sprite, nullptr);
    ASSERT_TRUE(unit.sprite_manager);
    EXPECT_EQ(unit.sprite->get_z_index(), 1);
    EXPECT_EQ(sprite_path(unit), "assets/sprites/mechs/red/assault/mech_0.png");
    ASSERT_NE(unit.smoke_sprite, nullptr);
    EXPECT_EQ(unit.smoke_sprite->get_name(), "SmokeEffect");
    EXPECT_EQ(unit.smoke_sprite->get_z_index(), 10);
    EXPECT_EQ(unit.smoke_sprite->get_position(), Vector2(0.0f, -20.0f));
    EXPECT_EQ(unit.smoke_sprite->get_scale(), Vector2(1.5f, 1.5f));
    // The smoke sprite exists from the start but is fully transparent until a shutdown animates
    // it.
    EXPECT_EQ(unit.smoke_sprite->get_modulate().a, 0.0f);
    // No HUD factory installed here: no indicators.
    EXPECT_EQ(unit.status_indicators, nullptr);
}

TEST_F(MechInTree, FacingPicksTheImageOfTheSet) {
    Mech& unit = add_unit(100, true);
    struct Case {
        int facing;
        const char* image;
    };
    for (const Case& c :
         {Case{2, "mech_3.png"}, Case{5, "mech_7.png"}, Case{-1, "mech_7.png"}, Case{3, "mech_4.png"}}) {
        // Writing the field changes no picture by itself, so the refresh is called by hand. It
        // also has to cope with a raw -1, since a direct assignment does not normalize the facing.
        unit.facing = c.facing;
        unit.update_facing_visual();
        EXPECT_EQ(sprite_path(unit), std::string("assets/sprites/mechs/red/assault/") + c.image) << c.facing;
    }
    // This path normalizes the facing before storing it and refreshes the picture on its own: -2
    // becomes 4, which the table maps to image 5.
    unit.change_facing(-2, true); // stored as 4
    EXPECT_EQ(unit.facing, 4);
    EXPECT_EQ(sprite_path(unit), "assets/sprites/mechs/red/assault/mech_5.png");
}

TEST_F(MechInTree, HiddenEnemyStaysHiddenWithEverythingItDraws) {
    Mech& enemy = add_unit(50, false);
    enemy.set_visibility(false);
    EXPECT_FALSE(enemy.is_visible());
    // The child sprites are hidden through their parent, so the check asks for visibility in the
    // tree and not for the sprite's own flag.
    EXPECT_FALSE(enemy.sprite->is_visible_in_tree());
    EXPECT_FALSE(enemy.smoke_sprite->is_visible_in_tree());

    // Turning, moving and heat refreshes do not reveal it.
    enemy.facing = 3;
    enemy.update_facing_visual();
    enemy.add_heat(5);
    enemy.set_is_shutdown(true);
    // The explosion sprite is still created while the unit is hidden; as a child of the hidden
    // unit it cannot be seen.
    enemy.show_explosion_effect();
    EXPECT_FALSE(enemy.is_visible());
    EXPECT_FALSE(enemy.explosion_sprite->is_visible_in_tree());

    enemy.set_visibility(true);
    EXPECT_TRUE(enemy.is_visible());
    // The turn made while hidden was applied to the sprite, so the unit reappears with the image
    // for facing 3.
    EXPECT_EQ(sprite_path(enemy), "assets/sprites/mechs/red/medium/mech_4.png");

    Mech& own = add_unit(50, true);
    // Hiding applies to enemies only: the call is ignored for a unit the player controls.
    own.set_visibility(false);
    EXPECT_TRUE(own.is_visible());
}

TEST_F(MechInTree, PostureTints) {
    Mech& unit = add_unit(100, true);
    unit.is_prone = true;
    unit._update_sprite();
    // The turn is applied to the sprite and the shade to the whole unit, so the unit's own
    // drawing, such as its name, is not rotated.
    EXPECT_FLOAT_EQ(unit.sprite->get_rotation_degrees(), 90.0f);
    expect_color(unit.get_modulate(), 0.7f, 0.7f, 0.7f, 1.0f);

    unit.is_prone = false;
    unit._update_sprite();
    EXPECT_FLOAT_EQ(unit.sprite->get_rotation_degrees(), 0.0f);
    expect_color(unit.get_modulate(), 1, 1, 1, 1);

    unit.set_is_shutdown(true);
    unit._update_sprite();
    expect_color(unit.get_modulate(), 0.5f, 0.5f, 0.5f, 1.0f);

    // A hit flash owns the unit's tint; only the turn follows the posture.
    unit.set_modulate(Color(1, 0, 0));
    unit.is_in_visual_effect = true;
    unit.is_prone = true;
    unit._update_sprite();
    expect_color(unit.get_modulate(), 1, 0, 0, 1);
    EXPECT_FLOAT_EQ(unit.sprite->get_rotation_degrees(), 90.0f);
}

TEST_F(MechInTree, ASideTintSurvivesEveryRefreshAndIsShadedByPosture) {
    // Tinted before it enters the tree, as the online battle does with the units the server builds.
    auto node = std::make_unique<Mech>();
    node->tonnage = 50;
    node->is_player_controlled = false;
    // The tint is kept apart from the current modulate and multiplied by the posture's shade at
    // every refresh. A prone unit gets 0.7 * 1.0 in red and 0.7 * 0.7 = 0.49 in green and blue.
    node->set_team_tint(Color(1.0f, 0.7f, 0.7f));
    Mech& unit = *node;
    harness.tree->root()->add_child(std::move(node));
    expect_color(unit.get_modulate(), 1.0f, 0.7f, 0.7f, 1.0f);
    struct Step {
        const char* what;
        std::function<void()> act;
        float shade;
    };
    // The steps run on the same unit in this order, each starting from the state the one before it
    // left. That shows shades do not pile up: after prone and shut down, the restart must bring
    // back the plain side tint.
    const Step steps[] = {
        {"a turn", [&] { unit.change_facing(3); }, 1.0f},
        {"a facing redraw", [&] { unit.update_facing_visual(); }, 1.0f},
        {"hidden and seen again",
         [&] {
             unit.set_visibility(false);
             unit.set_visibility(true);
         },
         1.0f},
        {"prone",
         [&] {
             unit.is_prone = true;
             unit.update_facing_visual();
         },
         0.7f},
        {"standing, shut down",
         [&] {
             unit.is_prone = false;
             unit.set_is_shutdown(true);
             unit.update_facing_visual();
         },
         0.5f},
        {"restarted",
         [&] {
             unit.set_is_shutdown(false);
             unit.update_facing_visual();
         },
         1.0f},
    };
    for (const Step& s : steps) {
        s.act();
        SCOPED_TRACE(s.what);
        expect_color(unit.get_modulate(), 1.0f * s.shade, 0.7f * s.shade, 0.7f * s.shade, 1.0f);
    }
    // A destroyed unit's fade keeps its opacity through a later refresh; the tint stays.
    unit.is_destroyed = true;
    // The refresh may rewrite the color but has to carry over the alpha, or a unit that had faded
    // out would reappear.
    unit.set_modulate(unit.get_modulate().with_alpha(0.0f));
    unit.update_facing_visual();
    expect_color(unit.get_modulate(), 1.0f, 0.7f, 0.7f, 0.0f);
}

TEST_F(MechInTree, RedrawShowsFacingTickNameAndBadge) {
    Mech& unit = add_unit(100, true);
    unit.facing = 1;
    unit.queue_redraw();
    unit.update_draw_commands();
    const auto& commands = unit.get_draw_commands();
    ASSERT_GE(commands.size(), 2u);
    const auto* tick = std::get_if<DrawLine>(&commands[0]);
    ASSERT_NE(tick, nullptr);
    // Facing 1 points 60 degrees clockwise from north. With a length of 20 that gives x = 20 * sin
    // 60 = 17.32 and y = -20 * cos 60 = -10, as y grows downwards.
    EXPECT_NEAR(tick->to.x, 17.3205f, EPS);
    EXPECT_NEAR(tick->to.y, -10.0f, EPS);
    EXPECT_EQ(tick->width, 3.0f);
    const auto* name = std::get_if<DrawString>(&commands[1]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "Atlas");
    EXPECT_EQ(name->position.y, -65.0f);
    EXPECT_EQ(name->alignment, HorizontalAlignment::CENTER);
    // A healthy unit issues just these two commands. The badge cases below add a circle and a text
    // after them, so the order of the commands matters to the indices used.
    EXPECT_EQ(commands.size(), 2u);

    struct Case {
        bool destroyed;
        bool shutdown;
        float radius;
        const char* badge;
        Vector2 at;
    };
    // In the first case both flags are set, which shows that the destroyed badge replaces the
    // shutdown one instead of being drawn with it.
    for (const Case& c :
         {Case{true, true, 50.0f, "DESTROYED", {-40, 5}}, Case{false, true, 45.0f, "SHUTDOWN", {-36, 5}}}) {
        unit.is_destroyed = c.destroyed;
        unit.set_is_shutdown(c.shutdown);
        unit.queue_redraw();
        unit.update_draw_commands();
        ASSERT_EQ(unit.get_draw_commands().size(), 4u);
        EXPECT_EQ(std::get<DrawCircle>(unit.get_draw_commands()[2]).radius, c.radius);
        const auto& text = std::get<DrawString>(unit.get_draw_commands()[3]);
        EXPECT_EQ(text.text, c.badge);
        EXPECT_EQ(text.position, c.at);
    }
}

TEST_F(MechInTree, ShutdownSmokeLoopsAndRestartFades) {
    Mech& unit = add_unit(100, true);
    Sprite2D* smoke = unit.smoke_sprite;
    unit.set_is_shutdown(true);
    ASSERT_TRUE(unit.smoke_tween);
    expect_color(unit.sprite->get_modulate(), 0.5f, 0.5f, 0.5f, 1.0f);

    struct Sample {
        double advance;
        float alpha;
        float y;
    };
    // Pass: alpha 0 -> 0.8 in 0.5 s while rising to -40 over 2 s; then 1 s back to 0.3 and -20.
    for (const Sample& s : {Sample{0.25, 0.4f, -22.5f}, Sample{0.75, 0.8f, -30.0f}, Sample{1.0, 0.8f, -40.0f},
                            Sample{0.5, 0.55f, -30.0f}, Sample{0.5, 0.3f, -20.0f},
                            // The next pass starts from what the last one left.
                            Sample{0.25, 0.55f, -22.5f}}) {
        harness.advance(s.advance, s.advance);
        EXPECT_NEAR(smoke->get_modulate().a, s.alpha, EPS);
        EXPECT_NEAR(smoke->get_position().y, s.y, EPS);
    }

    // Assigning the same value again does not restart the loop.
    auto loop = unit.smoke_tween;
    unit.set_is_shutdown(true);
    EXPECT_EQ(unit.smoke_tween, loop);

    unit.set_is_shutdown(false);
    EXPECT_FALSE(unit.smoke_tween);
    // The two fades run side by side at different lengths. The sprite goes from 0.5 to 1 in 0.3 s,
    // so it is at 0.75 after half of that. The smoke fades over 0.5 s from the 0.55 it had, so
    // 0.15 s leaves 70 percent of it, and it is hidden only once that fade has ended.
    harness.advance(0.15, 0.15);
    expect_color(unit.sprite->get_modulate(), 0.75f, 0.75f, 0.75f, 1.0f);
    EXPECT_NEAR(smoke->get_modulate().a, 0.55f * 0.7f, EPS);
    harness.advance(0.15, 0.15);
    expect_color(unit.sprite->get_modulate(), 1, 1, 1, 1);
    EXPECT_TRUE(smoke->is_visible());
    harness.advance(0.25, 0.25);
    EXPECT_NEAR(smoke->get_modulate().a, 0.0f, EPS);
    EXPECT_FALSE(smoke->is_visible());
}

TEST_F(MechInTree, GlowAfterRestartIsNotFadedAway) {
    Mech& unit = add_unit(100, true);
    unit.set_is_shutdown(true);
    harness.advance(1.0);
    // The heat phase restarts the unit, then shows the glow of the heat left.
    unit.set_is_shutdown(false);
    unit.update_overheat_glow(24);
    harness.advance(0.5);
    expect_color(unit.sprite->get_modulate(), 1.0f, 1.0f - 0.55f * 5.0f / 11.0f, 1.0f - 0.75f * 5.0f / 11.0f,
                 1.0f);
}

TEST_F(MechInTree, ExplosionStepsAndRestart) {
    Mech& unit = add_unit(100, true);
    unit.show_explosion_effect();
    Sprite2D* blast = unit.explosion_sprite;
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->get_name(), "ExplosionEffect");
    EXPECT_EQ(blast->get_z_index(), 15);
    EXPECT_EQ(blast->get_position(), Vector2(0.0f, -10.0f));

    struct Sample {
        double advance;
        float scale;
        Color tint;
    };
    // The first growth step takes 0.15 s, so 0.05 s is a third of it. The engine's own easing
    // function supplies the factor, which ties the check to the curve and not to a rounded number.
    const float expo_out = static_cast<float>(ease_value(TransitionType::EXPO, EaseType::OUT, 0.05 / 0.15));
    // The steps last 0.15, 0.10 and 0.80 s, 1.05 s together. The last one grows the blast evenly
    // from 3 to 4 while its tint moves from (1.5, 1.5, 1.2, 1) to (1, 0.5, 0.2, 0). At its halfway
    // point the scale is 3.5, but the tint has covered only a quarter: red is 1.5 - 0.25 * 0.5 =
    // 1.375.
    for (const Sample& s :
         {Sample{0.05, 0.2f + 2.3f * expo_out, Color(1, 1, 1, 0.5f)}, Sample{0.10, 2.5f, Color(1, 1, 1, 1)},
          Sample{0.05, 2.75f, Color(1.25f, 1.25f, 1.1f, 1)}, Sample{0.05, 3.0f, Color(1.5f, 1.5f, 1.2f, 1)},
          // Halfway through the last step: quadratic ease-in of the tint (0.25).
          Sample{0.40, 3.5f, Color(1.375f, 1.25f, 0.95f, 0.75f)}}) {
        harness.advance(s.advance, s.advance);
        EXPECT_NEAR(blast->get_scale().x, s.scale, EPS);
        expect_color(blast->get_modulate(), s.tint.r, s.tint.g, s.tint.b, s.tint.a);
        EXPECT_TRUE(blast->is_visible());
    }

    // A second explosion during the animation starts it over.
    unit.show_explosion_effect();
    // The sprite is reused, not added again, and is set back to its starting scale. It stays
    // visible at 1.0 s and is hidden by 1.06 s, which shows that the time of the first explosion
    // no longer counts.
    EXPECT_EQ(unit.explosion_sprite, blast);
    EXPECT_EQ(blast->get_scale(), Vector2(0.2f, 0.2f));
    harness.advance(1.0, 1.0);
    EXPECT_TRUE(blast->is_visible());
    harness.advance(0.06, 0.06);
    EXPECT_FALSE(blast->is_visible());
}

TEST_F(MechInTree, SteamPuffLivesOneAndSevenTenthsSeconds) {
    Mech& unit = add_unit(100, true);
    // The count is taken before the effect, so the puff must be the child at that index. With 0
    // heat dissipated no child is added.
    const int children = unit.get_child_count();
    unit.show_heat_dissipation_effect(0);
    EXPECT_EQ(unit.get_child_count(), children);

    // The shutdown smoke is running while the puff plays, which shows that the two use separate
    // sprites and do not disturb each other.
    unit.set_is_shutdown(true);
    unit.show_heat_dissipation_effect(10);
    ASSERT_EQ(unit.get_child_count(), children + 1);
    auto* puff = dynamic_cast<Sprite2D*>(unit.get_child(children));
    ASSERT_NE(puff, nullptr);
    EXPECT_NE(puff, unit.smoke_sprite);
    EXPECT_EQ(puff->get_z_index(), 15);
    expect_color(puff->get_modulate(), 0.85f, 0.9f, 1.0f, 0.0f);
    harness.advance(0.2, 0.2);
    EXPECT_NEAR(puff->get_modulate().a, 0.55f, EPS);
    harness.advance(0.35, 0.35); // sine in-out halfway: y -22.5
    EXPECT_NEAR(puff->get_position().y, -22.5f, EPS);
    harness.advance(0.85, 0.85);
    EXPECT_NEAR(puff->get_modulate().a, 0.55f * 0.5f, EPS);
    // This brings the total to 1.71 s, just past the puff's life. The node removes itself, so
    // repeated heat phases do not pile up children.
    harness.advance(0.31, 0.31);
    EXPECT_EQ(unit.get_child_count(), children);
}

TEST_F(MechInTree, OverheatGlowFromNineteenToCapacity) {
    Mech& unit = add_unit(100, true);
    // The glow runs from 19 to the capacity of 30, so heat 24 is (24 - 19) / 11 = 5/11 of the way.
    // Green loses up to 0.55 and blue up to 0.75. Heat 45 is capped at the full glow, and 18 gives
    // none.
    unit.update_overheat_glow(24);
    expect_color(unit.sprite->get_modulate(), 1.0f, 1.0f - 0.55f * 5.0f / 11.0f, 1.0f - 0.75f * 5.0f / 11.0f,
                 1.0f);
    unit.update_overheat_glow(45);
    expect_color(unit.sprite->get_modulate(), 1.0f, 0.45f, 0.25f, 1.0f);
    unit.update_overheat_glow(18);
    expect_color(unit.sprite->get_modulate(), 1, 1, 1, 1);

    // With capacity 19 the span would be 0. Taking 1 instead avoids the division by zero: heat 19
    // gives 0 / 1 and no glow, heat 20 gives 1 / 1 and the full glow.
    unit.heat_capacity = 19; // span guarded to 1
    unit.update_overheat_glow(19);
    expect_color(unit.sprite->get_modulate(), 1, 1, 1, 1);
    unit.update_overheat_glow(20);
    expect_color(unit.sprite->get_modulate(), 1.0f, 0.45f, 0.25f, 1.0f);

    unit.set_is_shutdown(true);
    // The shutdown grey has priority: a glow update for a unit that is down leaves its sprite tint
    // unchanged.
    unit.update_overheat_glow(25);
    expect_color(unit.sprite->get_modulate(), 0.5f, 0.5f, 0.5f, 1.0f);
}

TEST(MechOutsideTree, RefreshOnlyChangesVisibility) {
    // Without entering the tree no sprites are built, so the effect calls have to return without
    // using them or adding children. The visibility flag works all the same, and a unit is not
    // player controlled by default, so it can be hidden.
    Mech unit;
    unit.set_visibility(false);
    EXPECT_FALSE(unit.is_visible());
    EXPECT_EQ(unit.sprite, nullptr);
    unit.show_explosion_effect();
    unit.show_heat_dissipation_effect(5);
    unit.set_is_shutdown(true);
    EXPECT_EQ(unit.get_child_count(), 0);
    unit.set_visibility(true);
    EXPECT_TRUE(unit.is_visible());
}

} // namespace
} // namespace vordane
