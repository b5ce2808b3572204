/*
 * Edits one line of text held as code points in _cps, with _text as its UTF-8 copy. Typing,
 * erasing and set_text all end in set_codepoints, which keeps the two in step, applies the length
 * limit, holds the caret within the text and drops the selection. The caret is a column from 0 to
 * the number of code points, and the selection is all or nothing. Input is turned into such edits
 * by _gui_input, while _process runs down the flash shown after refused text and _draw paints the
 * result.
 */
#include "engine/core/ui/line_edit.hpp"

#include "engine/core/resource_cache.hpp"
#include "engine/core/utf8.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {
std::string encode(const std::u32string& cps) {
    std::string out;
    for (char32_t c : cps)
        out += utf8_encode(c);
    return out;
}

// Line breaks are dropped, not replaced, so "a\nb" becomes "ab".
std::u32string decode(const std::string& text) {
    std::u32string out;
    for (char32_t c : utf8_decode(text))
        if (c != U'\n' && c != U'\r') out.push_back(c); // one line only
    return out;
}
} // namespace

LineEdit::LineEdit(std::string name) : Control(std::move(name)) {
    // Mode ALL lets Tab reach the field as well as a press.
    set_focus_mode(FocusMode::ALL);
}

// `caret` may lie outside the text, as it is clamped after the cut. `notify` is true for edits at
// the caret and false for changes made by code, which so raise no text_changed.
void LineEdit::set_codepoints(std::u32string cps, int caret, bool notify) {
    if (_max_length > 0 && cps.size() > static_cast<size_t>(_max_length))
        cps.resize(static_cast<size_t>(_max_length));
    // Compared after the cut and before the move, so text that the limit trims back to the old one
    // does not count as a change.
    bool changed = cps != _cps;
    _all_selected = false;
    _cps = std::move(cps);
    _text = encode(_cps);
    _caret = std::clamp(caret, 0, static_cast<int>(_cps.size()));
    queue_redraw();
    // Comes last, so a handler already reads the new text and caret.
    if (changed && notify) text_changed.emit(_text);
}

void LineEdit::set_text(const std::string& text) {
    std::u32string cps = decode(text);
    int caret = static_cast<int>(cps.size());
    set_codepoints(std::move(cps), caret, false);
}

void LineEdit::set_max_length(int n) {
    // Zero means no limit, and negative values become zero. Setting the text again cuts what is
    // already too long.
    _max_length = std::max(0, n);
    set_codepoints(_cps, _caret, false);
}

void LineEdit::set_caret_column(int c) {
    _caret = std::clamp(c, 0, static_cast<int>(_cps.size()));
    _all_selected = false;
    queue_redraw();
}

void LineEdit::select_all() {
    _caret = static_cast<int>(_cps.size());
    // An empty field has nothing to select, so the flag stays false there.
    _all_selected = !_cps.empty();
    queue_redraw();
}

void LineEdit::insert_text_at_caret(const std::string& text) {
    std::u32string add = decode(text);
    if (_max_length > 0) {
        // The min keeps the unsigned subtraction from wrapping below zero. With a limit of 10 and
        // 8 characters held, room is 2: "abcd" inserts "ab" and reports "cd" as refused.
        size_t room =
            static_cast<size_t>(_max_length) - std::min(_cps.size(), static_cast<size_t>(_max_length));
        if (add.size() > room) {
            const std::string refused = encode(add.substr(room));
            add.resize(room);
            _refusal_flash = REFUSAL_FLASH_SECONDS;
            queue_redraw();
            text_change_rejected.emit(refused);
        }
    }
    // Reached with nothing left when the field was full, so a wholly refused text raises no
    // text_changed.
    if (add.empty()) return;
    std::u32string cps = _cps;
    cps.insert(static_cast<size_t>(_caret), add);
    set_codepoints(std::move(cps), _caret + static_cast<int>(add.size()), true);
}

std::string LineEdit::get_display_text() const {
    if (!_secret) return _text;
    std::string out;
    // One mask per code point, not per byte, so that a caret column means the same place in the
    // masked text.
    for (size_t i = 0; i < _cps.size(); ++i)
        out += _secret_char;
    return out;
}

