// A three-component real vector, used where 2D drawing needs a direction in space: the light and the
// surface normal handed to a lit shader.
#pragma once

namespace vordane {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr bool operator==(const Vector3& o) const = default;
};

} // namespace vordane
