/*
 * Opens SDL_ttf faces on demand and turns a line of text into positioned glyphs. Layout, metrics
 * and the glyph check all reach faces through get_face, whose cache is keyed by path, clamped size
 * and outline width. The library owns the faces it hands out and closes them when it is destroyed.
 */
#include "engine/media/font_library.hpp"

#include "engine/core/utf8.hpp"
#include "engine/media/media_log.hpp"

#include <SDL_ttf.h>

#include <algorithm>

namespace vordane {

namespace {
constexpr int MAX_PIXEL_SIZE = 512;

// Counting starts at 1, so 0 is never a library's id.
uint64_t next_library_id() {
    static uint64_t next = 0;
    return ++next;
}
} // namespace

FontLibrary::FontLibrary() : _id(next_library_id()) {
    _ready = TTF_Init() == 0; // counted: every library pairs it with one TTF_Quit
    if (!_ready)
        media_log_error("Font rendering is not available", Dict{{"error", std::string(TTF_GetError())}});
}

FontLibrary::~FontLibrary() {
    // Faces close before TTF_Quit, because SDL_ttf must still be running to free them. Failed
    // opens left null entries, hence the check.
    for (auto& [key, face] : _faces)
        if (face) TTF_CloseFont(face);
    _faces.clear();
    if (_ready) TTF_Quit();
}

TTF_Font* FontLibrary::get_face(const std::string& path, int size, int outline) {
    if (!_ready) return nullptr;
    size = std::clamp(size, 1, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, 64);
    // Built from the clamped values, so sizes 600 and 512 share one face.
    std::string key = path + "|" + std::to_string(size) + "|" + std::to_string(outline);
    // A null entry counts as found too: a file that failed at this size and outline is not opened
    // again.
    if (auto it = _faces.find(key); it != _faces.end()) return it->second;
    TTF_Font* face = TTF_OpenFont(path.c_str(), size);
    if (!face) {
        if (!_failed[path])
            media_log_error("Font failed to load",
                            Dict{{"path", path}, {"error", std::string(TTF_GetError())}});
        _failed[path] = true;
    } else {
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(face, outline);
    }
    _faces[key] = face;
    return face;
}

namespace {
// U+1F7E0..1F7E4: large coloured circles; U+1F7E5..1F7EB: large coloured squares.
char32_t plain_shape_for(char32_t cp) {
    if (cp >= 0x1F7E0 && cp <= 0x1F7E4) return 0x25CF;
    if (cp >= 0x1F7E5 && cp <= 0x1F7EB) return 0x25A0;
    return 0;
}
} // namespace

LineLayout FontLibrary::layout_line(const Font& font, std::string_view text, int size) {
    LineLayout out;
    const auto& chain = font.get_chain();
    if (chain.empty()) return out;
    TTF_Font* main_face = get_face(chain[0], size);
    float pen = 0.0f;
    TTF_Font* prev_face = nullptr;
    char32_t prev_cp = 0;
    for (char32_t cp : utf8_decode(text)) {
        if (is_zero_width_codepoint(cp) || cp == '\n' || cp == '\r') continue;
        TTF_Font* face = nullptr;
        int index = 0;
        for (size_t i = 0; i < chain.size(); ++i) {
            TTF_Font* candidate = get_face(chain[i], size);
            if (candidate && TTF_GlyphIsProvided32(candidate, cp)) {
                face = candidate;
                index = static_cast<int>(i);
                break;
            }
        }
        if (!face) {
            // Newer coloured shapes (🟢, 🟥, ...) that no face has fall back to the plain one in the
            // text's colour instead of the missing-glyph box.
            const char32_t plain = plain_shape_for(cp);
            for (size_t i = 0; plain && i < chain.size(); ++i) {
                TTF_Font* candidate = get_face(chain[i], size);
                if (candidate && TTF_GlyphIsProvided32(candidate, plain)) {
                    face = candidate;
                    index = static_cast<int>(i);
                    cp = plain;
                    break;
                }
            }
        }
        // index is still 0 here, which matches main_face being chain[0].
        if (!face) face = main_face;
        if (!face) continue;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(face, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        // Kerning applies only between neighbours drawn by the same face, since a face has no
        // pairs with another face's glyphs.
        if (face == prev_face && prev_cp != 0)
            pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face, prev_cp, cp));
        // pen is stored after kerning and before the advance: with advances of 10 and 8 and a
        // kerning of -1, the second glyph sits at 9 and the line is 17 wide.
        out.glyphs.push_back({cp, face, index, pen, TTF_FontAscent(face), minx});
        pen += static_cast<float>(advance);
        prev_face = face;
        prev_cp = cp;
    }
    out.width = pen;
    return out;
}

FontMetrics FontLibrary::get_metrics(const Font& font, int size) {
    const auto& chain = font.get_chain();
    TTF_Font* face = chain.empty() ? nullptr : get_face(chain[0], size);
    // With no usable face the metrics are estimated from the size alone: 100 gives ascent 93,
    // descent 24 and height 117.
    if (!face) return {0.93f * size, 0.24f * size, 1.17f * size};
    float ascent = static_cast<float>(TTF_FontAscent(face));
    // SDL_ttf reports the descent as a negative number below the baseline; it is returned
    // positive.
    float descent = static_cast<float>(-TTF_FontDescent(face));
    return {ascent, descent, static_cast<float>(TTF_FontHeight(face))};
}

bool FontLibrary::has_glyph(const Font& font, char32_t codepoint, int size) {
    for (const auto& path : font.get_chain()) {
        TTF_Font* face = get_face(path, size);
        if (face && TTF_GlyphIsProvided32(face, codepoint)) return true;
    }
    return false;
}

} // namespace vordane
