#pragma once
// Column-major 4x4 matrix, as GLSL expects it: element (row r, column c) is m[c * 4 + r].
#include "kelp/math/AffineTransform.h"

namespace kelp {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 fromAffine(const AffineTransform& t);
    Mat4 operator*(const Mat4& o) const;
    /// (x, y, 0, 1) transformed, divided by w.
    Vec2 transformPoint(const Vec2& p) const;
    bool operator==(const Mat4& o) const;

    static const Mat4 IDENTITY;
};

} // namespace kelp
