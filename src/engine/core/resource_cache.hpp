// Textures, fonts and shaders by path, each loaded once and then served from the cache. Paths are
// relative to the asset root ("assets/sprites/x.svg", "shaders/depth_write"; "res://" is accepted).
// A missing or broken asset yields a null handle and one reported error, never a crash; `exists` lets
// callers test an optional asset first without any report. Decoding and text metrics come from the
// installed ResourceBackend (headless by default, SDL-based once the media layer starts).
#pragma once

#include "engine/core/font.hpp"
#include "engine/core/image.hpp"
#include "engine/core/resource_backend.hpp"
#include "engine/core/shader_material.hpp"
#include "engine/core/texture_2d.hpp"
#include "engine/core/value.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

class ResourceCache {
  public:
    // Receives every failure to load (is_error true: "Texture not found" with {"path": ...}) and the
    // notes worth a warning (a font taken from the system instead of the assets).
    using ErrorReporter = std::function<void(bool is_error, const std::string& message, const Dict& context)>;

    static ResourceCache& get();

    // Installs the decoding backend (nullptr: the headless one) and empties the caches.
    void set_backend(std::shared_ptr<ResourceBackend> backend);
    ResourceBackend& get_backend() { return *_backend; }
    // nullptr restores the default, which writes to the engine's error output.
    void set_error_reporter(ErrorReporter reporter);

    // Asset paths are resolved by AssetPath (engine/core/asset_path.hpp). True for a readable file or a
    // shader base path with its ".frag".
    bool exists(const std::string& path) const;

    // Textures. Loading decodes the file once; the pixels wait for the renderer to take them.
    TextureHandle load_texture(const std::string& path);
    TextureHandle create_texture(const Image& image, const std::string& name = "");
    // Registers a render target's texture (its pixels live on the GPU only).
    TextureHandle create_render_target_texture(const std::string& name, int width, int height);
    // The renderer's upload: the decoded pixels, moved out (decoded again from the path when they are
    // no longer held). nullopt for render targets and files that no longer decode.
    std::optional<Image> take_texture_pixels(const Texture2D& texture);

    // Shaders: the GLSL source read from disk; null (and one report) when the fragment file is missing.
    ShaderHandle load_shader(const std::string& path);
    bool shader_exists(const std::string& path) const;

    // Fonts: the given file first, then the default chain, so symbols fall back to the symbol face.
    FontHandle load_font(const std::string& path);
    FontHandle get_default_font();
    FontMetrics get_font_metrics(const FontHandle& font, int size);
    float get_string_width(const FontHandle& font, std::string_view text, int size);
    // Width of the widest line and height of all lines ("\n" separates lines).
    Vector2 get_string_size(const FontHandle& font, std::string_view text, int size);
    // Breaks text into lines no wider than max_width: at spaces where possible, inside a word only when
    // the word alone is too wide; "\n" always breaks. max_width <= 0 only splits at "\n".
    std::vector<std::string> wrap_text(const FontHandle& font, std::string_view text, int size,
                                       float max_width);

    // Drops every cached resource (tests). Handles already given out stay valid.
    void clear();

  private:
    ResourceCache();
    void report(bool is_error, const std::string& message, const Dict& context);

    std::shared_ptr<ResourceBackend> _backend;
    ErrorReporter _reporter;
    std::map<std::string, TextureHandle> _textures;   // by resolved path
    std::map<std::string, bool> _failed_textures;     // reported once
    std::map<uint32_t, Image> _pending_pixels;        // texture id -> pixels not yet uploaded
    std::map<uint32_t, std::string> _texture_sources; // texture id -> resolved path
    std::map<std::string, ShaderHandle> _shaders;
    std::map<std::string, bool> _failed_shaders;
    std::map<std::string, FontHandle> _fonts;
    FontHandle _default_font;
};

} // namespace vordane
