/*
 * Builds a scene that puts the canvas drawing features side by side: gradients, repeated textures,
 * shader materials, a render target, z order, turned and scaled sprites, text and a HUD layer.
 * _ready() creates the nodes once and hands them to the tree, and the small Node2D classes paint
 * themselves in _draw(). The hexes share hex_corners() for their shape, and the first row takes
 * its places from first_row_centres(). register_media_test_scene() has to run before the scene can
 * be found by name.
 */
#include "engine/media/media_test_scene.hpp"

#include "engine/core/camera_2d.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/polygon_2d.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/sprite_2d.hpp"
#include "engine/core/viewport.hpp"

#include <cmath>

namespace vordane {

namespace {

constexpr float HEX_RADIUS = 64.0f;
const Color CLEAR_LIGHT{0.52f, 0.91f, 0.39f};
const Color CLEAR_DARK{0.28f, 0.49f, 0.21f};

// A hex top as the board's fallback drawing paints it: a centre-to-edge gradient and a bevelled rim.
class GradientHex : public Node2D {
  public:
    GradientHex(Vector2 centre, Color light, Color dark, std::string label, Color label_color)
        : Node2D("GradientHex"), _light(light), _dark(dark), _label(std::move(label)),
          _label_color(label_color) {
        set_position(centre);
    }

  protected:
    void _draw() override {
        // The corners lie around the node's own origin; position and scale come from the node,
        // which lets the cluster reuse this class at a smaller size.
        auto corners = MediaTestScene::hex_corners({}, HEX_RADIUS);
        // Six triangles fan out from the centre. Their colours are given per corner, light in the
        // middle and dark at the rim, and the modulo joins corner 5 back to corner 0.
        for (int i = 0; i < 6; ++i)
            draw_polygon({{0, 0}, corners[i], corners[(i + 1) % 6]}, {_light, _dark, _dark});
        Color highlight = _light.lightened(0.3f).with_alpha(0.8f),
              shadow = _dark.darkened(0.4f).with_alpha(0.6f);
        for (int i = 0; i < 6; ++i) {
            // The middle of edge i lies at 60 * i + 30 degrees, so edges 0, 1 and 5 face 30, 90
            // and 330 degrees: the right side and, with y pointing down, the bottom.
            bool lit = i == 0 || i == 1 || i == 5;
            draw_line(corners[i], corners[(i + 1) % 6], lit ? highlight : shadow, 2.5f, true);
        }
        if (!_label.empty()) {
            // A translucent black copy, one pixel right and down, is drawn first so that the
            // coloured text covers it and leaves a shadow.
            draw_string(nullptr, {-7, 21}, _label, HorizontalAlignment::LEFT, -1, 14, {0, 0, 0, 0.6f});
            draw_string(nullptr, {-8, 20}, _label, HorizontalAlignment::LEFT, -1, 14, _label_color);
        }
    }

  private:
    Color _light, _dark;
    std::string _label;
    Color _label_color;
};

// What the render target shows: rings and a caption.
class TargetPattern : public Node2D {
  public:
    TargetPattern() : Node2D("TargetPattern") {}

  protected:
    void _draw() override {
        draw_rect({0, 0, 128, 128}, {0.10f, 0.16f, 0.35f});
        // From the largest disc to the smallest, radius 60 down to 12: each one covers the middle
        // of the one before and leaves a ring. In the opposite order only the largest would remain
        // visible.
        for (int i = 5; i >= 1; --i)
            draw_circle({64, 64}, i * 12.0f, i % 2 ? Color{0.95f, 0.45f, 0.15f} : Color{0.98f, 0.85f, 0.30f},
                        true, -1, true);
        draw_string(nullptr, {0, 122}, "RT", HorizontalAlignment::CENTER, 128, 18, colors::WHITE, 2);
    }
};

// Free-form drawing: outlines, an arc, antialiased lines, an outlined circle.
class Doodles : public Node2D {
  public:
    Doodles() : Node2D("Doodles") {}

