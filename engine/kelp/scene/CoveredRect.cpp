/*
 * Cuts quads around a covered rectangle and tells whether a quad's picture is opaque enough to do
 * the covering. appendOutside turns the hole into shares of the quad's width and height, then
 * builds each remaining band from four quadPoint calls, so the pieces keep the colours and texture
 * coordinates the whole quad would have had there. texelsOpaque works separately, on the texture's
 * pixels held in memory. Nothing is kept between calls, and appendOutside adds to the output list
 * without clearing it.
 */
#include "kelp/scene/CoveredRect.h"

#include "kelp/textures/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace kelp {

V3F_C4B_T2F quadPoint(const V3F_C4B_T2F_Quad& q, float s, float t, bool oneColour) {
    // The four weights add up to 1. At s = 0.25, t = 0.5 they are 0.375 (bl), 0.125 (br), 0.375
    // (tl) and 0.125 (tr).
    const float wbl = (1 - s) * (1 - t), wbr = s * (1 - t), wtl = (1 - s) * t, wtr = s * t;
    auto mix = [&](float bl, float br, float tl, float tr) { return wbl * bl + wbr * br + wtl * tl + wtr * tr; };
    V3F_C4B_T2F v;
    v.vertices = Vec3(mix(q.bl.vertices.x, q.br.vertices.x, q.tl.vertices.x, q.tr.vertices.x),
                      mix(q.bl.vertices.y, q.br.vertices.y, q.tl.vertices.y, q.tr.vertices.y),
                      mix(q.bl.vertices.z, q.br.vertices.z, q.tl.vertices.z, q.tr.vertices.z));
    v.texCoords = Tex2F{mix(q.bl.texCoords.u, q.br.texCoords.u, q.tl.texCoords.u, q.tr.texCoords.u),
                        mix(q.bl.texCoords.v, q.br.texCoords.v, q.tl.texCoords.v, q.tr.texCoords.v)};
    if (oneColour) {
        v.colors = q.bl.colors;
    } else {
        auto byte = [&](uint8_t bl, uint8_t br, uint8_t tl, uint8_t tr) {
            // The cast cuts off the fraction, so adding 0.5 rounds to nearest: 127.5 becomes 128.
            // The clamp keeps the result within a byte.
            return static_cast<uint8_t>(std::clamp(mix(bl, br, tl, tr) + 0.5f, 0.0f, 255.0f));
        };
        v.colors = Color4B(byte(q.bl.colors.r, q.br.colors.r, q.tl.colors.r, q.tr.colors.r),
                           byte(q.bl.colors.g, q.br.colors.g, q.tl.colors.g, q.tr.colors.g),
                           byte(q.bl.colors.b, q.br.colors.b, q.tl.colors.b, q.tr.colors.b),
                           byte(q.bl.colors.a, q.br.colors.a, q.tl.colors.a, q.tr.colors.a));
    }
    return v;
}

