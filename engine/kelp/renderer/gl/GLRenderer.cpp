/*
 * Gathers quads and triangles into one vertex and one index array and draws them in as few batches
 * as draw order allows. drawQuads and drawTriangles settle texture, program and blend, then
 * reserve a batch and append to it; no geometry reaches GL until flush uploads both arrays and
 * walks the batches. Batches draw under the clip state in force at that moment, so the clipping
 * calls flush around their state changes. A clip runs beginStencil, mask, endStencil, content,
 * endClip, all between beginFrame and endFrame. GL state cached in members is forgotten at each
 * beginFrame.
 */
#include "kelp/renderer/gl/GLRenderer.h"

#include "kelp/base/Log.h"
#include "kelp/renderer/gl/GLCheck.h"
#include "kelp/renderer/gl/GLRenderTarget.h"
#include "kelp/renderer/gl/GLRendererInternal.h"
#include "kelp/renderer/gl/GLShader.h"
#include "kelp/textures/Texture2D.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace kelp {

// Position takes 12 bytes, colour 4 and texture coordinate 8. setAttribBase uses this size as its
// stride.
static_assert(sizeof(V3F_C4B_T2F) == 24, "the vertex layout below assumes packed 24-byte vertices");
// appendQuads copies an array of quads as one plain run of vertices, in the order tl, bl, tr, br.
static_assert(sizeof(V3F_C4B_T2F_Quad) == 4 * sizeof(V3F_C4B_T2F), "quads are four consecutive vertices");

namespace {
constexpr size_t kMaxSegmentVertices = 65536; // 16-bit indices
// 65536 / 4 gives 16384 quads, whose last vertex has index 65535, the highest that 16 bits hold.
// For triangles, 65536 / 3 gives 21845, or 65535 vertices.
constexpr size_t kMaxQuadsPerSegment = kMaxSegmentVertices / 4;
constexpr size_t kMaxTrianglesPerSegment = kMaxSegmentVertices / 3;
constexpr size_t kInitialQuads = 8192;
// Below this area (design units squared) an opaque quad stays in its blended
// run: the fill it saves would not pay for a draw of its own.
constexpr float kMinUnblendedArea = 64.0f * 64.0f;
// Texel rectangles larger than this are not scanned for opacity, and a
// texture remembers at most this many answers (scrolled texture coordinates
// ask new ones every frame).
constexpr int kMaxScannedTexels = 1 << 20;
constexpr size_t kMaxOpaqueRects = 4096;

/// Whether `p` lies in triangle (a, b, c), edges included, either winding.
bool inTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // The sign tells on which side of the edge s-e the point lies, and 0 means on it. For (0,0),
    // (4,0), (0,4) and p = (1,1) the three results are 4, 8 and 4: no mixed signs, so p is inside.
    auto side = [&](const Vec3& s, const Vec3& e) { return (e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x); };
    const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}
} // namespace

// Needs a current GL context. The starting size is taken from the viewport, which a new context
// sets to its window's size; setFramebufferSize replaces it later.
GLRenderer::GLRenderer() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    fbWidth_ = viewport[2];
    fbHeight_ = viewport[3];
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // Capped at 8 because the masks and clears below work on 8-bit stencil values. With 0,
    // beginStencil ignores every level drawn to the window.
    stencilBits_ = std::clamp(static_cast<int>(stencil), 0, 8);
    if (stencilBits_ == 0) kelp::log("GLRenderer: the framebuffer has no stencil bits; clipping nodes will not clip");

    // Pixel rows are uploaded without padding; under the default alignment of 4, a row whose
    // length is not a multiple of 4 bytes would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);

    // A white opaque texel leaves a vertex colour unchanged when multiplied with it, so
    // maskAsScissor can treat a batch with this texture as untextured.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // While valid_ is false, drawQuads, drawTriangles and readPixels return at once.
    valid_ = buildBuiltins();
    vertices_.reserve(kInitialQuads * 4);
    indices_.reserve(kInitialQuads * 6);
    // The setup above bound the white texture directly; the reset brings GL and the remembered
    // names back into step.
    resetStateCache();
    KELP_GL_CHECK("GLRenderer::GLRenderer");
}