Vector2 LineEdit::_get_minimum_size() const {
    float h =
        ResourceCache::get().get_font_metrics(get_theme_font(), get_theme_font_size("font_size")).height;
    // The width does not depend on the text, so typing does not make the field grow.
    Vector2 m{40, std::ceil(h)};
    if (auto box = get_theme_stylebox("normal")) m = m + box->get_minimum_size();
    return m;
}

void LineEdit::_gui_input(InputEvent& event) {
    if (event.is_mouse_button(MouseButton::LEFT)) {
        accept_event();
        if (!event.pressed) return;
        // The caret goes to the character boundary nearest the click.
        ResourceCache& cache = ResourceCache::get();
        float left = 0;
        if (auto box = get_theme_stylebox("normal")) left = box->get_margin(0);
        std::string shown = get_display_text();
        std::vector<char32_t> shown_cps = utf8_decode(shown);
        int best = 0;
        float best_d = std::fabs(event.position.x - left);
        std::u32string prefix;
        // Measures the text up to each boundary and keeps the nearest. With a left margin of 8 and
        // characters 10 wide, the boundaries are 8, 18, 28, and a click at 21 gives column 1. A
        // tie keeps the earlier boundary.
        for (size_t i = 0; i < shown_cps.size(); ++i) {
            prefix.push_back(shown_cps[i]);
            float x = left + cache.get_string_width(get_theme_font(), encode(prefix),
                                                    get_theme_font_size("font_size"));
            if (std::fabs(event.position.x - x) < best_d) {
                best_d = std::fabs(event.position.x - x);
                best = static_cast<int>(i + 1);
            }
        }
        set_caret_column(best);
        return;
    }
    // Presses are handled above without focus, but text and keys count only with it.
    if (!has_focus()) return;
    if (event.type == InputEvent::Type::TEXT) {
        accept_event();
        if (!_editable) return;
        // Typing replaces the selection. Clearing first frees the whole length limit for the new
        // text, and doing it silently leaves the one text_changed to the insertion.
        if (_all_selected) set_codepoints({}, 0, false);
        insert_text_at_caret(event.text);
        return;
    }
    if (event.type != InputEvent::Type::KEY || !event.pressed) return;
    // Escape and Tab are left unaccepted below, which lets the router move the focus on Tab.
    int key = event.keycode;
    if (key == keys::ENTER || key == keys::KP_ENTER) {
        accept_event();
        text_submitted.emit(_text);
    } else if ((key == keys::BACKSPACE || key == KEY_DELETE) && _all_selected) {
        accept_event();
        if (_editable) set_codepoints({}, 0, true);
    } else if (key == keys::BACKSPACE) {
        accept_event();
        // At column 0 the key is still taken but erases nothing. In "abcd" with the caret at 2, it
        // leaves "acd" and the caret at 1.
        if (_editable && _caret > 0) {
            std::u32string cps = _cps;
            cps.erase(static_cast<size_t>(_caret - 1), 1);
            set_codepoints(std::move(cps), _caret - 1, true);
        }
    } else if (key == KEY_DELETE) {
        accept_event();
        if (_editable && _caret < static_cast<int>(_cps.size())) {
            std::u32string cps = _cps;
            cps.erase(static_cast<size_t>(_caret), 1);
            // The caret stays, as the removed character was after it.
            set_codepoints(std::move(cps), _caret, true);
        }
    } else if (key == keys::LEFT || key == keys::RIGHT || key == KEY_HOME || key == KEY_END) {
        accept_event();
        // The results may fall outside the text, such as -1 or the huge value for the end, because
        // set_caret_column clamps them. It also drops the selection.
        int to = key == keys::LEFT    ? _caret - 1
                 : key == keys::RIGHT ? _caret + 1
                 : key == KEY_HOME    ? 0
                                      : 1 << 30;
        set_caret_column(to);
    } else if (key == keys::A && event.ctrl_pressed) {
        // Needs its place before the last branch, which would swallow the key without selecting.
        accept_event();
        select_all();
    } else if (key != keys::ESCAPE && key != keys::TAB && key < 0x40000000) {
        // Printable keys arrive again as TEXT; the key press itself must not reach the map's shortcuts.
        accept_event();
    }
}

