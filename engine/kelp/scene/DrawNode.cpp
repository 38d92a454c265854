/*
 * Builds lines, circles and polygons out of plain triangles and submits them as one batch. The
 * shape methods all end in addTriangle, which appends three premultiplied vertices in node space
 * to vertices_. Shapes pile up there in call order, later ones over earlier ones, and are drawn
 * again on every draw until clear. draw transforms and fades a copy in scratch_, leaving the
 * stored shapes untouched.
 */
#include "kelp/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace kelp {

namespace {
Color4B premultiplied(const Color4F& c) {
    // Only alpha is clamped here. For example, (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0,
    // 0.5).
    float a = std::clamp(c.a, 0.0f, 1.0f);
    return Color4B(Color4F(c.r * a, c.g * a, c.b * a, a));
}

// Enough segments that a circle looks round at its size.
unsigned segmentsFor(float radius) { return std::clamp(static_cast<unsigned>(radius * 0.75f) + 8u, 8u, 64u); }
} // namespace

DrawNode* DrawNode::create() {
    auto* d = new DrawNode();
    d->init();
    d->autorelease();
    return d;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    Color4B col = premultiplied(color);
    for (const Vec2* p : {&a, &b, &c}) {
        V3F_C4B_T2F v;
        v.vertices = Vec3(p->x, p->y, 0);
        v.colors = col;
        vertices_.push_back(v);
    }
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    addTriangle(p1, p2, p3, color);
}

// Fans triangles around the centre, from one rim point to the next. Fewer than 3 segments enclose
// no area, so 3 is the minimum.
void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color) {
    if (segments < 3) segments = 3;
    const float step = 2.0f * PI / float(segments);
    Vec2 prev = center + Vec2(std::cos(angle), std::sin(angle)) * radius;
    for (unsigned i = 1; i <= segments; ++i) {
        float a = angle + step * float(i);
        Vec2 p = center + Vec2(std::cos(a), std::sin(a)) * radius;
        addTriangle(center, prev, p, color);
        prev = p;
    }
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    // The segment count grows with the radius: 10 gives 7 + 8 = 15, and from 75 upwards it stays
    // at 64.
    drawSolidCircle(pos, radius, 0.0f, segmentsFor(radius), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    // A zero-length segment has no direction, and dividing by len would fail; it becomes a dot of
    // the same radius.
    if (len <= 0.0f) {
        drawDot(from, radius, color);
        return;
    }
    // n is perpendicular to the segment and radius long. From (0,0) to (10,0) with radius 2 it is
    // (0,2), so the body spans y from -2 to 2.
    Vec2 n = Vec2(-d.y, d.x) / len * radius;
    addTriangle(from + n, from - n, to + n, color);
    addTriangle(to + n, from - n, to - n, color);
    // Round caps.
    if (radius >= 1.0f) {
        // Half the segments of a full circle plus 2 for each cap: radius 10 gives 15 / 2 + 2 = 9.
        unsigned segs = segmentsFor(radius) / 2 + 2;
        float base = std::atan2(n.y, n.x);
        const float step = PI / float(segs);
        for (int end = 0; end < 2; ++end) {
            Vec2 c = end == 0 ? from : to;
            // Each cap sweeps half a turn counterclockwise. For a segment pointing right, n is at
            // 90 degrees: the cap at from runs from 90 to 270, the one at to from 270 to 450.
            float start = end == 0 ? base : base + PI;
            Vec2 prev = c + Vec2(std::cos(start), std::sin(start)) * radius;
            for (unsigned i = 1; i <= segs; ++i) {
                float a = start + step * float(i);
                Vec2 p = c + Vec2(std::cos(a), std::sin(a)) * radius;
                addTriangle(c, prev, p, color);
                prev = p;
            }
        }
    }
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len <= 0.0f) return;
    // Half a unit to either side makes the line one unit thick in node space, so it scales with
    // the node.
    Vec2 n = Vec2(-d.y, d.x) / len * 0.5f;
    addTriangle(from + n, from - n, to + n, color);
    addTriangle(to + n, from - n, to - n, color);
}

void DrawNode::drawSolidPoly(const Vec2* verts, int count, const Color4F& color) {
    if (!verts || count < 3) return;
    // Fans out from the first vertex: 5 vertices give 3 triangles. This fills correctly only if
    // verts[0] sees the whole outline.
    for (int i = 1; i + 1 < count; ++i) addTriangle(verts[0], verts[i], verts[i + 1], color);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Two points are enough for a border; drawSolidPoly ignores the fill below three.
    if (!verts || count < 2) return;
    if (fillColor.a > 0) drawSolidPoly(verts, count, fillColor);
    if (borderWidth > 0 && borderColor.a > 0)
        for (int i = 0; i < count; ++i) {
            const Vec2& a = verts[i];
            // The modulo joins the last vertex back to the first, so the outline is closed without
            // repeating a point.
            const Vec2& b = verts[(i + 1) % count];
            Vec2 d = b - a;
            float len = d.length();
            // Repeated neighbouring points give an edge without direction; skipping it avoids a
            // division by zero.
            if (len <= 0) continue;
            Vec2 n = Vec2(-d.y, d.x) / len * (borderWidth * 0.5f);
            addTriangle(a + n, a - n, b + n, borderColor);
            addTriangle(b + n, a - n, b - n, borderColor);
        }
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 a = origin, b(destination.x, origin.y), c = destination, d(origin.x, destination.y);
    drawLine(a, b, color);
    drawLine(b, c, color);
    drawLine(c, d, color);
    drawLine(d, a, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 a = origin, b(destination.x, origin.y), c = destination, d(origin.x, destination.y);
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    if (segments < 3) segments = 3;
    const float step = 2.0f * PI / float(segments);
    auto at = [&](unsigned i) {
        // The angle is applied before the scaling, so with unequal scales it moves the points
        // along the ellipse and does not tilt it.
        float a = angle + step * float(i);
        return center + Vec2(std::cos(a) * radius * scaleX, std::sin(a) * radius * scaleY);
    };
    for (unsigned i = 0; i < segments; ++i) drawLine(at(i), at(i + 1), color);
    if (drawLineToCenter) drawLine(center, at(0), color);
}

void DrawNode::clear() { vertices_.clear(); }

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    if (vertices_.empty()) return;
    // Transforming vertices_ itself would apply the transform again on each draw.
    scratch_ = vertices_;
    const bool fade = displayedOpacity_ != 255;
    for (V3F_C4B_T2F& v : scratch_) {
        Vec2 p = transform.apply(Vec2(v.vertices.x, v.vertices.y));
        v.vertices.x = p.x;
        v.vertices.y = p.y;
        if (fade) {
            // The colours are premultiplied, so fading scales all four channels alike. At opacity
            // 128 a value of 200 becomes 200 * 128 / 255 = 100.
            v.colors.r = uint8_t(v.colors.r * displayedOpacity_ / 255);
            v.colors.g = uint8_t(v.colors.g * displayedOpacity_ / 255);
            v.colors.b = uint8_t(v.colors.b * displayedOpacity_ / 255);
            v.colors.a = uint8_t(v.colors.a * displayedOpacity_ / 255);
        }
    }
    TrianglesCommand cmd;
    cmd.texture = nullptr;
    cmd.program = program_;
    cmd.blend = blend_;
    cmd.vertices = scratch_.data();
    cmd.vertexCount = scratch_.size();
    renderer.drawTriangles(cmd);
}

} // namespace kelp
