#include "engine/media/sdl_resource_backend.hpp"

#include "engine/core/resource_cache.hpp"
#include "engine/media/media_log.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vordane {

namespace {
SdlResourceBackend* g_installed = nullptr;
}

SdlResourceBackend::SdlResourceBackend() : _fonts(std::make_unique<FontLibrary>()) {
    int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    _image_ready = (IMG_Init(wanted) & IMG_INIT_PNG) != 0;
    if (!_image_ready)
        media_log_error("PNG decoding is not available", Dict{{"error", std::string(IMG_GetError())}});
}

SdlResourceBackend::~SdlResourceBackend() {
    if (g_installed == this) g_installed = nullptr;
    if (_image_ready) IMG_Quit();
}

namespace {

bool is_svg_path(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

bool copy_surface(SDL_Surface* loaded, Image& out, std::string& error) {
    // ABGR8888 is R, G, B, A in memory order on every byte order SDL supports for it.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    out = Image();
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

} // namespace

bool SdlResourceBackend::load_image(const std::string& resolved_path, Image& out, std::string& error) {
    SDL_Surface* loaded = IMG_Load(resolved_path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return false;
    }
    int w = loaded->w, h = loaded->h;
    // Effects are drawn up to four times their size: pictures drawn from vectors are rasterised finer
    // (up to 1024 pixels a side) and keep their own size as the texture's.
    int factor = std::max(w, h) > 0 ? std::min(3, 1024 / std::max(w, h)) : 1;
    if (is_svg_path(resolved_path) && factor > 1) {
        SDL_RWops* rw = SDL_RWFromFile(resolved_path.c_str(), "rb");
        SDL_Surface* fine = rw ? IMG_LoadSizedSVG_RW(rw, w * factor, h * factor) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (fine) {
            SDL_FreeSurface(loaded);
            loaded = fine;
        }
    }
    bool ok = copy_surface(loaded, out, error);
    SDL_FreeSurface(loaded);
    if (ok && (out.width != w || out.height != h)) {
        out.logical_width = w;
        out.logical_height = h;
    }
    return ok;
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
