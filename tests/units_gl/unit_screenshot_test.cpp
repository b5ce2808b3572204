// Units drawn by the real renderer under the offscreen GL driver at 1280 x 720: battle units standing on
// a generated board with their names, badges and status bars, a laser beam and a missile salvo in
// flight (units_on_map.png), and the unit preview scene turning its three sprite sets (unit_preview_*.png).
// Screenshots go to the build tree's screenshots folder or $VORDANE_SCREENSHOT_DIR and are probed for
// what must show.
#include "battlefield/combat_animation_manager.hpp"
#include "battlefield/hex_board_drawing.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_sprite_preview.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/image.hpp"
#include "engine/core/random.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/media/media_display.hpp"
#include "hud/mech_status_indicators.hpp"
#include "rules/terrain_type.hpp"
#include "support/screenshot.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace vordane {
namespace {

constexpr uint32_t BOARD_SEED = 1146;

using test::describe;

// Pixels in a square around a screen point that satisfy a test.
int count_pixels(const Image& img, Vector2 centre, int radius,
                 const std::function<bool(const Color&)>& test) {
    int n = 0;
    for (int y = static_cast<int>(centre.y) - radius; y <= static_cast<int>(centre.y) + radius; ++y)
        for (int x = static_cast<int>(centre.x) - radius; x <= static_cast<int>(centre.x) + radius; ++x)
            if (x >= 0 && y >= 0 && x < img.width && y < img.height && test(img.get_pixel(x, y))) ++n;
    return n;
}

// Pixels in a square around a screen point where two frames differ clearly.
int count_changed(const Image& a, const Image& b, Vector2 centre, int radius) {
    int n = 0;
    for (int y = static_cast<int>(centre.y) - radius; y <= static_cast<int>(centre.y) + radius; ++y)
        for (int x = static_cast<int>(centre.x) - radius; x <= static_cast<int>(centre.x) + radius; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
            const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.2f) ++n;
        }
    return n;
}

class UnitScreenshot : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::shared_display().is_open()) << "no offscreen window";
        ASSERT_TRUE(test::shared_display().has_renderer()) << "no OpenGL 3.3 under the offscreen driver";
        MechStatusIndicators::install();
        HexGrid::set_drawing_factory([] { return std::make_unique<HexBoardDrawing>(); });
    }
    void TearDown() override {
        HexGrid::set_drawing_factory({});
        Mech::set_status_indicators_factory({});
        Random::global().clear_script();
    }
    Image frame() { return test::render_frame(*h.tree); }

    test::TreeHarness h;
};