  protected:
    void _draw() override {
        // Six lines fan out from one point at 0 to 75 degrees, growing from 1 to 6 pixels in
        // width.
        for (int i = 0; i < 6; ++i) {
            float a = static_cast<float>(deg_to_rad(i * 15.0));
            draw_line({880, 360}, Vector2{880, 360} + Vector2::from_angle(a) * 90.0f, {0.9f, 0.9f, 0.95f},
                      1.0f + i, true);
        }
        draw_arc({1140, 420}, 60, 0.0f, static_cast<float>(PI * 1.5), 40, colors::CYAN, 6.0f, true);
        draw_circle({1140, 420}, 30, colors::MAGENTA, false, 3.0f, true);
        auto ring = MediaTestScene::hex_corners({720, 450}, HEX_RADIUS);
        // A polyline does not close itself: six points give five sides, and repeating the first
        // adds the sixth.
        ring.push_back(ring.front());
        draw_polyline(ring, {1, 1, 1, 0.8f}, 3.0f, true);
    }
};

class HudPanel : public Node2D {
  public:
    HudPanel() : Node2D("HudPanel") {}

  protected:
    void _draw() override {
        // The fill comes first, then the outline of the same rectangle, then the text, since later
        // calls paint over earlier ones.
        draw_rect({20, 560, 1240, 145}, {0.05f, 0.06f, 0.09f, 0.82f});
        draw_rect({20, 560, 1240, 145}, {0.85f, 0.7f, 0.3f}, false, 2.0f);
        draw_string(nullptr, {40, 595}, "═══════════════════════════════", HorizontalAlignment::LEFT, -1, 18,
                    colors::YELLOW);
        draw_string(nullptr, {40, 625}, "⚠️ Opponent disconnected!", HorizontalAlignment::LEFT, -1, 18,
                    colors::ORANGE);
        draw_string(nullptr, {40, 655}, "❌ Action rejected: hex out of range", HorizontalAlignment::LEFT, -1,
                    18, colors::RED);
        draw_string(nullptr, {40, 685}, "🔄 PLAY AGAIN   🏠 MAIN MENU   ⚙ → ← ↑ ↓ ✓ ✗",
                    HorizontalAlignment::LEFT, -1, 18, colors::GOLD);
        // The 520 pixel box starts at x = 700 and ends at 1220, inside the panel's right edge at
        // 1260.
        draw_multiline_string(nullptr, {700, 595},
                              "Wrapped text: the long line is broken at spaces so that it fits the box it is "
                              "given, here about five hundred pixels wide.",
                              HorizontalAlignment::LEFT, 520, 16, colors::LIGHT_BLUE);
        // Uses the same start and width as the wrapped text above, so its middle falls at x = 960.
        draw_string(nullptr, {700, 685}, "centred", HorizontalAlignment::CENTER, 520, 16, colors::WHITE, 2,
                    {0.6f, 0.1f, 0.1f});
    }
};

} // namespace

MediaTestScene::MediaTestScene() : Node2D("MediaTest") {}

std::vector<Vector2> MediaTestScene::hex_corners(Vector2 centre, float radius) {
    std::vector<Vector2> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(centre + Vector2::from_angle(static_cast<float>(deg_to_rad(60.0 * i))) * radius);
    return out;
}

std::vector<Vector2> MediaTestScene::first_row_centres() {
    std::vector<Vector2> out;
    // The centres run from x = 110 to 860. The step of 150 is wider than a 128 pixel hex, which
    // leaves a gap of 22.
    for (int i = 0; i < 6; ++i)
        out.push_back({110.0f + 150.0f * i, 250.0f});
    return out;
}

void MediaTestScene::_ready() {
    ResourceCache& cache = ResourceCache::get();
    Vector2 screen = Viewport::main().get_size();

    auto* camera = add_child_as(std::make_unique<Camera2D>());
    // For a 1280x720 viewport this is (640, 360). The size is read once here, so a later resize
    // does not move the camera.
    camera->set_position(screen * 0.5f); // world = screen pixels
    camera->make_current();

    auto row = first_row_centres();
    TextureHandle tile = cache.load_texture("assets/media_test/tile.png");
    ShaderHandle lit = cache.load_shader("shaders/media_test_lit");

    // 1: gradient, as the board's fallback drawing.
    add_child(std::make_unique<GradientHex>(row[0], CLEAR_LIGHT, CLEAR_DARK, "+2", colors::YELLOW));

    // 2: textured, one texel per pixel: the 64-pixel tile repeats twice across.
    auto* textured = add_child_as(std::make_unique<Polygon2D>("TexturedHex"));
    auto corners = hex_corners(row[1], HEX_RADIUS);
    std::vector<Vector2> uv;
    // UVs are measured in texels from the top left of the square around the hex: corner 0 gets
    // (128, 64) and corner 3 gets (0, 64).
    for (Vector2 p : corners)
        uv.push_back(p - (row[1] - Vector2{HEX_RADIUS, HEX_RADIUS}));
    textured->set_polygon(corners);
    textured->set_uv(uv);
    textured->set_texture(tile);
    // The UVs run up to 128, past the tile's edge, so repeating is needed for the second copy to
    // appear.
    textured->set_texture_repeat(CanvasItem::TextureRepeat::ENABLED);

    // 3 and 4: lit by the shader, facing the light and facing away.
    for (int k = 0; k < 2; ++k) {
        auto* hex = add_child_as(std::make_unique<Polygon2D>(k == 0 ? "LitHex" : "UnlitHex"));
        hex->set_polygon(hex_corners(row[2 + k], HEX_RADIUS));
        hex->set_color({0.75f, 0.55f, 0.35f});
        // Each hex gets a material of its own, so the normals can differ although the shader is
        // shared.
        auto mat = std::make_shared<ShaderMaterial>(lit);
        // The two normals are exact opposites, so the dot product with any light direction changes
        // its sign between the two hexes.
        mat->set_shader_parameter("surface_normal",
                                  k == 0 ? Vector3{-0.707f, 0.0f, 0.707f} : Vector3{0.707f, 0.0f, -0.707f});
        hex->set_material(mat);
    }

    // 5: textured and lit.
    auto* both = add_child_as(std::make_unique<Polygon2D>("TexturedLitHex"));
    corners = hex_corners(row[4], HEX_RADIUS);
    uv.clear();
    for (Vector2 p : corners)
        uv.push_back(p - (row[4] - Vector2{HEX_RADIUS, HEX_RADIUS}));
    both->set_polygon(corners);
    both->set_uv(uv);
    both->set_texture(tile);
    both->set_texture_repeat(CanvasItem::TextureRepeat::ENABLED);
    auto both_mat = std::make_shared<ShaderMaterial>(lit);
    // The two plain lit hexes leave this parameter unset; here the shader is given a tile as well.
    both_mat->set_shader_parameter("use_texture", true);
    both_mat->set_shader_parameter("albedo", Color{1.0f, 0.9f, 0.8f});
    both_mat->set_shader_parameter("surface_normal", Vector3{-0.5f, -0.3f, 0.8f});
    both->set_material(both_mat);

    // 6: painted from a render target.
    auto* target = add_child_as(std::make_unique<SubViewport>("PatternViewport", 128, 128));
    // As a child of the sub-viewport the pattern is drawn into that viewport's texture, which the
    // hex below then uses.
    target->add_child(std::make_unique<TargetPattern>());
    auto* rt_hex = add_child_as(std::make_unique<Polygon2D>("RenderTargetHex"));
    corners = hex_corners(row[5], HEX_RADIUS);
    uv.clear();
    // The target is 128 pixels wide, the same as the hex, so its texels map one to one and no
    // repeat is needed.
    for (Vector2 p : corners)
        uv.push_back(p - (row[5] - Vector2{HEX_RADIUS, HEX_RADIUS}));
    rt_hex->set_polygon(corners);
    rt_hex->set_uv(uv);
    rt_hex->set_texture(target->get_texture());

    // A small cluster like the board: raised and sunken hexes with their labels.
    struct Cell {
        int q, r, elevation;
    };
    const Cell cells[] = {{0, 0, 0},  {1, 0, 2},  {2, 0, 0}, {3, 0, 1},
                          {4, 0, -1}, {0, 1, -1}, {1, 1, 0}, {2, 1, 0}};
    const float cluster_scale = 0.55f;
    for (const Cell& c : cells) {
        // Columns are 1.5 * 64 = 96 apart and rows sqrt(3) * 64 = 110.85; each column starts half
        // a row lower than the one to its left, and each step of elevation lifts the hex by 10
        // before scaling. For q = 1, r = 0, elevation 2 the offset is (96, 35.4), scaled to (52.8,
        // 19.5), which puts the centre near (142.8, 399.5).
        Vector2 centre =
            Vector2{90.0f, 380.0f} +
            Vector2{96.0f * c.q, 110.85f * (c.r + c.q / 2.0f) - 10.0f * c.elevation} * cluster_scale;
        // Height shows as brightness: elevation 2 multiplies the colours by 1.24, elevation -1 by
        // 0.88.
        float b = 1.0f + 0.12f * c.elevation;
        Color light{CLEAR_LIGHT.r * b, CLEAR_LIGHT.g * b, CLEAR_LIGHT.b * b};
        Color dark{CLEAR_DARK.r * b, CLEAR_DARK.g * b, CLEAR_DARK.b * b};
        // std::to_string writes the minus itself, so only the plus is added: 2 becomes "+2" and -1
        // stays "-1". Level 0 gives an empty label, which GradientHex skips.
        std::string label =
            c.elevation == 0 ? "" : (c.elevation > 0 ? "+" : "") + std::to_string(c.elevation);
        auto* hex = add_child_as(std::make_unique<GradientHex>(
            centre, light, dark, label, c.elevation > 0 ? colors::YELLOW : colors::CYAN));
        // Hexes further down the screen get a higher z index and cover those behind them, whatever
        // their order in the table.
        hex->set_z_index(static_cast<int>(centre.y));
        hex->set_scale({cluster_scale, cluster_scale});
    }

    add_child(std::make_unique<Doodles>());

    // The sprite, and a tinted, turned copy drawn under it.
    TextureHandle marker = cache.load_texture("assets/media_test/marker.svg");
    auto* tinted = add_child_as(std::make_unique<Sprite2D>("TintedMarker", marker));
    tinted->set_position(sprite_position() + Vector2{110, 20});
    tinted->set_rotation(0.4f);
    tinted->set_modulate({0.4f, 0.8f, 1.0f, 0.85f});
    auto* sprite = add_child_as(std::make_unique<Sprite2D>("Marker", marker));
    sprite->set_position(sprite_position());
    sprite->set_scale({1.2f, 1.2f});
    sprite->set_z_index(10);

    // HUD layer, not moved by the camera.
    auto* hud = add_child_as(std::make_unique<CanvasLayer>("Hud", 100));
    // Being local to a member function, this struct can use the scene's static symbol-line members
    // without qualifying them.
    struct Title : public Node2D {
        Title() : Node2D("Title") {}
        void _draw() override {
            draw_string(nullptr, {40, 60}, "Vordane media test", HorizontalAlignment::LEFT, -1, 30,
                        colors::WHITE);
            draw_string(nullptr, symbol_line_position(), SYMBOL_LINE, HorizontalAlignment::LEFT, -1,
                        symbol_line_size(), colors::WHITE, 2, colors::BLACK);
        }
    };
    hud->add_child(std::make_unique<Title>());
    hud->add_child(std::make_unique<HudPanel>());
}

void register_media_test_scene() {
    // Both names share one factory, and each call of it builds a new scene.
    SceneFactory make = [] { return std::unique_ptr<Node>(std::make_unique<MediaTestScene>()); };
    SceneRegistry::register_scene(MediaTestScene::SCENE_PATH, make);
    SceneRegistry::register_scene("media_test", make);
}

} // namespace vordane
