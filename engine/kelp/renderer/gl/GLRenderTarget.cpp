/*
 * Owns an offscreen framebuffer with its colour texture and depth and stencil storage, and reads
 * pixels back with the top row first. create builds everything and sets the size only after GL
 * accepts the combination; destroy returns the object to its empty state and may be called
 * repeatedly. readFramebuffer does the actual reading and works on whichever framebuffer is bound,
 * so GLRenderTarget::read binds its own first. All of it needs a current GL context, the
 * destructor included.
 */
#include "kelp/renderer/gl/GLRenderTarget.h"

#include "kelp/base/Log.h"
#include <GLES2/gl2ext.h>
#include <cstring>

namespace kelp {

namespace {
bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    size_t n = std::strlen(name);
    // A hit counts only as a whole word between spaces or string ends, since one extension name
    // can be the beginning of a longer one. After a partial hit the search resumes one character
    // further on.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name)) {
        bool startOk = p == all || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}
} // namespace

GLRenderTarget::~GLRenderTarget() { destroy(); }

void GLRenderTarget::destroy() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    if (stencil_) glDeleteRenderbuffers(1, &stencil_);
    // Zeroed names make a second destroy harmless and turn isValid false.
    fbo_ = color_ = depthStencil_ = stencil_ = 0;
    width_ = height_ = 0;
}

bool GLRenderTarget::create(int width, int height) {
    destroy();
    if (width <= 0 || height <= 0) {
        kelp::log("GLRenderTarget: invalid size %dx%d", width, height);
        return false;
    }
    // The caller's texture binding is put back after the setup, so a renderer that remembers its
    // bound texture stays right.
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);

    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    // The default minifying filter expects mipmaps, which this texture lacks, and ES 2 samples
    // sizes that are not powers of two only with clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));

    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);

    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    if (hasExtension("GL_OES_packed_depth_stencil")) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        // One packed buffer serves both attachment points; the other branch needs a buffer for
        // each.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        glGenRenderbuffers(1, &stencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Done before the status is judged, so success and an incomplete framebuffer both leave the
    // default one bound.
    bindDefault();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        kelp::log("GLRenderTarget: framebuffer %dx%d incomplete (0x%04x)", width, height, status);
        destroy();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

// On an empty target fbo_ is 0, which binds the default framebuffer.
void GLRenderTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void GLRenderTarget::bindDefault() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

bool GLRenderTarget::read(std::vector<uint8_t>& rgba) const {
    if (!fbo_) return false;
    bind();
    readFramebuffer(width_, height_, rgba);
    return true;
}

void readFramebuffer(int width, int height, std::vector<uint8_t>& rgba) {
    size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    // A zero width or height ends here with an empty vector, before GL is asked for anything.
    if (rgba.empty()) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL counts rows from the bottom; images count from the top.
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places, and the middle row stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

} // namespace kelp
