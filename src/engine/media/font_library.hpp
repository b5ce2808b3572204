// The open font faces (one SDL_ttf face per file, pixel size and outline width) and line layout over a
// font's fallback chain: each character comes from the first face that has it, characters that take no
// room (U+FE0F and friends) are skipped, the newer coloured circles and squares no face has show as the plain
// circle or square, and any other character no face has shows the main face's missing-glyph box. Measuring
// and drawing use the same layout, so measured text is exactly as wide as drawn text.
#pragma once

#include "engine/core/font.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace vordane {

struct GlyphPlacement {
    char32_t codepoint = 0;
    TTF_Font* face = nullptr; // the face that draws it
    int chain_index = 0;      // its place in the font's chain
    float pen_x = 0.0f;       // from the start of the line, pixels
    int face_ascent = 0;      // the face's ascent: its glyph cells hang from baseline - ascent
    int min_x = 0;            // left bearing; negative reaches left of the pen
};

struct LineLayout {
    std::vector<GlyphPlacement> glyphs;
    float width = 0.0f;
};

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool is_ready() const { return _ready; }
    // Unique per library: glyphs cached for one library's faces must not be taken for another's.
    uint64_t get_id() const { return _id; }
    // nullptr (reported once per file) when the file does not open.
    TTF_Font* get_face(const std::string& path, int size, int outline = 0);
    LineLayout layout_line(const Font& font, std::string_view text, int size);
    FontMetrics get_metrics(const Font& font, int size);
    // Some face of the chain has a glyph for the character.
    bool has_glyph(const Font& font, char32_t codepoint, int size);

  private:
    uint64_t _id;
    bool _ready = false;
    std::map<std::string, TTF_Font*> _faces;
    std::map<std::string, bool> _failed;
};

} // namespace vordane
