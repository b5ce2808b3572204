/*
 * Turns inline markup into styled spans, and spans into wrapped lines that are measured, scrolled
 * and drawn. The parser flushes collected text whenever the style is about to change, and treats a
 * bracket it does not understand as ordinary text. The label stores spans and a scroll offset but
 * no lines; layout_lines() works them out anew on each call, and height, line count, scroll limit
 * and drawing all rest on it. Following the end is put off until the next draw through a flag, and
 * the offset is clamped again there.
 */
#include "engine/core/ui/rich_text_label.hpp"

#include "engine/core/resource_cache.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace vordane {

namespace {

// The cast matters: std::tolower is undefined for negative values other than EOF, and bytes of
// UTF-8 text can be negative where char is signed.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct Style {
    std::optional<Color> color;
    bool bold = false, italic = false, center = false;
    int font_size = 0;
};

enum class TagKind { COLOR, BOLD, ITALIC, CENTER, FONT_SIZE };

} // namespace

// Returns nothing for a wrong length, a bad digit or an unknown name, and parse_bbcode then shows
// the tag as text. Three digits are doubled: "#f80" becomes ff8800, giving 1, 0.533 and 0. Six
// digits fill three channels and leave alpha at its preset 1; eight also set alpha.
std::optional<Color> parse_markup_color(const std::string& text) {
    if (!text.empty() && text[0] == '#') {
        std::string h = text.substr(1);
        if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
        if (h.size() != 6 && h.size() != 8) return std::nullopt;
        float ch[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < h.size() / 2; ++i) {
            int hi = hex_digit(h[i * 2]), lo = hex_digit(h[i * 2 + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    static const std::map<std::string, Color> names = {
        {"white", colors::WHITE},
        {"black", colors::BLACK},
        {"red", colors::RED},
        {"green", colors::GREEN},
        {"blue", {0, 0, 1}},
        {"yellow", colors::YELLOW},
        {"cyan", colors::CYAN},
        {"aqua", colors::CYAN},
        {"magenta", colors::MAGENTA},
        {"gray", colors::GRAY},
        {"grey", colors::GRAY},
        {"orange", colors::ORANGE},
        {"orange_red", colors::ORANGE_RED},
        {"gold", colors::GOLD},
        {"light_blue", colors::LIGHT_BLUE},
        {"lightblue", colors::LIGHT_BLUE},
        {"dark_red", colors::DARK_RED},
        {"lime", {0.196f, 0.804f, 0.196f}},
        {"pink", {1, 0.753f, 0.796f}},
        {"purple", {0.627f, 0.125f, 0.941f}},
        {"silver", {0.753f, 0.753f, 0.753f}},
        {"brown", {0.647f, 0.165f, 0.165f}},
        {"light_green", {0.565f, 0.933f, 0.565f}},
        {"dark_gray", {0.663f, 0.663f, 0.663f}},
    };
    auto it = names.find(lower(text));
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Only the opening bracket needs replacing, as a tag cannot start without one: "[b]" becomes
// "[lb]b]", which parses back to "[b]".
std::string escape_bbcode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '[')
            out += "[lb]";
        else
            out += c;
    }
    return out;
}

std::vector<RichTextSpan> parse_bbcode(const std::string& text) {
    std::vector<RichTextSpan> spans;
    std::vector<std::pair<TagKind, Style>> stack; // the style before each open tag
    Style style;
    // Text whose style equals that of the last span joins it: "a[b][/b]c" gives the single span
    // "ac".
    auto emit = [&](const std::string& s) {
        if (s.empty()) return;
        if (!spans.empty()) {
            RichTextSpan& last = spans.back();
            if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
                last.center == style.center && last.font_size == style.font_size) {
                last.text += s;
                return;
            }
        }
        spans.push_back({s, style.color, style.bold, style.italic, style.center, style.font_size});
    };
    // Stores the style from before the tag, so it must run before the new attribute is set. emit()
    // comes earlier still, as it stamps the collected text with the current style.
    auto open = [&](TagKind kind) { stack.emplace_back(kind, style); };
    // Searches from the innermost tag outwards. In "[b][i]x[/b]y" the closing tag restores the
    // style from before [b] and drops both entries, so y is plain and a later [/i] finds no
    // partner.
    auto close = [&](TagKind kind) {
        for (size_t i = stack.size(); i-- > 0;)
            if (stack[i].first == kind) {
                // Closing a tag also ends the ones opened inside it.
                style = stack[i].second;
                stack.resize(i);
                return true;
            }
        return false;
    };

    std::string plain;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text[i] == '[' ? text.find(']', i) : std::string::npos;
        if (end == std::string::npos) {
            plain += text[i++];
            continue;
        }
        std::string tag = text.substr(i + 1, end - i - 1);
        std::string name = lower(tag.substr(0, tag.find('=')));
        std::string arg = tag.find('=') == std::string::npos ? "" : tag.substr(tag.find('=') + 1);
        Style before = style;
        bool known = true;
        if (name == "lb" || name == "rb") {
            plain += name == "lb" ? '[' : ']';
            i = end + 1;
            continue;
        } else if (name == "color") {
            if (auto c = parse_markup_color(arg)) {
                emit(plain), plain.clear();
                open(TagKind::COLOR);
                style.color = c;
            } else {
                known = false;
            }
        } else if (name == "font_size") {
            char* stop = nullptr;
            long n = std::strtol(arg.c_str(), &stop, 10);
            // The whole argument must be a number from 1 to 512; "18px" leaves stop on the p and
            // is refused. A number too large for a long comes back as the largest long and fails
            // the upper bound.
            if (!arg.empty() && *stop == '\0' && n > 0 && n <= 512) {
                emit(plain), plain.clear();
                open(TagKind::FONT_SIZE);
                style.font_size = static_cast<int>(n);
            } else {
                known = false;
            }
        } else if (name == "b" || name == "i" || name == "center") {
            emit(plain), plain.clear();
            TagKind k = name == "b" ? TagKind::BOLD : name == "i" ? TagKind::ITALIC : TagKind::CENTER;
            open(k);
            (k == TagKind::BOLD ? style.bold : k == TagKind::ITALIC ? style.italic : style.center) = true;
        } else if (name.size() > 1 && name[0] == '/') {
            static const std::map<std::string, TagKind> closers = {{"/color", TagKind::COLOR},
                                                                   {"/b", TagKind::BOLD},
                                                                   {"/i", TagKind::ITALIC},
                                                                   {"/center", TagKind::CENTER},
                                                                   {"/font_size", TagKind::FONT_SIZE}};
            auto it = closers.find(name);
            known = it != closers.end() && std::any_of(stack.begin(), stack.end(),
                                                       [&](const auto& e) { return e.first == it->second; });
            if (known) {
                emit(plain), plain.clear();
                close(it->second);
            }
        } else {
            known = false;
        }
        (void)before;
        // Only the bracket itself is consumed, so a real tag further on is still found: in "[a
        // [b]x" the first tag text is "a [b", its bracket becomes text and the scan goes on to
        // reach [b].
        if (!known) {
            plain += '[';
            ++i;
            continue;
        }
        i = end + 1;
    }
    emit(plain);
    return spans;
}

