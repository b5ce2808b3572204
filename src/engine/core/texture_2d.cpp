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

} // namespace vordane
