// A 2D affine transform (two basis columns and an origin), the type every canvas item, layer and camera
// composes to place its drawing on the screen.
#pragma once

#include "engine/core/math_types.hpp"

namespace vordane {

struct Transform2D {
    Vector2 x{1.0f, 0.0f};      // image of the unit x axis
    Vector2 y{0.0f, 1.0f};      // image of the unit y axis
    Vector2 origin{0.0f, 0.0f}; // translation

    constexpr Transform2D() = default;
    constexpr Transform2D(Vector2 x_axis, Vector2 y_axis, Vector2 origin_)
        : x(x_axis), y(y_axis), origin(origin_) {}

    static constexpr Transform2D identity() { return {}; }
    static constexpr Transform2D translation(Vector2 offset) { return {{1, 0}, {0, 1}, offset}; }
    static Transform2D rotation(float radians);
    static constexpr Transform2D scaling(Vector2 s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
    // Translation * rotation * scale: how a node's position, rotation and scale combine.
    static Transform2D from_trs(Vector2 position, float rotation, Vector2 scale);

    constexpr Vector2 xform(Vector2 p) const {
        return {x.x * p.x + y.x * p.y + origin.x, x.y * p.x + y.y * p.y + origin.y};
    }
    constexpr Vector2 basis_xform(Vector2 v) const { return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y}; }
    // Composition: (a * b).xform(p) == a.xform(b.xform(p)).
    constexpr Transform2D operator*(const Transform2D& o) const {
        return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
    }
    constexpr float determinant() const { return x.x * y.y - x.y * y.x; }
    // The inverse of an invertible transform; a degenerate one (zero scale) inverts to identity.
    Transform2D affine_inverse() const;

    Vector2 get_origin() const { return origin; }
    Vector2 get_scale() const;
    float get_rotation() const { return std::atan2(x.y, x.x); }
    bool is_equal_approx(const Transform2D& o, float eps = 1e-4f) const;
    constexpr bool operator==(const Transform2D& o) const = default;
};

} // namespace vordane
