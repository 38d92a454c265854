/*
 * One include for all the math types, plus constexpr angle conversion and clamping.
 */
#pragma once
// Small numeric helpers shared by the engine.
#include "kelp/math/AffineTransform.h"
#include "kelp/math/BlendFunc.h"
#include "kelp/math/Color.h"
#include "kelp/math/Geometry.h"
#include "kelp/math/Mat4.h"
#include "kelp/math/Vec2.h"

namespace kelp {

constexpr float PI = 3.14159265358979323846f;
constexpr float degreesToRadians(float deg) { return deg * PI / 180.0f; }
constexpr float radiansToDegrees(float rad) { return rad * 180.0f / PI; }
// Bounds are inclusive and lo must not exceed hi; all three arguments must share one type.
template <class T>
constexpr T clampf(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace kelp
