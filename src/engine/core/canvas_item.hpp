// The base of everything drawn on a 2D canvas. An item records draw commands in `_draw()` (run again
// after `queue_redraw()`), and inherits transform, modulate, visibility and a relative draw order (z
// index) from its canvas-item ancestors. A plain Node between two items breaks the inheritance: the
// child starts afresh at the canvas origin, white, at z 0. The renderer draws the canvases of a viewport
// by layer, each canvas by effective z (-4096 .. 4096), equal z in tree order.
#pragma once

#include "engine/core/draw_command.hpp"
#include "engine/core/node.hpp"
#include "engine/core/shader_material.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vordane {

class CanvasLayer;
class Viewport;

class CanvasItem : public Node {
  public:
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;
    enum class TextureRepeat { PARENT, DISABLED, ENABLED };

    explicit CanvasItem(std::string name = "");

    // Visibility: a hidden item hides its whole subtree.
    void set_visible(bool visible);
    bool is_visible() const { return _visible; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // This item, every canvas-item ancestor and its canvas layer are visible.
    bool is_visible_in_tree() const;

    // Modulate multiplies this item and its children; self-modulate this item's own drawing only.
    void set_modulate(const Color& c);
    const Color& get_modulate() const { return _modulate; }
    void set_self_modulate(const Color& c);
    const Color& get_self_modulate() const { return _self_modulate; }

    // Draw order, clamped to -4096 .. 4096; relative to the parent's effective z unless made absolute.
    void set_z_index(int z);
    int get_z_index() const { return _z_index; }
    void set_z_as_relative(bool relative) { _z_relative = relative; }
    bool is_z_relative() const { return _z_relative; }
    int get_effective_z_index() const;

    // Whether textures repeat beyond 0..1 (PARENT: as the parent item; the canvas root does not).
    void set_texture_repeat(TextureRepeat mode) { _texture_repeat = mode; }
    TextureRepeat get_texture_repeat() const { return _texture_repeat; }
    bool is_texture_repeat_enabled() const;

    // A custom shader for this item's drawing (children are not affected).
    void set_material(MaterialHandle material) { _material = std::move(material); }
    const MaterialHandle& get_material() const { return _material; }

    // Four numbers a custom shader reads per vertex (`v_instance`): what differs from item to item goes
    // here instead of into the material, so items sharing one material still share a draw call.
    void set_instance_data(const Color& data) { _instance_data = data; }
    const Color& get_instance_data() const { return _instance_data; }

    // Draws this item and everything below it once into a picture the renderer keeps, and shows that
    // picture while nothing in the branch changes (drawing, frame, colours, materials, order, the camera).
    // The branch then draws as one piece at this item's place in the draw order: its items no longer
    // interleave by z with items outside it. For large still branches (a board) under items that always
    // draw above them. A cached branch inside another is drawn as part of the outer one.
    void set_draw_cached(bool cached) { _draw_cached = cached; }
    bool is_draw_cached() const { return _draw_cached; }

    // Clips this item's and its descendants' drawing to a local rectangle (its screen bounding box).
    void set_clip_rect(std::optional<Rect2> rect) { _clip_rect = rect; }
    const std::optional<Rect2>& get_clip_rect() const { return _clip_rect; }

    // Local frame -> parent frame (identity for a plain canvas item).
    virtual Transform2D get_transform() const { return Transform2D::identity(); }
    // Local frame -> the frame of the canvas (world for the default canvas, the layer's for a layer).
    Transform2D get_global_transform() const;
    // Canvas frame -> viewport pixels: the current camera's transform or the layer's.
    Transform2D get_canvas_transform() const;
    Transform2D get_global_transform_with_canvas() const;
    Viewport* get_viewport() const;
    Rect2 get_viewport_rect() const;
    CanvasLayer* get_canvas_layer_node() const;
    Vector2 get_global_mouse_position() const;
    Vector2 get_local_mouse_position() const;

    void queue_redraw() { _redraw_queued = true; }
    bool is_redraw_queued() const { return _redraw_queued; }
    // Re-records the drawing when a redraw is queued: clears it, runs _draw(), then the draw signal.
    void update_draw_commands();
    const std::vector<DrawCommand>& get_draw_commands() const { return _commands; }
    // Changes whenever the recorded drawing may have changed; with the serial (unique to this item for
    // the program's life) a renderer can keep what it made of the drawing between frames.
    uint64_t get_drawing_version() const { return _drawing_version; }
    uint64_t get_serial() const { return _serial; }

    // Recording, for `_draw()` and the draw signal. Widths <= 0 mean one screen pixel.
    void draw_line(Vector2 from, Vector2 to, const Color& color, float width = -1.0f,
                   bool antialiased = false);
    void draw_polyline(const std::vector<Vector2>& points, const Color& color, float width = -1.0f,
                       bool antialiased = false);
    void draw_polyline_colors(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                              float width = -1.0f, bool antialiased = false);
    void draw_polygon(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                      const std::vector<Vector2>& uvs = {}, TextureHandle texture = nullptr);
    void draw_colored_polygon(const std::vector<Vector2>& points, const Color& color,
                              const std::vector<Vector2>& uvs = {}, TextureHandle texture = nullptr);
    void draw_circle(Vector2 center, float radius, const Color& color, bool filled = true,
                     float width = -1.0f, bool antialiased = false);
    void draw_arc(Vector2 center, float radius, float start_angle, float end_angle, int point_count,
                  const Color& color, float width = -1.0f, bool antialiased = false);
    void draw_rect(const Rect2& rect, const Color& color, bool filled = true, float width = -1.0f);
    void draw_texture(const TextureHandle& texture, Vector2 position, const Color& modulate = colors::WHITE);
    void draw_texture_rect(const TextureHandle& texture, const Rect2& rect, bool tile,
                           const Color& modulate = colors::WHITE);
    void draw_texture_rect_region(const TextureHandle& texture, const Rect2& rect, const Rect2& source,
                                  const Color& modulate = colors::WHITE);
    // One line of text; `position` is the left end of the baseline of a box `width` wide.
    void draw_string(const FontHandle& font, Vector2 position, const std::string& text,
                     HorizontalAlignment alignment = HorizontalAlignment::LEFT, float width = -1.0f,
                     int font_size = 16, const Color& color = colors::WHITE, int outline_size = 0,
                     const Color& outline_color = colors::BLACK);
    // Lines split at "\n" and, when width > 0, wrapped to it; each line one font height below the last.
    void draw_multiline_string(const FontHandle& font, Vector2 position, const std::string& text,
                               HorizontalAlignment alignment = HorizontalAlignment::LEFT, float width = -1.0f,
                               int font_size = 16, const Color& color = colors::WHITE, int outline_size = 0,
                               const Color& outline_color = colors::BLACK);
    void draw_set_transform(Vector2 position, float rotation = 0.0f, Vector2 scale = {1.0f, 1.0f});
    void draw_set_transform_matrix(const Transform2D& transform);

    Signal<> draw;
    Signal<> visibility_changed;

  protected:
    virtual void _draw() {}

  private:
    template <typename C> void _record_command(C&& command) {
        _commands.emplace_back(std::forward<C>(command));
        ++_drawing_version;
    }

    uint64_t _serial = 0;
    uint64_t _drawing_version = 0;
    bool _visible = true;
    Color _modulate = colors::WHITE;
    Color _self_modulate = colors::WHITE;
    int _z_index = 0;
    bool _z_relative = true;
    TextureRepeat _texture_repeat = TextureRepeat::PARENT;
    MaterialHandle _material;
    Color _instance_data{0.0f, 0.0f, 0.0f, 0.0f};
    bool _draw_cached = false;
    std::optional<Rect2> _clip_rect;
    bool _redraw_queued = true;
    std::vector<DrawCommand> _commands;
};

} // namespace vordane
