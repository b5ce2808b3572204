/*
 * Records an item's drawing as a list of commands and works out what the item inherits by walking
 * up its parents. The draw_* methods append commands, and update_draw_commands() replaces the
 * whole list when a redraw is queued, which it is from construction. Transform, z, texture repeat,
 * visibility, layer and viewport are looked up afresh on each call, so nothing needs invalidating
 * when an ancestor changes. The walks differ in where they stop, so a node that is no canvas item
 * affects them differently.
 */
#include "engine/core/canvas_item.hpp"

#include "engine/core/canvas_layer.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/viewport.hpp"

#include <algorithm>
#include <atomic>

namespace vordane {

namespace {
uint64_t next_canvas_item_serial() {
    static std::atomic<uint64_t> next{0};
    // Incremented before it is returned, so the first serial is 1; the atomic keeps serials
    // distinct when items are created on several threads.
    return ++next;
}
} // namespace

CanvasItem::CanvasItem(std::string name) : Node(std::move(name)), _serial(next_canvas_item_serial()) {}

void CanvasItem::set_visible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // Emitted for a change of this item's own flag only; descendants hidden or shown along with it
    // send nothing.
    visibility_changed.emit();
}

// Climbs until a hidden item, a canvas layer or a viewport decides. Plain nodes are stepped over,
// so a hidden item above one still hides this item. Items above the layer are not consulted, and
// running out of parents counts as visible.
bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->get_parent()) {
        if (auto* item = dynamic_cast<const CanvasItem*>(n)) {
            if (!item->is_visible()) return false;
        } else if (auto* layer = dynamic_cast<const CanvasLayer*>(n)) {
            return layer->is_visible();
        } else if (dynamic_cast<const Viewport*>(n)) {
            return true;
        }
    }
    return true;
}

void CanvasItem::set_modulate(const Color& c) {
    _modulate = c;
}

void CanvasItem::set_self_modulate(const Color& c) {
    _self_modulate = c;
}

void CanvasItem::set_z_index(int z) {
    _z_index = std::clamp(z, Z_MIN, Z_MAX);
}

int CanvasItem::get_effective_z_index() const {
    if (!_z_relative) return _z_index;
    auto* parent = dynamic_cast<const CanvasItem*>(get_parent());
    int base = parent ? parent->get_effective_z_index() : 0;
    // Clamped at every level, not just at the end: a parent at 4000 and a child at 200 give 4096,
    // and a grandchild at -100 then gets 3996.
    return std::clamp(base + _z_index, Z_MIN, Z_MAX);
}

bool CanvasItem::is_texture_repeat_enabled() const {
    for (const Node* n = this; n; n = n->get_parent()) {
        auto* item = dynamic_cast<const CanvasItem*>(n);
        if (!item) return false;
        // The nearest item with a setting of its own decides, which may be this one.
        if (item->_texture_repeat != TextureRepeat::PARENT)
            return item->_texture_repeat == TextureRepeat::ENABLED;
    }
    return false;
}

Transform2D CanvasItem::get_global_transform() const {
    Transform2D t = get_transform();
    for (const Node* n = get_parent(); n; n = n->get_parent()) {
        auto* item = dynamic_cast<const CanvasItem*>(n);
        if (!item) break;
        // The parent goes on the left so that a point passes through the inner transform first: a
        // child placed at (10, 0) under a parent scaled by 2 has its origin at (20, 0).
        t = item->get_transform() * t;
    }
    return t;
}

CanvasLayer* CanvasItem::get_canvas_layer_node() const {
    for (Node* n = get_parent(); n; n = n->get_parent()) {
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) return layer;
        // A viewport ends the search, so a layer outside a sub-viewport does not claim the items
        // inside it.
        if (dynamic_cast<Viewport*>(n)) return nullptr;
    }
    return nullptr;
}

Viewport* CanvasItem::get_viewport() const {
    for (Node* n = get_parent(); n; n = n->get_parent())
        if (auto* vp = dynamic_cast<Viewport*>(n)) return vp;
    // Without a viewport above it the item belongs to the main one, so callers can use the result
    // without a null check.
    return &Viewport::main();
}

Transform2D CanvasItem::get_canvas_transform() const {
    // A layer's transform replaces the viewport's rather than combining with it, so the camera
    // does not move items on a layer.
    if (CanvasLayer* layer = get_canvas_layer_node()) return layer->get_transform();
    return get_viewport()->get_canvas_transform();
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
    return get_canvas_transform() * get_global_transform();
}

Rect2 CanvasItem::get_viewport_rect() const {
    return get_viewport()->get_visible_rect();
}

Vector2 CanvasItem::get_global_mouse_position() const {
    // Undoes only the canvas transform, which leaves the mouse in the canvas frame;
    // get_local_mouse_position() also undoes the item's own global transform.
    return get_canvas_transform().affine_inverse().xform(get_viewport()->get_mouse_position());
}

Vector2 CanvasItem::get_local_mouse_position() const {
    return get_global_transform_with_canvas().affine_inverse().xform(get_viewport()->get_mouse_position());
}