// Deletes by GL name, so the context that made the objects must still be current.
GLRenderer::~GLRenderer() {
    // The objects the maps point at may be gone already; only GL names are freed here.
    for (auto& [program, entry] : programs_) {
        if (entry->program) glDeleteProgram(entry->program);
    }
    for (auto& [texture, entry] : textures_) {
        if (entry.name) glDeleteTextures(1, &entry.name);
    }
    for (auto* slot : {&texturedProgram_, &colorProgram_, &alphaTestProgram_}) {
        if (*slot && (*slot)->program) glDeleteProgram((*slot)->program);
    }
    captureTarget_.reset();
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

// Only stores the size. The viewport follows at the next beginFrame, where a capture target of
// another size is also replaced.
void GLRenderer::setFramebufferSize(int width, int height) {
    fbWidth_ = std::max(0, width);
    fbHeight_ = std::max(0, height);
}

// Puts GL and the cached values into one known state, so that changes made by other code between
// frames cannot mislead the setters that skip repeated calls. Program and texture are really
// unbound to match their 0, while the blend and attribute caches get values that no real setting
// equals, so their first use calls GL.
void GLRenderer::resetStateCache() {
    boundProgram_ = 0;
    boundTexture_ = 0;
    blendEnabled_ = -1;
    currentBlend_ = BlendFunc{0xffffffffu, 0xffffffffu};
    attribBase_ = SIZE_MAX;
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(gl::ATTRIB_POSITION);
    glEnableVertexAttribArray(gl::ATTRIB_TEXCOORD);
    glEnableVertexAttribArray(gl::ATTRIB_COLOR);
}

// Turning capture on only sets the flag, and bindTarget makes the target at the next beginFrame.
// Turning it off drops the target and its picture at once.
void GLRenderer::setOffscreen(bool on) {
    offscreen_ = on;
    if (!on) {
        captureTarget_.reset();
        capturedFrame_ = 0;
    }
}

void GLRenderer::bindTarget() {
    if (offscreen_) {
        if (!captureTarget_ || captureTarget_->width() != fbWidth_ || captureTarget_->height() != fbHeight_) {
            captureTarget_ = std::make_unique<GLRenderTarget>();
            if (!captureTarget_->create(fbWidth_, fbHeight_)) {
                captureTarget_.reset();
                // Clearing the flag keeps a failing creation from being repeated and logged every
                // frame; setOffscreen(true) asks for it again.
                offscreen_ = false;
                kelp::log("GLRenderer: offscreen rendering unavailable; reading the window instead");
            }
        }
    }
    if (offscreen_ && captureTarget_) {
        captureTarget_->bind();
        // GLRenderTarget::create attaches 8 stencil bits in both of its layouts, so capture can
        // nest clips deeper than a window with fewer bits.
        targetStencilBits_ = 8;
    } else {
        GLRenderTarget::bindDefault();
        targetStencilBits_ = stencilBits_;
    }
}

void GLRenderer::beginFrame(const Color4F& clearColor, const Mat4& projection, const Size& visibleSize) {
    // A frame still open is finished first, so its batches are drawn and its counters reach the
    // totals.
    if (inFrame_) endFrame();
    ++frameSerial_;
    frame_ = Stats{};
    frame_.frames = 1;
    // Has to come before the clear: glClear obeys the scissor box and the colour and stencil write
    // masks, which a clip in the previous frame may have left restricted.
    resetStateCache();
    bindTarget();
    glViewport(0, 0, fbWidth_, fbHeight_);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClearStencil(0);
    glStencilMask(0xff);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    projection_ = projection;
    ++projectionSerial_;
    visibleSize_ = visibleSize;
    clipStack_.clear();
    inStencilPass_ = false;
    discardSubmissions_ = false;
    maskPending_ = false;
    inFrame_ = true;
}

void GLRenderer::endFrame() {
    if (!inFrame_) return;
    // What is pending is drawn while its clips still apply, and only then are the levels dropped.
    // Otherwise they would also cut the copy made by presentCapture.
    if (!clipStack_.empty()) {
        kelp::log("GLRenderer: %zu clipping level(s) left open at the end of the frame", clipStack_.size());
        flush();
        clipStack_.clear();
        inStencilPass_ = false;
        discardSubmissions_ = false;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    flush();
    // Both tests go off before presentCapture, whose quad must cover the whole window.
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    maskPending_ = false;
    if (offscreen_ && captureTarget_) {
        capturedFrame_ = frameSerial_;
        presentCapture();
    }
    inFrame_ = false;
    // Taken after the last flush, because flushing adds to the counters.
    lastFrame_ = frame_;
    total_.frames += frame_.frames;
    total_.drawCalls += frame_.drawCalls;
    total_.submissions += frame_.submissions;
    total_.quads += frame_.quads;
    total_.unblendedQuads += frame_.unblendedQuads;
    total_.triangles += frame_.triangles;
    total_.flushes += frame_.flushes;
    total_.programSwitches += frame_.programSwitches;
    total_.textureBinds += frame_.textureBinds;
    total_.textureUploads += frame_.textureUploads;
    total_.programBuilds += frame_.programBuilds;
    total_.programFailures += frame_.programFailures;
    total_.stencilLayers += frame_.stencilLayers;
    total_.scissorLayers += frame_.scissorLayers;
    KELP_GL_CHECK("GLRenderer::endFrame");
}

// Shows the offscreen frame in the window: one opaque full-screen quad.
void GLRenderer::presentCapture() {
    GLRenderTarget::bindDefault();
    glViewport(0, 0, fbWidth_, fbHeight_);
    Mat4 keep = projection_;
    // The corners below are already in clip space, so the frame's projection gives way to the
    // identity and returns afterwards. The serial steps both times to mark each change of matrix.
    projection_ = Mat4::IDENTITY;
    ++projectionSerial_;
    V3F_C4B_T2F_Quad q;
    // Here v is 1 at the top, the reverse of image textures, because a rendered texture keeps its
    // bottom row first.
    q.tl = {Vec3(-1, 1, 0), Color4B::WHITE, Tex2F{0, 1}};
    q.bl = {Vec3(-1, -1, 0), Color4B::WHITE, Tex2F{0, 0}};
    q.tr = {Vec3(1, 1, 0), Color4B::WHITE, Tex2F{1, 1}};
    q.br = {Vec3(1, -1, 0), Color4B::WHITE, Tex2F{1, 0}};
    // endFrame has flushed before calling this, so the batch list is empty and the flush below
    // draws this quad alone.
    Batch& b = reserve(captureTarget_->colorTexture(), texturedProgram_.get(), BlendFunc::DISABLE, 4);
    appendQuads(b, &q, 1);
    size_t drawCalls = frame_.drawCalls;
    flush();
    frame_.drawCalls = drawCalls; // the copy is not the scene's draw
    projection_ = keep;
    ++projectionSerial_;
}

// A captured frame is read from its own target, which keeps the picture after the window has been
// presented. Without one the bound framebuffer is read. On a false return width and height keep
// their old values.
bool GLRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!valid_) return false;
    if (offscreen_ && captureTarget_ && capturedFrame_ != 0) {
        captureTarget_->read(rgba);
        width = captureTarget_->width();
        height = captureTarget_->height();
        // Reading leaves the capture target bound. Inside a frame drawing continues there; outside
        // one the window's framebuffer is bound again.
        bindTarget();
        if (!inFrame_) GLRenderTarget::bindDefault();
        return true;
    }
    // Pending batches must be drawn first, or the pixels would lack the latest submissions.
    flush();
    if (fbWidth_ <= 0 || fbHeight_ <= 0) return false;
    readFramebuffer(fbWidth_, fbHeight_, rgba);
    width = fbWidth_;
    height = fbHeight_;
    return true;
}

