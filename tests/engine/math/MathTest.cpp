// Geometry helpers: plist text forms, rectangles, transforms and the projection.
#include "kelp/math/MathUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp {
namespace {

// Checks the maths value types against small hand-worked numbers, by exact comparison or with a
// tolerance where trigonometry and scaling may round. The tests share no fixture or state, so they
// can run in any order.
TEST(MathText, ParsesPlistForms) {
    struct Row {
        std::string text;
        Rect rect;
    };
    // Blanks around numbers are skipped, a missing number reads as 0 (the third row loses only its
    // height), and text without the expected form gives a zero rectangle instead of an error.
    const std::vector<Row> rows = {
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"{{ -1.5 , 2 }, { 30, 40.25 }}", Rect(-1.5f, 2, 30, 40.25f)},
        {"{{1,2},{3}}", Rect(1, 2, 3, 0)},
        {"garbage", Rect(0, 0, 0, 0)},
        {"", Rect(0, 0, 0, 0)},
    };
    for (const Row& r : rows) EXPECT_EQ(rectFromString(r.text), r.rect) << r.text;
    EXPECT_EQ(vec2FromString("{3,-4}"), Vec2(3, -4));
    EXPECT_EQ(sizeFromString("{960,540}"), Size(960, 540));
    EXPECT_EQ(vec2FromString("{1e2,.5}"), Vec2(100, 0.5f));
}

TEST(MathRect, ContainsIntersectsUnion) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint(Vec2(0, 0)));
    EXPECT_TRUE(r.containsPoint(Vec2(10, 10)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
    // Edges belong to the rectangle, so two that meet in the single point (10, 10) do intersect.
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 5, 5)));
    // x runs from -5 to 10 and y from 0 to 2 + 20 = 22, which gives a 15 by 22 rectangle.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 2, 1, 20)), Rect(-5, 0, 15, 22));
    EXPECT_FLOAT_EQ(r.getMidX(), 5);
    EXPECT_FLOAT_EQ(r.getMaxY(), 10);
}

TEST(MathVec, Basics) {
    Vec2 v(3, 4);
    EXPECT_FLOAT_EQ(v.length(), 5);
    EXPECT_FLOAT_EQ(v.getNormalized().length(), 1);
    // A zero vector has no direction; it must stay zero and not be divided by its length.
    EXPECT_EQ(Vec2().getNormalized(), Vec2());
    EXPECT_FLOAT_EQ(Vec2(1, 0).cross(Vec2(0, 1)), 1);
    EXPECT_NEAR(Vec2(0, 1).getAngle(), PI / 2, 1e-6f);
    // Seen from the pivot (1, 1) the point is at (1, 0). A quarter turn counter-clockwise makes
    // that (0, 1), so the result is (1, 2).
    Vec2 r = Vec2(2, 1).rotateByAngle(Vec2(1, 1), PI / 2);
    EXPECT_NEAR(r.x, 1, 1e-6f);
    EXPECT_NEAR(r.y, 2, 1e-6f);
    EXPECT_EQ(Vec2(0, 0).lerp(Vec2(10, 20), 0.5f), Vec2(5, 10));
}

TEST(MathTransform, ClockwiseRotationInverseAndBounds) {
    AffineTransform r = AffineTransform::rotationClockwise(90);
    Vec2 p = r.apply(Vec2(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, -1, 1e-6f);
    AffineTransform t = AffineTransform::translation(5, 7) * r * AffineTransform::scaling(2, 3);
    Vec2 q = t.inverse().apply(t.apply(Vec2(11, -4)));
    EXPECT_NEAR(q.x, 11, 1e-4f);
    EXPECT_NEAR(q.y, -4, 1e-4f);
    // The corners map to (0, 0), (0, -4), (2, 0) and (2, -4), so the upright box around them
    // starts at (0, -4) and has width and height exchanged.
    Rect b = r.apply(Rect(0, 0, 4, 2));
    EXPECT_NEAR(b.origin.x, 0, 1e-5f);
    EXPECT_NEAR(b.origin.y, -4, 1e-5f);
    EXPECT_NEAR(b.size.width, 2, 1e-5f);
    EXPECT_NEAR(b.size.height, 4, 1e-5f);
    // A degenerate transform (scale 0) inverts to identity instead of NaNs.
    EXPECT_EQ(AffineTransform::scaling(0, 0).inverse(), AffineTransform::IDENTITY);
}

TEST(MathMat4, OrthographicAndAffine) {
    Mat4 o = Mat4::orthographic(0, 960, 0, 540, -1024, 1024);
    // The middle of the view must land on the origin of clip space.
    Vec2 c = o.transformPoint(Vec2(480, 270));
    EXPECT_NEAR(c.x, 0, 1e-6f);
    EXPECT_NEAR(c.y, 0, 1e-6f);
    AffineTransform t = AffineTransform::translation(3, 4) * AffineTransform::rotationClockwise(30);
    Vec2 a = Mat4::fromAffine(t).transformPoint(Vec2(7, -2));
    Vec2 b = t.apply(Vec2(7, -2));
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_EQ(Mat4::IDENTITY * o, o);
}

TEST(MathColor, Conversions) {
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(Color4B(Color4F(1, 0.5f, 0, 1)), Color4B(255, 128, 0, 255));
    // Channels outside 0 to 1 are clamped before they become bytes, so they cannot wrap around.
    EXPECT_EQ(Color4B(Color4F(2, -1, 0, 1)), Color4B(255, 0, 0, 255));
    Color4F f(Color4B(255, 0, 51, 255));
    EXPECT_FLOAT_EQ(f.b, 0.2f);
    EXPECT_TRUE(BlendFunc::DISABLE.isOpaque());
    EXPECT_EQ(BlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

} // namespace
} // namespace kelp
