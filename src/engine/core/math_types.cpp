/*
 * Converts colours between hex text, float channels and a packed integer, and grows a rectangle to
 * reach a point.
 */
#include "engine/core/math_types.hpp"

#include <algorithm>
#include <cstring>

namespace vordane {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

Color Color::from_html(const char* hex) {
    if (!hex) return {};
    if (*hex == '#') ++hex;
    size_t n = std::strlen(hex);
    if (n != 6 && n != 8) return {};
    // Alpha starts at 1, so the six-digit form is opaque.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return {};
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

uint32_t Color::to_rgba32() const {
    // Clamping keeps a channel from spilling into its neighbour's byte; adding 0.5 makes the
    // truncating cast round.
    auto ch = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (ch(r) << 24) | (ch(g) << 16) | (ch(b) << 8) | ch(a);
}

Rect2 Rect2::expand_to(Vector2 p) const {
    Vector2 a{std::min(position.x, p.x), std::min(position.y, p.y)};
    Vector2 e = end();
    Vector2 b{std::max(e.x, p.x), std::max(e.y, p.y)};
    return {a, b - a};
}

} // namespace vordane
