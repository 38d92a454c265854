// Lazy texture upload. Textures are RGBA8888 with premultiplied alpha, any
// size: non-power-of-two pages are fine in GLES2 with clamp-to-edge and no
// mipmaps, which is all the 2D scene needs.
#include "kelp/base/Log.h"
#include "kelp/renderer/gl/GLRendererInternal.h"
#include "kelp/textures/Texture2D.h"

namespace kelp {

// boundTexture_ mirrors GL's current binding, so asking for the same name again costs no GL call
// and textureBinds counts real switches only. Code that binds behind this method's back must
// update the mirror, or a needed bind gets skipped.
void GLRenderer::bindTexture(GLuint texture) {
    if (boundTexture_ != texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture_ = texture;
        ++frame_.textureBinds;
    }
}

// Maps a texture to a GL name in two steps: a one-entry cache for runs of the same texture, then
// the textures_ entry, uploading when the stored version differs. A null texture resolves to
// whiteTexture_.
GLuint GLRenderer::resolveTexture(Texture2D* texture) {
    if (!texture) return whiteTexture_;
    // The address alone proves nothing, since a new texture can be allocated where a dead one
    // stood; the object ID tells them apart.
    if (texture == lastTexture_ && lastTextureEntry_->objectId == texture->getID() &&
        lastTextureEntry_->version == texture->getVersion()) {
        return lastTextureEntry_->name ? lastTextureEntry_->name : whiteTexture_;
    }
    TextureEntry& e = textures_[texture];
    lastTexture_ = texture;
    lastTextureEntry_ = &e;
    if (e.objectId != texture->getID()) {
        // New texture, or a dead one's address reused: start over.
        if (e.name) {
            // GL unbinds a deleted texture and may hand its name out again. A stale mirror would
            // make bindTexture skip binding the new object.
            if (boundTexture_ == e.name) boundTexture_ = 0;
            glDeleteTextures(1, &e.name);
        }
        e = TextureEntry{};
        e.objectId = texture->getID();
    }
    if (e.version == texture->getVersion()) return e.name ? e.name : whiteTexture_;

    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    const auto& pixels = texture->getPixels();
    // Four bytes per pixel: 64x32 needs at least 8192. The cast makes the whole product size_t
    // rather than int.
    const bool hasPixels = w > 0 && h > 0 && pixels.size() >= static_cast<size_t>(w) * h * 4;
    // Recorded before the checks below, so a texture that fails them is logged once per version,
    // not on every draw.
    e.version = texture->getVersion();
    if (!hasPixels && !(e.name && e.width == w && e.height == h)) {
        kelp::log("GLRenderer: texture '%s' (%dx%d) has no pixels to upload; drawing it white",
                  texture->getPath().c_str(), w, h);
        return e.name ? e.name : whiteTexture_;
    }
    if (w > maxTextureSize_ || h > maxTextureSize_) {
        kelp::log("GLRenderer: texture '%s' is %dx%d, above the GL limit of %d; drawing it white",
                  texture->getPath().c_str(), w, h, maxTextureSize_);
        return whiteTexture_;
    }
    const bool fresh = e.name == 0;
    if (fresh) glGenTextures(1, &e.name);
    bindTexture(e.name);
    const GLint filter = texture->isAntiAlias() ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (hasPixels) {
        // Same size means the existing storage can be overwritten in place; a new object or a
        // changed size needs glTexImage2D to allocate.
        if (!fresh && e.width == w && e.height == h) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        ++frame_.textureUploads;
        e.opaqueRects.clear();
        // Whole-texture opacity lets backgrounds skip blending (fill rate is the cost).
        e.opaque = true;
        // Alpha is the fourth byte of each pixel, hence the start at 3; the first value below 255
        // settles it.
        for (size_t i = 3; i < pixels.size(); i += 4) {
            if (pixels[i] != 255) {
                e.opaque = false;
                break;
            }
        }
    }
    e.width = w;
    e.height = h;
    e.antiAlias = texture->isAntiAlias();
    texture->rendererHandle = e.name;
    texture->uploadedVersion = e.version;
    if (hasPixels && !texture->keepsPixels()) texture->dropPixels();
    return e.name;
}

GLuint GLRenderer::textureObjectFor(Texture2D* texture) { return resolveTexture(texture); }

void GLRenderer::releaseTexture(Texture2D* texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // Batches not yet drawn may still sample it.
    flush();
    if (it->second.name) {
        if (boundTexture_ == it->second.name) boundTexture_ = 0;
        glDeleteTextures(1, &it->second.name);
    }
    textures_.erase(it);
    // lastTextureEntry_ may point at the entry just erased, so the one-entry cache is emptied with
    // it.
    lastTexture_ = nullptr;
    lastTextureEntry_ = nullptr;
    if (texture) {
        texture->rendererHandle = 0;
        texture->uploadedVersion = 0;
    }
}

} // namespace kelp
