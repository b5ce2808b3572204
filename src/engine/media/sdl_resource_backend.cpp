/*
 * Decodes image files to tightly packed RGBA through SDL_image and answers text measurements from
 * the font library it owns. install() builds a backend, hands it to the resource cache and records
 * a plain pointer to it; the destructor clears that pointer, so installed() does not outlive its
 * object.
 */
#include "engine/media/sdl_resource_backend.hpp"

#include "engine/core/resource_cache.hpp"
#include "engine/media/media_log.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace vordane {

namespace {
// Does not own the backend; the shared pointers made by install() do.
SdlResourceBackend* g_installed = nullptr;
}

SdlResourceBackend::SdlResourceBackend() : _fonts(std::make_unique<FontLibrary>()) {
    int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    // IMG_Init returns the formats that are ready. PNG alone decides the flag, so missing JPG
    // support is not reported here.
    _image_ready = (IMG_Init(wanted) & IMG_INIT_PNG) != 0;
    if (!_image_ready)
        media_log_error("PNG decoding is not available", Dict{{"error", std::string(IMG_GetError())}});
}

SdlResourceBackend::~SdlResourceBackend() {
    // A later install() may already have put another backend here, which must stay recorded.
    if (g_installed == this) g_installed = nullptr;
    if (_image_ready) IMG_Quit();
}

bool SdlResourceBackend::load_image(const std::string& resolved_path, Image& out, std::string& error) {
    SDL_Surface* loaded = IMG_Load(resolved_path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    // ABGR8888 is R, G, B, A in memory order on every byte order SDL supports for it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    out = Image();
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because a surface's pitch may exceed width * 4, while `out.rgba`
    // has no padding between rows.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

FontMetrics SdlResourceBackend::get_font_metrics(const Font& font, int size) {
    return _fonts->get_metrics(font, size);
}

float SdlResourceBackend::get_string_width(const Font& font, std::string_view text, int size) {
    return _fonts->layout_line(font, text, size).width;
}

std::shared_ptr<SdlResourceBackend> SdlResourceBackend::install() {
    auto backend = std::make_shared<SdlResourceBackend>();
    ResourceCache& cache = ResourceCache::get();
    cache.set_backend(backend);
    // The reporter captures nothing, so it does not depend on the backend's lifetime.
    cache.set_error_reporter([](bool is_error, const std::string& message, const Dict& context) {
        if (is_error)
            media_log_error(message, context);
        else
            media_log_warning(message, context);
    });
    g_installed = backend.get();
    return backend;
}

SdlResourceBackend* SdlResourceBackend::installed() {
    return g_installed;
}

} // namespace vordane
