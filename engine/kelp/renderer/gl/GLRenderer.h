#pragma once
// The OpenGL ES 2 backend.
//
// Batching: every submission is copied into one CPU vertex array and one
// index array; consecutive submissions with the same texture, program and
// blend extend the current batch, so a run of compatible sprites costs one
// glDrawElements. The arrays are streamed into one vertex and one index
// buffer at each flush point (end of frame, stencil state changes, read-back),
// orphaning the previous contents so the driver never stalls on them.
// Indices are 16-bit (core GLES2), so a run longer than 65536 vertices
// (16384 quads) is split into one draw per 65536 vertices.
//
// Programs: the built-in uniforms (u_MVPMatrix, u_Time, u_SinTime, u_CosTime,
// u_Texture0) are set for every program that declares them, with or without
// setUniformsForBuiltins(); u_Time counts game time (setTime) from the
// program's first draw. A program's own uniforms are uploaded when their
// version changes. A program that fails to build is logged with the driver's
// info log once and its draws use the default program.
//
// Lifetime of GL objects: textures are uploaded the first time they are
// drawn and again when their version changes; custom programs are compiled
// the first time they are drawn. Both are looked up by object and checked
// against the object's serial id, so a dead object whose address is reused
// never picks up a stale GL name. The renderer must be created and destroyed
// with its GL context current.
#include "kelp/renderer/Renderer.h"
#include "kelp/renderer/gl/PodBuffer.h"
#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp {

class GLRenderTarget;

class GLRenderer : public Renderer {
public:
    struct Stats {
        size_t frames = 0;
        size_t drawCalls = 0;   ///< glDrawElements calls
        size_t submissions = 0; ///< drawQuads + drawTriangles calls that drew something
        size_t quads = 0;
        size_t unblendedQuads = 0; ///< quads drawn with blending off because nothing shows through
        size_t triangles = 0;      ///< every triangle, quads counted as two
        size_t flushes = 0;        ///< buffer uploads
        size_t programSwitches = 0;
        size_t textureBinds = 0;
        size_t textureUploads = 0;
        size_t programBuilds = 0; ///< successful custom program links
        size_t programFailures = 0;
        size_t stencilLayers = 0;
        size_t scissorLayers = 0; ///< clips whose mask was one upright rectangle: a scissor, no stencil
    };

    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    /// False when the built-in programs failed to build (logged); such a
    /// renderer draws nothing.
    bool isValid() const { return valid_; }

    /// The size of the default framebuffer in pixels (the window's drawable).
    void setFramebufferSize(int width, int height);
    int getFramebufferWidth() const { return fbWidth_; }
    int getFramebufferHeight() const { return fbHeight_; }

    /// The clock behind u_Time and friends, in seconds; the application
    /// passes game time so fixed-dt runs render the same frames.
    void setTime(double seconds) { time_ = seconds; }
    double getTime() const { return time_; }

    /// When on, frames render into an offscreen target (RGBA8, depth 24,
    /// stencil 8) that is then copied into the window, so readPixels() sees
    /// the last whole frame at any time, even after the buffers were swapped.
    /// Used while screenshots are wanted.
    void setOffscreen(bool on);
    bool isOffscreen() const { return offscreen_; }

    /// Forget what GL state the renderer believes is bound (after other
    /// code used the context).
    void resetStateCache();

    // Renderer
    void beginFrame(const Color4F& clearColor, const Mat4& projection, const Size& visibleSize) override;
    void endFrame() override;
    void drawQuads(const QuadCommand& cmd) override;
    void drawTriangles(const TrianglesCommand& cmd) override;
    void beginStencil(bool inverted, float alphaThreshold) override;
    void endStencil() override;
    void endClip() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void releaseTexture(Texture2D* texture) override;
    void releaseProgram(GLProgram* program) override;

    const Stats& frameStats() const { return frame_; }
    const Stats& lastFrameStats() const { return lastFrame_; }
    const Stats& totalStats() const { return total_; }
    int stencilDepth() const { return static_cast<int>(clipStack_.size()); }

    /// The GL program a GLProgram resolves to (compiling it on first use);
    /// 0 when it failed. For tests and tools.
    GLuint programObjectFor(GLProgram* program);
    /// The GL texture a Texture2D resolves to (uploading it); for tests.
    GLuint textureObjectFor(Texture2D* texture);

private:
    struct ProgramEntry;
    struct TextureEntry {
        uint32_t objectId = 0;
        GLuint name = 0;
        int width = 0, height = 0;
        uint32_t version = 0;
        bool antiAlias = true;
        bool opaque = false; ///< every pixel has alpha 255
        /// Texel rectangles asked about, and whether every texel (and the
        /// neighbours a linear filter reaches) has alpha 255.
        std::unordered_map<uint64_t, bool> opaqueRects;
    };
    struct Batch {
        GLuint texture = 0;
        ProgramEntry* program = nullptr;
        BlendFunc blend;
        size_t baseVertex = 0; ///< first vertex of this batch's 16-bit index space
        size_t firstIndex = 0;
        size_t indexCount = 0;
    };
    struct ClipLevel {
        bool inverted = false;
        bool ignored = false;      ///< deeper than the stencil has bits for
        bool scissor = false;      ///< clips by `box` (framebuffer pixels), owns no stencil bit
        int box[4] = {0, 0, 0, 0}; ///< x, y, width, height
    };

