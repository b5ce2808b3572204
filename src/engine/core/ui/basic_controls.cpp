/*
 * Drawing and sizing for four leaf controls. A setter stores state and queues a redraw; _draw
 * later rebuilds the picture from that state, the current size and the theme, so no geometry is
 * cached between frames. The progress bar also keeps its value inside its range and signals when
 * the stored value changes.
 */
#include "engine/core/ui/basic_controls.hpp"

#include "engine/core/resource_cache.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

void Panel::_draw() {
    if (auto box = get_theme_stylebox("panel")) box->draw(*this, {Vector2{}, get_size()});
}

void ColorRect::_draw() {
    draw_rect({Vector2{}, get_size()}, _color);
}

TextureRect::TextureRect(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::PASS);
}

Vector2 TextureRect::_get_minimum_size() const {
    if (!_texture || _ignore_size) return {};
    return _texture->get_size();
}

// A missing texture or one with a zero dimension yields the full rectangle, which also keeps the
// aspect branch from dividing by zero.
Rect2 TextureRect::get_draw_rect() const {
    Rect2 r{Vector2{}, get_size()};
    if (!_texture || _texture->get_width() <= 0 || _texture->get_height() <= 0) return r;
    Vector2 ts = _texture->get_size();
    switch (_stretch) {
    case StretchMode::SCALE:
    case StretchMode::TILE:
        return r;
    case StretchMode::KEEP:
        return {Vector2{}, ts};
    case StretchMode::KEEP_CENTERED:
        return {(r.size - ts) * 0.5f, ts};
    case StretchMode::KEEP_ASPECT:
    case StretchMode::KEEP_ASPECT_CENTERED: {
        // The smaller ratio lets the whole texture fit: 50x50 in 200x100 gives min(4, 2) = 2, so
        // it is drawn at 100x100, and the centred mode puts it at x 50.
        float scale = std::min(r.size.x / ts.x, r.size.y / ts.y);
        Vector2 s = ts * scale;
        Vector2 p = _stretch == StretchMode::KEEP_ASPECT_CENTERED ? (r.size - s) * 0.5f : Vector2{};
        return {p, s};
    }
    }
    return r;
}

void TextureRect::_draw() {
    if (!_texture) return;
    draw_texture_rect(_texture, get_draw_rect(), _stretch == StretchMode::TILE);
}

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {}

void ProgressBar::set_min(double v) {
    _min = v;
    // Clamps the stored value again to the new bound, which may emit value_changed. The redraw
    // below is still needed, because the ratio moves even when the value stays.
    set_value(_value);
    queue_redraw();
}

void ProgressBar::set_max(double v) {
    _max = v;
    set_value(_value);
    queue_redraw();
}

void ProgressBar::set_value(double v) {
    // std::clamp requires low <= high, so an inverted range, possible while the bounds are set one
    // at a time, falls back to _min.
    double clamped = _max >= _min ? std::clamp(v, _min, _max) : _min;
    // NaN passes through std::clamp unchanged, so it is caught here.
    if (!std::isfinite(clamped)) clamped = _min;
    if (clamped == _value) return;
    _value = clamped;
    queue_redraw();
    value_changed.emit(_value);
}

double ProgressBar::get_ratio() const {
    if (!(_max > _min)) return 0.0;
    return std::clamp((_value - _min) / (_max - _min), 0.0, 1.0);
}

Vector2 ProgressBar::_get_minimum_size() const {
    if (!_show_percentage) return {1, 4};
    float h =
        ResourceCache::get().get_font_metrics(get_theme_font(), get_theme_font_size("font_size")).height;
    return {1, std::ceil(h)};
}

void ProgressBar::_draw() {
    Rect2 r{Vector2{}, get_size()};
    if (auto bg = get_theme_stylebox("background")) bg->draw(*this, r);
    float w = std::floor(r.size.x * static_cast<float>(get_ratio()));
    if (auto fill = get_theme_stylebox("fill"); fill && w > 0) fill->draw(*this, {Vector2{}, {w, r.size.y}});
    if (!_show_percentage) return;
    ResourceCache& cache = ResourceCache::get();
    int size = get_theme_font_size("font_size");
    FontMetrics m = cache.get_font_metrics(get_theme_font(), size);
    std::string text = std::to_string(static_cast<int>(std::lround(get_ratio() * 100.0))) + "%";
    draw_string(get_theme_font(), {0, std::floor((r.size.y - m.height) * 0.5f) + m.ascent}, text,
                HorizontalAlignment::CENTER, r.size.x, size, get_theme_color("font_color"));
}

} // namespace vordane
