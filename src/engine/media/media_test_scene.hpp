// The media test scene (`--scene media_test`): shaded, textured and gradient hexes, a hex painted from a
// render target, outlines and elevation labels, an SVG sprite, and text with accents, symbols and emoji
// on a HUD layer. It shows at a glance whether drawing, textures, shaders, render targets and the font
// fallback work on this machine; the media tests probe its pixels.
#pragma once

#include "engine/core/node_2d.hpp"

#include <string>
#include <vector>

namespace vordane {

class MediaTestScene : public Node2D {
  public:
    static constexpr const char* SCENE_PATH = "scenes/media_test";
    static constexpr const char* SYMBOL_LINE = "Árbol ñ ⚔ ★ ☠ ⚡ 🔥 🏆 ═══";

    MediaTestScene();

    // Screen positions of the hexes of the first row, left to right (the camera leaves world = screen).
    static std::vector<Vector2> first_row_centres();
    static Vector2 sprite_position() { return {1090.0f, 250.0f}; }
    static Vector2 symbol_line_position() { return {40.0f, 120.0f}; }
    static int symbol_line_size() { return 34; }
    // Corners of a flat-topped hex of radius r (corner i at 60 degrees x i from east).
    static std::vector<Vector2> hex_corners(Vector2 centre, float radius);

  protected:
    void _ready() override;
};

// Registers the scene under SCENE_PATH (and "media_test").
void register_media_test_scene();

} // namespace vordane
