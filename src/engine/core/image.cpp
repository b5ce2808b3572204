/*
 * Allocates a pixel buffer and converts between float colours and bytes, with bounds checks on
 * reads and writes.
 */
#include "engine/core/image.hpp"

#include <algorithm>

namespace vordane {

namespace {
uint8_t to_byte(float v) {
    // Adding a half rounds to nearest: 0.5 becomes 128. Clamping first keeps the result within a
    // byte.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

Image::Image(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
    // Widening before multiplying keeps large sizes from overflowing int.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            set_pixel(px, py, fill);
}

Color Image::get_pixel(int px, int py) const {
    if (px < 0 || py < 0 || px >= width || py >= height) return colors::TRANSPARENT;
    const uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::set_pixel(int px, int py, Color c) {
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    uint8_t* p = &rgba[(static_cast<size_t>(py) * width + px) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

} // namespace vordane