void CanvasItem::update_draw_commands() {
    if (!_redraw_queued) return;
    // Cleared before _draw() runs, so a queue_redraw() made while drawing survives and causes
    // another recording at the next call.
    _redraw_queued = false;
    _commands.clear();
    // Raised here as well as per command, so that a drawing which becomes empty still gets a new
    // version.
    ++_drawing_version;
    _draw();
    // Handlers run after _draw(), so their commands follow the item's own in the list.
    draw.emit();
}

void CanvasItem::draw_line(Vector2 from, Vector2 to, const Color& color, float width, bool antialiased) {
    _record_command(DrawLine{from, to, color, width, antialiased});
}

void CanvasItem::draw_polyline(const std::vector<Vector2>& points, const Color& color, float width,
                               bool antialiased) {
    // A single colour is stored as a list of one, so this and draw_polyline_colors() share a
    // command type.
    _record_command(DrawPolyline{points, {color}, width, antialiased});
}

void CanvasItem::draw_polyline_colors(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                                      float width, bool antialiased) {
    _record_command(DrawPolyline{points, colors, width, antialiased});
}

void CanvasItem::draw_polygon(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                              const std::vector<Vector2>& uvs, TextureHandle texture) {
    _record_command(DrawPolygon{points, colors, uvs, std::move(texture)});
}

void CanvasItem::draw_colored_polygon(const std::vector<Vector2>& points, const Color& color,
                                      const std::vector<Vector2>& uvs, TextureHandle texture) {
    _record_command(DrawPolygon{points, {color}, uvs, std::move(texture)});
}

void CanvasItem::draw_circle(Vector2 center, float radius, const Color& color, bool filled, float width,
                             bool antialiased) {
    _record_command(DrawCircle{center, radius, color, filled, width, antialiased});
}

void CanvasItem::draw_arc(Vector2 center, float radius, float start_angle, float end_angle, int point_count,
                          const Color& color, float width, bool antialiased) {
    _record_command(DrawArc{center, radius, start_angle, end_angle, point_count, color, width, antialiased});
}

void CanvasItem::draw_rect(const Rect2& rect, const Color& color, bool filled, float width) {
    _record_command(DrawRect{rect, color, filled, width});
}

void CanvasItem::draw_texture(const TextureHandle& texture, Vector2 position, const Color& modulate) {
    // Must come before get_size() below, which reads through the handle.
    if (!texture) return;
    _record_command(DrawTextureRect{texture, Rect2(position, texture->get_size()), Rect2(), modulate, false});
}

void CanvasItem::draw_texture_rect(const TextureHandle& texture, const Rect2& rect, bool tile,
                                   const Color& modulate) {
    if (!texture) return;
    _record_command(DrawTextureRect{texture, rect, Rect2(), modulate, tile});
}

void CanvasItem::draw_texture_rect_region(const TextureHandle& texture, const Rect2& rect,
                                          const Rect2& source, const Color& modulate) {
    if (!texture) return;
    _record_command(DrawTextureRect{texture, rect, source, modulate, false});
}

void CanvasItem::draw_string(const FontHandle& font, Vector2 position, const std::string& text,
                             HorizontalAlignment alignment, float width, int font_size, const Color& color,
                             int outline_size, const Color& outline_color) {
    // Empty text leaves neither a command nor a version change; draw_multiline_string() relies on
    // being able to pass blank lines here.
    if (text.empty()) return;
    DrawString cmd;
    cmd.font = font;
    cmd.position = position;
    cmd.text = text;
    cmd.alignment = alignment;
    cmd.width = width;
    cmd.font_size = std::max(1, font_size);
    cmd.color = color;
    cmd.outline_size = std::max(0, outline_size);
    cmd.outline_color = outline_color;
    _record_command(std::move(cmd));
}

void CanvasItem::draw_multiline_string(const FontHandle& font, Vector2 position, const std::string& text,
                                       HorizontalAlignment alignment, float width, int font_size,
                                       const Color& color, int outline_size, const Color& outline_color) {
    ResourceCache& cache = ResourceCache::get();
    float line_height = cache.get_font_metrics(font, font_size).height;
    Vector2 pen = position;
    for (const std::string& line : cache.wrap_text(font, text, font_size, width)) {
        draw_string(font, pen, line, alignment, width, font_size, color, outline_size, outline_color);
        // Advances for blank lines too, so they keep their height: with a line height of 20 and a
        // start at y 100, the third line sits at 140 even if the second is empty.
        pen.y += line_height;
    }
}

void CanvasItem::draw_set_transform(Vector2 position, float rotation, Vector2 scale) {
    // Recorded in sequence with the drawing calls instead of being applied to their points, so the
    // other commands keep their coordinates as given and the order of calls matters.
    _record_command(DrawSetTransform{Transform2D::from_trs(position, rotation, scale)});
}

void CanvasItem::draw_set_transform_matrix(const Transform2D& transform) {
    _record_command(DrawSetTransform{transform});
}

} // namespace vordane
