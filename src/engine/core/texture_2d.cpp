/*
 * Textures and layer stacks take their ids from one shared atomic counter that starts at 1, so
 * both kinds number from a single sequence.
 */
#include "engine/core/texture_2d.hpp"

#include <atomic>

namespace vordane {

namespace {
uint32_t next_texture_id() {
    static std::atomic<uint32_t> next{0};
    return ++next;
}
} // namespace

Texture2D::Texture2D(std::string path, int width, int height, Kind kind)
    : _id(next_texture_id()), _path(std::move(path)), _width(width), _height(height), _kind(kind) {}

TextureLayers::TextureLayers(std::vector<TextureHandle> layers)
    : _id(next_texture_id()), _layers(std::move(layers)) {}

int TextureLayers::find(const Texture2D* texture) const {
    if (!texture) return -1;
    // Matches the object itself, not its path; a texture stacked twice yields its lowest index.
    for (size_t i = 0; i < _layers.size(); ++i)
        if (_layers[i].get() == texture) return static_cast<int>(i);
    return -1;
}

} // namespace vordane
