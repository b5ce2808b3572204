/*
 * Rasterises glyphs with SDL_ttf on first request and packs them into shared texture pages, so
 * that text can be drawn as quads from few textures. get answers from _entries when it can;
 * otherwise it renders the glyph, asks place for room and uploads the pixels there. Pages fill in
 * shelves, left to right and then downwards, and space is not given back until the atlas is
 * destroyed. A GL context must be current for new glyphs and for destruction.
 */
#include "engine/media/glyph_atlas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

namespace vordane {

namespace {
// Empty texels right of and below a glyph, so linear filtering at its edge does not pick up a
// neighbour.
constexpr int PADDING = 1;
}

GlyphAtlas::~GlyphAtlas() {
    for (auto& p : _pages)
        if (p.texture) glDeleteTextures(1, &p.texture);
}

bool GlyphAtlas::place(int w, int h, Page*& page, int& x, int& y) {
    // A glyph too big for an empty page is refused here; otherwise the second attempt below, on a
    // fresh page, could not succeed either.
    if (w + PADDING > PAGE_SIZE || h + PADDING > PAGE_SIZE) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only the newest page is tried; gaps on older ones stay unused.
        if (!_pages.empty()) {
            Page& p = _pages.back();
            if (p.shelf_x + w + PADDING > PAGE_SIZE) {
                p.shelf_y += p.shelf_h + PADDING;
                p.shelf_x = 0;
                p.shelf_h = 0;
            }
            if (p.shelf_y + h + PADDING <= PAGE_SIZE) {
                x = p.shelf_x;
                y = p.shelf_y;
                // After a 10x12 glyph at (0, 0) the next starts at x = 11, and if that is the
                // tallest on the shelf, the next shelf starts at y = 13.
                p.shelf_x += w + PADDING;
                p.shelf_h = std::max(p.shelf_h, h);
                page = &p;
                return true;
            }
        }
        Page fresh;
        glGenTextures(1, &fresh.texture);
        glBindTexture(GL_TEXTURE_2D, fresh.texture);
        // Without data the texture's contents would be undefined, and the padding has to be
        // transparent.
        std::vector<uint8_t> clear(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PAGE_SIZE, PAGE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     clear.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        _pages.push_back(fresh);
    }
    return false;
}

const GlyphAtlas::Entry& GlyphAtlas::get(TTF_Font* face, char32_t codepoint) {
    // The key holds the face's address, so an entry is meaningful only while that face stays open.
    auto key = std::make_pair(face, codepoint);
    if (auto it = _entries.find(key); it != _entries.end()) return it->second;
    Entry entry;
    SDL_Surface* glyph =
        face ? TTF_RenderGlyph32_Blended(face, codepoint, SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Surface* rgba = glyph ? SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    if (glyph) SDL_FreeSurface(glyph);
    if (rgba && rgba->w > 0 && rgba->h > 0) {
        std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
        bool visible = false;
        SDL_LockSurface(rgba);
        for (int row = 0; row < rgba->h; ++row) {
            // Surface rows may be padded, so they are stepped by pitch and copied into a tightly
            // packed buffer.
            const auto* src =
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
            uint8_t* dst = &pixels[static_cast<size_t>(row) * rgba->w * 4];
            for (int col = 0; col < rgba->w; ++col) {
                // Coverage only: the colour comes from the vertices.
                dst[col * 4 + 0] = 255;
                dst[col * 4 + 1] = 255;
                dst[col * 4 + 2] = 255;
                dst[col * 4 + 3] = src[col * 4 + 3];
                visible = visible || src[col * 4 + 3] != 0;
            }
        }
        SDL_UnlockSurface(rgba);
        Page* page = nullptr;
        int x = 0, y = 0;
        // Blank glyphs such as a space take no room on a page.
        if (visible && place(rgba->w, rgba->h, page, x, y)) {
            glBindTexture(GL_TEXTURE_2D, page->texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.data());
            entry = {page->texture, x, y, rgba->w, rgba->h};
        }
    }
    if (rgba) SDL_FreeSurface(rgba);
    // Failed and blank glyphs are stored too, as an unfilled entry, so they are not rendered again
    // on later requests.
    return _entries.emplace(key, entry).first->second;
}

} // namespace vordane
