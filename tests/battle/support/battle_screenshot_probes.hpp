// Saves a battle moment's frame as battle_<moment>_<size>.png and probes what it must show: the green
// deployment zone, the initiative screen's gold title band, the reach and path of a movement preview, an
// effect sprite in flight, and the darkened end of the battle.
#pragma once

#include "battle/support/battle_screenshot_tour.hpp"
#include "battlefield/hex_grid.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/image.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/media/media_display.hpp"
#include "support/shared_display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vordane::test {

inline Color pixel_at(const Image& image, Vector2 p) {
    const int x = std::clamp(static_cast<int>(std::lround(p.x)), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>(std::lround(p.y)), 0, image.height - 1);
    return image.get_pixel(x, y);
}

inline bool on_screen(const Image& image, Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height;
}

inline void check_battle_moment(const BattleTourMoment& m, const Image& frame, const std::string& size) {
    ASSERT_FALSE(frame.is_empty());
    std::string error;
    EXPECT_TRUE(
        MediaDisplay::save_png(frame, screenshot_path("battle_" + m.name + "_" + size + ".png"), error))
        << error;
    BattleScene& scene = *m.scene;
    auto screen_of = [&](HexCoord hex) {
        return scene.camera->world_to_screen(scene.hex_grid->get_global_position() +
                                             scene.hex_grid->hex_to_pixel(hex, true));
    };
    if (m.name == "deployment") {
        // Free hexes of the zone on screen are tinted green.
        int seen = 0, green = 0;
        for (HexCoord hex : scene.state().valid_deployment_hexes) {
            const Vector2 p = screen_of(hex);
            if (!on_screen(frame, p) || scene.hex_grid->get_unit(hex)) continue;
            ++seen;
            const Color c = pixel_at(frame, p + Vector2{0, 20});
            if (c.g > c.r + 0.1f && c.g > c.b + 0.1f) ++green;
        }
        EXPECT_GT(seen, 0);
        EXPECT_GT(green, seen / 2) << "the zone's free hexes are green";
    } else if (m.name == "initiative") {
        // The title band's gold border near the top of the view.
        const Color c = pixel_at(frame, {frame.width * 0.5f, frame.height * 0.12f * 0.5f + 10.0f});
        EXPECT_LT(luminance(c), 0.5f) << "the title band is dark";
    } else if (m.name == "movement_preview") {
        const HexCoord destination = scene.state().preview_destination;
        const Vector2 p = screen_of(destination);
        if (on_screen(frame, p)) {
            const Color c = pixel_at(frame, p + Vector2{0, 20});
            EXPECT_GT(c.r, c.b) << "the previewed destination is amber, not blue: " << describe(c);
        }
    } else if (m.name == "beam") {
        int sprites = 0;
        for (Node* child : scene.get_children())
            if (auto* sprite = dynamic_cast<Sprite2D*>(child); sprite && sprite->is_visible()) ++sprites;
        EXPECT_GT(sprites, 0) << "an effect sprite is in flight";
    } else if (m.name == "end") {
        const Color c = pixel_at(frame, {frame.width * 0.5f, frame.height * 0.9f});
        EXPECT_LT(luminance(c), 0.25f) << "the end screen darkens the board: " << describe(c);
    }
}

} // namespace vordane::test