// Finds or opens the batch for the next vertexCount vertices, which must not exceed
// kMaxSegmentVertices. Only the last batch may be extended, because joining an earlier one would
// change the draw order. Callers append at once: a new batch records the current end of indices_
// as its first index, and the returned reference lasts only until another batch is added.
GLRenderer::Batch& GLRenderer::reserve(GLuint texture, ProgramEntry* program, const BlendFunc& blend,
                                       size_t vertexCount) {
    // A segment is a stretch of vertices that 16-bit indices can reach from its base. With 65530
    // vertices in it, a request for 8 would make 65538, so a new segment starts at the current
    // end.
    if (vertices_.size() - segmentBase_ + vertexCount > kMaxSegmentVertices) segmentBase_ = vertices_.size();
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        // The base must match as well, since all indices of one draw count from the same vertex.
        if (last.texture == texture && last.program == program && last.blend == blend &&
            last.baseVertex == segmentBase_) {
            return last;
        }
    }
    batches_.push_back(Batch{texture, program, blend, segmentBase_, indices_.size(), 0});
    return batches_.back();
}

void GLRenderer::appendQuads(Batch& b, const V3F_C4B_T2F_Quad* quads, size_t count) {
    const size_t first = vertices_.size();
    vertices_.append(&quads->tl, count * 4);
    uint16_t* out = indices_.grow(count * 6);
    // Indices are relative to the batch's base vertex. With 8 vertices already in the segment, the
    // next quad gets 8, 9, 10 and 10, 9, 11.
    auto v = static_cast<uint32_t>(first - b.baseVertex);
    // (tl, bl, tr) and (tr, bl, br)
    for (size_t k = 0; k < count; ++k, v += 4, out += 6) {
        out[0] = static_cast<uint16_t>(v);
        out[1] = static_cast<uint16_t>(v + 1);
        out[2] = static_cast<uint16_t>(v + 2);
        out[3] = static_cast<uint16_t>(v + 2);
        out[4] = static_cast<uint16_t>(v + 1);
        out[5] = static_cast<uint16_t>(v + 3);
    }
    b.indexCount += count * 6;
}

