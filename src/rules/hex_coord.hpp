// The hex coordinate of all battle code: an axial pair (q, r) with its cube form (q, -q - r, r).
// A small trivially copyable value: comparable (q first, then r, which is the board's fill order),
// hashable, constexpr where it can be, and never allocating. Also the board's neighbour order, the
// rounding of fractional hexes and the wire form [q, r].
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/value.hpp"

#include <array>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <type_traits>
#include <vector>

namespace vordane {

struct CubeCoord {
    int x = 0;
    int y = 0;
    int z = 0;
    constexpr bool operator==(const CubeCoord&) const = default;
};

struct HexCoord {
    int q = 0;
    int r = 0;

    constexpr HexCoord() = default;
    constexpr HexCoord(int q_, int r_) : q(q_), r(r_) {}

    // The game's "no hex" marker, (-1, -1): off every board.
    static constexpr HexCoord invalid() { return {-1, -1}; }
    constexpr bool is_invalid() const { return q == -1 && r == -1; }

    constexpr auto operator<=>(const HexCoord&) const = default;
    constexpr HexCoord operator+(HexCoord o) const { return {q + o.q, r + o.r}; }
    constexpr HexCoord operator-(HexCoord o) const { return {q - o.q, r - o.r}; }

    constexpr CubeCoord to_cube() const { return {q, -q - r, r}; }
    static constexpr HexCoord from_cube(CubeCoord c) { return {c.x, c.z}; }
};

static_assert(std::is_trivially_copyable_v<HexCoord>);

constexpr CubeCoord axial_to_cube(HexCoord hex) {
    return hex.to_cube();
}
constexpr HexCoord cube_to_axial(CubeCoord cube) {
    return HexCoord::from_cube(cube);
}

constexpr int hex_abs(int v) {
    return v < 0 ? -v : v;
}

// Steps between two hexes: half the sum of the cube differences (always even).
constexpr int hex_distance(HexCoord a, HexCoord b) {
    CubeCoord ca = a.to_cube();
    CubeCoord cb = b.to_cube();
    return (hex_abs(ca.x - cb.x) + hex_abs(ca.y - cb.y) + hex_abs(ca.z - cb.z)) / 2;
}

// The board's neighbour order: N, NE, NW, S, SW, SE. It is not the facing order (which swaps 2 and 5);
// every neighbour list the board hands out and every loop over neighbours uses this one.
inline constexpr std::array<HexCoord, 6> HEX_DIRECTIONS = {HexCoord{0, -1}, HexCoord{1, -1}, HexCoord{-1, 0},
                                                           HexCoord{0, 1},  HexCoord{-1, 1}, HexCoord{1, 0}};

// Up to six hexes without allocating: what neighbour queries return.
class HexNeighbors {
  public:
    constexpr void push_back(HexCoord hex) { _items[_count++] = hex; }
    constexpr int size() const { return _count; }
    constexpr bool empty() const { return _count == 0; }
    constexpr HexCoord operator[](int i) const { return _items[i]; }
    constexpr const HexCoord* begin() const { return _items.data(); }
    constexpr const HexCoord* end() const { return _items.data() + _count; }
    std::vector<HexCoord> to_vector() const { return {begin(), end()}; }

  private:
    std::array<HexCoord, 6> _items{};
    int _count = 0;
};

// x rounded to the nearest whole number, halves away from zero (std::round), without the library call:
// truncation and the exact remainder x - trunc(x) decide it. Values beyond 2^52 are whole already.
inline double round_half_away(double x) {
    constexpr double WHOLE = 4503599627370496.0; // 2^52
    if (!(std::fabs(x) < WHOLE)) return std::round(x);
    const double whole = static_cast<double>(static_cast<int64_t>(x));
    const double rest = x - whole;
    if (rest >= 0.5) return whole + 1.0;
    if (rest <= -0.5) return whole - 1.0;
    return whole;
}

// Rounds a fractional axial point to its hex: each cube component to the nearest integer (halves away
// from zero), then the component with the largest error is recomputed from the other two. Comparisons
// are strict: when dq equals dr and both exceed ds, r is recomputed; when all three are equal, nothing.
inline HexCoord axial_round(double fq, double fr) {
    double fs = -fq - fr;
    double rq = round_half_away(fq);
    double rr = round_half_away(fr);
    double rs = round_half_away(fs);
    double dq = std::fabs(rq - fq);
    double dr = std::fabs(rr - fr);
    double ds = std::fabs(rs - fs);
    if (dq > dr && dq > ds) {
        rq = -rr - rs;
    } else if (dr > ds) {
        rr = -rq - rs;
    }
    return {static_cast<int>(rq), static_cast<int>(rr)};
}

// The same for a point held as a 2D vector: its single-precision components decide where exact ties
// fall, and the rounding then works on those values.
inline HexCoord axial_round(Vector2 fractional) {
    return axial_round(static_cast<double>(fractional.x), static_cast<double>(fractional.y));
}

struct HexCoordHash {
    size_t operator()(HexCoord h) const noexcept {
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(h.q)) << 32) | static_cast<uint32_t>(h.r);
        return std::hash<uint64_t>{}(key);
    }
};

// Wire form of a hex: the array [q, r].
inline Value hex_to_value(HexCoord hex) {
    return Value(Array{Value(hex.q), Value(hex.r)});
}

// Reads [q, r] (reals accepted, as a JSON round trip makes them). Absent for anything else, and for
// coordinates beyond +-1,000,000, far past any board, so arithmetic on a decoded hex cannot overflow.
inline std::optional<HexCoord> hex_from_value(const Value& value) {
    if (!value.is_array() || value.array().size() != 2) return std::nullopt;
    const Value& vq = value.array()[0];
    const Value& vr = value.array()[1];
    if (!vq.is_number() || !vr.is_number()) return std::nullopt;
    constexpr double LIMIT = 1000000.0;
    double q = vq.as_float();
    double r = vr.as_float();
    if (!(q >= -LIMIT && q <= LIMIT && r >= -LIMIT && r <= LIMIT)) return std::nullopt;
    return HexCoord{static_cast<int>(vq.as_int()), static_cast<int>(vr.as_int())};
}

// "(q, r)", for test failures and debug output.
inline std::ostream& operator<<(std::ostream& os, HexCoord hex) {
    return os << '(' << hex.q << ", " << hex.r << ')';
}

} // namespace vordane

template <> struct std::hash<vordane::HexCoord> {
    size_t operator()(vordane::HexCoord h) const noexcept { return vordane::HexCoordHash{}(h); }
};