void appendOutside(const V3F_C4B_T2F_Quad& q, const Rect& hole, std::vector<V3F_C4B_T2F_Quad>& out) {
    const float x0 = q.bl.vertices.x, x1 = q.br.vertices.x, y0 = q.bl.vertices.y, y1 = q.tl.vertices.y;
    const float w = x1 - x0, h = y1 - y0;
    // A mirrored quad has x1 < x0, hence the min and max before the hole is clipped to the quad.
    const float hx0 = std::max(hole.getMinX(), std::min(x0, x1)), hx1 = std::min(hole.getMaxX(), std::max(x0, x1));
    const float hy0 = std::max(hole.getMinY(), std::min(y0, y1)), hy1 = std::min(hole.getMaxY(), std::max(y0, y1));
    // The zero tests on w and h also guard the divisions below.
    if (w == 0 || h == 0 || hole.size.width <= 0 || hole.size.height <= 0 || hx1 <= hx0 || hy1 <= hy0) {
        out.push_back(q);
        return;
    }
    // In the quad's own shares of width and height (0 at bl, 1 at tr).
    float s0 = (hx0 - x0) / w, s1 = (hx1 - x0) / w, t0 = (hy0 - y0) / h, t1 = (hy1 - y0) / h;
    // A negative w or h turns the shares round: with x0 = 100, x1 = 0 and a hole from 20 to 70, s0
    // is 0.8 and s1 is 0.3.
    if (s0 > s1) std::swap(s0, s1);
    if (t0 > t1) std::swap(t0, t1);
    const bool oneColour = q.bl.colors == q.br.colors && q.bl.colors == q.tl.colors && q.bl.colors == q.tr.colors;
    auto band = [&](float a0, float b0, float a1, float b1) {
        // A hole flush with an edge leaves an empty band on that side, which is dropped.
        if (a1 <= a0 || b1 <= b0) return;
        V3F_C4B_T2F_Quad p;
        p.bl = quadPoint(q, a0, b0, oneColour);
        p.br = quadPoint(q, a1, b0, oneColour);
        p.tl = quadPoint(q, a0, b1, oneColour);
        p.tr = quadPoint(q, a1, b1, oneColour);
        out.push_back(p);
    };
    // For a 100 x 100 quad and a hole from (20, 30) to (70, 70), the bands are y 0 to 30 and y 70
    // to 100 at full width, then x 0 to 20 and x 70 to 100 between them. They share edges but do
    // not overlap, so blended pixels are not drawn twice.
    band(0, 0, 1, t0);
    band(0, t1, 1, 1);
    band(0, t0, s0, t1);
    band(s1, t0, 1, t1);
}

bool texelsOpaque(const Texture2D* texture, const V3F_C4B_T2F_Quad& q, const Rect& within) {
    if (!texture) return false;
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const std::vector<uint8_t>& pixels = texture->getPixels();
    // Four bytes per texel; a shorter buffer would be read past its end below.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h * 4) return false;
    float u0 = q.tl.texCoords.u, u1 = u0, v0 = q.tl.texCoords.v, v1 = v0;
    for (const V3F_C4B_T2F* v : {&q.bl, &q.tr, &q.br}) {
        u0 = std::min(u0, v->texCoords.u), u1 = std::max(u1, v->texCoords.u);
        v0 = std::min(v0, v->texCoords.v), v1 = std::max(v1, v->texCoords.v);
    }
    const int fx0 = std::clamp(static_cast<int>(std::floor(within.getMinX())), 0, w);
    const int fx1 = std::clamp(static_cast<int>(std::ceil(within.getMaxX())), 0, w);
    const int fy0 = std::clamp(static_cast<int>(std::floor(within.getMinY())), 0, h);
    const int fy1 = std::clamp(static_cast<int>(std::ceil(within.getMaxY())), 0, h);
    // With u from 0.25 to 0.5 on a texture 64 wide, columns 15 to 32 are tested, if the frame
    // reaches that far.
    const int x0 = std::clamp(static_cast<int>(std::floor(u0 * static_cast<float>(w))) - 1, fx0, fx1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(u1 * static_cast<float>(w))) + 1, fx0, fx1);
    const int y0 = std::clamp(static_cast<int>(std::floor(v0 * static_cast<float>(h))) - 1, fy0, fy1);
    const int y1 = std::clamp(static_cast<int>(std::ceil(v1 * static_cast<float>(h))) + 1, fy0, fy1);
    // An empty rectangle proves nothing, so it counts as not opaque. The product is taken in 64
    // bits so that it cannot overflow.
    if (x1 <= x0 || y1 <= y0 || static_cast<int64_t>(x1 - x0) * (y1 - y0) > (1 << 20)) return false;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* a = &pixels[(static_cast<size_t>(y) * w + x0) * 4 + 3];
        for (int x = x0; x < x1; ++x, a += 4) {
            if (*a != 255) return false;
        }
    }
    return true;
}

} // namespace kelp