// Picks the GL texture and program for one submission. In a mask pass with a threshold below 1 the
// alpha test program replaces the caller's; at 1 or above each fragment counts, so the usual
// programs serve.
void GLRenderer::choose(Texture2D* texture, GLProgram* program, GLuint& glTexture, ProgramEntry*& entry) {
    if (inStencilPass_ && stencilThreshold_ < 1.0f) {
        // Only the mask's opaque enough pixels count, whatever the node draws with.
        glTexture = resolveTexture(texture);
        entry = alphaTestProgram_.get();
        return;
    }
    entry = resolveProgram(program, texture != nullptr);
    // The colour program gets texture name 0 when nothing is passed. Other programs go through
    // resolveTexture even for null, since they may sample one.
    glTexture = (texture || entry != colorProgram_.get()) ? resolveTexture(texture) : 0;
}

bool GLRenderer::mayUnblend(const BlendFunc& blend, ProgramEntry* entry) const {
    // ONE or SRC_ALPHA over ONE_MINUS_SRC_ALPHA with a source alpha of 1 writes the source as it is.
    const bool replacesWhenOpaque =
        blend.dst == blend::ONE_MINUS_SRC_ALPHA && (blend.src == blend::ONE || blend.src == blend::SRC_ALPHA);
    // A mask pass writes no colour, so dropping the blend would gain nothing there.
    if (!replacesWhenOpaque || inStencilPass_) return false;
    return entry == texturedProgram_.get() || entry == colorProgram_.get(); // custom shaders may lower alpha
}

// Returns BlendFunc::DISABLE when the whole submission is certain to replace what lies under it,
// and the given blend otherwise. One translucent vertex is enough to keep blending for all, since
// its alpha spreads across its triangle.
BlendFunc GLRenderer::effectiveBlend(const BlendFunc& blend, Texture2D* texture, ProgramEntry* entry,
                                     const V3F_C4B_T2F* vertices, size_t count) const {
    if (!mayUnblend(blend, entry)) return blend;
    // The opaque flag is believed only if the remembered entry belongs to this very texture and
    // has a GL name; in doubt the blend stays.
    if (texture &&
        !(texture == lastTexture_ && lastTextureEntry_ && lastTextureEntry_->opaque && lastTextureEntry_->name)) {
        return blend;
    }
    for (size_t i = 0; i < count; ++i) {
        if (vertices[i].colors.a != 255) return blend;
    }
    return BlendFunc::DISABLE;
}

// Tells whether one quad hides everything beneath it, by scanning the alpha of the texels it can
// sample. Each uncertain case answers false, which costs only fill and never changes the picture.
// The cheap tests on colour and area come before the scan.
bool GLRenderer::quadIsOpaque(const V3F_C4B_T2F_Quad& q, Texture2D* texture) {
    for (const V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        if (v->colors.a != 255) return false;
    }
    const Vec3 &o = q.tl.vertices, &a = q.tr.vertices, &b = q.bl.vertices;
    // The cross product of the top and left edges is the area of the parallelogram they span, also
    // when rotated. A 64 by 64 quad gives 4096 and goes on; 63 by 64 gives 4032 and stops here.
    if (std::abs((a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x)) < kMinUnblendedArea) return false;
    if (texture != lastTexture_ || !lastTextureEntry_ || !lastTextureEntry_->name) return false;
    TextureEntry& e = *lastTextureEntry_;
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const std::vector<uint8_t>& pixels = texture->getPixels();
    // Without a full set of RGBA pixels in memory there is nothing to scan, so the quad stays
    // blended.
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h * 4) return false;
    float u0 = q.tl.texCoords.u, u1 = u0, v0 = q.tl.texCoords.v, v1 = v0;
    for (const V3F_C4B_T2F* v : {&q.bl, &q.tr, &q.br}) {
        u0 = std::min(u0, v->texCoords.u), u1 = std::max(u1, v->texCoords.u);
        v0 = std::min(v0, v->texCoords.v), v1 = std::max(v1, v->texCoords.v);
    }
    // One texel more on every side: a linear filter reads the neighbours of the edge texels.
    const int x0 = std::clamp(static_cast<int>(std::floor(u0 * static_cast<float>(w))) - 1, 0, w);
    // In a row of 256 texels, u from 0.25 to 0.5 gives 64 - 1 = 63 and 128 + 1 = 129. Columns 63
    // to 128 are scanned, as the upper bound is exclusive.
    const int x1 = std::clamp(static_cast<int>(std::ceil(u1 * static_cast<float>(w))) + 1, 0, w);
    const int y0 = std::clamp(static_cast<int>(std::floor(v0 * static_cast<float>(h))) - 1, 0, h);
    const int y1 = std::clamp(static_cast<int>(std::ceil(v1 * static_cast<float>(h))) + 1, 0, h);
    if (x1 <= x0 || y1 <= y0 || static_cast<int64_t>(x1 - x0) * (y1 - y0) > kMaxScannedTexels) return false;
    // Each bound takes 16 bits of the key, which fits textures up to 65535 texels a side.
    const uint64_t key = static_cast<uint64_t>(x0) | static_cast<uint64_t>(x1) << 16 | static_cast<uint64_t>(y0) << 32 |
                         static_cast<uint64_t>(y1) << 48;
    // Sprites that show the same part of a texture again get the stored answer without a scan.
    if (auto it = e.opaqueRects.find(key); it != e.opaqueRects.end()) return it->second;
    // Forgetting all answers at the limit bounds the memory; the cost is scanning again those
    // still in use.
    if (e.opaqueRects.size() >= kMaxOpaqueRects) e.opaqueRects.clear();
    bool opaque = true;
    for (int y = y0; y < y1 && opaque; ++y) {
        // The offset of 3 points at the alpha byte of the first texel, and steps of 4 stay on
        // alpha.
        const uint8_t* row = &pixels[(static_cast<size_t>(y) * w + x0) * 4 + 3];
        for (int x = x0; x < x1; ++x, row += 4) {
            if (*row != 255) {
                opaque = false;
                break;
            }
        }
    }
    e.opaqueRects.emplace(key, opaque);
    return opaque;
}

