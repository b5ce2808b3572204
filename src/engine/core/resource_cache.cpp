/*
 * Hands out shared textures, shaders and fonts, each loaded once per resolved or normalised path,
 * and measures and wraps text through the current backend. A texture handle carries only a size;
 * its decoded pixels wait in a side table until take_texture_pixels() collects them. Failures
 * return null and go through report(). Changing the backend empties the cache, since sizes and
 * pixels came from the old one.
 */
#include "engine/core/resource_cache.hpp"

#include "engine/core/asset_path.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/utf8.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vordane {

namespace {

// The asset paths go through AssetPath::resolve(); the system paths are absolute and used as they
// stand.
const char* DEFAULT_FONT = "assets/fonts/DejaVuSans.ttf";
const char* SYMBOL_FONT = "assets/fonts/Symbola.ttf";
const char* SYSTEM_DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* SYSTEM_SYMBOL_FONT = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";
// The symbol face stops at Unicode 9; GNU Unifont's upper planes draw the newer emoji (🦿, 🧭) after it.
// Its licence keeps it out of our assets, so only the system copy is used (tools/packages.sh installs it).
const char* SYSTEM_LATE_EMOJI_FONT = "/usr/share/fonts/opentype/unifont/unifont_upper.otf";

bool file_exists(const std::string& path) {
    // The error_code overload reports an unreadable path as false instead of throwing. A directory
    // does not count as a file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // nullopt means the file could not be opened; an empty file gives an empty string, so the two
    // stay distinct.
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

ResourceCache& ResourceCache::get() {
    static ResourceCache cache;
    return cache;
}

// Starting with the headless backend, and falling back to it in set_backend(), keeps _backend
// non-null for the methods that use it unchecked.
ResourceCache::ResourceCache() : _backend(std::make_shared<HeadlessResourceBackend>()) {}

void ResourceCache::set_backend(std::shared_ptr<ResourceBackend> backend) {
    _backend = backend ? std::move(backend) : std::make_shared<HeadlessResourceBackend>();
    clear();
}

void ResourceCache::set_error_reporter(ErrorReporter reporter) {
    _reporter = std::move(reporter);
}

void ResourceCache::report(bool is_error, const std::string& message, const Dict& context) {
    // An installed reporter replaces the engine output entirely. Without one, the context is
    // flattened into the line as " key=value" pairs.
    if (_reporter) {
        _reporter(is_error, message, context);
        return;
    }
    std::string line = message;
    for (const auto& [key, value] : context)
        line += " " + key + "=" + value.to_string();
    if (is_error)
        EngineOutput::push_error(line);
    else
        EngineOutput::push_warning(line);
}

bool ResourceCache::exists(const std::string& path) const {
    if (path.empty()) return false;
    // A shader is named without its extension, so a path that is no file itself may still exist
    // through its .frag file.
    return AssetPath::exists(path) || shader_exists(path);
}

TextureHandle ResourceCache::load_texture(const std::string& path) {
    std::string resolved = AssetPath::resolve(path);
    // Keyed by the resolved path, so different spellings that resolve alike share one texture.
    if (auto it = _textures.find(resolved); it != _textures.end()) return it->second;
    if (path.empty() || !file_exists(resolved)) {
        // The flag silences repeated reports, not the attempt: each call looks at the disk again,
        // so a file that appears later still loads. The flags last until clear().
        if (!_failed_textures[resolved]) report(true, "Texture not found", Dict{{"path", path}});
        _failed_textures[resolved] = true;
        return nullptr;
    }
    Image image;
    std::string error;
    if (!_backend->load_image(resolved, image, error) || image.width <= 0 || image.height <= 0) {
        if (!_failed_textures[resolved])
            report(true, "Texture failed to load", Dict{{"path", path}, {"error", error}});
        _failed_textures[resolved] = true;
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(path, image.width, image.height);
    // A backend that fills only the size leaves rgba empty, and nothing is stored to collect.
    if (!image.rgba.empty()) _pending_pixels[tex->get_id()] = std::move(image);
    _texture_sources[tex->get_id()] = resolved;
    _textures[resolved] = tex;
    return tex;
}

TextureHandle ResourceCache::create_texture(const Image& image, const std::string& name) {
    if (image.is_empty()) {
        report(true, "Texture from an empty image", Dict{{"name", name}});
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(name, image.width, image.height);
    // Copies the pixels, so the caller keeps its image. The texture is not entered under its name:
    // two calls with one name give two textures.
    _pending_pixels[tex->get_id()] = image;
    return tex;
}

TextureHandle ResourceCache::create_render_target_texture(const std::string& name, int width, int height) {
    return std::make_shared<Texture2D>(name, width, height, Texture2D::Kind::RENDER_TARGET);
}

std::optional<Image> ResourceCache::take_texture_pixels(const Texture2D& texture) {
    if (texture.is_render_target()) return std::nullopt;
    if (auto it = _pending_pixels.find(texture.get_id()); it != _pending_pixels.end()) {
        // Moves the pixels out, so they are held here only until the first call. A later call has
        // to decode the source file again.
        Image out = std::move(it->second);
        _pending_pixels.erase(it);
        return out;
    }
    auto src = _texture_sources.find(texture.get_id());
    // clear() drops the source entries while handles may live on; such a texture is looked up
    // again by its own path.
    std::string resolved =
        src != _texture_sources.end() ? src->second : AssetPath::resolve(texture.get_path());
    if (texture.get_path().empty() && src == _texture_sources.end()) return std::nullopt;
    Image image;
    std::string error;
    if (!file_exists(resolved) || !_backend->load_image(resolved, image, error) || image.rgba.empty())
        return std::nullopt;
    return image;
}

bool ResourceCache::shader_exists(const std::string& path) const {
    if (path.empty()) return false;
    // Only the fragment file decides, as in load_shader(); a lone .vert file is not a shader.
    return AssetPath::exists(Shader::normalise_path(path) + ".frag");
}

ShaderHandle ResourceCache::load_shader(const std::string& path) {
    std::string key = Shader::normalise_path(path);
    if (auto it = _shaders.find(key); it != _shaders.end()) return it->second;
    std::string base = AssetPath::resolve(key);
    auto fragment = read_text_file(base + ".frag");
    if (key.empty() || !fragment) {
        if (!_failed_shaders[key]) report(true, "Shader not found", Dict{{"path", path}});
        _failed_shaders[key] = true;
        return nullptr;
    }
    auto vertex = read_text_file(base + ".vert");
    // The vertex stage is optional: without a .vert file the shader gets an empty string for it.
    auto shader = std::make_shared<Shader>(key, *fragment, vertex ? *vertex : std::string());
    _shaders[key] = shader;
    return shader;
}

// Builds the fallback chain once: text face, symbol face, late emoji. A face found nowhere is
// reported and left out, but a Font is still returned, so callers use the result without a null
// check.
FontHandle ResourceCache::get_default_font() {
    if (_default_font) return _default_font;
    std::vector<std::string> chain;
    struct Face {
        const char* asset;
        const char* system;
    };
    for (Face face : {Face{DEFAULT_FONT, SYSTEM_DEFAULT_FONT}, Face{SYMBOL_FONT, SYSTEM_SYMBOL_FONT}}) {
        std::string resolved = AssetPath::resolve(face.asset);
        if (file_exists(resolved)) {
            chain.push_back(resolved);
        } else if (file_exists(face.system)) {
            report(false, "Font missing from the assets, using the system copy",
                   Dict{{"path", face.asset}, {"system_path", face.system}});
            chain.push_back(face.system);
        } else {
            report(true, "Font not found", Dict{{"path", face.asset}});
        }
    }
    if (file_exists(SYSTEM_LATE_EMOJI_FONT))
        chain.push_back(SYSTEM_LATE_EMOJI_FONT);
    else
        report(false, "Font not found, newer emoji show as boxes", Dict{{"path", SYSTEM_LATE_EMOJI_FONT}});
    _default_font = std::make_shared<Font>(std::move(chain));
    return _default_font;
}

FontHandle ResourceCache::load_font(const std::string& path) {
    std::string resolved = AssetPath::resolve(path);
    if (auto it = _fonts.find(resolved); it != _fonts.end()) return it->second;
    if (path.empty() || !file_exists(resolved)) {
        report(true, "Font not found", Dict{{"path", path}});
        // Caches the failure as null, so unlike a texture a missing font is reported once and not
        // looked for again until clear().
        _fonts[resolved] = nullptr;
        return nullptr;
    }
    std::vector<std::string> chain{resolved};
    // The font's own file comes first and the default faces follow for characters it lacks; the
    // comparison keeps a default face from being listed twice.
    for (const auto& f : get_default_font()->get_chain())
        if (f != resolved) chain.push_back(f);
    auto font = std::make_shared<Font>(std::move(chain));
    _fonts[resolved] = font;
    return font;
}

FontMetrics ResourceCache::get_font_metrics(const FontHandle& font, int size) {
    // The conditional makes a temporary handle, which this reference keeps alive until the method
    // returns.
    const FontHandle& f = font ? font : get_default_font();
    return _backend->get_font_metrics(*f, size);
}

float ResourceCache::get_string_width(const FontHandle& font, std::string_view text, int size) {
    const FontHandle& f = font ? font : get_default_font();
    return _backend->get_string_width(*f, text, size);
}

// The width is that of the widest line, the height one line height per line. Empty text counts as
// one line, and a trailing newline adds another.
Vector2 ResourceCache::get_string_size(const FontHandle& font, std::string_view text, int size) {
    float width = 0.0f;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        width = std::max(width, get_string_width(font, line, size));
        ++lines;
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return {width, get_font_metrics(font, size).height * lines};
}

std::vector<std::string> ResourceCache::wrap_text(const FontHandle& font, std::string_view text, int size,
                                                  float max_width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string paragraph(
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        // A width of zero or less turns wrapping off. A paragraph that fits is kept exactly,
        // spaces included, and a blank one stays as an empty line.
        if (max_width <= 0.0f || get_string_width(font, paragraph, size) <= max_width) {
            lines.push_back(paragraph);
        } else {
            // Greedy fill by words; a word wider than the line is cut between code points.
            std::string current;
            size_t pos = 0;
            // With the headless backend at size 10 each character is 6 wide. "ab cdefgh" in 32
            // pixels: "ab" fits, adding "cdefgh" does not, so "ab" is emitted; the word alone is
            // 36, so it is cut into "cdefg" and "h". The space at a break is dropped.
            while (pos <= paragraph.size()) {
                size_t sp = paragraph.find(' ', pos);
                std::string word =
                    paragraph.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                // Two spaces in a row give an empty word: inside a line this keeps the extra
                // space, at the start of a line it vanishes.
                std::string candidate = current.empty() ? word : current + " " + word;
                if (get_string_width(font, candidate, size) <= max_width) {
                    current = candidate;
                } else {
                    if (!current.empty()) lines.push_back(current);
                    current.clear();
                    if (get_string_width(font, word, size) <= max_width) {
                        current = word;
                    } else {
                        std::string piece;
                        for (char32_t cp : utf8_decode(word)) {
                            std::string next = piece + utf8_encode(cp);
                            // The empty check puts at least one code point on each line, even when
                            // that one is wider than the limit; otherwise an empty line would be
                            // emitted before it.
                            if (!piece.empty() && get_string_width(font, next, size) > max_width) {
                                lines.push_back(piece);
                                piece = utf8_encode(cp);
                            } else {
                                piece = next;
                            }
                        }
                        // The rest of a cut word stays open, so the following words can join its
                        // line.
                        current = piece;
                    }
                }
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            lines.push_back(current);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Drops only the cache's own references, so handles held elsewhere stay valid. Pixels of a created
// texture must be taken before this, as no source file backs them. Forgetting the failures lets
// them be reported again.
void ResourceCache::clear() {
    _textures.clear();
    _failed_textures.clear();
    _pending_pixels.clear();
    _texture_sources.clear();
    _shaders.clear();
    _failed_shaders.clear();
    _fonts.clear();
    _default_font.reset();
}

} // namespace vordane
