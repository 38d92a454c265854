#pragma once
// Small helpers for nodes that submit their own quads (labels, particles).
#include "kelp/renderer/Renderer.h"

namespace kelp {

/// Vertex colour for a node colour and opacity, premultiplied as the
/// renderer expects.
inline Color4B premultipliedColor(const Color3B& c, uint8_t opacity) {
    auto mul = [opacity](uint8_t v) { return static_cast<uint8_t>((v * opacity + 127) / 255); };
    return Color4B(mul(c.r), mul(c.g), mul(c.b), opacity);
}

/// A quad covering `r` (node space) with texture coordinates u0..u1 and
/// v0 (top) .. v1 (bottom), transformed into design space.
inline V3F_C4B_T2F_Quad makeQuad(const Rect& r, const AffineTransform& t, const Color4B& color, float u0, float v0,
                                 float u1, float v1) {
    V3F_C4B_T2F_Quad q;
    auto set = [&](V3F_C4B_T2F& vert, float x, float y, float u, float v) {
        Vec2 p = t.apply(Vec2(x, y));
        vert.vertices = Vec3(p.x, p.y, 0);
        vert.colors = color;
        vert.texCoords = {u, v};
    };
    set(q.tl, r.getMinX(), r.getMaxY(), u0, v0);
    set(q.bl, r.getMinX(), r.getMinY(), u0, v1);
    set(q.tr, r.getMaxX(), r.getMaxY(), u1, v0);
    set(q.br, r.getMaxX(), r.getMinY(), u1, v1);
    return q;
}

} // namespace kelp