// Splits a run into pieces that each fit one segment: 20000 quads become 16384 and then 3616, in
// order.
void GLRenderer::appendRun(GLuint texture, ProgramEntry* entry, const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads,
                           size_t count) {
    while (count > 0) {
        size_t n = std::min(count, kMaxQuadsPerSegment);
        Batch& b = reserve(texture, entry, blend, n * 4);
        appendQuads(b, quads, n);
        quads += n;
        count -= n;
    }
}

void GLRenderer::drawQuads(const QuadCommand& cmd) {
    if (!valid_ || !cmd.quads || cmd.quadCount == 0 || discardSubmissions_) return;
    GLuint texture = 0;
    ProgramEntry* entry = nullptr;
    // Comes before the opacity checks, which look at lastTexture_ and its entry and give up when
    // these belong to another texture.
    choose(cmd.texture, cmd.program, texture, entry);
    const BlendFunc blend = effectiveBlend(cmd.blend, cmd.texture, entry, &cmd.quads->tl, cmd.quadCount * 4);
    // A changed blend means the whole command proved opaque, so no single quad needs a look.
    if (blend != cmd.blend) {
        frame_.unblendedQuads += cmd.quadCount;
        appendRun(texture, entry, blend, cmd.quads, cmd.quadCount);
    } else if (cmd.texture && entry == texturedProgram_.get() && mayUnblend(cmd.blend, entry)) {
        // A picture with clear parts elsewhere on its page (a panel's middle,
        // an atlas frame): large quads that show nothing through go unblended,
        // in order, so fill is not spent reading what they cover.
        size_t start = 0;
        bool runOpaque = quadIsOpaque(cmd.quads[0], cmd.texture);
        // Runs one step past the last quad, where opaque is false and the test below cannot skip,
        // so the final run is written too. For opaque, opaque, clear, opaque the runs are quads
        // 0-1, quad 2 and quad 3, and three quads count as unblended.
        for (size_t k = 1; k <= cmd.quadCount; ++k) {
            const bool opaque = k < cmd.quadCount && quadIsOpaque(cmd.quads[k], cmd.texture);
            if (k < cmd.quadCount && opaque == runOpaque) continue;
            appendRun(texture, entry, runOpaque ? BlendFunc::DISABLE : cmd.blend, cmd.quads + start, k - start);
            if (runOpaque) frame_.unblendedQuads += k - start;
            start = k;
            runOpaque = opaque;
        }
    } else {
        appendRun(texture, entry, blend, cmd.quads, cmd.quadCount);
    }
    ++frame_.submissions;
    frame_.quads += cmd.quadCount;
    frame_.triangles += cmd.quadCount * 2;
}

