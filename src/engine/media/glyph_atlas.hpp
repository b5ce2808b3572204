// Rasterised glyphs packed into a few large GL textures (white with coverage in alpha), so whole lines
// of text draw as textured quads in the same batches as everything else. Each face and outline width
// has its own entries; a glyph is rendered once, the first time it is drawn.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace vordane {

class GlyphAtlas {
  public:
    static constexpr int PAGE_SIZE = 1024;

    struct Entry {
        GLuint texture = 0;             // 0: nothing to draw (a space, or a glyph that failed)
        int x = 0, y = 0, w = 0, h = 0; // texels in the page
    };

    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph's cell as SDL_ttf renders it (origin at the pen and the face's top).
    const Entry& get(TTF_Font* face, char32_t codepoint);
    size_t page_count() const { return _pages.size(); }

  private:
    struct Page {
        GLuint texture = 0;
        int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    };
    bool place(int w, int h, Page*& page, int& x, int& y);

    std::vector<Page> _pages;
    std::map<std::pair<TTF_Font*, char32_t>, Entry> _entries;
};

} // namespace vordane