void LineEdit::_process(double delta) {
    if (_refusal_flash <= 0.0) return;
    // Stops at exactly 0, and the redraw that follows paints the field once more without the tint.
    _refusal_flash = std::max(0.0, _refusal_flash - delta);
    queue_redraw();
}

void LineEdit::_draw() {
    Rect2 r{Vector2{}, get_size()};
    StyleBoxHandle box = get_theme_stylebox("normal");
    if (box) box->draw(*this, r);
    if (has_focus())
        if (auto focus = get_theme_stylebox("focus")) focus->draw(*this, r);
    if (_refusal_flash > 0.0) {
        // Fades out over the flash, so a second refusal shows again.
        const float a = static_cast<float>(_refusal_flash / REFUSAL_FLASH_SECONDS);
        draw_rect(r, Color{1.0f, 0.3f, 0.3f, 0.25f * a}, true);
        draw_rect(r, Color{1.0f, 0.35f, 0.35f, a}, false, 2.0f);
    }
    set_clip_rect(r);
    ResourceCache& cache = ResourceCache::get();
    FontHandle font = get_theme_font();
    int size = get_theme_font_size("font_size");
    FontMetrics m = cache.get_font_metrics(font, size);
    float left = box ? box->get_margin(0) : 0.0f;
    float right = box ? box->get_margin(2) : 0.0f;
    // Centres the line and rounds down to a whole pixel: height 31, line height 20 and ascent 15
    // give 5 + 15 = 20.
    float baseline = std::floor((r.size.y - m.height) * 0.5f) + m.ascent;
    float inner = r.size.x - left - right;
    bool placeholder = _cps.empty() && !_placeholder.empty();
    // The placeholder bypasses the masking, so it stays readable in a secret field.
    std::string shown = placeholder ? _placeholder : get_display_text();
    Color color = placeholder ? get_theme_color("font_placeholder_color") : get_theme_color("font_color");
    if (!_editable && !placeholder) color = get_theme_color("font_disabled_color");
    if (_all_selected && !placeholder) {
        // The bar is placed by the same alignment as the text and drawn before it, to lie behind.
        // With 100 of room and text 40 wide, it starts 30 in when centred and 60 in when
        // right-aligned.
        float width = cache.get_string_width(font, shown, size);
        float x = left;
        if (_align != HorizontalAlignment::LEFT)
            x += _align == HorizontalAlignment::CENTER ? std::floor((inner - width) * 0.5f) : inner - width;
        draw_rect({{x, baseline - m.ascent}, {std::min(width, inner), m.ascent + m.descent}},
                  Color{0.2f, 0.42f, 0.75f, 0.7f});
    }
    draw_string(font, {left, baseline}, shown, _align, inner, size, color);
    if (has_focus() && _editable) {
        std::u32string prefix_cps;
        // Not `shown`, which may be the placeholder: in an empty field the caret belongs where
        // typed text will start.
        std::string shown_text = get_display_text();
        auto all = utf8_decode(shown_text);
        for (int i = 0; i < _caret && i < static_cast<int>(all.size()); ++i)
            prefix_cps.push_back(all[static_cast<size_t>(i)]);
        float x = left + cache.get_string_width(font, encode(prefix_cps), size);
        if (_align != HorizontalAlignment::LEFT) {
            // The shift uses the width of the whole text, not of the part before the caret, since
            // the whole text is what gets aligned.
            float full = cache.get_string_width(font, shown_text, size);
            x += _align == HorizontalAlignment::CENTER ? std::floor((inner - full) * 0.5f) : inner - full;
        }
        draw_line({x, baseline - m.ascent}, {x, baseline + m.descent}, get_theme_color("caret_color"), 1.0f);
    }
}

} // namespace vordane