void GLRenderer::drawTriangles(const TrianglesCommand& cmd) {
    if (!valid_ || !cmd.vertices || cmd.vertexCount == 0 || discardSubmissions_) return;
    if (cmd.indices) {
        // An indexed list cannot be split here, so all its vertices must fit one segment. A
        // remainder after dividing by 3 would shift every later triangle of the batch.
        if (cmd.indexCount % 3 != 0 || cmd.vertexCount > kMaxSegmentVertices) {
            kelp::log("GLRenderer: skipped a triangle list of %zu vertices and %zu indices", cmd.vertexCount,
                      cmd.indexCount);
            return;
        }
        for (size_t i = 0; i < cmd.indexCount; ++i) {
            // All indices are checked before anything is stored. One past the end would reach
            // vertices of another submission in the shared buffer, or none at all.
            if (cmd.indices[i] >= cmd.vertexCount) {
                kelp::log("GLRenderer: skipped a triangle list with index %u past its %zu vertices",
                          unsigned(cmd.indices[i]), cmd.vertexCount);
                return;
            }
        }
    }
    GLuint texture = 0;
    ProgramEntry* entry = nullptr;
    choose(cmd.texture, cmd.program, texture, entry);
    const BlendFunc blend = effectiveBlend(cmd.blend, cmd.texture, entry, cmd.vertices, cmd.vertexCount);

    if (cmd.indices) {
        if (cmd.indexCount == 0) return;
        Batch& b = reserve(texture, entry, blend, cmd.vertexCount);
        const size_t first = vertices_.size();
        vertices_.append(cmd.vertices, cmd.vertexCount);
        // Moves the list's own indices to where its vertices landed. If 100 vertices already stand
        // in the segment, index 2 becomes 102; reserve has made sure that the sum fits 16 bits.
        const auto offset = static_cast<uint32_t>(first - b.baseVertex);
        uint16_t* out = indices_.grow(cmd.indexCount);
        for (size_t i = 0; i < cmd.indexCount; ++i) out[i] = static_cast<uint16_t>(offset + cmd.indices[i]);
        b.indexCount += cmd.indexCount;
        frame_.triangles += cmd.indexCount / 3;
    } else {
        // Vertices beyond the last full triangle are left out: 7 vertices give 2 triangles.
        size_t triangles = cmd.vertexCount / 3;
        if (triangles == 0) return;
        const V3F_C4B_T2F* src = cmd.vertices;
        size_t left = triangles;
        while (left > 0) {
            // A piece holds whole triangles only, so none is torn between two segments.
            size_t n = std::min(left, kMaxTrianglesPerSegment);
            Batch& b = reserve(texture, entry, blend, n * 3);
            const size_t first = vertices_.size();
            vertices_.append(src, n * 3);
            auto v = static_cast<uint32_t>(first - b.baseVertex);
            uint16_t* out = indices_.grow(n * 3);
            for (size_t i = 0; i < n * 3; ++i) out[i] = static_cast<uint16_t>(v + i);
            b.indexCount += n * 3;
            src += n * 3;
            left -= n;
        }
        frame_.triangles += triangles;
    }
    ++frame_.submissions;
}

// Calls GL only for what differs from the cached state. An opaque batch switches blending off but
// leaves currentBlend_ alone, because GL keeps the function while blending is disabled.
void GLRenderer::setBlend(const BlendFunc& blend) {
    if (blend.isOpaque()) {
        if (blendEnabled_ != 0) {
            glDisable(GL_BLEND);
            blendEnabled_ = 0;
        }
        return;
    }
    if (blendEnabled_ != 1) {
        glEnable(GL_BLEND);
        blendEnabled_ = 1;
    }
    if (currentBlend_ != blend) {
        glBlendFunc(blend.src, blend.dst);
        currentBlend_ = blend;
    }
}

// ES 2 has no draw call that takes a base vertex, so the attribute pointers move instead. A
// segment starting at vertex 65536 begins 65536 * 24 = 1572864 bytes into the buffer, and its
// indices count from there.
void GLRenderer::setAttribBase(size_t baseVertex) {
    if (attribBase_ == baseVertex) return;
    const auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    const size_t base = baseVertex * sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(gl::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, vertices)));
    // The four colour bytes are normalised, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(gl::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(gl::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, texCoords)));
    attribBase_ = baseVertex;
}

// Draws the batches in order and empties the arrays for the next ones. It has to run before any
// change to clip state, target or projection, since batches do not record these.
void GLRenderer::flush() {
    // The stencil setup happens only once there is mask geometry to draw. With no batches the mask
    // stays pending, and endStencil can still decide what becomes of it.
    if (!batches_.empty()) applyPendingMask();
    if (batches_.empty()) {
        vertices_.clear();
        indices_.clear();
        segmentBase_ = 0;
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // Whole-buffer uploads orphan the previous storage instead of waiting on it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V3F_C4B_T2F)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    // Makes the first batch set its attribute pointers anew, against the vertex buffer bound
    // above.
    attribBase_ = SIZE_MAX;
    for (const Batch& b : batches_) {
        if (b.indexCount == 0) continue;
        bindProgram(*b.program);
        bindTexture(b.texture);
        setBlend(b.blend);
        setAttribBase(b.baseVertex);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(b.firstIndex * sizeof(uint16_t)));
        ++frame_.drawCalls;
    }
    ++frame_.flushes;
    batches_.clear();
    vertices_.clear();
    indices_.clear();
    segmentBase_ = 0;
    KELP_GL_CHECK("GLRenderer::flush");
}

// --- Clipping ----------------------------------------------------------------
//
// Stencil level n (1-based, counting stencil levels only) owns stencil bit
// n-1. Its mask pass sets that bit where the mask draws (or, inverted, starts
// from all set and clears it there); content then passes only where the bits
// of every open level are set, so nested clips intersect. Levels beyond the
// stencil's bits are logged and do not clip (their masks draw nothing).
//
// A mask that is one upright rectangle passing everywhere (a scroll view's
// window) becomes a scissor box instead: no mask drawn, no stencil cleared or
// tested, which on a software rasterizer is a pass over every pixel each.
// Scissor boxes of nested levels intersect, and stencil levels inside them
// are cut to them too. The stencil state of a mask pass is therefore set
// only when its mask is drawn.

