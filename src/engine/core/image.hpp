// A CPU-side RGBA8 picture: decoded image files on their way to the GPU, frames read back for
// screenshots, and pictures made in code.
#pragma once

#include "engine/core/math_types.hpp"

#include <cstdint>
#include <vector>

namespace vordane {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, rows top to bottom

    Image() = default;
    Image(int w, int h, Color fill = colors::TRANSPARENT);

    bool is_empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
    // Out-of-range coordinates read as transparent black and write nothing.
    Color get_pixel(int px, int py) const;
    void set_pixel(int px, int py, Color c);
};

} // namespace vordane
