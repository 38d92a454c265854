/*
 * A small value type for 2D points and directions, with most of its arithmetic inline. The
 * geometric methods build on a few primitives: distances on length, signed angles on cross and
 * dot, normalising on length. Angles are in radians and grow counter-clockwise, and the plain
 * operators return new values while the compound ones change the vector in place.
 */
#pragma once
// 2D points and vectors in design units (origin bottom left, y up).
#include <cmath>

namespace kelp {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison; after arithmetic, fuzzyEquals is the one that tolerates rounding.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root, which is enough for comparing lengths as long as the limit is squared
    // too.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    /// z of the 3D cross product; positive when `o` lies counter-clockwise.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    /// Unit vector; the zero vector stays zero.
    Vec2 getNormalized() const {
        // The length is tested before dividing so a zero vector does not turn into NaN; (3,4) has
        // length 5 and gives (0.6,0.8).
        float l = length();
        return l > 0.0f ? Vec2(x / l, y / l) : Vec2();
    }
    void normalize() { *this = getNormalized(); }
    /// Angle from the x axis in radians, counter-clockwise, in (-pi, pi].
    float getAngle() const { return std::atan2(y, x); }
    /// Signed angle from this vector to `o` in radians.
    float getAngle(const Vec2& o) const { return std::atan2(cross(o), dot(o)); }
    /// Rotated counter-clockwise by `radians` around the origin.
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        // Working relative to the pivot keeps the pivot itself fixed: (2,1) around (1,1) by pi/2
        // has offset (1,0), which turns to (0,1) and ends at (1,2).
        Vec2 d = *this - pivot;
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // t is not clamped, so values outside 0..1 extrapolate beyond the end points.
    constexpr Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
    // Tests each axis separately, so the tolerance is a square of half-width eps, edges included,
    // not a circle.
    bool fuzzyEquals(const Vec2& o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }
    static Vec2 forAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }

    // Only declared here, because the struct is still incomplete at this point; the definitions
    // are in Math.cpp.
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;        ///< (0.5, 0.5)
    static const Vec2 ANCHOR_BOTTOM_LEFT;   ///< (0, 0)
    static const Vec2 ANCHOR_TOP_LEFT;      ///< (0, 1)
    static const Vec2 ANCHOR_BOTTOM_RIGHT;  ///< (1, 0)
    static const Vec2 ANCHOR_TOP_RIGHT;     ///< (1, 1)
    static const Vec2 ANCHOR_MIDDLE_LEFT;   ///< (0, 0.5)
    static const Vec2 ANCHOR_MIDDLE_RIGHT;  ///< (1, 0.5)
    static const Vec2 ANCHOR_MIDDLE_TOP;    ///< (0.5, 1)
    static const Vec2 ANCHOR_MIDDLE_BOTTOM; ///< (0.5, 0)
};

// Lets the scalar stand on the left, as in 2.0f * v.
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
using Point = Vec2;

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
};

} // namespace kelp
