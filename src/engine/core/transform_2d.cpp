/*
 * Holds the transform operations that need trigonometry, division or tolerance; results are new
 * values and the operands stay unchanged.
 */
#include "engine/core/transform_2d.hpp"

namespace vordane {

Transform2D Transform2D::rotation(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {{c, s}, {-s, c}, {0, 0}};
}

Transform2D Transform2D::from_trs(Vector2 position, float rot, Vector2 scale) {
    float c = std::cos(rot), s = std::sin(rot);
    return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, position};
}

Transform2D Transform2D::affine_inverse() const {
    float det = determinant();
    // Guards the division below: a scale of 1e-7 on both axes gives a determinant near 1e-14 and
    // returns identity.
    if (std::fabs(det) < 1e-12f) return identity();
    float inv = 1.0f / det;
    Transform2D r{{y.y * inv, -x.y * inv}, {-y.x * inv, x.x * inv}, {0, 0}};
    // Needs the inverted basis first. With scale 2 and origin (10, 0), the inverse has scale 0.5
    // and origin (-5, 0).
    r.origin = -r.basis_xform(origin);
    return r;
}

Vector2 Transform2D::get_scale() const {
    // Mirroring is reported on y, so a scale of (-1, 1) reads back as (1, -1).
    float sign = determinant() < 0.0f ? -1.0f : 1.0f;
    return {x.length(), y.length() * sign};
}

bool Transform2D::is_equal_approx(const Transform2D& o, float eps) const {
    auto near = [eps](Vector2 a, Vector2 b) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
    };
    return near(x, o.x) && near(y, o.y) && near(origin, o.origin);
}

} // namespace vordane
