// Text with inline markup, for logs and result screens: [color=#rrggbb] or [color=name], [b], [i],
// [center], [font_size=N], each closed by its [/tag]; [lb] and [rb] stand for "[" and "]". Anything else
// in brackets ("[12:30]") is plain text. Each `append_text` parses on its own: tags it leaves open end
// with it. The text wraps to the width; the control scrolls by the wheel and can follow the end.
#pragma once

#include "engine/core/ui/control.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vordane {

struct RichTextSpan {
    std::string text;
    std::optional<Color> color; // none: the default colour
    bool bold = false;
    bool italic = false;
    bool center = false;
    int font_size = 0; // 0: the default size
    bool operator==(const RichTextSpan&) const = default;
};

// Parses markup into spans (adjacent text of the same style stays one span).
std::vector<RichTextSpan> parse_bbcode(const std::string& text);
// A colour by name ("red", "ORANGE", "light_blue") or "#rgb" / "#rrggbb" / "#rrggbbaa".
std::optional<Color> parse_markup_color(const std::string& text);
// Makes untrusted text (a player's chat line) show literally inside markup.
std::string escape_bbcode(const std::string& text);

class RichTextLabel : public Control {
  public:
    explicit RichTextLabel(std::string name = "");
    std::string get_theme_type() const override { return "RichTextLabel"; }

    // Replaces the content (markup).
    void set_text(const std::string& markup);
    void append_text(const std::string& markup);
    // Appends text shown as it is.
    void add_text(const std::string& text);
    void clear();
    const std::vector<RichTextSpan>& get_spans() const { return _spans; }
    // The text without markup.
    std::string get_parsed_text() const;

    // Minimum height = content height, and no scrolling.
    void set_fit_content(bool fit) {
        if (fit != _fit_content) queue_layout();
        _fit_content = fit;
    }
    void set_scroll_following(bool follow) { _follow = follow; }
    void set_scroll_active(bool active) { _scroll_active = active; }
    void scroll_to_end();
    void set_scroll(float y);
    float get_scroll() const { return _scroll; }
    float get_max_scroll() const;
    float get_content_height() const;
    int get_line_count() const;

    struct Run {
        std::string text;
        float x = 0;
        float width = 0;
        Color color;
        int font_size = 16;
        bool bold = false, italic = false;
    };
    struct Line {
        std::vector<Run> runs;
        float y = 0; // top
        float height = 0;
        float ascent = 0;
    };
    // The wrapped lines at the current width.
    std::vector<Line> layout_lines() const;

    // The scroll position changed (the wheel, a drag, set_scroll, or following the end when drawn).
    Signal<float> scroll_changed;

  protected:
    Vector2 _get_minimum_size() const override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    std::vector<RichTextSpan> _spans;
    bool _fit_content = false;
    bool _follow = false;
    bool _scroll_active = true;
    bool _pending_end = false;
    float _scroll = 0;
};

} // namespace vordane
