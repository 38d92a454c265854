#pragma once
// Immediate shapes kept as coloured triangles in node space until clear().
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include <vector>

namespace kelp {

class DrawNode : public Node {
public:
    static DrawNode* create();

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    /// A thick line with round ends; `radius` is half the thickness.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    /// A one-unit line.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    /// Convex or concave-free polygon: filled (fan) and outlined with `borderWidth`.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* verts, int count, const Color4F& color);
    /// Outline; `angle` in radians rotates the start of the segments.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    const Color4F& color) {
        drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
    }
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    /// Triangle vertices (three per triangle) in node space, premultiplied.
    const std::vector<V3F_C4B_T2F>& getVertices() const { return vertices_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<V3F_C4B_T2F> scratch_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace kelp
