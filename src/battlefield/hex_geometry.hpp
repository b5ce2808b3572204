// Flat-topped hex geometry between hexes and the board's pixel frame. Corner i lies at 60 deg x i from
// the centre (0 east, 1 lower right, ... screen y grows downward); each column is 1.5 x size to the right
// of the previous one and half a row lower. One elevation level raises a hex top by 10 px.
#pragma once

#include "engine/core/math_types.hpp"
#include "rules/hex_coord.hpp"

#include <array>
#include <cmath>

namespace vordane::hex_geometry {

inline constexpr double DEFAULT_HEX_SIZE = 64.0;
inline constexpr double SQRT3 = 1.7320508075688772;
inline constexpr double ELEVATION_STEP_PX = 10.0;

// The centre of a hex in the board's frame, before any elevation offset.
inline Vector2 hex_to_pixel(HexCoord hex, double hex_size = DEFAULT_HEX_SIZE) {
    double x = hex_size * 1.5 * static_cast<double>(hex.q);
    double y = hex_size * SQRT3 * (static_cast<double>(hex.r) + 0.5 * static_cast<double>(hex.q));
    return {static_cast<float>(x), static_cast<float>(y)};
}

// The hex under a point of the board's frame (elevation ignored; it may lie off the board). The
// fractional hex is held as a 2D vector, in single precision, before it is rounded.
inline HexCoord pixel_to_hex(Vector2 pixel, double hex_size = DEFAULT_HEX_SIZE) {
    double x = pixel.x;
    double y = pixel.y;
    double q = (2.0 / 3.0 * x) / hex_size;
    double r = (-1.0 / 3.0 * x + SQRT3 / 3.0 * y) / hex_size;
    return axial_round(Vector2(static_cast<float>(q), static_cast<float>(r)));
}

// Corner i of a hexagon of corner radius `size` around `center`, i = 0..5.
inline Vector2 hex_corner(Vector2 center, double size, int i) {
    double angle = deg_to_rad(60.0 * i);
    return {static_cast<float>(center.x + size * std::cos(angle)),
            static_cast<float>(center.y + size * std::sin(angle))};
}

inline std::array<Vector2, 6> hex_corners(Vector2 center, double size) {
    std::array<Vector2, 6> out;
    for (int i = 0; i < 6; ++i)
        out[static_cast<size_t>(i)] = hex_corner(center, size, i);
    return out;
}

} // namespace vordane::hex_geometry
