#pragma once
// An offscreen framebuffer: an RGBA8 colour texture with a depth 24 /
// stencil 8 renderbuffer (separate depth 16 and stencil 8 buffers where the
// packed format is missing), so clipping works offscreen as on screen.
#include <GLES2/gl2.h>
#include <cstdint>
#include <vector>

namespace kelp {

class GLRenderTarget {
public:
    GLRenderTarget() = default;
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    /// (Re)creates the buffers; false with a log line when the framebuffer
    /// is incomplete. Leaves the default framebuffer bound.
    bool create(int width, int height);
    void destroy();
    bool isValid() const { return fbo_ != 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    GLuint framebuffer() const { return fbo_; }
    GLuint colorTexture() const { return color_; }

    void bind() const;
    static void bindDefault();
    /// The target's pixels, RGBA8, top row first. Binds the target.
    bool read(std::vector<uint8_t>& rgba) const;

private:
    int width_ = 0, height_ = 0;
    GLuint fbo_ = 0, color_ = 0, depthStencil_ = 0, stencil_ = 0;
};

/// Reads the bound framebuffer's (0,0,w,h) as RGBA8, top row first.
void readFramebuffer(int width, int height, std::vector<uint8_t>& rgba);

} // namespace kelp
