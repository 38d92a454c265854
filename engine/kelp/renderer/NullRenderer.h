#pragma once
// A backend that draws nothing. It counts what it receives so tests and
// benchmarks can check batching, and optionally records every submission.
#include "kelp/renderer/Renderer.h"
#include <vector>

namespace kelp {

class NullRenderer : public Renderer {
public:
    enum class OpKind { BEGIN_FRAME, END_FRAME, QUADS, TRIANGLES, BEGIN_STENCIL, END_STENCIL, END_CLIP };
    struct Op {
        OpKind kind = OpKind::BEGIN_FRAME;
        Texture2D* texture = nullptr;
        GLProgram* program = nullptr;
        BlendFunc blend;
        size_t count = 0; ///< quads, or triangles
        bool inverted = false;
        float alphaThreshold = 1.0f;
        std::vector<V3F_C4B_T2F_Quad> quads; ///< filled only when recordGeometry is on
        std::vector<V3F_C4B_T2F> vertices;   ///< triangle vertices (expanded), likewise
    };
    struct Stats {
        size_t frames = 0;
        size_t quads = 0;
        size_t triangles = 0;
        size_t submissions = 0; ///< drawQuads + drawTriangles calls
        size_t stencils = 0;
    };

    void beginFrame(const Color4F& clearColor, const Mat4& projection, const Size& visibleSize) override;
    void endFrame() override;
    void drawQuads(const QuadCommand& cmd) override;
    void drawTriangles(const TrianglesCommand& cmd) override;
    void beginStencil(bool inverted, float alphaThreshold) override;
    void endStencil() override;
    void endClip() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    /// Counters of the current (last begun) frame, and since construction or reset().
    const Stats& frameStats() const { return frame_; }
    const Stats& totalStats() const { return total_; }
    void reset();

    /// Keeps an Op per call (cleared at beginFrame) when on; geometry is
    /// copied only with `withGeometry`.
    void setRecording(bool on, bool withGeometry = false) {
        recording_ = on;
        geometry_ = withGeometry;
    }
    const std::vector<Op>& ops() const { return ops_; }
    /// Ops of one kind, in order.
    std::vector<const Op*> opsOfKind(OpKind kind) const;

    const Mat4& projection() const { return projection_; }
    const Size& visibleSize() const { return visibleSize_; }
    const Color4F& clearColor() const { return clear_; }
    int stencilDepth() const { return stencilDepth_; }

private:
    Stats frame_, total_;
    bool recording_ = false;
    bool geometry_ = false;
    std::vector<Op> ops_;
    Mat4 projection_;
    Size visibleSize_;
    Color4F clear_;
    int stencilDepth_ = 0;
};

} // namespace kelp