RichTextLabel::RichTextLabel(std::string name) : Control(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::PASS);
}

void RichTextLabel::set_text(const std::string& markup) {
    _spans.clear();
    _scroll = 0;
    append_text(markup);
}

void RichTextLabel::append_text(const std::string& markup) {
    for (RichTextSpan& s : parse_bbcode(markup))
        _spans.push_back(std::move(s));
    // Where the end lies depends on the size at drawing time, so _draw does the jump. It overrides
    // any scrolling done between the append and that draw.
    if (_follow) _pending_end = true;
    queue_redraw();
    // Fitting its content, the text is its minimum size.
    if (_fit_content) queue_layout();
}

void RichTextLabel::add_text(const std::string& text) {
    append_text(escape_bbcode(text));
}

void RichTextLabel::clear() {
    _spans.clear();
    _scroll = 0;
    queue_redraw();
    if (_fit_content) queue_layout();
}

std::string RichTextLabel::get_parsed_text() const {
    std::string out;
    for (const RichTextSpan& s : _spans)
        out += s.text;
    return out;
}

// Breaks the spans into lines of runs, with x and y in unscrolled coordinates. Every word is
// measured again on each call, so keep the result rather than calling this in a loop. A width of 0
// turns wrapping and centring off.
std::vector<RichTextLabel::Line> RichTextLabel::layout_lines() const {
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = get_theme_font();
    const int base_size = get_theme_font_size("font_size");
    const Color base_color = get_theme_color("default_color");
    const float spacing = static_cast<float>(get_theme_constant("line_separation"));
    const float width = get_size().x;

    std::vector<Line> lines(1);
    // Runs parallel to lines: code that adds or removes a line must do the same here.
    std::vector<bool> centred(1, false);
    float x = 0;
    auto line_metrics = [&](Line& l, int size) {
        FontMetrics m = cache.get_font_metrics(font, size);
        l.height = std::max(l.height, m.height);
        l.ascent = std::max(l.ascent, m.ascent);
    };
    auto new_line = [&]() {
        Line& l = lines.back();
        // A line without runs still gets the height of the default font size, so blank lines take
        // up room.
        if (l.height == 0) line_metrics(l, base_size);
        lines.emplace_back();
        centred.push_back(false);
        x = 0;
    };
    for (const RichTextSpan& span : _spans) {
        int size = span.font_size > 0 ? span.font_size : base_size;
        Color color = span.color.value_or(base_color);
        size_t pos = 0;
        while (pos <= span.text.size()) {
            size_t nl = span.text.find('\n', pos);
            std::string part = span.text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            // Words with their trailing spaces, so a wrapped line never starts with a space.
            size_t w = 0;
            while (w < part.size()) {
                // Without a further space both searches give npos and the rest of the part is the
                // word. "ab  cd" yields "ab  " and "cd".
                size_t space = part.find_first_not_of(' ', part.find(' ', w));
                std::string word = part.substr(w, space == std::string::npos ? std::string::npos : space - w);
                w = space == std::string::npos ? part.size() : space;
                float ww = cache.get_string_width(font, word, size);
                // A word wraps only if something already stands on the line; one wider than the
                // whole control starts a line and overhangs instead of being split. At width 100
                // and x 70, a word of 40 would reach 110, so a new line starts.
                if (width > 0 && x > 0 && x + ww > width) new_line();
                // Fetched after new_line(), which may move the vector's elements.
                Line& l = lines.back();
                if (l.runs.empty()) centred.back() = span.center;
                line_metrics(l, size);
                if (!l.runs.empty() && l.runs.back().color == color && l.runs.back().font_size == size &&
                    l.runs.back().bold == span.bold && l.runs.back().italic == span.italic) {
                    l.runs.back().text += word;
                    l.runs.back().width += ww;
                } else {
                    l.runs.push_back({word, x, ww, color, size, span.bold, span.italic});
                }
                x += ww;
            }
            if (nl == std::string::npos) break;
            new_line();
            if (lines.size() > 1) centred.back() = span.center;
            pos = nl + 1;
        }
    }
    if (lines.back().runs.empty() && lines.size() > 1) {
        lines.pop_back(); // a trailing "\n" ends the last line rather than opening an empty one
        centred.pop_back();
    }
    float y = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        if (l.height == 0) line_metrics(l, base_size);
        l.y = y;
        y += l.height + spacing;
        if (centred[i] && width > 0 && !l.runs.empty()) {
            // Trailing spaces do not count toward the centred width.
            Run& last = l.runs.back();
            std::string trimmed = last.text.substr(0, last.text.find_last_not_of(' ') + 1);
            float line_w = last.x + cache.get_string_width(font, trimmed, last.font_size);
            // With width 200 and a line of 81 the shift is 59.5, rounded down to 59. A line wider
            // than the control gets a negative shift and overhangs on both sides.
            float shift = std::floor((width - line_w) * 0.5f);
            for (Run& r : l.runs)
                r.x += shift;
        }
    }
    if (_spans.empty()) lines.clear();
    return lines;
}

