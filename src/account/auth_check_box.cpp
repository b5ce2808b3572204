/*
 * Measures and paints a toggle button as a square with its caption to the right. Measuring and
 * drawing share the box size, gap and theme font, so a layout change in one must be matched in the
 * other.
 */
#include "account/auth_check_box.hpp"

#include "engine/core/resource_cache.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

AuthCheckBox::AuthCheckBox(std::string name, std::string text) : Button(std::move(name), std::move(text)) {
    set_toggle_mode(true);
}

Vector2 AuthCheckBox::_get_minimum_size() const {
    ResourceCache& cache = ResourceCache::get();
    const int size = get_theme_font_size("font_size");
    Vector2 text = cache.get_string_size(get_theme_font(), get_text(), size);
    const float height = std::max(BOX_SIZE, cache.get_font_metrics(get_theme_font(), size).height);
    // Text 80 wide in a 23-high font gives 20 + 10 + 80 = 110 by 23 + 8 = 31.
    return {std::ceil(BOX_SIZE + GAP + text.x), std::ceil(height + 8.0f)};
}

void AuthCheckBox::_draw() {
    const Rect2 r{Vector2{}, get_size()};
    // Floored to start on a whole pixel: in a height of 31 the box begins at floor(5.5) = 5.
    const Rect2 box{{0.0f, std::floor((r.size.y - BOX_SIZE) * 0.5f)}, {BOX_SIZE, BOX_SIZE}};
    const Color frame = is_disabled() ? Color{0.4f, 0.4f, 0.45f} : Color{0.75f, 0.78f, 0.85f};
    draw_rect(box, Color{0.1f, 0.11f, 0.14f});
    draw_rect(box, has_focus() ? Color{0.45f, 0.7f, 1.0f} : frame, false, 2.0f);
    if (is_pressed()) {
        const Vector2 o = box.position;
        draw_polyline({o + Vector2{4.5f, 10.5f}, o + Vector2{8.5f, 14.5f}, o + Vector2{15.5f, 5.5f}},
                      Color{0.45f, 0.85f, 0.45f}, 3.0f);
    }
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = get_theme_font();
    const int size = get_theme_font_size("font_size");
    const FontMetrics m = cache.get_font_metrics(font, size);
    const float baseline = std::floor((r.size.y - m.height) * 0.5f) + m.ascent;
    const Color color = is_disabled() ? get_theme_color("font_disabled_color", "Button")
                                      : get_theme_color("font_color", "Button");
    draw_string(font, {BOX_SIZE + GAP, baseline}, get_text(), HorizontalAlignment::LEFT,
                r.size.x - BOX_SIZE - GAP, size, color);
}

} // namespace vordane
