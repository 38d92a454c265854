/*
 * Holds the shared constants of the math types and the bodies too long for their headers. The text
 * parsers all go through readNumbers and differ only in how many numbers they ask for. Affine
 * transforms and 4x4 matrices agree on one layout: a and b are the image of the x axis, c and d
 * that of the y axis, tx and ty the translation. Failing input gives a plain fallback instead of
 * an error: zeros for unreadable text, the identity for a transform without an inverse.
 */
#include "kelp/math/MathUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelp {

// Built by constexpr constructors from constant arguments, so these values are ready before any
// dynamic initialisation and static objects in other files may read them.
const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ONE{1, 1};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Vec2 Vec2::ANCHOR_TOP_LEFT{0, 1};
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1, 0};
const Vec2 Vec2::ANCHOR_TOP_RIGHT{1, 1};
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0, 0.5f};
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1, 0.5f};
const Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1};
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0};

const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};

// An empty rectangle still counts as a point: joining (10,10,5,5) with ZERO gives (0,0,15,15), not
// the first rectangle.
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

namespace {
// Reads the numbers of a "{a,b}" / "{{a,b},{c,d}}" text in order, ignoring
// braces and blanks; missing numbers stay zero.
void readNumbers(const std::string& text, float* out, int count) {
    // Zeroed up front so that short text leaves defined values: "{5" read as a pair gives 5 and 0.
    for (int i = 0; i < count; ++i) out[i] = 0.0f;
    const char* p = text.c_str();
    int n = 0;
    while (*p && n < count) {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot passes the test above but is no number; without this step p would
            // stay put and the loop would never end.
            if (end == p) {
                ++p;
                continue;
            }
            out[n++] = v;
            p = end;
        } else {
            ++p;
        }
    }
}
} // namespace

Vec2 vec2FromString(const std::string& text) {
    float v[2];
    readNumbers(text, v, 2);
    return {v[0], v[1]};
}

Size sizeFromString(const std::string& text) {
    float v[2];
    readNumbers(text, v, 2);
    return {v[0], v[1]};
}

Rect rectFromString(const std::string& text) {
    float v[4];
    readNumbers(text, v, 4);
    return {v[0], v[1], v[2], v[3]};
}

// Colours ------------------------------------------------------------------

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

namespace {
uint8_t toByte(float f) {
    // Clamping comes first because converting an out-of-range float to an integer type is
    // undefined. Adding 0.5 then turns truncation into rounding, and 1.0 gives 255.5, which still
    // truncates to 255.
    f = clampf(f, 0.0f, 1.0f);
    return static_cast<uint8_t>(f * 255.0f + 0.5f);
}
} // namespace

Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::MAGENTA{255, 0, 255};
const Color3B Color3B::ORANGE{255, 127, 0};
const Color3B Color3B::GRAY{166, 166, 166};

const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::RED{255, 0, 0, 255};
const Color4B Color4B::GREEN{0, 255, 0, 255};
const Color4B Color4B::BLUE{0, 0, 255, 255};
const Color4B Color4B::YELLOW{255, 255, 0, 255};
const Color4B Color4B::MAGENTA{255, 0, 255, 255};
const Color4B Color4B::ORANGE{255, 127, 0, 255};
const Color4B Color4B::GRAY{166, 166, 166, 255};

const Color4F Color4F::WHITE{1, 1, 1, 1};
const Color4F Color4F::BLACK{0, 0, 0, 1};
const Color4F Color4F::RED{1, 0, 0, 1};
const Color4F Color4F::GREEN{0, 1, 0, 1};
const Color4F Color4F::BLUE{0, 0, 1, 1};
const Color4F Color4F::YELLOW{1, 1, 0, 1};
const Color4F Color4F::MAGENTA{1, 0, 1, 1};
const Color4F Color4F::ORANGE{1, 0.5f, 0, 1};
const Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1};

// Blend ----------------------------------------------------------------------

const BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};
// The source colour already contains its alpha, so it is added unscaled; the non-premultiplied
// variant below has the blend stage do that multiplication.
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};

// Transforms -------------------------------------------------------------------

const AffineTransform AffineTransform::IDENTITY{};

// All four corners are transformed because a rotation can make any of them the extreme. The result
// is the axis-aligned box around them: 2x1 at the origin, turned 90 degrees clockwise, becomes
// about (0,-2,1,2).
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY()));
    Vec2 p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
    Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
    float minX = std::min({p0.x, p1.x, p2.x, p3.x});
    float maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    float minY = std::min({p0.y, p1.y, p2.y, p3.y});
    float maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    if (det == 0.0f) return IDENTITY; // degenerate (scale 0): nothing sensible to invert
    float inv = 1.0f / det;
    // The last two terms are the translation taken through the inverted 2x2 part and negated.
    // Scale 2 with tx 10 has det 4 and inverts to scale 0.5 with tx -5, so x = 3 goes to 16 and
    // back to 3.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

// Takes degrees and turns clockwise, whereas Vec2::rotateByAngle takes radians and turns the other
// way.
AffineTransform AffineTransform::rotationClockwise(float degrees) {
    float r = degreesToRadians(degrees);
    float cs = std::cos(r), sn = std::sin(r);
    // Clockwise with y up: (1,0) turns towards (0,-1).
    return {cs, -sn, sn, cs, 0, 0};
}

const Mat4 Mat4::IDENTITY{};

// Maps the given box onto -1..1 on each axis. With left 0 and right 800, m[0] is 0.0025 and m[12]
// is -1, so x = 400 lands on 0. The two bounds of each pair must differ, since their difference is
// the divisor.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 o;
    o.m[0] = 2.0f / (right - left);
    o.m[5] = 2.0f / (top - bottom);
    o.m[10] = -2.0f / (zFar - zNear);
    o.m[12] = -(right + left) / (right - left);
    o.m[13] = -(top + bottom) / (top - bottom);
    o.m[14] = -(zFar + zNear) / (zFar - zNear);
    return o;
}

Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 o;
    o.m[0] = t.a;
    o.m[1] = t.b;
    o.m[4] = t.c;
    o.m[5] = t.d;
    o.m[12] = t.tx;
    o.m[13] = t.ty;
    return o;
}

// In a * b the right operand acts on a point first, then the left one. Swapping them changes the
// result.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vec2 Mat4::transformPoint(const Vec2& p) const {
    float x = m[0] * p.x + m[4] * p.y + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[13];
    float w = m[3] * p.x + m[7] * p.y + m[15];
    // With w at 1 the division would change nothing, and with w at 0 it is impossible, so x and y
    // are then returned undivided.
    if (w != 0.0f && w != 1.0f) {
        x /= w;
        y /= w;
    }
    return {x, y};
}

// Compares exactly, so matrices reached by different calculations may differ through rounding
// alone.
bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

} // namespace kelp