// Ends at the bottom of the last line, so no separation is added after it: two lines of 20 with a
// separation of 4 give 44.
float RichTextLabel::get_content_height() const {
    auto lines = layout_lines();
    if (lines.empty()) return 0;
    return std::ceil(lines.back().y + lines.back().height);
}

int RichTextLabel::get_line_count() const {
    return static_cast<int>(layout_lines().size());
}

float RichTextLabel::get_max_scroll() const {
    if (_fit_content) return 0;
    return std::max(0.0f, get_content_height() - get_size().y);
}

void RichTextLabel::set_scroll(float y) {
    float v = std::clamp(y, 0.0f, get_max_scroll());
    if (v == _scroll) return;
    _scroll = v;
    queue_redraw();
    scroll_changed.emit(_scroll);
}

void RichTextLabel::scroll_to_end() {
    // Drops a jump still waiting for the next draw, which would otherwise undo scrolling done
    // after this call.
    _pending_end = false;
    set_scroll(get_max_scroll());
}

Vector2 RichTextLabel::_get_minimum_size() const {
    return _fit_content ? Vector2{0, get_content_height()} : Vector2{};
}

void RichTextLabel::_gui_input(InputEvent& event) {
    if (!_scroll_active || _fit_content) return;
    bool up = event.is_mouse_button(MouseButton::WHEEL_UP),
         down = event.is_mouse_button(MouseButton::WHEEL_DOWN);
    if ((up || down) && event.pressed) {
        float step = 3.0f * static_cast<float>(get_theme_font_size("font_size"));
        float before = _scroll;
        set_scroll(_scroll + (down ? step : -step));
        // At either end the offset does not move and the wheel event is left unaccepted, free for
        // others to handle. A drag is accepted either way.
        if (_scroll != before) accept_event();
    } else if (event.type == InputEvent::Type::DRAG) {
        set_scroll(_scroll - event.relative.y);
        accept_event();
    }
}

