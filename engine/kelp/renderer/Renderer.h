#pragma once
// The drawing backend the scene graph submits to, in draw order, once per
// frame. Every vertex arrives already transformed into design space, so a
// backend only needs the frame's projection. Consecutive submissions with the
// same texture, program and blend function are meant to be merged by the
// backend into one draw; the scene graph does not try to merge across nodes.
//
// Clipping: beginStencil() starts a stencil pass (submissions until
// endStencil() only shape the mask, pixels with alpha at or below the
// threshold do not count); then the clipped content follows, masked; endClip()
// drops that mask level. Clips nest: the content of an inner clip is masked by
// every enclosing level.
#include "kelp/math/MathUtil.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelp {

class Texture2D;
class GLProgram;

struct Tex2F {
    float u = 0.0f, v = 0.0f;
};

/// One vertex: position (design units, z unused), premultiplied colour, texture coordinate
/// (v = 0 at the image's top row).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

/// A quad as two triangles (tl, bl, tr) and (tr, bl, br).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl, bl, tr, br;
};

/// A run of quads sharing texture, program and blend.
struct QuadCommand {
    Texture2D* texture = nullptr; ///< null: untextured (colour only)
    GLProgram* program = nullptr; ///< null: the backend's default program
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    const V3F_C4B_T2F_Quad* quads = nullptr;
    size_t quadCount = 0;
};

/// Indexed triangles (DrawNode, ProgressTimer, Scale9Sprite helpers).
struct TrianglesCommand {
    Texture2D* texture = nullptr; ///< null: untextured (colour only)
    GLProgram* program = nullptr;
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    const V3F_C4B_T2F* vertices = nullptr;
    size_t vertexCount = 0;
    const uint16_t* indices = nullptr; ///< null: vertices taken three at a time
    size_t indexCount = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Starts a frame: clears to `clearColor`; `projection` maps the visible
    /// design area (origin bottom left) to clip space; `visibleSize` is that area.
    virtual void beginFrame(const Color4F& clearColor, const Mat4& projection, const Size& visibleSize) = 0;
    /// Flushes what is pending; the caller presents afterwards.
    virtual void endFrame() = 0;

    virtual void drawQuads(const QuadCommand& cmd) = 0;
    virtual void drawTriangles(const TrianglesCommand& cmd) = 0;

    /// Clipping (see the top of this file).
    virtual void beginStencil(bool inverted, float alphaThreshold) = 0;
    virtual void endStencil() = 0;
    virtual void endClip() = 0;

    /// RGBA8888 pixels of the last frame, top row first, of the visible area
    /// in framebuffer pixels. False when the backend cannot read back.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    /// Called when a texture or program dies, so the backend frees what it
    /// made for it (the object's rendererHandle). Default: nothing to free.
    virtual void releaseTexture(Texture2D* texture) { (void)texture; }
    virtual void releaseProgram(GLProgram* program) { (void)program; }

    /// A rectangle of design space that something opaque drawn later in the
    /// frame covers whole (an open panel over the battle): a node may leave
    /// out a quad that lies inside it. A zero size (the default) hides nothing.
    void setHiddenRect(const Rect& rect) { hidden_ = rect; }
    const Rect& getHiddenRect() const { return hidden_; }
    /// Whether `q`, in design space, lies inside the hidden rectangle whole.
    bool hides(const V3F_C4B_T2F_Quad& q) const {
        if (hidden_.size.width <= 0 || hidden_.size.height <= 0) return false;
        for (const V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            if (v->vertices.x < hidden_.getMinX() || v->vertices.x > hidden_.getMaxX() ||
                v->vertices.y < hidden_.getMinY() || v->vertices.y > hidden_.getMaxY())
                return false;
        }
        return true;
    }

private:
    Rect hidden_;
};

} // namespace kelp