int GLRenderer::activeStencilLevels() const {
    // The count leaves out ignored levels and scissor boxes, which use no stencil bit. For
    // stencil, scissor, stencil it is 2, so the last one owns the second bit.
    int active = 0;
    for (const ClipLevel& l : clipStack_) {
        if (!l.ignored && !l.scissor) ++active;
    }
    return active;
}

// Derives the scissor and stencil tests from the whole stack, so it serves equally after a level
// is added and after one is removed.
void GLRenderer::applyClipState() {
    bool scissor = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const ClipLevel& l : clipStack_) {
        if (!l.scissor) continue;
        const int lx1 = l.box[0] + l.box[2], ly1 = l.box[1] + l.box[3];
        if (!scissor) {
            x0 = l.box[0], y0 = l.box[1], x1 = lx1, y1 = ly1;
            scissor = true;
        } else {
            // Boxes are stored as x, y, width, height and intersected by their edges. (0, 0, 100,
            // 100) with (50, 20, 100, 40) leaves x 50 to 100 and y 20 to 60.
            x0 = std::max(x0, l.box[0]), y0 = std::max(y0, l.box[1]);
            x1 = std::min(x1, lx1), y1 = std::min(y1, ly1);
        }
    }
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        // Boxes that do not overlap give a size of 0, which hides all content; a negative size
        // would be a GL error.
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const int active = activeStencilLevels();
    if (active == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // Two active levels give binary 11, and a pixel passes only with both bits set.
    const GLuint mask = (1u << active) - 1u;
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(mask), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Content must not write to the stencil, or it would change the masks it is tested against.
    glStencilMask(0);
}

void GLRenderer::beginStencil(bool inverted, float alphaThreshold) {
    // Earlier submissions belong to the enclosing clip and must be drawn before the level is
    // added.
    flush();
    if (inStencilPass_) {
        kelp::log("GLRenderer: beginStencil inside a mask pass; closing that pass first");
        endStencil();
    }
    ClipLevel level;
    level.inverted = inverted;
    // Whether a mask can become a scissor box shows only in endStencil, so each new level must
    // find a free bit here.
    if (activeStencilLevels() >= targetStencilBits_) {
        level.ignored = true;
        if (!loggedTooDeep_) {
            kelp::log("GLRenderer: clipping nested deeper than the %d stencil bits; the extra levels do not clip",
                      targetStencilBits_);
            loggedTooDeep_ = true;
        }
        clipStack_.push_back(level);
        inStencilPass_ = true;
        // The mask of an ignored level is thrown away. Its content is drawn again after
        // endStencil, cut only by the levels around it.
        discardSubmissions_ = true;
        return;
    }
    clipStack_.push_back(level);
    inStencilPass_ = true;
    stencilThreshold_ = alphaThreshold;
    // No GL state changes yet; either flush or endStencil settles how the mask is applied.
    maskPending_ = true;
}