void RichTextLabel::_draw() {
    const float before = _scroll;
    if (_pending_end) {
        _pending_end = false;
        _scroll = get_max_scroll();
    }
    // The content or the size may have shrunk since the offset was set, so it is limited again
    // before use. Comparing with the offset at entry makes both adjustments cause at most one
    // signal.
    _scroll = std::clamp(_scroll, 0.0f, get_max_scroll());
    if (_scroll != before) scroll_changed.emit(_scroll);
    set_clip_rect(Rect2{Vector2{}, get_size()});
    if (auto box = get_theme_stylebox("normal")) box->draw(*this, {Vector2{}, get_size()});
    FontHandle font = get_theme_font();
    for (const Line& line : layout_lines()) {
        float top = line.y - _scroll;
        if (top + line.height < 0 || top > get_size().y) continue;
        float baseline = top + line.ascent;
        for (const Run& r : line.runs) {
            if (r.italic) {
                // A slant about the baseline, as there is no italic face.
                Transform2D shear{{1, 0}, {-0.2f, 1}, {0.2f * baseline, 0}};
                // The offset cancels the slant at the baseline: a point 10 pixels above it moves 2
                // to the right, one on it stays.
                draw_set_transform_matrix(shear);
            }
            draw_string(font, {r.x, baseline}, r.text, HorizontalAlignment::LEFT, -1, r.font_size, r.color);
            // Bold is a second copy one pixel to the right; layout measures bold text like normal
            // text, so the extra pixel is not in the run's width.
            if (r.bold)
                draw_string(font, {r.x + 1, baseline}, r.text, HorizontalAlignment::LEFT, -1, r.font_size,
                            r.color);
            if (r.italic) draw_set_transform_matrix(Transform2D::identity());
        }
    }
}

} // namespace vordane
