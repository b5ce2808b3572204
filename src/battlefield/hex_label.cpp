/*
 * Keeps a text with its style and draws it line by line around the node's origin. Setters only
 * store a value and request a redraw; splitting and font measuring happen in _draw.
 */
#include "battlefield/hex_label.hpp"

#include "engine/core/resource_cache.hpp"

#include <sstream>
#include <vector>

namespace vordane {

namespace {
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    // Empty text still counts as one line. A trailing newline adds none: "a\n" gives one line,
    // "a\n\nb" three.
    if (lines.empty()) lines.emplace_back();
    return lines;
}
} // namespace

HexLabel::HexLabel(std::string name) : Node2D(std::move(name)) {}

void HexLabel::set_text(const std::string& text) {
    _text = text;
    queue_redraw();
}

int HexLabel::get_line_count() const {
    return static_cast<int>(split_lines(_text).size());
}

void HexLabel::set_font_color(const Color& color) {
    _color = color;
    queue_redraw();
}

void HexLabel::set_font_size(int size) {
    _font_size = size;
    queue_redraw();
}

void HexLabel::set_outline(int size, const Color& color) {
    _outline_size = size;
    _outline_color = color;
    queue_redraw();
}

void HexLabel::set_box_size(Vector2 size) {
    _box = size;
    queue_redraw();
}

void HexLabel::_draw() {
    if (_text.empty()) return;
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = cache.get_default_font();
    FontMetrics m = cache.get_font_metrics(font, _font_size);
    std::vector<std::string> lines = split_lines(_text);
    float text_height = m.height * static_cast<float>(lines.size());
    float left = -_box.x * 0.5f;
    // Baseline of the first line, with the block centred on y = 0. Two lines of height 20 and
    // ascent 15 get baselines at -5 and 15.
    float baseline = -text_height * 0.5f + m.ascent;
    for (const std::string& line : lines) {
        draw_string(font, {left, baseline}, line, HorizontalAlignment::CENTER, _box.x, _font_size, _color,
                    _outline_size, _outline_color);
        baseline += m.height;
    }
}

} // namespace vordane