// Prepares GL for drawing the top level's mask into its own stencil bit. Clearing maskPending_
// first makes this happen once per level, even if the mask takes several flushes.
void GLRenderer::applyPendingMask() {
    if (!maskPending_ || clipStack_.empty()) return;
    maskPending_ = false;
    const ClipLevel& level = clipStack_.back();
    ++frame_.stencilLayers;
    // The new level is already on the stack and counted, so the first active level gets bit 0.
    const GLuint bit = 1u << (activeStencilLevels() - 1);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(bit);
    glClearStencil(level.inverted ? 0xff : 0);
    // The write mask confines the clear to this level's bit, leaving the outer masks intact, and
    // an enclosing scissor box limits it further.
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every mask fragment "fails" the test and so takes the fail operation.
    glStencilFunc(GL_NEVER, static_cast<GLint>(bit), bit);
    glStencilOp(level.inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

// Tests whether the pending mask is exactly one upright rectangle that passes everywhere and, if
// so, fills box with its pixels as x, y, width, height. It reads the batches before they are
// drawn, so a mask already flushed in part does not come here. Any doubt returns false and leads
// to the stencil.
bool GLRenderer::maskAsScissor(int box[4]) const {
    if (batches_.empty() || vertices_.empty()) return false;
    // Untextured, with programs that keep every fragment whose alpha passes the threshold.
    const auto alphaFloor = static_cast<int>(std::floor(std::min(stencilThreshold_, 1.0f) * 255.0f));
    for (const Batch& b : batches_) {
        if (b.texture != 0 && b.texture != whiteTexture_) return false;
        if (b.program != colorProgram_.get() && b.program != texturedProgram_.get() &&
            b.program != alphaTestProgram_.get())
            return false;
    }
    float minX = vertices_[0].vertices.x, maxX = minX, minY = vertices_[0].vertices.y, maxY = minY;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const V3F_C4B_T2F& v = vertices_[i];
        if (stencilThreshold_ < 1.0f && v.colors.a <= alphaFloor) return false;
        minX = std::min(minX, v.vertices.x), maxX = std::max(maxX, v.vertices.x);
        minY = std::min(minY, v.vertices.y), maxY = std::max(maxY, v.vertices.y);
    }
    // The tolerance grows with the larger side: for a rectangle 500 units wide it is 0.5.
    const float eps = 1e-3f * std::max({1.0f, maxX - minX, maxY - minY});
    auto near = [eps](float a, float b) { return std::abs(a - b) <= eps; };
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vec3& p = vertices_[i].vertices;
        // Each vertex must sit on a corner. A rotated rectangle or a rounded shape has vertices
        // elsewhere and fails here.
        if (!(near(p.x, minX) || near(p.x, maxX)) || !(near(p.y, minY) || near(p.y, maxY))) return false;
    }
    // With corners only, the diagonals cut the rectangle into four pieces each
    // triangle covers whole or not at all: one point inside each piece decides.
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, qx = (maxX - minX) / 4, qy = (maxY - minY) / 4;
    // For a rectangle from (0,0) to (100,40) the points are (25,20), (75,20), (50,10) and (50,30).
    // A lone triangle over half of it misses two of them.
    const Vec3 probes[4] = {Vec3(cx - qx, cy, 0), Vec3(cx + qx, cy, 0), Vec3(cx, cy - qy, 0), Vec3(cx, cy + qy, 0)};
    for (const Vec3& probe : probes) {
        bool covered = false;
        for (const Batch& b : batches_) {
            for (size_t i = b.firstIndex; i + 2 < b.firstIndex + b.indexCount && !covered; i += 3) {
                covered = inTriangle(probe, vertices_[b.baseVertex + indices_[i]].vertices,
                                     vertices_[b.baseVertex + indices_[i + 1]].vertices,
                                     vertices_[b.baseVertex + indices_[i + 2]].vertices);
            }
        }
        if (!covered) return false;
    }
    // The pixels whose centres the rectangle covers, as its triangles would have drawn them.
    const Vec2 lo = projection_.transformPoint(Vec2(minX, minY)), hi = projection_.transformPoint(Vec2(maxX, maxY));
    const auto toPixel = [](float ndc, int size) {
        // Gives the first pixel whose centre is at or past the edge. An edge at 25.0 yields pixel
        // 25 with centre 25.5. As an exclusive end, an edge at 75.6 yields 76, so pixel 75 is the
        // last one inside.
        return static_cast<int>(std::ceil((ndc + 1.0f) * 0.5f * static_cast<float>(size) - 0.5f));
    };
    int x0 = toPixel(lo.x, fbWidth_), x1 = toPixel(hi.x, fbWidth_);
    int y0 = toPixel(lo.y, fbHeight_), y1 = toPixel(hi.y, fbHeight_);
    // A projection that flips an axis swaps the ends, and the sizes below must not be negative.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    box[0] = x0, box[1] = y0, box[2] = x1 - x0, box[3] = y1 - y0;
    return true;
}

// Closes the mask pass, either by turning the mask into a scissor box or by drawing it into the
// stencil, and then sets the tests for the content that follows.
void GLRenderer::endStencil() {
    if (!inStencilPass_) {
        kelp::log("GLRenderer: endStencil without beginStencil");
        return;
    }
    if (maskPending_) {
        ClipLevel& level = clipStack_.back();
        if (!level.inverted && maskAsScissor(level.box)) {
            level.scissor = true;
            maskPending_ = false;
            ++frame_.scissorLayers;
            // The box replaces the mask's geometry, which must go now; drawn later, it would show
            // up as content.
            batches_.clear();
            vertices_.clear();
            indices_.clear();
            segmentBase_ = 0;
        } else {
            applyPendingMask(); // even with nothing drawn: an empty mask hides everything
        }
    }
    // Draws the mask while colour writes are still off and the stencil operations of the pass are
    // set, so it has to precede the lines below.
    flush();
    inStencilPass_ = false;
    discardSubmissions_ = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyClipState();
}

void GLRenderer::endClip() {
    if (clipStack_.empty()) {
        kelp::log("GLRenderer: endClip without an open clip");
        return;
    }
    // A clip ended during its mask pass is closed properly first, which restores colour writes.
    if (inStencilPass_) endStencil();
    // The content is drawn while its level is still on the stack and its tests are active; only
    // then is the level removed.
    flush();
    clipStack_.pop_back();
    applyClipState();
}

} // namespace kelp
