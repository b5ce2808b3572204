/*
 * Draws text lines with a font size and line breaks worked out anew on each call from the current
 * rectangle, nothing being cached. get_draw_font_size picks the size, get_lines wraps at that
 * size, and _draw stacks the result by the vertical alignment. The minimum size reports what the
 * text needs, unless the text is to fit the label instead.
 */
#include "engine/core/ui/label.hpp"

#include "engine/core/resource_cache.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

Label::Label(std::string name, std::string text) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    queue_redraw();
    queue_layout();
}

std::vector<std::string> Label::get_lines() const {
    // A negative width asks for no wrapping. The floor of 1 keeps the wrap width positive while
    // the label has no size yet.
    float width = _autowrap ? std::max(1.0f, get_size().x) : -1.0f;
    return ResourceCache::get().wrap_text(get_theme_font(), _text, get_draw_font_size(), width);
}

int Label::get_draw_font_size() const {
    int size = get_font_size();
    if (!_fit_text) return size;
    ResourceCache& cache = ResourceCache::get();
    const FontHandle font = get_theme_font();
    // Tries sizes downwards and stops at the first that fits. Size 6 is returned untested, and a
    // theme size of 6 or less is used as it is.
    for (; size > 6; --size) {
        const float line_h = cache.get_font_metrics(font, size).height;
        if (_autowrap) {
            // Wrapped: as many lines as the width makes at this size must fit the height.
            const float width = std::max(1.0f, get_size().x);
            const size_t lines = std::max<size_t>(1, cache.wrap_text(font, _text, size, width).size());
            if (line_h * static_cast<float>(lines) <= get_size().y) break;
            continue;
        }
        Vector2 need = cache.get_string_size(font, _text, size);
        need.y = std::max(need.y, line_h);
        if (need.x <= get_size().x && need.y <= get_size().y) break;
    }
    return size;
}

Vector2 Label::_get_minimum_size() const {
    // Asking for room here would keep the label from getting small enough for the text to shrink.
    if (_fit_text) return {};
    ResourceCache& cache = ResourceCache::get();
    int size = get_font_size();
    float line_h = cache.get_font_metrics(get_theme_font(), size).height;
    if (_autowrap) {
        size_t lines = std::max<size_t>(1, get_lines().size());
        // The height follows from the current width, so a narrower label asks for more height.
        return {0.0f, std::ceil(line_h * static_cast<float>(lines))};
    }
    Vector2 s = cache.get_string_size(get_theme_font(), _text, size);
    return {std::ceil(s.x), std::ceil(std::max(s.y, line_h))};
}

void Label::_draw() {
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = get_theme_font();
    int size = get_draw_font_size();
    FontMetrics m = cache.get_font_metrics(font, size);
    auto lines = get_lines();
    float total = m.height * static_cast<float>(lines.size());
    float y = 0;
    // Text taller than the label gives a negative y and sticks out at both ends: height 30 and
    // total 48 start at -9.
    if (_v_align == VerticalAlignment::CENTER) y = std::floor((get_size().y - total) * 0.5f);
    if (_v_align == VerticalAlignment::BOTTOM) y = get_size().y - total;
    Color color = get_theme_color("font_color");
    int outline = get_theme_constant("outline_size");
    Color outline_color = get_theme_color("font_outline_color");
    Color shadow = get_theme_color("font_shadow_color");
    Vector2 shadow_offset{static_cast<float>(get_theme_constant("shadow_offset_x")),
                          static_cast<float>(get_theme_constant("shadow_offset_y"))};
    set_clip_rect(is_clipping_contents() ? std::optional<Rect2>(Rect2{Vector2{}, get_size()}) : std::nullopt);
    for (const std::string& line : lines) {
        // Drawn before the text so that the text covers it, with its outline in the shadow colour
        // too.
        if (shadow.a > 0.0f)
            draw_string(font, Vector2{0, y + m.ascent} + shadow_offset, line, _h_align, get_size().x, size,
                        shadow, outline, shadow);
        draw_string(font, {0, y + m.ascent}, line, _h_align, get_size().x, size, color, outline,
                    outline_color);
        y += m.height;
    }
}

} // namespace vordane
