// Small value types of 2D drawing: Vector2 (two 32-bit reals, which decides how some rounding ties
// fall), Color (RGBA 0..1), Rect2, and interpolation helpers.
#pragma once

#include <cmath>
#include <cstdint>

namespace vordane {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator*(Vector2 o) const { return {x * o.x, y * o.y}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of both components, without a tolerance: results of rounded arithmetic may
    // differ although they look equal.
    constexpr bool operator==(const Vector2& o) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root; enough for comparing lengths, as long as the limit is squared too.
    float length_squared() const { return x * x + y * y; }
    float distance_to(Vector2 o) const { return (*this - o).length(); }
    float dot(Vector2 o) const { return x * o.x + y * o.y; }
    // Positive when the shorter turn from this vector to `o` goes from +x towards +y: (1, 0) with
    // (0, 1) gives 1, the reverse order -1, parallel vectors 0.
    float cross(Vector2 o) const { return x * o.y - y * o.x; }
    // In radians from -PI to PI, measured from the +x axis towards +y.
    float angle() const { return std::atan2(y, x); }
    float angle_to_point(Vector2 to) const { return (to - *this).angle(); }
    // A zero vector has no direction and comes back as zero instead of being divided by its
    // length.
    Vector2 normalized() const {
        float l = length();
        return l > 0.0f ? Vector2{x / l, y / l} : Vector2{};
    }
    // Positive angles turn +x towards +y: (1, 0) rotated by PI / 2 becomes (0, 1), up to rounding.
    Vector2 rotated(float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // The weight is not clamped, so values outside 0..1 extrapolate beyond the two ends.
    Vector2 lerp(Vector2 to, float w) const { return {x + (to.x - x) * w, y + (to.y - y) * w}; }
    static Vector2 from_angle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};

inline constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color& o) const = default;

    // Works channel by channel, alpha included; multiplying by opaque white leaves a colour
    // unchanged.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color lerp(const Color& to, float w) const {
        return {r + (to.r - r) * w, g + (to.g - g) * w, b + (to.b - b) * w, a + (to.a - a) * w};
    }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // An amount of 0 keeps the colour and 1 gives black; alpha is left alone.
    Color darkened(float amount) const { return {r * (1 - amount), g * (1 - amount), b * (1 - amount), a}; }
    Color lightened(float amount) const {
        return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
    }
    // "#rrggbb" or "#rrggbbaa"; white for malformed input.
    static Color from_html(const char* hex);
    // Red takes the highest byte and alpha the lowest, so opaque red is 0xFF0000FF.
    uint32_t to_rgba32() const;
};

namespace colors {
inline constexpr Color WHITE{1, 1, 1};
inline constexpr Color BLACK{0, 0, 0};
inline constexpr Color TRANSPARENT{0, 0, 0, 0};
inline constexpr Color YELLOW{1, 1, 0};
inline constexpr Color CYAN{0, 1, 1};
inline constexpr Color GREEN{0, 1, 0};
inline constexpr Color RED{1, 0, 0};
inline constexpr Color ORANGE{1, 0.647f, 0};
inline constexpr Color ORANGE_RED{1, 0.271f, 0};
inline constexpr Color GRAY{0.745f, 0.745f, 0.745f};
inline constexpr Color MAGENTA{1, 0, 1};
inline constexpr Color GOLD{1, 0.843f, 0};
inline constexpr Color LIGHT_BLUE{0.678f, 0.847f, 0.902f};
inline constexpr Color DARK_RED{0.545f, 0, 0};
} // namespace colors

// The tests below expect a size that is not negative; with a negative width or height has_point
// matches nothing.
struct Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vector2 p, Vector2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    Vector2 end() const { return position + size; }
    Vector2 center() const { return position + size * 0.5f; }
    // The left and top edges belong to the rectangle, the far edges do not, so a point on the
    // border of two adjoining rectangles falls in just one of them.
    bool has_point(Vector2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    Rect2 expand_to(Vector2 p) const;
    constexpr bool operator==(const Rect2& o) const = default;
};

inline double lerp(double a, double b, double w) {
    return a + (b - a) * w;
}
inline float lerp(float a, float b, float w) {
    return a + (b - a) * w;
}
inline Vector2 lerp(Vector2 a, Vector2 b, double w) {
    return a.lerp(b, static_cast<float>(w));
}
inline Color lerp(const Color& a, const Color& b, double w) {
    return a.lerp(b, static_cast<float>(w));
}

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 2.0 * PI;
inline double deg_to_rad(double d) {
    return d * PI / 180.0;
}
inline double rad_to_deg(double r) {
    return r * 180.0 / PI;
}

// Modulo whose result has the sign of the divisor (posmod(-1, 6) == 5), as game arithmetic expects.
inline constexpr int64_t posmod(int64_t a, int64_t b) {
    // The % operator truncates towards zero, so -1 % 6 is -1; its sign differs from the divisor's,
    // and adding 6 gives 5. With a negative divisor, 7 and -3 give 1 - 3 = -2. The divisor must
    // not be zero.
    int64_t m = a % b;
    return (m != 0 && ((m < 0) != (b < 0))) ? m + b : m;
}
inline double fposmod(double a, double b) {
    // std::fmod keeps the sign of the dividend, hence the same correction: -0.5 and 2 give -0.5 +
    // 2 = 1.5. A zero divisor gives NaN.
    double m = std::fmod(a, b);
    return (m != 0.0 && ((m < 0) != (b < 0))) ? m + b : m;
}
// A NaN fails both comparisons and passes through unchanged.
template <class T> constexpr T clamp_value(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace vordane