    bool buildBuiltins();
    ProgramEntry* makeEntry(GLuint program, const std::string& name);
    ProgramEntry* resolveProgram(GLProgram* program, bool textured);
    GLuint resolveTexture(Texture2D* texture);
    void applyUniforms(ProgramEntry& entry);
    void bindProgram(ProgramEntry& entry);
    void setBuiltins(ProgramEntry& entry);
    void bindTexture(GLuint texture);
    void setBlend(const BlendFunc& blend);
    // Opens room for `vertexCount` vertices and returns the batch they join.
    Batch& reserve(GLuint texture, ProgramEntry* program, const BlendFunc& blend, size_t vertexCount);
    void appendQuads(Batch& b, const V3F_C4B_T2F_Quad* quads, size_t count);
    void choose(Texture2D* texture, GLProgram* program, GLuint& glTexture, ProgramEntry*& entry);
    // The blend a run can use: none when the default program draws an opaque
    // texture (or no texture) with opaque vertex colours under a blend that
    // then only replaces.
    BlendFunc effectiveBlend(const BlendFunc& blend, Texture2D* texture, ProgramEntry* entry,
                             const V3F_C4B_T2F* vertices, size_t count) const;
    // Whether a blend only replaces when the source is opaque, with a program that keeps alpha.
    bool mayUnblend(const BlendFunc& blend, ProgramEntry* entry) const;
    void appendRun(GLuint texture, ProgramEntry* entry, const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads,
                   size_t count);
    // Whether a quad of a blended run can be drawn unblended: large, opaque
    // vertex colours and every texel it can sample opaque.
    bool quadIsOpaque(const V3F_C4B_T2F_Quad& q, Texture2D* texture);
    // The staged mask as a scissor box: true when it is one upright rectangle
    // every pixel of which passes the mask.
    bool maskAsScissor(int box[4]) const;
    void applyPendingMask();
    int activeStencilLevels() const;
    void setAttribBase(size_t baseVertex);
    void flush();
    void applyClipState();
    void bindTarget();
    void presentCapture();

    bool valid_ = false;
    int fbWidth_ = 0, fbHeight_ = 0;
    double time_ = 0.0;
    Mat4 projection_;
    uint64_t projectionSerial_ = 1;
    uint64_t frameSerial_ = 1;
    Size visibleSize_;
    bool inFrame_ = false;

    // Staging for the batches not yet flushed.
    PodBuffer<V3F_C4B_T2F> vertices_;
    PodBuffer<uint16_t> indices_;
    std::vector<Batch> batches_;
    size_t segmentBase_ = 0; ///< vertex where the current 16-bit index space starts
    GLuint vbo_ = 0, ibo_ = 0;
    size_t attribBase_ = SIZE_MAX; ///< vertex the attribute pointers point at

    std::unique_ptr<ProgramEntry> texturedProgram_, colorProgram_, alphaTestProgram_;
    std::unordered_map<GLProgram*, std::unique_ptr<ProgramEntry>> programs_;
    std::unordered_map<Texture2D*, TextureEntry> textures_;
    // The last texture resolved: runs of sprites resolve the same one again and again.
    Texture2D* lastTexture_ = nullptr;
    TextureEntry* lastTextureEntry_ = nullptr;
    GLuint whiteTexture_ = 0;
    int maxTextureSize_ = 2048;

    // GL state as last set, to skip redundant calls.
    GLuint boundProgram_ = 0;
    GLuint boundTexture_ = 0;
    int blendEnabled_ = -1;
    BlendFunc currentBlend_{0xffffffffu, 0xffffffffu};

    // Clipping.
    std::vector<ClipLevel> clipStack_;
    bool inStencilPass_ = false;
    float stencilThreshold_ = 1.0f;
    bool discardSubmissions_ = false; ///< mask pass of a level that cannot clip
    bool maskPending_ = false;        ///< a mask pass whose stencil state is not set yet
    int stencilBits_ = 8;             ///< of the default framebuffer
    int targetStencilBits_ = 8;       ///< of the framebuffer being drawn
    bool loggedTooDeep_ = false;

    // Offscreen frames.
    bool offscreen_ = false;
    std::unique_ptr<GLRenderTarget> captureTarget_;
    uint64_t capturedFrame_ = 0; ///< frame the target holds (0 = none)

    Stats frame_, lastFrame_, total_;
};

} // namespace kelp
