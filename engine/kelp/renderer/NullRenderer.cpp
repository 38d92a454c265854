/*
 * Counts submissions instead of drawing them, and keeps a copy of each as an Op while recording is
 * on. Every draw adds to two sets of counters: frame_, which beginFrame restarts, and total_,
 * which runs until reset. The Op list also restarts at beginFrame, so it describes one frame at a
 * time, in call order.
 */
#include "kelp/renderer/NullRenderer.h"

namespace kelp {

namespace {
NullRenderer::Op makeOp(NullRenderer::OpKind kind) {
    NullRenderer::Op op;
    op.kind = kind;
    return op;
}
} // namespace

void NullRenderer::beginFrame(const Color4F& clearColor, const Mat4& projection, const Size& visibleSize) {
    frame_ = Stats{};
    frame_.frames = 1;
    ++total_.frames;
    clear_ = clearColor;
    projection_ = projection;
    visibleSize_ = visibleSize;
    ops_.clear();
    // A clip left open in the previous frame does not carry over.
    stencilDepth_ = 0;
    if (recording_) ops_.push_back(makeOp(OpKind::BEGIN_FRAME));
}

void NullRenderer::endFrame() {
    if (recording_) ops_.push_back(makeOp(OpKind::END_FRAME));
}

void NullRenderer::drawQuads(const QuadCommand& cmd) {
    // An empty command counts neither as a submission nor as an Op.
    if (cmd.quadCount == 0) return;
    frame_.quads += cmd.quadCount;
    total_.quads += cmd.quadCount;
    ++frame_.submissions;
    ++total_.submissions;
    if (recording_) {
        Op op = makeOp(OpKind::QUADS);
        op.texture = cmd.texture;
        op.program = cmd.program;
        op.blend = cmd.blend;
        op.count = cmd.quadCount;
        if (geometry_) op.quads.assign(cmd.quads, cmd.quads + cmd.quadCount);
        ops_.push_back(std::move(op));
    }
}

void NullRenderer::drawTriangles(const TrianglesCommand& cmd) {
    // Six indices over four vertices make 2 triangles; without indices, six vertices do.
    size_t tris = (cmd.indices ? cmd.indexCount : cmd.vertexCount) / 3;
    if (tris == 0) return;
    frame_.triangles += tris;
    total_.triangles += tris;
    ++frame_.submissions;
    ++total_.submissions;
    if (recording_) {
        Op op = makeOp(OpKind::TRIANGLES);
        op.texture = cmd.texture;
        op.program = cmd.program;
        op.blend = cmd.blend;
        op.count = tris;
        if (geometry_) {
            if (cmd.indices) {
                // Indices are resolved here, so recorded vertices read three at a time in both
                // cases: four vertices with six indices are stored as six.
                for (size_t i = 0; i < cmd.indexCount; ++i) op.vertices.push_back(cmd.vertices[cmd.indices[i]]);
            } else {
                op.vertices.assign(cmd.vertices, cmd.vertices + cmd.vertexCount);
            }
        }
        ops_.push_back(std::move(op));
    }
}

void NullRenderer::beginStencil(bool inverted, float alphaThreshold) {
    ++stencilDepth_;
    ++frame_.stencils;
    ++total_.stencils;
    if (recording_) {
        Op op = makeOp(OpKind::BEGIN_STENCIL);
        op.inverted = inverted;
        op.alphaThreshold = alphaThreshold;
        ops_.push_back(std::move(op));
    }
}

void NullRenderer::endStencil() {
    // The depth stays as it is, because the clipped content follows; endClip lowers it.
    if (recording_) ops_.push_back(makeOp(OpKind::END_STENCIL));
}

void NullRenderer::endClip() {
    // An unmatched endClip leaves the depth at 0 instead of going negative.
    if (stencilDepth_ > 0) --stencilDepth_;
    if (recording_) ops_.push_back(makeOp(OpKind::END_CLIP));
}

bool NullRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    rgba.clear();
    width = height = 0;
    return false;
}

// The recording switches and the last projection, size and clear colour survive.
void NullRenderer::reset() {
    frame_ = Stats{};
    total_ = Stats{};
    ops_.clear();
    stencilDepth_ = 0;
}

// The pointers lead into ops_, so the next recorded call, beginFrame or reset can invalidate them.
std::vector<const NullRenderer::Op*> NullRenderer::opsOfKind(OpKind kind) const {
    std::vector<const Op*> out;
    for (const Op& op : ops_)
        if (op.kind == kind) out.push_back(&op);
    return out;
}

} // namespace kelp
