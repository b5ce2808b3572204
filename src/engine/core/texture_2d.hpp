// A texture as game code sees it: a handle with a size, made by the resource cache from an image file,
// from pixels, or by a sub-viewport for its render target. The GPU side lives in the renderer, which
// finds it by id; headless code only ever reads the size.
#pragma once

#include "engine/core/math_types.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Texture2D {
  public:
    enum class Kind { IMAGE, RENDER_TARGET };

    Texture2D(std::string path, int width, int height, Kind kind = Kind::IMAGE);

    uint32_t get_id() const { return _id; }
    const std::string& get_path() const { return _path; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    Vector2 get_size() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    Kind get_kind() const { return _kind; }
    bool is_render_target() const { return _kind == Kind::RENDER_TARGET; }

    // Render targets change size with their viewport.
    void set_size(int width, int height) {
        _width = width;
        _height = height;
    }

  private:
    uint32_t _id;
    std::string _path;
    int _width;
    int _height;
    Kind _kind;
};

// Null when a texture could not be had.
using TextureHandle = std::shared_ptr<Texture2D>;

// Pictures stacked into one array texture (a `sampler2DArray` in a shader), so draws of different
// pictures can share one draw call. The renderer scales every layer to the first one's size; a null or
// unloadable layer is drawn white.
class TextureLayers {
  public:
    explicit TextureLayers(std::vector<TextureHandle> layers);

    uint32_t get_id() const { return _id; }
    const std::vector<TextureHandle>& get_layers() const { return _layers; }
    // The layer showing `texture`, or -1.
    int find(const Texture2D* texture) const;

  private:
    uint32_t _id;
    std::vector<TextureHandle> _layers;
};

using TextureLayersHandle = std::shared_ptr<const TextureLayers>;

} // namespace vordane