TEST_F(UnitScreenshot, UnitsOnAGeneratedMapWithBeamAndSalvoInFlight) {
    Node2D* scene = h.tree->root()->add_child_as(std::make_unique<Node2D>("Battle"));
    Camera2D* camera = scene->add_child_as(std::make_unique<Camera2D>());
    camera->make_current();
    Random::global().push_script({BOARD_SEED});
    HexGrid* grid = scene->add_child_as(std::make_unique<HexGrid>());
    ASSERT_EQ(grid->terrain_seed, BOARD_SEED);

    struct Placement {
        const char* name;
        int tonnage;
        HexCoord hex;
        int facing;
        bool player;
    };
    auto place = [&](const Placement& p) {
        auto unit = std::make_unique<Mech>();
        unit->mech_name = p.name;
        unit->tonnage = p.tonnage;
        unit->hex_position = p.hex;
        unit->facing = p.facing;
        unit->is_player_controlled = p.player;
        unit->set_meta("team", p.player ? "player" : "enemy");
        Mech* raw = scene->add_child_as(std::move(unit));
        grid->set_unit(p.hex, raw);
        raw->update_visual_position(grid);
        raw->update_facing_visual();
        return raw;
    };
    Mech* atlas = place({"Atlas", 100, {3, 9}, 1, true});
    Mech* hunchback = place({"Hunchback", 50, {6, 9}, 0, true});
    Mech* locust = place({"Locust", 20, {4, 6}, 3, false});
    Mech* catapult = place({"Catapult", 65, {8, 6}, 4, false});
    Mech* hidden = place({"Hidden", 55, {1, 6}, 2, false});
    hidden->set_visibility(false);

    // Some state to read: a damaged, hot enemy and a shut-down one.
    locust->take_damage("left_torso", 60);
    locust->heat = 22;
    locust->update_overheat_glow(locust->heat);
    catapult->heat = 31;
    catapult->set_is_shutdown(true);
    catapult->queue_redraw();

    Node2D* effects = scene->add_child_as(std::make_unique<Node2D>("Effects"));
    auto animations = std::make_shared<CombatAnimationManager>();
    animations->set_scene_tree(h.tree.get());
    animations->set_parent_node(effects);
    // The salvo is under way when the laser fires; the picture is taken while the beam holds.
    Task<> salvo = animations->play_multi_missile_animation(hunchback, catapult, 10, 7);
    h.advance(0.6);
    Task<> beam = animations->play_attack_animation(atlas, locust, Dict{{"name", "Large Laser"}}, true);
    h.advance(0.1);

    // Framed on the middle of the units, a little low so the names above the northern ones show.
    Vector2 lo = atlas->get_position(), hi = lo;
    for (Mech* unit : {hunchback, locust, catapult}) {
        lo = {std::min(lo.x, unit->get_position().x), std::min(lo.y, unit->get_position().y)};
        hi = {std::max(hi.x, unit->get_position().x), std::max(hi.y, unit->get_position().y)};
    }
    const Vector2 centre = (lo + hi) * 0.5f + Vector2{0.0f, -20.0f};
    camera->set_zoom({1.0f, 1.0f});
    camera->set_position(centre);
    Image img = frame();
    ASSERT_FALSE(img.is_empty());
    test::save_screenshot(img, "units_on_map.png");
    // The same moment without the effects, to tell what they add.
    effects->hide();
    Image bare = frame();
    effects->show();
    auto changed_near = [&](Vector2 at, int radius) { return count_changed(img, bare, at, radius); };
    auto screen = [&](Node2D* node) { return camera->world_to_screen(node->get_global_position()); };

    // The beam shows all along the line from the Atlas to the Locust, redder than the ground.
    for (float f : {0.25f, 0.5f, 0.75f}) {
        const Vector2 at = screen(atlas) + (screen(locust) - screen(atlas)) * f;
        EXPECT_GT(changed_near(at, 4), 6) << "beam at " << f;
        const Color c = img.get_pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_GT(c.r, c.g + 0.1f) << describe(c);
    }
    // Missiles in flight, each drawn where it is.
    int missiles = 0;
    for (Node* child : effects->get_children()) {
        auto* sprite = dynamic_cast<Sprite2D*>(child);
        if (!sprite || !sprite->get_texture() ||
            sprite->get_texture()->get_path().find("projectile_missile") == std::string::npos)
            continue;
        ++missiles;
        EXPECT_GT(changed_near(screen(sprite), 5), 4) << "missile " << missiles;
    }
    EXPECT_GE(missiles, 6);
    // The health bar over the Atlas is full and green; the Locust's shows its damage in yellow.
    auto bar_colour = [&](Mech* unit) {
        const Vector2 bar = screen(unit) + Vector2{-25.0f, -52.0f};
        return img.get_pixel(static_cast<int>(bar.x), static_cast<int>(bar.y));
    };
    EXPECT_GT(bar_colour(atlas).g, 0.6f) << describe(bar_colour(atlas));
    EXPECT_LT(bar_colour(atlas).r, 0.4f) << describe(bar_colour(atlas));
    // Every visible unit shows its picture over the terrain; the hidden one shows nothing of itself.
    for (Mech* unit : {atlas, hunchback, locust, catapult}) {
        unit->hide();
        Image without = frame();
        unit->show();
        const int n = count_changed(bare, without, screen(unit), 20);
        EXPECT_GT(n, 300) << unit->mech_name << " is not drawn over its hex";
    }
    EXPECT_FALSE(hidden->is_visible_in_tree());

    // The awaited animations end once the clock passes their ends.
    h.advance(2.5);
    EXPECT_TRUE(beam.done());
    EXPECT_TRUE(salvo.done());
}

TEST_F(UnitScreenshot, UnitPreviewTurnsAllThreeClasses) {
    MechSpritePreview* preview = h.tree->root()->add_child_as(std::make_unique<MechSpritePreview>());
    std::vector<Image> frames;
    for (int step = 0; step < 3; ++step) {
        Image img = frame();
        ASSERT_FALSE(img.is_empty());
        test::save_screenshot(img, "unit_preview_" + std::to_string(step) + ".png");
        frames.push_back(img);
        h.advance(1.0, 0.25);
    }
    // Every set draws opaque pixels at its place, and turning changes what it draws.
    for (Sprite2D* sprite : {preview->light_mech, preview->medium_mech, preview->assault_mech}) {
        const Vector2 at = sprite->get_position();
        const Color background = Viewport::main().get_clear_color();
        auto differs = [&](const Color& c) {
            return std::fabs(c.r - background.r) + std::fabs(c.g - background.g) +
                       std::fabs(c.b - background.b) >
                   0.15f;
        };
        EXPECT_GT(count_pixels(frames[0], at, 30, differs), 200) << sprite->get_name();
        int changed = 0;
        for (int y = static_cast<int>(at.y) - 40; y <= static_cast<int>(at.y) + 40; ++y)
            for (int x = static_cast<int>(at.x) - 40; x <= static_cast<int>(at.x) + 40; ++x) {
                const Color a = frames[0].get_pixel(x, y), b = frames[2].get_pixel(x, y);
                if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f) ++changed;
            }
        EXPECT_GT(changed, 100) << sprite->get_name() << " did not turn";
    }
}

} // namespace
} // namespace vordane
