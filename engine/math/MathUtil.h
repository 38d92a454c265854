/*
 * Converts angles using a single-precision PI and limits values to a range, all usable in constant
 * expressions.
 */
#pragma once
// Small numeric helpers shared by the engine.
#include "math/AffineTransform.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace kelp {

constexpr float PI = 3.14159265358979323846f;
constexpr float degreesToRadians(float deg) { return deg * PI / 180.0f; }
constexpr float radiansToDegrees(float rad) { return rad * 180.0f / PI; }
// Expects lo <= hi; a NaN v fails both comparisons and comes back unchanged, not clamped.
template <class T>
constexpr T clampf(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace kelp
