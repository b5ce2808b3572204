/*
 * Turns the sprite's settings into one textured rectangle. Setters store a value and queue a
 * redraw; drawing pairs the local destination rectangle with a source rectangle in texels.
 */
#include "engine/core/sprite_2d.hpp"

namespace vordane {

void Sprite2D::set_texture(TextureHandle texture) {
    _texture = std::move(texture);
    queue_redraw();
}

void Sprite2D::set_centered(bool centered) {
    _centered = centered;
    queue_redraw();
}

void Sprite2D::set_offset(Vector2 offset) {
    _offset = offset;
    queue_redraw();
}

void Sprite2D::set_flip_h(bool flip) {
    _flip_h = flip;
    queue_redraw();
}

void Sprite2D::set_flip_v(bool flip) {
    _flip_v = flip;
    queue_redraw();
}

void Sprite2D::set_region_enabled(bool enabled) {
    _region_enabled = enabled;
    queue_redraw();
}

void Sprite2D::set_region_rect(const Rect2& rect) {
    _region = rect;
    queue_redraw();
}

Rect2 Sprite2D::get_rect() const {
    if (!_texture) return {};
    Vector2 size = _region_enabled ? _region.size : _texture->get_size();
    // Centring uses the drawn size, region included: a 32x16 region with no offset starts at (-16,
    // -8).
    Vector2 origin = _offset - (_centered ? size * 0.5f : Vector2{});
    return {origin, size};
}

void Sprite2D::_draw() {
    if (!_texture) return;
    Rect2 dest = get_rect();
    Rect2 src = _region_enabled ? _region : Rect2(Vector2{}, _texture->get_size());
    // A negative source extent mirrors the picture.
    if (_flip_h) {
        // The origin moves to the far edge before the width changes sign, so x 8, width 16 becomes
        // x 24, width -16 and covers the same texels. In the reverse order x would end at -8.
        src.position.x += src.size.x;
        src.size.x = -src.size.x;
    }
    if (_flip_v) {
        src.position.y += src.size.y;
        src.size.y = -src.size.y;
    }
    draw_texture_rect_region(_texture, dest, src);
}

} // namespace vordane
